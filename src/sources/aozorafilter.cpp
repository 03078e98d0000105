#include "sources/aozorafilter.h"

#include "sources/aozoragaiji.h"

#include <algorithm>

namespace {

constexpr char16_t kRubyOpen = u'《';
constexpr char16_t kRubyClose = u'》';
constexpr char16_t kRubyBase = u'｜';
constexpr char16_t kNoteOpen = u'［';
constexpr char16_t kNoteClose = u'］';
constexpr char16_t kNoteMark = u'＃';
constexpr char16_t kGaijiMark = u'※';

// How much of a text's start may be the title block before its legend.
constexpr qsizetype kTitleLines = 100;
constexpr qsizetype kTitleChars = qsizetype(1) << 14;
// How long the legend may be.
constexpr qsizetype kLegendLines = 300;
constexpr qsizetype kLegendChars = qsizetype(1) << 16;
constexpr qsizetype kHyphensAtLeast = 10;
// How long a note may be, and how far before the end of a piece of a long
// line notation may begin and still be taken out whole.
constexpr qsizetype kMarkReach = 1024;

const QString kLegendTitle = QStringLiteral("【テキスト中に現れる記号について】");
const QString kBodyEnd = QStringLiteral("本文終わり");
const QString kColophon = QStringLiteral("底本：");
const QString kTranslationColophon = QStringLiteral("翻訳の底本：");
// The colophon's closing line says that the file was made by 青空文庫
// ("このファイルは、インターネットの図書館、青空文庫（…）で作られました。…").
const QString kColophonCloseFile = QStringLiteral("ファイルは");
const QString kColophonCloseMaker = QStringLiteral("青空文庫");
const QString kColophonCloseVerb = QStringLiteral("で作られました");
// More than the title block and colophon of a work take (in 5,870 works of
// Aozora Bunko, at most 4,311 characters).
constexpr qint64 kFramesAtMost = qint64(1) << 14;
// How many blank lines the body may end with before a colophon; more are
// given on.
constexpr qsizetype kBlankLines = 1000;
constexpr qsizetype kBlankChars = qsizetype(1) << 14;
// What may follow the quotation that a note begins with (the text the note
// is about) in the notes' grammar: a particle, a reading mark, another
// quotation or the join of two parts of a character.
constexpr char16_t kQuotationFollowers[] = u"にはのをがとでかもや、「＋（";

bool isHyphenLine(QStringView line)
{
    const QStringView t = line.trimmed();
    if (t.size() < kHyphensAtLeast)
        return false;
    for (QChar c : t) {
        if (c != u'-')
            return false;
    }
    return true;
}

bool isColophonStart(QStringView line)
{
    return line.startsWith(kColophon) || line.startsWith(kTranslationColophon);
}

bool isColophonClose(QStringView line)
{
    // The body's lines are tested too: first for one character of the
    // maker's name, which is found fastest.
    return line.contains(kColophonCloseMaker.back()) && line.contains(kColophonCloseMaker)
           && line.contains(kColophonCloseVerb) && line.contains(kColophonCloseFile);
}

bool isBlank(QStringView line)
{
    return std::all_of(line.begin(), line.end(), [](QChar c) { return c.isSpace(); });
}

bool followsQuotation(QStringView line, qsizetype at)
{
    if (at >= line.size())
        return false;
    const char16_t u = line[at].unicode();
    return std::find(std::begin(kQuotationFollowers), std::end(kQuotationFollowers) - 1, u)
           != std::end(kQuotationFollowers) - 1;
}

bool holdsNotation(QStringView line)
{
    for (QChar c : line) {
        const char16_t u = c.unicode();
        if (u == kRubyOpen || u == kRubyBase || u == kNoteOpen || u == kGaijiMark)
            return true;
    }
    return false;
}

} // namespace

