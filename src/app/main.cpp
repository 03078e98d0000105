// Tobelu, the window program: every argument is a file to learn at start-up.
#include "shell/frmmain.h"
#include "shell/qtplatform.h"
#include "shell/programicon.h"

#include <QApplication>
#include <QMetaObject>
#include <QStringList>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tobelu"));
    QApplication::setWindowIcon(ProgramIcon::icon());

    QtPlatform platform;
    frmMain window(platform);
    window.show();

    // The shell has already split the command line: each argument is one path.
    const QStringList paths = QApplication::arguments().mid(1);
    if (!paths.isEmpty()) {
        QMetaObject::invokeMethod(
            &window, [&window, paths] { window.LoadCommandLine(paths); }, Qt::QueuedConnection);
    }
    return QApplication::exec();
}
