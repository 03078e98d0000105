/*
 * Holds the one table of command-line options and answers lookups in it. The table is filled
 * during static initialization, before main, and is const from then on, so options(), findLong()
 * and findShort() all hand out references or pointers into the same rows, which stay valid while
 * the program runs. Both lookups are plain scans in table order, and that order also decides how
 * clashing names are listed. Help texts are stored untranslated, only marked for translation, so a
 * reader of the table has to translate them before display.
 */
#include "cli/optiontable.h"

#include "model/modelstore.h"
#include "sources/sourceencoding.h"

#include <QCoreApplication>

namespace CliOptionTable {

namespace {

// What completion offers for --encoding: every name that it takes.
const char *encodingWords()
{
    // An Option keeps only a const char pointer, so the joined names need an owner that outlives
    // the row; a local QByteArray would leave the pointer dangling. The static is finished while
    // kOptionTable is still being built, so it is also destroyed after the table. Blanks separate
    // the names because the completion script passes this text to compgen -W as a word list.
    static const QByteArray words = sourceEncodingNames().join(QLatin1Char(' ')).toLatin1();
    return words.constData();
}

// Read the note in optiontable.h before adding a row.
const QList<Option> kOptionTable{
    {Id::Order, "order", 'n', "N", QT_TRANSLATE_NOOP("tobelu-cli", "次数 (1～8、既定 2)"), "1 2 3 4 5 6 7 8"},
    {Id::KindsLimit, "kinds-limit", 0, "K", QT_TRANSLATE_NOOP("tobelu-cli", "文字種類数上限 (%1～%2、既定 1200)"),
     nullptr, Needs::Nothing, {ModelStore::kLimitLowest, ModelStore::kLimitHighest}},
    {Id::StatesLimit, "states-limit", 0, "S",
     QT_TRANSLATE_NOOP("tobelu-cli", "状態数上限 (%1～%2、既定 10000)\n"
                                     "上限の範囲外の値は、警告を出して範囲の端の値にします"),
     nullptr, Needs::Nothing, {ModelStore::kLimitLowest, ModelStore::kLimitHighest}},
    {Id::NoLimits, "no-limits", 0, nullptr,
     QT_TRANSLATE_NOOP("tobelu-cli", "状態数と文字種類数の上限なしで学習 (メモリの上限\n"
                                     "まで。上限の指定とは指定できない)"),
     nullptr},
    {Id::Unit, "unit", 0, "UNIT",
     QT_TRANSLATE_NOOP("tobelu-cli", "学習の単位 (既定 char): char は文字、morpheme は\n"
                                     "MeCab で分けた形態素 (--no-limits を含む)"),
     "char morpheme"},
    {Id::Dictionary, "dictionary", 0, "DIR",
     QT_TRANSLATE_NOOP("tobelu-cli", "形態素に分ける MeCab の辞書のフォルダ\n"
                                     "(既定は MeCab の設定の辞書)"),
     kCompleteFiles, Needs::Morphemes},
    {Id::MemoryLimit, "memory-limit", 0, "SIZE",
     QT_TRANSLATE_NOOP("tobelu-cli", "--no-limits のメモリの上限 (バイト数。K、M、G を\n"
                                     "付けられる。既定は物理メモリの半分)"),
     nullptr, Needs::NoLimits},
    {Id::Length, "length", 'l', "L", QT_TRANSLATE_NOOP("tobelu-cli", "作成する文字数 (1～32000、既定 1000)"), nullptr},
    {Id::NoLineBreaks, "no-line-breaks", 0, nullptr,
     QT_TRANSLATE_NOOP("tobelu-cli", "改行しない (--sentences とは指定できない)"), nullptr, Needs::LengthText},
    {Id::Crlf, "crlf", 0, nullptr,
     QT_TRANSLATE_NOOP("tobelu-cli", "改行を CR LF で書き、文章の後に改行を付けない"), nullptr, Needs::Output},
    {Id::Seed, "seed", 0, "X",
     QT_TRANSLATE_NOOP("tobelu-cli", "乱数の種 (0～18446744073709551615、既定は時刻から)\n"
                                     "同じ種と元文章からは同じ文章ができます"),
     nullptr, Needs::TextOrStats},
    {Id::Stats, "stats", 0, nullptr,
     QT_TRANSLATE_NOOP("tobelu-cli", "学習した元文章の一覧と統計を表示\n"
                                     "(--length がなければ文章は作成しない)\n"
                                     "--seed がなければ、引いた乱数の種も表示"),
     nullptr},
    {Id::View, "view", 0, "STATE",
     QT_TRANSLATE_NOOP("tobelu-cli", "状態の登場回数と次に来る文字を表示\n"
                                     "(--length がなければ文章は作成しない)\n"
                                     "改行は (\\n)、半角スペースは (半SP)、\n"
                                     "全角スペースは (全SP) と書きます"),
     nullptr},
    {Id::Encoding, "encoding", 0, "ENC",
     QT_TRANSLATE_NOOP("tobelu-cli", "元文章の文字コード (既定 auto): auto, cp932, utf-8,\n"
                                     "euc-jp, iso-2022-jp, utf-16, utf-16le, utf-16be"),
     encodingWords(), Needs::SourceFile},
    {Id::Aozora, "aozora", 0, nullptr,
     QT_TRANSLATE_NOOP("tobelu-cli", "青空文庫の注記 (ルビ、入力者注、表題と凡例、\n"
                                     "底本から後) を除いて学習"),
     nullptr, Needs::SourceFile},
    {Id::Start, "start", 0, "TEXT",
     QT_TRANSLATE_NOOP("tobelu-cli", "TEXT を書き、その最後の次数分の文字の状態から\n"
                                     "続けて作成 (短いときは前を改行で補う。\n"
                                     "--sentences とは指定できない)"),
     nullptr, Needs::LengthText},
    {Id::Sentences, "sentences", 0, "K",
     QT_TRANSLATE_NOOP("tobelu-cli", "文字数の代わりに K 個の文を 1 行ずつ作成\n"
                                     "(1～32000)。文は 。．！？!? ｡ のいずれかまで、\n"
                                     "または改行が出るまで。空の文と -l の文字数\n"
                                     "より長い文は作り直す。文は元文章で文の始まる\n"
                                     "所 (文末か改行の後) から始める"),
     nullptr},
    {Id::MaxCopy, "max-copy", 0, "M",
     QT_TRANSLATE_NOOP("tobelu-cli", "元文章と M 文字より長く同じ部分を含む文と、\n"
                                     "元文章の文と同じ文を、同じ所から作り直す\n"
                                     "(0～1000000000、--sentences と)"),
     nullptr, Needs::Sentences},
    {Id::Tries, "tries", 0, "T",
     QT_TRANSLATE_NOOP("tobelu-cli", "1 文を作る回数の上限 (1～1000000000、既定 10)。\n"
                                     "作れなかった文は飛ばす (--sentences と)"),
     nullptr, Needs::Sentences},
    {Id::Copies, "copies", 0, nullptr,
     QT_TRANSLATE_NOOP("tobelu-cli", "文章の後、標準エラーに元文章と同じ部分の最長の\n"
                                     "長さ、その位置 (0 から数えた文字数)、元文章の\n"
                                     "名前、同じ部分の割合を表示 (文章を作成するとき)"),
     nullptr, Needs::Text},
    {Id::CopyMin, "copy-min", 0, "L",
     QT_TRANSLATE_NOOP("tobelu-cli", "--copies の割合に数える同じ部分の長さ\n"
                                     "(1～1000000000、既定 20)"),
     nullptr, Needs::Copies},
    {Id::LoadModel, "load-model", 0, "FILE",
     QT_TRANSLATE_NOOP("tobelu-cli", "学習データ FILE を開き、元文章はその後に学習する\n"
                                     "(次数と上限は FILE のもので、-n と上限は指定できない)\n"
                                     "FILE が - なら標準入力から読む"),
     kCompleteFiles},
    {Id::SaveModel, "save-model", 0, "FILE",
     QT_TRANSLATE_NOOP("tobelu-cli", "学習した後、文章を作成する前に学習データを\n"
                                     "FILE に保存 (-l 0 なら文章は作成しない)\n"
                                     "FILE が - なら標準出力に書き、文章は作成しない\n"
                                     "(-l、--sentences、--start、--stats、--view は不可)"),
     kCompleteFiles},
    {Id::Help, "help", 0, nullptr, QT_TRANSLATE_NOOP("tobelu-cli", "この使い方を表示して終了"), nullptr},
    {Id::Version, "version", 0, nullptr, QT_TRANSLATE_NOOP("tobelu-cli", "バージョンを表示して終了"), nullptr},
};

} // namespace

// Returns a reference to the table itself, not a copy, so the address of a row taken while looping
// over it may be kept.
const QList<Option> &options()
{
    return kOptionTable;
}

// Matching is case-sensitive, and `name` comes without the leading "--". For example "no-lim"
// finds no-limits, while "no-li" also begins no-line-breaks and gives nullptr with both names
// listed.
const Option *findLong(QStringView name, QStringList *ambiguous)
{
    const Option *found = nullptr;
    QStringList candidates;
    for (const Option &option : kOptionTable) {
        const QLatin1String longName(option.longName);
        // Returning at once lets a full name win over longer names that begin with it, even when
        // prefix matches were already collected. No name in the table begins another now, but this
        // keeps an existing option working if, say, a "stats-file" row is added beside "stats".
        if (name == longName)
            return &option;
        // Every string starts with the empty string, so without the first test an empty name would
        // match each row and be reported as ambiguous instead of unknown.
        if (!name.isEmpty() && longName.startsWith(name)) {
            found = &option;
            candidates << QStringLiteral("--") + longName;
        }
    }
    // `found` holds just the last prefix match, so it can be trusted only when there was one.
    // "stat" collects --states-limit and --stats, in table order, and ends here.
    if (candidates.size() > 1) {
        // The list is written only in this case and is not cleared in the others. A caller that
        // tells "unknown" from "ambiguous" by it must pass an empty list.
        if (ambiguous)
            *ambiguous = candidates;
        return nullptr;
    }
    return found;
}

// Compares one character exactly, case included: 'n' gives the order row and 'N' gives nullptr.
// The first row with the letter wins, so a letter reused in a later row would never be reached.
const Option *findShort(QChar name)
{
    for (const Option &option : kOptionTable) {
        // Rows without a short letter store 0, which would equal a null QChar; without the first
        // test such a name would return the kinds-limit row.
        if (option.shortName != 0 && name == QLatin1Char(option.shortName))
            return &option;
    }
    return nullptr;
}

} // namespace CliOptionTable
