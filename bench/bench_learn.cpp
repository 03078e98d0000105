// Learning the corpus: LearnSource at orders 1, 2, 3, 4 and 6 with both
// limits at 32767, beside a plain learner that looks every state and every
// character up by a search of the lists' texts from their start and counts
// into a dense table, and beside decoding the corpus alone line by line,
// decoding the whole file in one piece, and decoding it with a plain
// byte-table decoder.
//
// Besides the bench corpus, a corpus made to a harder profile
// (profilecorpus.h) is learned at the same orders and timed against its own
// decoding, so that a harder text is always in view.
//
// After the Google Benchmark table a summary times them side by side and
// prints the ratios (order 2 against both the plain learner and both ways of
// decoding, the other orders against decoding), and the resident memory
// after learning beside what a dense table of 16-bit counts would touch.
// --ratios-only prints only the ratios to the decode times, in seconds.
//
//   bench_learn [--no-summary] [--summary-only] [--ratios-only] [Google Benchmark flags]
//   TOBELU_CORPUS=FILE picks another corpus (code page 932).

#include "benchsupport.h"
#include "profilecorpus.h"

#include "model/modelstore.h"
#include "learn/sourcereader.h"

#include <benchmark/benchmark.h>

#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>
#include <memory>
#include <vector>

#include <sched.h>

namespace {

constexpr std::int16_t kLimit = 32767;
constexpr std::int16_t kCountMax = 32767;
constexpr int kSummaryOrder = 2;
constexpr int kOtherOrders[] = {1, 3, 4, 6}; // timed beside order 2 in the summary
constexpr int kSummaryRuns = 10;         // runs of the fast cases before and after the plain learner
constexpr int kLiteralRuns = 2;          // runs of the plain learner; the fastest of each case counts
constexpr double kLiteralTarget = 200.0; // LearnSource at least this many times faster
constexpr double kDecodeTarget = 3.5;        // LearnSource at order 2 within this many times the decode time
constexpr double kProfileDecodeTarget = 4.0; // the same on the profile corpus
constexpr double kMemoryTarget = 0.2;    // resident memory at most this part of the dense table's
constexpr qint64 kPageBytes = 4096;
constexpr int kCellsPerPage = int(kPageBytes / 2);

const QChar kLineFeed = QChar(u'\n');
const QChar kRecordEnd = QChar(u'\x01');

// How a reading ended, for both learners.
enum class Stop { Completed, LimitOverrun, CountLimit, Other };

Stop stopOf(LearnResult::Outcome outcome)
{
    switch (outcome) {
    case LearnResult::Outcome::Completed:
        return Stop::Completed;
    case LearnResult::Outcome::LimitOverrun:
        return Stop::LimitOverrun;
    case LearnResult::Outcome::CountLimit:
        return Stop::CountLimit;
    default:
        return Stop::Other;
    }
}

const char *stopName(Stop stop)
{
    switch (stop) {
    case Stop::Completed:
        return "completed";
    case Stop::LimitOverrun:
        return "stopped at the states or kinds limit";
    case Stop::CountLimit:
        return "stopped at a count of 32767";
    case Stop::Other:
        break;
    }
    return "failed";
}

// Learns a file with the lookups done the plain way: a state is found by
// searching its key in the states text from the start, (p + N) / (N + 1)
// for a match at the 1-based position p, and a character by searching it in
// the kinds text. The counts go into a dense table of 16-bit cells. Every
// other rule is the program's: the start state of N line feeds, a line feed
// after every line, N - 1 line feeds after the last line, the limits, and
// both counts checked against 32767 before either grows, a refused count
// ending the reading without the final line feeds.
class LiteralLearner {
public:
    LiteralLearner(int order, int statueMax, int stringMax)
        : order_(order)
        , statueMax_(statueMax)
        , stringMax_(stringMax)
        , counts_(statueMax, stringMax)
        , statueList_(QString(order, kLineFeed) + kRecordEnd)
        , stringList_(kLineFeed)
    {
    }

