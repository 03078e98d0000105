#pragma once

#include <QString>

// The texts of tobelu-cli that the window program does not have. Every
// message is printed as one line after "tobelu-cli: ".
namespace CliTexts {

inline const QString kProgram = QStringLiteral("tobelu-cli");

inline const QString kHelp = QStringLiteral(
    "使い方: tobelu-cli [オプション]... [ファイル]...\n"
    "ファイルを順に学習し、擬似文章を作成して標準出力に書き出します。\n"
    "ファイルが - のとき、またはファイルがなく標準入力が端末でないときは、\n"
    "標準入力を読みます。\n"
    "\n"
    "  -n, --order=N          次数 (1～8、既定 2)\n"
    "      --kinds-limit=K    文字種類数上限 (10～32767、既定 1200)\n"
    "      --states-limit=S   状態数上限 (10～32767、既定 10000)\n"
    "                         上限の範囲外の値は、警告を出して範囲の端の値にします\n"
    "  -l, --length=L         作成する文字数 (1～32000、既定 1000)\n"
    "      --no-line-breaks   改行しない\n"
    "      --crlf             改行を CR LF で書き、文章の後に改行を付けない\n"
    "      --seed=X           乱数の種 (0～18446744073709551615、既定は時刻から)\n"
    "                         同じ種と元文章からは同じ文章ができます\n"
    "      --stats            学習した元文章の一覧と統計を表示\n"
    "                         (--length がなければ文章は作成しない)\n"
    "      --view=STATE       状態の登場回数と次に来る文字を表示\n"
    "                         (--length がなければ文章は作成しない)\n"
    "                         改行は (\\n)、半角スペースは (半SP)、全角スペースは (全SP) と書きます\n"
    "      --encoding=ENC     元文章の文字コード: auto, cp932, utf-8 (既定 auto)\n"
    "      --help             この使い方を表示して終了\n"
    "      --version          バージョンを表示して終了\n"
    "  --                     これより後の引数はすべてファイル\n"
    "\n"
    "文章は UTF-8 で、改行は LF、文章の後に LF を 1 つ付けて書き出します。\n"
    "auto は、最初の 16 MB が UTF-8 として正しく ASCII 以外の文字を含む元文章を UTF-8、\n"
    "それ以外をコードページ 932 (Windows-31J) として読みます。\n"
    "cp932 は windows-31j や shift_jis、utf-8 は utf8 とも書けます。\n"
    "\n"
    "終了ステータス:\n"
    "  0  正常に終了した\n"
    "  1  読み込めない元文章があった、学習できた元文章がない、\n"
    "     文章作成が途中で止まった、または標準出力に書き出せなかった\n"
    "  2  使い方の誤り\n");

// Bad usage; each is followed by kSeeHelp.
inline const QString kSeeHelp = QStringLiteral("詳しくは 'tobelu-cli --help' を実行して下さい。");
inline const QString kUnknownOption = QStringLiteral("'%1' というオプションはありません。");
inline const QString kValueMissing = QStringLiteral("オプション '%1' には値が必要です。");
inline const QString kValueNotTaken = QStringLiteral("オプション '%1' は値をとりません。");
inline const QString kBadValue = QStringLiteral("%1 '%2': %3"); // option, value, what it takes
inline const QString kOrderRange = QStringLiteral("次数は 1 から 8 の範囲の整数で指定して下さい。");
inline const QString kLimitNotWhole = QStringLiteral("上限は整数で指定して下さい。");
inline const QString kSeedRange = QStringLiteral("乱数の種は 0 以上の整数で指定して下さい。");
inline const QString kEncodingNames = QStringLiteral("文字コードは auto, cp932, utf-8 のいずれかで指定して下さい。");
inline const QString kNoFile = QStringLiteral("元文章のファイルを指定して下さい。");
inline const QString kStateLength = QStringLiteral("状態は %1 文字で指定して下さい。");

// Why a source could not be opened, after kOpenFailed; other causes are
// the system's own text.
inline const QString kMissing = QStringLiteral("ファイルがありません");
inline const QString kFolder = QStringLiteral("フォルダです");
inline const QString kDenied = QStringLiteral("読み取りが許可されていません");
// A source of no characters, which is not learned.
inline const QString kEmptySource = QStringLiteral("元文章に文字がありません。");

inline const QString kStandardInputName = QStringLiteral("-");

} // namespace CliTexts
