// The wide model (no states or kinds limit, bounded by memory):
//
// - learning the shared Aozora Bunko corpus (the works of ../shared/corpora/
//   aozora-pd.tar.xz extracted into a folder named by $TOBELU_AOZORA_DIR,
//   read in code page 932 with the notation taken out, as --aozora does)
//   at orders 2 and 3, on the threads that pay and on one, with the bytes
//   the model keeps per cell;
// - the walk of 32000 characters from the order-3 model, the first run
//   after learning and warm;
// - learning the bench corpus (decoding included) beside LearnSource into
//   the store of the 16-bit limits (both at 32767), at order 2.
//
// After the Google Benchmark table a summary times the cases in interleaved
// rounds and prints the figures with their targets.
//
//   bench_widemodel [--no-summary] [--summary-only] [--rounds=N] [--orders=2,3]
//                   [Google Benchmark flags]
//   TOBELU_AOZORA_DIR=DIR   the extracted corpus; without it the Aozora
//                           cases say so and are left out.
//   TOBELU_CORPUS=FILE      another bench corpus (code page 932).

#include "benchsupport.h"
#include "sharedcorpus.h"

#include "common/codepage.h"
#include "generate/randomsource.h"
#include "sources/aozorafilter.h"
#include "model/modelstore.h"
#include "learn/sourcereader.h"
#include "widemodel/widemodel.h"
#include "widemodel/widewalk.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Shared by the benchmark case and the summary, so their walk times describe the same amount of
// work.
constexpr int kWalkLength = 32000;
// Fixed, so repeated runs draw the same random numbers; the summary's warm walks use this seed
// plus 0 to 4.
constexpr std::uint64_t kSeed = 20270103;
constexpr double kOrder3Target = 4.0;   // seconds, the whole process on this machine
constexpr double kOrder2Target = 3.0;
// Seconds, compared only with the order-3 learning run on one thread.
constexpr double kOneProcessorTarget = 10.0;
// Judged at order 3 only; at other orders the summary prints "no target" beside the figure.
constexpr double kBytesPerCellTarget = 14.0;
constexpr double kWalkTarget = 0.050;

// An unset variable and an empty one both give an empty string, which main takes as "no corpus".
// The null test has to come first, since getenv returns null for an unset name.
QString aozoraDir()
{
    const char *env = std::getenv("TOBELU_AOZORA_DIR");
    return env && *env ? QString::fromLocal8Bit(env) : QString();
}

// The corpus's works, decoded from code page 932 with the notation taken
// out, in the order of their file names; empty when there is none.
const QStringList &aozoraWorks()
{
    // Decoded at the first call and kept until exit, so later callers share one list and pay
    // nothing for reading. The views handed to learning point into these strings, which is why the
    // list must stay unchanged.
    static const QStringList works = bench::decodedWorks(aozoraDir());
    return works;
}

// The views own no characters: the list passed in must outlive every use of the result.
std::vector<QStringView> views(const QStringList &texts)
{
    return std::vector<QStringView>(texts.begin(), texts.end());
}

std::uint64_t unitsOf(const QStringList &texts)
{
    // Counts UTF-16 code units, so a character outside the basic plane counts as two.
    std::uint64_t units = 0;
    for (const QString &text : texts)
        units += std::uint64_t(text.size());
    return units;
}

// The bench corpus decoded, as learning reads it.
QString benchText()
{
    // Read afresh at each call, unlike the Aozora works, because the cases that use it mean to
    // time reading and decoding too. A file that can't be opened gives an empty text.
    QFile file(bench::corpusPath());
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QString text;
    Cp932::decodeAppend(file.readAll(), text, true);
    return text;
}