    Stop learn(const QString &path)
    {
        key_ = QString(order_, kLineFeed);
        Stop stop = Stop::Completed;
        const bool read = bench::forEachLine(path, [&](const QString &line) {
            for (QChar ch : line) {
                if (!step(ch, &stop))
                    return false;
            }
            total_ += line.size() + 1;
            return step(kLineFeed, &stop);
        });
        if (!read)
            return Stop::Other;
        if (stop == Stop::Completed) {
            for (int i = 1; i < order_; ++i) {
                int s = FindStatue(key_);
                if (s == 0)
                    s = AddStatue(key_);
                if (!count(s, 1, &stop))
                    break;
                advance(kLineFeed);
            }
        }
        return stop;
    }

    const QString &statueList() const { return statueList_; }
    const QString &stringList() const { return stringList_; }
    const bench::DenseCounts &counts() const { return counts_; }
    qint64 total() const { return total_; }
    int order() const { return order_; }

private:
    int FindStatue(const QString &key) const
    {
        const qsizetype p = statueList_.indexOf(key) + 1;
        return p == 0 ? 0 : int((p + order_) / (order_ + 1));
    }

    int AddStatue(const QString &key)
    {
        statueList_ += key;
        statueList_ += kRecordEnd;
        return int(statueList_.size() / (order_ + 1));
    }

    int FindString(QChar ch) const { return int(stringList_.indexOf(ch) + 1); }

    int AddString(QChar ch)
    {
        stringList_ += ch;
        return int(stringList_.size());
    }

    bool count(int s, int c, Stop *stop)
    {
        if (s > statueMax_ || c > stringMax_) {
            *stop = Stop::LimitOverrun;
            return false;
        }
        std::int16_t &cell = counts_.cell(s, c);
        std::int16_t &row = counts_.rowTotal(s);
        if (cell >= kCountMax || row >= kCountMax) {
            *stop = Stop::CountLimit;
            return false;
        }
        ++cell;
        ++row;
        return true;
    }

    bool step(QChar ch, Stop *stop)
    {
        int s = FindStatue(key_);
        if (s == 0)
            s = AddStatue(key_);
        int c = FindString(ch);
        if (c == 0)
            c = AddString(ch);
        if (!count(s, c, stop))
            return false;
        advance(ch);
        return true;
    }

    // The next key: the last N - 1 characters followed by `ch`.
    void advance(QChar ch)
    {
        key_.remove(0, 1);
        key_.append(ch);
    }

    int order_;
    int statueMax_;
    int stringMax_;
    bench::DenseCounts counts_;
    QString statueList_;
    QString stringList_;
    QString key_;
    qint64 total_ = 0;
};

void resetModel(ModelStore &model, int order)
{
    model.setOrderAndLimits(order, kLimit, kLimit);
    model.InitSource();
}

// The profile corpus, made once in a folder of its own.
const QString &profileCorpusPath()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString file = dir.filePath(QStringLiteral("profile.txt"));
        if (!dir.isValid() || !bench::writeProfileCorpus(file)) {
            std::fprintf(stderr, "error: cannot write the profile corpus in %s\n", qPrintable(dir.path()));
            std::exit(2);
        }
        return file;
    }();
    return path;
}

Stop learnCorpus(ModelStore &model, const QString &path = bench::corpusPath())
{
    return stopOf(LearnSource(model, path, nullptr, SourceEncoding::Cp932).outcome);
}

// Characters decoded from the corpus, line ends counted as one each, up to
// the line that reaches `upTo` characters (what learning learned; all of
// them by default).
qint64 decodeCorpus(const QString &path = bench::corpusPath(), qint64 upTo = std::numeric_limits<qint64>::max())
{
    qint64 chars = 0;
    bench::forEachLine(path, [&](const QString &line) {
        benchmark::DoNotOptimize(line.constData());
        chars += line.size() + 1;
        return chars < upTo;
    });
    return chars;
}

