// Tobelu, the window program: every argument is a file to learn at start-up.
// --help and --version, alone, print and end before any window is made.
// Without a display it ends at once with one line and status 1.
#include "app/usagetext.h"
#include "common/commandlinelanguage.h"
#include "common/messages.h"
#include "common/terminaltext.h"
#include "common/version.h"
#include "shell/frmmain.h"
#include "widgets/programicon.h"
#include "widgets/qtplatform.h"
#include "widgets/uifonts.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QList>
#include <QMetaObject>
#include <QSocketNotifier>
#include <QStringList>
#include <QTranslator>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The end of the session (SIGTERM, SIGHUP) or Ctrl+C closes the main window
// as its close box would; the handler only wakes the event loop.
int gSignalSockets[2] = {-1, -1};

void onEndSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(gSignalSockets[1], &byte, 1);
}

void closeOnEndSignals(QWidget &window)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, gSignalSockets) != 0)
        return;
    auto *notifier = new QSocketNotifier(gSignalSockets[0], QSocketNotifier::Read, &window);
    QObject::connect(notifier, &QSocketNotifier::activated, &window, [&window] {
        char byte = 0;
        [[maybe_unused]] const ssize_t got = ::read(gSignalSockets[0], &byte, 1);
        window.close();
    });
    struct sigaction action = {};
    action.sa_handler = onEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGHUP, SIGINT})
        ::sigaction(signal, &action, nullptr);
}

// A text of the program's terminal messages in the user's language.
class TerminalLanguage {
public:
    TerminalLanguage()
    {
        std::setlocale(LC_ALL, "");
        CommandLineLanguage::load(english_, QStringLiteral("tobelu"));
    }
    QString operator()(const char *context, const char *text) const
    {
        const QString english = english_.translate(context, text);
        return english.isEmpty() ? QString::fromUtf8(text) : english;
    }

private:
    QTranslator english_;
};

// Prints `source` (a text of `context`, or `prefix` and such a text) on
// standard output in the user's language and the locale's character set;
// 0, or 1 with a message when it could not be written.
int printText(const char *context, const char *source, const QString &prefix = QString())
{
    const TerminalLanguage translated;
    const QByteArray bytes = TerminalText::encode(prefix + translated(context, source));
    if (std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) == size_t(bytes.size())
        && std::fflush(stdout) == 0)
        return 0;
    const int error = errno;
    const QByteArray message =
        TerminalText::encode(QStringLiteral("tobelu: ")
                             + translated("Messages", Messages::kStdoutWriteFailed.toUtf8().constData())
                             + (CommandLineLanguage::japanese() ? QStringLiteral("(") : QStringLiteral(" ("))
                             + TerminalText::systemError(error) + QStringLiteral(")\n"));
    std::fputs(message.constData(), stderr);
    return 1;
}

// Qt's messages while the application connects to its display are held
// back. When no display can be opened, Qt ends the program with a fatal
// message (and an abort); the program ends instead with one line of its own
// and status 1. Once connected, the held messages are passed on.
struct HeldMessage {
    QtMsgType type;
    QByteArray category;
    QString text;
};
QList<HeldMessage> gHeldMessages;

void holdStartMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type != QtFatalMsg) {
        gHeldMessages.append({type, QByteArray(context.category), text});
        return;
    }
    const TerminalLanguage translated;
    const QByteArray display = qgetenv("DISPLAY");
    const QString reason = display.isEmpty() ? translated("tobelu", kNoDisplay)
                                             : translated("tobelu", kNoDisplayNamed).arg(QString::fromLocal8Bit(display));
    const QByteArray line = TerminalText::encode(QStringLiteral("tobelu: ") + reason + QLatin1Char('\n'));
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
    std::_Exit(1);
}

void passHeldMessagesOn()
{
    for (const HeldMessage &held : std::as_const(gHeldMessages)) {
        const QMessageLogContext context(nullptr, 0, nullptr, held.category.isEmpty() ? nullptr : held.category.constData());
        qt_message_output(held.type, context, held.text);
    }
    gHeldMessages.clear();
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc == 2 && std::string_view(argv[1]) == "--help")
        return printText("tobelu", kUsageText);
    if (argc == 2 && std::string_view(argv[1]) == "--version")
        return printText("Messages", Messages::kVersionTail.toUtf8().constData(),
                         QStringLiteral("tobelu (Tobelu) ") + QString(Version::kText).remove(QStringLiteral("Ver"))
                             + QLatin1Char('\n'));
    // After a first "--" every argument is a file, also one that Qt would
    // take for one of its own options: Qt is not shown them.
    const bool filesOnly = argc >= 2 && std::string_view(argv[1]) == "--";
    int qtArgc = filesOnly ? 1 : argc;
    const QtMessageHandler previousHandler = qInstallMessageHandler(holdStartMessage);
    QApplication app(qtArgc, argv);
    qInstallMessageHandler(previousHandler);
    passHeldMessagesOn();
    QApplication::setApplicationName(QStringLiteral("tobelu"));
    QApplication::setWindowIcon(ProgramIcon::icon());
    // Message boxes and file dialogs in the windows' own font.
    QApplication::setFont(windowFont());
    // The window speaks Japanese: so do Qt's own buttons and dialogs, where
    // their translations are installed.
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);

    QtPlatform platform;
    frmMain window(platform);
    closeOnEndSignals(window);
    window.show();

    // The shell has already split the command line: each argument is one path.
    QStringList paths;
    if (filesOnly) {
        for (int i = 2; i < argc; ++i)
            paths << QString::fromLocal8Bit(argv[i]);
    } else {
        paths = QApplication::arguments().mid(1);
    }
    if (!paths.isEmpty()) {
        QMetaObject::invokeMethod(
            &window, [&window, paths] { window.LoadCommandLine(paths); }, Qt::QueuedConnection);
    }
    return QApplication::exec();
}
