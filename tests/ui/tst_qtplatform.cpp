#include "widgets/qtplatform.h"

#include "support/fixtures.h"
#include "support/windowchecks.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

class tst_QtPlatform : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { verifyNoWindowLeftVisible(); }
    void fileTypeListBecomesNameFilters();
    void saveListEndsWithUtf8();
    void chosenEntryFromDialog_data();
    void chosenEntryFromDialog();
    void fileDialogTakesAMissingName_data();
    void fileDialogTakesAMissingName();
    void programFolderIsTheRealFolderOfTheProgram();
};

void tst_QtPlatform::fileTypeListBecomesNameFilters()
{
    const QStringList filters = qtNameFilters(kFileTypeList);
    QCOMPARE(filters, QStringList({QStringLiteral("ﾃｷｽﾄﾌｧｲﾙ(*.txt) (*.txt)"), QStringLiteral("全てのﾌｧｲﾙ (*)")}));
}

void tst_QtPlatform::saveListEndsWithUtf8()
{
    const QStringList filters = qtNameFilters(kSaveFileTypeList);
    QCOMPARE(filters, QStringList({QStringLiteral("ﾃｷｽﾄﾌｧｲﾙ(*.txt) (*.txt)"), QStringLiteral("全てのﾌｧｲﾙ (*)"),
                                   QStringLiteral("UTF-8 ﾃｷｽﾄ ﾌｧｲﾙ (*.txt) (*.txt)")}));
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
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    const QString types = open ? kFileTypeList : kSaveFileTypeList;
    setUpFileDialog(dialog, open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave, types, missing);
    QCOMPARE(dialog.nameFilters(), qtNameFilters(types));
    QCOMPARE(dialog.selectedNameFilter(), QStringLiteral("ﾃｷｽﾄﾌｧｲﾙ(*.txt)"));
    QVERIFY(!dialog.testOption(QFileDialog::DontConfirmOverwrite));

    // Enter in the name field takes the name as typed, without a box of
    // the dialog's own (which the timer would close unanswered).
    dialog.open();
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
    QCOMPARE(platform.programFolder(), QFileInfo(QCoreApplication::applicationDirPath()).canonicalFilePath());
}

QTEST_MAIN(tst_QtPlatform)
#include "tst_qtplatform.moc"
