<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ja">
<context>
    <name>tobelu-cli</name>
    <message>
        <source>使い方: tobelu-cli [オプション]... [ファイル]...
ファイルを順に学習し、擬似文章を作成して標準出力に書き出します。
ファイルが - のとき、またはファイルがなく標準入力が端末でないときは、
標準入力を読みます。
フォルダは中のファイルをすべて (サブフォルダも、隠しファイルは除く) パスの
順に、書庫 (ZIP、tar、tar.gz、tar.bz2、tar.xz、tar.zst、7z) は中のファイルを
1 つずつ、それぞれ別の元文章として学習します。
</source>
        <translation>Usage: tobelu-cli [OPTION]... [FILE]...
Learn each FILE in turn and write pseudo-text generated from them to
standard output. With FILE of -, or with no FILE when standard input is
not a terminal, read standard input. A FILE that is a folder is learned
file by file (subfolders included, hidden files skipped, in the order of
their paths); one that is a ZIP, tar, tar.gz, tar.bz2, tar.xz, tar.zst or
7z archive, member by member: each file is a source of its own.
</translation>
    </message>
    <message>
        <source>これより後の引数はすべてファイル</source>
        <translation>every argument after it is a file</translation>
    </message>
    <message>
        <source>詳しくは &apos;tobelu-cli --help&apos; を実行して下さい。</source>
        <translation>Try &apos;tobelu-cli --help&apos; for more information.</translation>
    </message>
    <message>
        <source>&apos;%1&apos; というオプションはありません。</source>
        <translation>unrecognized option &apos;%1&apos;</translation>
    </message>
    <message>
        <source>オプション &apos;%1&apos; はあいまいです。候補: %2</source>
        <translation>option &apos;%1&apos; is ambiguous; possibilities: %2</translation>
    </message>
    <message>
        <source>オプション &apos;%1&apos; には値が必要です。</source>
        <translation>option &apos;%1&apos; requires a value</translation>
    </message>
    <message>
        <source>オプション &apos;%1&apos; は値をとりません。</source>
        <translation>option &apos;%1&apos; doesn&apos;t allow a value</translation>
    </message>
    <message>
        <source>%1 &apos;%2&apos;: %3</source>
        <translation>%1 &apos;%2&apos;: %3</translation>
    </message>
    <message>
        <source>次数は 1 から 8 の範囲の整数で指定して下さい。</source>
        <translation>the order must be a whole number from 1 to 8</translation>
    </message>
    <message>
        <source>上限は整数で指定して下さい。</source>
        <translation>a limit must be a whole number</translation>
    </message>
    <message>
        <source>乱数の種は 0 から 18446744073709551615 までの整数で指定して下さい。</source>
        <translation>the seed must be a whole number from 0 to 18446744073709551615</translation>
    </message>
    <message>
        <source>元文章のファイルを指定して下さい。</source>
        <translation>no source file given</translation>
    </message>
    <message>
        <source>状態は %1 文字で指定して下さい。</source>
        <translation>the state must be %1 characters long</translation>
    </message>
    <message>
        <source>ファイルがありません</source>
        <translation>No such file or directory</translation>
    </message>
    <message>
        <source>フォルダです</source>
        <translation>Is a directory</translation>
    </message>
    <message>
        <source>読み取りが許可されていません</source>
        <translation>Permission denied</translation>
    </message>
    <message>
        <source>元文章に文字がありません。</source>
        <translation>the source holds no characters; nothing learned</translation>
    </message>
    <message>
        <source>次数 (1～8、既定 2)</source>
        <translation>order (1 to 8, default 2)</translation>
    </message>
    <message>
        <source>作成する文字数 (1～32000、既定 1000)</source>
        <translation>characters to write (1 to 32000, default 1000)</translation>
    </message>
    <message>
        <source>改行を CR LF で書き、文章の後に改行を付けない</source>
        <translation>write line breaks as CR LF, none after the text</translation>
    </message>
    <message>
        <source>乱数の種 (0～18446744073709551615、既定は時刻から)