void BM_WideLearnAozora(benchmark::State &state)
{
    const QStringList &works = aozoraWorks();
    // Leaves before any model is made, so a missing corpus shows as an error on this case and the
    // other cases still run.
    if (works.isEmpty()) {
        state.SkipWithError("TOBELU_AOZORA_DIR names no extracted corpus");
        return;
    }
    const int order = int(state.range(0));
    // 0 leaves the number of threads to learn; the number it reports back is what goes into the
    // "threads" counter.
    const int threads = int(state.range(1));
    for (auto _ : state) {
        // Made inside the loop so that each pass learns into an empty model. Making and freeing it
        // therefore count in the measured time.
        WideModel model(order);
        const WideModel::LearnResult r = model.learn(views(works), threads);
        benchmark::DoNotOptimize(r);
        state.counters["cells"] = double(model.cellCount());
        // For example, 1400 bytes over 100 cells gives 14.0, just at the target.
        state.counters["bytes_per_cell"] = double(model.bytes()) / double(model.cellCount());
        state.counters["threads"] = r.threads;
    }
}
// The pairs are order and threads. One iteration keeps a case to a single learning of the corpus,
// and real time is used because the main thread's CPU time would leave out work done on other
// threads.
BENCHMARK(BM_WideLearnAozora)->Args({2, 0})->Args({3, 0})->Args({3, 1})->Args({3, 8})->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WideWalkAozoraOrder3(benchmark::State &state)
{
    const QStringList &works = aozoraWorks();
    if (works.isEmpty()) {
        state.SkipWithError("TOBELU_AOZORA_DIR names no extracted corpus");
        return;
    }
    // Google Benchmark may call this function several times while it settles the iteration count,
    // so the model is learned once, at the first call that finds a corpus, and outside the timed
    // loop. It is kept until the process ends.
    static WideModel *model = [&] {
        auto *m = new WideModel(3);
        m->learn(views(works));
        return m;
    }();
    for (auto _ : state) {
        // Seeded anew in each pass, so every pass starts from the same random state and the times
        // can be compared.
        SeededRandom random(kSeed);
        benchmark::DoNotOptimize(wideGenerate(*model, kWalkLength, true, random));
    }
}
BENCHMARK(BM_WideWalkAozoraOrder3)->Unit(benchmark::kMillisecond);

void BM_WideLearnBenchCorpus(benchmark::State &state)
{
    for (auto _ : state) {
        WideModel model(2);
        // Decoding stays inside the timed loop because LearnSource, in the case beside this one,
        // starts from the file as well.
        const QString text = benchText();
        benchmark::DoNotOptimize(model.learn(text));
    }
}
BENCHMARK(BM_WideLearnBenchCorpus)->Unit(benchmark::kMillisecond);

void BM_StoreLearnBenchCorpus(benchmark::State &state)
{
    for (auto _ : state) {
        ModelStore store;
        // Order and limits are set before InitSource, and both come before learning; the summary
        // prepares its store in the same sequence.
        store.setOrderAndLimits(2, ModelStore::kIndexMax, ModelStore::kIndexMax);
        store.InitSource();
        benchmark::DoNotOptimize(LearnSource(store, bench::corpusPath(), nullptr, SourceEncoding::Cp932));
    }
}
BENCHMARK(BM_StoreLearnBenchCorpus)->Unit(benchmark::kMillisecond);

// Finds the first "name=value" argument, removes it from argv and returns its number, so
// "--rounds=5" gives 5. Text that doesn't start with a number gives 0, so the caller must bound
// the result.
int optionValue(int &argc, char **argv, const char *name, int fallback)
{
    const std::size_t length = std::strlen(name);
    for (int i = 1; i < argc; ++i) {
        // Once the names match, argv[i] has at least length characters, so reading index length
        // reaches the terminator at worst. The test for '=' also keeps a longer option with the
        // same beginning from matching.
        if (std::strncmp(argv[i], name, length) == 0 && argv[i][length] == '=') {
            const int value = std::atoi(argv[i] + length + 1);
            // Moves the later arguments one place left over the one taken. The ranges overlap,
            // which std::copy allows when the destination starts before the source.
            std::copy(argv + i + 1, argv + argc, argv + i);
            --argc;
            return value;
        }
    }
    return fallback;
}

// Takes the list out of argv as optionValue does with its number: "--orders=2,3" gives 2 and 3, in
// the order written, and the summary follows that order.
std::vector<int> ordersOption(int &argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--orders=", 9) == 0) {
            std::vector<int> orders;
            for (const QString &part : QString::fromLatin1(argv[i] + 9).split(u','))
                orders.push_back(part.toInt());
            std::copy(argv + i + 1, argv + argc, argv + i);
            --argc;
            return orders;
        }
    }
    return {2, 3};
}

