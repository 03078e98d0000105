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
    void controls_data();
    void controls();
    void titleFontIsBoldJapanese();
    void titleIsMainWindowCaptionAtEveryOpening();
    void titleFollowsCaptionWhenShownAgain();
    void okCloses();

private:
    int px(int twips) const { return qRound(twips * qreal(mainWindow_->logicalDpiX()) / 1440); }
    int py(int twips) const { return qRound(twips * qreal(mainWindow_->logicalDpiY()) / 1440); }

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
    QCOMPARE(dlg.minimumSize(), QSize(px(4545), py(1575)));
    QCOMPARE(dlg.maximumSize(), dlg.minimumSize());
    QVERIFY(!(dlg.windowFlags() & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(dlg.windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(!dlg.windowIcon().isNull());
    QCOMPARE(dlg.parentWidget(), mainWindow_.get());
}

void tst_FrmVersion::controls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");   // empty for the picture
    QTest::addColumn<QRect>("twips");    // a width of -1: sized to its text

    QTest::newRow("Image1") << "Image1" << "" << QRect(240, 240, 480, 480);
    QTest::newRow("lblAppTitle") << "lblAppTitle" << "Tobelu" << QRect(960, 240, -1, -1);
    QTest::newRow("lblVersion") << "lblVersion" << "Ver1.20" << QRect(3840, 300, -1, -1);
    QTest::newRow("lblAuthor") << "lblAuthor" << "作者: Tobelu 開発チーム" << QRect(960, 600, -1, -1);
    QTest::newRow("lblInfo") << "lblInfo" << "このｿﾌﾄはﾌﾘｰｳｪｱです。" << QRect(960, 1140, -1, -1);
    QTest::newRow("cmdOK") << "cmdOK" << "了解" << QRect(3240, 960, 1215, 495);
}

void tst_FrmVersion::controls()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QRect, twips);

    frmVersion dlg(mainWindow_.get(), mainWindow_.get());
    QWidget *control = dlg.findChild<QWidget *>(name);
    QVERIFY(control);
    QCOMPARE(control->pos(), QPoint(px(twips.x()), py(twips.y())));
    if (twips.width() >= 0)
        QCOMPARE(control->size(), QSize(px(twips.width()), py(twips.height())));
    else
        QCOMPARE(control->size(), control->sizeHint());

    if (auto *label = qobject_cast<QLabel *>(control); label && text.isEmpty()) {
        QCOMPARE(label->pixmap().size(), QSize(32, 32));
    } else if (label) {
        QCOMPARE(label->text(), text);
        // Every label lies inside the client area.
        QVERIFY2(dlg.rect().contains(label->geometry()), qPrintable(name));
    } else {
        QCOMPARE(qobject_cast<QPushButton *>(control)->text(), text);
    }
}

void tst_FrmVersion::titleFontIsBoldJapanese()
{
    frmVersion dlg(mainWindow_.get(), mainWindow_.get());
    const QFont font = dlg.findChild<QLabel *>(QStringLiteral("lblAppTitle"))->font();
    QCOMPARE(font.pointSizeF(), 11.25);
    QVERIFY(font.bold());
    QCOMPARE(font.families().value(0), QStringLiteral("ＭＳ Ｐゴシック"));
    QVERIFY(font.families().contains(QStringLiteral("Noto Sans CJK JP")));
}

void tst_FrmVersion::titleIsMainWindowCaptionAtEveryOpening()
{
    const QStringList captions{QStringLiteral("Tobelu"), QStringLiteral("Tobelu"), QStringLiteral("Tobelu 2")};
    for (const QString &caption : captions) {
        mainWindow_->setWindowTitle(caption);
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
        d.show();
        d.findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
    });
    QCOMPARE(platform_->execDialog(dlg), int(QDialog::Accepted));
    QVERIFY(!dlg.isVisible());
}

QTEST_MAIN(tst_FrmVersion)
#include "tst_frmversion.moc"
