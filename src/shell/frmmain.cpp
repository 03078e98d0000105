#include "shell/frmmain.h"

#include "common/codepage.h"
#include "common/messages.h"
#include "dialogs/frmoption.h"
#include "dialogs/frmview.h"
#include "generate/generator.h"
#include "generate/randomsource.h"
#include "model/sourcereader.h"
#include "shell/frmversion.h"
#include "shell/frmwait.h"
#include "shell/lockform.h"
#include "shell/mainlayout.h"
#include "shell/twips.h"
#include "shell/platform.h"
#include "shell/programicon.h"
#include "shell/showhelp.h"
#include "shell/toolbaricons.h"
#include "shell/uifonts.h"


#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolBar>
#include <QUrl>

#include <memory>

namespace {

// Texts of the main window.
const QString kInitQuestion = QStringLiteral("読み込んだテキストを初期化します。\r\nよろしいですか？");
const QString kSettingsQuestion = QStringLiteral("設定を行う前に、読み込まれたテキストを初期化します。\rよろしいですか？");
const QString kClipboardInvalid = QStringLiteral("ｸﾘｯﾌﾟﾎﾞｰﾄﾞの内容が有効ではありません。");
const QString kClipTempFailed = QStringLiteral("ｸﾘｯﾌﾟﾎﾞｰﾄﾞの内容を一時ファイルに書き込めません。\r\n読み込みを中止します。");
const QString kSaveFailed = QStringLiteral("文章を保存できませんでした。");
const QString kUnrepresentable =
    QStringLiteral("文章には、保存するファイルの文字コード（シフトJIS）で表せない文字が含まれています。\r\n"
                   "それらの文字は「?」に置き換えて保存されます。よろしいですか？");
const QString kInfoTip = QStringLiteral("読み込まれたﾃｷｽﾄﾌｧｲﾙの文字数の合計です");
const QString kHelpContents = QStringLiteral("index.htm");
const QString kClipTempName = QStringLiteral("cliptmp.txt");
const QString kCrLf = QStringLiteral("\r\n");
const QStringList kLengthChoices{QStringLiteral("100"),  QStringLiteral("200"),  QStringLiteral("500"),
                                 QStringLiteral("1000"), QStringLiteral("2000"), QStringLiteral("5000"),
                                 QStringLiteral("10000")};
const QString kDefaultLength = QStringLiteral("1000");

constexpr double kClientWidth = 7125;
constexpr double kClientHeight = 6045;
constexpr double kToolbarHeight = 420;
constexpr int kToolbarButtons = 10;
constexpr int kToolbarGapPixels = 8;
constexpr double kClipBoardFontSize = 8.25;
constexpr double kWindowFontSize = 9;

// Writes `bytes` to `path`. A regular file is replaced only once the new
// content is complete; a device is written in place.
bool writeFileBytes(const QString &path, const QByteArray &bytes, QString *error)
{
    const QFileInfo info(path);
    if (info.exists() && !info.isFile() && !info.isDir()) {
        QFile device(path);
        if (!device.open(QIODevice::WriteOnly) || device.write(bytes) != bytes.size() || !device.flush()) {
            *error = device.errorString();
            return false;
        }
        device.close();
        if (device.error() != QFileDevice::NoError) {
            *error = device.errorString();
            return false;
        }
        return true;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

// True when the dropped text only names the dropped files, as file managers
// add it beside the list of files.
bool textNamesOnlyTheUrls(const QString &text, const QList<QUrl> &urls)
{
    if (urls.isEmpty())
        return false;
    QStringList names;
    const QStringList lines = QString(text).replace(QLatin1Char('\r'), QLatin1Char('\n')).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (!line.trimmed().isEmpty())
            names.append(line.trimmed());
    }
    if (names.size() != urls.size())
        return false;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QUrl &url = urls.at(i);
        if (names.at(i) != url.toString() && names.at(i) != url.toLocalFile()
            && names.at(i) != url.toDisplayString())
            return false;
    }
    return true;
}

// The source list: takes dropped text and files, and reports the release of
// the right mouse button.
class SourceListBox : public QListWidget {
public:
    std::function<void(const QMimeData &)> onDrop;
    std::function<void(const QPoint &)> onRightRelease;

