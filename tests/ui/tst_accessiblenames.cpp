// What a screen reader hears: every control of every window has an
// accessible name. A toolbar button is named by its tooltip, a box, list or
// grid by the caption of its label without the access-key mark, every other
// control by its own caption, a picture and a panel by what they show or
// hold. On Linux, Qt names an editable combo box by
// its text and tells its label through the label relation.
#include "mainwindowfixture.h"

#include "dialogs/frmoption.h"
#include "dialogs/frmview.h"
#include "dialogs/frmversion.h"
#include "dialogs/frmwait.h"

#include <QAccessible>
#include <QToolBar>

namespace {

// The roles of the controls a user works with or reads.
bool isControl(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::PushButton:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::List:
    case QAccessible::Table:
    case QAccessible::ProgressBar:
    case QAccessible::StaticText:
    case QAccessible::Grouping:
    case QAccessible::Graphic:
    case QAccessible::Border:
    case QAccessible::Pane:
        return true;
    default:
        return false;
    }
}

// "objectName=accessible name" for every control under `window`, in the
// order of the accessibility tree.
QStringList namesUnder(QAccessibleInterface *node)
{
    QStringList names;
    for (int i = 0; i < node->childCount(); ++i) {
        QAccessibleInterface *child = node->child(i);
        if (!child || child->state().invisible)
            continue;
        if (isControl(child->role())) {
            const QObject *object = child->object();
            names.append((object ? object->objectName() : QString()) + QLatin1Char('=')
                         + child->text(QAccessible::Name));
        }
        if (child->role() != QAccessible::ComboBox && child->role() != QAccessible::List
            && child->role() != QAccessible::Table)
            names += namesUnder(child);
    }
    return names;
}

QStringList unnamed(QWidget &window)
{
    QStringList missing;
    const QStringList names = namesUnder(QAccessible::queryAccessibleInterface(&window));
    for (const QString &entry : names) {
        if (entry.endsWith(QLatin1Char('=')))
            missing.append(entry);
    }
    return missing;
}

// The name a screen reader gives `w`: its accessible name, or for a combo
// box, whose name is its text, the name of its label.
QString nameOf(QWidget *w)
{
    QAccessibleInterface *node = QAccessible::queryAccessibleInterface(w);
    if (node->role() != QAccessible::ComboBox)
        return node->text(QAccessible::Name);
    const auto labels = node->relations(QAccessible::Label);
    return labels.isEmpty() ? QString() : labels.constFirst().first->text(QAccessible::Name);
}

} // namespace

class tst_AccessibleNames : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void mainWindow();
    void toolbarButtonsAreNamedByTheirTooltips();
    void dialogs();
    void boxesAreNamedByTheirLabels_data();
    void boxesAreNamedByTheirLabels();

private:
    std::unique_ptr<MainWindowFixture> f;
};

void tst_AccessibleNames::init()
{
    f = std::make_unique<MainWindowFixture>();
}

void tst_AccessibleNames::cleanup()
{
    f.reset();
    verifyNoWindowLeftVisible();
}

void tst_AccessibleNames::mainWindow()
{
    f->w->show();
    QVERIFY(QTest::qWaitForWindowExposed(f->w.get()));
    const QStringList missing = unnamed(*f->w);
    const QStringList all = namesUnder(QAccessible::queryAccessibleInterface(f->w.get()));
    f->w->close();
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char('\n'))));
    QVERIFY2(all.size() > 20, qPrintable(all.join(QLatin1Char('\n'))));
}

void tst_AccessibleNames::toolbarButtonsAreNamedByTheirTooltips()
{
    auto *toolbar = f->control<QToolBar>("tbrMain");
    int named = 0;
    for (int i = 1; i <= 10; ++i) {
        QAction *action = f->action(QStringLiteral("tbrMainButton%1").arg(i));
        if (action->toolTip().isEmpty() || action->isSeparator() || action->icon().isNull())
            continue;
        QCOMPARE(nameOf(toolbar->widgetForAction(action)), action->toolTip());
        ++named;
    }
    QCOMPARE(named, 7);
}

void tst_AccessibleNames::dialogs()
{
    frmOption option(f->w->model(), f->platform, f->w.get());
    frmView view(f->w->model(), f->w.get());
    frmWait wait(f->w.get());
    frmVersion version(f->w.get(), f->w.get());
    for (QWidget *dlg : std::initializer_list<QWidget *>{&option, &view, &wait, &version}) {
        dlg->show();
        QVERIFY(QTest::qWaitForWindowExposed(dlg));
        const QStringList missing = unnamed(*dlg);
        dlg->hide();
        QVERIFY2(missing.isEmpty(), qPrintable(dlg->objectName() + QLatin1Char('\n') + missing.join(QLatin1Char('\n'))));
    }
}

void tst_AccessibleNames::boxesAreNamedByTheirLabels_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("name");
    QTest::newRow("rtxtMain") << "frmMain" << "rtxtMain" << QStringLiteral("作成された文章(R):");
    QTest::newRow("lstRead") << "frmMain" << "lstRead" << QStringLiteral("読み込まれた元文章(T):");
    QTest::newRow("cboLen") << "frmMain" << "cboLen" << QStringLiteral("作成する文字数(L)");
    QTest::newRow("cboString") << "frmOption" << "cboString" << QStringLiteral("文字種類数上限(A):");
    QTest::newRow("cboStatue") << "frmOption" << "cboStatue" << QStringLiteral("状態数上限(S):");
    QTest::newRow("txtStatue") << "frmView" << "txtStatue" << QStringLiteral("状態(2文字)");
    QTest::newRow("grdView") << "frmView" << "grdView" << QStringLiteral("次に来る文字と確率:");
}

void tst_AccessibleNames::boxesAreNamedByTheirLabels()
{
    QFETCH(QString, window);
    QFETCH(QString, control);
    QFETCH(QString, name);
    frmOption option(f->w->model(), f->platform, f->w.get());
    frmView view(f->w->model(), f->w.get());
    QWidget *in = window == QLatin1String("frmOption") ? static_cast<QWidget *>(&option)
                  : window == QLatin1String("frmView") ? static_cast<QWidget *>(&view)
                                                       : f->w.get();
    auto *widget = in->findChild<QWidget *>(control);
    QVERIFY(widget);
    QCOMPARE(nameOf(widget), name);
    if (window == QLatin1String("frmView") && control == QLatin1String("txtStatue")) {
        // The label names the order, and so does the box.
        f->w->model().setOrderAndLimits(5, f->w->model().gStatueMax, f->w->model().gStringMax);
        frmView atOrder5(f->w->model(), f->w.get());
        QCOMPARE(nameOf(atOrder5.findChild<QWidget *>(control)), QStringLiteral("状態(5文字)"));
    }
}

QTEST_MAIN(tst_AccessibleNames)
#include "tst_accessiblenames.moc"
