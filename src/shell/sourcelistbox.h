#pragma once

#include <QListWidget>
#include <QString>
#include <QStringList>

class QMimeData;

// What a drop on the source list brings to learn.
struct DroppedSources {
    // The dropped text; empty when there is none, or when it only names the
    // dropped files, one per line, as file managers add it beside them.
    QString text;
    // The dropped files, in the order of the drop: local paths, other
    // addresses as they were given.
    QStringList paths;
};

DroppedSources droppedSources(const QMimeData &data);

// The source list lstRead: it takes dropped text and files, always as a copy
// (a drag that offers no copy is refused), and reports the release of the right mouse button; it has no context menu of its own.
// What was dropped is reported after the drop has ended, so that the
// dragging program is not kept waiting while it is learned.
class SourceListBox : public QListWidget {
    Q_OBJECT

public:
    explicit SourceListBox(QWidget *parent = nullptr);

Q_SIGNALS:
    void sourcesDropped(const DroppedSources &sources);
    void rightButtonReleased(const QPoint &globalPosition);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
};
