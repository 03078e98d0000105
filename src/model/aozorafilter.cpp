/*
 * Strips the notation from a text that arrives in pieces, and passes what stays to a sink. feed()
 * gathers a line, takeLine() decides by stage whether to hold, clean or drop it, and cleanLine()
 * removes the marks. Lines at the start are held until the legend is found, which discards them,
 * or ruled out, which sends them through cleanLine() after all. The stage only moves forward, so a
 * filter serves one text, and finish() must come last or held lines are lost.
 */
#include "model/aozorafilter.h"

#include "model/aozoragaiji.h"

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

// Only marks that can begin notation count. A stray 》 or ］ means nothing without its opening mark,
// so such a line can pass unchanged.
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

// One pass from the end finds every partner. In "｜漢字《かん》" the 》 at 6 is given to the 《 at 3, which
// in turn marks the ｜ at 0. Each mark is used up by the nearest one before it, so in "｜a｜b《c》" the
// first ｜ stays as text.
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

// In "［＃「］」は大字］" the first pass skips the quoted bracket at 3 and returns 8. When a 「 is never
// closed, that pass finds nothing and the second one ignores quotations. The search covers
// kMarkReach characters, which bounds the work for an open bracket without a close.
qsizetype AozoraFilter::noteClose(QStringView line, qsizetype open)
{
    // Brackets within the note's quotations are text; without a close
    // that way, every bracket counts.
    const qsizetype last = std::min(line.size(), open + kMarkReach);
    for (const bool quotes : {true, false}) {
        int depth = 0;
        int quoted = 0;
        for (qsizetype k = open; k < last; ++k) {
            const char16_t u = line[k].unicode();
            if (quotes && u == u'「') {
                ++quoted;
            } else if (quotes && u == u'」' && quoted > 0) {
                --quoted;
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
    if (stage_ == Stage::Colophon)
        return;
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
    // Going backwards leaves cut at the earliest opening mark within reach. With 65536 characters
    // and marks at 65000 and 65500, the last 536 characters wait, so that a note split between two
    // pieces is still seen whole.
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
    release(sink);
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
            // A last line without a line feed is fed as ended, so "a" and "a" with a line feed
            // both give one line end.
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
    // Read before it is overwritten: it tells whether the previous call left this line unfinished.
    const bool continued = lineContinues_;
    lineContinues_ = !ends;
    switch (stage_) {
    case Stage::Colophon:
        return;
    case Stage::Body:
        cleanLine(line, ends, continued, sink);
        return;
    case Stage::Title:
    case Stage::Legend:
        break;
    }
    // A line that does not come whole cannot be tested for hyphens, so the search for a title
    // block ends here and everything held goes out as body.
    if (!ends || continued) {
        held_.push_back(Line{line, ends, continued});
        release(sink);
        return;
    }
    const bool hyphens = isHyphenLine(line);
    if (stage_ == Stage::Legend)
        legendSeen_ = legendSeen_ || line.contains(kLegendTitle);
    held_.push_back(Line{line, ends, continued});
    heldChars_ += line.size();
    if (hyphens && stage_ == Stage::Title) {
        stage_ = Stage::Legend;
        // The line of hyphens is already in held_ and counts here. If it is the fifth line, the
        // legend is given up at the 306th held line.
        titleLines_ = qsizetype(held_.size());
        return;
    }
    if (hyphens && stage_ == Stage::Legend) {
        if (legendSeen_) {
            held_.clear();
            stage_ = Stage::Body;
        } else {
            // Two lines of hyphens without the legend's title are ordinary text; both go out again
            // with the lines around them.
            release(sink);
        }
        return;
    }
    const bool tooLong = stage_ == Stage::Title
                             ? qsizetype(held_.size()) > kTitleLines || heldChars_ > kTitleChars
                             : qsizetype(held_.size()) - titleLines_ > kLegendLines || heldChars_ > kLegendChars;
    if (tooLong)
        release(sink);
}

void AozoraFilter::release(Sink &sink)
{
    // The stage changes before the held lines are cleaned, because one of them may set Colophon,
    // and a later change to Body would undo that. The swap empties held_, so a second call gives
    // nothing twice.
    if (stage_ == Stage::Title || stage_ == Stage::Legend)
        stage_ = Stage::Body;
    std::vector<Line> held;
    held.swap(held_);
    heldChars_ = 0;
    for (const Line &line : held)
        cleanLine(line.text, line.ends, line.continued, sink);
}

void AozoraFilter::cleanLine(QStringView line, bool ends, bool continued, Sink &sink)
{
    if (stage_ == Stage::Colophon)
        return;
    // A later piece of a long line may happen to begin with these words without being the start of
    // a line.
    if (!continued && (line.startsWith(kColophon) || line.startsWith(kTranslationColophon))) {
        stage_ = Stage::Colophon;
        return;
    }
    if (!holdsNotation(line)) {
        if (!line.isEmpty())
            sink.text(line);
        if (ends)
            sink.lineEnd();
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
            // The note's text begins after the three characters ※［＃. When it names no character,
            // an empty string is added and the note vanishes.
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
        stage_ = Stage::Colophon;
        // Text before the closing note still goes out and gets its line end here, since the rest
        // of the line is dropped.
        if (!cleaned_.isEmpty()) {
            sink.text(cleaned_);
            sink.lineEnd();
        }
        return;
    }
    // A line of notes alone goes with its line end.
    if (cleaned_.isEmpty() && noteSeen && ends && !continued)
        return;
    // A line emptied by ruby alone has noteSeen false and keeps its line end, as does the last
    // piece of a long line.
    if (!cleaned_.isEmpty())
        sink.text(cleaned_);
    if (ends)
        sink.lineEnd();
}
