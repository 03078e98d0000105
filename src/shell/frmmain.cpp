#include "shell/frmmain.h"

#include "common/cliptempfile.h"
#include "common/messages.h"
#include "common/terminaltext.h"
#include "common/textfile.h"
#include "dialogs/frmoption.h"
#include "dialogs/frmversion.h"
#include "dialogs/frmview.h"
#include "generate/generator.h"
#include "generate/randomsource.h"
#include "copies/copyindex.h"
#include "model/modelfile.h"
#include "learn/sourcereader.h"
#include "model/statelookup.h"
#include "shell/copymarks.h"
#include "shell/mainlayout.h"
#include "shell/showhelp.h"
#include "shell/sourcelistbox.h"
#include "shell/toolbaricons.h"
#include "sources/collection.h"
#include "widgets/contextmenukey.h"
#include "widgets/controls.h"
#include "widgets/platform.h"
#include "widgets/programicon.h"
#include "widgets/twips.h"
#include "widgets/uifonts.h"

#include <QAction>
#include <QActionGroup>
#include <QSettings>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>
#include <QThread>
#include <QToolBar>
#include <QWindow>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// What the window remembers between runs: the check items of its menus,
// under their names, in the user's configuration folder
// (~/.config/tobelu/tobelu.conf).
class UserSettings : public QSettings {
public:
    UserSettings() : QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("tobelu"), QStringLiteral("tobelu")) {}
};

// `text` ending as the message's other sentences end: the system's cause
// of a failure has no 。 of its own.
QString asSentence(const QString &text)
{
    return text.isEmpty() || text.endsWith(QStringLiteral("。")) ? text : text + QStringLiteral("。");
}

// The check item that takes Aozora Bunko's notation out of the sources.
const QString kAozoraNotationItem = QStringLiteral("mnuSourceS8");
// The choice of the model, remembered under its group's name.
const QString kModelChoices = QStringLiteral("mnuModel");
const QString kLimitedModelItem = QStringLiteral("mnuModelLimited");
const QString kWideModelItem = QStringLiteral("mnuModelWide");
const QString kMorphemeModelItem = QStringLiteral("mnuModelMorpheme");

// Texts of the main window.
const QString kInitQuestion = QStringLiteral("読み込んだテキストを初期化します。\r\nよろしいですか？");
const QString kSettingsQuestion = QStringLiteral("設定を行う前に、読み込まれたテキストを初期化します。\rよろしいですか？");
const QString kClipboardInvalid = QStringLiteral("ｸﾘｯﾌﾟﾎﾞｰﾄﾞの内容が有効ではありません。");
const QString kClipTempFailed = QStringLiteral("ｸﾘｯﾌﾟﾎﾞｰﾄﾞの内容を一時ファイルに書き込めません。\r\n読み込みを中止します。");
const QString kSaveFailed = QStringLiteral("文章を保存できませんでした。");
const QString kUnrepresentable =
    QStringLiteral("文章には、保存するファイルの文字コード（シフトJIS）で表せない文字が含まれています。\r\n"
                   "それらの文字は「?」に置き換えて保存されます。よろしいですか？\r\n"
                   "すべての文字を残すには、キャンセルしてファイルの種類で「UTF-8 ﾃｷｽﾄ ﾌｧｲﾙ (*.txt)」を選んで下さい。");
const QString kUnpairedSurrogate =
    QStringLiteral("文章には、UTF-8 のファイルに書き込めない文字が含まれています。\r\n"
                   "それらの文字は「\uFFFD」(U+FFFD) に置き換えて保存されます。よろしいですか？");
const QString kNotationTookMost = QStringLiteral("青空文庫の注記として、この元文章の文字の %1% を除きました。");
// After a folder or an archive: the sources skipped, each with its cause
// and entry (+ CR LF + cause + CR LF + entry for each of the first few),
// those not shown, the sources that lost most to the notation, and a
// collection that held none.
const QString kSkippedSources = QStringLiteral("読み込めなかった元文章が %1 個あります。");
const QString kMoreSkipped = QStringLiteral("ほかに %1 個あります。");
const QString kNotationTookMostOf = QStringLiteral("青空文庫の注記として、%1 個の元文章でその文字の半分より多くを除きました。");
const QString kNoSourceInside = QStringLiteral("読み込める元文章がありません。"); // + CR LF + path
const QString kShowStateHere = QStringLiteral("この位置の状態を表示(&V)");
const QString kContinueHere = QStringLiteral("この位置から続けて作成(&G)");
const QString kInfoTip = QStringLiteral("読み込まれたﾃｷｽﾄﾌｧｲﾙの文字数の合計です");
const QString kHelpContents = QStringLiteral("index.htm");
const QString kCrLf = QStringLiteral("\r\n");
const QStringList kLengthChoices{QStringLiteral("100"),  QStringLiteral("200"),  QStringLiteral("500"),
                                 QStringLiteral("1000"), QStringLiteral("2000"), QStringLiteral("5000"),
                                 QStringLiteral("10000")};
const QString kDefaultLength = QStringLiteral("1000");

// The names a screen reader gives the panels picStatic(0) and (1): those of
// the menus that hold their commands.
const QString kPanelNames[] = {QStringLiteral("作成文章"), QStringLiteral("元文章")};

// The captions of the label array lblStatic, by index.
const char *const kLabelCaptions[] = {"読み込まれた元文章(&T):", "作成された文章(&R):", "作成する文字数(&L)"};

// Where the controls start, in twips from their window's or panel's
// corner; a control without a size sizes itself to its content.
struct Placement {
    // The object name by which placeControls finds the control, so it must equal the name set when
    // the control is built.
    const char *name;
    int left;
    int top;
    // A negative width makes placeControls set the position alone and ignore the height too.
    int width = -1;
    int height = -1;
};
// Controls inside a panel count from the panel's corner, not the window's: cmdSave at (0, 420) in
// picStatic0 at (4500, 660) lies at (4500, 1080) of the client area. applyLayout later moves or
// resizes the pane, the list, its label, the panels and lblInfo.
const Placement kPlacements[] = {
    {"lblStatic1", 120, 480},
    {"rtxtMain", 60, 660, 4335, 3135},
    {"picStatic0", 4500, 660, 1605, 3135},
    {"cmdClear", 0, 0, 1395, 375},
    {"cmdSave", 0, 420, 1410, 375},
    {"cmdRun", 0, 960, 1395, 615},
    {"lblStatic2", 0, 1740},
    {"cboLen", 0, 1920, 1395, 300},
    {"chkNoneRet", 0, 2340, 1395, 195},
    {"lblStatic0", 120, 3840},
    {"lstRead", 60, 4080, 4335, 1500},
    {"picStatic1", 4500, 3840, 1635, 2175},
    {"cmdRead", 0, 180, 1395, 375},
    {"cmdClipBoard", 0, 600, 1395, 375},
    {"cmdInit", 0, 1080, 1395, 375},
    {"cmdOption", 0, 1740, 1395, 375},
    {"lblInfo", 120, 5640},
};

