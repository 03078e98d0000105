/*
 * Checks how LockForm() turns the controls of a window off and on and what it does with the focus.
 * Each test works on a new LockableWindow, and controls() lists the objects the lock has to reach,
 * widgets and menu actions alike. Toolbar buttons and an owned dialog are checked apart, because
 * the lock must leave them alone. The two focus tests show the window first.
 */
#include "dialogs/lockform.h"
#include "support/windowchecks.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

#include <QTest>
#include <QToolBar>

#include <memory>

// A window with one control of each kind that the main window has.
struct LockableWindow {
    // Has to stay the first member: the others are initialised in the order of declaration with
    // parents from above, and the window, as their Qt ancestor, deletes them.
    QMainWindow window;
    QWidget *client = new QWidget(&window);
    QFrame *panel = new QFrame(client);
    QPushButton *button = new QPushButton(QStringLiteral("b"), panel);
    QPushButton *disabledButton = new QPushButton(QStringLiteral("d"), panel);
    QComboBox *combo = new QComboBox(panel);
    QLabel *label = new QLabel(QStringLiteral("l"), client);
    QToolBar *toolbar = new QToolBar(client);
    QAction *toolOn = toolbar->addAction(QStringLiteral("on"));
    QAction *toolOff = toolbar->addAction(QStringLiteral("off"));
    QMenu *menu = window.menuBar()->addMenu(QStringLiteral("m"));
    QAction *item = menu->addAction(QStringLiteral("i"));
    QAction *separator = menu->addSeparator();
    // A child of the window in ownership but a window of its own, so the lock must pass it by.
    QDialog *owned = new QDialog(&window);

    LockableWindow()
    {
        window.setCentralWidget(client);
        combo->setEditable(true);
        disabledButton->setEnabled(false);
        toolOff->setEnabled(false);
        panel->move(0, 40);
        combo->move(0, 40);
    }

    QList<QObject *> controls() const
    {
        return {panel, button, disabledButton, combo, label, toolbar, menu->menuAction(), item, separator};
    }
};

class tst_LockForm : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { w = std::make_unique<LockableWindow>(); }
    void cleanup();
    void lockDisablesEveryControlButNotToolbarButtonsOrOtherWindows();
    void unlockEnablesEveryControlAndGivesFocusBack();
    void unlockBeforeAnyLockMovesNoFocus();

private:
    static bool enabled(QObject *o)
    {
        // The list mixes actions and widgets; whatever is not an action has to be a widget for the
        // cast below to hold.
        if (auto *a = qobject_cast<QAction *>(o))
            return a->isEnabled();
        return static_cast<QWidget *>(o)->isEnabled();
    }
    std::unique_ptr<LockableWindow> w;
};

void tst_LockForm::cleanup()
{
    w.reset();
    verifyNoWindowLeftVisible();
}

void tst_LockForm::lockDisablesEveryControlButNotToolbarButtonsOrOtherWindows()
{
    QVERIFY(LockForm(&w->window, false));
    const QList<QObject *> controls = w->controls();
    for (QObject *o : controls)
        QVERIFY2(!enabled(o), o->metaObject()->className());
    QVERIFY(w->toolOn->isEnabled());
    QVERIFY(!w->toolOff->isEnabled());
    QVERIFY(w->owned->isEnabled());
}

void tst_LockForm::unlockEnablesEveryControlAndGivesFocusBack()
{
    w->window.show();
    w->combo->setFocus();
    QWidget *focused = w->window.focusWidget();
    QVERIFY(focused);
    LockForm(&w->window, false);
    // The focus must really have moved away, or its return after unlocking would prove nothing.
    QVERIFY(w->window.focusWidget() != focused);

    QVERIFY(LockForm(&w->window, true));
    const QList<QObject *> controls = w->controls();
    // This includes the button that was off before the lock: unlocking turns everything on and
    // does not restore earlier states.
    for (QObject *o : controls)
        QVERIFY2(enabled(o), o->metaObject()->className());
    QCOMPARE(w->window.focusWidget(), focused);
    QVERIFY(w->toolOn->isEnabled());
    QVERIFY(!w->toolOff->isEnabled());
    w->window.close();
}

void tst_LockForm::unlockBeforeAnyLockMovesNoFocus()
{
    w->window.show();
    w->button->setFocus();
    // With no lock before it there is no remembered focus, so the button keeps its own, while
    // disabled controls are still turned on.
    QVERIFY(LockForm(&w->window, true));
    QCOMPARE(w->window.focusWidget(), w->button);
    QVERIFY(w->disabledButton->isEnabled());
    w->window.close();
}

QTEST_MAIN(tst_LockForm)
#include "tst_lockform.moc"
