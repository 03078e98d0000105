<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ja">
<context>
    <name>tobelu</name>
    <message>
        <source>ディスプレイ &apos;%1&apos; に接続できません。</source>
        <translation>cannot open display &apos;%1&apos;</translation>
    </message>
    <message>
        <source>ディスプレイに接続できません。</source>
        <translation>cannot open a display</translation>
    </message>
    <message>
        <source>使い方: tobelu [ファイル]...
  または: tobelu -- [ファイル]...
Tobelu のウィンドウを開き、指定したファイルを順に学習します。
引数 1 つが 1 つのファイル名です。
- で始まる名前のファイルは、最初に -- を置いて指定します。

  --help      この使い方を表示して終了 (引数がこれ 1 つのとき)
  --version   バージョンを表示して終了 (引数がこれ 1 つのとき)

終了ステータス:
  0  正常に終了した
  1  使い方やバージョンを標準出力に書き出せなかった、
     またはディスプレイに接続できなかった

詳しくは man tobelu を参照して下さい。
</source>
        <translation>Usage: tobelu [FILE]...
  or:  tobelu -- [FILE]...
Open the Tobelu window and learn each FILE in turn.
Each argument is one file name; put -- first to name files whose names
begin with -.

  --help      display this help and exit (as the only argument)
  --version   output version information and exit (as the only argument)

Exit status:
  0  if OK,
  1  if the help or the version could not be written to standard output,
     or no display could be opened.

Full documentation: man tobelu
</translation>
    </message>
</context>
</TS>
