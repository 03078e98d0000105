// Fuzzes learning, the walk and the state lookup with arbitrary bytes.
//
// The first three bytes choose the order (1 to 8), the limits, the
// encoding, whether Aozora Bunko's notation is taken out, and how the
// source is read (a sequential or a random-access device in memory, and how
// many bytes a read gives); the rest is the source. The encoding judged
// for a source learned to its end must be what the judge gives for the
// bytes whole and fed a byte at a time, and UTF-16 exactly where a plain
// reading of its rule finds it. It is learned twice
// (sources add up) by the program and by the plain model, which takes the
// whole text decoded at once and, with the notation taken out, cleaned
// whole; no character may be learned that is neither in the text nor named
// by one of its notes of a character. After each the two models
// must agree in full and the program's invariants hold; then a walk with the
// same numbers must agree too, the characters kept and the runs that the
// copies' index finds in the walk are checked (each in the source it names,
// and none longer in any source), and a few states are looked up. Any
// difference or broken invariant aborts.

#include "common/codepage.h"
#include "sources/aozorafilter.h"
#include "sources/aozoragaiji.h"
#include "sources/encodingjudge.h"
#include "sources/sourcedecoder.h"
#include "generate/generator.h"
#include "generate/randomsource.h"
#include "copies/copycheck.h"
#include "copies/copyindex.h"
#include "model/modelstore.h"
#include "learn/sourcereader.h"
#include "model/statelookup.h"
#include "support/memorydevice.h"
#include "support/plainmodel.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

struct Limits {
    std::int16_t states;
    std::int16_t kinds;
};

constexpr Limits kLimits[] = {{10, 10}, {10, 200}, {60, 10}, {32767, 32767}};

void check(const ModelStore &model, const char *where)
{
    const QString violation = model.invariantViolation();
    if (!violation.isEmpty()) {
        std::fprintf(stderr, "invariant broken after %s: %s\n", where, qPrintable(violation));
        std::abort();
    }
}

void agree(const QString &difference, const char *where)
{
    if (!difference.isEmpty()) {
        std::fprintf(stderr, "the plain model differs after %s: %s\n", where, qPrintable(difference));
        std::abort();
    }
}

// The characters learning reads from `bytes` in `encoding` (not Auto),
// decoded at once, without the byte-order mark of that encoding.
QString decoded(const QByteArray &bytes, SourceEncoding encoding)
{
    qsizetype mark = 0;
    QByteArrayView view(bytes);
    if (EncodingJudge::marked(view, &mark) == encoding)
        view = view.sliced(mark);
    SourceDecoder decoder(encoding);
    QString text;
    decoder.decodeAppend(view, text, true);
    return text;
}

// The encoding of a source without a byte-order mark by the rule of UTF-16
// read plainly, over the first 64 KB: valid in one byte order, without
// U+0000, its line ends at least half of the bytes CR and LF, more NUL
// bytes where that order puts ASCII's than elsewhere, and a NUL within the
// first kilobyte. Auto when it is not UTF-16.
SourceEncoding plainUtf16(QByteArrayView bytes)
{
    bytes = bytes.first(std::min(bytes.size(), EncodingJudge::kUtf16Reach));
    if (!bytes.first(std::min(bytes.size(), EncodingJudge::kNulReach)).contains('\0'))
        return SourceEncoding::Auto;
    const qsizetype lineEndBytes = bytes.count('\n') + bytes.count('\r');
    qsizetype nulAt[2] = {0, 0};
    for (qsizetype i = 0; i < bytes.size(); ++i)
        nulAt[i % 2] += bytes[i] == 0;
    for (const bool bigEndian : {false, true}) {
        QString units;
        for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
            const auto a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
            units += QChar(char16_t(bigEndian ? a << 8 | b : b << 8 | a));
        }
        bool valid = !units.contains(QChar(0));
        for (qsizetype k = 0; k < units.size() && valid; ++k) {
            if (units[k].isHighSurrogate() && k + 1 < units.size())
                valid = units[++k].isLowSurrogate();
            else
                valid = !units[k].isLowSurrogate();
        }
        const qsizetype lineEnds = units.count(u'\n') + units.count(u'\r');
        if (valid && 2 * lineEnds >= lineEndBytes && nulAt[bigEndian ? 0 : 1] > nulAt[bigEndian ? 1 : 0])
            return bigEndian ? SourceEncoding::Utf16Be : SourceEncoding::Utf16Le;
    }
    return SourceEncoding::Auto;
}