void AozoraFilter::Marks::find(QStringView line)
{
    const qsizetype n = line.size();
    rubyClose.assign(std::size_t(n), -1);
    rubyBase.assign(std::size_t(n), false);
    qsizetype close = -1;
    bool rubyNext = false;
    for (qsizetype i = n - 1; i >= 0; --i) {
        const char16_t u = line[i].unicode();
        if (u == kRubyClose) {
            close = i;
        } else if (u == kRubyOpen) {
            rubyClose[std::size_t(i)] = close;
            rubyNext = close >= 0;
            close = -1;
        } else if (u == kRubyBase) {
            rubyBase[std::size_t(i)] = rubyNext;
            rubyNext = false;
        }
    }
}

qsizetype AozoraFilter::noteClose(QStringView line, qsizetype open)
{
    // Brackets within the note's quotations are text. The quotation that
    // the note begins with may hold a 」 of the text it is about: it ends
    // at the 」 after which the note goes on by its grammar. Without a
    // close that way, every 」 ends a quotation; without one that way
    // either, every bracket counts.
    enum class Quotations { ByGrammar, Balanced, None };
    const qsizetype last = std::min(line.size(), open + kMarkReach);
    const qsizetype leading = open + 2; // where the note's first quotation would open
    for (const Quotations quotations : {Quotations::ByGrammar, Quotations::Balanced, Quotations::None}) {
        int depth = 0;
        int quoted = 0;
        bool inLeading = false;
        for (qsizetype k = open; k < last; ++k) {
            const char16_t u = line[k].unicode();
            if (quotations != Quotations::None && u == u'「') {
                inLeading = inLeading || (k == leading && quotations == Quotations::ByGrammar);
                ++quoted;
            } else if (quotations != Quotations::None && u == u'」' && quoted > 0) {
                if (inLeading && quoted == 1 && !followsQuotation(line, k + 1))
                    continue;
                if (--quoted == 0)
                    inLeading = false;
            } else if (quoted == 0 && u == kNoteOpen) {
                ++depth;
            } else if (quoted == 0 && u == kNoteClose && --depth == 0) {
                return k;
            }
        }
    }
    return -1;
}

void AozoraFilter::feed(QStringView piece, bool lineEnds, Sink &sink)
{
    line_ += piece;
    if (lineEnds) {
        takeLine(line_, true, sink);
        line_.clear();
        return;
    }
    if (line_.size() < kLineReach)
        return;
    // A piece of a long line: what may begin notation near its end waits
    // for the rest.
    qsizetype cut = line_.size();
    for (qsizetype k = line_.size() - 1; k >= 0 && k >= line_.size() - kMarkReach; --k) {
        const char16_t u = line_[k].unicode();
        if (u == kRubyOpen || u == kRubyBase || u == kNoteOpen || u == kGaijiMark)
            cut = k;
    }
    if (cut == 0)
        cut = line_.size();
    QString rest = line_.sliced(cut);
    line_.truncate(cut);
    takeLine(line_, false, sink);
    line_ = std::move(rest);
}

void AozoraFilter::finish(Sink &sink)
{
    if (!line_.isEmpty()) {
        takeLine(line_, false, sink);
        line_.clear();
    }
    if (stage_ == Stage::Title || stage_ == Stage::Legend) {
        // After a colophon, what no work claimed is the colophon's.
        if (afterColophon_)
            dropHeld();
        else
            release(sink);
    }
    if (stage_ == Stage::Body)
        giveBlankLines(sink);
}

qint64 AozoraFilter::takenOutCharacters() const
{
    qint64 held = blankText_.size() + qint64(blankLengths_.size());
    for (const Line &line : held_)
        held += line.text.size() + (line.ends ? 1 : 0);
    return fed_ - given_ - held;
}

bool AozoraFilter::tookMost() const
{
    const qint64 frames = takenOutCharacters() - takenOutOfBody_;
    return frames > kFramesAtMost && frames > fedCharacters() / 2;
}

