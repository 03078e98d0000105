// Fuzzes the reader of model files with arbitrary bytes.
//
// The bytes are read as a model file into a model that has learned a
// little already, once as they are and once with the CRC at their end made
// right, so that the checks behind the CRC are reached too. A refused file must leave that model as it was. An
// accepted one must hold the model's invariants, be written again to the
// same bytes, and go on learning and walking exactly as the plain model
// given the same lists and counts does. Any difference aborts.

#include "common/codepage.h"
#include "generate/generator.h"
#include "generate/randomsource.h"
#include "model/modelfile.h"
#include "model/modelstore.h"
#include "model/sourcereader.h"
#include "support/plainmodel.h"

#include <QBuffer>

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void fail(const char *what, const QString &detail = QString())
{
    std::fprintf(stderr, "%s %s\n", what, qPrintable(detail));
    std::abort();
}

LearnResult learn(ModelStore &model, const QByteArray &utf8)
{
    QBuffer device;
    device.setData(utf8);
    device.open(QIODevice::ReadOnly);
    return LearnSource(model, device, QStringLiteral("next.txt"), nullptr, SourceEncoding::Utf8);
}

// The plain model of what `model` holds.
PlainModel plainOf(const ModelStore &model)
{
    PlainModel plain;
    plain.order = model.gDim;
    plain.statueMax = model.gStatueMax;
    plain.stringMax = model.gStringMax;
    plain.initSource();
    plain.statueList = model.gStatueList();
    plain.stringList = model.gStringList();
    plain.total = model.gTotal;
    plain.readCount = model.gReadCount;
    for (int s = 1; s <= model.stateCount() && s <= model.gStatueMax; ++s) {
        for (const ModelStore::Cell &cell : model.rowCells(s))
            plain.restoreCount(s, cell.column, cell.count);
    }
    return plain;
}

void readAndCheck(const QByteArray &bytes)
{
    const auto size = std::size_t(bytes.size());
    ModelStore model;
    model.setOrderAndLimits(3, 10000, 1200);
    model.InitSource();
    learn(model, QByteArray("いろは\nにほへと\x01"));
    const QString before = model.infoText() + model.gStatueList() + model.gStringList() + model.keptText().all();
    const QString violationBefore = model.invariantViolation();
    ModelFileSources sources{{QStringLiteral("kept")}};

    const ModelFileFault fault = readModelFile(bytes, &model, &sources);
    if (fault.kind != ModelFileFault::Kind::None) {
        if (fault.text().isEmpty())
            fail("a fault without a text");
        const QString after = model.infoText() + model.gStatueList() + model.gStringList() + model.keptText().all();
        if (after != before || model.invariantViolation() != violationBefore || sources.entries != QStringList{QStringLiteral("kept")})
            fail("a refused file changed the model");
        return;
    }

    if (const QString violation = model.invariantViolation(); !violation.isEmpty())
        fail("an accepted file broke an invariant:", violation);
    if (encodeModelFile(model, sources) != bytes)
        fail("an accepted file is not written again as it was");

    PlainModel plain = plainOf(model);
    if (const QString difference = modelDifference(model, plain); !difference.isEmpty())
        fail("the plain model of the file differs:", difference);
    const QByteArray next = bytes.right(64);
    const LearnResult r = learn(model, next);
    if (r.recorded()) {
        QString text;
        utf8DecodeAppend(next.startsWith(kUtf8Bom) ? QByteArrayView(next).sliced(kUtf8Bom.size()) : QByteArrayView(next), text);
        QString secondEntry;
        const PlainModel::Outcome outcome = plain.learn(text, &secondEntry);
        if (const QString difference = learnDifference(r, outcome, secondEntry); !difference.isEmpty())
            fail("learning after opening differs:", difference);
        if (const QString difference = modelDifference(model, plain); !difference.isEmpty())
            fail("the model after opening and learning differs:", difference);
    }
    SeededRandom random(size);
    SeededRandom plainRandom(size);
    const GenerateResult walk = Generate(model, 200, true, random);
    if (const QString difference = walkDifference(walk, plain.generate(200, true, plainRandom)); !difference.isEmpty())
        fail("the walk after opening differs:", difference);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    readAndCheck(bytes);
    if (bytes.size() > 4) {
        QByteArray mended = bytes.first(bytes.size() - 4);
        const auto crc = quint32(crc32(0L, reinterpret_cast<const Bytef *>(mended.constData()), uInt(mended.size())));
        for (int i = 0; i < 4; ++i)
            mended += char(crc >> (8 * i));
        if (mended != bytes)
            readAndCheck(mended);
    }
    return 0;
}
