// Fuzzes the morphemes with arbitrary bytes, against a plain map of maps
// over MeCab's split.
//
// The first three bytes choose the order (1 to 8), the threads (1 to 4) and
// the batch's characters (a source a batch, or all in one); the rest is
// UTF-16 units in little-endian order, any surrogates and NULs included,
// cut into sources at each unit 0xFFFE. Each source's units (morphemeUnits)
// must be its lines exactly, line ends as line feeds, none empty; the model
// that learnMorphemes makes must equal the plain model learned from those
// units: the units, the states, every count and the total, its invariants
// holding. Its file must be read back to the same model and written again to
// the same bytes. Needs MeCab's dictionary (mecab-ipadic-utf8); any
// difference aborts.

#include "morphemes/morphemedictionary.h"
#include "morphemes/morphemelearning.h"
#include "widemodel/widemodelfile.h"
#include "support/plainmorphemes.h"

#include <QStringList>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr qint64 kBound = qint64(1) << 30;

void fail(const char *what, const QString &detail = QString())
{
    std::fprintf(stderr, "%s %s\n", what, qPrintable(detail));
    std::abort();
}

const MorphemeDictionary &dictionary()
{
    static const std::unique_ptr<MorphemeDictionary> opened = [] {
        QString error;
        std::unique_ptr<MorphemeDictionary> d = MorphemeDictionary::open(QString(), &error);
        if (!d)
            fail("MeCab's dictionary (mecab-ipadic-utf8) is missing:", error);
        return d;
    }();
    return *opened;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 3)
        return 0;
    const int order = 1 + data[0] % 8;
    const int threads = 1 + data[1] % 4;
    const qsizetype batchChars = data[2] % 2 == 0 ? 1 : 0;
    QStringList sources{QString()};
    for (std::size_t i = 3; i + 1 < size; i += 2) {
        const char16_t unit = char16_t(data[i] | data[i + 1] << 8);
        if (unit == 0xFFFE)
            sources << QString();
        else
            sources.last() += QChar(unit);
    }
    PlainMorphemes plain(order);
    for (const QString &source : sources) {
        const QStringList units = morphemeUnits(dictionary(), source);
        QString lines = source;
        lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
        if (units.join(QString()) != lines)
            fail("the units are not the text");
        for (const QString &unit : units) {
            if (unit.isEmpty() || (unit != QLatin1String("\n") && unit.contains(u'\n')))
                fail("an empty unit, or a line end within one");
        }
        plain.learn(units);
    }
    std::unique_ptr<WideModel> model = makeMorphemeModel(order, dictionary(), kBound);
    const std::vector<QStringView> views(sources.begin(), sources.end());
    const MorphemeLearnResult r = learnMorphemes(*model, dictionary(), views, threads, batchChars);
    if (r.otherSplit || r.unitsFull || r.learned.outcome != WideModel::LearnResult::Outcome::Completed)
        fail("learning stopped");
    if (const QString violation = model->invariantViolation(); !violation.isEmpty())
        fail("an invariant broke:", violation);
    if (const QString difference = morphemeDifference(*model, plain); !difference.isEmpty())
        fail("the model differs from the plain one:", difference);
    const QByteArray bytes = encodeWideModelFile(*model, WideModelFileSources());
    std::unique_ptr<WideModel> read;
    WideModelFileSources readSources;
    if (readWideModelFile(bytes, kBound, &read, &readSources).kind != WideModelFileFault::Kind::None)
        fail("the model's file is refused");
    if (morphemeDifference(*read, plain) != QString() || !(read->units()->origin() == model->units()->origin())
        || encodeWideModelFile(*read, readSources) != bytes)
        fail("the model's file reads back otherwise");
    return 0;
}