constexpr int kClientWidth = 7125;
constexpr int kClientHeight = 6045;
constexpr double kToolbarHeight = 420;
constexpr int kToolbarGapPixels = 8;
// The least room between the statistics line and the panel beside it.
constexpr int kInfoGapPixels = 4;
constexpr double kClipBoardFontSize = 8.25;
// How long learning the command line's files waits for the window manager.
constexpr int kPlacementWaitMs = 5000;
constexpr int kPlacementPollMs = 5;
// The memory bound of one member of an archive: a member that would take
// more is skipped (SourceFault::TooLarge) before a byte of it is read.
constexpr qint64 kMemberLimit = qint64(1) << 30;
// How many of the sources skipped in a collection the summary names.
constexpr int kSkipsShown = 5;
// The characters read for the model without the limits that are learned
// together at most: a batch of them is learned before more are read.
constexpr qint64 kWideBatchUnits = qint64(1) << 25;

// The progress of learning a source of a collection, shown as the progress
// of the whole collection: its percentage by the bytes of the collection
// behind, the rest as the run of the window does it.
class CollectionProgress : public ProgressReporter {
public:
    CollectionProgress(LongOperation::Run &run, const Collection &collection) : run_(run), collection_(collection) {}

    void started() override { run_.begin(); }
    void setPercent(int) override { run_.setPercent(percent()); }
    void processEvents() override { run_.processEvents(); }
    bool cancelRequested() override { return run_.cancelRequested(); }
    int quietPoints() override { return run_.quietPoints(); }

    // A progress point after a source, so that the user interface runs
    // also where every source is too short to have a point of its own.
    // True when the user asked to stop.
    bool afterSource()
    {
        run_.setPercent(percent());
        run_.processEvents();
        return run_.cancelRequested();
    }

private:
    int percent() const
    {
        return int(collection_.done() * 100);
    }

    LongOperation::Run &run_;
    const Collection &collection_;
};

// `lines`, the lines of the first few of `count` sources, each after a line
// break, and how many sources they leave out.
QString firstFew(const QStringList &lines, int count)
{
    QString text;
    for (const QString &line : lines)
        text += kCrLf + line;
    if (count > kSkipsShown)
        text += kCrLf + kMoreSkipped.arg(count - kSkipsShown);
    return text;
}

// What the learning of a collection tells when it ends: the sources it
// skipped, each with its cause and the first few named, and the sources of
// which the notation took most.
class CollectionSummary {
public:
    void skip(const QString &cause, const QString &entry)
    {
        if (++skipped_ <= kSkipsShown)
            skips_ << cause << TerminalText::escapedControls(entry);
    }
    // A source that the collection could not give, for its fault.
    void skip(const CollectionSource &source)
    {
        const QString cause = sourceFaultText(source.fault);
        skip(source.detail.isEmpty() ? cause : cause + QStringLiteral("(") + source.detail + QStringLiteral(")"),
             source.entry);
    }
    void lostToNotation(const QString &entry)
    {
        if (++notationLosses_ <= kSkipsShown)
            lossEntries_ << entry;
    }
    int skipped() const { return skipped_; }
    int notationLosses() const { return notationLosses_; }

    // The sources skipped, or that the collection at `path` held none
    // (`any` false); nothing when neither.
    void tellSkipped(Platform &platform, QWidget *parent, bool any, const QString &path) const
    {
        if (skipped_ > 0)
            platform.message(parent, kSkippedSources.arg(skipped_) + firstFew(skips_, skipped_),
                             Platform::Icon::Exclamation);
        else if (!any)
            platform.message(parent, kNoSourceInside + kCrLf + path, Platform::Icon::Information);
    }
    void tellNotationLosses(Platform &platform, QWidget *parent) const
    {
        if (notationLosses_ > 0)
            platform.message(parent, kNotationTookMostOf.arg(notationLosses_) + firstFew(lossEntries_, notationLosses_),
                             Platform::Icon::Information);
    }

private:
    int skipped_ = 0;
    QStringList skips_;       // the first few: cause, entry
    int notationLosses_ = 0;
    QStringList lossEntries_; // the first few
};

} // namespace

frmMain::frmMain(Platform &platform, QWidget *parent, qint64 allocationLimit)
    : QMainWindow(parent), platform_(platform), model_(allocationLimit), models_(model_), operation_(this)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(Messages::kAppTitle);
    setWindowIcon(ProgramIcon::icon());
    setFont(windowFont());
    buildControls();
    // The window's access keys (eventFilter) and Shift+F10 for the focused
    // control's menu, in every window of the program.
    qApp->installEventFilter(this);
    qApp->installEventFilter(new ContextMenuKey(this));

    // Start-up.
    if (model_.setOrderAndLimits(2, 10000, 1200) == ModelStore::TableResult::OutOfMemory)
        platform_.message(this, Messages::kOutOfMemory, Platform::Icon::Stop);
    random_ = std::make_unique<SeededRandom>();
    offerMorphemes();
    const QAction *wide = findChild<QAction *>(kWideModelItem);
    const QAction *morphemes = findChild<QAction *>(kMorphemeModelItem);
    models_.select(wide && wide->isChecked()               ? WindowModel::Kind::Wide
                   : morphemes && morphemes->isChecked() ? WindowModel::Kind::Morpheme
                                                           : WindowModel::Kind::Limited);
    // Morphemes chosen before, without the dictionary now: the limits, until
    // the user chooses again.
    InitSource();
    cboLenChanged();
    ShowInfo();
    clearText();
}

frmMain::~frmMain() = default;

