// Morphemes as the wide model's unit, on the shared Aozora Bunko corpus
// (../shared/corpora/aozora-pd.tar.xz, extracted into the folder
// $TOBELU_AOZORA_DIR names, or into $TOBELU_COLLECTION_FOLDER, by default
// /tmp/tobelu-bench-aozora, at the first run; read in code page 932 with
// the notation taken out, as --aozora does):
//
// - learning it at morpheme order 2 (split by MeCab's dictionary, a
//   splitter a thread, and learned) on the threads that pay, with the
//   threads, the kinds, states and cells, the bytes a cell and the resident
//   memory;
// - beside it MeCab's own parse of the same lines in UTF-8 on as many
//   threads (a tagger a thread), nothing done with its output: the floor;
// - the walk of 32000 characters from the model learned.
//
// After the Google Benchmark table a summary times learning and MeCab's
// parse in interleaved rounds and prints the ratio with its target.
//
//   bench_morphemes [--no-summary] [--rounds=N] [Google Benchmark flags]

#include "benchsupport.h"
#include "sharedcorpus.h"

#include "generate/randomsource.h"
#include "morphemes/morphemedictionary.h"
#include "morphemes/morphemelearning.h"
#include "widemodel/paralleltasks.h"
#include "widemodel/widewalk.h"

#include <benchmark/benchmark.h>

#include <mecab.h>

#include <QThread>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kOrder = 2;
constexpr int kWalkLength = 32000;
constexpr std::uint64_t kSeed = 20270103;
constexpr double kRatioTarget = 1.2;   // learning beside MeCab's parse, same threads
constexpr double kLearnTarget = 7.0;   // seconds on this machine
constexpr double kMemoryTarget = 1.2;  // GB
constexpr double kWalkTarget = 0.050;  // seconds
constexpr int kThreadsMax = 16;

// The resident memory after the first learning, before anything else is
// held (the corpus in UTF-8 for MeCab's parse); -1 until then.
long residentAfterLearning = -1;

QString corpusFolder()
{
    const char *env = std::getenv("TOBELU_AOZORA_DIR");
    if (env && *env)
        return QString::fromLocal8Bit(env);
    return bench::extractSharedCorpus("bench_morphemes") ? bench::sharedFolderPath() : QString();
}

const QStringList &works()
{
    static const QStringList texts = bench::decodedWorks(corpusFolder());
    return texts;
}

const MorphemeDictionary *dictionary()
{
    static const std::unique_ptr<MorphemeDictionary> opened = MorphemeDictionary::open(QString());
    return opened.get();
}

int threads()
{
    return std::clamp(QThread::idealThreadCount(), 1, kThreadsMax);
}

// The works' lines in UTF-8, in pieces of about a MiB of whole lines, as
// MeCab takes them.
const std::vector<std::vector<std::string>> &utf8Pieces()
{
    static const std::vector<std::vector<std::string>> pieces = [] {
        std::vector<std::vector<std::string>> out(1);
        std::size_t bytes = 0;
        for (const QString &work : works()) {
            for (QStringView line : QStringView(work).split(u'\n')) {
                if (line.endsWith(u'\r'))
                    line.chop(1);
                out.back().push_back(line.toUtf8().toStdString());
                bytes += out.back().back().size();
                if (bytes >= (std::size_t(1) << 20)) {
                    out.emplace_back();
                    bytes = 0;
                }
            }
        }
        return out;
    }();
    return pieces;
}

// MeCab's own parse of every line, a tagger a thread; the morphemes.
std::uint64_t mecabParse(int threadCount)
{
    MeCab::Model *model = MeCab::createModel("");
    std::atomic<std::uint64_t> morphemes{0};
    const auto &pieces = utf8Pieces();
    runParallelTasks(int(pieces.size()), threadCount, [&](int i) {
        MeCab::Tagger *tagger = model->createTagger();
        MeCab::Lattice *lattice = model->createLattice();
        std::uint64_t n = 0;
        for (const std::string &line : pieces[std::size_t(i)]) {
            lattice->set_sentence(line.data(), line.size());
            tagger->parse(lattice);
            for (const MeCab::Node *node = lattice->bos_node(); node; node = node->next)
                n += node->stat == MECAB_NOR_NODE || node->stat == MECAB_UNK_NODE ? 1 : 0;
        }
        morphemes += n;
        delete lattice;
        delete tagger;
    });
    delete model;
    return morphemes;
}

bool ready(benchmark::State &state)
{
    if (works().isEmpty()) {
        state.SkipWithError("the shared corpus is missing (../shared/corpora/aozora-pd.tar.xz)");
        return false;
    }
    if (!dictionary()) {
        state.SkipWithError("MeCab's dictionary is missing (mecab-ipadic-utf8)");
        return false;
    }
    return true;
}

std::unique_ptr<WideModel> learned(MorphemeLearnResult *result = nullptr)
{
    std::unique_ptr<WideModel> model = makeMorphemeModel(kOrder, *dictionary());
    const std::vector<QStringView> views(works().begin(), works().end());
    const MorphemeLearnResult r = learnMorphemes(*model, *dictionary(), views, threads());
    if (result)
        *result = r;
    return model;
}