同じ種と元文章からは同じ文章ができます</source>
        <translation>seed of the random numbers (0 to 18446744073709551615,
default from the clock); the same seed and sources
make the same text</translation>
    </message>
    <message>
        <source>状態の登場回数と次に来る文字を表示
(--length がなければ文章は作成しない)
改行は (\n)、半角スペースは (半SP)、
全角スペースは (全SP) と書きます</source>
        <translation>show how often STATE came and what followed it
(no text without --length); a line break is (\n),
a blank (半SP), an ideographic space (全SP)</translation>
    </message>
    <message>
        <source>この使い方を表示して終了</source>
        <translation>display this help and exit</translation>
    </message>
    <message>
        <source>バージョンを表示して終了</source>
        <translation>output version information and exit</translation>
    </message>
    <message>
        <source>%1(%2)</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>文の数は 1 から 32000 の範囲の整数で指定して下さい。</source>
        <translation>the number of sentences must be a whole number from 1 to 32000</translation>
    </message>
    <message>
        <source>元文章と同じ部分: 最長 %1 文字 (出力の %2 文字目から、元文章 %3)、割合 %4%</source>
        <translation>copied from the sources: longest %1 characters (from character %2 of the output, source %3), share %4%</translation>
    </message>
    <message>
        <source>%1 文は %2 回試しても作成できませんでした。</source>
        <translation>%1 sentences could not be made in %2 tries</translation>
    </message>
    <message>
        <source>乱数の種 =%1</source>
        <translation>seed =%1</translation>
    </message>
    <message>
        <source>学習した元文章の一覧と統計を表示
(--length がなければ文章は作成しない)
--seed がなければ、引いた乱数の種も表示</source>
        <translation>list the sources learned and the statistics
(no text without --length), and without --seed
the seed drawn</translation>
    </message>
    <message>
        <source>文字コードは auto, cp932, utf-8, euc-jp, iso-2022-jp, utf-16, utf-16le, utf-16be のいずれかで指定して下さい。</source>
        <translation>the encoding must be one of auto, cp932, utf-8, euc-jp, iso-2022-jp, utf-16, utf-16le, utf-16be</translation>
    </message>
    <message>
        <source>文字コード %1 で読みました。</source>
        <translation>read as %1</translation>
    </message>
    <message>
        <source>NUL 文字を含むファイルです (そのまま学習しました)。</source>
        <translation>holds NUL characters (learned as they are)</translation>
    </message>
    <message>
        <source>読めないバイトが %1 個ありました (U+FFFD として学習しました)。</source>
        <translation>%1 bytes could not be read (learned as U+FFFD)</translation>
    </message>
    <message>
        <source>NUL 文字を含み、読めないバイトが %1 個ありました (そのまま学習しました)。</source>
        <translation>holds NUL characters, and %1 bytes that could not be read (learned as they are)</translation>
    </message>
    <message>
        <source>元文章の文字コード (既定 auto): auto, cp932, utf-8,
euc-jp, iso-2022-jp, utf-16, utf-16le, utf-16be</source>
        <translation>encoding of the sources (default auto): auto, cp932,
utf-8, euc-jp, iso-2022-jp, utf-16, utf-16le, utf-16be</translation>
    </message>
    <message>
        <source>青空文庫の注記 (ルビ、入力者注、表題と凡例、
底本から後) を除いて学習</source>
        <translation>learn without Aozora Bunko&apos;s notation (ruby, editors&apos;
notes, the title block and legend, the colophon)</translation>
    </message>
    <message>
        <source>文章は UTF-8 で、改行は LF、文章の後に LF を 1 つ付けて書き出します。
auto は、BOM があればそれに従い (UTF-8、UTF-16)、なければ ASCII でない
最初のバイト (またはエスケープ) から、決まるところまで (最大 16 MB) 読んで
判定します。UTF-8 として正しい元文章を UTF-8 (先に ISO-2022-JP のエスケープ
シーケンスがあれば ISO-2022-JP)、EUC-JP として正しくコードページ 932 として
正しくないもの、または両方として正しく uchardet が EUC-JP と判定したものを
EUC-JP、それ以外をコードページ 932 (Windows-31J) として読みます。最初の
1 KB に NUL バイトがあり、行末と ASCII の NUL バイトが UTF-16 の並びのものは
UTF-16 として読みます。utf-16 は BOM に従い、BOM がなければリトルエンディアン
です。
cp932 は windows-31j や shift_jis、utf-8 は utf8 とも書けます。
--stats のときは、読んだ文字コードを元文章ごとに標準エラー出力に書きます。

