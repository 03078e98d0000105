// The real program, started under Xvfb with the xcb platform and a file on
// its command line: it comes up, its screen is captured, and it quits
// cleanly when the session ends it.
#include "common/codepage.h"
#include "support/fixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTest>
#include <QtEndian>

namespace {

constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;
constexpr int kFinishMilliseconds = 120000;

// Starts the program, waits until its window is mapped, lets it learn and
// paint, copies the screen and ends the program with SIGTERM, printing its
// exit status. Arguments: program, source file, framebuffer folder, shot.
const char kScript[] = R"(
"$0" "$1" 2>"$3.log" &
pid=$!
tries=0
until xwininfo -root -tree | grep -q '"Tobelu"'; do
  tries=$((tries + 1))
  if [ $tries -gt 600 ]; then kill -KILL $pid; echo "no window"; exit 3; fi
  sleep 0.1
done
sleep 2
cp "$2/Xvfb_screen0" "$3"
kill -TERM $pid
wait $pid
echo "exit $?"
)";

// The number of distinct pixel values in the window's corner of an XWD screen dump.
int distinctPixels(const QByteArray &xwd)
{
    auto field = [&xwd](int index) { return qFromBigEndian<quint32>(xwd.constData() + 4 * index); };
    if (xwd.size() < 100)
        return 0;
    const quint32 headerSize = field(0);
    const quint32 bitsPerPixel = field(11);
    const quint32 bytesPerLine = field(12);
    const quint32 colours = field(19);
    const qsizetype start = qsizetype(headerSize) + 12 * qsizetype(colours);
    if (bitsPerPixel != 32)
        return 0;
    QSet<quint32> seen;
    for (int y = 0; y < 300; ++y) {
        for (int x = 0; x < 400; ++x) {
            const qsizetype at = start + y * qsizetype(bytesPerLine) + 4 * x;
            if (at + 4 > xwd.size())
                return int(seen.size());
            seen.insert(qFromUnaligned<quint32>(xwd.constData() + at));
        }
    }
    return int(seen.size());
}

} // namespace

class tst_ProgramStart : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void comesUpUnderXvfbAndQuitsCleanly();
};

void tst_ProgramStart::comesUpUnderXvfbAndQuitsCleanly()
{
    const QString program = QStringLiteral(TOBELU_PROGRAM_PATH);
    QVERIFY2(QFileInfo(program).isExecutable(), qPrintable(program));
    const QString xvfbRun = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    if (xvfbRun.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("xwininfo")).isEmpty())
        QSKIP("xvfb-run or xwininfo is not installed");

    TempFiles files;
    const QString source = files.write(QStringLiteral("source file.txt"),
                                       Cp932::encode(QStringLiteral("今日は良い天気です。\r\n明日も晴れるでしょう。\r\n")));
    const QString framebuffer = files.path(QStringLiteral("fb"));
    QVERIFY(QDir().mkpath(framebuffer));
    const QString shot = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("tobelu-screen.xwd"));
    QFile::remove(shot);

    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.remove(QStringLiteral("DISPLAY"));
    // Under the sanitizers: the X libraries keep memory for the life of the
    // process, and the keyboard library reads past strings that strict
    // string checks reject.
    const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
    const QString relaxed = QStringLiteral("detect_leaks=0:strict_string_checks=0");
    env.insert(QStringLiteral("ASAN_OPTIONS"), asan.isEmpty() ? relaxed : asan + QLatin1Char(':') + relaxed);
    process.setProcessEnvironment(env);
    process.setProgram(xvfbRun);
    process.setArguments({QStringLiteral("-a"), QStringLiteral("-s"),
                          QStringLiteral("-screen 0 %1x%2x24 -fbdir %3").arg(kScreenWidth).arg(kScreenHeight).arg(framebuffer),
                          QStringLiteral("sh"), QStringLiteral("-c"), QString::fromLatin1(kScript), program, source,
                          framebuffer, shot});
    process.setStandardInputFile(QProcess::nullDevice());
    process.start();
    QVERIFY(process.waitForFinished(kFinishMilliseconds));
    const QString out = QString::fromLocal8Bit(process.readAllStandardOutput());
    QFile log(shot + QStringLiteral(".log"));
    const QString programErrors = log.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(log.readAll()) : QString();

    QVERIFY2(out.contains(QStringLiteral("exit 0")), qPrintable(out + programErrors));
    QCOMPARE(process.exitCode(), 0);
    QVERIFY2(!programErrors.contains(QStringLiteral("ERROR")), qPrintable(programErrors));

    QFile screen(shot);
    QVERIFY(screen.open(QIODevice::ReadOnly));
    const QByteArray xwd = screen.readAll();
    QVERIFY(xwd.size() >= kScreenWidth * kScreenHeight * 4);
    // A window with controls and text, not an empty screen.
    QVERIFY2(distinctPixels(xwd) > 20, qPrintable(QString::number(distinctPixels(xwd))));
}

QTEST_MAIN(tst_ProgramStart)
#include "tst_programstart.moc"
