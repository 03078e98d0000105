// Generating 32000 characters at the largest limits, after learning the
// corpus at order 2 with both limits at 32767: Generate with a fixed seed,
// beside the plain row walk, which subtracts the counts of the current
// state's row of a dense table from the drawn number column by column from
// column 1 and finds every new state by searching its key in the states text
// from the start.
//
// After the Google Benchmark table a summary times both side by side and
// prints the ratio.
//
//   bench_generate [--no-summary] [--summary-only] [Google Benchmark flags]
//   TOBELU_CORPUS=FILE picks another corpus (code page 932).

#include "benchsupport.h"

#include "generate/generator.h"
#include "generate/randomsource.h"
#include "model/modelstore.h"
#include "learn/sourcereader.h"

#include <benchmark/benchmark.h>

#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

constexpr std::int16_t kLimit = 32767;
constexpr int kOrder = 2;
constexpr int kLength = 32000;
constexpr std::uint64_t kSeed = 20240601;
constexpr int kStepsPerBlock = 40;
constexpr int kFirstRuns = 5;    // first runs, each after learning afresh
constexpr int kWarmRuns = 10;
constexpr int kRowWalkRuns = 3;
constexpr double kTarget = 40.0;

const QChar kLineFeed = QChar(u'\n');

void learn(ModelStore &model)
{
    model.setOrderAndLimits(kOrder, kLimit, kLimit);
    model.InitSource();
    const LearnResult result = LearnSource(model, bench::corpusPath(), nullptr, SourceEncoding::Cp932);
    if (!result.recorded()) {
        std::fprintf(stderr, "error: the corpus could not be learned: %s\n", qPrintable(result.failure));
        std::exit(2);
    }
}

// The model learned once, for every case that only reads it.
ModelStore &learnedModel()
{
    static ModelStore *model = [] {
        auto *m = new ModelStore;
        learn(*m);
        return m;
    }();
    return *model;
}

// The model's counts copied into a dense table of the full size, made once.
const bench::DenseCounts &denseCounts()
{
    static const bench::DenseCounts *dense = [] {
        const ModelStore &model = learnedModel();
        auto *d = new bench::DenseCounts(model.gStatueMax, model.gStringMax);
        for (int s = 1; s <= model.stateCount() && s <= model.gStatueMax; ++s) {
            d->rowTotal(s) = std::int16_t(model.gStaCount(s));
            for (const ModelStore::Cell &cell : model.rowCells(s))
                d->cell(s, cell.column) = cell.count;
        }
        return d;
    }();
    return *dense;
}

struct WalkResult {
    QString output;
    int steps = 0;
    bool failed = false;
};

// The walk done the plain way, step by step: draw ⌊r × count⌋ + 1, subtract
// the row's counts from column 1 upward until the remainder is used up,
// take that column's character, and find the new key's state by searching
// the states text, (p + N) / (N + 1) for a match at the 1-based position p.
WalkResult rowWalk(const ModelStore &model, const bench::DenseCounts &dense, int length, bool lineBreaks,
                   RandomSource &random)
{
    WalkResult result;
    const int order = model.gDim;
    const int stringMax = model.gStringMax;
    const QString &statueList = model.gStatueList();
    const QString &kinds = model.gStringList();
    QString key(order, kLineFeed);
    int state = 1;
    result.output.reserve(length * 2);
    for (int step = 1; step <= length; ++step) {
        const float r = random.next();
        if (state < 0 || std::size_t(state) >= dense.rows()) {
            result.failed = true;
            break;
        }
        int remainder = int(std::floor(r * float(dense.rowTotal(state)))) + 1;
        int column = 0;
        while (remainder > 0 && column < stringMax) {
            ++column;
            remainder -= dense.cell(state, column);
        }
        if (remainder > 0 || column > kinds.size()) {
            result.failed = true;
            break;
        }
        const QChar ch = kinds.at(column - 1);
        key.remove(0, 1);
        key.append(ch);
        const qsizetype p = statueList.indexOf(key) + 1;
        state = p == 0 ? 0 : int((p + order) / (order + 1));
        ++result.steps;

        if (ch == kLineFeed) {
            if (lineBreaks)
                result.output += QStringLiteral("\r\n");
        } else {
            result.output += ch;
        }
        if (step % kStepsPerBlock == 1 && model.gCancel)
            break;
    }
    return result;
}

GenerateResult generate(ModelStore &model)
{
    SeededRandom random(kSeed);
    return Generate(model, kLength, true, random);
}

WalkResult walk(const ModelStore &model)
{
    SeededRandom random(kSeed);
    return rowWalk(model, denseCounts(), kLength, true, random);
}