void frmMain::buildControls()
{
    // buildMenus, buildToolbar and buildButtons write into this vector by table index, so it needs
    // its full size before the first of them runs.
    commandControls_.resize(commandTable().size());
    buildMenus();

    client_ = new QWidget(this);
    setCentralWidget(client_);
    auto label = [](QWidget *parent, int index) {
        auto *l = new QLabel(QString::fromUtf8(kLabelCaptions[index]), parent);
        l->setObjectName(QStringLiteral("lblStatic%1").arg(index));
        return l;
    };
    auto panel = [this](int index) {
        auto *p = new QFrame(client_);
        p->setObjectName(QStringLiteral("picStatic%1").arg(index));
        p->setFrameShape(QFrame::NoFrame);
        p->setAccessibleName(kPanelNames[index]);
        return p;
    };

    // The toolbar is a child of client_, not a docked toolbar of the main window, so it can be
    // built only once client_ exists and applyLayout has to set its geometry itself.
    buildToolbar();

    lblStatic[1] = label(client_, 1);
    rtxtMain = new QPlainTextEdit(client_);
    rtxtMain->setObjectName(QStringLiteral("rtxtMain"));
    // Tab and Shift+Tab move the focus on, so that the keyboard is not
    // caught in the pane; a tab character still comes from the sources.
    rtxtMain->setTabChangesFocus(true);
    setCaptionOf(lblStatic[1], rtxtMain);
    copyMarks_ = std::make_unique<CopyMarks>(*rtxtMain);
    // A change of the text makes the marks of the copies stale.
    connect(rtxtMain, &QPlainTextEdit::textChanged, this, [this] {
        copyMarks_->clear();
        // Every change enables the text commands, even one that empties the pane; clearText
        // therefore disables them after clearing.
        SetMakesEnabled(true);
    });
    // The pane's menu: opened by a right click, its state ends at the point
    // clicked (eventFilter); opened from the keyboard, at the text cursor.
    rtxtMain->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(rtxtMain, &QPlainTextEdit::customContextMenuRequested, this,
            [this](const QPoint &at) { showPaneMenu(at, rtxtMain->textCursor().position()); });

    picStatic[0] = panel(0);
    buildButtons(0);
    cmdRun->setDefault(true);
    lblStatic[2] = label(picStatic[0], 2);
    cboLen = makeChoiceCombo(picStatic[0], "cboLen", kLengthChoices);
    cboLen->setEditText(kDefaultLength);
    setCaptionOf(lblStatic[2], cboLen);
    // Typing and picking from the list both lead to the same recalculation. It only reads the
    // current text, so running twice for one choice does no harm.
    connect(cboLen, &QComboBox::editTextChanged, this, [this] { cboLenChanged(); });
    connect(cboLen, &QComboBox::textActivated, this, [this] { cboLenChanged(); });
    chkNoneRet = new QCheckBox(QStringLiteral("改行しない(&P)"), picStatic[0]);
    chkNoneRet->setObjectName(QStringLiteral("chkNoneRet"));

    lblStatic[0] = label(client_, 0);
    auto *sourceList = new SourceListBox(client_);
    lstRead = sourceList;
    lstRead->setObjectName(QStringLiteral("lstRead"));
    setCaptionOf(lblStatic[0], lstRead);
    connect(sourceList, &SourceListBox::sourcesDropped, this,
            [this](const DroppedSources &sources) { learnDropped(sources); });
    connect(sourceList, &SourceListBox::rightButtonReleased, this,
            [this](const QPoint &at) { mnuRSourceS->popup(at); });

    picStatic[1] = panel(1);
    buildButtons(1);
    cmdClipBoard->setFont(japaneseFont(kClipBoardFontSize));

    lblInfo = new QLabel(client_);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    lblInfo->setToolTip(kInfoTip);

    // Needs every control named in kPlacements to exist, so it follows the last of them.
    placeControls();
    resize(Twips::toPixelsX(this, kClientWidth), Twips::toPixelsY(this, kClientHeight) + menuBar()->sizeHint().height());
}

// The command buttons of panel picStatic(`panel`).
void frmMain::buildButtons(int panel)
{
    const std::vector<MainCommand> &table = commandTable();
    for (std::size_t i = 0; i < table.size(); ++i) {
        const MainCommand &c = table[i];
        if (!c.button || c.panel != panel)
            continue;
        auto *button = new QPushButton(QString::fromUtf8(c.buttonCaption), picStatic[panel]);
        button->setObjectName(QLatin1String(c.button));
        // Without this a focused button could take over the role of default button; cmdRun is to
        // stay the only one, and keyPressEvent handles Enter on a focused button.
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, [this, run = c.run] { (this->*run)(); });
        // Fills the window's named member, such as cmdRun, through the table's member pointer.
        // buildControls uses cmdRun and cmdClipBoard right after the call for their panel, and the
        // toolbar and access keys reach the buttons the same way.
        this->*c.buttonMember = button;
        commandControls_[i].button = button;
    }
}

void frmMain::placeControls()
{
    for (const Placement &p : kPlacements) {
        // The search goes down through the panels, so one table serves both direct children of
        // client_ and buttons inside picStatic0 and picStatic1.
        QWidget *widget = client_->findChild<QWidget *>(QLatin1String(p.name));
        Q_ASSERT(widget);
        if (p.width < 0)
            Twips::place(widget, p.left, p.top);
        else
            Twips::place(widget, p.left, p.top, p.width, p.height);
    }
    // The label keeps within the width of the controls below it.
    shrinkToWidth(lblStatic[2], cboLen->width());
    // The size hint replaces the 1395 by 195 twips of the table, so the box is as large as its
    // caption needs in the current font.
    chkNoneRet->resize(chkNoneRet->sizeHint());
}

void frmMain::buildMenus()
{
    const std::vector<MainCommand> &table = commandTable();
    for (const MenuTitle &title : menuTitles()) {
        QMenu *menu = menuBar()->addMenu(QString::fromUtf8(title.caption));
        menu->setObjectName(QLatin1String(title.name));
        menu->menuAction()->setObjectName(QLatin1String(title.name));

        std::vector<std::size_t> items;
        for (std::size_t i = 0; i < table.size(); ++i) {
            if (table[i].menu && std::strcmp(table[i].menu, title.name) == 0)
                items.push_back(i);
        }
        std::stable_sort(items.begin(), items.end(),
                         [&table](std::size_t a, std::size_t b) { return table[a].menuPlace < table[b].menuPlace; });
        for (const std::size_t i : items) {
            const MainCommand &c = table[i];
            if (c.separatorBefore)
                menu->addSeparator()->setObjectName(QLatin1String(c.separatorBefore));
            QAction *action = menu->addAction(QString::fromUtf8(c.menuCaption));
            action->setObjectName(QLatin1String(c.menuItem));
            if (c.checkItem) {
                action->setCheckable(true);
                action->setChecked(UserSettings().value(QLatin1String(c.menuItem)).toBool());
            }
            if (c.choiceGroup)
                addChoice(action, c.choiceGroup);
            connect(action, &QAction::triggered, this, [this, run = c.run] { (this->*run)(); });
            if (c.key) {
                action->setShortcut(QKeySequence(c.key));
                action->setShortcutContext(Qt::WindowShortcut);
            }
            commandControls_[i].menuItem = action;
        }
    }
    mnuRSourceS = menuBar()->findChild<QMenu *>(QStringLiteral("mnuRSourceS"));
    // The choice of morphemes is off without MeCab's dictionary, whatever
    // turned the menus on; its tip says why.
    QMenu *options = menuBar()->findChild<QMenu *>(QStringLiteral("mnuOption"));
    options->setToolTipsVisible(true);
    connect(options, &QMenu::aboutToShow, this, [this] { offerMorphemes(); });
}

// Puts the menu item `action` among the exclusive choices `choices`: the
// first of them is checked until the one that the settings name under
// `choices` comes.
void frmMain::addChoice(QAction *action, const char *choices)
{
    QActionGroup *&group = choiceGroups_[QLatin1String(choices)];
    const bool first = !group;
    if (first)
        group = new QActionGroup(this);
    action->setCheckable(true);
    action->setActionGroup(group);
    const QString chosen = UserSettings().value(QLatin1String(choices)).toString();
    if (first || action->objectName() == chosen)
        action->setChecked(true);
}