// The CPU time of the whole process (every thread of it) that `work` takes,
// in seconds; its wall time in `*wall`.
template <typename Work>
double cpuSecondsOf(Work &&work, double *wall)
{
    const auto cpuNow = [] {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
    };
    const double start = cpuNow();
    *wall = bench::secondsOf(std::forward<Work>(work));
    return cpuNow() - start;
}

// Runs `work` with the process on the first of its processors only, so that
// learning uses no thread besides the caller's.
template <typename Work>
void onOneProcessor(Work &&work)
{
    cpu_set_t every;
    if (sched_getaffinity(0, sizeof every, &every) != 0) {
        work();
        return;
    }
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &every)) {
            CPU_SET(cpu, &one);
            break;
        }
    }
    sched_setaffinity(0, sizeof one, &one);
    work();
    sched_setaffinity(0, sizeof every, &every);
}

// The corpus read and decoded in one piece, line ends and all: what
// decoding costs without the work of lines. The text goes into memory kept
// from the run before, so that fresh pages are not what is timed.
qint64 decodeWholeBuffer(const QString &path = bench::corpusPath())
{
    static QString text;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    text.resize(0);
    Cp932::decodeAppend(file.readAll(), text, true);
    benchmark::DoNotOptimize(text.constData());
    return text.size();
}

// The floor of decoding: a table lookup per byte. A byte that may lead a
// pair and has a byte after it takes the pair's character from a table of
// 65,536; any other byte takes its own character from a table of 256. The
// tables are filled once from the program's decoder, outside any timing.
class ByteTableDecoder {
public:
    ByteTableDecoder() : pairs_(65536, u'\uFFFD')
    {
        // A lead byte makes one character with a trail byte, a trail byte
        // one character after a lead byte; every other pair makes two.
        const auto charsOf = [](int first, int second) {
            const char pair[2] = {char(first), char(second)};
            return Cp932::decode(QByteArrayView(pair, 2)).size();
        };
        for (int b = 0; b < 256; ++b) {
            const char byte = char(b);
            single_[std::size_t(b)] = Cp932::decode(QByteArrayView(&byte, 1)).at(0).unicode();
            lead_[std::size_t(b)] = charsOf(b, 0x40) == 1;
            trail_[std::size_t(b)] = charsOf(0x81, b) == 1;
        }
        for (int lead = 0; lead < 256; ++lead) {
            for (int trail = 0; trail < 256; ++trail) {
                if (lead_[std::size_t(lead)] && trail_[std::size_t(trail)]) {
                    const char pair[2] = {char(lead), char(trail)};
                    pairs_[std::size_t(lead << 8 | trail)] = Cp932::decode(QByteArrayView(pair, 2)).at(0).unicode();
                }
            }
        }
    }

    void decodeAppend(QByteArrayView bytes, QString &out) const
    {
        const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
        const qsizetype n = bytes.size();
        const qsizetype start = out.size();
        out.resize(start + n);
        char16_t *dst = reinterpret_cast<char16_t *>(out.data()) + start;
        qsizetype w = 0;
        for (qsizetype i = 0; i < n; ++i) {
            const unsigned char b = p[i];
            if (lead_[b] && i + 1 < n && trail_[p[i + 1]]) {
                dst[w++] = pairs_[std::size_t(b) << 8 | p[i + 1]];
                ++i;
            } else {
                dst[w++] = single_[b];
            }
        }
        out.resize(start + w);
    }

private:
    std::array<char16_t, 256> single_{};
    std::array<bool, 256> lead_{};
    std::array<bool, 256> trail_{};
    std::vector<char16_t> pairs_;
};

const ByteTableDecoder &byteTableDecoder()
{
    static const ByteTableDecoder decoder;
    return decoder;
}

// Whether the byte-table decoder gives the program's text for the whole corpus.
bool byteTableDecoderAgrees()
{
    QFile file(bench::corpusPath());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray data = file.readAll();
    QString table;
    byteTableDecoder().decodeAppend(data, table);
    return table == Cp932::decode(data);
}

