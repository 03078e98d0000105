// Reading sources: decoding the corpus from code page 932 and from UTF-8,
// the same text, with the program's decoders; and LearnSource at order 2
// (both limits at 32767) on the corpus in code page 932 and in UTF-8, each
// with Aozora Bunko's notation left in and taken out, and on the corpus
// written with that notation, taken out. And the judge on a large source:
// LearnSource of the corpus repeated to 16 MB in code page 932 and in
// EUC-JP, judged beside asked for; and how many bytes are read of an 18 MB
// source in code page 932 whose learning stops at a limit in its first
// megabyte, judged and asked for.
//
// After the Google Benchmark table a summary times the cases side by side,
// fastest of interleaved runs each, and prints the ratios with their
// targets: UTF-8 decoding within 1.1 times code page 932 decoding, and
// learning with the notation taken out within 1.5 times learning without,
// and a large source judged within 1.05 times the same asked for.
//
//   bench_read [--no-summary] [--summary-only] [Google Benchmark flags]
//   TOBELU_CORPUS=FILE picks another corpus (code page 932).

#include "benchsupport.h"

#include "sources/aozorafilter.h"
#include "sources/utf8.h"
#include "model/modelstore.h"
#include "learn/sourcereader.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <vector>

namespace {

constexpr std::int16_t kLimit = 32767;
constexpr qsizetype kChunk = qsizetype(1) << 18;  // the reader's buffer
constexpr int kSummaryRounds = 30;
constexpr double kUtf8Target = 1.10;
constexpr double kNotationTarget = 1.5;
constexpr double kJudgedTarget = 1.05;
constexpr qsizetype kLargeBytes = qsizetype(16) << 20;
constexpr qsizetype kStoppedBytes = qsizetype(18) << 20;
constexpr int kLargeRounds = 5;

struct Texts {
    QByteArray cp932;
    QByteArray utf8;
    QByteArray aozora;  // code page 932, with the notation
    QByteArray largeCp932; // the corpus repeated to 16 MB
    QByteArray largeEucJp;
    QByteArray stopped;    // the corpus repeated to 18 MB
};

QByteArray repeatedTo(const QByteArray &bytes, qsizetype size)
{
    if (bytes.isEmpty())
        return QByteArray();
    QByteArray out = bytes.repeated(size / bytes.size() + 1);
    out.truncate(size);
    return out;
}

// The corpus as an Aozora Bunko file: a title block with the legend, a
// ruby after every 30th character, an indent note at the start of every
// fifth line, a page-break note on a line of its own after every 50th, and
// a colophon.
QByteArray asAozoraFile(const QString &text)
{
    QString out = QStringLiteral("コーパス\r\n作者\r\n\r\n"
                                 "-------------------------------------------------------\r\n"
                                 "【テキスト中に現れる記号について】\r\n\r\n《》：ルビ\r\n（例）漢字《かんじ》\r\n\r\n"
                                 "［＃］：入力者注\r\n"
                                 "-------------------------------------------------------\r\n\r\n");
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    for (qsizetype n = 0; n < lines.size(); ++n) {
        if (n % 5 == 0)
            out += QStringLiteral("［＃３字下げ］");
        const QString &line = lines.at(n);
        for (qsizetype i = 0; i < line.size(); i += 30)
            out += line.mid(i, 30) + (i + 30 < line.size() ? QStringLiteral("《るび》") : QString());
        out += QStringLiteral("\r\n");
        if (n % 50 == 49)
            out += QStringLiteral("［＃改ページ］\r\n");
    }
    out += QStringLiteral("\r\n底本：「コーパス」\r\n入力：誰か\r\n");
    return Cp932::encode(out);
}

const Texts &texts()
{
    static const Texts t = [] {
        Texts made;
        QFile file(bench::corpusPath());
        if (file.open(QIODevice::ReadOnly))
            made.cp932 = file.readAll();
        const QString text = Cp932::decode(made.cp932);
        made.utf8 = text.toUtf8();
        made.aozora = asAozoraFile(text);
        made.largeCp932 = repeatedTo(made.cp932, kLargeBytes);
        QStringEncoder euc("EUC-JP");
        made.largeEucJp = repeatedTo(euc.encode(text), kLargeBytes);
        made.stopped = repeatedTo(made.cp932, kStoppedBytes);
        return made;
    }();
    return t;
}

// Decodes `bytes` as the reader does, a buffer at a time.
template <typename Decode>
qsizetype decodeInChunks(const QByteArray &bytes, Decode &&decode)
{
    QString out;
    out.reserve(kChunk);
    qsizetype chars = 0;
    qsizetype from = 0;
    while (from < bytes.size()) {
        const qsizetype n = std::min(kChunk, bytes.size() - from);
        out.clear();
        const qsizetype used = decode(QByteArrayView(bytes.constData() + from, n), out, from + n == bytes.size());
        chars += out.size();
        from += std::max<qsizetype>(used, 1);
    }
    return chars;
}

qsizetype decodeCp932()
{
    return decodeInChunks(texts().cp932, [](QByteArrayView b, QString &out, bool final) {
        return Cp932::decodeAppend(b, out, final);
    });
}

qsizetype decodeUtf8()
{
    return decodeInChunks(texts().utf8, [](QByteArrayView b, QString &out, bool final) {
        return utf8DecodeAppend(b, out, final);
    });
}

enum class Case { Cp932, Cp932Notation, Utf8, Utf8Notation, AozoraNotation, Count };
const char *const kCaseNames[] = {
    "code page 932", "code page 932, notation taken out", "UTF-8 (judged)", "UTF-8 (judged), notation taken out",
    "Aozora-style file, notation taken out",
};

qint64 learn(Case c)
{
    const Texts &t = texts();
    QByteArray bytes = c == Case::Utf8 || c == Case::Utf8Notation ? t.utf8
                       : c == Case::AozoraNotation                ? t.aozora
                                                                  : t.cp932;
    const SourceEncoding encoding = c == Case::Cp932 || c == Case::Cp932Notation ? SourceEncoding::Cp932
                                                                                 : SourceEncoding::Auto;
    const SourceFilter filter = c == Case::Cp932 || c == Case::Utf8 ? SourceFilter::None : SourceFilter::AozoraNotation;
    ModelStore model;
    model.setOrderAndLimits(2, kLimit, kLimit);
    model.InitSource();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    LearnSource(model, buffer, QStringLiteral("corpus"), nullptr, encoding, filter);
    return model.gTotal;
}

// The file that holds `bytes`, written once into a temporary folder: the
// large sources are read from files, as users learn them.
QString largeFile(const QByteArray &bytes)
{
    static QTemporaryDir folder;
    const QString path = folder.filePath(QString::number(qHash(bytes.first(4096)) ^ bytes.size()) + QStringLiteral(".txt"));
    if (!QFile::exists(path)) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            std::fprintf(stderr, "error: cannot write %s\n", qPrintable(path));
            std::exit(2);
        }
    }
    return path;
}