// Checks the encoding judged for `bytes` (no byte-order mark, learned to
// its end): judged from the start when a NUL stands in the first kilobyte,
// else from the first byte above 0x7F or escape; the same whole and fed a
// byte at a time; UTF-16 where the plain rule says.
void checkJudged(const QByteArray &bytes, SourceEncoding judged)
{
    const bool fromStart = bytes.first(std::min(bytes.size(), EncodingJudge::kNulReach)).contains('\0');
    qsizetype from = 0;
    while (!fromStart && from < bytes.size() && static_cast<unsigned char>(bytes[from]) < 0x80 && bytes[from] != '\x1B')
        ++from;
    SourceEncoding whole = SourceEncoding::Cp932;
    SourceEncoding byByte = SourceEncoding::Cp932;
    if (from < bytes.size()) {
        whole = EncodingJudge::judge(QByteArrayView(bytes).sliced(from), fromStart);
        EncodingJudge::Judge judge(fromStart);
        for (qsizetype i = from; i < bytes.size() && !judge.feed(QByteArrayView(bytes).sliced(i, 1)); ++i) {
        }
        byByte = judge.encoding();
    }
    const SourceEncoding utf16 = plainUtf16(bytes);
    const bool judgedUtf16 = judged == SourceEncoding::Utf16Le || judged == SourceEncoding::Utf16Be;
    if (judged != whole || judged != byByte || (utf16 != SourceEncoding::Auto ? judged != utf16 : judgedUtf16)) {
        std::fprintf(stderr, "judged %s, whole %s, a byte at a time %s, plain UTF-16 %s\n",
                     qPrintable(sourceEncodingName(judged)), qPrintable(sourceEncodingName(whole)),
                     qPrintable(sourceEncodingName(byByte)), qPrintable(sourceEncodingName(utf16)));
        std::abort();
    }
}

// The text with its notation taken out, as a whole: line ends first made
// line feeds.
QString cleaned(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    return AozoraFilter::clean(text);
}

// Every character that a note of a character (※［＃…］) in `text` could name.
QString namedCharacters(const QString &text)
{
    QString named;
    const QString open = QStringLiteral("※［＃");
    for (qsizetype at = text.indexOf(open); at >= 0; at = text.indexOf(open, at + 1)) {
        for (qsizetype close = text.indexOf(u'］', at); close >= 0 && close - at < 2048; close = text.indexOf(u'］', close + 1))
            named += AozoraGaiji::character(QStringView(text).sliced(at + open.size(), close - at - open.size()));
    }
    return named;
}

// The characters learning counts from `text`: its lines with a line feed
// after each, the last one too.
QString learnedCharacters(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    if (!text.isEmpty() && !text.endsWith(u'\n'))
        text += u'\n';
    return text;
}

