#pragma once

#include <QCoreApplication>
#include <QString>

// The texts of tobelu-cli that the window program does not have, in
// Japanese, each marked for translation in the context "tobelu-cli". Every
// message is printed as one line after "tobelu-cli: ". CliTexts::text()
// gives a text in the user's language; Messages of the core that
// tobelu-cli prints are marked in the context "Messages" and go through
// CliTexts::shared(). See optiontable.h for adding an option.
namespace CliTexts {

inline const QString kProgram = QStringLiteral("tobelu-cli");

// `source` in the language of the user (Japanese or English).
inline QString text(const char *source)
{
    return QCoreApplication::translate("tobelu-cli", source);
}

// A message of the core (common/messages.h) in the language of the user.
inline QString shared(const QString &message)
{
    return QCoreApplication::translate("Messages", message.toUtf8().constData());
}

// --help: what comes before the options and after them.
inline constexpr char kUsageHead[] = QT_TRANSLATE_NOOP(
    "tobelu-cli",
    "使い方: tobelu-cli [オプション]... [ファイル]...\n"
    "ファイルを順に学習し、擬似文章を作成して標準出力に書き出します。\n"
    "ファイルが - のとき、またはファイルがなく標準入力が端末でないときは、\n"
    "標準入力を読みます。\n"
    "フォルダは中のファイルをすべて (サブフォルダも、隠しファイルは除く) パスの\n"
    "順に、書庫 (ZIP、tar、tar.gz、tar.bz2、tar.xz、tar.zst、7z) は中のファイルを\n"
    "1 つずつ、それぞれ別の元文章として学習します。\n");
inline constexpr char kEndOfOptions[] = QT_TRANSLATE_NOOP("tobelu-cli", "これより後の引数はすべてファイル");
inline constexpr char kUsageTail[] = QT_TRANSLATE_NOOP(
    "tobelu-cli",
    "文章は UTF-8 で、改行は LF、文章の後に LF を 1 つ付けて書き出します。\n"
    "auto は、BOM があればそれに従い (UTF-8、UTF-16)、なければ ASCII でない\n"
    "最初のバイト (またはエスケープ) から、決まるところまで (最大 16 MB) 読んで\n"
    "判定します。UTF-8 として正しい元文章を UTF-8 (先に ISO-2022-JP のエスケープ\n"
    "シーケンスがあれば ISO-2022-JP)、EUC-JP として正しくコードページ 932 として\n"
    "正しくないもの、または両方として正しく uchardet が EUC-JP と判定したものを\n"
    "EUC-JP、それ以外をコードページ 932 (Windows-31J) として読みます。最初の\n"
    "1 KB に NUL バイトがあり、行末と ASCII の NUL バイトが UTF-16 の並びのものは\n"
    "UTF-16 として読みます。utf-16 は BOM に従い、BOM がなければリトルエンディアン\n"
    "です。\n"
    "cp932 は windows-31j や shift_jis、utf-8 は utf8 とも書けます。\n"
    "--stats のときは、読んだ文字コードを元文章ごとに標準エラー出力に書きます。\n"
    "\n"
    "終了ステータス:\n"
    "  0  正常に終了した\n"
    "  1  読み込めない元文章があった、学習できた元文章がない、\n"
    "     文章作成が途中で止まった、--start の状態が学習されていない、\n"
    "     作成できない文があった、または標準出力に書き出せなかった\n"
    "  2  使い方の誤り\n"
    "\n"
    "詳しくは man tobelu-cli を参照して下さい。\n");

// Bad usage; each is followed by kSeeHelp.
inline constexpr char kSeeHelp[] = QT_TRANSLATE_NOOP("tobelu-cli", "詳しくは 'tobelu-cli --help' を実行して下さい。");
inline constexpr char kUnknownOption[] = QT_TRANSLATE_NOOP("tobelu-cli", "'%1' というオプションはありません。");
inline constexpr char kAmbiguousOption[] =
    QT_TRANSLATE_NOOP("tobelu-cli", "オプション '%1' はあいまいです。候補: %2");
inline constexpr char kValueMissing[] = QT_TRANSLATE_NOOP("tobelu-cli", "オプション '%1' には値が必要です。");
inline constexpr char kValueNotTaken[] = QT_TRANSLATE_NOOP("tobelu-cli", "オプション '%1' は値をとりません。");
inline constexpr char kBadValue[] = QT_TRANSLATE_NOOP("tobelu-cli", "%1 '%2': %3"); // option, value, what it takes
inline constexpr char kOrderRange[] = QT_TRANSLATE_NOOP("tobelu-cli", "次数は 1 から 8 の範囲の整数で指定して下さい。");
inline constexpr char kMemorySize[] = QT_TRANSLATE_NOOP(
    "tobelu-cli", "メモリの上限は 1 以上の整数 (K、M、G を付けられる) で指定して下さい。");
inline constexpr char kUnitNames[] = QT_TRANSLATE_NOOP("tobelu-cli", "単位は char か morpheme で指定して下さい。");
// Morphemes: the dictionary missing, one that cannot be opened, a state
// that is not N morphemes, a model split otherwise.
inline constexpr char kNoDictionary[] =
    QT_TRANSLATE_NOOP("tobelu-cli", "MeCab の辞書がありません。Debian のパッケージ %1 を入れて下さい。");
inline constexpr char kDictionaryFailed[] = QT_TRANSLATE_NOOP("tobelu-cli", "MeCab の辞書を開けません: %1");
inline constexpr char kStateMorphemes[] = QT_TRANSLATE_NOOP("tobelu-cli", "状態は %1 個の形態素で指定して下さい。");
inline constexpr char kStartMorphemes[] =
    QT_TRANSLATE_NOOP("tobelu-cli", "続ける文章は %1 個以上の形態素で指定して下さい。");
// A model file of characters opened with --unit=morpheme; one of morphemes
// split with another dictionary (its name and version, then those of the
// dictionary opened).
inline constexpr char kModelNotOfMorphemes[] =
    QT_TRANSLATE_NOOP("tobelu-cli", "形態素単位の学習データではありません。");
inline constexpr char kOtherDictionary[] = QT_TRANSLATE_NOOP(
    "tobelu-cli", "この学習データの形態素は辞書 %1 (版 %2) で分けたもので、辞書 %3 (版 %4) とは違います。");
inline constexpr char kUnitsFull[] =
    QT_TRANSLATE_NOOP("tobelu-cli", "形態素の種類数が上限の %1 に達したので、ここで学習を止めました。");
inline constexpr char kLimitNotWhole[] = QT_TRANSLATE_NOOP("tobelu-cli", "上限は整数で指定して下さい。");
inline constexpr char kSeedRange[] =
    QT_TRANSLATE_NOOP("tobelu-cli", "乱数の種は 0 から 18446744073709551615 までの整数で指定して下さい。");
inline constexpr char kEncodingNames[] = QT_TRANSLATE_NOOP(
    "tobelu-cli",
    "文字コードは auto, cp932, utf-8, euc-jp, iso-2022-jp, utf-16, utf-16le, utf-16be のいずれかで指定して下さい。");
inline constexpr char kNoFile[] = QT_TRANSLATE_NOOP("tobelu-cli", "元文章のファイルを指定して下さい。");
inline constexpr char kStateLength[] = QT_TRANSLATE_NOOP("tobelu-cli", "状態は %1 文字で指定して下さい。");
inline constexpr char kSentencesRange[] =
    QT_TRANSLATE_NOOP("tobelu-cli", "文の数は 1 から 32000 の範囲の整数で指定して下さい。");
inline constexpr char kMaxCopyRange[] =
    QT_TRANSLATE_NOOP("tobelu-cli", "同じでよい長さは 0 から 1000000000 の範囲の整数で指定して下さい。");
inline constexpr char kTriesRange[] =
    QT_TRANSLATE_NOOP("tobelu-cli", "試す回数は 1 から 1000000000 の範囲の整数で指定して下さい。");
inline constexpr char kCopyMinRange[] =
    QT_TRANSLATE_NOOP("tobelu-cli", "割合に数える長さは 1 から 1000000000 の範囲の整数で指定して下さい。");
inline constexpr char kModelHasItsOrder[] =
    QT_TRANSLATE_NOOP("tobelu-cli", "--load-model と -n、--kinds-limit、--states-limit は同時に指定できません。");
inline constexpr char kModelToStandardOutput[] = QT_TRANSLATE_NOOP(
    "tobelu-cli", "--save-model - は学習データを標準出力に書くため、-l、--sentences、--start、--stats、--view と同時に指定できません。");
inline constexpr char kModelToTerminal[] =
    QT_TRANSLATE_NOOP("tobelu-cli", "学習データは端末には書き出しません (--save-model -)。");
// An option without what it needs (optiontable.h): the option as given,
// and what it needs, or what it cannot go with.
inline constexpr char kNotTogether[] = QT_TRANSLATE_NOOP("tobelu-cli", "%1 と %2 は同時に指定できません。");
inline constexpr char kNeedsPartner[] = QT_TRANSLATE_NOOP("tobelu-cli", "%1 は %2 と共に指定して下さい。");
// %2: what makes no text (-l 0, --stats or --view).
inline constexpr char kNeedsText[] =
    QT_TRANSLATE_NOOP("tobelu-cli", "%1 は文章を作成するときに指定して下さい (%2 では作成しません)。");
inline constexpr char kNeedsTextOrStats[] =
    QT_TRANSLATE_NOOP("tobelu-cli", "%1 は文章を作成するときか --stats と共に指定して下さい。");
inline constexpr char kNeedsOutput[] =
    QT_TRANSLATE_NOOP("tobelu-cli", "%1 は文章、--stats、--view のいずれかと共に指定して下さい。");
inline constexpr char kNeedsSourceFile[] =
    QT_TRANSLATE_NOOP("tobelu-cli", "%1 は学習する元文章のファイルと共に指定して下さい。");

// After the text.
// The copied runs: the longest run's length, its start in the output, the
// source's name (quoted) and the share of the output in runs of at least
// --copy-min characters.
inline constexpr char kCopies[] =
    QT_TRANSLATE_NOOP("tobelu-cli", "元文章と同じ部分: 最長 %1 文字 (出力の %2 文字目から、元文章 %3)、割合 %4%");
// Sentences that no draw made: how many, and the draws each had.
inline constexpr char kSentencesSkipped[] =
    QT_TRANSLATE_NOOP("tobelu-cli", "%1 文は %2 回試しても作成できませんでした。");
// The statistics line of --stats: the order, the character kinds, the
// states and the characters learned; in Japanese the window's own line.
inline constexpr char kMorphemeStatsLine[] =
    QT_TRANSLATE_NOOP("tobelu-cli", "次数 =%1　形態素種類数 =%2  状態数 =%3  延べ形態素数 =%4");
inline constexpr char kStatsLine[] =
    QT_TRANSLATE_NOOP("tobelu-cli", "次数 =%1　文字種類数 =%2  状態数 =%3  延べ文字数 =%4");
// The seed that a run drew, the last number of its line in --stats.
inline constexpr char kSeedLine[] = QT_TRANSLATE_NOOP("tobelu-cli", "乱数の種 =%1");

// A message and its cause, such as the system's text.
inline constexpr char kWithCause[] = QT_TRANSLATE_NOOP("tobelu-cli", "%1(%2)");

// Why a source could not be opened, after kOpenFailed; other causes are
// the system's own text.
inline constexpr char kMissing[] = QT_TRANSLATE_NOOP("tobelu-cli", "ファイルがありません");
inline constexpr char kFolder[] = QT_TRANSLATE_NOOP("tobelu-cli", "フォルダです");
inline constexpr char kDenied[] = QT_TRANSLATE_NOOP("tobelu-cli", "読み取りが許可されていません");
// A source of no characters, which is not learned.
inline constexpr char kEmptySource[] = QT_TRANSLATE_NOOP("tobelu-cli", "元文章に文字がありません。");
// A folder named that holds no file to learn (hidden ones are not
// learned), and an archive named that holds no member with data.
inline constexpr char kFolderHoldsNoFile[] = QT_TRANSLATE_NOOP("tobelu-cli", "フォルダに元文章のファイルがありません。");
inline constexpr char kArchiveHoldsNoFile[] = QT_TRANSLATE_NOOP("tobelu-cli", "書庫に元文章のファイルがありません。");

// After a source's name: the encoding it was read in (--stats), and, as
// grep says of a binary file, that it held NUL or unreadable bytes.
inline constexpr char kEncodingRead[] = QT_TRANSLATE_NOOP("tobelu-cli", "文字コード %1 で読みました。");
// With --aozora, after the encoding: how many of the characters read the
// notation took out.
inline constexpr char kNotationTakenOut[] =
    QT_TRANSLATE_NOOP("tobelu-cli", "元文章の %2 文字のうち %1 文字を青空文庫の注記として除きました。");
inline constexpr char kNul[] = QT_TRANSLATE_NOOP("tobelu-cli", "NUL 文字を含むファイルです (そのまま学習しました)。");
inline constexpr char kReplaced[] =
    QT_TRANSLATE_NOOP("tobelu-cli", "読めないバイトが %1 個ありました (U+FFFD として学習しました)。");
inline constexpr char kNulAndReplaced[] =
    QT_TRANSLATE_NOOP("tobelu-cli", "NUL 文字を含み、読めないバイトが %1 個ありました (そのまま学習しました)。");

// After the message of a limit overrun: which limit was reached, and how
// to raise it; the highest limit of the store is %2 of the first two, %1
// of the last two.
inline constexpr char kKindsLimitReached[] =
    QT_TRANSLATE_NOOP("tobelu-cli", "文字種類数上限 %1 に達しました。--kinds-limit で %2 まで上げられます。");
inline constexpr char kStatesLimitReached[] =
    QT_TRANSLATE_NOOP("tobelu-cli", "状態数上限 %1 に達しました。--states-limit で %2 まで上げられます。");
inline constexpr char kKindsLimitAtMost[] =
    QT_TRANSLATE_NOOP("tobelu-cli", "文字種類数上限の最大 %1 に達しました。");
inline constexpr char kStatesLimitAtMost[] =
    QT_TRANSLATE_NOOP("tobelu-cli", "状態数上限の最大 %1 に達しました。次数を小さくすると状態が減ります。");

// The memory bound of --no-limits reached, after the name of the source
// in which learning stopped: the bound, as --memory-limit takes it.
inline constexpr char kMemoryBoundReached[] = QT_TRANSLATE_NOOP(
    "tobelu-cli", "メモリの上限 %1 に達したため、ここで学習を止めました。--memory-limit で上げられます。");

inline const QString kStandardInputName = QStringLiteral("-");

} // namespace CliTexts
