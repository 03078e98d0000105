#pragma once

#include "common/progressreporter.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

class ModelStore;
class RandomSource;

// The requested length that a run accepts.
constexpr int kMakeLenMin = 1;
constexpr int kMakeLenMax = 32000;

inline bool isValidMakeLen(qint64 length)
{
    return length >= kMakeLenMin && length <= kMakeLenMax;
}

// The requested length read from the length field's text: its leading
// number, read leniently and rounded half to even ("1000abc" gives 1000,
// "2.5" gives 2, "abc" gives 0).
int makeLenFromText(const QString &text);

struct GenerateResult {
    QString output;     // the text of the steps done, line feeds as CR LF (or left out)
    int steps = 0;      // steps completed
    bool cancelled = false;
    bool failed = false;
    bool unknownStart = false; // the key to start from is no state; nothing was drawn
    // For a failed run: the character drawn by the last completed step and
    // the key it led to (both empty when the first step failed).
    QString lastChar;
    QString lastKey;
};

// The random walk: `length` steps from the start state, each drawing the
// next character from the counts of the current state. A drawn line feed is
// written as CR LF when `lineBreaks` is true and left out otherwise; it
// moves the walk either way. Sets the model's gCancel to false first; when
// it is found set at a block check (after steps 1, 41, 81, ...), that step
// is the last. `progress` hears of the start, of the percentage at every
// block check, and is asked for a cancel whenever it has let the user
// interface run: once before the first step and after every block check. A step fails on
// a dead end (no recorded successor), a state beyond the tables or missing
// tables; the run then ends with the text of the completed steps.
GenerateResult Generate(ModelStore &model, int length, bool lineBreaks, RandomSource &random,
                        ProgressReporter *progress = nullptr);

// The same walk from the state of `startKey` (gDim characters) instead of
// the start state. When the model holds no such state, nothing is drawn or
// reported and the result has `unknownStart` set.
GenerateResult Generate(ModelStore &model, const QString &startKey, int length, bool lineBreaks, RandomSource &random,
                        ProgressReporter *progress = nullptr);

// The percentage shown after step `step` of `length`: 100 * step / length,
// rounded down, then made even by adding 1 to an odd value.
int generatePercent(int step, int length);

// The six lines of the report of a failed run, the third one empty. The
// last character and the key are shown as they are, or through `show`.
QStringList generateFailureLines(const GenerateResult &result, QString (*show)(const QString &) = nullptr);

// The six-line report of a failed run, lines joined by line feeds.
QString generateFailureReport(const GenerateResult &result);
