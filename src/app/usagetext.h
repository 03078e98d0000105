#pragma once

// What `tobelu --help` prints, in the window's language.
constexpr char kUsageText[] =
    "使い方: tobelu [ファイル]...\n"
    "  または: tobelu -- [ファイル]...\n"
    "Tobelu のウィンドウを開き、指定したファイルを順に学習します。\n"
    "引数 1 つが 1 つのファイル名です。- で始まる名前のファイルは、最初に -- を置いて指定します。\n"
    "\n"
    "  --help      この使い方を表示して終了 (引数がこれ 1 つのとき)\n"
    "  --version   バージョンを表示して終了 (引数がこれ 1 つのとき)\n"
    "\n"
    "終了ステータス:\n"
    "  0  正常に終了した\n"
    "  1  使い方やバージョンを標準出力に書き出せなかった\n";

