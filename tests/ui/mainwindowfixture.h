#pragma once

// What the main-window tests share: a fresh window on the scripted platform,
// lookups of its controls, and a platform that notes the window's state at
// every message box.

#include "common/codepage.h"
#include "dialogs/frmwait.h"
#include "generate/randomsource.h"
#include "model/modelstore.h"
#include "shell/frmmain.h"
#include "support/fakeplatform.h"
#include "support/fixtures.h"
#include "support/windowchecks.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QToolBar>

#include <memory>

// The fake platform, noting at each message box whether the main window was
// locked and whether the progress dialog was open.
class WatchingPlatform : public FakePlatform {
public:
    struct Moment {
        bool locked;
        bool waitVisible;
    };
    QWidget *window = nullptr;
    QList<Moment> moments;

    Answer message(QWidget *parent, const QString &text, Icon icon, Buttons buttons, Answer defaultAnswer) override
    {
        if (window) {
            auto *wait = window->findChild<frmWait *>();
            moments.append({!window->findChild<QWidget *>(QStringLiteral("lstRead"))->isEnabled(),
                            wait && wait->isVisible()});
        }
        return FakePlatform::message(parent, text, icon, buttons, defaultAnswer);
    }
};

// Presses 中止 in the progress dialog that `w` shows.
inline void clickCancel(const frmMain &w)
{
    QTest::mouseClick(w.findChild<frmWait *>()->findChild<QPushButton *>(QStringLiteral("cmdCancel")),
                      Qt::LeftButton);
}

// `text` as a UTF-8 file with its mark, so that characters beyond the
// basic plane (which code page 932 lacks) come through.
inline QString utf8Source(TempFiles &files, const QString &name, const QString &text)
{
    return files.write(name, QByteArray("\xEF\xBB\xBF") + text.toUtf8());
}

struct MainWindowFixture {
    WatchingPlatform platform;
    std::unique_ptr<frmMain> w;
    TempFiles files;

    // `configFolder`: where the window's remembered settings are, by
    // default a folder of the fixture's own.
    explicit MainWindowFixture(const QString &configFolder = QString())
    {
        platform.folder = files.path(QStringLiteral("program"));
        QDir().mkpath(platform.folder);
        // What the window remembers lives in the test's own folder.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           configFolder.isEmpty() ? files.path(QStringLiteral("config")) : configFolder);
        w = std::make_unique<frmMain>(platform);
        platform.window = w.get();
    }

    template <typename T = QWidget>
    T *control(const QString &name) const
    {
        T *found = w->findChild<T *>(name);
        if (!found)
            qFatal("no control %s", qPrintable(name));
        return found;
    }
    QAction *action(const QString &name) const { return control<QAction>(name); }
    QPushButton *button(const QString &name) const { return control<QPushButton>(name); }
    QListWidget *list() const { return control<QListWidget>(QStringLiteral("lstRead")); }
    QPlainTextEdit *pane() const { return control<QPlainTextEdit>(QStringLiteral("rtxtMain")); }
    QComboBox *lengthBox() const { return control<QComboBox>(QStringLiteral("cboLen")); }

    QStringList entries() const
    {
        QStringList texts;
        for (int i = 0; i < list()->count(); ++i)
            texts.append(list()->item(i)->text());
        return texts;
    }

    // A source file in code page 932.
    QString source(const QString &name, const QString &text) { return files.write(name, Cp932::encode(text)); }

    // Learns `text` as one source through the window.
    void learn(const QString &text)
    {
        static int serial = 0;
        w->ReadSource(source(QStringLiteral("learned%1.txt").arg(++serial), text));
    }
};

// The same number for ever.
class ConstantRandom : public RandomSource {
public:
    explicit ConstantRandom(float value) : value_(value) {}
    float next() override { return value_; }

private:
    float value_;
};

// The names of every control that starts a command of `group`, sorted:
// the buttons (cmd), the menu items (mnu), the toolbar buttons (tbr).
inline QStringList commandNames(CommandGroup group)
{
    QStringList names;
    for (const MainCommand &c : frmMain::commandTable()) {
        if (c.group != group)
            continue;
        if (c.button)
            names.append(QLatin1String(c.button));
        if (c.menuItem)
            names.append(QLatin1String(c.menuItem));
        if (c.toolbarIndex > 0)
            names.append(QStringLiteral("tbrMainButton%1").arg(c.toolbarIndex));
    }
    names.sort();
    return names;
}

// The source commands and the text commands of the main window.
inline const QStringList kSourceCommands = commandNames(CommandGroup::Source);
inline const QStringList kTextCommands = commandNames(CommandGroup::Text);

// The enabled state of a control or action by name, as it is set on it
// (an action's own state, a widget's state within its window).
inline bool isOn(const frmMain &w, const QString &name)
{
    if (auto *a = w.findChild<QAction *>(name))
        return a->isEnabled();
    if (auto *widget = w.findChild<QWidget *>(name))
        return widget->isEnabled();
    qFatal("no control %s", qPrintable(name));
}

inline QStringList namesWithState(const frmMain &w, const QStringList &names, bool on)
{
    QStringList out;
    for (const QString &n : names) {
        if (isOn(w, n) == on)
            out.append(n);
    }
    return out;
}

