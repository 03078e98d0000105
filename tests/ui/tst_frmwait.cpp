/*
 * Tests frmWait, a modeless progress window with a message, a percentage, a bar and a cancel
 * button. init builds it on the heap under a main window and attaches a signal spy to
 * cancelClicked; cleanup relies on the destruction of the main window to take the dialog with it.
 * The dialog stays open when cancel is clicked and refuses Escape and close(), so some tests end
 * with it still visible.
 */
#include "dialogs/frmwait.h"
#include "support/windowchecks.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>

class tst_FrmWait : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void loadShowsCaptionOfMainWindowAndInitialTexts();
    void setPercent_data();
    void setPercent();
    void setTextReplacesMessage();
    void paintsOnlyAChangedPercentage();
    void cancelReportsEachClickAndKeepsDialogOpen();
    void escapeDoesNotClose();

private:
    QLabel *label(const char *name) const { return wait->findChild<QLabel *>(QLatin1String(name)); }

    std::unique_ptr<QWidget> mainWindow;
    // Not owned by this pointer: valid from init until cleanup destroys mainWindow.
    frmWait *wait = nullptr;
    std::unique_ptr<QSignalSpy> cancels;
};

void tst_FrmWait::init()
{
    mainWindow = std::make_unique<QWidget>();
    mainWindow->setWindowTitle(QStringLiteral("Tobelu"));
    wait = new frmWait(mainWindow.get());
    cancels = std::make_unique<QSignalSpy>(wait, &frmWait::cancelClicked);
}

void tst_FrmWait::cleanup()
{
    cancels.reset();
    mainWindow.reset();
    verifyNoWindowLeftVisible();
}

void tst_FrmWait::loadShowsCaptionOfMainWindowAndInitialTexts()
{
    QCOMPARE(wait->windowTitle(), QStringLiteral("Tobelu"));
    QCOMPARE(label("lblMes")->text(), QStringLiteral("Label1"));
    QCOMPARE(label("lblPercent")->text(), QStringLiteral("000%"));
    QCOMPARE(wait->findChild<QProgressBar *>("pbrPercent")->value(), 0);
    QCOMPARE(wait->findChild<QPushButton *>("cmdCancel")->text(), QStringLiteral("中止"));
    QVERIFY(!wait->isModal());
    QVERIFY(!(wait->windowFlags() & Qt::WindowCloseButtonHint));

    // A second dialog shows that the caption is read when a dialog is built. It lives on the stack
    // and goes before its parent does.
    mainWindow->setWindowTitle(QStringLiteral("changed"));
    frmWait second(mainWindow.get());
    QCOMPARE(second.windowTitle(), QStringLiteral("changed"));
}

void tst_FrmWait::setPercent_data()
{
    QTest::addColumn<int>("percent");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("bar");

    QTest::newRow("0_empty_bar") << 0 << QStringLiteral(" 0 %") << 0;
    QTest::newRow("40") << 40 << QStringLiteral(" 40 %") << 40;
    QTest::newRow("100_full_bar") << 100 << QStringLiteral(" 100 %") << 100;
    QTest::newRow("150_capped_at_100") << 150 << QStringLiteral(" 100 %") << 100;
}

void tst_FrmWait::setPercent()
{
    QFETCH(int, percent);
    QFETCH(QString, shown);
    QFETCH(int, bar);

    wait->show();
    // SetPercent writes the capped value back into its argument, so it needs a variable: 150 comes
    // back as 100.
    int value = percent;
    wait->SetPercent(value);
    QCOMPARE(label("lblPercent")->text(), shown);
    QCOMPARE(wait->findChild<QProgressBar *>("pbrPercent")->value(), bar);
    QCOMPARE(value, bar);
}

// Learning reports a percentage every few hundred bytes, mostly the one
// already shown: only a change is painted, and at once.
void tst_FrmWait::paintsOnlyAChangedPercentage()
{
    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint)
                ++paints;
            return false;
        }
    } counter;
    wait->show();
    QVERIFY(QTest::qWaitForWindowExposed(wait));
    QCoreApplication::processEvents();
    // Installed after pending events are handled, so the paints of the first showing are not
    // counted. Qt drops the filter when counter is destroyed at the end of the test.
    label("lblPercent")->installEventFilter(&counter);

    QList<int> painted;
    for (int percent : {5, 5, 5, 6, 6, 100, 150}) {
        wait->SetPercent(percent);
        // Read without going back to the event loop, so a paint that was merely scheduled would
        // not be counted yet.
        painted.append(counter.paints);
    }
    // The first 5 paints once and its repeats not at all, 6 and 100 add one each, and 150 is
    // capped to the 100 already shown.
    QCOMPARE(painted, (QList<int>{1, 1, 1, 2, 2, 3, 3}));
    QCOMPARE(label("lblPercent")->text(), QStringLiteral(" 100 %"));
    wait->hide();
}

void tst_FrmWait::setTextReplacesMessage()
{
    wait->SetText(QStringLiteral("文章を作成中です..."));
    QCOMPARE(label("lblMes")->text(), QStringLiteral("文章を作成中です..."));
}

void tst_FrmWait::cancelReportsEachClickAndKeepsDialogOpen()
{
    wait->show();
    auto *cancel = wait->findChild<QPushButton *>("cmdCancel");
    QTest::mouseClick(cancel, Qt::LeftButton);
    QCOMPARE(cancels->count(), 1);
    // Counts add up in the spy, so 2 means that the button still works after the first click.
    QTest::mouseClick(cancel, Qt::LeftButton);
    QCOMPARE(cancels->count(), 2);
    QVERIFY(wait->isVisible());
}

void tst_FrmWait::escapeDoesNotClose()
{
    wait->show();
    QTest::keyClick(wait, Qt::Key_Escape);
    QVERIFY(wait->isVisible());
    // close() returns false when the dialog refuses the close event; neither this nor Escape
    // counts as a cancel.
    QVERIFY(!wait->close());
    QVERIFY(wait->isVisible());
    QCOMPARE(cancels->count(), 0);
}

QTEST_MAIN(tst_FrmWait)
#include "tst_frmwait.moc"
