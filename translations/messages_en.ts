<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ja">
<context>
    <name>Messages</name>
    <message>
        <source>標準出力に書き出せません。</source>
        <translation>cannot write to standard output</translation>
    </message>
    <message>
        <source>このファイルは開けません。</source>
        <translation>cannot open the file</translation>
    </message>
    <message>
        <source>設定の上限をオーバーしました。<byte value="xd"/>読み込みを中止します。</source>
        <translation>a limit of the settings was exceeded; reading stops</translation>
    </message>
    <message>
        <source>メモリ不足です。</source>
        <translation>out of memory</translation>
    </message>
    <message>
        <source>ファイルの読み込みに失敗しました。</source>
        <translation>reading the file failed</translation>
    </message>
    <message>
        <source>作成する文字数は&#x3000;1~32000&#x3000;の範囲で指定して下さい。</source>
        <translation>the length must be 1 to 32000</translation>
    </message>
    <message>
        <source>申し訳ありません。文章作成時にエラーが発生してしまいました。</source>
        <translation>generating the text failed</translation>
    </message>
    <message>
        <source>文章作成を中止します。</source>
        <translation>generating stops</translation>
    </message>
    <message>
        <source>ｴﾗｰﾒｯｾｰｼﾞ : </source>
        <translation>error message: </translation>
    </message>
    <message>
        <source>ｴﾗｰ発生時文字 : </source>
        <translation>character at the error: </translation>
    </message>
    <message>
        <source>ｴﾗｰ発生時状態 : </source>
        <translation>state at the error: </translation>
    </message>
    <message>
        <source>インデックスが有効範囲にありません。</source>
        <translation>Subscript out of range</translation>
    </message>
    <message>
        <source>状態 &quot;%1&quot; は読み込まれた元文章にないため、続けて作成できません。</source>
        <translation>the state &quot;%1&quot; is not in the sources learned; nothing to continue from</translation>
    </message>
    <message>
        <source>学習データを開けません。</source>
        <translation>cannot open the model file</translation>
    </message>
    <message>
        <source>学習データを保存できませんでした。</source>
        <translation>cannot save the model file</translation>
    </message>
    <message>
        <source>Tobelu の学習データではありません。</source>
        <translation>not a model file of Tobelu</translation>
    </message>
    <message>
        <source>新しい形式 (版 %1) の学習データです。この版の Tobelu では開けません。</source>
        <translation>a model file of a newer format (version %1), which this version of Tobelu cannot open</translation>
    </message>
    <message>
        <source>ファイルが途中で切れています。</source>
        <translation>the file is cut short</translation>
    </message>
    <message>
        <source>ファイルが壊れています (CRC-32 が一致しません)。</source>
        <translation>the file is damaged (its CRC-32 does not match)</translation>
    </message>
    <message>
        <source>次数 %1 は 1 から 8 の範囲にありません。</source>
        <translation>the order %1 is not 1 to 8</translation>
    </message>
    <message>
        <source>状態の一覧に同じ状態が二度あります (%1 番目)。</source>
        <translation>a state is twice in the states list (state %1)</translation>
    </message>
    <message>
        <source>文字種類の一覧に同じ文字が二度あります (%1 番目)。</source>
        <translation>a character is twice in the character-kinds list (character %1)</translation>
    </message>
    <message>
        <source>状態 %1 の出現回数が、次に来る文字の回数の合計と一致しません。</source>
        <translation>the count of state %1 is not the sum of the counts of the characters after it</translation>
    </message>
    <message>
        <source>番号 %1 が一覧または上限の範囲の外にあります。</source>
        <translation>the index %1 lies outside the lists or the limits</translation>
    </message>
    <message>
        <source>長さ %1 がファイルの終わりを越えています。</source>
        <translation>the length %1 passes the end of the file</translation>
    </message>
    <message>
        <source>内容が正しくありません (%1)。</source>
        <translation>the content is wrong (%1)</translation>
    </message>
    <message>
        <source>中止しました。</source>
        <translation>stopped</translation>
    </message>
    <message>
        <source>形式の版が 0</source>
        <translation>a format version of 0</translation>
    </message>
    <message>
        <source>文字の単位が不明</source>
        <translation>an unknown unit of characters</translation>
    </message>
    <message>
        <source>延べ文字数か元文章の数が大きすぎる</source>
        <translation>too large a total of characters or number of sources</translation>
    </message>
    <message>
        <source>不明なフラグ</source>
        <translation>an unknown flag</translation>
    </message>
    <message>
        <source>文字種類の一覧が改行で始まらない</source>
        <translation>the character-kinds list does not begin with a line feed</translation>
    </message>
    <message>
        <source>状態が番号の順に並んでいない</source>
        <translation>the states are not in the order of their indices</translation>
    </message>
    <message>
        <source>次に来る文字が番号の順に並んでいない</source>
        <translation>the characters after a state are not in the order of their indices</translation>
    </message>
    <message>
        <source>回数が 0 の遷移がある</source>
        <translation>a transition with a count of 0</translation>
    </message>
    <message>
        <source>内容の後に余分なデータがある</source>
        <translation>bytes after the content</translation>
    </message>
    <message>
        <source>Copyright (C) 2026 Tobelu developers