void BM_MorphemeLearnAozora(benchmark::State &state)
{
    if (!ready(state))
        return;
    for (auto _ : state) {
        MorphemeLearnResult r;
        const std::unique_ptr<WideModel> model = learned(&r);
        if (residentAfterLearning < 0)
            residentAfterLearning = bench::residentKiB();
        state.counters["threads"] = r.learned.threads;
        state.counters["kinds"] = double(model->kindCount());
        state.counters["states"] = double(model->stateCount());
        state.counters["cells"] = double(model->cellCount());
        state.counters["bytes_per_cell"] = double(model->bytes()) / double(model->cellCount());
        state.counters["resident_MB"] = double(bench::residentKiB()) / 1024.0;
    }
}
BENCHMARK(BM_MorphemeLearnAozora)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MeCabParseAozora(benchmark::State &state)
{
    if (!ready(state))
        return;
    utf8Pieces();
    for (auto _ : state) {
        state.counters["morphemes"] = double(mecabParse(threads()));
        state.counters["threads"] = threads();
    }
}
BENCHMARK(BM_MeCabParseAozora)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MorphemeWalk(benchmark::State &state)
{
    if (!ready(state))
        return;
    static const std::unique_ptr<WideModel> model = learned();
    for (auto _ : state) {
        SeededRandom random(kSeed);
        benchmark::DoNotOptimize(wideGenerateUnits(*model, kWalkLength, true, random));
    }
}
BENCHMARK(BM_MorphemeWalk)->Unit(benchmark::kMillisecond);

int roundsOption(int &argc, char **argv, int fallback)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--rounds=", 9) == 0) {
            const int value = std::atoi(argv[i] + 9);
            std::copy(argv + i + 1, argv + argc, argv + i);
            --argc;
            return value;
        }
    }
    return fallback;
}

void summary(int rounds)
{
    std::printf("\n== Summary (fastest and slowest of %d interleaved rounds; %d threads)\n", rounds, threads());
    if (works().isEmpty()) {
        std::printf("The shared corpus is missing (../shared/corpora/aozora-pd.tar.xz, or TOBELU_AOZORA_DIR): "
                    "nothing measured.\n");
        return;
    }
    if (!dictionary()) {
        std::printf("MeCab's dictionary is missing (install mecab-ipadic-utf8): nothing measured.\n");
        return;
    }
    utf8Pieces();
    if (residentAfterLearning < 0) {
        learned();
        residentAfterLearning = bench::residentKiB();
    }
    std::vector<double> learning, parsing;
    std::uint64_t cells = 0, states = 0, kinds = 0, total = 0;
    qint64 bytes = 0;
    double walk = 0;
    for (int round = 0; round < rounds; ++round) {
        std::unique_ptr<WideModel> model;
        learning.push_back(bench::secondsOf([&] { model = learned(); }));
        parsing.push_back(bench::secondsOf([&] { mecabParse(threads()); }));
        cells = model->cellCount();
        states = model->stateCount();
        kinds = model->kindCount();
        total = model->total();
        bytes = model->bytes();
        SeededRandom random(kSeed);
        walk = bench::secondsOf([&] { wideGenerateUnits(*model, kWalkLength, true, random); });
    }
    const auto [lMin, lMax] = std::minmax_element(learning.begin(), learning.end());
    const auto [pMin, pMax] = std::minmax_element(parsing.begin(), parsing.end());
    const double peak = double(bench::peakKiB()) / 1024.0 / 1024.0;
    const double held = double(residentAfterLearning) / 1024.0 / 1024.0;
    std::printf("order %d: %llu morphemes learned, %llu kinds, %llu states, %llu cells; %.1f MB kept, "
                "%.2f bytes a cell\n",
                kOrder, static_cast<unsigned long long>(total), static_cast<unsigned long long>(kinds),
                static_cast<unsigned long long>(states), static_cast<unsigned long long>(cells), double(bytes) / 1e6,
                double(bytes) / double(cells));
    std::printf("learning %.2f to %.2f s (target %.0f s, %s); MeCab's parse alone %.2f to %.2f s; learning %.2f "
                "times the parse, fastest beside fastest (target %.1f, %s)\n",
                *lMin, *lMax, kLearnTarget, bench::verdict(*lMax <= kLearnTarget), *pMin, *pMax, *lMin / *pMin,
                kRatioTarget, bench::verdict(*lMin / *pMin <= kRatioTarget));
    std::printf("resident after the first learning %.2f GB, the decoded corpus (UTF-16) included (target %.1f GB, %s); the "
                "process's peak %.2f GB, which also holds the corpus in UTF-8 for MeCab's own parse; a walk of %d "
                "characters %.1f ms (target %.0f ms, %s)\n",
                held, kMemoryTarget, bench::verdict(held <= kMemoryTarget), peak, kWalkLength, walk * 1e3,
                kWalkTarget * 1e3, bench::verdict(walk <= kWalkTarget));
}

} // namespace

int main(int argc, char **argv)
{
    const int rounds = roundsOption(argc, argv, 3);
    bool runSummary = true;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no-summary") == 0) {
            runSummary = false;
            std::copy(argv + i + 1, argv + argc, argv + i);
            --argc;
            break;
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (runSummary)
        summary(rounds);
    return 0;
}
