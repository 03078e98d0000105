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

// One command of the main window and every control that starts it. A null
// name means the command has no control of that kind.
struct MainCommand {
    void (frmMain::*run)();

    // The push button, in the panel picStatic(panel); the window's member
    // that holds it. Buttons are made in the order of the table, which is
    // also the order of the Tab key.
    const char *button;
    const char *buttonCaption;
    int panel;
    QPushButton *frmMain::*buttonMember;

    // The toolbar button tbrMainButton<toolbarIndex> (0: none) with its
    // picture (see toolbarPicture) and tooltip. A toolbar button presses
    // the command's push button when it has one, so that it runs exactly
    // the button's code.
    int toolbarIndex;
    int picture;
    const char *tip;

    // The menu item: the title it is under, its objectName, its caption,
    // its place among the title's items (ascending), the objectName of a
    // separator line put before it, and its shortcut key (0: none).
    const char *menu;
    const char *menuItem;
    const char *menuCaption;
    int menuPlace;
    const char *separatorBefore;
    int key;

    CommandGroup group;

    // A check item: its menu item shows a check mark that each choice of it
    // turns over, and the command reads it.
    bool checkItem = false;
};

// A toolbar place that holds no command: an empty gap or a separator.
struct ToolbarSpacer {
    int index;
    bool gap;  // false: a separator line
};

// The number of toolbar places, tbrMainButton1 to tbrMainButton<count>.
constexpr int kToolbarButtons = 10;