    explicit SourceListBox(QWidget *parent) : QListWidget(parent)
    {
        setAcceptDrops(true);
        viewport()->setAcceptDrops(true);
        setDragDropMode(QAbstractItemView::DropOnly);
        setContextMenuPolicy(Qt::NoContextMenu);
    }

protected:
    void dragEnterEvent(QDragEnterEvent *event) override { acceptIfUsable(event); }
    void dragMoveEvent(QDragMoveEvent *event) override { acceptIfUsable(event); }
    void dropEvent(QDropEvent *event) override
    {
        if (!usable(event->mimeData())) {
            event->ignore();
            return;
        }
        event->acceptProposedAction();
        if (onDrop)
            onDrop(*event->mimeData());
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        QListWidget::mouseReleaseEvent(event);
        if (event->button() == Qt::RightButton && onRightRelease)
            onRightRelease(event->globalPosition().toPoint());
    }

private:
    static bool usable(const QMimeData *data) { return data && (data->hasText() || data->hasUrls()); }
    void acceptIfUsable(QDragMoveEvent *event)
    {
        if (usable(event->mimeData()))
            event->acceptProposedAction();
        else
            event->ignore();
    }
};

} // namespace

// Connects the core's progress reports to the progress dialog.
class frmMain::Progress : public LearnProgress, public GenerateProgress {
public:
    Progress(frmMain &window, const QString &text) : window_(window), text_(text) {}

    bool started_ = false;

    void started() override
    {
        started_ = true;
        window_.beginLongOperation(text_);
    }
    void setPercent(int percent) override
    {
        if (window_.wait_)
            window_.wait_->SetPercent(percent);
    }
    void processEvents() override { window_.progressPoint(); }

private:
    frmMain &window_;
    QString text_;
};

frmMain::frmMain(Platform &platform, QWidget *parent)
    : QMainWindow(parent), platform_(platform)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(Messages::kAppTitle);
    setWindowIcon(ProgramIcon::icon());
    setFont(japaneseFont(kWindowFontSize));
    buildControls();

    // Start-up.
    model_.gDim = 2;
    model_.gStringMax = 1200;
    model_.gStatueMax = 10000;
    if (model_.InitTable() == ModelStore::TableResult::OutOfMemory)
        platform_.message(this, Messages::kOutOfMemory, Platform::Icon::Stop);
    random_ = std::make_unique<SeededRandom>();
    InitSource();
    cboLenChanged();
    ShowInfo();
    clearText();
}

frmMain::~frmMain() = default;

