// Fuzzes the reader of model files with arbitrary bytes.
//
// The bytes are read as a model file into a model that has learned a
// little already, once as they are and once with the CRC at their end made
// right, so that the checks behind the CRC are reached too; the mutator
// makes the CRC of most of its mutants right as well, so that the corpus
// grows along the structure behind it. A refused file must leave that
// model as it was. An accepted one must hold the model's invariants, be
// written again to the same bytes, and go on learning and walking exactly
// as the plain model given the same lists and counts does. Each is read
// from a device too (sequential or not, 1 to 64 bytes a read), which must
// accept what the bytes' reader accepts, with the same model, and refuse
// what it refuses. Any difference aborts; scripts/fuzz.sh runs it under a
// memory limit, so that an allocation out of proportion to the input is a
// finding too.

#include "common/codepage.h"
#include "generate/generator.h"
#include "generate/randomsource.h"
#include "model/modelfile.h"
#include "model/modelstore.h"
#include "sources/utf8.h"
#include "learn/sourcereader.h"
#include "crcmendingfuzzer.h"
#include "support/memorydevice.h"
#include "support/plainmodel.h"

#include <QBuffer>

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

// The model that a file is read into: it has learned a little already.
void makeReadyModel(ModelStore &model)
{
    model.setOrderAndLimits(3, 10000, 1200);
    model.InitSource();
    learn(model, QByteArray("いろは\nにほへと\x01"));
}

QString modelText(const ModelStore &model)
{
    return model.infoText() + model.gStatueList() + model.gStringList() + model.keptText().all();
}

// Checks a refused reading: one line that says why, and nothing changed.
void checkRefused(const ModelFileFault &fault, const ModelStore &model, const QString &before,
                  const QString &violationBefore, const ModelFileSources &sources)
{
    if (fault.text().isEmpty() || fault.text().contains(QLatin1Char('\n')))
        fail("a fault without a text of one line");
    if (modelText(model) != before || model.invariantViolation() != violationBefore
        || sources.entries != QStringList{QStringLiteral("kept")})
        fail("a refused file changed the model");
}

void readAndCheck(const QByteArray &bytes)
{
    const auto size = std::size_t(bytes.size());
    ModelStore model;
    makeReadyModel(model);
    const QString before = modelText(model);
    const QString violationBefore = model.invariantViolation();
    ModelFileSources sources{{QStringLiteral("kept")}};

    const ModelFileFault fault = readModelFile(bytes, &model, &sources);

    // The same bytes from a device.
    const std::size_t hash = qHash(bytes);
    MemoryDevice device(bytes, qint64(1 + hash % 64), (hash >> 6) % 2 == 0);
    ModelStore fromDevice;
    makeReadyModel(fromDevice);
    ModelFileSources deviceSources{{QStringLiteral("kept")}};
    const ModelFileFault deviceFault = readModelFile(device, &fromDevice, &deviceSources);
    if ((deviceFault.kind == ModelFileFault::Kind::None) != (fault.kind == ModelFileFault::Kind::None))
        fail("the device's reading differs:", fault.text() + QStringLiteral(" / ") + deviceFault.text());

    if (fault.kind != ModelFileFault::Kind::None) {
        checkRefused(fault, model, before, violationBefore, sources);
        checkRefused(deviceFault, fromDevice, before, violationBefore, deviceSources);
        return;
    }
    if (deviceSources.entries != sources.entries || encodeModelFile(fromDevice, deviceSources) != bytes)
        fail("the device's model differs");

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

void checkFileInput(const QByteArray &bytes)
{
    readAndCheck(bytes);
}
