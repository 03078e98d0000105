/*
 * Switches a form's widgets and menus on or off by walking down its tree, and carries the focus
 * across the lock. The focus is recorded before anything is disabled, because disabling a widget
 * takes its focus away, and is given back after enabling. Locks are not counted and earlier states
 * are not saved: one unlocking call enables everything the walk reaches.
 */
#include "dialogs/lockform.h"

#include <QAction>
#include <QFrame>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QWidget>

namespace {

// The control that had the focus when a window was last locked.
QPointer<QWidget> gFocusCtl;

// Panels and the central area hold controls; every other widget is a
// control of its own, whose inner parts follow it.
bool isContainer(const QWidget *widget)
{
    // The exact type is compared because controls derive from these classes too: a QLabel is a
    // QFrame, yet must not count as a panel.
    const QMetaObject *type = widget->metaObject();
    return type == &QWidget::staticMetaObject || type == &QFrame::staticMetaObject;
}

void setMenuEnabled(QMenu *menu, bool enable)
{
    menu->menuAction()->setEnabled(enable);
    const QList<QAction *> actions = menu->actions();
    for (QAction *action : actions) {
        if (QMenu *sub = action->menu())
            setMenuEnabled(sub, enable);
        else
            action->setEnabled(enable);
    }
}

void setControlsEnabled(QWidget *parent, bool enable)
{
    const QList<QWidget *> children = parent->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *child : children) {
        if (child->isWindow())
            continue;
        child->setEnabled(enable);
        if (auto *bar = qobject_cast<QMenuBar *>(child)) {
            const QList<QAction *> titles = bar->actions();
            for (QAction *title : titles) {
                if (QMenu *menu = title->menu())
                    setMenuEnabled(menu, enable);
                else
                    title->setEnabled(enable);
            }
        } else if (isContainer(child)) {
            setControlsEnabled(child, enable);
        }
    }
}

} // namespace

bool LockForm(QWidget *form, bool enable)
{
    if (!form)
        return true;
    if (!enable) {
        // When nothing in the form has the focus, the slot keeps the widget it held before.
        if (QWidget *focused = form->focusWidget())
            gFocusCtl = focused;
    }
    setControlsEnabled(form, enable);
    form->repaint();
    // The pointer turns null if the widget has been deleted. The window test matters because the
    // slot is shared, and another form may have been locked last.
    if (enable && gFocusCtl && gFocusCtl->window() == form && gFocusCtl->isEnabled()
        && gFocusCtl->focusPolicy() != Qt::NoFocus)
        gFocusCtl->setFocus(Qt::OtherFocusReason);
    return true;
}