void frmMain::buildToolbar()
{
    tbrMain = new QToolBar(client_);
    tbrMain->setObjectName(QStringLiteral("tbrMain"));
    tbrMain->setMovable(false);
    tbrMain->setFloatable(false);
    tbrMain->setIconSize(QSize(16, 16));
    tbrMain->setToolButtonStyle(Qt::ToolButtonIconOnly);

    const std::vector<MainCommand> &table = commandTable();
    // Positions count from 1, and each one gets exactly one action: a command's button if a table
    // row claims the index, else a fixed gap if a spacer asks for one, else a separator. Numbering
    // all of them keeps the object names tbrMainButton1 onwards in step with the positions.
    for (int index = 1; index <= kToolbarButtons; ++index) {
        const auto command = std::find_if(table.begin(), table.end(),
                                          [index](const MainCommand &c) { return c.toolbarIndex == index; });
        const std::vector<ToolbarSpacer> &spacers = toolbarSpacers();
        const auto spacer = std::find_if(spacers.begin(), spacers.end(),
                                         [index](const ToolbarSpacer &s) { return s.index == index; });
        QAction *action = nullptr;
        if (command != table.end()) {
            action = tbrMain->addAction(toolbarPicture(command->picture), QString());
            action->setToolTip(QString::fromUtf8(command->tip));
            // A screen reader names the picture-only button by its tooltip.
            tbrMain->widgetForAction(action)->setAccessibleName(action->toolTip());
            // Goes through pressToolbarButton instead of c.run, so that a press follows the path
            // of the command's push button where there is one.
            connect(action, &QAction::triggered, this, [this, index] { pressToolbarButton(index); });
            commandControls_[std::size_t(command - table.begin())].toolbarButton = action;
        } else if (spacer != spacers.end() && spacer->gap) {
            auto *gap = new QWidget(tbrMain);
            gap->setFixedWidth(kToolbarGapPixels);
            action = tbrMain->addWidget(gap);
        } else {
            action = tbrMain->addSeparator();
        }
        action->setObjectName(QStringLiteral("tbrMainButton%1").arg(index));
    }
    tbrMain->setGeometry(0, 0, width(), Twips::toPixels(kToolbarHeight, Twips::perPixelY(this)));
}

// A toolbar button presses the command's button, or runs a command that has
// none (the help contents); the places without a command do nothing.
void frmMain::pressToolbarButton(int index)
{
    for (const MainCommand &c : commandTable()) {
        if (c.toolbarIndex != index)
            continue;
        // click() does nothing on a disabled button, so the toolbar cannot run a command whose
        // button is off.
        if (c.buttonMember)
            (this->*c.buttonMember)->click();
        else
            (this->*c.run)();
        return;
    }
}

// Takes ownership and drops the previous source. generateText dereferences random_ without a
// check, so the argument must not be null.
void frmMain::setRandomSource(std::unique_ptr<RandomSource> random)
{
    random_ = std::move(random);
}

void frmMain::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    applyLayout();
}

void frmMain::applyLayout()
{
    if (!client_)
        return;
    const double tx = Twips::perPixelX(this);
    const double ty = Twips::perPixelY(this);
    tbrMain->setGeometry(0, 0, client_->width(), Twips::toPixels(kToolbarHeight, ty));

    // The window's own area, menu bar included, stands for the outer size.
    // A window manager's frame is not counted: it is known only after the
    // window has been shown, and counting it as room would put the bottom
    // controls under it. Without a window manager the two are the same.
    MainLayoutInput in;
    in.outerWidth = Twips::fromPixels(width(), tx);
    in.outerHeight = Twips::fromPixels(height(), ty);
    in.twipsPerPixelX = tx;
    in.twipsPerPixelY = ty;
    in.toolbarHeight = Twips::fromPixels(tbrMain->height(), ty);
    in.paneLabelTop = Twips::fromPixels(lblStatic[1]->y(), ty);
    in.paneLabelHeight = Twips::fromPixels(lblStatic[1]->height(), ty);
    in.listLabelHeight = Twips::fromPixels(lblStatic[0]->height(), ty);
    in.listLeft = Twips::fromPixels(lstRead->x(), tx);
    in.listHeight = Twips::fromPixels(lstRead->height(), ty);
    in.panel0Width = Twips::fromPixels(picStatic[0]->width(), tx);
    in.panel1Height = Twips::fromPixels(picStatic[1]->height(), ty);
    const std::optional<MainLayout> layout = layoutMainWindow(in);
    if (!layout)
        return;

    auto rect = [tx, ty](const QRectF &r) {
        return QRect(Twips::toPixels(r.left(), tx), Twips::toPixels(r.top(), ty), std::max(1, Twips::toPixels(r.width(), tx)),
                     std::max(1, Twips::toPixels(r.height(), ty)));
    };
    auto point = [tx, ty](const QPointF &p) { return QPoint(Twips::toPixels(p.x(), tx), Twips::toPixels(p.y(), ty)); };
    rtxtMain->setGeometry(rect(layout->pane));
    picStatic[0]->move(point(layout->panel0));
    picStatic[1]->move(point(layout->panel1));
    lblStatic[0]->move(point(layout->listLabel));
    lstRead->setGeometry(rect(layout->list));
    lblInfo->move(point(layout->info));
    if (models_.isWide())
        showInfoText(lblInfo->text());
}

