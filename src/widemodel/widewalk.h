#pragma once

#include "widemodel/widemodel.h"

#include <QString>
#include <QStringView>

#include <cstdint>

class RandomSource;

// A whole number drawn uniformly from 1 to `total` (at least 1), exactly:
// 64-bit draws of `random`, those in the last stretch of 2^64 that `total`
// does not fill whole drawn again, the rest taken modulo `total`, plus 1.
// So draws 0 to total - 1 give 1 to total.
std::uint64_t drawWhole(RandomSource &random, std::uint64_t total);

// One random walk over a wide model, a step at a time: each step draws a
// whole number from 1 to the current row's sum and takes the first cell of
// the row (in ascending kind order) at which the running sum reaches it, so
// that each character follows with a probability of exactly its count over
// the sum. The walk only reads the model.
class WideWalk {
public:
    // From the start state.
    explicit WideWalk(const WideModel &model);
    // From the state of `key` (N code points); state() is kNone when the
    // model holds no such state.
    WideWalk(const WideModel &model, QStringView key);
    // From `state` (kNone, or beyond the states, for none).
    WideWalk(const WideModel &model, std::uint32_t state) : model_(model), state_(state) {}

    std::uint32_t state() const { return state_; }

    // Draws the next code point into `*drawn` and moves on. False at a dead
    // end (no recorded successor) or from no state; the walk then stays.
    bool step(RandomSource &random, char32_t *drawn);

private:
    const WideModel &model_;
    std::uint32_t state_;
};

struct WideWalkResult {
    QString output;   // the steps' text, line feeds as CR LF (or left out); never half a code point
    int steps = 0;    // steps completed
    bool failed = false;       // a dead end stopped it
    bool unknownStart = false; // the key to start from is no state; nothing was drawn
};

// The walk of `length` steps (1 to 32000) from the start state, or from the
// state of `startKey` when it is given. A drawn line feed is written as CR
// LF when `lineBreaks` is true and left out otherwise; it moves the walk
// either way. A dead end ends the walk with the text of the completed steps.
WideWalkResult wideGenerate(const WideModel &model, int length, bool lineBreaks, RandomSource &random,
                            QStringView startKey = QStringView());

// The walk of a model of units (model.units() not null) from `state` (the
// start state unless given; kNone for none, which draws nothing): the
// drawn units' surfaces, until the text would pass `length` characters (1
// to 32000; code points, a line end one whether written or not): the unit
// that would pass it is not written. A line end is written as CR LF when
// `lineBreaks` is true and left out otherwise. `steps` counts the units
// written.
WideWalkResult wideGenerateUnits(const WideModel &model, int length, bool lineBreaks, RandomSource &random,
                                 std::uint32_t state = 0);
