// The real program on a desktop. Started under Xvfb with a file on its
// command line, first without a window manager and then under openbox, with
// a probe plugin loaded into it that reports where the controls at the
// window's bottom and right edges are: under the window manager, after
// start-up, after resizing and after maximising, lblInfo, lstRead and
// cmdOption lie wholly within the client area with the same margins as
// without one; the screen shows a window with controls, and the program
// quits cleanly when the session ends it. Its usage and version come
// without a display, and "--" hands every later argument to it as a file.
#include "common/codepage.h"
#include "common/version.h"
#include "support/fixtures.h"
#include "support/bashcompletion.h"
#include "support/manualpages.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <algorithm>
#include <optional>

namespace {

constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;
constexpr int kFinishMilliseconds = 180000;
constexpr int kLayoutGapPixels = 4;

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

// Arguments: program, source file, framebuffer folder, output folder.
// Writes the probe's record of each moment to <output>/<moment> and the
// exit status of each run to stdout.
const char kScript[] = R"sh(
set -u
program=$0 source=$1 fb=$2 out=$3
probe=$out/probe
export QT_QPA_GENERIC_PLUGINS=tobelugeometryprobe:$probe

find_window() {
  for i in $(seq 300); do
    id=$(xdotool search --onlyvisible --name '^Tobelu$' 2>/dev/null | head -n 1)
    if [ -n "$id" ]; then echo "$id"; return 0; fi
    sleep 0.1
  done
  return 1
}

# Waits until the probe reports the client size that the X server gives
# window $1 and the record stays so; keeps it as moment $2.
record() {
  local size rec i
  for i in $(seq 150); do
    size=$(xwininfo -id "$1" | awk '/^  Width:/ {w = $2} /^  Height:/ {h = $2} END {print w " " h}')
    rec=$(cat "$probe" 2>/dev/null || true)
    case "$rec" in
      "$size "*)
        sleep 0.5
        if [ "$(cat "$probe")" = "$rec" ]; then echo "$rec" >"$out/$2"; return 0; fi ;;
    esac
    sleep 0.1
  done
  echo "no record for $2: client $size, probe $rec"
  return 1
}

run() {
  "$program" "$source" 2>>"$out/program.log" &
  pid=$!
  id=$(find_window) || { echo "no window"; kill -KILL $pid; exit 3; }
}

stop() {
  kill -TERM $pid
  wait $pid
  echo "exit $?"
}

# Without a window manager.
run
record "$id" reference || exit 4
stop
rm -f "$probe"

openbox --sm-disable >"$out/openbox.log" 2>&1 &
wm=$!
# A loaded machine can take seconds to start it.
for i in $(seq 300); do wmctrl -m >/dev/null 2>&1 && break; sleep 0.1; done
wmctrl -m >/dev/null 2>&1 || { echo "no window manager:"; cat "$out/openbox.log"; exit 5; }

run
record "$id" start || exit 4
cp "$fb/Xvfb_screen0" "$out/screen.xwd"
for size in "640 480" "900 700" "520 400"; do
  xdotool windowsize "$id" $size
  record "$id" "size ${size% *}x${size#* }" || exit 4
done
wmctrl -i -r "$id" -b add,maximized_vert,maximized_horz
record "$id" maximised || exit 4
stop
kill $wm
)sh";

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

// Starts the program, presses F1 in its window and prints how many windows
// are called "Tobelu" once a second one has come (or after 20 seconds).
const char kHelpScript[] = R"sh(
"$0" 2>/dev/null &
pid=$!
wait_for_window
xdotool search --onlyvisible --name '^Tobelu$' windowfocus --sync >/dev/null 2>&1
sleep 0.5
xdotool key F1
for i in $(seq 200); do
  [ "$(xwininfo -root -tree | grep -c '"Tobelu"')" -ge 2 ] && break
  sleep 0.1
done
echo "windows $(xwininfo -root -tree | grep -c '"Tobelu"')"
kill -KILL $pid
)sh";

