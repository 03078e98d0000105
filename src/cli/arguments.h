#pragma once

#include "learn/sourcereader.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

// What the command line of tobelu-cli asks for.
struct CliOptions {
    int order = 2;
    // The limits as given, whole numbers not yet clamped to their range.
    std::optional<QString> kindsLimit;
    std::optional<QString> statesLimit;
    // The model without the limits, and its memory bound in bytes.
    bool noLimits = false;
    std::optional<qint64> memoryLimit;
    // Morphemes as the unit (which implies the model without the limits),
    // and the MeCab dictionary's folder when another than MeCab's own.
    bool morphemes = false;
    std::optional<QString> dictionary;
    int length = 1000;
    bool lengthGiven = false;
    bool lineBreaks = true;
    bool crlf = false;
    std::optional<quint64> seed;
    bool stats = false;
    std::optional<QString> view;
    SourceEncoding encoding = SourceEncoding::Auto;
    // Text to continue: written first, the walk starting in its state.
    std::optional<QString> start;
    // Whole sentences instead of -l characters, with their rules.
    std::optional<int> sentences;
    std::optional<int> maxCopy;
    std::optional<int> tries;
    // The line on the copied runs after the text, and their least length.
    bool copies = false;
    int copyMin = 20;
    // Aozora Bunko's notation is taken out of every source.
    bool aozora = false;
    bool orderGiven = false;
    // The model file to start from, and the one to save after learning.
    std::optional<QString> loadModel;
    std::optional<QString> saveModel;
    // The sources in order, as the system gave their names: a name need not
    // be valid in the locale's encoding. "-" is standard input.
    QList<QByteArray> files;

    // Whether the model is saved to standard output ("--save-model -"),
    // which then holds nothing else.
    bool savesModelToStandardOutput() const { return saveModel && *saveModel == QLatin1String("-"); }

    // Text is generated unless only --stats or --view was asked for, the
    // model goes to standard output, or a length of 0 (which only
    // --save-model takes) was given.
    bool generates() const
    {
        return lengthGiven ? length > 0 : (!stats && !view && !savesModelToStandardOutput());
    }
};

struct ParsedArguments {
    enum class Action { Run, Help, Version, BadUsage };
    Action action = Action::Run;
    CliOptions options;
    // For BadUsage: what was wrong, one line.
    QString error;
};

// Reads the arguments (without the program's name) in order. Options and
// files may be mixed; "--" ends the options; an option given twice takes
// its last value. --help and --version act when they are reached, so that
// an error before them is reported instead. Long options take their value
// after "=" or as the next argument, -n and -l also joined ("-n3"). Number
// values are whole decimal numbers, the order 1 to 8, the length 1 to
// 32000, the seed 0 or more; any whole number is taken for a limit.
// --sentences takes 1 to 32000, --max-copy 0 to 10^9, --tries and
// --copy-min 1 to 10^9. An option that would do nothing without another
// (the Needs of its row in the option table) is bad usage without it.
// --load-model cannot be combined with -n or a limit (the file has its
// own), and -l 0 is taken only with --save-model; "--save-model -" cannot
// be combined with what writes to standard output (-l above 0,
// --sentences, --start, --stats, --view).
ParsedArguments parseArguments(const QList<QByteArray> &arguments);
