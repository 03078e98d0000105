// The real program, started under Xvfb with the xcb platform and a file on
// its command line: it comes up, its screen is captured, and it quits
// cleanly when the session ends it. Its usage and version come without a
// display, and "--" hands every later argument to it as a file.
#include "common/codepage.h"
#include "common/version.h"
#include "support/fixtures.h"
#include "support/manualpages.h"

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

// Waits until the program started as $pid has mapped its window.
const char kWaitForWindow[] = R"sh(
wait_for_window() {
  tries=0
  until xwininfo -root -tree | grep -q '"Tobelu"'; do
    tries=$((tries + 1))
    if [ $tries -gt 600 ]; then kill -KILL $pid; echo "no window"; exit 3; fi
    sleep 0.1
  done
}
)sh";

// Starts the program, waits until its window is mapped, lets it learn and
// paint, copies the screen and ends the program with SIGTERM, printing its
// exit status. Arguments: program, source file, framebuffer folder, shot.
const char kScript[] = R"(
"$0" "$1" 2>"$3.log" &
pid=$!
wait_for_window
sleep 2
cp "$2/Xvfb_screen0" "$3"
kill -TERM $pid
wait $pid
echo "exit $?"
)";

// Starts the program with the arguments after $0, waits until its window is
// mapped, lets it learn, prints how many windows are called "Tobelu" (the
// main window and any message box) and kills it.
const char kCountScript[] = R"sh(
"$0" "$@" 2>/dev/null &
pid=$!
wait_for_window
sleep 2
echo "windows $(xwininfo -root -tree | grep -c '"Tobelu"')"
kill -KILL $pid
)sh";

QString programPath()
{
    return QStringLiteral(TOBELU_PROGRAM_PATH);
}

// The environment of a program that must not reach a display.
QProcessEnvironment withoutDisplay()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return env;
}

// The environment of the program under xvfb-run, which sets DISPLAY itself.
QProcessEnvironment underXvfb()
{
    QProcessEnvironment env = withoutDisplay();
    // Under the sanitizers: the X libraries keep memory for the life of the
    // process, and the keyboard library reads past strings that strict
    // string checks reject.
    const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
    const QString relaxed = QStringLiteral("detect_leaks=0:strict_string_checks=0");
    env.insert(QStringLiteral("ASAN_OPTIONS"), asan.isEmpty() ? relaxed : asan + QLatin1Char(':') + relaxed);
    return env;
}

struct Printed {
    int status = -1;
    QString out;
    QString err;
};

Printed runWithoutDisplay(const QStringList &arguments)
{
    QProcess p;
    p.setProcessEnvironment(withoutDisplay());
    p.setProgram(programPath());
    p.setArguments(arguments);
    p.setStandardInputFile(QProcess::nullDevice());
    p.start();
    if (!p.waitForFinished(60000))
        return {};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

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
    void usageAndVersionWithoutADisplay_data();
    void usageAndVersionWithoutADisplay();
    void usageAndManualPagesNameTheSameOptions();
    void filesAfterDoubleDash_data();
    void filesAfterDoubleDash();
};

