#pragma once

#include "model/modelstore.h"
#include "shell/longoperation.h"
#include "shell/maincommands.h"
#include "widgets/windowmodel.h"

#include <QHash>
#include <QMainWindow>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Collection;
class CopyMarks;
class Platform;
class RandomSource;
class QAction;
class QActionGroup;
class QCheckBox;
class QKeyEvent;
class QComboBox;
class QFrame;
class QLabel;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QToolBar;
struct DroppedSources;
struct ModelFileFault;

// The main window of Tobelu. It owns the one model, the random source of
// the generator and every control, and runs every command: learning
// sources (file, folder, clipboard, drop, command line), generating text into the
// pane, clearing and saving it, opening and saving model files, and opening
// the settings dialog, the viewer, the help page and the version dialog. Everything the user is shown or
// asked goes through the Platform it was given; the long operations go
// through one LongOperation.
//
// objectName of the controls: cmdRun, cmdClear, cmdSave, cmdRead,
// cmdClipBoard, cmdInit, cmdOption, cboLen, chkNoneRet, rtxtMain, lstRead,
// lblInfo, tbrMain; the menus mnuFile, mnuRMakeS, mnuRSourceS, mnuOption,
// mnuRhelp and the items mnuEnd, mnuOptionS. Members of a control array are
// named by the array and their index: lblStatic0 to lblStatic2, picStatic0
// and picStatic1, mnuMakes1 to mnuMakes4, mnuSourceS1 to mnuSourceS8,
// mnuHelp1 to mnuHelp3 (separators included), and the toolbar buttons
// tbrMainButton1 to tbrMainButton10 (4 is a gap, 7 and 9 separators). The
// item that marks the copies is mnuShowCopies, after the separator
// mnuShowCopiesLine; the folder command is mnuSourceFolder, after
// mnuSourceS1.
// The buttons, the menu items, the toolbar and the command groups all come
// from one table, commandTable().
//
// Keys: an access key of a disabled button never types its letter into the
// focused field, and Alt+O presses the button 設定(O), which shares the key
// with the menu title 設定(O). Tab leaves the pane.
//
// Closing the window during a long operation cancels it; the window closes
// as soon as the operation has returned, and no further source of a
// command line or a drop is read.
class frmMain : public QMainWindow {
    Q_OBJECT

public:
    // `allocationLimit` bounds what the model's count tables may take (see
    // ModelStore).
    explicit frmMain(Platform &platform, QWidget *parent = nullptr,
                     qint64 allocationLimit = ModelStore::kNoAllocationLimit);
    ~frmMain() override;

    // Every command of the window with the controls that start it, the menu
    // titles, and the toolbar places that hold no command (maincommands.cpp).
    static const std::vector<MainCommand> &commandTable();
    static const std::vector<MenuTitle> &menuTitles();
    static const std::vector<ToolbarSpacer> &toolbarSpacers();

    ModelStore &model() { return model_; }
    const ModelStore &model() const { return model_; }
    // The model learned into, as 設定(O) chose it: the store above or the
    // model without the limits.
    WindowModel &models() { return models_; }
    const WindowModel &models() const { return models_; }

    // Replaces the generator's random source (seeded from the clock at start-up).
    void setRandomSource(std::unique_ptr<RandomSource> random);
    // Called at every point at which a long operation lets the user
    // interface run, after the events have been processed.
    void setProgressHook(std::function<void()> hook) { operation_.setProgressHook(std::move(hook)); }

    // gMakeLen: the requested length, read from the text of cboLen.
    int makeLen() const { return gMakeLen; }
    // A learning or generating run is in progress.
    bool isBusy() const { return operation_.isBusy(); }

    // Shows the window, waits (briefly) until the window manager has put it
    // on the screen, and learns every path in turn; each argument is one
    // path, blanks included.
    void LoadCommandLine(const QStringList &paths);

    // Learns the file at `path` as one more source, with the progress
    // dialog, and lists it.
    void ReadSource(const QString &path);
    // Learns what `path` holds: a folder's files or an archive's members
    // as a collection, each source in turn as ReadSource lists a file, in
    // one long operation; any other path as ReadSource does.
    void LearnPath(const QString &path);
    // Opens the model file at `path` in place of the learned model, with
    // the progress dialog, and lists its sources; tells the user when it
    // cannot. Asks nothing.
    void OpenModel(const QString &path);
    // Forgets every source: the list, the model, the source commands.
    void InitSource();
    // Shows the statistics line in lblInfo.
    void ShowInfo();
    // Shows `text` as the statistics line; for the model without the limits
    // it is kept to the room before the panel beside it.
    void showInfoText(const QString &text);
    // Switches the text commands, the controls that act on the pane.
    void SetMakesEnabled(bool enabled);

    // Adds `text` at the end of the pane, as one edit.
    void appendToPane(const QString &text);
    // The pane's text as it is saved: every line break as CR LF.
    QString paneText() const;
    // The same with every line break as `lineEnd`.
    QString paneText(const QString &lineEnd) const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void buildButtons(int panel);
    void placeControls();
    void buildMenus();
    void addChoice(QAction *action, const char *choices);
    void buildToolbar();
    void applyLayout();

