#include "shell/sourcelistbox.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMetaObject>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>

namespace {

bool usable(const QMimeData *data)
{
    return data && (data->hasText() || data->hasUrls());
}

// A drop is always taken as a copy: told "move", the dragging program would
// delete what was dragged from it. A drag that cannot be copied is refused.
bool acceptAsCopy(QDropEvent *event)
{
    if (!usable(event->mimeData()) || !(event->possibleActions() & Qt::CopyAction)) {
        event->ignore();
        return false;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    return true;
}

// True when `text` holds, line by line, exactly the names of `urls`.
bool textNamesOnlyTheUrls(const QString &text, const QList<QUrl> &urls)
{
    // Without this test, blank text dropped without files would match, zero names against zero
    // URLs, and be discarded.
    if (urls.isEmpty())
        return false;
    QStringList names;
    // A CR LF pair becomes two line feeds here; the empty line between them is skipped below, so
    // both line endings give the same names.
    const QStringList lines = QString(text).replace(QLatin1Char('\r'), QLatin1Char('\n')).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (!line.trimmed().isEmpty())
            names.append(line.trimmed());
    }
    if (names.size() != urls.size())
        return false;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QUrl &url = urls.at(i);
        if (names.at(i) != url.toString() && names.at(i) != url.toLocalFile()
            && names.at(i) != url.toDisplayString())
            return false;
    }
    return true;
}

} // namespace

DroppedSources droppedSources(const QMimeData &data)
{
    DroppedSources sources;
    const QList<QUrl> urls = data.hasUrls() ? data.urls() : QList<QUrl>();
    if (data.hasText() && !textNamesOnlyTheUrls(data.text(), urls))
        sources.text = data.text();
    for (const QUrl &url : urls)
        sources.paths.append(url.isLocalFile() ? url.toLocalFile() : url.toString());
    return sources;
}

SourceListBox::SourceListBox(QWidget *parent) : QListWidget(parent)
{
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DropOnly);
    setContextMenuPolicy(Qt::NoContextMenu);
    // Every entry is one line of the list's font: the list lays out
    // thousands of them without measuring each one.
    setUniformItemSizes(true);
}

void SourceListBox::dragEnterEvent(QDragEnterEvent *event)
{
    acceptAsCopy(event);
}

void SourceListBox::dragMoveEvent(QDragMoveEvent *event)
{
    acceptAsCopy(event);
}

void SourceListBox::dropEvent(QDropEvent *event)
{
    if (!acceptAsCopy(event))
        return;
    const DroppedSources sources = droppedSources(*event->mimeData());
    // The lambda holds its own copy of the sources, since the event and its mime data may be gone
    // when it runs. With `this` as the context, the call is dropped if the list is destroyed
    // first.
    QMetaObject::invokeMethod(
        this, [this, sources] { Q_EMIT sourcesDropped(sources); }, Qt::QueuedConnection);
}

void SourceListBox::mouseReleaseEvent(QMouseEvent *event)
{
    QListWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::RightButton)
        Q_EMIT rightButtonReleased(event->globalPosition().toPoint());
}
