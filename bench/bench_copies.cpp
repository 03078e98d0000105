// The copies' index and its matching, beside the work they follow:
//
// - making the index (CopyIndex: a suffix tree made from libdivsufsort's
//   suffix array) over at least 1,000,000 learned characters (the corpus,
//   and its beginning again, learned at order 2 with both limits at 32767),
//   beside LearnSource learning the same text into a fresh model;
// - the matching statistics of 32000 generated characters against that
//   index, beside Generate making them;
// - the resident memory after learning, the kept characters included,
//   beside what a dense table of 16-bit counts would touch, after learning
//   the corpus alone as bench_learn does;
// - the check without an index (checkCopies: a suffix automaton of the 32000
//   characters, the kept characters read through it) beside making the
//   index and matching once, as tobelu-cli does, on one thread and on all;
// - with the shared corpus (../shared/corpora, extracted; said when it is
//   missing): 32000 characters of the wide model of order 3 checked against
//   every work it learned, on all threads and on one, and in the window's
//   shorter stretches, with the peak of the resident memory beyond the model.
//
// After the Google Benchmark table a summary times the cases side by side,
// interleaved, the fastest run of each counting, and prints the ratios.
//
//   bench_copies [--no-summary] [--summary-only] [Google Benchmark flags]
//   TOBELU_CORPUS=FILE picks another corpus (code page 932).

#include "benchsupport.h"

#include "generate/generator.h"
#include "generate/randomsource.h"
#include "copies/copycheck.h"
#include "copies/copyindex.h"
#include "copies/copyindexcache.h"
#include "model/modelstore.h"
#include "learn/sourcereader.h"
#include "sharedcorpus.h"
#include "widemodel/widemodel.h"
#include "widemodel/widewalk.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <memory>

namespace {

constexpr std::int16_t kLimit = 32767;
constexpr int kOrder = 2;
constexpr qsizetype kLearned = 1000000; // characters at least
constexpr int kLength = 32000;
constexpr std::uint64_t kSeed = 20261224;
constexpr int kRuns = 7;
constexpr double kIndexSeconds = 0.5;  // the index over a million characters: well under a second
constexpr double kMatchTarget = 1.0;   // matching at most this part of generating
constexpr double kMemoryTarget = 0.2;  // resident memory at most this part of the dense table's
constexpr int kCellsPerPage = 4096 / 2;
constexpr qint64 kPageBytes = 4096;

// The corpus, and its beginning again, up to the first line end after at
// least kLearned characters: the bytes of a source of that many characters.
const QByteArray &sourceBytes()
{
    static const QByteArray bytes = [] {
        QFile file(bench::corpusPath());
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "error: cannot read %s\n", qPrintable(bench::corpusPath()));
            std::exit(2);
        }
        const QByteArray corpus = file.readAll();
        QByteArray all;
        qsizetype characters = 0;
        for (;;) {
            for (const QByteArray &line : corpus.split('\n')) {
                all += line;
                all += '\n';
                characters += Cp932::decode(line).size();
                if (characters >= kLearned)
                    return all;
            }
        }
    }();
    return bytes;
}

LearnResult learn(ModelStore &model)
{
    model.setOrderAndLimits(kOrder, kLimit, kLimit);
    model.InitSource();
    QBuffer buffer;
    buffer.setData(sourceBytes());
    buffer.open(QIODevice::ReadOnly);
    return LearnSource(model, buffer, QStringLiteral("corpus"), nullptr, SourceEncoding::Cp932);
}

ModelStore &learnedModel()
{
    static ModelStore *model = [] {
        auto *m = new ModelStore;
        const LearnResult r = learn(*m);
        if (r.outcome != LearnResult::Outcome::Completed) {
            std::fprintf(stderr, "error: the text was not learned to its end\n");
            std::exit(2);
        }
        return m;
    }();
    return *model;
}