    void setSourceCommandsEnabled(bool enabled);
    void waitUntilPlaced();
    void learnPaths(const QStringList &paths);
    // Every source of `collection` in turn, from the one it stands at
    // (`started`) or from its first; `path` is what the user gave.
    void learnCollection(Collection &collection, bool started, const QString &path);
    // The same for the model without the limits: the sources read into
    // batches, each learned at once.
    void learnWideSources(Collection &collection, bool started, const QString &path);
    QPushButton *buttonTakingAccessKey(const QKeyEvent &key) const;
    // Switches every control of the commands of `group`.
    void setGroupEnabled(CommandGroup group, bool enabled);

    // The commands.
    void makeText();           // cmdRun
    void clearText();          // cmdClear
    void saveText();           // cmdSave
    void readFromFile();       // cmdRead
    void readFromFolder();     // mnuSourceFolder
    void readFromClipboard();  // cmdClipBoard
    void confirmAndInitSource();  // cmdInit
    void openSettings();       // cmdOption
    void openModelFromDialog();
    void saveModel();
    // Opens the model file at `path` (chosen, given on the command line or
    // dropped) in place of what is learned. When something is, the file is
    // read and checked aside first and the question is asked only then:
    // a refused file, a stopped reading and the answer No leave the model
    // and the source list as they were.
    void openModelGiven(const QString &path);
    // Tells the user why the model file at `path` was refused, unless the
    // user stopped it or the window is closing.
    void reportModelFault(const QString &path, const WindowModel::FileFault &fault);
    // The choice of the model in 設定(O): asks as 初期化(I) does when
    // something is learned, then empties the model and remembers the
    // choice; the answer No keeps the old choice checked.
    void chooseLimitedModel();
    void chooseWideModel();
    void chooseMorphemeModel();
    void chooseModel(WindowModel::Kind kind);
    // Checks the menu's choice of the model in force and, unless `remember`
    // is false, remembers it.
    void showModelChoice(bool remember = true);
    // The choice of morphemes is offered only where MeCab's dictionary
    // opens; otherwise its tip names the package to install.
    void offerMorphemes();
    void showViewer();
    // Marks in the pane the runs copied from the sources and reports them.
    void showCopies();
    // Generates as the run command does and inserts the text at
    // `textPosition`, the walk starting in the state that ends there.
    void continueAt(int textPosition);
    // The run command's generation, appended to the pane or, from a point,
    // inserted at `insertAt`.
    void generateText(std::optional<int> insertAt);
    void insertIntoPane(int position, const QString &text);
    // Keeps the check of "青空文庫の注記を除く(&N)" for this run and the next:
    // while it is on, every source is learned without Aozora Bunko's notation.
    void rememberAozoraNotation();
    // The pane's context menu at `position` (viewport coordinates): the
    // toolkit's edit menu and the state that ends at `textPosition`.
    void showPaneMenu(const QPoint &position, int textPosition);
    void showStateAt(int textPosition);
    void showHelpContents();
    void showVersion();
    void endProgram();
    void pressToolbarButton(int index);
    void cboLenChanged();
    // What was dropped on lstRead: its text first (through the clipboard),
    // then every file in order.
    void learnDropped(const DroppedSources &sources);

    Platform &platform_;
    ModelStore model_;
    WindowModel models_;
    std::unique_ptr<RandomSource> random_;
    LongOperation operation_;
    int gMakeLen = 0;
    QString dlgFileName_;     // the name the open and save dialogs start with
    QString clipTempPath_;    // where the clipboard text was last written
    QString modelFileName_;   // the name the model files' dialogs start with
    QString folderName_;      // the folder the folder dialog starts in

    QWidget *client_ = nullptr;
    QToolBar *tbrMain = nullptr;
    QLabel *lblStatic[3] = {};
    QPlainTextEdit *rtxtMain = nullptr;
    QFrame *picStatic[2] = {};
    QPushButton *cmdClear = nullptr;
    QPushButton *cmdSave = nullptr;
    QPushButton *cmdRun = nullptr;
    QComboBox *cboLen = nullptr;
    QCheckBox *chkNoneRet = nullptr;
    QListWidget *lstRead = nullptr;
    QPushButton *cmdRead = nullptr;
    QPushButton *cmdClipBoard = nullptr;
    QPushButton *cmdInit = nullptr;
    QPushButton *cmdOption = nullptr;
    QLabel *lblInfo = nullptr;

    QMenu *mnuRSourceS = nullptr;
    std::unique_ptr<CopyMarks> copyMarks_;

    // Whether "青空文庫の注記を除く(&N)" is checked.
    bool aozoraNotationTakenOut() const;

    // The controls made for commandTable()'s entries, by the same index.
    struct CommandControls {
        QPushButton *button = nullptr;
        QAction *toolbarButton = nullptr;
        QAction *menuItem = nullptr;
    };
    std::vector<CommandControls> commandControls_;
    // The exclusive choices of the menus, by the name of their group.
    QHash<QString, QActionGroup *> choiceGroups_;
};
