#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The options of tobelu-cli, one row each. The parser (arguments.cpp),
// --help (usage.cpp) and the bash completion (made at build time by
// makecompletion.cpp) all read this table, so the three never disagree.
//
// To add an option:
//  1. Give it an Id and a row in kOptionTable (optiontable.cpp): its long
//     name, its short letter or 0, the name of its value in --help (nullptr
//     for a switch), its --help text, and what completion offers for its
//     value: fixed words separated by blanks, kCompleteFiles, or nullptr
//     for nothing; what it does nothing without (Needs), which the
//     parser enforces and which its --help text should say; and the
//     numbers that fill %1, %2, ... of its --help text, where it names a
//     cap of the store (ModelStore::kLimitHighest, not 32767). The --help
//     text is Japanese, marked
//     QT_TRANSLATE_NOOP("tobelu-cli", "..."); each line of it is one line of
//     --help beside the option (at most 55 columns, a kanji or kana taking
//     two).
//  2. Read its value in Parser::apply (arguments.cpp) into CliOptions. Its
//     messages go into clitexts.h, marked the same way.
//  3. Run scripts/update-translations.sh and write the English of every new
//     text into translations/tobelu-cli_en.ts (the test "translations"
//     fails while one is missing, and --help's lines must stay within 80
//     columns in both languages).
//  4. Describe it in man/tobelu-cli.1.in and man/ja/tobelu-cli.1.in: a test
//     checks that the pages, --help and the completion name the same options.
namespace CliOptionTable {

enum class Id {
    Order,
    KindsLimit,
    StatesLimit,
    NoLimits,
    Unit,
    Dictionary,
    MemoryLimit,
    Length,
    NoLineBreaks,
    Crlf,
    Seed,
    Stats,
    View,
    Encoding,
    Start,
    Sentences,
    MaxCopy,
    Tries,
    Copies,
    CopyMin,
    Aozora,
    LoadModel,
    SaveModel,
    Help,
    Version,
};

// What an option does nothing without. An option given without it is bad
// usage (status 2), told in one line that names the option and what it
// needs, so that no option is ever taken silently for nothing.
enum class Needs {
    Nothing,
    Text,          // text to be made: -l characters or --sentences
    LengthText,    // text of -l characters, not --sentences
    TextOrStats,   // text to be made, or --stats (which names the seed)
    Output,        // anything written on standard output
    Sentences,     // --sentences
    Copies,        // --copies
    SourceFile,    // a source to learn (not --load-model alone)
    NoLimits,      // --no-limits
    Morphemes,     // --unit=morpheme
};

// For a value that names a file.
inline constexpr char kCompleteFiles[] = "<files>";

struct Option {
    Id id;
    const char *longName;   // without "--"
    char shortName;         // 0 when there is none
    const char *valueName;  // nullptr for an option without a value
    const char *help;       // source text of its --help lines (context "tobelu-cli")
    const char *completion; // what completion offers for the value
    Needs needs = Needs::Nothing;
    QList<int> helpNumbers = {}; // fill %1, %2, ... of the translated help text
    bool takesValue() const { return valueName != nullptr; }
};

// Every option, in the order --help lists them.
const QList<Option> &options();

// The option whose long name is `name` or begins with it, when only one
// does (an exact name always wins); nullptr when none does. `ambiguous`
// gets the long names that `name` begins when more than one does.
const Option *findLong(QStringView name, QStringList *ambiguous = nullptr);
const Option *findShort(QChar name);

} // namespace CliOptionTable