// The corpus split into lines as forEachLine() splits it, each line decoded
// by the byte-table decoder.
qint64 decodeCorpusByTable()
{
    const ByteTableDecoder &decoder = byteTableDecoder();
    qint64 chars = 0;
    bench::forEachLine(
        bench::corpusPath(),
        [&](const QString &line) {
            benchmark::DoNotOptimize(line.constData());
            chars += line.size() + 1;
            return true;
        },
        [&](QByteArrayView bytes, QString &text) { decoder.decodeAppend(bytes, text); });
    return chars;
}

// What differs between the two models, or an empty text when they agree on
// both lists, the total, every state's count and every counted cell.
QString modelDifference(const ModelStore &model, Stop modelStop, const LiteralLearner &literal, Stop literalStop)
{
    if (modelStop != literalStop)
        return QStringLiteral("the readings ended differently: %1 / %2")
            .arg(QString::fromUtf8(stopName(modelStop)), QString::fromUtf8(stopName(literalStop)));
    if (model.gStatueList() != literal.statueList())
        return QStringLiteral("the states lists differ (%1 / %2 characters)")
            .arg(model.gStatueList().size())
            .arg(literal.statueList().size());
    if (model.gStringList() != literal.stringList())
        return QStringLiteral("the kinds lists differ (%1 / %2 characters)")
            .arg(model.gStringList().size())
            .arg(literal.stringList().size());
    if (model.gTotal != literal.total())
        return QStringLiteral("the totals differ (%1 / %2)").arg(model.gTotal).arg(literal.total());

    const bench::DenseCounts &dense = literal.counts();
    const int lastColumn = int(dense.columns()) - 1;
    for (int s = 0; s < int(dense.rows()); ++s) {
        if (model.gStaCount(s) != dense.rowTotal(s))
            return QStringLiteral("state %1 counts %2 / %3").arg(s).arg(model.gStaCount(s)).arg(dense.rowTotal(s));
        const auto &cells = model.rowCells(s);
        for (const ModelStore::Cell &cell : cells) {
            if (cell.count != dense.cell(s, cell.column))
                return QStringLiteral("cell (%1, %2) counts %3 / %4")
                    .arg(s)
                    .arg(cell.column)
                    .arg(cell.count)
                    .arg(dense.cell(s, cell.column));
        }
        // Every cell the model counted agrees and both rows sum to the same
        // total, so the dense row holds nothing else; look anyway where it
        // is cheap (rows that were counted at all).
        if (dense.rowTotal(s) != 0) {
            qsizetype nonZero = 0;
            for (int c = 0; c <= std::min(lastColumn, int(model.gStringList().size())); ++c)
                nonZero += dense.cell(s, c) != 0;
            if (nonZero != qsizetype(cells.size()))
                return QStringLiteral("state %1 has %2 / %3 counted cells").arg(s).arg(cells.size()).arg(nonZero);
        }
    }
    return QString();
}

void setModelCounters(benchmark::State &state, const ModelStore &model, Stop stop)
{
    state.counters["chars"] = double(model.gTotal);
    state.counters["states"] = double(model.stateCount());
    state.counters["kinds"] = double(model.kindCount());
    state.counters["chars/s"] = benchmark::Counter(double(model.gTotal), benchmark::Counter::kIsIterationInvariantRate);
    state.SetLabel(stopName(stop));
}