ライセンス MIT &lt;https://opensource.org/licenses/MIT&gt;
これはフリーソフトウェアです。自由に変更、再配布できます。
法律で許される限り、無保証です。
</source>
        <translation>Copyright (C) 2026 Tobelu developers
License MIT &lt;https://opensource.org/licenses/MIT&gt;.
This is free software: you are free to change and redistribute it.
There is NO WARRANTY, to the extent permitted by law.
</translation>
    </message>
    <message>
        <source>フォルダに新しいファイルを作れないため、元のファイルはそのまま残しました</source>
        <translation>the folder takes no new file, so the old file was left as it was</translation>
    </message>
    <message>
        <source>元文章を一つも読み込んでいない学習データです。</source>
        <translation>the model file holds no source: nothing was learned into it</translation>
    </message>
    <message>
        <source>文字種類の一覧が 65536 文字より長い</source>
        <translation>a character-kinds list longer than 65536 characters</translation>
    </message>
    <message>
        <source>元文章の数と、元文章の一覧か学習した文字の数が合わない</source>
        <translation>the number of sources does not agree with the source list or the learned characters</translation>
    </message>
    <message>
        <source>このフォルダは開けません。</source>
        <translation>cannot open the folder</translation>
    </message>
    <message>
        <source>書庫が壊れているため、読めません。</source>
        <translation>the archive is damaged</translation>
    </message>
    <message>
        <source>暗号化されているため、読めません。</source>
        <translation>the member is encrypted</translation>
    </message>
    <message>
        <source>書庫に記された大きさと中身の大きさが違うため、読めません。</source>
        <translation>the member&apos;s size is not the size its archive states</translation>
    </message>
    <message>
        <source>展開するとメモリの上限を超えるため、読めません。</source>
        <translation>the member would pass the memory bound unpacked</translation>
    </message>
    <message>
        <source>名前に制御文字か &quot;../&quot; があるため、読めません。</source>
        <translation>the member&apos;s name holds a control character or &quot;../&quot;</translation>
    </message>
    <message>
        <source>書庫の中の書庫の中にある書庫は開きません。</source>
        <translation>an archive inside an archive inside an archive is not opened</translation>
    </message>
    <message>
        <source>圧縮されたファイルですが、中身が書庫ではないため、読めません。</source>
        <translation>the file is compressed but holds no archive</translation>
    </message>
    <message>
        <source>出現回数が上限の %1 に達しました。<byte value="xd"/>読み込みを中止します。</source>
        <translation>a count reached its limit of %1; reading stops</translation>
    </message>
    <message>
        <source>文字種類数上限 %1 は %2 から %3 の範囲にありません。</source>
        <translation>the character-kinds limit %1 is not %2 to %3</translation>
    </message>
    <message>
        <source>状態数上限 %1 は %2 から %3 の範囲にありません。</source>
        <translation>the states limit %1 is not %2 to %3</translation>
    </message>
    <message>
        <source>回数 %1 が上限の %2 を超えています。</source>
        <translation>the count %1 is above %2</translation>
    </message>
    <message>
        <source>文字種類数上限は最大で %1 までです。</source>
        <translation>the character kinds limit is at most %1</translation>
    </message>
    <message>
        <source>文字種類数上限は最小で %1 までです。</source>
        <translation>the character kinds limit is at least %1</translation>
    </message>
    <message>
        <source>状態数上限は最大で %1 までです。</source>
        <translation>the states limit is at most %1</translation>
    </message>
    <message>
        <source>状態数上限は最小で %1 までです。</source>
        <translation>the states limit is at least %1</translation>
    </message>
    <message>
        <source>「%1」の学習データです。</source>
        <translation>This is a model of the kind &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>種類 %1 の学習データです。この版の Tobelu では開けません。</source>
        <translation>This is a model of kind %1. This version of Tobelu cannot open it.</translation>
    </message>
    <message>
        <source>文字単位・上限あり</source>
        <translation>Characters, with limits</translation>
    </message>
    <message>
        <source>文字単位・上限なし</source>
        <translation>Characters, without limits</translation>
    </message>
    <message>
        <source>数の書き方が正しくない</source>
        <translation>a number is not written as it should be</translation>
    </message>
    <message>
        <source>各部の長さと数が内容と合わない</source>
        <translation>the lengths and counts of its parts do not agree with their content</translation>
    </message>
    <message>
        <source>状態と回数の一覧が整っていない</source>
        <translation>the states and counts do not make a whole model</translation>
    </message>
    <message>
        <source>メモリの上限 %1 に達したため、ここで学習を止めました。</source>
        <translation>the memory limit of %1 was reached; learning stopped there</translation>
    </message>
    <message>
        <source>メモリが足りないため、元文章と同じ部分を調べられません。</source>
        <translation>not enough memory to find the runs copied from the sources</translation>
    </message>
    <message>
        <source>学習した文字が学習データに残っていないため、元文章と同じ部分を調べられません。</source>
        <translation>the model file keeps no characters learned (it is of an earlier version): the runs copied from the sources cannot be found</translation>
    </message>
</context>
</TS>
