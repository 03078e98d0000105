// Opening a model file against learning its sources: the corpus learned by
// LearnSource at orders 2 and 4 (the summary: 1, 2, 3, 4 and 6), both limits at 32767, beside opening the
// model file of that model (from memory, and from a file on disk, which
// adds the read) and saving it (the encoding alone).
//
// After the Google Benchmark table a summary times learning and opening
// side by side, interleaved, the fastest of several runs each, and prints
// their ratio and the file's size beside what the model holds.
//
//   bench_modelfile [--no-summary] [--summary-only] [Google Benchmark flags]

#include "benchsupport.h"

#include "model/modelfile.h"
#include "model/modelstore.h"
#include "learn/sourcereader.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kLimit = 32767;
constexpr int kSummaryRuns = 7;

// The source list's entries of the corpus, as learning made them.
QStringList &corpusEntries()
{
    static QStringList entries;
    return entries;
}

void learnCorpus(ModelStore &model, int order)
{
    model.setOrderAndLimits(order, kLimit, kLimit);
    model.InitSource();
    const LearnResult r = LearnSource(model, bench::corpusPath(), nullptr, SourceEncoding::Cp932);
    if (!r.recorded()) {
        std::fprintf(stderr, "error: the corpus could not be learned\n");
        std::exit(2);
    }
    corpusEntries() = {r.firstEntry, r.secondEntry};
}

// The model file of the corpus learned at `order`, made once per order.
const QByteArray &corpusModelFile(int order)
{
    static QByteArray files[9];
    if (files[order].isEmpty()) {
        ModelStore model;
        learnCorpus(model, order);
        files[order] = encodeModelFile(model, ModelFileSources{corpusEntries()});
    }
    return files[order];
}

void openFromMemory(ModelStore &model, const QByteArray &bytes)
{
    ModelFileSources sources;
    if (readModelFile(bytes, &model, &sources).kind != ModelFileFault::Kind::None) {
        std::fprintf(stderr, "error: the model file was refused\n");
        std::exit(2);
    }
}

void BM_Learn(benchmark::State &state)
{
    bench::requireCorpus();
    for (auto _ : state) {
        ModelStore model;
        learnCorpus(model, int(state.range(0)));
        benchmark::DoNotOptimize(model.gTotal);
    }
    state.SetBytesProcessed(state.iterations() * bench::corpusBytes());
}
BENCHMARK(BM_Learn)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);

void BM_OpenFromMemory(benchmark::State &state)
{
    bench::requireCorpus();
    const QByteArray &bytes = corpusModelFile(int(state.range(0)));
    for (auto _ : state) {
        ModelStore model;
        openFromMemory(model, bytes);
        benchmark::DoNotOptimize(model.gTotal);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_OpenFromMemory)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);

void BM_OpenFile(benchmark::State &state)
{
    bench::requireCorpus();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("corpus.tbm"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(corpusModelFile(int(state.range(0))));
    file.close();
    for (auto _ : state) {
        ModelStore model;
        ModelFileSources sources;
        benchmark::DoNotOptimize(openModelFile(path, &model, &sources).kind);
    }
}
BENCHMARK(BM_OpenFile)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);

void BM_Encode(benchmark::State &state)
{
    bench::requireCorpus();
    ModelStore model;
    openFromMemory(model, corpusModelFile(int(state.range(0))));
    for (auto _ : state)
        benchmark::DoNotOptimize(encodeModelFile(model, ModelFileSources{corpusEntries()}).size());
}
BENCHMARK(BM_Encode)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);

void printSummary()
{
    bench::requireCorpus();
    std::printf("\nSummary: both limits at %d, corpus %s (%lld bytes); the fastest of %d interleaved runs of each\n",
                kLimit, qPrintable(bench::corpusPath()), static_cast<long long>(bench::corpusBytes()), kSummaryRuns);
    std::printf("%-6s %12s %12s %8s %12s %12s %12s\n", "order", "learn ms", "open ms", "ratio", "file bytes",
                "cells", "states");
    for (int order : {1, 2, 3, 4, 6}) {
        const QByteArray &bytes = corpusModelFile(order);
        double learn = 1e9;
        double open = 1e9;
        for (int run = 0; run < kSummaryRuns; ++run) {
            learn = std::min(learn, bench::secondsOf([&] {
                                 ModelStore model;
                                 learnCorpus(model, order);
                             }));
            open = std::min(open, bench::secondsOf([&] {
                                ModelStore model;
                                openFromMemory(model, bytes);
                            }));
        }
        ModelStore model;
        openFromMemory(model, bytes);
        std::printf("%-6d %12.2f %12.2f %7.1fx %12lld %12lld %12d\n", order, learn * 1e3, open * 1e3, learn / open,
                    static_cast<long long>(bytes.size()),
                    static_cast<long long>(model.cellBytes() / ModelStore::kBytesPerCell), model.stateCount());
        std::printf("       opening is faster than learning: %s\n", bench::verdict(open < learn));
    }
}

} // namespace

int main(int argc, char **argv)
{
    const bool noSummary = bench::takeFlag(argc, argv, "--no-summary") || bench::listingOnly(argc, argv);
    const bool summaryOnly = bench::takeFlag(argc, argv, "--summary-only");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (!summaryOnly)
        benchmark::RunSpecifiedBenchmarks();
    if (!noSummary)
        printSummary();
    benchmark::Shutdown();
    return 0;
}
