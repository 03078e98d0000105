/*
 * Random walks over a model's counted successors, turned into text. Both generators build a
 * WideWalk, check that it has a state to start from, then call step() until the length is reached
 * or a row offers nothing to draw. step() sums the counts of the current row, passes the sum to
 * drawWhole() and moves to the state after the drawn code. The caller's random source is the only
 * thing that makes two walks of the same model from the same state differ.
 */
#include "widemodel/widewalk.h"

#include "generate/randomsource.h"

#include <algorithm>

namespace {
constexpr int kWalkMax = 32000;
} // namespace

std::uint64_t drawWhole(RandomSource &random, std::uint64_t total)
{
    // 2^64 mod total, computed in 64 bits: the draws at or beyond 2^64 -
    // that number do not fill a whole round of `total`.
    const std::uint64_t spare = (std::uint64_t(0) - total) % total;
    const std::uint64_t limit = std::uint64_t(0) - spare; // 0 stands for 2^64 when spare is 0
    for (;;) {
        // For a total of 3, 2^64 mod 3 is 1, so only the very highest draw is repeated; a total
        // that is a power of two repeats none. The total must not be 0, as it is a divisor; step()
        // returns before it would pass one.
        const std::uint64_t bits = random.nextBits();
        if (spare == 0 || bits < limit)
            return bits % total + 1;
    }
}

WideWalk::WideWalk(const WideModel &model) : model_(model), state_(0)
{
}

WideWalk::WideWalk(const WideModel &model, QStringView key) : model_(model), state_(model.stateOf(key))
{
}

bool WideWalk::step(RandomSource &random, char32_t *drawn)
{
    const WideRows &rows = model_.rows();
    if (state_ >= rows.rowCount())
        return false;
    const WideCell *first = rows.cells() + rows.start(state_);
    const WideCell *last = rows.cells() + rows.start(state_ + 1);
    std::uint64_t sum = 0;
    for (const WideCell *c = first; c != last; ++c)
        sum += c->count;
    if (sum == 0)
        return false;
    // With counts 2, 3 and 1 the sum is 6: a draw of 4 passes the first cell, leaves 2 and stops
    // at the second. The draw never exceeds the sum, so the loop ends before `last`, and a cell
    // with count 0 is never chosen.
    std::uint64_t left = drawWhole(random, sum);
    const WideCell *cell = first;
    while (left > cell->count) {
        left -= cell->count;
        ++cell;
    }
    const char32_t code = model_.kinds().at(cell->kind);
    state_ = model_.nextState(state_, code);
    *drawn = code;
    return true;
}

WideWalkResult wideGenerate(const WideModel &model, int length, bool lineBreaks, RandomSource &random,
                            QStringView startKey)
{
    WideWalkResult result;
    // Only a null view means the start state; an empty key that is not null is looked up like any
    // other.
    WideWalk walk = startKey.isNull() ? WideWalk(model) : WideWalk(model, startKey);
    if (walk.state() == WideModel::kNone) {
        result.unknownStart = true;
        return result;
    }
    length = std::clamp(length, 0, kWalkMax);
    result.output.reserve(length);
    for (int i = 0; i < length; ++i) {
        char32_t code = 0;
        if (!walk.step(random, &code)) {
            result.failed = true;
            break;
        }
        ++result.steps;
        // A line feed uses up one of the `length` steps even when nothing is written for it.
        if (code == U'\n') {
            if (lineBreaks)
                result.output += QLatin1String("\r\n");
        } else if (code >= 0x10000) {
            result.output += QChar(QChar::highSurrogate(code));
            result.output += QChar(QChar::lowSurrogate(code));
        } else {
            result.output += QChar(char16_t(code));
        }
    }
    return result;
}

WideWalkResult wideGenerateUnits(const WideModel &model, int length, bool lineBreaks, RandomSource &random,
                                 std::uint32_t state)
{
    WideWalkResult result;
    Q_ASSERT(model.units());
    if (state >= model.stateCount()) {
        result.unknownStart = true;
        return result;
    }
    WideWalk walk(model, state);
    const WideUnits &units = *model.units();
    length = std::clamp(length, 0, kWalkMax);
    result.output.reserve(length);
    qsizetype written = 0; // characters of the text
    while (written < length) {
        char32_t code = 0;
        if (!walk.step(random, &code)) {
            result.failed = true;
            break;
        }
        if (code == U'\n') {
            if (written + 1 > length)
                break;
            written += 1;
            if (lineBreaks)
                result.output += QLatin1String("\r\n");
        } else {
            const QString &surface = units.surface(code);
            // Counts a surrogate pair as one character: a surface holding a single pair has size 2
            // and counts as 1.
            qsizetype characters = surface.size();
            for (qsizetype i = 0; i + 1 < surface.size(); ++i)
                characters -= surface.at(i).isHighSurrogate() && surface.at(i + 1).isLowSurrogate() ? 1 : 0;
            // With a length of 5 and 4 characters written, a surface of 2 stops the walk, so the
            // text stays at 4. The draw has been used, but the unit is not counted in `steps`.
            if (written + characters > length)
                break;
            written += characters;
            result.output += surface;
        }
        ++result.steps;
    }
    return result;
}
