// Fuzzes the wide model with arbitrary bytes, against the plain map of maps.
//
// The first three bytes choose the order (1 to 8), the memory bound (none,
// or a little above what the empty model takes), the largest count, the
// threads (three for a quarter of the inputs), and whether the sources are
// learned in one batch or one by one;
// the rest is UTF-16 units in little-endian order, any surrogates included,
// cut into sources at each unit 0xFFFE. The wide model learns them, and the
// plain model learns as many transitions of the same sources: kinds,
// states, counts and the total must agree, the stop (the memory bound, a
// count at its top) must be where the plain model's counting would have
// gone on or stopped too, the model within its bound and its invariants
// holding. Its model file must be read back to the same model, the plain
// model's again, and written again to the same bytes. Then a walk with a seed must draw what the plain rows give with
// the same draws, and every state is looked up by its text. Any difference
// aborts.

#include "generate/randomsource.h"
#include "widemodel/widemodel.h"
#include "widemodel/widemodelfile.h"
#include "widemodel/widewalk.h"
#include "support/plainwidemodel.h"

#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace {

constexpr qint64 kRooms[] = {-1, 0, 1 << 11, 1 << 14, 1 << 17};
constexpr std::uint32_t kCountMaxes[] = {WideModel::kCountMax, 1, 2, 3, 7, WideModel::kCountMax, WideModel::kCountMax,
                                         WideModel::kCountMax};
constexpr int kWalkSteps = 300;

void fail(const char *what, const QString &detail = QString())
{
    std::fprintf(stderr, "%s %s\n", what, qPrintable(detail));
    std::abort();
}

// The plain walk: from the start state, each step's row in the order of
// the kinds, a whole number drawn from 1 to its sum, the first code point
// at which the running sum reaches it.
std::u32string plainWalk(const PlainWideModel &plain, RandomSource &random, int steps)
{
    std::u32string out;
    std::u32string key(std::size_t(plain.order), U'\n');
    std::map<char32_t, std::size_t> kindOf;
    for (std::size_t k = 0; k < plain.kinds.size(); ++k)
        kindOf[plain.kinds[k]] = k;
    for (int i = 0; i < steps; ++i) {
        const auto row = plain.counts.find(key);
        std::vector<std::pair<std::size_t, std::uint64_t>> cells; // kind index, count
        std::uint64_t sum = 0;
        if (row != plain.counts.end()) {
            for (const auto &[code, count] : row->second) {
                if (count == 0)
                    continue;
                cells.emplace_back(kindOf.at(code), count);
                sum += count;
            }
        }
        if (sum == 0)
            break;
        std::sort(cells.begin(), cells.end());
        std::uint64_t left = drawWhole(random, sum);
        std::size_t c = 0;
        while (left > cells[c].second)
            left -= cells[c++].second;
        const char32_t code = plain.kinds[cells[c].first];
        out += code;
        key = key.substr(1) + code;
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 3)
        return 0;
    const int order = 1 + data[0] % 8;
    const qint64 room = kRooms[data[1] % 5];
    const std::uint32_t countMax = kCountMaxes[(data[1] >> 3) % 8];
    const int threads = (data[2] & 5) == 5 ? 3 : 1;
    const bool oneBatch = data[2] & 2;
    QStringList sources{QString()};
    for (std::size_t i = 3; i + 1 < size; i += 2) {
        const char16_t unit = char16_t(data[i] | (data[i + 1] << 8));
        if (unit == 0xFFFE)
            sources << QString();
        else
            sources.last() += QChar(unit);
    }

    // What the empty model of each order takes.
    static qint64 emptyBytes[widekey::kOrderMax + 1] = {};
    if (emptyBytes[order] == 0)
        emptyBytes[order] = WideModel(order).bytes();
    const qint64 empty = emptyBytes[order];
    const qint64 bound = room < 0 ? defaultMemoryBound() : empty + room;
    WideModel wide(order, bound, countMax);
    PlainWideModel plain(order, countMax);
    std::vector<WideModel::LearnResult> results;
    if (oneBatch) {
        results.push_back(wide.learn(std::vector<QStringView>(sources.begin(), sources.end()), threads));
    } else {
        for (const QString &source : sources)
            results.push_back(wide.learn(source, threads));
    }
    for (std::size_t i = 0; i < results.size(); ++i) {
        const WideModel::LearnResult &r = results[i];
        const QStringList batch = oneBatch ? sources : QStringList{sources.at(qsizetype(i))};
        PlainWideModel::Outcome outcome;
        if (plain.learn(batch, r.transitions, &outcome) != r.transitions)
            fail("the plain model counted fewer transitions than the wide one");
        const bool agree = (r.outcome == WideModel::LearnResult::Outcome::Completed && outcome == PlainWideModel::Outcome::Completed)
                           || (r.outcome == WideModel::LearnResult::Outcome::MemoryBound && outcome == PlainWideModel::Outcome::Limit)
                           || (r.outcome == WideModel::LearnResult::Outcome::CountLimit && outcome == PlainWideModel::Outcome::CountLimit);
        if (!agree)
            fail("the stop differs", QStringLiteral("wide %1, plain %2").arg(int(r.outcome)).arg(int(outcome)));
        if (r.outcome == WideModel::LearnResult::Outcome::MemoryBound && room < 0)
            fail("the default bound stopped a small input");
    }
    const QString violation = wide.invariantViolation();
    if (!violation.isEmpty())
        fail("invariant broken:", violation);
    const QString difference = wideDifference(wide, plain);
    if (!difference.isEmpty())
        fail("the plain model differs:", difference);

    const WideModelFileSources entries{sources};
    const QByteArray file = encodeWideModelFile(wide, entries);
    std::unique_ptr<WideModel> read;
    WideModelFileSources readEntries;
    if (const WideModelFileFault f = readWideModelFile(file, defaultMemoryBound(), &read, &readEntries);
        f.kind != WideModelFileFault::Kind::None)
        fail("its model file is refused:", f.text());
    if (const QString fromFile = wideDifference(*read, plain); !fromFile.isEmpty())
        fail("the model read from its file differs from the plain model:", fromFile);
    if (readEntries.entries != sources || encodeWideModelFile(*read, readEntries) != file)
        fail("its model file is not written again as it was");

    SeededRandom random(size);
    SeededRandom plainRandom(size);
    const WideWalkResult walk = wideGenerate(wide, kWalkSteps, false, random);
    const std::u32string expected = plainWalk(plain, plainRandom, kWalkSteps);
    if (std::size_t(walk.steps) != expected.size() || walk.failed != (expected.size() < std::size_t(kWalkSteps)))
        fail("the walk's steps differ from the plain walk's");
    std::u32string written;
    for (char32_t code : expected) {
        if (code != U'\n')
            written += code;
    }
    QString writtenText;
    for (char32_t code : written) {
        if (code >= 0x10000)
            writtenText += QString(QChar(QChar::highSurrogate(code))) + QChar(QChar::lowSurrogate(code));
        else
            writtenText += QChar(char16_t(code));
    }
    if (walk.output != writtenText)
        fail("the walk differs from the plain walk");
    for (std::uint32_t s = 0; s < wide.stateCount(); ++s) {
        if (wide.stateOf(wide.keyText(s)) != s)
            fail("a state is not found by its text");
    }
    return 0;
}