void frmMain::buildControls()
{
    buildMenus();

    client_ = new QWidget(this);
    setCentralWidget(client_);
    const double tx = Twips::perPixelX(this);
    const double ty = Twips::perPixelY(this);
    auto place = [tx, ty](QWidget *w, double left, double top, double width = -1, double height = -1) {
        if (width < 0) {
            w->move(Twips::toPixels(left, tx), Twips::toPixels(top, ty));
            w->adjustSize();
        } else {
            w->setGeometry(Twips::toPixels(left, tx), Twips::toPixels(top, ty), Twips::toPixels(width, tx),
                           Twips::toPixels(height, ty));
        }
    };
    auto button = [](QWidget *parent, const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, parent);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        return b;
    };
    auto label = [](QWidget *parent, int index, const QString &caption) {
        auto *l = new QLabel(caption, parent);
        l->setObjectName(QStringLiteral("lblStatic%1").arg(index));
        return l;
    };

    buildToolbar();

    lblStatic[1] = label(client_, 1, QStringLiteral("作成された文章(&R):"));
    place(lblStatic[1], 120, 480);

    rtxtMain = new QPlainTextEdit(client_);
    rtxtMain->setObjectName(QStringLiteral("rtxtMain"));
    place(rtxtMain, 60, 660, 4335, 3135);
    lblStatic[1]->setBuddy(rtxtMain);
    connect(rtxtMain, &QPlainTextEdit::textChanged, this, [this] { SetMakesEnabled(true); });

    picStatic[0] = new QFrame(client_);
    picStatic[0]->setObjectName(QStringLiteral("picStatic0"));
    picStatic[0]->setFrameShape(QFrame::NoFrame);
    place(picStatic[0], 4500, 660, 1605, 3135);

    cmdClear = button(picStatic[0], "cmdClear", QStringLiteral("文章ｸﾘｱ(&C)"));
    place(cmdClear, 0, 0, 1395, 375);
    cmdSave = button(picStatic[0], "cmdSave", QStringLiteral("文章保存(&S)"));
    place(cmdSave, 0, 420, 1410, 375);
    cmdRun = button(picStatic[0], "cmdRun", QStringLiteral("文章作成(&M)"));
    cmdRun->setDefault(true);
    place(cmdRun, 0, 960, 1395, 615);
    lblStatic[2] = label(picStatic[0], 2, QStringLiteral("作成する文字数(&L)"));
    place(lblStatic[2], 0, 1740);

    cboLen = new QComboBox(picStatic[0]);
    cboLen->setObjectName(QStringLiteral("cboLen"));
    cboLen->setEditable(true);
    cboLen->setInsertPolicy(QComboBox::NoInsert);
    cboLen->addItems(kLengthChoices);
    cboLen->setEditText(kDefaultLength);
    place(cboLen, 0, 1920, 1395, 300);
    lblStatic[2]->setBuddy(cboLen);
    // The panel's right part lies under the window frame: the label keeps
    // within the width of the controls below it.
    shrinkToWidth(lblStatic[2], cboLen->width());
    connect(cboLen, &QComboBox::editTextChanged, this, [this] { cboLenChanged(); });
    connect(cboLen, &QComboBox::textActivated, this, [this] { cboLenChanged(); });

    chkNoneRet = new QCheckBox(QStringLiteral("改行しない(&P)"), picStatic[0]);
    chkNoneRet->setObjectName(QStringLiteral("chkNoneRet"));
    place(chkNoneRet, 0, 2340, 1395, 195);
    chkNoneRet->resize(chkNoneRet->sizeHint());

    lblStatic[0] = label(client_, 0, QStringLiteral("読み込まれた元文章(&T):"));
    place(lblStatic[0], 120, 3840);

    auto *sourceList = new SourceListBox(client_);
    lstRead = sourceList;
    lstRead->setObjectName(QStringLiteral("lstRead"));
    place(lstRead, 60, 4080, 4335, 1500);
    lblStatic[0]->setBuddy(lstRead);
    sourceList->onDrop = [this](const QMimeData &data) {
        // Learn after the drop has ended, so that the dragging program is not kept waiting.
        auto copy = std::make_shared<QMimeData>();
        if (data.hasText())
            copy->setText(data.text());
        if (data.hasUrls())
            copy->setUrls(data.urls());
        QMetaObject::invokeMethod(
            this, [this, copy] { dropOnSourceList(*copy); }, Qt::QueuedConnection);
    };
    sourceList->onRightRelease = [this](const QPoint &at) { mnuRSourceS->popup(at); };

    picStatic[1] = new QFrame(client_);
    picStatic[1]->setObjectName(QStringLiteral("picStatic1"));
    picStatic[1]->setFrameShape(QFrame::NoFrame);
    place(picStatic[1], 4500, 3840, 1635, 2175);

    cmdRead = button(picStatic[1], "cmdRead", QStringLiteral("ﾌｧｲﾙから(&A)"));
    place(cmdRead, 0, 180, 1395, 375);
    cmdClipBoard = button(picStatic[1], "cmdClipBoard", QStringLiteral("ｸﾘｯﾌﾟﾎﾞｰﾄﾞから(&B)"));
    cmdClipBoard->setFont(japaneseFont(kClipBoardFontSize));
    place(cmdClipBoard, 0, 600, 1395, 375);
    cmdInit = button(picStatic[1], "cmdInit", QStringLiteral("初期化(&I)"));
    place(cmdInit, 0, 1080, 1395, 375);
    cmdOption = button(picStatic[1], "cmdOption", QStringLiteral("設定(&O)"));
    place(cmdOption, 0, 1740, 1395, 375);

    lblInfo = new QLabel(client_);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    lblInfo->setToolTip(kInfoTip);
    place(lblInfo, 120, 5640);

    connect(cmdRun, &QPushButton::clicked, this, [this] { makeText(); });
    connect(cmdClear, &QPushButton::clicked, this, [this] { clearText(); });
    connect(cmdSave, &QPushButton::clicked, this, [this] { saveText(); });
    connect(cmdRead, &QPushButton::clicked, this, [this] { readFromFile(); });
    connect(cmdClipBoard, &QPushButton::clicked, this, [this] { readFromClipboard(); });
    connect(cmdInit, &QPushButton::clicked, this, [this] { initialiseSources(); });
    connect(cmdOption, &QPushButton::clicked, this, [this] { openSettings(); });

    resize(Twips::toPixels(kClientWidth, tx), Twips::toPixels(kClientHeight, ty) + menuBar()->sizeHint().height());
}