// What learning kept of each source: what it learned of it, in order, the
// whole of it when it was learned to its end; and every run that the index
// finds in a text is where it says it is, each source found whole in itself.
void checkKept(const ModelStore &model, const QString &learned, const QList<LearnResult::Outcome> &outcomes,
               const GenerateResult &walk)
{
    const KeptText &kept = model.keptText();
    const CopyIndex index(kept);
    for (int k = 0; k < kept.sourceCount(); ++k) {
        const QStringView source = kept.source(k);
        if (!QStringView(learned).startsWith(source)
            || (outcomes.at(k) == LearnResult::Outcome::Completed && source.size() != learned.size())) {
            std::fprintf(stderr, "source %d kept %lld of %lld characters learned, or others\n", k,
                         static_cast<long long>(source.size()), static_cast<long long>(learned.size()));
            std::abort();
        }
        if (!source.isEmpty() && index.match(source).lengthAt(0) != source.size())
            std::abort();
    }
    QString text = walk.output;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const CopyMatches matches = index.match(text);
    // The automaton of the text finds the same runs, read in stretches of
    // a few characters on two threads.
    CopyCheckOptions pieces;
    pieces.threads = 2;
    pieces.stretch = 1 + qsizetype(text.size() % 5);
    const CopyCheck check = checkCopies(text, kept, pieces);
    if (check.outcome != CopyCheck::Outcome::Checked || check.matches.size() != matches.size())
        std::abort();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const CopyRun other = check.matches.runAt(i);
        if (other.length != matches.lengthAt(i)
            || (other.length > 0
                && kept.source(other.source).sliced(other.sourceOffset, other.length) != QStringView(text).sliced(i, other.length))) {
            std::fprintf(stderr, "the automaton's run at %lld differs from the index's\n", static_cast<long long>(i));
            std::abort();
        }
    }
    for (qsizetype i = 0; i < text.size(); ++i) {
        const CopyRun run = matches.runAt(i);
        if (run.length == 0)
            continue;
        if (run.source < 0 || run.source >= kept.sourceCount()
            || kept.source(run.source).sliced(run.sourceOffset, run.length) != QStringView(text).sliced(i, run.length)) {
            std::fprintf(stderr, "the copied run at %lld is not in the source it names\n", static_cast<long long>(i));
            std::abort();
        }
        // Each run at least as long as the one before it less one.
        if (i > 0 && run.length < matches.lengthAt(i - 1) - 1)
            std::abort();
    }
    // No run goes on: the run and the character after it are in no source
    // (checked at every fourth position, by a plain search).
    for (qsizetype i = 0; i < text.size(); i += 4) {
        const qsizetype longer = matches.lengthAt(i) + 1;
        if (i + longer > text.size())
            continue;
        const QStringView piece = QStringView(text).sliced(i, longer);
        for (int k = 0; k < kept.sourceCount(); ++k) {
            if (kept.source(k).indexOf(piece) >= 0) {
                std::fprintf(stderr, "the copied run at %lld goes on in source %d\n", static_cast<long long>(i), k);
                std::abort();
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 3)
        return 0;
    const int dim = 1 + data[0] % 8;
    const Limits limits = kLimits[data[1] % 4];
    const SourceEncoding encoding = SourceEncoding(data[2] & 7);
    const SourceFilter filter = data[2] & 0x40 ? SourceFilter::AozoraNotation : SourceFilter::None;
    const QByteArray bytes(reinterpret_cast<const char *>(data) + 3, qsizetype(size - 3));

    const bool sequential = data[2] & 0x80;
    const qint64 bytesPerRead = 1 + (data[1] >> 2);

    ModelStore model;
    model.setOrderAndLimits(dim, limits.states, limits.kinds);
    model.InitSource();
    QString learned; // what the last source learned, line ends as line feeds
    QList<LearnResult::Outcome> outcomes;
    PlainModel plain;
    plain.order = dim;
    plain.statueMax = limits.states;
    plain.stringMax = limits.kinds;
    plain.initSource();
    for (int source = 1; source <= 2; ++source) {
        MemoryDevice device(bytes, bytesPerRead, sequential);
        const LearnResult r = LearnSource(model, device, QStringLiteral("source.txt"), nullptr, encoding, filter);
        if (!r.recorded())
            std::abort(); // nothing here can fail to open or run out of memory
        check(model, "learning");
        qsizetype markLength = 0;
        if (encoding == SourceEncoding::Auto && EncodingJudge::marked(bytes, &markLength) == SourceEncoding::Auto
            && r.outcome == LearnResult::Outcome::Completed)
            checkJudged(bytes, r.encoding);
        const QString text = decoded(bytes, r.encoding);
        QString secondEntry;
        const PlainModel::Outcome outcome =
            plain.learn(filter == SourceFilter::AozoraNotation ? cleaned(text) : text, &secondEntry);
        agree(learnDifference(r, outcome, secondEntry), "learning");
        learned = learnedCharacters(filter == SourceFilter::AozoraNotation ? cleaned(text) : text);
        outcomes << r.outcome;
        agree(modelDifference(model, plain), "learning");
        if (filter == SourceFilter::AozoraNotation) {
            const QString named = namedCharacters(text);
            for (QChar ch : model.gStringList()) {
                if (ch != u'\n' && !text.contains(ch) && !named.contains(ch)) {
                    std::fprintf(stderr, "U+%04X learned without the notation is not in the text\n", ch.unicode());
                    std::abort();
                }
            }
        }
    }

    const bool lineBreaks = data[0] & 0x80;
    SeededRandom random(size);
    SeededRandom plainRandom(size);
    const GenerateResult walk = Generate(model, 300, lineBreaks, random);
    if (walk.steps > 300 || (!walk.failed && walk.steps != 300))
        std::abort();
    agree(walkDifference(walk, plain.generate(300, lineBreaks, plainRandom)), "the walk");
    checkKept(model, learned, outcomes, walk);

    // States made of the source's own characters, and the overrun one.
    const QString &kinds = model.gStringList();
    for (int k = 0; k < 8 && k < kinds.size(); ++k) {
        QString typed;
        for (int i = 0; i < dim; ++i)
            typed += kinds.at((k * 7 + i * 3) % kinds.size());
        const StateLookup lookup = LookupState(model, CharToDisp(typed));
        if (!lookup.matched)
            std::abort();
        for (const StateRow &row : lookup.rows) {
            if (row.count <= 0 || row.count > lookup.occurrences)
                std::abort();
            NextStateText(model, CharToDisp(typed), row.mark);
        }
    }
    check(model, "the walk and the lookups");
    return 0;
}