// LearnSource of the text at `path` into a fresh model, at the order of the
// benchmark's argument; `failure` is the error when it fails.
void learnBenchmark(benchmark::State &state, const QString &path, const char *failure)
{
    const int order = int(state.range(0));
    ModelStore model;
    Stop stop = Stop::Other;
    for (auto _ : state) {
        state.PauseTiming();
        resetModel(model, order);
        state.ResumeTiming();
        stop = learnCorpus(model, path);
    }
    if (stop == Stop::Other)
        state.SkipWithError(failure);
    setModelCounters(state, model, stop);
}
void BM_LearnSource(benchmark::State &state)
{
    learnBenchmark(state, bench::corpusPath(), "LearnSource failed on the corpus");
}
BENCHMARK(BM_LearnSource)->Arg(1)->Arg(2)->Arg(3)->Arg(4)->Arg(6)->Unit(benchmark::kMillisecond);

void BM_LearnProfileCorpus(benchmark::State &state)
{
    learnBenchmark(state, profileCorpusPath(), "LearnSource failed on the profile corpus");
}
BENCHMARK(BM_LearnProfileCorpus)->Arg(1)->Arg(2)->Arg(3)->Arg(4)->Arg(6)->Unit(benchmark::kMillisecond);

void BM_LiteralLearn(benchmark::State &state)
{
    const int order = int(state.range(0));
    std::unique_ptr<LiteralLearner> literal;
    Stop stop = Stop::Other;
    for (auto _ : state) {
        state.PauseTiming();
        literal.reset();
        literal = std::make_unique<LiteralLearner>(order, kLimit, kLimit);
        state.ResumeTiming();
        stop = literal->learn(bench::corpusPath());
    }

    // Once, outside the timing: the same model as LearnSource's.
    ModelStore model;
    resetModel(model, order);
    const Stop modelStop = learnCorpus(model);
    const QString difference = modelDifference(model, modelStop, *literal, stop);
    if (!difference.isEmpty()) {
        state.SkipWithError(qPrintable(QStringLiteral("not the model LearnSource makes: ") + difference));
        return;
    }
    setModelCounters(state, model, stop);
}
BENCHMARK(BM_LiteralLearn)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Arg(4)
    ->Arg(6)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// Decoding the corpus with `decode`, which returns the characters it made.
template <typename Decode>
void decodeBenchmark(benchmark::State &state, Decode decode)
{
    qint64 chars = 0;
    for (auto _ : state)
        chars = decode();
    state.counters["chars"] = double(chars);
    state.counters["chars/s"] = benchmark::Counter(double(chars), benchmark::Counter::kIsIterationInvariantRate);
    state.SetBytesProcessed(state.iterations() * bench::corpusBytes());
}
void BM_DecodeOnly(benchmark::State &state) { decodeBenchmark(state, [] { return decodeCorpus(); }); }
void BM_DecodeByteTable(benchmark::State &state) { decodeBenchmark(state, decodeCorpusByTable); }
void BM_DecodeWholeBuffer(benchmark::State &state) { decodeBenchmark(state, [] { return decodeWholeBuffer(); }); }
BENCHMARK(BM_DecodeOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeByteTable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeWholeBuffer)->Unit(benchmark::kMillisecond);


// The resident memory of a fresh model after learning the corpus, and what
// a dense table would touch: at these limits each of its rows is 64 KiB, so
// every distinct (state, 4 KiB page of its row) that holds a count is one
// page, and the per-state counts are one array more.
struct MemoryFigures {
    long residentBeforeKiB = -1;
    long residentAfterKiB = -1;
    qint64 densePages = 0;
    qint64 denseBytes = 0;
    qint64 cellBytes = 0;
    int states = 0;
    int kinds = 0;
    Stop stop = Stop::Other;
};

MemoryFigures measureMemory()
{
    MemoryFigures figures;
    figures.residentBeforeKiB = bench::residentKiB();
    auto model = std::make_unique<ModelStore>();
    resetModel(*model, kSummaryOrder);
    figures.stop = learnCorpus(*model);
    figures.residentAfterKiB = bench::residentKiB();

    for (int s = 1; s <= model->stateCount() && s <= model->gStatueMax; ++s) {
        int lastPage = -1;
        for (const ModelStore::Cell &cell : model->rowCells(s)) {
            const int page = cell.column / kCellsPerPage;
            if (page != lastPage) {
                ++figures.densePages;
                lastPage = page;
            }
        }
    }
    const qint64 perStateArray = (qint64(model->gStatueMax) + 1) * 2;
    figures.denseBytes = figures.densePages * kPageBytes + perStateArray;
    figures.cellBytes = model->cellBytes();
    figures.states = model->stateCount();
    figures.kinds = model->kindCount();
    return figures;
}