void frmMain::buildMenus()
{
    QMenuBar *bar = menuBar();
    auto menu = [bar](const char *name, const QString &title) {
        QMenu *m = bar->addMenu(title);
        m->setObjectName(QLatin1String(name));
        m->menuAction()->setObjectName(QLatin1String(name));
        return m;
    };
    auto item = [this](QMenu *m, const QString &name, const QString &caption, void (frmMain::*command)()) {
        QAction *a = m->addAction(caption);
        a->setObjectName(name);
        if (command)
            connect(a, &QAction::triggered, this, command);
        return a;
    };
    auto separator = [](QMenu *m, const QString &name) {
        QAction *a = m->addSeparator();
        a->setObjectName(name);
        return a;
    };

    QMenu *mnuFile = menu("mnuFile", QStringLiteral("ﾌｧｲﾙ(&F)"));
    item(mnuFile, QStringLiteral("mnuEnd"), QStringLiteral("終了(&X)"), nullptr);
    connect(mnuFile->actions().constLast(), &QAction::triggered, this, &QWidget::close);

    QMenu *mnuRMakeS = menu("mnuRMakeS", QStringLiteral("作成文章(&N)"));
    mnuMakes[1] = item(mnuRMakeS, QStringLiteral("mnuMakes1"), QStringLiteral("作成(&M)"), &frmMain::makeText);
    mnuMakes[2] = separator(mnuRMakeS, QStringLiteral("mnuMakes2"));
    mnuMakes[3] = item(mnuRMakeS, QStringLiteral("mnuMakes3"), QStringLiteral("ｸﾘｱ(&C)"), &frmMain::clearText);
    mnuMakes[4] = item(mnuRMakeS, QStringLiteral("mnuMakes4"), QStringLiteral("保存(&S)"), &frmMain::saveText);

    mnuRSourceS = menu("mnuRSourceS", QStringLiteral("元文章(&U)"));
    mnuSourceS[1] = item(mnuRSourceS, QStringLiteral("mnuSourceS1"), QStringLiteral("ﾌｧｲﾙから読み込み(&A)"),
                         &frmMain::readFromFile);
    mnuSourceS[2] = item(mnuRSourceS, QStringLiteral("mnuSourceS2"), QStringLiteral("ｸﾘｯﾌﾟﾎﾞｰﾄﾞから読み込み(&B)"),
                         &frmMain::readFromClipboard);
    mnuSourceS[3] = separator(mnuRSourceS, QStringLiteral("mnuSourceS3"));
    mnuSourceS[4] = item(mnuRSourceS, QStringLiteral("mnuSourceS4"), QStringLiteral("初期化(&I)"),
                         &frmMain::initialiseSources);
    mnuSourceS[5] = separator(mnuRSourceS, QStringLiteral("mnuSourceS5"));
    mnuSourceS[6] = item(mnuRSourceS, QStringLiteral("mnuSourceS6"), QStringLiteral("状態遷移ﾋﾞｭｰｱ(&V)"),
                         &frmMain::showViewer);

    QMenu *mnuOption = menu("mnuOption", QStringLiteral("設定(&O)"));
    item(mnuOption, QStringLiteral("mnuOptionS"), QStringLiteral("設定(&O)"), &frmMain::openSettings);

    QMenu *mnuRhelp = menu("mnuRhelp", QStringLiteral("ﾍﾙﾌﾟ(&H)"));
    mnuHelp[1] = item(mnuRhelp, QStringLiteral("mnuHelp1"), QStringLiteral("目次"), &frmMain::showHelpContents);
    mnuHelp[1]->setShortcut(QKeySequence(Qt::Key_F1));
    mnuHelp[1]->setShortcutContext(Qt::WindowShortcut);
    mnuHelp[2] = separator(mnuRhelp, QStringLiteral("mnuHelp2"));
    mnuHelp[3] = item(mnuRhelp, QStringLiteral("mnuHelp3"), QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報(&A)"),
                      &frmMain::showVersion);
}

