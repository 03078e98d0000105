/*
 * Tests the version dialog frmVersion: its fixed frame, the placing of its controls, its title
 * label and its OK button. Each test builds its own dialogs on the stack, passing one window that
 * is never shown as both arguments, so a dialog is gone before cleanup destroys that window. The
 * title label is expected to follow the window's caption, which two tests change. Tests that run
 * the dialog through execDialog first queue a script in FakePlatform, which then acts on the open
 * dialog.
 */
#include "common/version.h"
#include "dialogs/frmversion.h"
#include "support/fakeplatform.h"
#include "support/windowchecks.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include <memory>

class tst_FrmVersion : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void windowIsFixedDialog();
    void controlsLieInsideAndApart();
    void titleFontIsBoldJapanese();
    void titleIsMainWindowCaptionAtEveryOpening();
    void titleFollowsCaptionWhenShownAgain();
    void okCloses();

private:
    std::unique_ptr<QWidget> mainWindow_;
    std::unique_ptr<FakePlatform> platform_;
};

void tst_FrmVersion::init()
{
    mainWindow_ = std::make_unique<QWidget>();
    mainWindow_->setWindowTitle(QStringLiteral("Tobelu"));
    platform_ = std::make_unique<FakePlatform>();
}

void tst_FrmVersion::cleanup()
{
    mainWindow_.reset();
    verifyNoWindowLeftVisible();
}

void tst_FrmVersion::windowIsFixedDialog()
{
    frmVersion dlg(mainWindow_.get(), mainWindow_.get());
    QCOMPARE(dlg.windowTitle(), QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報"));
    QVERIFY(!dlg.minimumSize().isEmpty());
    QCOMPARE(dlg.maximumSize(), dlg.minimumSize());
    QVERIFY(!(dlg.windowFlags() & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(dlg.windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(!dlg.windowIcon().isNull());
    QCOMPARE(dlg.parentWidget(), mainWindow_.get());
}

void tst_FrmVersion::controlsLieInsideAndApart()
{
    frmVersion dlg(mainWindow_.get(), mainWindow_.get());
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QCoreApplication::processEvents();

    const QStringList names{QStringLiteral("Image1"),   QStringLiteral("lblAppTitle"), QStringLiteral("lblVersion"),
                            QStringLiteral("lblAuthor"), QStringLiteral("lblInfo"),     QStringLiteral("cmdOK")};
    QList<QWidget *> controls;
    for (const QString &name : names) {
        QWidget *control = dlg.findChild<QWidget *>(name);
        QVERIFY2(control, qPrintable(name));
        QVERIFY2(control->isVisible(), qPrintable(name));
        // geometry() is relative to the parent widget, so the comparison with the dialog's own
        // rect() fits controls that are its direct children.
        QVERIFY2(dlg.rect().contains(control->geometry()),
                 qPrintable(QStringLiteral("%1 leaves the dialog").arg(name)));
        // A label shows the whole of its text.
        if (auto *label = qobject_cast<QLabel *>(control); label && label->pixmap().isNull())
            QCOMPARE(label->size(), label->sizeHint());
        controls.append(control);
    }
    // Starting b at a + 1 compares each pair once and no control with itself: six names give 15
    // pairs.
    for (int a = 0; a < controls.size(); ++a) {
        for (int b = a + 1; b < controls.size(); ++b)
            QVERIFY2(!controls.at(a)->geometry().intersects(controls.at(b)->geometry()),
                     qPrintable(names.at(a) + QLatin1String(" overlaps ") + names.at(b)));
    }

    QCOMPARE(dlg.findChild<QLabel *>(QStringLiteral("Image1"))->pixmap().size(), QSize(32, 32));
    QCOMPARE(dlg.findChild<QLabel *>(QStringLiteral("lblVersion"))->text(), Version::kText);
    QVERIFY(dlg.findChild<QPushButton *>(QStringLiteral("cmdOK"))->isDefault());
    dlg.hide();
}

void tst_FrmVersion::titleFontIsBoldJapanese()
{
    frmVersion dlg(mainWindow_.get(), mainWindow_.get());
    const QFont font = dlg.findChild<QLabel *>(QStringLiteral("lblAppTitle"))->font();
    QCOMPARE(font.pointSizeF(), 11.25);
    QVERIFY(font.bold());
    // value(0) yields an empty string for an empty list, so a font without families fails the
    // comparison instead of reading out of range.
    QCOMPARE(font.families().value(0), QStringLiteral("ＭＳ Ｐゴシック"));
    QVERIFY(font.families().contains(QStringLiteral("Noto Sans CJK JP")));
}

void tst_FrmVersion::titleIsMainWindowCaptionAtEveryOpening()
{
    // The repeated caption checks a second opening without a change, the third value an opening
    // after one.
    const QStringList captions{QStringLiteral("Tobelu"), QStringLiteral("Tobelu"), QStringLiteral("Tobelu 2")};
    for (const QString &caption : captions) {
        mainWindow_->setWindowTitle(caption);
        // Fresh on each pass: if the script did not run, shown stays empty and the comparison
        // below fails.
        QString shown;
        platform_->dialogScripts.enqueue([&shown](QDialog &d) {
            shown = d.findChild<QLabel *>(QStringLiteral("lblAppTitle"))->text();
        });
        frmVersion dlg(mainWindow_.get(), mainWindow_.get());
        platform_->execDialog(dlg);
        QCOMPARE(shown, caption);
    }
    QCOMPARE(platform_->dialogsShown, QStringList(3, QStringLiteral("frmVersion")));
}

void tst_FrmVersion::titleFollowsCaptionWhenShownAgain()
{
    frmVersion dlg(mainWindow_.get(), mainWindow_.get());
    QLabel *title = dlg.findChild<QLabel *>(QStringLiteral("lblAppTitle"));
    // Changed after the dialog is built, so a title read just once in the constructor would still
    // be Tobelu.
    mainWindow_->setWindowTitle(QStringLiteral("Tobelu - 別名"));
    dlg.show();
    QCOMPARE(title->text(), QStringLiteral("Tobelu - 別名"));
    QCOMPARE(title->size(), title->sizeHint());
    dlg.hide();
}

void tst_FrmVersion::okCloses()
{
    frmVersion dlg(mainWindow_.get(), mainWindow_.get());
    platform_->dialogScripts.enqueue([](QDialog &d) {
        // The script shows the dialog itself, so that the final check sees a visible dialog turned
        // hidden.
        d.show();
        d.findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
    });
    QCOMPARE(platform_->execDialog(dlg), int(QDialog::Accepted));
    QVERIFY(!dlg.isVisible());
}

QTEST_MAIN(tst_FrmVersion)
#include "tst_frmversion.moc"