終了ステータス:
  0  正常に終了した
  1  読み込めない元文章があった、学習できた元文章がない、
     文章作成が途中で止まった、--start の状態が学習されていない、
     作成できない文があった、または標準出力に書き出せなかった
  2  使い方の誤り

詳しくは man tobelu-cli を参照して下さい。
</source>
        <translation>The text is written in UTF-8 with LF line ends and one LF after its end.
auto follows a byte-order mark (UTF-8, UTF-16); without one it judges a
source from its first byte beyond ASCII (or its first escape), reading on
only until the bytes decide, at most 16 MB: as UTF-8 when it is well-formed
UTF-8 (as ISO-2022-JP when an escape sequence of that encoding comes first),
as EUC-JP when it is EUC-JP but not code page 932, or both and uchardet
judges it EUC-JP, otherwise as code page 932 (Windows-31J). A source with a
NUL byte in its first 1 KB is read as UTF-16 when its line ends and ASCII
hold their NUL bytes as UTF-16 does. utf-16 follows the mark, little-endian
without one.
cp932 may also be written windows-31j or shift_jis, utf-8 also utf8.
With --stats, the encoding read is named on standard error per source.

Exit status:
  0  if OK,
  1  if a source could not be read, no source was learned, the text
     stopped before its end, the state of --start is not in the model,
     a sentence could not be made, or standard output could not be written,
  2  if the usage was wrong.

Full documentation: man tobelu-cli
</translation>
    </message>
    <message>
        <source>--load-model と -n、--kinds-limit、--states-limit は同時に指定できません。</source>
        <translation>--load-model cannot be combined with -n, --kinds-limit or --states-limit</translation>
    </message>
    <message>
        <source>--save-model - は学習データを標準出力に書くため、-l、--sentences、--start、--stats、--view と同時に指定できません。</source>
        <translation>--save-model - writes the model to standard output: it cannot be combined with -l, --sentences, --start, --stats or --view</translation>
    </message>
    <message>
        <source>学習データは端末には書き出しません (--save-model -)。</source>
        <translation>a model file is not written to a terminal (--save-model -)</translation>
    </message>
    <message>
        <source>学習データ FILE を開き、元文章はその後に学習する
(次数と上限は FILE のもので、-n と上限は指定できない)
FILE が - なら標準入力から読む</source>
        <translation>open the model file FILE and learn the sources into it
(the order and the limits are FILE&apos;s: no -n or limits);
a FILE of - is read from standard input</translation>
    </message>
    <message>
        <source>学習した後、文章を作成する前に学習データを
FILE に保存 (-l 0 なら文章は作成しない)
FILE が - なら標準出力に書き、文章は作成しない
(-l、--sentences、--start、--stats、--view は不可)</source>
        <translation>after learning, before the text, save the model to FILE
