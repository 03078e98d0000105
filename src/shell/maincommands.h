#pragma once

#include <vector>

class QPushButton;
class frmMain;

// The groups of commands whose enabled state the main window keeps in step.
enum class CommandGroup {
    Free,    // enabled whenever the window is not locked
    Source,  // needs a learned source: off after InitSource, on after ReadSource
    Text,    // acts on the pane: SetMakesEnabled
};

// A menu title of the main window's menu bar, in the bar's order.
struct MenuTitle {
    const char *name;     // objectName of the QMenu and of its menuAction()
    const char *caption;
};

// One command of the main window and every control that starts it, made
// by naming the command and then each control it has:
//
//     MainCommand(&frmMain::saveText, CommandGroup::Text)
//         .withButton("cmdSave", "文章保存(&S)", 0, &frmMain::cmdSave)
//         .withToolbarButton(2, 2, "作成した文章を保存")
//         .inMenu("mnuRMakeS", 4, "mnuMakes4", "保存(&S)")
//
// A null name means the command has no control of that kind.
struct MainCommand {
    using Run = void (frmMain::*)();

    constexpr MainCommand(Run run, CommandGroup group) : run(run), group(group) {}

    // The push button `name` with `caption`, in the panel picStatic(panel);
    // the window's member that holds it. Buttons are made in the order of
    // the table, which is also the order of the Tab key.
    constexpr MainCommand withButton(const char *name, const char *caption, int panel,
                                     QPushButton *frmMain::*member) const
    {
        MainCommand c = *this;
        c.button = name;
        c.buttonCaption = caption;
        c.panel = panel;
        c.buttonMember = member;
        return c;
    }

    // The toolbar button tbrMainButton<index> with its picture (see
    // toolbarPicture) and tooltip. A toolbar button presses the command's
    // push button when it has one, so that it runs exactly the button's code.
    constexpr MainCommand withToolbarButton(int index, int pictureNumber, const char *tooltip) const
    {
        MainCommand c = *this;
        c.toolbarIndex = index;
        c.picture = pictureNumber;
        c.tip = tooltip;
        return c;
    }

    // The menu item `item` with `caption` under the title `title`, at
    // `place` among the title's items (ascending).
    constexpr MainCommand inMenu(const char *title, int place, const char *item, const char *caption) const
    {
        MainCommand c = *this;
        c.menu = title;
        c.menuPlace = place;
        c.menuItem = item;
        c.menuCaption = caption;
        return c;
    }

    // A separator line named `name` put before the menu item.
    constexpr MainCommand afterSeparator(const char *name) const
    {
        MainCommand c = *this;
        c.separatorBefore = name;
        return c;
    }

    // The menu item's shortcut key.
    constexpr MainCommand withKey(int shortcut) const
    {
        MainCommand c = *this;
        c.key = shortcut;
        return c;
    }

    // A check item: its menu item shows a check mark that each choice of it
    // turns over, remembered in the settings under the item's name, and
    // the command reads it.
    constexpr MainCommand asCheckItem() const
    {
        MainCommand c = *this;
        c.checkItem = true;
        return c;
    }

    // One of the exclusive choices of `choices`: the menu items of the
    // commands of one choice group form one QActionGroup, of which one is
    // checked, at first the one the settings name under `choices` and
    // otherwise the first in menu order; the command reads which.
    constexpr MainCommand asChoiceOf(const char *choices) const
    {
        MainCommand c = *this;
        c.choiceGroup = choices;
        return c;
    }

    Run run;
    CommandGroup group;

    const char *button = nullptr;
    const char *buttonCaption = nullptr;
    int panel = -1;
    QPushButton *frmMain::*buttonMember = nullptr;

    int toolbarIndex = 0; // 0: no toolbar button
    int picture = 0;
    const char *tip = nullptr;

    const char *menu = nullptr;
    const char *menuItem = nullptr;
    const char *menuCaption = nullptr;
    int menuPlace = 0;
    const char *separatorBefore = nullptr;
    int key = 0; // 0: no shortcut

    bool checkItem = false;
    const char *choiceGroup = nullptr;
};

// A toolbar place that holds no command: an empty gap or a separator.
struct ToolbarSpacer {
    int index;
    bool gap;  // false: a separator line
};

// The number of toolbar places, tbrMainButton1 to tbrMainButton<count>.
constexpr int kToolbarButtons = 10;