QString AozoraFilter::clean(QStringView text)
{
    struct Collect : Sink {
        QString out;
        void text(QStringView t) override { out += t; }
        void lineEnd() override { out += u'\n'; }
    } collect;
    AozoraFilter filter;
    qsizetype from = 0;
    while (from < text.size()) {
        const qsizetype end = text.indexOf(u'\n', from);
        if (end < 0) {
            filter.feed(text.sliced(from), true, collect);
            break;
        }
        filter.feed(text.sliced(from, end - from), true, collect);
        from = end + 1;
    }
    filter.finish(collect);
    return collect.out;
}

void AozoraFilter::takeLine(QString &line, bool ends, Sink &sink)
{
    const bool continued = lineContinues_;
    lineContinues_ = !ends;
    fed_ += line.size() + (ends ? 1 : 0);
    switch (stage_) {
    case Stage::Colophon:
        if (!takeColophonLine(line, ends, continued))
            return;
        break;
    case Stage::Body:
        cleanLine(line, ends, continued, sink);
        // A colophon that no line began still ends with its closing line.
        if (stage_ == Stage::Body && ends && !continued && isColophonClose(line))
            beginTitle(true);
        return;
    case Stage::Title:
    case Stage::Legend:
        break;
    }
    if (!ends || continued) {
        held_.push_back(Line{line, ends, continued});
        leaveTitle(sink);
        return;
    }
    // Between two works: the blank lines after a colophon are its.
    if (afterColophon_ && !withinColophon_ && held_.empty() && isBlank(line))
        return;
    if (withinColophon_ && isColophonClose(line)) {
        beginTitle(true);
        return;
    }
    // A colophon before any legend: what is held is the body of a work
    // without a title block, or the colophon's.
    if (isColophonStart(line)) {
        held_.push_back(Line{line, ends, continued});
        leaveTitle(sink);
        return;
    }
    const bool hyphens = isHyphenLine(line);
    if (stage_ == Stage::Legend)
        legendSeen_ = legendSeen_ || line.contains(kLegendTitle);
    if (hyphens && stage_ == Stage::Legend && !legendSeen_ && withinColophon_) {
        // Within a colophon, a line of hyphens that closes no legend may
        // open the next one.
        dropHeld();
        titleLines_ = 0;
        stage_ = Stage::Title;
    }
    held_.push_back(Line{line, ends, continued});
    heldChars_ += line.size();
    if (hyphens && stage_ == Stage::Title) {
        stage_ = Stage::Legend;
        titleLines_ = qsizetype(held_.size());
        return;
    }
    if (hyphens && stage_ == Stage::Legend) {
        if (legendSeen_) {
            dropHeld();
            stage_ = Stage::Body;
            afterColophon_ = false;
            withinColophon_ = false;
            bodyBegins_ = true;
        } else {
            leaveTitle(sink);
        }
        return;
    }
    const bool tooLong = stage_ == Stage::Title
                             ? qsizetype(held_.size()) > kTitleLines || heldChars_ > kTitleChars
                             : qsizetype(held_.size()) - titleLines_ > kLegendLines || heldChars_ > kLegendChars;
    if (tooLong)
        leaveTitle(sink);
}

bool AozoraFilter::takeColophonLine(QStringView line, bool ends, bool continued)
{
    if (!ends || continued)
        return false;
    // The next work begins after the closing line, or with a legend.
    if (isColophonClose(line)) {
        beginTitle(true);
    } else if (isHyphenLine(line)) {
        beginTitle(true);
        withinColophon_ = true;
        return true;
    }
    return false;
}

void AozoraFilter::beginTitle(bool afterColophon)
{
    stage_ = Stage::Title;
    dropHeld();
    titleLines_ = 0;
    legendSeen_ = false;
    afterColophon_ = afterColophon;
    withinColophon_ = false;
    bodyBegins_ = false;
}

void AozoraFilter::release(Sink &sink)
{
    if (stage_ == Stage::Title || stage_ == Stage::Legend)
        stage_ = Stage::Body;
    afterColophon_ = false;
    withinColophon_ = false;
    std::vector<Line> held;
    held.swap(held_);
    heldChars_ = 0;
    for (const Line &line : held)
        cleanLine(line.text, line.ends, line.continued, sink);
}