// Empty when both give the same text for the same seed.
QString difference(const GenerateResult &generated, const WalkResult &walked)
{
    if (generated.failed != walked.failed || generated.steps != walked.steps)
        return QStringLiteral("steps %1 / %2, failed %3 / %4")
            .arg(generated.steps)
            .arg(walked.steps)
            .arg(generated.failed)
            .arg(walked.failed);
    if (generated.output != walked.output) {
        qsizetype at = 0;
        while (at < generated.output.size() && at < walked.output.size() && generated.output[at] == walked.output[at])
            ++at;
        return QStringLiteral("the texts differ from character %1 on").arg(at);
    }
    return QString();
}

void BM_Generate(benchmark::State &state)
{
    ModelStore &model = learnedModel();
    GenerateResult result;
    for (auto _ : state)
        benchmark::DoNotOptimize(result = generate(model));
    state.counters["steps"] = result.steps;
    state.counters["steps/s"] = benchmark::Counter(result.steps, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_Generate)->Unit(benchmark::kMillisecond);

// The first run after learning, which also makes the running sums of the
// rows it walks.
void BM_GenerateAfterLearning(benchmark::State &state)
{
    ModelStore model;
    GenerateResult result;
    for (auto _ : state) {
        state.PauseTiming();
        learn(model);
        state.ResumeTiming();
        benchmark::DoNotOptimize(result = generate(model));
    }
    state.counters["steps"] = result.steps;
    state.counters["steps/s"] = benchmark::Counter(result.steps, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_GenerateAfterLearning)->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_RowWalk(benchmark::State &state)
{
    ModelStore &model = learnedModel();
    denseCounts();
    WalkResult result;
    for (auto _ : state)
        benchmark::DoNotOptimize(result = walk(model));

    // Once, outside the timing: the same text as Generate's.
    const QString diff = difference(generate(model), result);
    if (!diff.isEmpty()) {
        state.SkipWithError(qPrintable(QStringLiteral("not the text Generate makes: ") + diff));
        return;
    }
    state.counters["steps"] = result.steps;
    state.counters["steps/s"] = benchmark::Counter(result.steps, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_RowWalk)->Unit(benchmark::kMillisecond);

void printSummary()
{
    ModelStore &model = learnedModel();
    denseCounts();

    // First runs after learning afresh, warm runs and row walks in turn;
    // the fastest run of each counts.
    ModelStore fresh;
    GenerateResult first;
    GenerateResult generated;
    WalkResult walked;
    double firstSeconds = 1e300;
    double warmSeconds = 1e300;
    double walkSeconds = 1e300;
    for (int run = 0; run < std::max({kFirstRuns, kWarmRuns, kRowWalkRuns}); ++run) {
        if (run < kFirstRuns) {
            learn(fresh);
            firstSeconds = std::min(firstSeconds, bench::secondsOf([&] { first = generate(fresh); }));
        }
        if (run < kWarmRuns)
            warmSeconds = std::min(warmSeconds, bench::secondsOf([&] { generated = generate(model); }));
        if (run < kRowWalkRuns)
            walkSeconds = std::min(walkSeconds, bench::secondsOf([&] { walked = walk(model); }));
    }
    const QString diff = difference(generated, walked);
    const QString firstDiff = difference(first, walked);
    const bool same = diff.isEmpty() && firstDiff.isEmpty();
    const double firstRatio = walkSeconds / firstSeconds;
    const double warmRatio = walkSeconds / warmSeconds;

    std::printf("\nSummary: %d characters at order %d, both limits at %d, seed %llu, after learning %s\n", kLength,
                kOrder, int(kLimit), static_cast<unsigned long long>(kSeed), qPrintable(bench::corpusPath()));
    std::printf("  model: %d states, %d kinds; %d steps, %lld characters of text%s\n", model.stateCount(),
                model.kindCount(), generated.steps, static_cast<long long>(generated.output.size()),
                generated.failed ? " (the walk failed)" : "");
    std::printf("  the row walk made the same text: %s\n",
                same ? "yes" : qPrintable(QStringLiteral("NO, ") + (diff.isEmpty() ? firstDiff : diff)));
    std::printf("  times side by side in this run, interleaved; the fastest run of each counts (%d first runs of "
                "Generate, each after learning afresh; %d warm runs; %d row walks):\n",
                kFirstRuns, kWarmRuns, kRowWalkRuns);
    std::printf("  (this run: Generate first %.2f ms, warm %.2f ms, row walk %.1f ms)\n", firstSeconds * 1e3,
                warmSeconds * 1e3, walkSeconds * 1e3);
    std::printf("  Generate vs row walk, first run after learning: %8.1f times faster (target at least %.0f): %s\n",
                firstRatio, kTarget, bench::verdict(same && firstRatio >= kTarget));
    std::printf("  Generate vs row walk, warm:                     %8.1f times faster (target at least %.0f): %s\n",
                warmRatio, kTarget, bench::verdict(same && warmRatio >= kTarget));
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
    if (!summaryOnly)
        benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!noSummary)
        printSummary();
    return 0;
}
