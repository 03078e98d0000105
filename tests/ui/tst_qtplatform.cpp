#include "widgets/qtplatform.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTest>

class tst_QtPlatform : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fileTypeListBecomesNameFilters();
    void programFolderIsTheRealFolderOfTheProgram();
};

void tst_QtPlatform::fileTypeListBecomesNameFilters()
{
    const QStringList filters = qtNameFilters(kFileTypeList);
    QCOMPARE(filters, QStringList({QStringLiteral("ﾃｷｽﾄﾌｧｲﾙ(*.txt) (*.txt)"), QStringLiteral("全てのﾌｧｲﾙ (*)")}));
}

void tst_QtPlatform::programFolderIsTheRealFolderOfTheProgram()
{
    QtPlatform platform;
    QCOMPARE(platform.programFolder(), QFileInfo(QCoreApplication::applicationDirPath()).canonicalFilePath());
}

QTEST_MAIN(tst_QtPlatform)
#include "tst_qtplatform.moc"
