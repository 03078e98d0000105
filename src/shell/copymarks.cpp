#include "shell/copymarks.h"

#include <QPalette>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>

namespace {

// How much of the highlight colour goes into a mark's background.
constexpr double kHighlightShare = 0.35;
// The longest run is shown up to this many characters.
constexpr int kShownRun = 60;
// The property of a character format that makes it a mark, so that clear()
// finds the marks whatever else the format holds.
constexpr int kCopyMarkProperty = QTextFormat::UserProperty + 1;

const QString kNoCopies = QStringLiteral("元文章と同じ部分はありません。");
const QString kCopiesMarked = QStringLiteral("元文章と %1 文字以上同じ部分に色を付けました。");
const QString kNoLongCopies = QStringLiteral("元文章と %1 文字以上同じ部分はありません。");
const QString kLongestRun = QStringLiteral("最も長い部分 (%1 文字): %2");
const QString kRunSource = QStringLiteral("元文章: %1");
const QString kCopiesShare = QStringLiteral("%1 文字以上同じ部分の割合: %2%");

// A run as the message shows it: as it stands, but for its line ends,
// which would break the message's lines and are written (\n).
QString shownRun(QString run)
{
    return run.replace(QLatin1Char('\n'), QStringLiteral("(\\n)"));
}

} // namespace

QColor CopyMarks::background(const QPalette &palette)
{
    const QColor base = palette.color(QPalette::Active, QPalette::Base);
    const QColor highlight = palette.color(QPalette::Active, QPalette::Highlight);
    // Adding 0.5 rounds to the nearest whole, as int() cuts off: base 255 with highlight 0 gives
    // 166.25, so 166.
    auto mix = [](int b, int h) { return int(b * (1.0 - kHighlightShare) + h * kHighlightShare + 0.5); };
    return QColor(mix(base.red(), highlight.red()), mix(base.green(), highlight.green()),
                  mix(base.blue(), highlight.blue()));
}

void CopyMarks::mark(const QList<CopyStretch> &stretches)
{
    clear();
    if (stretches.isEmpty())
        return;
    QTextCharFormat format;
    format.setBackground(background(pane_.palette()));
    format.setProperty(kCopyMarkProperty, true);
    QTextDocument *document = pane_.document();
    changing_ = true;
    document->setUndoRedoEnabled(false);
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    for (const CopyStretch &s : stretches) {
        cursor.setPosition(int(s.start));
        cursor.setPosition(int(s.start + s.length), QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(format);
    }
    cursor.endEditBlock();
    changing_ = false;
    count_ = int(stretches.size());
}

void CopyMarks::clear()
{
    if (count_ == 0 || changing_)
        return;
    QTextDocument *document = pane_.document();
    // The marked stretches first: changing a format merges and splits the
    // fragments under an iterator. A marked line end is the format of the
    // block after it, which its fragments do not show.
    struct Marked {
        int start;
        int end;
        QTextCharFormat plain;
    };
    QList<Marked> marked;
    auto note = [&marked](int start, int end, QTextCharFormat format) {
        if (!format.hasProperty(kCopyMarkProperty))
            return;
        format.clearBackground();
        format.clearProperty(kCopyMarkProperty);
        marked.append({start, end, format});
    };
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (block.position() > 0)
            note(block.position() - 1, block.position(), block.charFormat());
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            note(fragment.position(), fragment.position() + fragment.length(), fragment.charFormat());
        }
    }
    changing_ = true;
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    for (const Marked &m : marked) {
        cursor.setPosition(m.start);
        cursor.setPosition(m.end, QTextCursor::KeepAnchor);
        cursor.setCharFormat(m.plain);
    }
    cursor.endEditBlock();
    document->setUndoRedoEnabled(true);
    changing_ = false;
    count_ = 0;
}

QString copiesReport(const CopyMatches &matches, const QString &text, const QStringList &entries)
{
    const CopyRun longest = matches.longest();
    if (longest.length == 0)
        return kNoCopies;
    QString run = text.mid(longest.start, longest.length);
    if (run.size() > kShownRun)
        run = run.left(kShownRun) + QStringLiteral("...");
    const QString entry = longest.source >= 0 && longest.source < entries.size()
                              ? entries.at(longest.source).trimmed()
                              : QString();
    const QString share = QString::number(matches.sharePercent(kMarkedCopyLength), 'f', 1);
    QStringList lines;
    lines << (longest.length >= kMarkedCopyLength ? kCopiesMarked : kNoLongCopies).arg(kMarkedCopyLength) << QString()
          << kLongestRun.arg(longest.length).arg(shownRun(run)) << kRunSource.arg(entry);
    if (longest.length >= kMarkedCopyLength)
        lines << kCopiesShare.arg(kMarkedCopyLength).arg(share);
    return lines.join(QStringLiteral("\r\n"));
}