double mib(double bytes)
{
    return bytes / (1024.0 * 1024.0);
}

// The cases that take milliseconds on one corpus, run in turn; the fastest
// run of each counts.
struct FastTimes {
    explicit FastTimes(QString corpus) : path(std::move(corpus)) {}

    QString path;
    ModelStore model; // learned at the summary's order by the last run
    Stop stop = Stop::Other;
    double learnSeconds = 1e300;
    double learnCpuSeconds = 1e300;    // the CPU time of the process meanwhile
    double oneSeconds = 1e300;         // learning on one processor, no thread besides the caller's
    double oneCpuSeconds = 1e300;
    double learnedDecodeSeconds = 1e300; // decoding what learning learned
    double decodeSeconds = 1e300;        // decoding the whole corpus
    double wholeDecodeSeconds = 1e300;
    static std::array<double, std::size(kOtherOrders)> none()
    {
        std::array<double, std::size(kOtherOrders)> seconds{};
        seconds.fill(1e300);
        return seconds;
    }
    std::array<double, std::size(kOtherOrders)> otherSeconds = none();
    std::array<double, std::size(kOtherOrders)> otherDecodeSeconds = none();
    std::array<qint64, std::size(kOtherOrders)> otherLearned{};

    void take(int runs)
    {
        for (int run = 0; run < runs; ++run)
            takeOne();
    }

    void takeOne()
    {
        for (std::size_t k = 0; k < std::size(kOtherOrders); ++k) {
            ModelStore other;
            resetModel(other, kOtherOrders[k]);
            otherSeconds[k] = std::min(otherSeconds[k], bench::secondsOf([&] { learnCorpus(other, path); }));
            otherLearned[k] = other.gTotal;
        }
        {
            ModelStore one;
            resetModel(one, kSummaryOrder);
            double wall = 0;
            onOneProcessor([&] { oneCpuSeconds = std::min(oneCpuSeconds, cpuSecondsOf([&] { learnCorpus(one, path); }, &wall)); });
            oneSeconds = std::min(oneSeconds, wall);
        }
        resetModel(model, kSummaryOrder);
        double wall = 0;
        learnCpuSeconds = std::min(learnCpuSeconds, cpuSecondsOf([&] { stop = learnCorpus(model, path); }, &wall));
        learnSeconds = std::min(learnSeconds, wall);
        // Decoding as far as learning went, and the whole corpus.
        learnedDecodeSeconds = std::min(learnedDecodeSeconds, bench::secondsOf([&] { decodeCorpus(path, model.gTotal); }));
        for (std::size_t k = 0; k < std::size(kOtherOrders); ++k) {
            otherDecodeSeconds[k] = std::min(otherDecodeSeconds[k],
                                             bench::secondsOf([&] { decodeCorpus(path, otherLearned[k]); }));
        }
        decodeSeconds = std::min(decodeSeconds, bench::secondsOf([&] { decodeCorpus(path); }));
        wholeDecodeSeconds = std::min(wholeDecodeSeconds, bench::secondsOf([&] { decodeWholeBuffer(path); }));
    }

    // What learning the corpus at the summary's order found: how many of its
    // characters opened a new cell and a new state.
    void printProfile(const char *name) const
    {
        const double chars = double(std::max<qint64>(1, model.gTotal));
        const qint64 cells = model.cellBytes() / ModelStore::kBytesPerCell;
        std::printf("  %s: %lld bytes, %lld characters, %d kinds; at order %d %d states and %lld cells: %.1f%% of the "
                    "characters open a new cell and %.1f%% a new state; %s\n",
                    name, static_cast<long long>(QFileInfo(path).size()), static_cast<long long>(model.gTotal),
                    model.kindCount(), kSummaryOrder, model.stateCount(), static_cast<long long>(cells),
                    100.0 * double(cells) / chars, 100.0 * double(model.stateCount()) / chars, stopName(stop));
    }