// Needs at least one round: the fastest and slowest times are read through minmax_element, which
// has nothing to point to in an empty vector.
void summary(int rounds, const std::vector<int> &orders)
{
    std::printf("\n== Summary (fastest and slowest of %d interleaved rounds; %u processors seen)\n", rounds,
                std::thread::hardware_concurrency());
    // Forces the decoding here, before any learning is timed, so that it can't fall into the first
    // round's figure.
    const double loading = bench::secondsOf([] { aozoraWorks(); });
    const QStringList &works = aozoraWorks();
    if (works.isEmpty()) {
        std::printf("The shared corpus is missing: extract ../shared/corpora/aozora-pd.tar.xz and set TOBELU_AOZORA_DIR "
                    "to the folder (e.g. mkdir -p /tmp/aozora && tar -xJf ../shared/corpora/aozora-pd.tar.xz -C "
                    "/tmp/aozora). The Aozora figures are left out.\n");
    } else {
        std::printf("Aozora corpus: %lld works, %llu UTF-16 units after the notation is taken out; read, decoded and "
                    "cleaned in %.2f s (not in the figures below)\n",
                    static_cast<long long>(works.size()), static_cast<unsigned long long>(unitsOf(works)), loading);
        for (int order : orders) {
            std::vector<double> threaded, single;
            WideModel::LearnResult last;
            qint64 bytes = 0;
            std::uint64_t cells = 0, states = 0, kinds = 0;
            long rssAfter = 0;
            std::vector<double> added, alone;
            // One more source, of the median length, learned into the whole model and alone.
            QStringList bySize = works;
            // Sorts a copy, since the works themselves must stay in file name order for learning.
            std::sort(bySize.begin(), bySize.end(), [](const QString &a, const QString &b) { return a.size() < b.size(); });
            // With 5 works this is index 2, the middle one; with 4 it is also index 2, the longer
            // of the middle pair. The reference points into bySize, so that list must not change
            // while the rounds run.
            const QString &more = bySize.at(bySize.size() / 2);
            for (int round = 0; round < rounds; ++round) {
                // Each round runs the threaded case and then the single one, so a slow drift of
                // the machine touches both rather than one of them.
                for (int threads : {0, 1}) {
                    WideModel model(order);
                    WideModel::LearnResult r;
                    // Only learn is timed here; making and freeing the model fall outside, unlike
                    // in the benchmark case.
                    const double s = bench::secondsOf([&] { r = model.learn(views(works), threads == 0 ? 0 : 1); });
                    (threads == 0 ? threaded : single).push_back(s);
                    // The sizes and the resident memory must be read before the extra source is
                    // learned below, which would alter the model they describe. Each round
                    // overwrites them, so the last round's values are printed.
                    if (threads == 0) {
                        last = r;
                        bytes = model.bytes();
                        cells = model.cellCount();
                        states = model.stateCount();
                        kinds = model.kindCount();
                        rssAfter = bench::residentKiB();
                        // The text is one of the works the model has just learned. Beside the
                        // empty model below, this shows how the cost of adding a source depends on
                        // what the model already holds.
                        added.push_back(bench::secondsOf([&] { model.learn(more); }));
                        WideModel empty(order);
                        alone.push_back(bench::secondsOf([&] { empty.learn(more); }));
                    }
                }
            }
            const auto [tMin, tMax] = std::minmax_element(threaded.begin(), threaded.end());
            const auto [sMin, sMax] = std::minmax_element(single.begin(), single.end());
            const double perCell = double(bytes) / double(cells);
            // Any order other than 3 is held to the order-2 target.
            const double target = order == 3 ? kOrder3Target : kOrder2Target;
            // The slowest threaded round must meet the target, not the fastest. The ratios pair
            // fastest with fastest and slowest with slowest: 9 s on one thread against 3 s
            // threaded prints 3.00.
            std::printf("order %d: %llu kinds, %llu states, %llu cells; learning %.2f to %.2f s on %d threads "
                        "(target %.0f s, %s), %.2f to %.2f s on one (%.2f to %.2f times the threaded); "
                        "%.1f MB kept, %.2f bytes a cell (target %.0f at order 3, %s); resident %.0f MB after learning\n",
                        order, static_cast<unsigned long long>(kinds), static_cast<unsigned long long>(states),
                        static_cast<unsigned long long>(cells), *tMin, *tMax, last.threads, target,
                        bench::verdict(*tMax <= target), *sMin, *sMax, *sMin / *tMin, *sMax / *tMax,
                        double(bytes) / 1e6, perCell, kBytesPerCellTarget,
                        order == 3 ? bench::verdict(perCell <= kBytesPerCellTarget) : "no target",
                        double(rssAfter) / 1024.0);
            std::printf("order %d: one more source of %lld characters learned into that model %.1f to %.1f ms, "
                        "into an empty model %.1f to %.1f ms\n",
                        order, static_cast<long long>(more.size()), *std::min_element(added.begin(), added.end()) * 1e3,
                        *std::max_element(added.begin(), added.end()) * 1e3,
                        *std::min_element(alone.begin(), alone.end()) * 1e3,
                        *std::max_element(alone.begin(), alone.end()) * 1e3);
            if (order == 3)
                std::printf("order 3 on one thread: %s against %.0f s on one processor (taskset gives the "
                            "whole-process figure)\n",
                            bench::verdict(*sMax <= kOneProcessorTarget), kOneProcessorTarget);
        }
        // The walk: the first run right after learning, then warm.
        std::vector<double> first, warm;
        // Runs at order 3 whatever --orders says. Each round learns a new model, because a model
        // that has been walked once can no longer give a first-run time.
        for (int round = 0; round < rounds; ++round) {
            WideModel model(3);
            model.learn(views(works));
            SeededRandom random(kSeed);
            first.push_back(bench::secondsOf([&] { wideGenerate(model, kWalkLength, true, random); }));
            for (int i = 0; i < 5; ++i) {
                // The first warm walk repeats the seed of the first run, so those two differ only
                // in coming later; the other four use different seeds.
                SeededRandom again(kSeed + std::uint64_t(i));
                warm.push_back(bench::secondsOf([&] { wideGenerate(model, kWalkLength, true, again); }));
            }
        }
        const auto [fMin, fMax] = std::minmax_element(first.begin(), first.end());
        const auto [wMin, wMax] = std::minmax_element(warm.begin(), warm.end());
        std::printf("walk of %d characters, order 3: first run %.1f to %.1f ms (target %.0f ms, %s), warm %.1f to "
                    "%.1f ms\n",
                    kWalkLength, *fMin * 1e3, *fMax * 1e3, kWalkTarget * 1e3, bench::verdict(*fMax <= kWalkTarget),
                    *wMin * 1e3, *wMax * 1e3);
    }

    // The bench corpus beside the store of the 16-bit limits.
    std::vector<double> wide, store;
    // Runs with or without the Aozora corpus, and at least five times: --rounds=3 still gives 5,
    // --rounds=8 gives 8.
    for (int round = 0; round < std::max(rounds, 5); ++round) {
        // Both lambdas time the whole life of their model, from making it through reading,
        // decoding and learning to freeing it.
        wide.push_back(bench::secondsOf([] {
            WideModel model(2);
            const QString text = benchText();
            model.learn(text);
        }));
        store.push_back(bench::secondsOf([] {
            ModelStore model;
            model.setOrderAndLimits(2, ModelStore::kIndexMax, ModelStore::kIndexMax);
            model.InitSource();
            LearnSource(model, bench::corpusPath(), nullptr, SourceEncoding::Cp932);
        }));
    }
    const auto [wideMin, wideMax] = std::minmax_element(wide.begin(), wide.end());
    const auto [storeMin, storeMax] = std::minmax_element(store.begin(), store.end());
    // A ratio below 1 means the wide model was faster: 30 ms against 40 ms prints 0.75.
    std::printf("bench corpus, order 2, decoding included: wide model %.1f to %.1f ms, the store (LearnSource, 32767 "
                "and 32767) %.1f to %.1f ms: %.2f to %.2f times the store's time\n",
                *wideMin * 1e3, *wideMax * 1e3, *storeMin * 1e3, *storeMax * 1e3, *wideMin / *storeMin,
                *wideMax / *storeMax);
    // The peak spans the whole process, so it includes the decoded works and any benchmark cases
    // run before the summary.
    std::printf("peak resident memory of this process: %.0f MB\n", double(bench::peakKiB()) / 1024.0);
}

} // namespace