// Under openbox: starts the program with the file $1 and the probe that
// holds the progress dialog open; prints the place and size of both windows
// called "Tobelu" as "at x y width height" lines.
const char kProgressPlaceScript[] = R"sh(
openbox --sm-disable >/dev/null 2>&1 &
for i in $(seq 100); do wmctrl -m >/dev/null 2>&1 && break; sleep 0.1; done
"$0" "$1" 2>/dev/null &
pid=$!
for i in $(seq 300); do
  ids=$(xdotool search --onlyvisible --name '^Tobelu$' 2>/dev/null)
  if [ "$(echo "$ids" | wc -w)" -ge 2 ]; then
    sleep 0.5
    for id in $ids; do
      xwininfo -id "$id" | awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4}
                                /^  Width:/ {w = $2} /^  Height:/ {h = $2} END {print "at " x " " y " " w " " h}'
    done
    break
  fi
  sleep 0.1
done
kill -KILL $pid
)sh";

QString programPath()
{
    return QStringLiteral(TOBELU_PROGRAM_PATH);
}

// A configuration folder of the tests' own, so that what the user has set
// in the window (the check item of 元文章) cannot change what they see.
QString configFolder()
{
    static const QTemporaryDir folder;
    return folder.path();
}

// The environment of a program that must not reach a display.
QProcessEnvironment withoutDisplay()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configFolder());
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

// Runs the program in `locale` (LC_ALL), with the locales the tests made.
// Runs the program with no display, or with `display` naming one that
// nobody serves.
Printed runWithoutDisplay(const QStringList &arguments, const QString &locale = QStringLiteral("ja_JP.UTF-8"),
                          const QString &display = QString())
{
    QProcess p;
    QProcessEnvironment env = withoutDisplay();
    if (!display.isEmpty())
        env.insert(QStringLiteral("DISPLAY"), display);
    for (const char *name : {"LANG", "LANGUAGE", "LC_MESSAGES", "LC_CTYPE"})
        env.remove(QLatin1String(name));
    env.insert(QStringLiteral("LC_ALL"), locale);
    env.insert(QStringLiteral("LOCPATH"), QStringLiteral(TOBELU_LOCALE_DIR));
    p.setProcessEnvironment(env);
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

// One line of the probe: the client area's size, whether the window is
// maximised, and the controls' rectangles in the client area.
struct Moment {
    QSize client;
    bool maximised = false;
    QMap<QString, QRect> controls;
};

std::optional<Moment> readMoment(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QStringList fields = QString::fromUtf8(file.readAll()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (fields.size() != 3 + 3 * 5)
        return std::nullopt;
    Moment m;
    m.client = QSize(fields.at(0).toInt(), fields.at(1).toInt());
    m.maximised = fields.at(2).trimmed() == QLatin1String("1");
    for (int i = 3; i + 4 < fields.size(); i += 5)
        m.controls.insert(fields.at(i), QRect(fields.at(i + 1).toInt(), fields.at(i + 2).toInt(),
                                              fields.at(i + 3).toInt(), fields.at(i + 4).trimmed().toInt()));
    return m;
}

// Distances of a control from the client area's right and bottom edges.
QPoint margins(const Moment &m, const QString &control)
{
    const QRect r = m.controls.value(control);
    return {m.client.width() - (r.x() + r.width()), m.client.height() - (r.y() + r.height())};
}

} // namespace

class tst_ProgramStart : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void layoutUnderWindowManager();
    void usageAndVersionWithoutADisplay_data();
    void usageAndVersionWithoutADisplay();
    void usageAndManualPagesNameTheSameOptions();
    void withoutADisplayOneLine_data();
    void withoutADisplayOneLine();
    void filesAfterDoubleDash_data();
    void filesAfterDoubleDash();
    void helpWithoutAViewerSaysSo();
    void progressDialogCentredWhereTheWindowWasPut();
};

