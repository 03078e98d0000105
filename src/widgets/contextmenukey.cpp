/*
 * Turns a Shift+F10 key press into a context menu event for the focused widget and swallows the
 * key, even when no enabled widget has the focus.
 */
#include "widgets/contextmenukey.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QWidget>

bool ContextMenuKey::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return QObject::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    // The keypad flag is ignored, but Shift must be the only other modifier: Ctrl+Shift+F10 passes
    // through.
    if (key->key() != Qt::Key_F10 || (key->modifiers() & ~Qt::KeypadModifier) != Qt::ShiftModifier)
        return QObject::eventFilter(watched, event);
    QWidget *focused = QApplication::focusWidget();
    if (!focused || !focused->isEnabled())
        return true;
    const QPoint at = focused->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
    QContextMenuEvent menu(QContextMenuEvent::Keyboard, at, focused->mapToGlobal(at), key->modifiers());
    QApplication::sendEvent(focused, &menu);
    return true;
}