void frmMain::buildToolbar()
{
    tbrMain = new QToolBar(client_);
    tbrMain->setObjectName(QStringLiteral("tbrMain"));
    tbrMain->setMovable(false);
    tbrMain->setFloatable(false);
    tbrMain->setIconSize(QSize(16, 16));
    tbrMain->setToolButtonStyle(Qt::ToolButtonIconOnly);

    struct Button {
        int picture;       // 0: no picture
        const char *tip;   // nullptr: a separator
    };
    const Button buttons[kToolbarButtons + 1] = {
        {0, nullptr},
        {1, "作成した文章をｸﾘｱ"},
        {2, "作成した文章を保存"},
        {3, "文章作成"},
        {0, ""},  // an empty gap
        {4, "元文章をファイルから読み込み"},
        {5, "元文章をクリップボードから読み込み"},
        {0, nullptr},
        {6, "設定"},
        {0, nullptr},
        {7, "ヘルプ"},
    };
    for (int index = 1; index <= kToolbarButtons; ++index) {
        const Button &b = buttons[index];
        QAction *action = nullptr;
        if (b.picture > 0) {
            action = tbrMain->addAction(toolbarPicture(b.picture), QString());
            action->setToolTip(QString::fromUtf8(b.tip));
            connect(action, &QAction::triggered, this, [this, index] { pressToolbarButton(index); });
        } else if (b.tip) {
            auto *gap = new QWidget(tbrMain);
            gap->setFixedWidth(kToolbarGapPixels);
            action = tbrMain->addWidget(gap);
        } else {
            action = tbrMain->addSeparator();
        }
        action->setObjectName(QStringLiteral("tbrMainButton%1").arg(index));
        tbrMainButton[index] = action;
    }
    const double ty = Twips::perPixelY(this);
    tbrMain->setGeometry(0, 0, width(), Twips::toPixels(kToolbarHeight, ty));
}

void frmMain::setRandomSource(std::unique_ptr<RandomSource> random)
{
    random_ = std::move(random);
}

void frmMain::setProgressHook(std::function<void()> hook)
{
    progressHook_ = std::move(hook);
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

    MainLayoutInput in;
    const QRect outer = frameGeometry();
    in.outerWidth = Twips::fromPixels(outer.width(), tx);
    in.outerHeight = Twips::fromPixels(outer.height(), ty);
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
}


void frmMain::closeEvent(QCloseEvent *event)
{
    if (busy_) {
        // The run on the stack ends at its next progress point; the window
        // closes when it has returned.
        closeRequested_ = true;
        model_.gCancel = true;
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

void frmMain::closeIfRequested()
{
    if (closeRequested_ && !busy_)
        close();
}

void frmMain::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        if (cmdRun->isEnabled())
            cmdRun->click();
        event->accept();
        return;
    }
    QMainWindow::keyPressEvent(event);
}


void frmMain::setSourceCommandsEnabled(bool enabled)
{
    cmdRun->setEnabled(enabled);
    cmdInit->setEnabled(enabled);
    tbrMainButton[3]->setEnabled(enabled);
    mnuMakes[1]->setEnabled(enabled);
    mnuSourceS[4]->setEnabled(enabled);
    mnuSourceS[6]->setEnabled(enabled);
}

