// How often a long operation lets the user interface run: at its first
// progress point, and then at most once in each interval, while the hook
// hears every progress point.
#include "dialogs/frmwait.h"
#include "shell/longoperation.h"
#include "support/windowchecks.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTest>
#include <QWidget>

#include <chrono>

namespace {

// Counts the events posted to it once they are delivered.
class Receiver : public QObject {
public:
    int delivered = 0;
    bool event(QEvent *e) override
    {
        if (e->type() != QEvent::User)
            return QObject::event(e);
        ++delivered;
        return true;
    }
};

} // namespace

class tst_LongOperation : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { verifyNoWindowLeftVisible(); }
    void eventRounds_data();
    void eventRounds();
};

void tst_LongOperation::eventRounds_data()
{
    QTest::addColumn<int>("intervalMs");
    QTest::addColumn<int>("rounds");

    QTest::newRow("no_interval_every_point") << 0 << 5;
    QTest::newRow("long_interval_first_point_only") << 3600 * 1000 << 1;
}

void tst_LongOperation::eventRounds()
{
    QFETCH(int, intervalMs);
    QFETCH(int, rounds);

    QWidget window;
    window.show();
    LongOperation operation(&window, std::chrono::milliseconds(intervalMs));
    int hooked = 0;
    operation.setProgressHook([&hooked] { ++hooked; });
    Receiver receiver;
    {
        LongOperation::Run run(operation, QStringLiteral("文章を読み込み中です..."));
        run.begin();
        QVERIFY(window.findChild<frmWait *>()->isVisible());
        for (int point = 0; point < 5; ++point) {
            QCoreApplication::postEvent(&receiver, new QEvent(QEvent::User));
            run.setPercent(point);
            run.processEvents();
        }
        QCOMPARE(receiver.delivered, rounds);
        QCOMPARE(hooked, 5);
    }
    QVERIFY(!window.findChild<frmWait *>());
    QCoreApplication::processEvents();
    QCOMPARE(receiver.delivered, 5);
}

QTEST_MAIN(tst_LongOperation)
#include "tst_longoperation.moc"
