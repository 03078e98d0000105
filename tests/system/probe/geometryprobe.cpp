// A plugin that the window tests load into the real program under X
// (QT_QPA_GENERIC_PLUGINS=tobelugeometryprobe:<file>). It writes the main
// window's size and the places of the controls at its bottom and right
// edges to <file> whenever they change, one line:
//   <width> <height> <maximised 0|1> then for lblInfo, lstRead, cmdOption:
//   <name> <left> <top> <width> <height>
// in pixels of the window's client area. The file is replaced whole.
// With TOBELU_PROBE_HOLD_PROGRESS_MS=<ms> set, the first time the progress
// dialog lets events through, the work waits that long (events still
// served), so that the dialog can be looked at.
#include <QApplication>
#include <QFile>
#include <QGenericPlugin>
#include <QSaveFile>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <QWidget>

namespace {

constexpr int kPollMilliseconds = 50;
const char *const kControls[] = {"lblInfo", "lstRead", "cmdOption"};

class GeometryProbe : public QObject {
public:
    explicit GeometryProbe(const QString &path) : path_(path)
    {
        auto *timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, &GeometryProbe::poll);
        QTimer::singleShot(0, timer, [timer] { timer->start(kPollMilliseconds); });
    }

private:
    void poll()
    {
        const QWidgetList windows = QApplication::topLevelWidgets();
        for (QWidget *window : windows) {
            if (window->objectName() == QLatin1String("frmMain") && window->isVisible())
                report(window);
        }
    }

    void report(QWidget *window)
    {
        QString line = QStringLiteral("%1 %2 %3").arg(window->width()).arg(window->height()).arg(window->isMaximized());
        for (const char *name : kControls) {
            const QWidget *control = window->findChild<QWidget *>(QLatin1String(name));
            if (!control)
                return;
            const QPoint at = control->mapTo(window, QPoint(0, 0));
            line += QStringLiteral(" %1 %2 %3 %4 %5")
                        .arg(QLatin1String(name))
                        .arg(at.x())
                        .arg(at.y())
                        .arg(control->width())
                        .arg(control->height());
        }
        if (line == last_)
            return;
        QSaveFile file(path_);
        if (file.open(QIODevice::WriteOnly) && file.write(line.toUtf8() + '\n') > 0 && file.commit())
            last_ = line;
    }

    QString path_;
    QString last_;
};

// Holds the work at the first round of events after frmWait was shown.
class ProgressHold : public QObject {
public:
    explicit ProgressHold(int milliseconds) : milliseconds_(milliseconds) { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && !held_ && watched->objectName() == QLatin1String("frmWait")) {
            held_ = true;
            QTimer::singleShot(0, this, [this] {
                QElapsedTimer waited;
                waited.start();
                while (waited.elapsed() < milliseconds_) {
                    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                    QThread::msleep(20);
                }
            });
        }
        return false;
    }

private:
    int milliseconds_;
    bool held_ = false;
};

} // namespace

class GeometryProbePlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "geometryprobe.json")

public:
    // Qt passes what follows the plugin's name in -plugin: the path of the
    // report.
    QObject *create(const QString &, const QString &reportPath) override
    {
        const int hold = qEnvironmentVariableIntValue("TOBELU_PROBE_HOLD_PROGRESS_MS");
        if (hold > 0)
            new ProgressHold(hold);
        return new GeometryProbe(reportPath);
    }
};

#include "geometryprobe.moc"
