// Tobelu, the window program: every argument is a file to learn at start-up.
#include "shell/frmmain.h"
#include "widgets/programicon.h"
#include "widgets/qtplatform.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QMetaObject>
#include <QSocketNotifier>
#include <QStringList>
#include <QTranslator>

#include <csignal>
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

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tobelu"));
    QApplication::setWindowIcon(ProgramIcon::icon());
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
    const QStringList paths = QApplication::arguments().mid(1);
    if (!paths.isEmpty()) {
        QMetaObject::invokeMethod(
            &window, [&window, paths] { window.LoadCommandLine(paths); }, Qt::QueuedConnection);
    }
    return QApplication::exec();
}