void frmMain::SetMakesEnabled(bool enabled)
{
    cmdSave->setEnabled(enabled);
    cmdClear->setEnabled(enabled);
    mnuMakes[3]->setEnabled(enabled);
    mnuMakes[4]->setEnabled(enabled);
    tbrMainButton[1]->setEnabled(enabled);
    tbrMainButton[2]->setEnabled(enabled);
}

void frmMain::ShowInfo()
{
    lblInfo->setText(model_.infoText());
    lblInfo->adjustSize();
}

void frmMain::InitSource()
{
    lstRead->clear();
    if (model_.InitSource() == ModelStore::TableResult::OutOfMemory)
        platform_.message(this, Messages::kOutOfMemory, Platform::Icon::Stop);
    lstRead->setToolTip(QString());
    setSourceCommandsEnabled(false);
    ShowInfo();
}


void frmMain::beginLongOperation(const QString &text)
{
    LockForm(this, false);
    busy_ = true;
    wait_ = std::make_unique<frmWait>(model_, this);
    wait_->show();
    wait_->SetText(text);
}

void frmMain::endLongOperation()
{
    LockForm(this, true);
    wait_.reset();
    busy_ = false;
}

void frmMain::progressPoint()
{
    QCoreApplication::processEvents();
    if (progressHook_)
        progressHook_();
}


void frmMain::LoadCommandLine(const QStringList &paths)
{
    show();
    for (const QString &path : paths) {
        if (closeRequested_)
            break;
        ReadSource(path);
    }
}

void frmMain::ReadSource(const QString &path)
{
    if (closeRequested_)
        return;
    Progress progress(*this, Messages::kReadingSource);
    const LearnResult result = LearnSource(model_, path, &progress);

    switch (result.outcome) {
    case LearnResult::Outcome::OpenFailed:
        platform_.message(this, Messages::kOpenFailed + kCrLf + path, Platform::Icon::Stop);
        return;
    case LearnResult::Outcome::Failed:
        // What was learned stays; the source is not listed.
        if (!closeRequested_)
            platform_.message(this, Messages::kLearnFailed + kCrLf + path + kCrLf + result.failure,
                              Platform::Icon::Stop);
        ShowInfo();
        if (progress.started_)
            endLongOperation();
        setSourceCommandsEnabled(model_.gReadCount > 0);
        closeIfRequested();
        return;
    case LearnResult::Outcome::LimitOverrun:
    case LearnResult::Outcome::CountLimit:
        LockForm(this, true);
        ShowInfo();
        if (!closeRequested_)
            platform_.message(this,
                              result.outcome == LearnResult::Outcome::LimitOverrun ? Messages::kLimitOverrun
                                                                                  : Messages::kCountLimit,
                              Platform::Icon::Exclamation);
        break;
    case LearnResult::Outcome::EndOfFile:
        LockForm(this, true);
        break;
    case LearnResult::Outcome::Completed:
    case LearnResult::Outcome::Cancelled:
        break;
    }

    lstRead->addItem(result.firstEntry);
    lstRead->addItem(result.secondEntry);
    ShowInfo();
    lstRead->setToolTip(model_.gStringList());
    setSourceCommandsEnabled(true);
    if (progress.started_)
        endLongOperation();
    closeIfRequested();
}


void frmMain::cboLenChanged()
{
    gMakeLen = makeLenFromText(cboLen->currentText());
}

void frmMain::makeText()
{
    if (!isValidMakeLen(gMakeLen)) {
        platform_.message(this, Messages::kLengthRange, Platform::Icon::Exclamation);
        return;
    }
    const bool lineBreaks = chkNoneRet->checkState() == Qt::Unchecked;
    Progress progress(*this, Messages::kGenerating);
    progress.started();
    const GenerateResult result = Generate(model_, gMakeLen, lineBreaks, *random_, &progress);
    if (result.failed && !closeRequested_)
        platform_.message(this, generateFailureReport(result), Platform::Icon::Information);
    appendToPane(result.output);
    endLongOperation();
    closeIfRequested();
}

void frmMain::appendToPane(const QString &text)
{
    if (text.isEmpty())
        return;
    QTextCursor cursor(rtxtMain->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text);
}

QString frmMain::paneText() const
{
    QString text = rtxtMain->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, kCrLf);
    text.replace(QChar::LineSeparator, kCrLf);
    return text;
}

