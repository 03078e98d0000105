// Fuzzes the reader of the wide model's files with arbitrary bytes.
//
// The bytes are read as they are and with the CRC at their end made right,
// so that the checks behind the CRC are reached too; the mutator makes the
// CRC of most of its mutants right as well. Each is read from memory and
// from a device (sequential or not, 1 to 64 bytes a read), which must agree;
// the store's reader must refuse whatever this one accepts. A refused file
// must say why in one line and leave the model given as it was. An accepted
// one must hold the model's invariants, be written again to the same bytes
// (one of version 1, which keeps no characters, as version 2, which is then
// written again the same), and learn on (a model of units in its units),
// keeping the source it learns. Any difference aborts; scripts/fuzz.sh runs
// it under a memory limit (64 MB an allocation), so that an allocation out
// of proportion to the input is a finding too.
#include "model/modelfile.h"
#include "model/modelstore.h"
#include "widemodel/widemodel.h"
#include "widemodel/widemodelfile.h"

#include "crcmendingfuzzer.h"
#include "support/memorydevice.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr qint64 kBound = qint64(1) << 28;

void fail(const char *what, const QString &detail = QString())
{
    std::fprintf(stderr, "%s %s\n", what, qPrintable(detail));
    std::abort();
}

void checkRefused(const WideModelFileFault &fault, const std::unique_ptr<WideModel> &model, const WideModelFileSources &sources)
{
    if (fault.text().isEmpty() || fault.text().contains(QLatin1Char('\n')))
        fail("a fault without a text of one line");
    if (model || sources.entries != QStringList{QStringLiteral("kept")})
        fail("a refused file changed the model");
}

void readAndCheck(const QByteArray &bytes)
{
    std::unique_ptr<WideModel> model;
    WideModelFileSources sources{{QStringLiteral("kept")}};
    const WideModelFileFault fault = readWideModelFile(bytes, kBound, &model, &sources);
    const std::size_t hash = qHash(bytes);
    MemoryDevice device(bytes, qint64(1 + hash % 64), (hash >> 6) % 2 == 0);
    std::unique_ptr<WideModel> fromDevice;
    WideModelFileSources deviceSources{{QStringLiteral("kept")}};
    const WideModelFileFault deviceFault = readWideModelFile(device, kBound, &fromDevice, &deviceSources);
    if ((deviceFault.kind == WideModelFileFault::Kind::None) != (fault.kind == WideModelFileFault::Kind::None))
        fail("the device's reading differs:", fault.text() + QStringLiteral(" / ") + deviceFault.text());
    if (fault.kind != WideModelFileFault::Kind::None) {
        checkRefused(fault, model, sources);
        checkRefused(deviceFault, fromDevice, deviceSources);
        return;
    }
    ModelStore store;
    ModelFileSources storeSources;
    if (readModelFile(bytes, &store, &storeSources).kind != ModelFileFault::Kind::OtherKind)
        fail("the store's reader does not refuse a wide model's file as of the other kind");
    if (const QString violation = model->invariantViolation(); !violation.isEmpty())
        fail("an accepted file broke an invariant:", violation);
    if (model->bytes() > kBound)
        fail("an accepted file's model passes the memory bound");
    // A file of version 1 keeps no characters and is written as version 2,
    // which is written again as it was.
    const QByteArray written = encodeWideModelFile(*model, sources);
    const bool versionOne = quint8(bytes[12]) == 1;
    if (versionOne && (!model->keptText().empty() || !model->keptMissing()))
        fail("a file of version 1 kept characters, or does not say it keeps none");
    if (!versionOne && written != bytes)
        fail("an accepted file is not written again as it was");
    if (versionOne) {
        std::unique_ptr<WideModel> again;
        WideModelFileSources againSources;
        if (readWideModelFile(written, kBound, &again, &againSources).kind != WideModelFileFault::Kind::None
            || encodeWideModelFile(*again, againSources) != written)
            fail("a file of version 1 is not written again as version 2 the same way twice");
    }
    if (deviceSources.entries != sources.entries || encodeWideModelFile(*fromDevice, deviceSources) != written)
        fail("the device's model differs");
    const QByteArray tail = bytes.right(48);
    const int keptBefore = model->keptText().sourceCount();
    WideModel::LearnResult learned;
    if (const WideUnits *units = model->units()) {
        // A model of units learns on in its units.
        std::u32string codes;
        for (char byte : tail)
            codes += WideUnits::codeOf(std::uint32_t(uchar(byte)) % units->size());
        learned = model->learnUnits({std::u32string_view(codes)}, 1);
    } else {
        learned = model->learn(QString::fromLatin1(tail), 1);
    }
    if (const QString violation = model->invariantViolation(); !violation.isEmpty())
        fail("learning on from a file broke an invariant:", violation);
    if (learned.sourcesCompleted == 1 && model->keptText().sourceCount() != keptBefore + 1)
        fail("learning on from a file did not keep its source");
}

} // namespace

void checkFileInput(const QByteArray &bytes)
{
    readAndCheck(bytes);
}