// While operation_ defers the close, the event is ignored and the window stays. The methods that
// run or follow long work ask operation_.closeRequested() to skip further files and messages.
void frmMain::closeEvent(QCloseEvent *event)
{
    if (operation_.deferClose()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

// Goes through close(), so ending from a command meets the same deferral in closeEvent as closing
// the window does.
void frmMain::endProgram()
{
    close();
}

void frmMain::keyPressEvent(QKeyEvent *event)
{
    // Enter presses the focused button; wherever else the focus is, the
    // default button cmdRun answers it.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // The keypad's Enter carries KeypadModifier, which is masked out so that both Enter keys
    // count. With Shift, Ctrl or Alt held the key goes on to the base class.
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        auto *focused = qobject_cast<QPushButton *>(focusWidget());
        QPushButton *pressed = focused ? focused : cmdRun;
        // Enter on a disabled button is still accepted below; it does not fall back to cmdRun.
        if (pressed->isEnabled())
            pressed->click();
        event->accept();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

// The button whose access key `key` is when it is one of an unusable
// button (disabled: the key must not type its letter into the focused
// field) or of a button that shares it with a menu title: Alt+O is 設定(O),
// the button, at one press. Others are left to the toolkit.
QPushButton *frmMain::buttonTakingAccessKey(const QKeyEvent &key) const
{
    // Alt must be the only modifier, apart from the keypad flag, so Ctrl+Alt or Alt+Shift
    // combinations pass through untouched.
    if ((key.modifiers() & ~Qt::KeypadModifier) != Qt::AltModifier)
        return nullptr;
    const QKeySequence pressed(QKeyCombination(Qt::AltModifier, Qt::Key(key.key())));
    for (const MainCommand &c : commandTable()) {
        // mnemonic() gives the Alt combination of the letter marked with & in a caption: "(&O)"
        // yields Alt+O. The caption in the table is thus the only place where a button's access
        // key is defined.
        if (!c.button || QKeySequence::mnemonic(QString::fromUtf8(c.buttonCaption)) != pressed)
            continue;
        QPushButton *button = this->*c.buttonMember;
        // Returned even though it cannot be pressed: eventFilter then swallows the key and does
        // not click.
        if (!button->isEnabled())
            return button;
        for (const MenuTitle &title : menuTitles()) {
            if (QKeySequence::mnemonic(QString::fromUtf8(title.caption)) == pressed)
                return button;
        }
        return nullptr;
    }
    return nullptr;
}

bool frmMain::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    // The filter sits on the application and sees the events of every window, so keys are limited
    // to widgets whose window is this one; dialogs keep their own access keys. Qt sends
    // ShortcutOverride before KeyPress, and accepting it keeps the toolkit from handling the key
    // as a shortcut, so it arrives as a KeyPress.
    if ((type == QEvent::ShortcutOverride || type == QEvent::KeyPress) && watched->isWidgetType()
        && static_cast<QWidget *>(watched)->window() == this) {
        if (QPushButton *button = buttonTakingAccessKey(*static_cast<QKeyEvent *>(event))) {
            // Taken over from the toolkit's shortcuts, then pressed here.
            event->accept();
            // Only the second of the two events clicks, or one key press would run the command
            // twice.
            if (type == QEvent::KeyPress && button->isEnabled()) {
                button->setFocus(Qt::ShortcutFocusReason);
                button->click();
            }
            return true;
        }
    }
    // The mouse event goes to the viewport, whose coordinates cursorForPosition expects. The text
    // cursor itself is not moved, so a selection survives the right click. A menu asked for by
    // keyboard falls through and reaches showPaneMenu by customContextMenuRequested.
    if (type == QEvent::ContextMenu && watched == rtxtMain->viewport()) {
        const auto *menuEvent = static_cast<QContextMenuEvent *>(event);
        if (menuEvent->reason() == QContextMenuEvent::Mouse) {
            showPaneMenu(menuEvent->pos(), rtxtMain->cursorForPosition(menuEvent->pos()).position());
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// Switches the button, toolbar button and menu item of every command in the group. A command need
// not have all three; a missing one is a null pointer and is skipped.
void frmMain::setGroupEnabled(CommandGroup group, bool enabled)
{
    const std::vector<MainCommand> &table = commandTable();
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (table[i].group != group)
            continue;
        const CommandControls &controls = commandControls_[i];
        if (controls.button)
            controls.button->setEnabled(enabled);
        if (controls.toolbarButton)
            controls.toolbarButton->setEnabled(enabled);
        if (controls.menuItem)
            controls.menuItem->setEnabled(enabled);
    }
}

void frmMain::setSourceCommandsEnabled(bool enabled)
{
    setGroupEnabled(CommandGroup::Source, enabled);
}

void frmMain::SetMakesEnabled(bool enabled)
{
    setGroupEnabled(CommandGroup::Text, enabled);
}

void frmMain::ShowInfo()
{
    showInfoText(models_.infoText());
}

void frmMain::showInfoText(const QString &text)
{
    lblInfo->setText(text);
    lblInfo->adjustSize();
    // The model without the limits counts in eight and nine digits: its
    // line keeps to the room before the panel of the source commands, in a
    // smaller font where it must.
    if (models_.isWide()) {
        lblInfo->setFont(QFont());
        shrinkToWidth(lblInfo, picStatic[1]->x() - lblInfo->x() - kInfoGapPixels);
    }
}

void frmMain::InitSource()
{
    copyMarks_->clear();
    models_.releaseCopies();
    lstRead->clear();
    if (models_.clear() == ModelStore::TableResult::OutOfMemory)
        platform_.message(this, Messages::kOutOfMemory, Platform::Icon::Stop);
    // Morphemes without MeCab's dictionary are emptied into the limits.
    showModelChoice(false);
    lstRead->setToolTip(QString());
    setSourceCommandsEnabled(false);
    ShowInfo();
}

void frmMain::LoadCommandLine(const QStringList &paths)
{
    show();
    waitUntilPlaced();
    learnPaths(paths);
}

// Each of `paths` in turn, a model file opened and any other file learned
// as a source, until the window is asked to close.
void frmMain::learnPaths(const QStringList &paths)
{
    for (const QString &path : paths) {
        if (operation_.closeRequested())
            break;
        if (looksLikeModelFile(path))
            openModelGiven(path);
        else
            LearnPath(path);
    }
}

void frmMain::LearnPath(const QString &path)
{
    if (operation_.closeRequested())
        return;
    const QFileInfo info(path);
    if (info.isDir()) {
        Collection collection(path, kMemberLimit);
        learnCollection(collection, false, path);
        return;
    }
    if (info.isFile()) {
        // The collection tells an archive by its contents: a file that is
        // none is its own first source, whole, and is read as ever.
        Collection collection(path, kMemberLimit);
        const bool any = collection.next();
        const CollectionSource &first = collection.current();
        const bool plain = any && first.entry == path
                           && (first.fault == SourceFault::OpenFailed
                               || (first.fault == SourceFault::None && first.size == info.size()));
        if (!plain) {
            learnCollection(collection, any, path);
            return;
        }
    }
    ReadSource(path);
}

void frmMain::learnCollection(Collection &collection, bool started, const QString &path)
{
    if (models_.isWide()) {
        learnWideSources(collection, started, path);
        return;
    }
    copyMarks_->clear();
    LongOperation::Run run(operation_, Messages::kReadingSource);
    CollectionProgress progress(run, collection);
    run.begin();
    const SourceFilter filter = aozoraNotationTakenOut() ? SourceFilter::AozoraNotation : SourceFilter::None;
    CollectionSummary summary;
    // The entries of the sources learned, listed when the collection ends
    // or before a message: the list lays out every entry again after each
    // addition while it is shown.
    QStringList entries;
    bool listed = false;
    const auto list = [&] {
        lstRead->addItems(entries);
        entries.clear();
        ShowInfo();
    };
    bool stopped = false;
    bool any = false;
    for (bool more = started || collection.next(); more && !stopped; more = collection.next()) {
        any = true;
        const CollectionSource &source = collection.current();
        if (source.fault != SourceFault::None) {
            summary.skip(source);
        } else {
            const LearnResult result =
                LearnSource(model_, *collection.device(), source.entry, &progress, SourceEncoding::Auto, filter);
            const bool closing = operation_.closeRequested();
            switch (result.outcome) {
            case LearnResult::Outcome::OpenFailed:
                summary.skip(Messages::kOpenFailed, source.entry);
                break;
            case LearnResult::Outcome::Failed:
                // A read that failed skips the source; the memory bound ends
                // the collection as it ends one source. What was learned stays.
                if (result.failure != Messages::kOutOfMemory) {
                    summary.skip(result.failure, source.entry);
                    break;
                }
                list();
                if (!closing)
                    platform_.message(this, Messages::kLearnFailed + kCrLf + source.entry + kCrLf + result.failure,
                                      Platform::Icon::Stop);
                stopped = true;
                break;
            case LearnResult::Outcome::LimitOverrun:
            case LearnResult::Outcome::CountLimit:
                run.unlock();
                list();
                if (!closing)
                    platform_.message(this,
                                      result.outcome == LearnResult::Outcome::LimitOverrun
                                          ? Messages::kLimitOverrun
                                          : Messages::kCountLimit.arg(ModelStore::kCountMax),
                                      Platform::Icon::Exclamation);
                stopped = true;
                break;
            case LearnResult::Outcome::EndOfFile:
            case LearnResult::Outcome::Completed:
            case LearnResult::Outcome::Cancelled:
                break;
            }
            if (result.recorded()) {
                entries << result.firstEntry << result.secondEntry;
                listed = true;
                if (result.notationTookMost)
                    summary.lostToNotation(source.entry);
            }
        }
        if (progress.afterSource())
            stopped = true;
    }

    const bool closing = operation_.closeRequested();
    list();
    if (listed)
        lstRead->setToolTip(models_.kindsText());
    run.end();
    setSourceCommandsEnabled(models_.learned());
    if (closing)
        return;
    summary.tellSkipped(platform_, this, any, path);
    summary.tellNotationLosses(platform_, this);
}

void frmMain::learnWideSources(Collection &collection, bool started, const QString &path)
{
    const QString refusal = models_.learningRefusal();
    if (!refusal.isEmpty()) {
        platform_.message(this, refusal, Platform::Icon::Exclamation);
        return;
    }
    copyMarks_->clear();
    models_.releaseCopies();
    LongOperation::Run run(operation_, Messages::kReadingSource);
    CollectionProgress progress(run, collection);
    run.begin();
    const SourceFilter filter = aozoraNotationTakenOut() ? SourceFilter::AozoraNotation : SourceFilter::None;
    CollectionSummary summary;
    int lastLossPercent = 0;    // of the last source that lost that much
    QString lastFailure;        // the store's message for the last source that failed
    int sourcesSeen = 0;
    bool alone = false;         // the only source is the file named itself
    bool stopped = false;
    bool any = false;
    // What stopped learning, told once the sources are listed.
    QString stopMessage;
    Platform::Icon stopIcon = Platform::Icon::Exclamation;
    const auto learnBatch = [&] {
        if (models_.batchSources() == 0)
            return;
        const WindowModel::BatchResult learned = models_.learnBatch(run);
        lstRead->addItems(learned.entries);
        ShowInfo();
        if (learned.outcome == WideModel::LearnResult::Outcome::Completed)
            return;
        stopped = true;
        if (learned.outOfMemory) {
            stopMessage = Messages::kLearnFailed + kCrLf + learned.stoppedIn + kCrLf + learned.message;
            stopIcon = Platform::Icon::Stop;
        } else {
            stopMessage = learned.message;
        }
    };
    for (bool more = started || collection.next(); more && !stopped; more = collection.next()) {
        any = true;
        const CollectionSource &source = collection.current();
        if (source.fault != SourceFault::None) {
            summary.skip(source);
        } else {
            const LearnResult result = models_.readIntoBatch(*collection.device(), source.entry, &progress, filter);
            if (result.outcome == LearnResult::Outcome::OpenFailed) {
                summary.skip(Messages::kOpenFailed, source.entry);
            } else if (result.outcome == LearnResult::Outcome::Failed && result.failure != Messages::kOutOfMemory) {
                summary.skip(result.failure, source.entry);
                lastFailure = Messages::kLearnFailed + kCrLf + source.entry + kCrLf + result.failure;
            } else if (result.outcome == LearnResult::Outcome::Failed) {
                // What was read before is learned; memory ends the sources.
                learnBatch();
                if (!stopped) {
                    stopMessage = Messages::kLearnFailed + kCrLf + source.entry + kCrLf + result.failure;
                    stopIcon = Platform::Icon::Stop;
                }
                stopped = true;
            } else if (result.notationTookMost) {
                summary.lostToNotation(source.entry);
                lastLossPercent = int(result.notationTakenOut * 100 / result.notationRead);
            }
        }
        ++sourcesSeen;
        alone = sourcesSeen == 1 && source.entry == path;
        if (!stopped && models_.batchUnits() >= kWideBatchUnits)
            learnBatch();
        if (progress.afterSource())
            stopped = true;
    }
    // A cancel stops the batch at once: the sources before it stay.
    learnBatch();

    const bool closing = operation_.closeRequested();
    if (models_.learned())
        lstRead->setToolTip(models_.kindsText());
    run.end();
    setSourceCommandsEnabled(models_.learned());
    if (closing)
        return;
    if (!stopMessage.isEmpty())
        platform_.message(this, stopMessage, stopIcon);
    // A file alone is told of as the store tells of it.
    if (alone && summary.skipped() > 0 && !lastFailure.isEmpty())
        platform_.message(this, lastFailure, Platform::Icon::Stop);
    else
        summary.tellSkipped(platform_, this, any, path);
    if (alone && summary.notationLosses() > 0)
        platform_.message(this, kNotationTookMost.arg(lastLossPercent), Platform::Icon::Information);
    else
        summary.tellNotationLosses(platform_, this);
}

// A window manager places a window only after it has been shown; the
// progress dialog is centred on the window where it was put, so learning
// waits until the window is on the screen (for a short time at most).
void frmMain::waitUntilPlaced()
{
    QElapsedTimer waited;
    waited.start();
    // Ends when the window is exposed or after 5000 ms, so a platform that never reports exposure
    // only delays the start. User input is held back in the queue, so no command can start in the
    // middle of the wait.
    while (windowHandle() && !windowHandle()->isExposed() && waited.elapsed() < kPlacementWaitMs) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        // Keeps the loop from using a whole processor while it waits.
        QThread::msleep(kPlacementPollMs);
    }
    // One more round handles what became due along with the exposure, before learning starts.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void frmMain::ReadSource(const QString &path)
{
    if (operation_.closeRequested())
        return;
    if (models_.isWide()) {
        // A file that cannot be opened is told as for the store.
        Collection collection(path, kMemberLimit);
        const bool any = collection.next();
        if (any && collection.current().entry == path && collection.current().fault == SourceFault::OpenFailed) {
            platform_.message(this, Messages::kOpenFailed + kCrLf + path, Platform::Icon::Stop);
            return;
        }
        learnWideSources(collection, any, path);
        return;
    }
    copyMarks_->clear();
    models_.releaseCopies();
    LongOperation::Run run(operation_, Messages::kReadingSource);
    const LearnResult result = LearnSource(model_, path, &run, SourceEncoding::Auto,
                                           aozoraNotationTakenOut() ? SourceFilter::AozoraNotation : SourceFilter::None);
    const bool closing = operation_.closeRequested();

    switch (result.outcome) {
    case LearnResult::Outcome::OpenFailed:
        platform_.message(this, Messages::kOpenFailed + kCrLf + path, Platform::Icon::Stop);
        return;
    case LearnResult::Outcome::Failed:
        // What was learned stays; the source is not listed.
        if (!closing)
            platform_.message(this, Messages::kLearnFailed + kCrLf + path + kCrLf + result.failure,
                              Platform::Icon::Stop);
        ShowInfo();
        run.end();
        setSourceCommandsEnabled(models_.learned());
        return;
    case LearnResult::Outcome::LimitOverrun:
    case LearnResult::Outcome::CountLimit:
        run.unlock();
        ShowInfo();
        if (!closing)
            platform_.message(this,
                              result.outcome == LearnResult::Outcome::LimitOverrun ? Messages::kLimitOverrun
                                                                                  : Messages::kCountLimit.arg(ModelStore::kCountMax),
                              Platform::Icon::Exclamation);
        break;
    case LearnResult::Outcome::EndOfFile:
        run.unlock();
        break;
    case LearnResult::Outcome::Completed:
    case LearnResult::Outcome::Cancelled:
        break;
    }

    lstRead->addItem(result.firstEntry);
    lstRead->addItem(result.secondEntry);
    ShowInfo();
    lstRead->setToolTip(models_.kindsText());
    setSourceCommandsEnabled(true);
    // A loss that large is said, once the source is listed: a source of
    // Aozora Bunko's own never loses so much to its notation.
    if (result.notationTookMost && !closing) {
        run.end();
        platform_.message(this, kNotationTookMost.arg(result.notationTakenOut * 100 / result.notationRead),
                          Platform::Icon::Information);
    }
}

// Stores the number without judging it, so half-typed text raises no message; generateText checks
// the range when the command is run.
void frmMain::cboLenChanged()
{
    gMakeLen = makeLenFromText(cboLen->currentText());
}

void frmMain::makeText()
{
    generateText(std::nullopt);
}

void frmMain::continueAt(int textPosition)
{
    generateText(textPosition);
}

void frmMain::generateText(std::optional<int> insertAt)
{
    if (!isValidMakeLen(gMakeLen)) {
        platform_.message(this, Messages::kLengthRange, Platform::Icon::Exclamation);
        return;
    }
    // From a point: the walk starts in the state of the characters before
    // it, the same key as the viewer takes there.
    QString key;
    if (insertAt) {
        key = models_.stateEndingText(paneText(QStringLiteral("\n")).left(*insertAt));
        if (!models_.holdsState(key)) {
            platform_.message(this, Messages::kUnknownStartState.arg(models_.stateMarks(key)),
                              Platform::Icon::Exclamation);
            return;
        }
    }
    const bool lineBreaks = chkNoneRet->checkState() == Qt::Unchecked;
    LongOperation::Run run(operation_, Messages::kGenerating);
    run.begin();
    const GenerateResult result = models_.generate(insertAt ? &key : nullptr, gMakeLen, lineBreaks, *random_, &run);
    if (result.failed && !operation_.closeRequested())
        platform_.message(this, generateFailureReport(result), Platform::Icon::Information);
    if (insertAt)
        insertIntoPane(*insertAt, result.output);
    else
        appendToPane(result.output);
}

void frmMain::insertIntoPane(int position, const QString &text)
{
    if (text.isEmpty())
        return;
    QTextCursor cursor(rtxtMain->document());
    // characterCount includes the final block separator, so the last valid position is one less:
    // "abc" counts 4 and allows positions 0 to 3. A position beyond that is brought back to the
    // end of the text.
    cursor.setPosition(std::min(position, rtxtMain->document()->characterCount() - 1));
    // Uses a cursor of its own instead of the pane's, so the user's selection is not replaced. The
    // insertion fires textChanged, which drops the copy marks and enables the text commands.
    cursor.insertText(text);
}

void frmMain::appendToPane(const QString &text)
{
    if (text.isEmpty())
        return;
    // A separate cursor at the end makes the text go there wherever the user's own cursor stands.
    QTextCursor cursor(rtxtMain->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text);
}

QString frmMain::paneText() const
{
    return paneText(kCrLf);
}

// Returns the pane's text with the given line end. Pass "\n" when positions must match the pane
// and CR LF for a file, since a two-character line end shifts every later position by one.
QString frmMain::paneText(const QString &lineEnd) const
{
    // The document holds a line end as one block separator.
    QString text = rtxtMain->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, lineEnd);
    text.replace(QChar::LineSeparator, lineEnd);
    return text;
}

void frmMain::showPaneMenu(const QPoint &position, int textPosition)
{
    const std::unique_ptr<QMenu> menu(rtxtMain->createStandardContextMenu(position));
    menu->addSeparator();
    QAction *showState = menu->addAction(kShowStateHere);
    showState->setEnabled(models_.learned() && textPosition > 0);
    connect(showState, &QAction::triggered, this, [this, textPosition] { showStateAt(textPosition); });
    QAction *continueHere = menu->addAction(kContinueHere);
    continueHere->setEnabled(models_.learned());
    connect(continueHere, &QAction::triggered, this, [this, textPosition] { continueAt(textPosition); });
    platform_.execMenu(*menu, rtxtMain->viewport()->mapToGlobal(position));
}

void frmMain::showStateAt(int textPosition)
{
    // A line end, one position in the pane, is the model's line feed.
    const QString before = paneText(QStringLiteral("\n")).left(textPosition);
    frmView dlg(models_, this, models_.stateMarks(models_.stateEndingText(before)));
    platform_.execDialog(dlg);
}

void frmMain::clearText()
{
    // The marks go first: emptying the pane keeps the text cursor's format
    // and the document's undo setting as they were.
    copyMarks_->clear();
    rtxtMain->clear();
    SetMakesEnabled(false);
}

void frmMain::saveText()
{
    // readFromFile shares this name, so it is emptied first and the dialog does not propose the
    // source last opened. After a save the open dialog starts from the saved path; after a cancel
    // the name stays empty.
    dlgFileName_.clear();
    const std::optional<Platform::SaveTarget> target = platform_.getSaveFileName(this, dlgFileName_);
    if (!target)
        return;
    dlgFileName_ = target->path;
    const bool utf8 = target->type == Platform::SaveType::Utf8Text;
    const TextEncoding encoding = utf8 ? TextEncoding::Utf8 : TextEncoding::Cp932;
    const QString text = paneText();
    // The question appears only if some character would be lost in the chosen encoding. Any answer
    // but Ok leaves before the file is touched.
    if (!canEncodeText(text, encoding)
        && platform_.message(this, utf8 ? kUnpairedSurrogate : kUnrepresentable, Platform::Icon::Exclamation,
                             Platform::Buttons::OkCancel, Platform::Answer::Ok)
               != Platform::Answer::Ok)
        return;
    QString error;
    if (!writeTextFile(target->path, text, encoding, &error))
        platform_.message(this, kSaveFailed + kCrLf + target->path + kCrLf + error, Platform::Icon::Stop);
}

void frmMain::readFromFile()
{
    if (!model_.gClipRead) {
        const std::optional<QString> chosen = platform_.getOpenFileName(this, dlgFileName_);
        if (chosen) {
            dlgFileName_ = *chosen;
            LearnPath(*chosen);
        }
    } else {
        ReadSource(clipTempPath_);
    }
    model_.gClipRead = false;
}

void frmMain::readFromFolder()
{
    const std::optional<QString> chosen = platform_.getExistingFolder(this, folderName_);
    if (!chosen)
        return;
    folderName_ = *chosen;
    LearnPath(*chosen);
}

void frmMain::readFromClipboard()
{
    const QString text = platform_.clipboardText();
    if (text.isEmpty()) {
        platform_.message(this, kClipboardInvalid, Platform::Icon::Stop);
        return;
    }
    const std::optional<QString> path = ClipTempFile::write(text, platform_.programFolder());
    if (!path) {
        platform_.message(this, kClipTempFailed, Platform::Icon::Stop);
        return;
    }
    // Path and flag must both be set before readFromFile, which takes them from the members
    // instead of from arguments.
    clipTempPath_ = *path;
    model_.gClipRead = true;
    readFromFile();
}

void frmMain::learnDropped(const DroppedSources &sources)
{
    if (!sources.text.isEmpty()) {
        platform_.setClipboardText(sources.text);
        readFromClipboard();
    }
    learnPaths(sources.paths);
}

void frmMain::openModelFromDialog()
{
    const std::optional<QString> chosen = platform_.getOpenModelName(this, modelFileName_);
    if (!chosen)
        return;
    modelFileName_ = *chosen;
    openModelGiven(*chosen);
}

void frmMain::openModelGiven(const QString &path)
{
    if (!models_.learned()) {
        OpenModel(path);
        return;
    }
    if (operation_.closeRequested())
        return;
    // The file is read aside first, so that the question comes only when
    // the file can replace what is learned, and a refused one leaves it.
    WindowModel::FileFault fault;
    {
        LongOperation::Run run(operation_, Messages::kOpeningModel);
        fault = models_.check(path, &run);
    }
    if (operation_.closeRequested())
        return;
    if (fault.failed) {
        reportModelFault(path, fault);
        return;
    }
    if (platform_.message(this, kInitQuestion, Platform::Icon::Question, Platform::Buttons::YesNo,
                          Platform::Answer::Yes)
        == Platform::Answer::No)
        return;
    OpenModel(path);
}

void frmMain::reportModelFault(const QString &path, const WindowModel::FileFault &fault)
{
    if (!fault.cancelled && !operation_.closeRequested())
        platform_.message(this, Messages::kModelOpenFailed + kCrLf + path + kCrLf + asSentence(fault.text),
                          Platform::Icon::Stop);
}

void frmMain::OpenModel(const QString &path)
{
    if (operation_.closeRequested())
        return;
    QStringList entries;
    WindowModel::FileFault fault;
    models_.releaseCopies();
    {
        LongOperation::Run run(operation_, Messages::kOpeningModel);
        fault = models_.open(path, &entries, &run);
    }
    if (fault.failed && !models_.learned())
        lstRead->clear(); // the model was emptied
    if (fault.failed) {
        reportModelFault(path, fault);
        ShowInfo();
        setSourceCommandsEnabled(models_.learned());
        return;
    }
    copyMarks_->clear();
    // A clipboard text waiting to be read belonged to the run that saved
    // the file; this window has none.
    model_.gClipRead = false;
    lstRead->clear();
    lstRead->addItems(entries);
    // The file's kind of model is the one chosen now.
    showModelChoice();
    ShowInfo();
    lstRead->setToolTip(models_.learned() ? models_.kindsText() : QString());
    setSourceCommandsEnabled(models_.learned());
    // Morphemes of a dictionary other than this one's are not learned further.
    const QString refusal = models_.learningRefusal();
    if (!refusal.isEmpty() && !operation_.closeRequested())
        platform_.message(this, refusal, Platform::Icon::Information);
}

void frmMain::saveModel()
{
    const std::optional<QString> chosen = platform_.getSaveModelName(this, modelFileName_);
    if (!chosen)
        return;
    modelFileName_ = *chosen;
    QStringList entries;
    for (int i = 0; i < lstRead->count(); ++i)
        entries << lstRead->item(i)->text();
    QString error;
    bool saved = false;
    {
        LongOperation::Run run(operation_, Messages::kSavingModel);
        saved = models_.save(*chosen, entries, &error, &run);
    }
    if (!saved && !error.isEmpty())
        platform_.message(this, Messages::kModelSaveFailed + kCrLf + *chosen + kCrLf + error, Platform::Icon::Stop);
}

void frmMain::confirmAndInitSource()
{
    if (platform_.message(this, kInitQuestion, Platform::Icon::Question, Platform::Buttons::YesNo,
                          Platform::Answer::Yes)
        == Platform::Answer::No)
        return;
    InitSource();
}

void frmMain::openSettings()
{
    if (models_.learned()
        && platform_.message(this, kSettingsQuestion, Platform::Icon::Question, Platform::Buttons::OkCancel,
                             Platform::Answer::Ok)
               != Platform::Answer::Ok)
        return;
    InitSource();
    frmOption dlg(model_, platform_, this, !models_.isWide());
    platform_.execDialog(dlg);
    models_.followOrder();
    ShowInfo();
}

void frmMain::showCopies()
{
    const QString text = paneText(QStringLiteral("\n"));
    WindowModel::Copies copies;
    {
        LongOperation::Run run(operation_, Messages::kCheckingCopies);
        copies = models_.copies(text, run);
    }
    // A cancel leaves no marks and says nothing; a check not made says why.
    if (copies.outcome != WindowModel::Copies::Outcome::Checked) {
        copyMarks_->clear();
        if (copies.outcome == WindowModel::Copies::Outcome::NotKept)
            platform_.message(this, Messages::kCopiesNotKept, Platform::Icon::Exclamation);
        else if (copies.outcome == WindowModel::Copies::Outcome::OutOfMemory)
            platform_.message(this, Messages::kCopiesOutOfMemory, Platform::Icon::Stop);
        return;
    }
    const CopyMatches &matches = copies.matches;
    copyMarks_->mark(matches.stretches(kMarkedCopyLength));
    QStringList entries; // the first entry of every source
    for (int i = 0; i < lstRead->count(); i += 2)
        entries << lstRead->item(i)->text();
    platform_.message(this, copiesReport(matches, text, entries), Platform::Icon::Information);
}

void frmMain::chooseLimitedModel()
{
    chooseModel(WindowModel::Kind::Limited);
}

void frmMain::chooseWideModel()
{
    chooseModel(WindowModel::Kind::Wide);
}

void frmMain::chooseMorphemeModel()
{
    chooseModel(WindowModel::Kind::Morpheme);
}

void frmMain::chooseModel(WindowModel::Kind kind)
{
    if (models_.kind() == kind)
        return;
    if (models_.learned()
        && platform_.message(this, kInitQuestion, Platform::Icon::Question, Platform::Buttons::YesNo,
                             Platform::Answer::Yes)
               == Platform::Answer::No) {
        showModelChoice();
        return;
    }
    models_.select(kind);
    InitSource();
    showModelChoice();
}

void frmMain::showModelChoice(bool remember)
{
    const QString &item = models_.kind() == WindowModel::Kind::Wide       ? kWideModelItem
                          : models_.kind() == WindowModel::Kind::Morpheme ? kMorphemeModelItem
                                                                          : kLimitedModelItem;
    findChild<QAction *>(item)->setChecked(true);
    if (remember)
        UserSettings().setValue(kModelChoices, item);
}

void frmMain::offerMorphemes()
{
    QAction *item = findChild<QAction *>(kMorphemeModelItem);
    const QString missing = models_.dictionaryMissing();
    item->setEnabled(missing.isEmpty());
    item->setToolTip(missing);
    item->setStatusTip(missing);
}

void frmMain::rememberAozoraNotation()
{
    // Runs after the check item has switched, so the stored value is the new one that buildMenus
    // restores at the next start.
    UserSettings().setValue(kAozoraNotationItem, aozoraNotationTakenOut());
}

// Reads the menu item itself, not the stored setting, so a change applies from the next source on.
// A missing item counts as unchecked, and the notation stays in.
bool frmMain::aozoraNotationTakenOut() const
{
    const QAction *item = findChild<QAction *>(kAozoraNotationItem);
    return item && item->isChecked();
}

void frmMain::showViewer()
{
    frmView dlg(models_, this);
    platform_.execDialog(dlg);
}

void frmMain::showHelpContents()
{
    ShowHelp(platform_, this, kHelpContents);
}

void frmMain::showVersion()
{
    frmVersion dlg(this, this);
    platform_.execDialog(dlg);
}
