#pragma once

#include <QtGlobal>

// What `tobelu --help` prints, in Japanese, marked for its English
// translation (translations/tobelu_en.ts).
inline constexpr char kUsageText[] = QT_TRANSLATE_NOOP(
    "tobelu",
    "使い方: tobelu [ファイル]...\n"
    "  または: tobelu -- [ファイル]...\n"
    "Tobelu のウィンドウを開き、指定したファイルを順に学習します。\n"
    "引数 1 つが 1 つのファイル名です。\n"
    "- で始まる名前のファイルは、最初に -- を置いて指定します。\n"
    "\n"
    "  --help      この使い方を表示して終了 (引数がこれ 1 つのとき)\n"
    "  --version   バージョンを表示して終了 (引数がこれ 1 つのとき)\n"
    "\n"
    "終了ステータス:\n"
    "  0  正常に終了した\n"
    "  1  使い方やバージョンを標準出力に書き出せなかった、\n"
    "     またはディスプレイに接続できなかった\n"
    "\n"
    "詳しくは man tobelu を参照して下さい。\n");

// When no display can be opened, after "tobelu: ": the display's name, or
// no name when none was set.
inline constexpr char kNoDisplayNamed[] = QT_TRANSLATE_NOOP("tobelu", "ディスプレイ '%1' に接続できません。");
inline constexpr char kNoDisplay[] = QT_TRANSLATE_NOOP("tobelu", "ディスプレイに接続できません。");
