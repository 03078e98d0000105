// Fuzzes learning, the walk and the state lookup with arbitrary bytes.
//
// The first three bytes choose the order (1 to 8), the limits, the
// encoding, and how the source is read (a sequential or a random-access
// device in memory, and how many bytes a read gives); the rest is the
// source. It is learned twice (sources add up) by the program and by the
// plain model, and after each the two models
// must agree in full and the program's invariants hold; then a walk with the
// same numbers must agree too, and a few states are looked up. Any
// difference or broken invariant aborts.

#include "common/codepage.h"
#include "generate/generator.h"
#include "generate/randomsource.h"
#include "model/modelstore.h"
#include "model/sourcereader.h"
#include "model/statelookup.h"
#include "support/memorydevice.h"
#include "support/plainmodel.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

struct Limits {
    std::int16_t states;
    std::int16_t kinds;
};

constexpr Limits kLimits[] = {{10, 10}, {10, 200}, {60, 10}, {32767, 32767}};

void check(const ModelStore &model, const char *where)
{
    const QString violation = model.invariantViolation();
    if (!violation.isEmpty()) {
        std::fprintf(stderr, "invariant broken after %s: %s\n", where, qPrintable(violation));
        std::abort();
    }
}

void agree(const QString &difference, const char *where)
{
    if (!difference.isEmpty()) {
        std::fprintf(stderr, "the plain model differs after %s: %s\n", where, qPrintable(difference));
        std::abort();
    }
}

// The characters learning reads from `bytes` in `encoding`.
QString decoded(const QByteArray &bytes, SourceEncoding encoding)
{
    if (encoding != SourceEncoding::Utf8)
        return Cp932::decode(bytes);
    QString text;
    utf8DecodeAppend(bytes.startsWith(kUtf8Bom) ? QByteArrayView(bytes).sliced(kUtf8Bom.size()) : QByteArrayView(bytes), text);
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 3)
        return 0;
    const int dim = 1 + data[0] % 8;
    const Limits limits = kLimits[data[1] % 4];
    const SourceEncoding encoding = SourceEncoding(data[2] % 3);
    const QByteArray bytes(reinterpret_cast<const char *>(data) + 3, qsizetype(size - 3));

    const bool sequential = data[2] & 0x80;
    const qint64 bytesPerRead = 1 + (data[1] >> 2);

    ModelStore model;
    model.setOrderAndLimits(dim, limits.states, limits.kinds);
    model.InitSource();
    PlainModel plain;
    plain.order = dim;
    plain.statueMax = limits.states;
    plain.stringMax = limits.kinds;
    plain.initSource();
    for (int source = 1; source <= 2; ++source) {
        MemoryDevice device(bytes, bytesPerRead, sequential);
        const LearnResult r = LearnSource(model, device, QStringLiteral("source.txt"), nullptr, encoding);
        if (!r.recorded())
            std::abort(); // nothing here can fail to open or run out of memory
        check(model, "learning");
        QString secondEntry;
        const PlainModel::Outcome outcome = plain.learn(decoded(bytes, r.encoding), &secondEntry);
        agree(learnDifference(r, outcome, secondEntry), "learning");
        agree(modelDifference(model, plain), "learning");
    }

    const bool lineBreaks = data[0] & 0x80;
    SeededRandom random(size);
    SeededRandom plainRandom(size);
    const GenerateResult walk = Generate(model, 300, lineBreaks, random);
    if (walk.steps > 300 || (!walk.failed && walk.steps != 300))
        std::abort();
    agree(walkDifference(walk, plain.generate(300, lineBreaks, plainRandom)), "the walk");

    // States made of the source's own characters, and the overrun one.
    const QString &kinds = model.gStringList();
    for (int k = 0; k < 8 && k < kinds.size(); ++k) {
        QString typed;
        for (int i = 0; i < dim; ++i)
            typed += kinds.at((k * 7 + i * 3) % kinds.size());
        const StateLookup lookup = LookupState(model, CharToDisp(typed));
        if (!lookup.matched)
            std::abort();
        for (const StateRow &row : lookup.rows) {
            if (row.count <= 0 || row.count > lookup.occurrences)
                std::abort();
            NextStateText(model, CharToDisp(typed), row.mark);
        }
    }
    check(model, "the walk and the lookups");
    return 0;
}
