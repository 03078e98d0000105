// Reading sources: decoding the corpus from code page 932 and from UTF-8,
// the same text, with the program's decoders; and LearnSource at order 2
// (both limits at 32767) on the corpus in code page 932 and in UTF-8, each
// with Aozora Bunko's notation left in and taken out, and on the corpus
// written with that notation, taken out.
//
// After the Google Benchmark table a summary times the cases side by side,
// fastest of interleaved runs each, and prints the ratios with their
// targets: UTF-8 decoding within 1.1 times code page 932 decoding, and
// learning with the notation taken out within 1.5 times learning without.
//
//   bench_read [--no-summary] [--summary-only] [Google Benchmark flags]
//   TOBELU_CORPUS=FILE picks another corpus (code page 932).

#include "benchsupport.h"

#include "model/aozorafilter.h"
#include "model/modelstore.h"
#include "model/sourcereader.h"

#include <benchmark/benchmark.h>

#include <QBuffer>

#include <vector>

namespace {

constexpr std::int16_t kLimit = 32767;
constexpr qsizetype kChunk = qsizetype(1) << 18;  // the reader's buffer
constexpr int kSummaryRounds = 30;
constexpr double kUtf8Target = 1.10;
constexpr double kNotationTarget = 1.5;

struct Texts {
    QByteArray cp932;
    QByteArray utf8;
    QByteArray aozora;  // code page 932, with the notation
};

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