void tst_ProgramStart::layoutUnderWindowManager()
{
    const QString program = programPath();
    QVERIFY2(QFileInfo(program).isExecutable(), qPrintable(program));
    for (const char *tool : {"xvfb-run", "xwininfo", "xdotool", "openbox", "wmctrl"}) {
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            QSKIP(qPrintable(QStringLiteral("%1 is not installed (scripts/deps.sh test installs it)").arg(tool)));
    }

    TempFiles files;
    const QString source = files.write(QStringLiteral("source file.txt"),
                                       Cp932::encode(QStringLiteral("今日は良い天気です。\r\n明日も晴れるでしょう。\r\n")));
    const QString framebuffer = files.path(QStringLiteral("fb"));
    const QString out = files.path(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(framebuffer));
    QVERIFY(QDir().mkpath(out));

    QProcess process;
    QProcessEnvironment env = underXvfb();
    env.insert(QStringLiteral("QT_PLUGIN_PATH"), QStringLiteral(TOBELU_PROBE_PLUGINS));
    process.setProcessEnvironment(env);
    process.setProgram(QStandardPaths::findExecutable(QStringLiteral("xvfb-run")));
    process.setArguments({QStringLiteral("-a"), QStringLiteral("-s"),
                          QStringLiteral("-screen 0 %1x%2x24 -dpi 96 -nolisten tcp -noreset -fbdir %3")
                              .arg(kScreenWidth)
                              .arg(kScreenHeight)
                              .arg(framebuffer),
                          QStringLiteral("sh"), QStringLiteral("-c"), QString::fromLatin1(kScript), program, source,
                          framebuffer, out});
    process.setStandardInputFile(QProcess::nullDevice());
    process.start();
    QVERIFY(process.waitForFinished(kFinishMilliseconds));
    const QString output = QString::fromLocal8Bit(process.readAllStandardOutput());
    QFile log(QDir(out).filePath(QStringLiteral("program.log")));
    const QString programErrors = log.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(log.readAll()) : QString();
    QVERIFY2(process.exitCode() == 0 && output.count(QStringLiteral("exit 0")) == 2,
             qPrintable(output + programErrors));
    QVERIFY2(!programErrors.contains(QStringLiteral("ERROR")), qPrintable(programErrors));

    const std::optional<Moment> reference = readMoment(QDir(out).filePath(QStringLiteral("reference")));
    QVERIFY(reference);
    const QStringList moments{QStringLiteral("start"), QStringLiteral("size 640x480"), QStringLiteral("size 900x700"),
                              QStringLiteral("size 520x400"), QStringLiteral("maximised")};
    for (const QString &name : moments) {
        const std::optional<Moment> m = readMoment(QDir(out).filePath(name));
        QVERIFY2(m, qPrintable(name));
        for (auto c = m->controls.cbegin(); c != m->controls.cend(); ++c) {
            const QString where = QStringLiteral("%1 at %2: %3,%4 %5x%6 in %7x%8")
                                      .arg(c.key(), name)
                                      .arg(c->x())
                                      .arg(c->y())
                                      .arg(c->width())
                                      .arg(c->height())
                                      .arg(m->client.width())
                                      .arg(m->client.height());
            QVERIFY2(QRect(QPoint(0, 0), m->client).contains(*c), qPrintable(where));
            QVERIFY2(margins(*m, c.key()).y() >= kLayoutGapPixels, qPrintable(where));
            QVERIFY2(margins(*m, c.key()).y() == margins(*reference, c.key()).y(),
                     qPrintable(where + QStringLiteral(", bottom margin %1 without a window manager")
                                            .arg(margins(*reference, c.key()).y())));
        }
        QCOMPARE(margins(*m, QStringLiteral("cmdOption")).x(), margins(*reference, QStringLiteral("cmdOption")).x());
        QCOMPARE(m->maximised, name == QLatin1String("maximised"));
        if (m->maximised)
            QVERIFY2(m->client.width() > 900 && m->client.height() > 700, qPrintable(name));
    }

    QFile screen(QDir(out).filePath(QStringLiteral("screen.xwd")));
    QVERIFY(screen.open(QIODevice::ReadOnly));
    const QByteArray xwd = screen.readAll();
    QVERIFY(xwd.size() >= kScreenWidth * kScreenHeight * 4);
    // A window with controls and text, not an empty screen.
    QVERIFY2(distinctPixels(xwd) > 20, qPrintable(QString::number(distinctPixels(xwd))));
}

