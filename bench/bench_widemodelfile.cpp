// The wide model's file: the model of the shared Aozora Bunko corpus (the
// works of ../shared/corpora/aozora-pd.tar.xz extracted into the folder
// named by $TOBELU_AOZORA_DIR, read in code page 932 with the notation
// taken out, as --aozora does) at order 3 (or --order=N), learned on the
// threads that pay, written to a file and opened from it:
//
// - the bytes a cell of the file, the source list aside (the wide model
//   keeps no characters yet);
// - opening the file (reading it from the disk's cache and making the
//   model), and writing it;
// - whether the model opened is the same: written again to the same bytes.
//
// Without $TOBELU_AOZORA_DIR the bench corpus is used and the summary says so.
//
//   bench_widemodelfile [--no-summary] [--order=N] [Google Benchmark flags]

#include "benchsupport.h"
#include "sharedcorpus.h"

#include "common/codepage.h"
#include "sources/aozorafilter.h"
#include "widemodel/widemodel.h"
#include "widemodel/widemodelfile.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr double kBytesPerCellTarget = 4.0;
constexpr double kOpenTarget = 1.5; // seconds

int gOrder = 3;

// The corpus's works (or the bench corpus), decoded.
const QStringList &works(bool *shared = nullptr)
{
    static bool fromShared = false;
    static const QStringList texts = [] {
        QStringList list = bench::decodedWorks(QString::fromLocal8Bit(qgetenv("TOBELU_AOZORA_DIR")));
        fromShared = !list.isEmpty();
        if (list.isEmpty()) {
            bench::requireCorpus();
            QFile file(bench::corpusPath());
            file.open(QIODevice::ReadOnly);
            QString text;
            Cp932::decodeAppend(file.readAll(), text, true);
            list << text;
        }
        return list;
    }();
    if (shared)
        *shared = fromShared;
    return texts;
}

struct Fixture {
    std::unique_ptr<WideModel> model;
    WideModelFileSources sources;
    QByteArray bytes;
    QTemporaryDir dir;
    QString path;
};

Fixture &fixture()
{
    static Fixture *f = [] {
        auto *made = new Fixture;
        const QStringList &texts = works();
        made->model = std::make_unique<WideModel>(gOrder);
        made->model->learn(std::vector<QStringView>(texts.begin(), texts.end()));
        for (int i = 0; i < texts.size(); ++i)
            made->sources.entries << QStringLiteral("work%1.txt").arg(i) << QString::number(texts[i].size());
        made->bytes = encodeWideModelFile(*made->model, made->sources);
        made->path = made->dir.filePath(QStringLiteral("model.tbm"));
        QFile file(made->path);
        if (!file.open(QIODevice::WriteOnly) || file.write(made->bytes) != made->bytes.size())
            std::abort();
        return made;
    }();
    return *f;
}

std::unique_ptr<WideModel> open(const QString &path)
{
    QFile file(path);
    std::unique_ptr<WideModel> model;
    WideModelFileSources sources;
    if (!file.open(QIODevice::ReadOnly)
        || readWideModelFile(file, defaultMemoryBound(), &model, &sources).kind != WideModelFileFault::Kind::None)
        std::abort();
    return model;
}

void BM_Open(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state) {
        std::unique_ptr<WideModel> model = open(f.path);
        benchmark::DoNotOptimize(model.get());
    }
    state.counters["cells"] = double(f.model->cellCount());
}
BENCHMARK(BM_Open)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Encode(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(encodeWideModelFile(*f.model, f.sources).size());
}
BENCHMARK(BM_Encode)->Unit(benchmark::kMillisecond)->Iterations(3);

void summary()
{
    bool shared = false;
    works(&shared);
    Fixture &f = fixture();
    qint64 entries = 0;
    for (const QString &text : f.sources.entries)
        entries += 1 + 2 * text.size();
    const double perCell = double(f.bytes.size() - entries) / double(f.model->cellCount());
    double best = 1e9;
    std::unique_ptr<WideModel> opened;
    for (int round = 0; round < 3; ++round) {
        opened.reset();
        best = std::min(best, bench::secondsOf([&] { opened = open(f.path); }));
    }
    const bool same = encodeWideModelFile(*opened, f.sources) == f.bytes;
    std::printf("\n%s, order %d: %llu states, %llu cells, file %lld bytes (%lld of entries)\n",
                shared ? "the shared corpus" : "the bench corpus (TOBELU_AOZORA_DIR not set)", gOrder,
                static_cast<unsigned long long>(f.model->stateCount()), static_cast<unsigned long long>(f.model->cellCount()),
                static_cast<long long>(f.bytes.size()), static_cast<long long>(entries));
    // Each part's bytes a cell: its length is the u64 before it.
    const char *names[] = {"kinds", "states", "rows", "entries"};
    qsizetype at = 68;
    std::printf("bytes a cell by part:");
    for (const char *name : names) {
        quint64 length = 0;
        for (int i = 7; i >= 0; --i)
            length = length << 8 | quint8(f.bytes[at + i]);
        std::printf(" %s %.3f", name, double(length) / double(f.model->cellCount()));
        at += 8 + qsizetype(length);
    }
    std::printf("\n");
    std::printf("bytes a cell, entries aside: %.2f (target at most %.1f: %s)\n", perCell, kBytesPerCellTarget,
                bench::verdict(perCell <= kBytesPerCellTarget));
    std::printf("opened in %.3f s, best of 3 (target at most %.1f s: %s); the same model: %s\n", best, kOpenTarget,
                bench::verdict(best <= kOpenTarget), same ? "yes" : "NO");
}

} // namespace

int main(int argc, char **argv)
{
    const bool noSummary = bench::takeFlag(argc, argv, "--no-summary");
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--order=", 8) == 0) {
            gOrder = std::atoi(argv[i] + 8);
            std::copy(argv + i + 1, argv + argc, argv + i);
            --argc;
            break;
        }
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    if (!noSummary && !bench::listingOnly(argc, argv))
        summary();
    benchmark::Shutdown();
    return 0;
}
