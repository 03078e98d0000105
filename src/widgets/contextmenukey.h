#pragma once

#include <QObject>

// Shift+F10 opens the context menu of the widget that has the focus, at its
// text cursor, as the Menu key does: the usual key for it in text fields,
// which the toolkit gives only on some systems. Installed on the
// application, it serves every window of the program.
class ContextMenuKey : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