enum class Large { Cp932Asked, Cp932Judged, EucJpAsked, EucJpJudged, Count };
const char *const kLargeNames[] = {
    "16 MB file, code page 932, asked for", "16 MB file, code page 932, judged", "16 MB file, EUC-JP, asked for",
    "16 MB file, EUC-JP, judged",
};

qint64 learnLarge(Large c)
{
    const Texts &t = texts();
    const QByteArray &bytes = c == Large::Cp932Asked || c == Large::Cp932Judged ? t.largeCp932 : t.largeEucJp;
    const SourceEncoding encoding = c == Large::Cp932Asked   ? SourceEncoding::Cp932
                                    : c == Large::EucJpAsked ? SourceEncoding::EucJp
                                                             : SourceEncoding::Auto;
    ModelStore model;
    model.setOrderAndLimits(2, kLimit, kLimit);
    model.InitSource();
    LearnSource(model, largeFile(bytes), nullptr, encoding);
    return model.gTotal;
}

// A buffer that counts the bytes read from it.
class CountingBuffer : public QBuffer {
public:
    using QBuffer::QBuffer;
    qint64 bytesRead = 0;

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 got = QBuffer::readData(data, maxSize);
        bytesRead += std::max<qint64>(got, 0);
        return got;
    }
};

// The bytes read of the 18 MB source when learning stops at the kinds
// limit (1200 kinds at order 2 are reached in the corpus's first megabyte).
qint64 bytesReadWhenLearningStops(SourceEncoding encoding)
{
    QByteArray bytes = texts().stopped;
    ModelStore model;
    model.setOrderAndLimits(2, kLimit, 1200);
    model.InitSource();
    CountingBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    LearnSource(model, buffer, QStringLiteral("stopped"), nullptr, encoding);
    return buffer.bytesRead;
}

void BM_DecodeCp932(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(decodeCp932());
    state.SetBytesProcessed(state.iterations() * texts().cp932.size());
}
BENCHMARK(BM_DecodeCp932)->Unit(benchmark::kMillisecond);

void BM_DecodeUtf8(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(decodeUtf8());
    state.SetBytesProcessed(state.iterations() * texts().utf8.size());
}
BENCHMARK(BM_DecodeUtf8)->Unit(benchmark::kMillisecond);

void BM_LearnSource(benchmark::State &state)
{
    const Case c = Case(state.range(0));
    state.SetLabel(kCaseNames[state.range(0)]);
    qint64 total = 0;
    for (auto _ : state)
        total = learn(c);
    state.counters["chars"] = double(total);
}
BENCHMARK(BM_LearnSource)->DenseRange(0, int(Case::Count) - 1)->Unit(benchmark::kMillisecond);

void BM_LearnLarge(benchmark::State &state)
{
    state.SetLabel(kLargeNames[state.range(0)]);
    qint64 total = 0;
    for (auto _ : state)
        total = learnLarge(Large(state.range(0)));
    state.counters["chars"] = double(total);
}
BENCHMARK(BM_LearnLarge)->DenseRange(0, int(Large::Count) - 1)->Unit(benchmark::kMillisecond);

