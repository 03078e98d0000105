#include "shell/qtplatform.h"

#include <QTest>

class tst_QtPlatform : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fileTypeListBecomesNameFilters();
    void messageBoxText_data();
    void messageBoxText();
};

void tst_QtPlatform::fileTypeListBecomesNameFilters()
{
    const QStringList filters = qtNameFilters(kFileTypeList);
    QCOMPARE(filters, QStringList({QStringLiteral("ﾃｷｽﾄﾌｧｲﾙ(*.txt) (*.txt)"), QStringLiteral("全てのﾌｧｲﾙ (*)")}));
}

void tst_QtPlatform::messageBoxText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("cr_lf") << QStringLiteral("a\r\nb") << QStringLiteral("a\nb");
    QTest::newRow("bare_cr") << QStringLiteral("a\rb") << QStringLiteral("a\nb");
    QTest::newRow("lf_kept") << QStringLiteral("a\nb") << QStringLiteral("a\nb");
}

void tst_QtPlatform::messageBoxText()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(::messageBoxText(text), shown);
}

QTEST_MAIN(tst_QtPlatform)
#include "tst_qtplatform.moc"