(with -l 0 no text is generated); a FILE of - goes to
standard output, with no text (no -l, --sentences,
--start, --stats or --view)</translation>
    </message>
    <message>
        <source>元文章の %2 文字のうち %1 文字を青空文庫の注記として除きました。</source>
        <translation>%1 of %2 characters taken out as Aozora Bunko notation</translation>
    </message>
    <message>
        <source>同じでよい長さは 0 から 1000000000 の範囲の整数で指定して下さい。</source>
        <translation>the longest copy allowed must be a whole number from 0 to 1000000000</translation>
    </message>
    <message>
        <source>試す回数は 1 から 1000000000 の範囲の整数で指定して下さい。</source>
        <translation>the number of tries must be a whole number from 1 to 1000000000</translation>
    </message>
    <message>
        <source>割合に数える長さは 1 から 1000000000 の範囲の整数で指定して下さい。</source>
        <translation>the least length counted must be a whole number from 1 to 1000000000</translation>
    </message>
    <message>
        <source>%1 と %2 は同時に指定できません。</source>
        <translation>%1 and %2 cannot be given together</translation>
    </message>
    <message>
        <source>%1 は %2 と共に指定して下さい。</source>
        <translation>%1 needs %2</translation>
    </message>
    <message>
        <source>%1 は文章を作成するときに指定して下さい (%2 では作成しません)。</source>
        <translation>%1 needs text to be made (%2 makes none)</translation>
    </message>
    <message>
        <source>%1 は文章を作成するときか --stats と共に指定して下さい。</source>
        <translation>%1 needs text to be made or --stats</translation>
    </message>
    <message>
        <source>%1 は文章、--stats、--view のいずれかと共に指定して下さい。</source>
        <translation>%1 needs text, --stats or --view to write</translation>
    </message>
    <message>
        <source>%1 は学習する元文章のファイルと共に指定して下さい。</source>
        <translation>%1 needs a source FILE to learn</translation>
    </message>
    <message>
        <source>次数 =%1&#x3000;文字種類数 =%2  状態数 =%3  延べ文字数 =%4</source>
        <translation>order =%1  character kinds =%2  states =%3  characters learned =%4</translation>
    </message>
    <message>
        <source>改行しない (--sentences とは指定できない)</source>
        <translation>write no line breaks (not with --sentences)</translation>
    </message>
    <message>
        <source>TEXT を書き、その最後の次数分の文字の状態から
続けて作成 (短いときは前を改行で補う。
--sentences とは指定できない)</source>
        <translation>write TEXT, then go on from the state of its last
N characters (line feeds in front when shorter;
not with --sentences)</translation>
    </message>
    <message>
        <source>文字数の代わりに K 個の文を 1 行ずつ作成
(1～32000)。文は 。．！？!? ｡ のいずれかまで、
または改行が出るまで。空の文と -l の文字数
より長い文は作り直す。文は元文章で文の始まる
所 (文末か改行の後) から始める</source>
        <translation>write K sentences, one a line, instead of -l characters
(1 to 32000); a sentence ends at 。．！？!? ｡
or where a line feed is drawn; an empty one or one
longer than -l characters is drawn again; each begins
where the sources begin one (after a sentence end
or a line end)</translation>
    </message>
    <message>
        <source>元文章と M 文字より長く同じ部分を含む文と、
元文章の文と同じ文を、同じ所から作り直す
(0～1000000000、--sentences と)</source>
        <translation>draw a sentence again, from where it began, that
copies more than M characters of a source or equals
one of its sentences (0 to 1000000000, with
--sentences)</translation>
    </message>
    <message>
        <source>1 文を作る回数の上限 (1～1000000000、既定 10)。
作れなかった文は飛ばす (--sentences と)</source>
        <translation>draws of one sentence at most (1 to 1000000000,
default 10); one that no draw made is skipped
(with --sentences)</translation>
    </message>
    <message>
        <source>文章の後、標準エラーに元文章と同じ部分の最長の
長さ、その位置 (0 から数えた文字数)、元文章の
名前、同じ部分の割合を表示 (文章を作成するとき)</source>
        <translation>after the text, write on standard error the longest
run copied from a source, its start (counted from 0),
the source and the share of copied runs (with text)</translation>
    </message>
    <message>
        <source>--copies の割合に数える同じ部分の長さ
(1～1000000000、既定 20)</source>
        <translation>least length of a run that --copies counts
(1 to 1000000000, default 20)</translation>
    </message>
    <message>
        <source>文字種類数上限 %1 に達しました。--kinds-limit で %2 まで上げられます。</source>
        <translation>the character kinds limit of %1 was reached; --kinds-limit raises it up to %2</translation>
    </message>
    <message>
        <source>状態数上限 %1 に達しました。--states-limit で %2 まで上げられます。</source>
        <translation>the states limit of %1 was reached; --states-limit raises it up to %2</translation>
    </message>
    <message>
        <source>文字種類数上限の最大 %1 に達しました。</source>
        <translation>the character kinds limit reached its largest value, %1</translation>
    </message>
    <message>
        <source>状態数上限の最大 %1 に達しました。次数を小さくすると状態が減ります。</source>
        <translation>the states limit reached its largest value, %1; a lower order makes fewer states</translation>
    </message>
    <message>
        <source>文字種類数上限 (%1～%2、既定 1200)</source>
        <translation>character kinds limit (%1 to %2, default 1200)</translation>
    </message>
    <message>
        <source>状態数上限 (%1～%2、既定 10000)
