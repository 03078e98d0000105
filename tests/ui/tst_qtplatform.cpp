/*
 * Checks how file type lists become Qt name filters and how a chosen filter leads back to its
 * entry, how a file dialog takes a typed name, which folder the platform reports and how opening a
 * document is judged. The filter and dialog tests call free functions; the folder and opener tests
 * each build a QtPlatform. The opener test puts its own xdg-open script ahead on PATH, which the
 * whole process shares, and restores it before checking anything.
 */
#include "widgets/qtplatform.h"

#include "support/fixtures.h"
#include "support/windowchecks.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

class tst_QtPlatform : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs after each data row, so a dialog left open is reported for the row that left it.
    void cleanup() { verifyNoWindowLeftVisible(); }
    void fileTypeListBecomesNameFilters();
    void saveListEndsWithUtf8();
    void chosenEntryFromDialog_data();
    void chosenEntryFromDialog();
    void fileDialogTakesAMissingName_data();
    void fileDialogTakesAMissingName();
    void programFolderIsTheRealFolderOfTheProgram();
    void openerExitStatusDecides_data();
    void openerExitStatusDecides();
};

void tst_QtPlatform::fileTypeListBecomesNameFilters()
{
    const QStringList filters = qtNameFilters(kFileTypeList);
    // Each filter is the label followed by its pattern in parentheses. The first label already
    // ends in "(*.txt)", so the pattern appears twice.
    QCOMPARE(filters, QStringList({QStringLiteral("ﾃｷｽﾄﾌｧｲﾙ(*.txt) (*.txt)"), QStringLiteral("全てのﾌｧｲﾙ (*)")}));
    QCOMPARE(qtNameFilters(kModelFileTypeList), QStringList{QStringLiteral("Tobelu 学習データ (*.tbm) (*.tbm)")});
}

void tst_QtPlatform::saveListEndsWithUtf8()
{
    const QStringList filters = qtNameFilters(kSaveFileTypeList);
    QCOMPARE(filters, QStringList({QStringLiteral("ﾃｷｽﾄﾌｧｲﾙ(*.txt) (*.txt)"), QStringLiteral("全てのﾌｧｲﾙ (*)"),
                                   QStringLiteral("UTF-8 ﾃｷｽﾄ ﾌｧｲﾙ (*.txt) (*.txt)")}));
    // The enum values are the positions of the entries in the save list, so changing the order of
    // one without the other fails here.
    QCOMPARE(int(Platform::SaveType::Text), 0);
    QCOMPARE(int(Platform::SaveType::AllFiles), 1);
    QCOMPARE(int(Platform::SaveType::Utf8Text), 2);
}

void tst_QtPlatform::chosenEntryFromDialog_data()
{
    QTest::addColumn<QString>("selected");
    QTest::addColumn<int>("index");
    QTest::newRow("full_filter_text") << "ﾃｷｽﾄﾌｧｲﾙ(*.txt) (*.txt)" << 0;
    QTest::newRow("full_filter_utf8") << "UTF-8 ﾃｷｽﾄ ﾌｧｲﾙ (*.txt) (*.txt)" << 2;
    // Where the dialog hides the patterns it reports the label alone.
    QTest::newRow("label_text") << "ﾃｷｽﾄﾌｧｲﾙ(*.txt)" << 0;
    QTest::newRow("label_all_files") << "全てのﾌｧｲﾙ" << 1;
    // This label contains parentheses of its own, so it has to be matched whole; cutting at the
    // first "(" would lose part of it.
    QTest::newRow("label_utf8") << "UTF-8 ﾃｷｽﾄ ﾌｧｲﾙ (*.txt)" << 2;
    QTest::newRow("unknown_is_the_first") << "something else" << 0;
}

void tst_QtPlatform::chosenEntryFromDialog()
{
    QFETCH(QString, selected);
    QFETCH(int, index);
    QCOMPARE(qtNameFilterIndex(kSaveFileTypeList, selected), index);
}

void tst_QtPlatform::fileDialogTakesAMissingName_data()
{
    QTest::addColumn<bool>("open");
    QTest::newRow("open") << true;
    QTest::newRow("save") << false;
}