void tst_ProgramStart::usageAndVersionWithoutADisplay_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    const QString version = QStringLiteral("tobelu (Tobelu) ") + QString(Version::kText).remove(QStringLiteral("Ver"))
                            + QStringLiteral("\nCopyright (C) 2026 Tobelu developers\n");
    QTest::newRow("help") << QStringList{"--help"} << "ja_JP.UTF-8" << QStringLiteral("使い方: tobelu [ファイル]...\n")
                          << QStringLiteral("終了ステータス:\n  0  正常に終了した\n");
    QTest::newRow("help_english") << QStringList{"--help"} << "C.UTF-8" << QStringLiteral("Usage: tobelu [FILE]...\n")
                                  << QStringLiteral("\nFull documentation: man tobelu\n");
    QTest::newRow("version") << QStringList{"--version"} << "ja_JP.UTF-8" << version
                             << QStringLiteral("法律で許される限り、無保証です。\n");
    QTest::newRow("version_english") << QStringList{"--version"} << "en_US.UTF-8" << version
                                     << QStringLiteral("There is NO WARRANTY, to the extent permitted by law.\n");
}

void tst_ProgramStart::usageAndVersionWithoutADisplay()
{
    QFETCH(QStringList, args);
    QFETCH(QString, locale);
    QFETCH(QString, start);
    QFETCH(QString, end);
    QVERIFY2(QFileInfo(programPath()).isExecutable(), qPrintable(programPath()));
    const Printed r = runWithoutDisplay(args, locale);
    QCOMPARE(r.err, QString());
    QCOMPARE(r.status, 0);
    QVERIFY2(r.out.startsWith(start), qPrintable(r.out));
    QVERIFY2(r.out.contains(end), qPrintable(r.out));
    // Qt's options are not the program's.
    QVERIFY(!r.out.contains(QStringLiteral("-platform")));

    // Anything more makes them file names: the program then wants its display.
    QVERIFY(runWithoutDisplay(QStringList(args) << QStringLiteral("a.txt")).status != 0);
}

void tst_ProgramStart::withoutADisplayOneLine_data()
{
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("line");
    QTest::newRow("none_set") << QString() << "ja_JP.UTF-8" << QStringLiteral("tobelu: ディスプレイに接続できません。\n");
    QTest::newRow("nobody_serves_it") << QStringLiteral(":4093") << "ja_JP.UTF-8"
                                      << QStringLiteral("tobelu: ディスプレイ ':4093' に接続できません。\n");
    QTest::newRow("nobody_serves_it_english") << QStringLiteral(":4093") << "C.UTF-8"
                                              << QStringLiteral("tobelu: cannot open display ':4093'\n");
}