上限の範囲外の値は、警告を出して範囲の端の値にします</source>
        <translation>states limit (%1 to %2, default 10000)
out of range: set to the nearest end, with a warning</translation>
    </message>
    <message>
        <source>フォルダに元文章のファイルがありません。</source>
        <translation>the folder holds no file to learn; nothing learned</translation>
    </message>
    <message>
        <source>書庫に元文章のファイルがありません。</source>
        <translation>the archive holds no file to learn; nothing learned</translation>
    </message>
    <message>
        <source>メモリの上限は 1 以上の整数 (K、M、G を付けられる) で指定して下さい。</source>
        <translation>the memory limit must be a whole number of at least 1, with K, M or G after it if need be</translation>
    </message>
    <message>
        <source>メモリの上限 %1 に達したため、ここで学習を止めました。--memory-limit で上げられます。</source>
        <translation>the memory limit of %1 was reached; learning stopped there; --memory-limit raises it</translation>
    </message>
    <message>
        <source>状態数と文字種類数の上限なしで学習 (メモリの上限
まで。上限の指定とは指定できない)</source>
        <translation>learn without the states and kinds limits (up to
the memory limit; not with a limit given)</translation>
    </message>
    <message>
        <source>--no-limits のメモリの上限 (バイト数。K、M、G を
付けられる。既定は物理メモリの半分)</source>
        <translation>the memory limit of --no-limits (bytes, with K, M
or G after it if need be; default half of the
physical memory)</translation>
    </message>
    <message>
        <source>単位は char か morpheme で指定して下さい。</source>
        <translation>the unit must be char or morpheme</translation>
    </message>
    <message>
        <source>MeCab の辞書がありません。Debian のパッケージ %1 を入れて下さい。</source>
        <translation>MeCab&apos;s dictionary is missing; install the Debian package %1</translation>
    </message>
    <message>
        <source>MeCab の辞書を開けません: %1</source>
        <translation>cannot open MeCab&apos;s dictionary: %1</translation>
    </message>
    <message>
        <source>状態は %1 個の形態素で指定して下さい。</source>
        <translation>the state must be %1 morphemes long</translation>
    </message>
    <message>
        <source>続ける文章は %1 個以上の形態素で指定して下さい。</source>
        <translation>the text to continue must be at least %1 morphemes long</translation>
    </message>
    <message>
        <source>形態素の種類数が上限の %1 に達したので、ここで学習を止めました。</source>
        <translation>learning stopped here: the morpheme kinds reached their limit of %1</translation>
    </message>
    <message>
        <source>次数 =%1&#x3000;形態素種類数 =%2  状態数 =%3  延べ形態素数 =%4</source>
        <translation>order =%1  morpheme kinds =%2  states =%3  morphemes learned =%4</translation>
    </message>
    <message>
        <source>学習の単位 (既定 char): char は文字、morpheme は
MeCab で分けた形態素 (--no-limits を含む)</source>
        <translation>unit of learning (default char): char for characters,
morpheme for morphemes split by MeCab (implies
--no-limits)</translation>
    </message>
    <message>
        <source>形態素に分ける MeCab の辞書のフォルダ
(既定は MeCab の設定の辞書)</source>
        <translation>folder of the MeCab dictionary that splits morphemes
(default: the one MeCab&apos;s configuration names)</translation>
    </message>
    <message>
        <source>形態素単位の学習データではありません。</source>
        <translation>not a model of morphemes</translation>
    </message>
    <message>
        <source>この学習データの形態素は辞書 %1 (版 %2) で分けたもので、辞書 %3 (版 %4) とは違います。</source>
        <translation>its morphemes were split with dictionary %1 (version %2), not with dictionary %3 (version %4)</translation>
    </message>
</context>
</TS>