void tst_ProgramStart::comesUpUnderXvfbAndQuitsCleanly()
{
    const QString program = programPath();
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
    process.setProcessEnvironment(underXvfb());
    process.setProgram(xvfbRun);
    process.setArguments({QStringLiteral("-a"), QStringLiteral("-s"),
                          QStringLiteral("-screen 0 %1x%2x24 -fbdir %3").arg(kScreenWidth).arg(kScreenHeight).arg(framebuffer),
                          QStringLiteral("sh"), QStringLiteral("-c"),
                          QString::fromLatin1(kWaitForWindow) + QString::fromLatin1(kScript), program, source,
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

void tst_ProgramStart::usageAndVersionWithoutADisplay_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::newRow("help") << QStringList{"--help"} << QStringLiteral("使い方: tobelu [ファイル]...\n")
                          << QStringLiteral("終了ステータス:\n  0  正常に終了した\n");
    QTest::newRow("version") << QStringList{"--version"} << QStringLiteral("tobelu ") + Version::kText + QLatin1Char('\n')
                             << QStringLiteral("tobelu ") + Version::kText + QLatin1Char('\n');
}

void tst_ProgramStart::usageAndVersionWithoutADisplay()
{
    QFETCH(QStringList, args);
    QFETCH(QString, start);
    QFETCH(QString, end);
    QVERIFY2(QFileInfo(programPath()).isExecutable(), qPrintable(programPath()));
    const Printed r = runWithoutDisplay(args);
    QCOMPARE(r.err, QString());
    QCOMPARE(r.status, 0);
    QVERIFY2(r.out.startsWith(start), qPrintable(r.out));
    QVERIFY2(r.out.contains(end), qPrintable(r.out));
    // Qt's options are not the program's.
    QVERIFY(!r.out.contains(QStringLiteral("-platform")));

    // Anything more makes them file names: the program then wants its display.
    QVERIFY(runWithoutDisplay(QStringList(args) << QStringLiteral("a.txt")).status != 0);
}

void tst_ProgramStart::usageAndManualPagesNameTheSameOptions()
{
    QVERIFY2(QFileInfo(programPath()).isExecutable(), qPrintable(programPath()));
    const QSet<QString> usage = optionsNamed(runWithoutDisplay({QStringLiteral("--help")}).out);
    QCOMPARE(usage, (QSet<QString>{QStringLiteral("--help"), QStringLiteral("--version")}));
    for (const char *page : {"/tobelu.1", "/ja/tobelu.1"}) {
        const QString text = manualPageText(QStringLiteral(TOBELU_MAN_DIR) + QLatin1String(page));
        QVERIFY2(!text.isEmpty(), page);
        QVERIFY2(optionsNamed(text) == usage, page);
        QVERIFY2(text.contains(QStringLiteral("-- ")), page);
    }
}

void tst_ProgramStart::filesAfterDoubleDash_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("fileExists");
    QTest::addColumn<int>("windows");
    // -reverse is an option of Qt's; after "--" it is a file: a message box
    // tells that it cannot be opened when it is missing, none when it is learned.
    QTest::newRow("double_dash_missing_file") << QStringList{"--", "-reverse"} << false << 2;
    QTest::newRow("double_dash_file_learned") << QStringList{"--", "-reverse"} << true << 1;
    QTest::newRow("without_double_dash_qt_takes_it") << QStringList{"-reverse"} << false << 1;
}

void tst_ProgramStart::filesAfterDoubleDash()
{
    QFETCH(QStringList, args);
    QFETCH(bool, fileExists);
    QFETCH(int, windows);
    const QString xvfbRun = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    QVERIFY2(QFileInfo(programPath()).isExecutable(), qPrintable(programPath()));
    if (xvfbRun.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("xwininfo")).isEmpty())
        QSKIP("xvfb-run or xwininfo is not installed");

    TempFiles files;
    if (fileExists)
        files.write(QStringLiteral("-reverse"), Cp932::encode(QStringLiteral("今日は良い天気です。\r\n")));
    QProcess process;
    process.setProcessEnvironment(underXvfb());
    process.setWorkingDirectory(files.path(QString()));
    process.setProgram(xvfbRun);
    process.setArguments(QStringList{QStringLiteral("-a"), QStringLiteral("sh"), QStringLiteral("-c"),
                                     QString::fromLatin1(kWaitForWindow) + QString::fromLatin1(kCountScript),
                                     programPath()}
                         + args);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start();
    QVERIFY(process.waitForFinished(kFinishMilliseconds));
    const QString out = QString::fromLocal8Bit(process.readAllStandardOutput());
    QVERIFY2(out.contains(QStringLiteral("windows %1").arg(windows)), qPrintable(out));
}

QTEST_MAIN(tst_ProgramStart)
#include "tst_programstart.moc"
