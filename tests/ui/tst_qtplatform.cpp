#include "widgets/qtplatform.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTest>

class tst_QtPlatform : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fileTypeListBecomesNameFilters();
    void saveListEndsWithUtf8();
    void chosenEntryFromDialog_data();
    void chosenEntryFromDialog();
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

void tst_QtPlatform::programFolderIsTheRealFolderOfTheProgram()
{
    QtPlatform platform;
    QCOMPARE(platform.programFolder(), QFileInfo(QCoreApplication::applicationDirPath()).canonicalFilePath());
}

QTEST_MAIN(tst_QtPlatform)
#include "tst_qtplatform.moc"