int main(int argc, char **argv)
{
    // Comes before everything else because the bench corpus is read by two of the cases and by the
    // end of the summary, even when no Aozora folder is named.
    bench::requireCorpus();
    const bool summaryOnly = bench::takeFlag(argc, argv, "--summary-only");
    const bool noSummary = bench::takeFlag(argc, argv, "--no-summary");
    // Raises 0, negative numbers and text that isn't a number to one round, which summary relies
    // on. These options are taken out before Initialize, so that Google Benchmark is left with its
    // own flags.
    const int rounds = std::max(1, optionValue(argc, argv, "--rounds", 3));
    const std::vector<int> orders = ordersOption(argc, argv);
    // Goes to stderr, apart from the summary on stdout. A folder that is named but yields no works
    // is reported later, by the cases and the summary.
    if (aozoraDir().isEmpty())
        std::fprintf(stderr, "note: TOBELU_AOZORA_DIR is not set: the shared corpus's cases are left out\n");
    benchmark::Initialize(&argc, argv);
    if (!summaryOnly) {
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    // Left out when the run only lists the cases, since the summary would otherwise learn the
    // whole corpus several times. With both --summary-only and --no-summary nothing is measured.
    if (!noSummary && !bench::listingOnly(argc, argv))
        summary(rounds, orders);
    return 0;
}
