/*
 * Runs ShowHelp against a FakePlatform whose program folder is a fresh temporary directory, so no
 * real desktop or message box is involved. Each data row first builds a state on disk or in the
 * fake, then one call is made, and the fake's lists of messages and opened documents are compared
 * with what the row expects. The failure rows cover a missing page, a missing help folder and a
 * desktop that refuses, while the success rows vary only how the program folder is written.
 */
#include "shell/showhelp.h"
#include "support/fakeplatform.h"
#include "support/windowchecks.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

#include <memory>

class tst_ShowHelp : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void failureShowsCode_data();
    void failureShowsCode();
    void opensPageBesideProgram_data();
    void opensPageBesideProgram();

private:
    std::unique_ptr<QTemporaryDir> dir_;
    QString folder_;
    std::unique_ptr<FakePlatform> platform_;
    std::unique_ptr<QWidget> mainWindow_;
};

void tst_ShowHelp::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    folder_ = dir_->path();
    platform_ = std::make_unique<FakePlatform>();
    platform_->folder = folder_;
    mainWindow_ = std::make_unique<QWidget>();
    mainWindow_->setWindowTitle(QStringLiteral("Tobelu"));
}

void tst_ShowHelp::cleanup()
{
    // The main window goes before the check, so it can't itself be counted as a window left
    // behind.
    mainWindow_.reset();
    verifyNoWindowLeftVisible();
}

void tst_ShowHelp::failureShowsCode_data()
{
    QTest::addColumn<bool>("makeHelpFolder");
    QTest::addColumn<bool>("makePage");
    QTest::addColumn<bool>("desktopOpens");
    QTest::addColumn<QString>("expected");

    QTest::newRow("page_missing_in_help_folder_ret_2") << true << false << true
                                                       << QStringLiteral("ヘルプを表示できません。\r\nRet= 2");
    QTest::newRow("help_folder_missing_ret_3") << false << false << true
                                               << QStringLiteral("ヘルプを表示できません。\r\nRet= 3");
    QTest::newRow("desktop_refuses_ret_31") << true << true << false
                                            << QStringLiteral("ヘルプを表示できません。\r\nRet= 31");
}

void tst_ShowHelp::failureShowsCode()
{
    QFETCH(bool, makeHelpFolder);
    QFETCH(bool, makePage);
    QFETCH(bool, desktopOpens);
    QFETCH(QString, expected);

    if (makeHelpFolder)
        QVERIFY(QDir(folder_).mkdir(QStringLiteral("help")));
    // Opening for writing creates the file but not its folder, so a row that sets makePage must
    // also set makeHelpFolder.
    if (makePage) {
        QFile page(folder_ + QStringLiteral("/help/index.htm"));
        QVERIFY(page.open(QIODevice::WriteOnly));
    }
    platform_->openDocumentResult = desktopOpens;

    ShowHelp(*platform_, mainWindow_.get(), QStringLiteral("index.htm"));

    QCOMPARE(platform_->messageTexts(), QStringList{expected});
    QCOMPARE(platform_->messages.first().icon, Platform::Icon::Stop);
    QCOMPARE(platform_->messages.first().buttons, Platform::Buttons::Ok);
    // Only the refusing row gets as far as asking the desktop; the other two fail earlier, with
    // nothing opened.
    QCOMPARE(platform_->openedDocuments.size(), desktopOpens ? 0 : 1);
}

void tst_ShowHelp::opensPageBesideProgram_data()
{
    QTest::addColumn<QString>("folderSuffix");
    QTest::newRow("folder_without_separator") << "";
    QTest::newRow("folder_with_separator") << "/";
}

void tst_ShowHelp::opensPageBesideProgram()
{
    QFETCH(QString, folderSuffix);
    QVERIFY(QDir(folder_).mkdir(QStringLiteral("help")));
    const QString page = folder_ + QStringLiteral("/help/index.htm");
    QFile file(page);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // Replaces the folder set in init. With or without the trailing "/", the opened path must
    // match page, which has a single separator before "help".
    platform_->folder = folder_ + folderSuffix;

    ShowHelp(*platform_, mainWindow_.get(), QStringLiteral("index.htm"));

    QCOMPARE(platform_->openedDocuments, QStringList{page});
    QVERIFY(platform_->messages.isEmpty());
}

QTEST_MAIN(tst_ShowHelp)
#include "tst_showhelp.moc"