    // The ratios to the decode times.
    // The ratios to the decode times (of what each order learned), and the
    // time on every processor against one.
    void printRatios(double target) const
    {
        const double decodeRatio = learnSeconds / learnedDecodeSeconds;
        std::printf("    (this run: LearnSource %.1f ms, decoding what it learned %.2f ms, the whole corpus %.2f ms, "
                    "the whole buffer decoded %.2f ms)\n",
                    learnSeconds * 1e3, learnedDecodeSeconds * 1e3, decodeSeconds * 1e3, wholeDecodeSeconds * 1e3);
        std::printf("    LearnSource vs decoding alone:            %8.2f times the time (target at most %.1f): %s\n",
                    decodeRatio, target, bench::verdict(decodeRatio <= target));
        std::printf("    LearnSource vs the whole buffer decoded:  %8.2f times the time (not a target; the whole file)\n",
                    learnSeconds / wholeDecodeSeconds);
        for (std::size_t k = 0; k < std::size(kOtherOrders); ++k)
            std::printf("      at order %d (not a target):            %8.2f times the decode time (%.1f ms)\n",
                        kOtherOrders[k], otherSeconds[k] / otherDecodeSeconds[k], otherSeconds[k] * 1e3);
        std::printf("    on every processor vs on one (no thread besides the caller's): wall %.2f (%.1f against %.1f ms),"
                    " CPU time %.2f (%.1f against %.1f ms; not targets, see bench/cpu-cli.sh)\n",
                    learnSeconds / oneSeconds, learnSeconds * 1e3, oneSeconds * 1e3, learnCpuSeconds / oneCpuSeconds,
                    learnCpuSeconds * 1e3, oneCpuSeconds * 1e3);
    }
};

// Both corpora, their runs interleaved.
struct BothCorpora {
    FastTimes bench{bench::corpusPath()};
    FastTimes profile{profileCorpusPath()};
    double tableDecodeSeconds = 1e300;

    void take(int runs)
    {
        for (int run = 0; run < runs; ++run) {
            bench.takeOne();
            profile.takeOne();
            tableDecodeSeconds = std::min(tableDecodeSeconds, bench::secondsOf([] { decodeCorpusByTable(); }));
        }
    }

    void printRatios() const
    {
        std::printf("  the bench corpus:\n");
        bench.printRatios(kDecodeTarget);
        std::printf("  the profile corpus:\n");
        profile.printRatios(kProfileDecodeTarget);
        std::printf("  decoding alone vs a plain byte-table decoder: %5.2f times the time (%.2f ms, not a target;"
                    " the same text: %s)\n",
                    bench.decodeSeconds / tableDecodeSeconds, tableDecodeSeconds * 1e3,
                    byteTableDecoderAgrees() ? "yes" : "NO");
        bench.printProfile("the bench corpus");
        profile.printProfile("the profile corpus");
    }
};

// Only the ratios to the decode times, from three times the summary's runs.
void printRatios()
{
    BothCorpora times;
    times.take(3 * kSummaryRuns);
    std::printf("\nRatios: order %d, both limits at %d; the fastest of %d interleaved runs of each\n", kSummaryOrder,
                int(kLimit), 3 * kSummaryRuns);
    times.printRatios();
}