void tst_QtPlatform::fileDialogTakesAMissingName()
{
    QFETCH(bool, open);
    TempFiles files;
    const QString missing = files.path(QStringLiteral("missing.txt"));
    QFileDialog dialog;
    // Qt's own dialog is needed because the test looks up the name field among its child widgets.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    const QString types = open ? kFileTypeList : kSaveFileTypeList;
    setUpFileDialog(dialog, open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave, types, missing);
    QCOMPARE(dialog.nameFilters(), qtNameFilters(types));
    // The full filters are kept, but the selected one is reported as its label alone, the second
    // form that qtNameFilterIndex() accepts.
    QCOMPARE(dialog.selectedNameFilter(), QStringLiteral("ﾃｷｽﾄﾌｧｲﾙ(*.txt)"));
    QVERIFY(!dialog.testOption(QFileDialog::DontConfirmOverwrite));

    // Enter in the name field takes the name as typed, without a box of
    // the dialog's own (which the timer would close unanswered).
    dialog.open();
    // A message box with its own event loop would hold up the key click below. The timer still
    // fires inside that loop and closes the box, and the checks after the click then fail instead
    // of the test hanging.
    QTimer::singleShot(2000, &dialog, [] {
        if (QWidget *box = QApplication::activeModalWidget(); box && qobject_cast<QMessageBox *>(box))
            box->close();
    });
    auto *name = dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    QVERIFY(name);
    QCOMPARE(name->text(), QStringLiteral("missing.txt"));
    QTest::keyClick(name, Qt::Key_Return);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.selectedFiles(), QStringList{missing});
    QVERIFY(!dialog.isVisible());
}

void tst_QtPlatform::programFolderIsTheRealFolderOfTheProgram()
{
    QtPlatform platform;
    // The canonical path has symbolic links resolved, so a program started through a linked folder
    // must still report the real one.
    QCOMPARE(platform.programFolder(), QFileInfo(QCoreApplication::applicationDirPath()).canonicalFilePath());
}

// The desktop's opener, a script on PATH: it fails as xdg-open does when
// nothing can show the document, succeeds, or runs on as a viewer would.
void tst_QtPlatform::openerExitStatusDecides_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<bool>("opened");
    QTest::addColumn<int>("runsOnMs");

    QTest::newRow("no_method_available")
        << QByteArray("echo \"xdg-open: no method available for opening '$1'\" >&2\nexit 3\n") << false << 0;
    QTest::newRow("file_not_found") << QByteArray("exit 2\n") << false << 0;
    // A script that kills itself has no exit code of its own, and must count as not opened.
    QTest::newRow("killed") << QByteArray("kill -KILL $$\n") << false << 0;
    // The ".seen" file proves that the opener received the path of an existing file.
    QTest::newRow("handed_on") << QByteArray("[ -f \"$1\" ] && touch \"$1.seen\"\nexit 0\n") << true << 0;
    // The marker is written before the sleep, so it can be checked while the script may still be
    // running.
    QTest::newRow("viewer_still_running") << QByteArray("touch \"$1.seen\"\nsleep 1\nexit 0\n") << true << 1000;
}

void tst_QtPlatform::openerExitStatusDecides()
{
    QFETCH(QByteArray, script);
    QFETCH(bool, opened);
    QFETCH(int, runsOnMs);

    TempFiles files;
    const QString page = files.write(QStringLiteral("index.htm"), "<html></html>");
    QVERIFY(QDir().mkpath(files.path(QStringLiteral("bin"))));
    const QString opener = files.write(QStringLiteral("bin/xdg-open"), "#!/bin/sh\n" + script);
    // Without execute permission the script would be passed over in the PATH search.
    QVERIFY(QFile::setPermissions(opener, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QByteArray path = qgetenv("PATH");
    // The old PATH stays behind the new folder because the scripts themselves need touch and
    // sleep.
    qputenv("PATH", QFile::encodeName(files.path(QStringLiteral("bin"))) + ':' + path);
    QtPlatform platform(300);
    const bool result = platform.openDocument(page);
    // Restored before the checks, since a failing one returns from the function at once and would
    // leave the changed PATH to later rows.
    qputenv("PATH", path);

    QCOMPARE(result, opened);
    if (opened)
        QVERIFY(QFileInfo::exists(page + QStringLiteral(".seen")));
    // A viewer left running ends by itself and its process goes with it.
    QTest::qWait(runsOnMs > 0 ? runsOnMs + 200 : 0);
}

QTEST_MAIN(tst_QtPlatform)
#include "tst_qtplatform.moc"