// The lines held are no title block: within a colophon they are its,
// otherwise the text's.
void AozoraFilter::leaveTitle(Sink &sink)
{
    if (withinColophon_) {
        dropHeld();
        stage_ = Stage::Colophon;
        withinColophon_ = false;
        afterColophon_ = false;
        return;
    }
    release(sink);
}

void AozoraFilter::dropHeld()
{
    held_.clear();
    heldChars_ = 0;
}

void AozoraFilter::beginColophon()
{
    stage_ = Stage::Colophon;
    blankText_.clear();
    blankLengths_.clear();
}

void AozoraFilter::giveBlankLines(Sink &sink)
{
    qsizetype from = 0;
    for (const qsizetype length : blankLengths_) {
        if (length > 0)
            sink.text(QStringView(blankText_).sliced(from, length));
        sink.lineEnd();
        given_ += length + 1;
        from += length;
    }
    blankText_.clear();
    blankLengths_.clear();
}

// What stays of a line (`whole` when it is the whole line): a blank line
// is held, for it may end the body.
void AozoraFilter::give(QStringView text, bool ends, bool whole, Sink &sink)
{
    const bool blank = ends && whole && isBlank(text);
    if (bodyBegins_ && blank)
        return;
    bodyBegins_ = false;
    if (blank && qsizetype(blankLengths_.size()) < kBlankLines
        && blankText_.size() + text.size() <= kBlankChars) {
        blankText_ += text;
        blankLengths_.push_back(text.size());
        return;
    }
    giveBlankLines(sink);
    if (!text.isEmpty())
        sink.text(text);
    if (ends)
        sink.lineEnd();
    given_ += text.size() + (ends ? 1 : 0);
}

void AozoraFilter::cleanLine(QStringView line, bool ends, bool continued, Sink &sink)
{
    if (stage_ == Stage::Colophon)
        return;
    if (!continued && isColophonStart(line)) {
        beginColophon();
        return;
    }
    if (!holdsNotation(line)) {
        give(line, ends, !continued, sink);
        return;
    }
    marks_.find(line);
    cleaned_.clear();
    const qsizetype n = line.size();
    bool noteSeen = false;
    bool bodyEnds = false;
    qsizetype i = 0;
    while (i < n) {
        const char16_t u = line[i].unicode();
        qsizetype close = -1;
        if (u == kGaijiMark && i + 2 < n && line[i + 1] == kNoteOpen && line[i + 2] == kNoteMark
            && (close = noteClose(line, i + 1)) >= 0) {
            cleaned_ += AozoraGaiji::character(line.sliced(i + 3, close - i - 3));
            noteSeen = true;
            i = close + 1;
        } else if (u == kNoteOpen && i + 1 < n && line[i + 1] == kNoteMark && (close = noteClose(line, i)) >= 0) {
            if (line.sliced(i + 2, close - i - 2) == kBodyEnd) {
                bodyEnds = true;
                break;
            }
            noteSeen = true;
            i = close + 1;
        } else if (u == kRubyOpen && marks_.rubyClose[std::size_t(i)] >= 0) {
            i = marks_.rubyClose[std::size_t(i)] + 1;
        } else if (u == kRubyBase && marks_.rubyBase[std::size_t(i)]) {
            ++i;
        } else {
            cleaned_ += line[i];
            ++i;
        }
    }
    if (bodyEnds) {
        if (!cleaned_.isEmpty())
            give(cleaned_, true, !continued, sink);
        beginColophon();
        return;
    }
    // A line of notes alone goes with its line end.
    const bool notesAlone = cleaned_.isEmpty() && noteSeen && ends && !continued;
    takenOutOfBody_ += line.size() - cleaned_.size() + (notesAlone ? 1 : 0);
    if (!notesAlone)
        give(cleaned_, ends, !continued, sink);
}