// A file to learn but nowhere to show the window: one line that says so,
// and status 1.
void tst_ProgramStart::withoutADisplayOneLine()
{
    QFETCH(QString, display);
    QFETCH(QString, locale);
    QFETCH(QString, line);
    QVERIFY2(QFileInfo(programPath()).isExecutable(), qPrintable(programPath()));
    const Printed r = runWithoutDisplay({QStringLiteral("a.txt")}, locale, display);
    QCOMPARE(r.err, line);
    QCOMPARE(r.status, 1);
    QCOMPARE(r.out, QString());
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
    // The completion offers them first, and files after a file.
    const QString completion = QStringLiteral(TOBELU_COMPLETION_DIR "/tobelu");
    const std::optional<QStringList> first = bashCompletion(completion, QStringLiteral("_tobelu"), QStringLiteral("tobelu --"));
    if (!first)
        QSKIP("bash-completion is not installed");
    QCOMPARE(*first, (QStringList{QStringLiteral("--"), QStringLiteral("--help"), QStringLiteral("--version")}));
    QCOMPARE(bashCompletion(completion, QStringLiteral("_tobelu"), QStringLiteral("tobelu a.txt --h")), QStringList());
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

// No program can show the help page: the desktop's opener fails, and the
// window says that the help cannot be shown.
void tst_ProgramStart::helpWithoutAViewerSaysSo()
{
    const QString xvfbRun = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    QVERIFY2(QFileInfo(programPath()).isExecutable(), qPrintable(programPath()));
    if (xvfbRun.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("xwininfo")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        QSKIP("xvfb-run, xwininfo or xdotool is not installed");

    TempFiles files;
    QVERIFY(QDir().mkpath(files.path(QStringLiteral("bin"))));
    const QString opener = files.write(QStringLiteral("bin/xdg-open"),
                                       "#!/bin/sh\necho \"xdg-open: no method available for opening '$1'\" >&2\nexit 3\n");
    QVERIFY(QFile::setPermissions(opener, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QProcessEnvironment env = underXvfb();
    env.insert(QStringLiteral("PATH"), files.path(QStringLiteral("bin")) + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProgram(xvfbRun);
    process.setArguments({QStringLiteral("-a"), QStringLiteral("sh"), QStringLiteral("-c"),
                          QString::fromLatin1(kWaitForWindow) + QString::fromLatin1(kHelpScript), programPath()});
    process.setStandardInputFile(QProcess::nullDevice());
    process.start();
    QVERIFY(process.waitForFinished(kFinishMilliseconds));
    const QString out = QString::fromLocal8Bit(process.readAllStandardOutput());
    QVERIFY2(out.contains(QStringLiteral("windows 2")), qPrintable(out));
}

// A file named on the command line is learned once the window manager has
// placed the window: the progress dialog opens over the window's middle.
void tst_ProgramStart::progressDialogCentredWhereTheWindowWasPut()
{
    const QString xvfbRun = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    QVERIFY2(QFileInfo(programPath()).isExecutable(), qPrintable(programPath()));
    for (const char *tool : {"xvfb-run", "xwininfo", "xdotool", "openbox", "wmctrl"}) {
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            QSKIP(qPrintable(QStringLiteral("%1 is not installed (scripts/deps.sh test installs it)").arg(tool)));
    }

    // Long enough to reach a progress point.
    TempFiles files;
    const QString source = files.write(QStringLiteral("source.txt"),
                                       Cp932::encode(QStringLiteral("今日は良い天気です。明日も晴れるでしょう。\r\n").repeated(100)));

    QProcess process;
    QProcessEnvironment env = underXvfb();
    env.insert(QStringLiteral("QT_PLUGIN_PATH"), QStringLiteral(TOBELU_PROBE_PLUGINS));
    env.insert(QStringLiteral("QT_QPA_GENERIC_PLUGINS"), QStringLiteral("tobelugeometryprobe:") + files.path(QStringLiteral("probe")));
    env.insert(QStringLiteral("TOBELU_PROBE_HOLD_PROGRESS_MS"), QStringLiteral("5000"));
    process.setProcessEnvironment(env);
    process.setProgram(xvfbRun);
    process.setArguments({QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 1280x900x24 -dpi 96 -nolisten tcp -noreset"),
                          QStringLiteral("sh"), QStringLiteral("-c"), QString::fromLatin1(kProgressPlaceScript),
                          programPath(), source});
    process.setStandardInputFile(QProcess::nullDevice());
    process.start();
    QVERIFY(process.waitForFinished(kFinishMilliseconds));
    const QString out = QString::fromLocal8Bit(process.readAllStandardOutput());
    QList<QRect> windows;
    for (const QString &row : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList f = row.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (f.size() == 5 && f.at(0) == QLatin1String("at"))
            windows.append(QRect(f.at(1).toInt(), f.at(2).toInt(), f.at(3).toInt(), f.at(4).toInt()));
    }
    QVERIFY2(windows.size() == 2, qPrintable(out));
    std::sort(windows.begin(), windows.end(), [](const QRect &a, const QRect &b) { return a.width() > b.width(); });
    const QPoint offset = windows.at(1).center() - windows.at(0).center();
    // Centred within the window manager's frame, whose title bar the
    // dialog's frame has too.
    QVERIFY2(offset.manhattanLength() <= 40,
             qPrintable(QStringLiteral("window %1,%2 %3x%4, dialog %5,%6 %7x%8")
                            .arg(windows.at(0).x()).arg(windows.at(0).y()).arg(windows.at(0).width()).arg(windows.at(0).height())
                            .arg(windows.at(1).x()).arg(windows.at(1).y()).arg(windows.at(1).width()).arg(windows.at(1).height())));
}

QTEST_MAIN(tst_ProgramStart)
#include "tst_programstart.moc"