void frmMain::clearText()
{
    rtxtMain->clear();
    SetMakesEnabled(false);
}

void frmMain::saveText()
{
    dlgFileName_.clear();
    const std::optional<QString> path = platform_.getSaveFileName(this, dlgFileName_);
    if (!path)
        return;
    dlgFileName_ = *path;
    const QString text = paneText();
    if (!Cp932::canEncode(text)
        && platform_.message(this, kUnrepresentable, Platform::Icon::Exclamation, Platform::Buttons::OkCancel,
                             Platform::Answer::Ok)
               != Platform::Answer::Ok)
        return;
    QString error;
    if (!writeFileBytes(*path, Cp932::encode(text), &error))
        platform_.message(this, kSaveFailed + kCrLf + *path + kCrLf + error, Platform::Icon::Stop);
}


void frmMain::readFromFile()
{
    if (!model_.gClipRead) {
        const std::optional<QString> chosen = platform_.getOpenFileName(this, dlgFileName_);
        if (chosen) {
            dlgFileName_ = *chosen;
            ReadSource(*chosen);
        }
    } else {
        ReadSource(clipTempPath_);
    }
    model_.gClipRead = false;
}

std::optional<QString> frmMain::writeClipboardFile(const QString &text)
{
    const QByteArray bytes = Cp932::encode(text + kCrLf);
    QString error;
    const QString folder = platform_.programFolder();
    if (!folder.isEmpty()) {
        const QString path = QDir(folder).filePath(kClipTempName);
        if (writeFileBytes(path, bytes, &error))
            return path;
    }
    // An installed program's folder is usually not the user's to write.
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (!cache.isEmpty() && QDir().mkpath(cache)) {
        const QString path = QDir(cache).filePath(kClipTempName);
        if (writeFileBytes(path, bytes, &error))
            return path;
    }
    return std::nullopt;
}

void frmMain::readFromClipboard()
{
    const QString text = platform_.clipboardText();
    if (text.isEmpty()) {
        platform_.message(this, kClipboardInvalid, Platform::Icon::Stop);
        return;
    }
    const std::optional<QString> path = writeClipboardFile(text);
    if (!path) {
        platform_.message(this, kClipTempFailed, Platform::Icon::Stop);
        return;
    }
    clipTempPath_ = *path;
    model_.gClipRead = true;
    readFromFile();
}

void frmMain::dropOnSourceList(const QMimeData &data)
{
    const QList<QUrl> urls = data.hasUrls() ? data.urls() : QList<QUrl>();
    if (data.hasText() && !textNamesOnlyTheUrls(data.text(), urls)) {
        platform_.setClipboardText(data.text());
        readFromClipboard();
    }
    for (const QUrl &url : urls) {
        if (closeRequested_)
            break;
        ReadSource(url.isLocalFile() ? url.toLocalFile() : url.toString());
    }
}

void frmMain::initialiseSources()
{
    if (platform_.message(this, kInitQuestion, Platform::Icon::Question, Platform::Buttons::YesNo,
                          Platform::Answer::Yes)
        == Platform::Answer::No)
        return;
    InitSource();
}


void frmMain::openSettings()
{
    if (model_.gReadCount > 0
        && platform_.message(this, kSettingsQuestion, Platform::Icon::Question, Platform::Buttons::OkCancel,
                             Platform::Answer::Ok)
               != Platform::Answer::Ok)
        return;
    InitSource();
    frmOption dlg(model_, platform_, this);
    platform_.execDialog(dlg);
    ShowInfo();
}

void frmMain::showViewer()
{
    frmView dlg(model_, this);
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

void frmMain::pressToolbarButton(int index)
{
    switch (index) {
    case 1:
        cmdClear->click();
        break;
    case 2:
        cmdSave->click();
        break;
    case 3:
        cmdRun->click();
        break;
    case 5:
        cmdRead->click();
        break;
    case 6:
        cmdClipBoard->click();
        break;
    case 8:
        cmdOption->click();
        break;
    case 10:
        showHelpContents();
        break;
    default:
        break;
    }
}