QString generated(ModelStore &model)
{
    SeededRandom random(kSeed);
    return Generate(model, kLength, true, random).output.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

void BM_LearnSameText(benchmark::State &state)
{
    for (auto _ : state) {
        ModelStore model;
        benchmark::DoNotOptimize(learn(model));
    }
}
BENCHMARK(BM_LearnSameText)->Unit(benchmark::kMillisecond);

void BM_MakeIndex(benchmark::State &state)
{
    const KeptText &kept = learnedModel().keptText();
    for (auto _ : state) {
        CopyIndex index(kept);
        benchmark::DoNotOptimize(index.size());
    }
    state.counters["characters"] = double(kept.size());
}
BENCHMARK(BM_MakeIndex)->Unit(benchmark::kMillisecond);

void BM_Generate(benchmark::State &state)
{
    ModelStore &model = learnedModel();
    for (auto _ : state)
        benchmark::DoNotOptimize(generated(model));
}
BENCHMARK(BM_Generate)->Unit(benchmark::kMillisecond);

void BM_Match(benchmark::State &state)
{
    ModelStore &model = learnedModel();
    const CopyIndex index(model.keptText());
    const QString text = generated(model);
    for (auto _ : state)
        benchmark::DoNotOptimize(index.match(text));
}
BENCHMARK(BM_Match)->Unit(benchmark::kMillisecond);

void BM_Check(benchmark::State &state)
{
    ModelStore &model = learnedModel();
    const QString text = generated(model);
    CopyCheckOptions options;
    options.threads = int(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(checkCopies(text, model.keptText(), options));
}
BENCHMARK(BM_Check)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// Resets the peak to the resident memory now.
void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// The check against the whole shared corpus, learned by the wide model at
// order 3; says so and does nothing when the corpus is missing.
void printSharedCorpusSummary()
{
    constexpr double kSecondsTarget = 1.0;
    constexpr double kMiBTarget = 100.0;
    if (!bench::extractSharedCorpus("bench_copies")) {
        std::printf("\nThe shared corpus is missing: its check is not measured.\n");
        return;
    }
    WideModel model(3);
    {
        const QStringList works = bench::decodedWorks(bench::sharedFolderPath());
        model.learn(std::vector<QStringView>(works.begin(), works.end()));
    }
    SeededRandom random(kSeed);
    const QString text = wideGenerate(model, kLength, true, random).output.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // All threads, one thread, and all threads in the window's stretches of
    // 2^20 characters (WindowModel::kCopiesStretch), which hear a cancel sooner.
    double seconds[3] = {1e300, 1e300, 1e300};
    long beyondKiB = 0;
    CopyRun longest;
    for (int run = 0; run < 3; ++run) {
        for (int one = 0; one < 3; ++one) {
            CopyCheckOptions options;
            options.threads = one == 1 ? 1 : 0;
            if (one == 2)
                options.stretch = qsizetype(1) << 20;
            const long before = bench::residentKiB();
            resetPeak();
            seconds[one] = std::min(seconds[one], bench::secondsOf([&] {
                                        longest = checkCopies(text, model.keptText(), options).matches.longest();
                                    }));
            beyondKiB = std::max(beyondKiB, bench::peakKiB() - before);
        }
    }
    std::printf("\nThe shared corpus: %lld works, %lld characters kept, %d characters of the wide model of order 3\n",
                static_cast<long long>(model.keptText().sourceCount()), static_cast<long long>(model.keptText().size()),
                int(text.size()));
    std::printf("  longest copied run %lld characters; the fastest of 3 runs of each\n",
                static_cast<long long>(longest.length));
    std::printf("  check on all threads:        %8.3f s (target at most %.1f s): %s\n", seconds[0], kSecondsTarget,
                bench::verdict(seconds[0] <= kSecondsTarget));
    std::printf("  check on one thread:         %8.3f s (one / all %.2f)\n", seconds[1], seconds[1] / seconds[0]);
    std::printf("  check, window's stretches:   %8.3f s (window's / all %.2f)\n", seconds[2], seconds[2] / seconds[0]);
    std::printf("  peak resident memory beyond the model: %.1f MiB (target at most %.0f MiB): %s\n",
                double(beyondKiB) / 1024.0, kMiBTarget, bench::verdict(double(beyondKiB) / 1024.0 <= kMiBTarget));
}

// The resident memory of a fresh model after learning, and what a dense
// table would touch: at these limits each row is 64 KiB, so every distinct
// (state, 4 KiB page of its row) that holds a count is one page, and the
// per-state counts are one array more.
struct MemoryFigures {
    long residentKiB = -1;
    qint64 denseBytes = 0;
    qint64 keptBytes = 0;
};

MemoryFigures measureMemory()
{
    MemoryFigures figures;
    auto model = std::make_unique<ModelStore>();
    model->setOrderAndLimits(kOrder, kLimit, kLimit);
    model->InitSource();
    LearnSource(*model, bench::corpusPath(), nullptr, SourceEncoding::Cp932);
    figures.residentKiB = bench::residentKiB();
    qint64 pages = 0;
    for (int s = 1; s <= model->stateCount() && s <= model->gStatueMax; ++s) {
        int lastPage = -1;
        for (const ModelStore::Cell &cell : model->rowCells(s)) {
            const int page = cell.column / kCellsPerPage;
            if (page != lastPage) {
                ++pages;
                lastPage = page;
            }
        }
    }
    figures.denseBytes = pages * kPageBytes + (qint64(model->gStatueMax) + 1) * 2;
    figures.keptBytes = model->keptText().bytes();
    return figures;
}

double mib(double bytes)
{
    return bytes / (1024.0 * 1024.0);
}

void printSummary(const MemoryFigures &memory)
{
    ModelStore &model = learnedModel();
    const KeptText &kept = model.keptText();
    const QString text = generated(model);
    double learnSeconds = 1e300;
    double indexSeconds = 1e300;
    double generateSeconds = 1e300;
    double matchSeconds = 1e300;
    double indexAndMatchSeconds = 1e300;
    double checkSeconds[2] = {1e300, 1e300};
    qint64 indexBytes = 0;
    CopyRun longest;
    CopyIndexCache copies;
    for (int run = 0; run < kRuns; ++run) {
        learnSeconds = std::min(learnSeconds, bench::secondsOf([&] {
                                    ModelStore fresh;
                                    learn(fresh);
                                }));
        indexSeconds = std::min(indexSeconds, bench::secondsOf([&] {
                                    CopyIndex index(kept);
                                    indexBytes = index.bytes();
                                }));
        generateSeconds = std::min(generateSeconds, bench::secondsOf([&] { generated(model); }));
        const CopyIndex &index = copies.indexOf(kept);
        matchSeconds = std::min(matchSeconds, bench::secondsOf([&] { longest = index.match(text).longest(); }));
        indexAndMatchSeconds = std::min(indexAndMatchSeconds, bench::secondsOf([&] { CopyIndex(kept).match(text); }));
        for (int one = 0; one < 2; ++one) {
            CopyCheckOptions options;
            options.threads = one;
            checkSeconds[one] = std::min(checkSeconds[one], bench::secondsOf([&] { checkCopies(text, kept, options); }));
        }
    }
    const double indexRatio = indexSeconds / learnSeconds;
    const double matchRatio = matchSeconds / generateSeconds;
    const double memoryRatio = double(memory.residentKiB) * 1024.0 / double(memory.denseBytes);

    std::printf("\nSummary: order %d, both limits at %d, %lld characters learned (%s and its beginning again)\n",
                kOrder, int(kLimit), static_cast<long long>(kept.size()), qPrintable(bench::corpusPath()));
    std::printf("  times side by side in this run, interleaved; the fastest of %d runs of each counts\n", kRuns);
    std::printf("  (this run: learning %.1f ms, the index %.1f ms (%.1f MiB), generating %d characters %.2f ms,\n"
                "   matching them %.2f ms; longest copied run %lld characters)\n",
                learnSeconds * 1e3, indexSeconds * 1e3, mib(double(indexBytes)), kLength, generateSeconds * 1e3,
                matchSeconds * 1e3, static_cast<long long>(longest.length));
    std::printf("  index / learning the same text:            %8.3f   (no target)\n", indexRatio);
    std::printf("  the index over %lld characters:       %8.3f s (target under %.1f s): %s\n",
                static_cast<long long>(kept.size()), indexSeconds, kIndexSeconds,
                bench::verdict(indexSeconds < kIndexSeconds));
    std::printf("  matching / generating %d characters:    %8.3f   (target below %.1f): %s\n", kLength, matchRatio,
                kMatchTarget, bench::verdict(matchRatio < kMatchTarget));
    std::printf("  the check without an index, all threads / making the index and matching once: %8.3f (%.2f ms / %.2f ms; "
                "no slower at 1.0 or less): %s\n",
                checkSeconds[0] / indexAndMatchSeconds, checkSeconds[0] * 1e3, indexAndMatchSeconds * 1e3,
                bench::verdict(checkSeconds[0] <= indexAndMatchSeconds));
    std::printf("  the check on one thread / making the index and matching once:                   %8.3f (%.2f ms)\n",
                checkSeconds[1] / indexAndMatchSeconds, checkSeconds[1] * 1e3);
    std::printf("  resident memory after learning the corpus alone (before anything else): VmRSS %.1f MiB, of which %.1f MiB kept characters;\n"
                "  a dense table would touch %.1f MiB\n",
                mib(double(memory.residentKiB) * 1024.0), mib(double(memory.keptBytes)), mib(double(memory.denseBytes)));
    std::printf("  VmRSS / dense table:                        %8.3f   (target at most %.1f): %s\n", memoryRatio,
                kMemoryTarget, bench::verdict(memoryRatio <= kMemoryTarget));
}

} // namespace

int main(int argc, char **argv)
{
    const bool noSummary = bench::takeFlag(argc, argv, "--no-summary") || bench::listingOnly(argc, argv);
    const bool summaryOnly = bench::takeFlag(argc, argv, "--summary-only");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    bench::requireCorpus();
    // The memory first, while the process has done nothing else.
    const MemoryFigures memory = noSummary ? MemoryFigures{} : measureMemory();
    if (!summaryOnly)
        benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!noSummary) {
        printSummary(memory);
        printSharedCorpusSummary();
    }
    return 0;
}