void printSummary(const MemoryFigures &memory)
{
    const int order = kSummaryOrder;
    BothCorpora times;
    const ModelStore &model = times.bench.model;
    const Stop &stop = times.bench.stop;
    const double &learnSeconds = times.bench.learnSeconds;
    const double &decodeSeconds = times.bench.decodeSeconds;
    const auto timeFastCases = [&] { times.take(kSummaryRuns); };

    std::unique_ptr<LiteralLearner> literal;
    Stop literalStop = Stop::Other;
    double literalSeconds = 1e300;
    for (int run = 0; run < kLiteralRuns; ++run) {
        timeFastCases();
        literal.reset();
        literal = std::make_unique<LiteralLearner>(order, kLimit, kLimit);
        literalSeconds = std::min(literalSeconds, bench::secondsOf([&] { literalStop = literal->learn(bench::corpusPath()); }));
    }
    timeFastCases();

    const QString difference = modelDifference(model, stop, *literal, literalStop);
    const double literalRatio = literalSeconds / learnSeconds;
    const double residentBytes = double(memory.residentAfterKiB) * 1024.0;
    const double grownBytes = double(memory.residentAfterKiB - memory.residentBeforeKiB) * 1024.0;
    const double memoryRatio = residentBytes / double(memory.denseBytes);

    std::printf("\nSummary: order %d, both limits at %d, corpus %s (%lld bytes)\n", order, int(kLimit),
                qPrintable(bench::corpusPath()), static_cast<long long>(bench::corpusBytes()));
    std::printf("  learned %lld characters, %d states, %d kinds; %s\n", static_cast<long long>(model.gTotal),
                model.stateCount(), model.kindCount(), stopName(stop));
    std::printf("  the plain learner made the same model: %s\n",
                difference.isEmpty() ? "yes" : qPrintable(QStringLiteral("NO, ") + difference));
    std::printf("  times side by side in this run; the fastest run of each counts (%d runs of LearnSource at each\n"
                "  order on each corpus and of the decoders, interleaved, around %d runs of the plain learner):\n",
                (kLiteralRuns + 1) * kSummaryRuns, kLiteralRuns);
    std::printf("  (this run: LearnSource %.1f ms, plain learner %.0f ms, decoding alone %.2f ms)\n", learnSeconds * 1e3,
                literalSeconds * 1e3, decodeSeconds * 1e3);
    std::printf("  LearnSource vs plain search of the lists:  %8.1f times faster   (target at least %.0f): %s\n",
                literalRatio, kLiteralTarget, bench::verdict(difference.isEmpty() && literalRatio >= kLiteralTarget));
    times.printRatios();
    std::printf("  resident memory after learning (fresh process, %s): VmRSS %.1f MiB, of which %.1f MiB grew while "
                "learning (%.1f MiB of counted cells)\n",
                stopName(memory.stop), mib(residentBytes), mib(grownBytes), mib(double(memory.cellBytes)));
    std::printf("  a dense table of 16-bit counts would touch %.1f MiB (%lld row pages of 4 KiB for %d states and "
                "%d kinds, and the 64 KiB per-state array)\n",
                mib(double(memory.denseBytes)), static_cast<long long>(memory.densePages), memory.states,
                memory.kinds);
    std::printf("  VmRSS / dense table:                        %8.3f              (target at most %.1f): %s\n",
                memoryRatio, kMemoryTarget, bench::verdict(memoryRatio <= kMemoryTarget));
}

} // namespace

int main(int argc, char **argv)
{
    const bool noSummary = bench::takeFlag(argc, argv, "--no-summary") || bench::listingOnly(argc, argv);
    const bool summaryOnly = bench::takeFlag(argc, argv, "--summary-only");
    if (bench::takeFlag(argc, argv, "--ratios-only")) {
        bench::requireCorpus();
        Cp932::decode("\x82\xa0");
        byteTableDecoder();
        profileCorpusPath();
        printRatios();
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    bench::requireCorpus();
    Cp932::decode("\x82\xa0"); // makes the decoding tables, once, before anything is timed
    byteTableDecoder();
    profileCorpusPath();

    // First, while the heap holds nothing else.
    const MemoryFigures memory = measureMemory();
    if (!summaryOnly)
        benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!noSummary)
        printSummary(memory);
    return 0;
}