void printSummary()
{
    // Fastest of interleaved rounds: the machine is shared.
    double cp932 = 1e9, utf8 = 1e9;
    std::vector<double> learned(std::size_t(Case::Count), 1e9);
    for (int round = 0; round < kSummaryRounds; ++round) {
        cp932 = std::min(cp932, bench::secondsOf([] { decodeCp932(); }));
        utf8 = std::min(utf8, bench::secondsOf([] { decodeUtf8(); }));
        for (int c = 0; c < int(Case::Count); ++c)
            learned[std::size_t(c)] = std::min(learned[std::size_t(c)], bench::secondsOf([c] { learn(Case(c)); }));
    }
    std::printf("\nFastest of %d interleaved rounds:\n", kSummaryRounds);
    std::printf("  decoding, code page 932:  %8.2f ms\n", cp932 * 1e3);
    std::printf("  decoding, UTF-8:          %8.2f ms\n", utf8 * 1e3);
    for (int c = 0; c < int(Case::Count); ++c)
        std::printf("  LearnSource, %-40s %8.2f ms\n", kCaseNames[c], learned[std::size_t(c)] * 1e3);
    const double utf8Ratio = utf8 / cp932;
    const double cp932Notation = learned[std::size_t(Case::Cp932Notation)] / learned[std::size_t(Case::Cp932)];
    const double utf8Notation = learned[std::size_t(Case::Utf8Notation)] / learned[std::size_t(Case::Utf8)];
    const double aozora = learned[std::size_t(Case::AozoraNotation)] / learned[std::size_t(Case::Cp932)];
    std::printf("\nRatios:\n");
    std::printf("  UTF-8 decoding / code page 932 decoding:              %.3f (target at most %.2f: %s)\n", utf8Ratio,
                kUtf8Target, bench::verdict(utf8Ratio <= kUtf8Target));
    std::printf("  learning UTF-8 (judged) / code page 932:              %.3f\n",
                learned[std::size_t(Case::Utf8)] / learned[std::size_t(Case::Cp932)]);
    std::printf("  notation taken out / left in, code page 932:          %.3f (target at most %.1f: %s)\n",
                cp932Notation, kNotationTarget, bench::verdict(cp932Notation <= kNotationTarget));
    std::printf("  notation taken out / left in, UTF-8:                  %.3f (target at most %.1f: %s)\n",
                utf8Notation, kNotationTarget, bench::verdict(utf8Notation <= kNotationTarget));
    std::printf("  Aozora-style file taken out / corpus left in:         %.3f\n", aozora);

    std::vector<double> large(std::size_t(Large::Count), 1e9);
    for (int round = 0; round < kLargeRounds; ++round) {
        for (int c = 0; c < int(Large::Count); ++c)
            large[std::size_t(c)] = std::min(large[std::size_t(c)], bench::secondsOf([c] { learnLarge(Large(c)); }));
    }
    std::printf("\nThe judge on a large source, fastest of %d interleaved rounds:\n", kLargeRounds);
    for (int c = 0; c < int(Large::Count); ++c)
        std::printf("  LearnSource, %-40s %8.2f ms\n", kLargeNames[c], large[std::size_t(c)] * 1e3);
    const double cp932Judged = large[std::size_t(Large::Cp932Judged)] / large[std::size_t(Large::Cp932Asked)];
    const double eucJudged = large[std::size_t(Large::EucJpJudged)] / large[std::size_t(Large::EucJpAsked)];
    std::printf("  judged / asked for, code page 932:                    %.3f (target at most %.2f: %s)\n",
                cp932Judged, kJudgedTarget, bench::verdict(cp932Judged <= kJudgedTarget));
    std::printf("  judged / asked for, EUC-JP:                           %.3f (target at most %.2f: %s)\n",
                eucJudged, kJudgedTarget, bench::verdict(eucJudged <= kJudgedTarget));
    std::printf("  bytes read of 18 MB when learning stops at a limit: judged %.2f MB, asked for %.2f MB\n",
                double(bytesReadWhenLearningStops(SourceEncoding::Auto)) / (1 << 20),
                double(bytesReadWhenLearningStops(SourceEncoding::Cp932)) / (1 << 20));
}

} // namespace

int main(int argc, char **argv)
{
    const bool noSummary = bench::takeFlag(argc, argv, "--no-summary");
    const bool summaryOnly = bench::takeFlag(argc, argv, "--summary-only");
    if (!bench::listingOnly(argc, argv))
        bench::requireCorpus();
    benchmark::Initialize(&argc, argv);
    if (!summaryOnly)
        benchmark::RunSpecifiedBenchmarks();
    if (!noSummary && !bench::listingOnly(argc, argv))
        printSummary();
    benchmark::Shutdown();
    return 0;
}
