/*
 * Builds the version dialog: a fixed-size window with the program's picture, its title, version,
 * author and licence line, and one button that closes it. The constructor makes every control and
 * hands each to place(), which turns twips into pixels. The title alone is not fixed text; it is
 * read from the main window at construction and again at each show.
 */
#include "shell/frmversion.h"

#include "common/messages.h"
#include "shell/twips.h"
#include "shell/programicon.h"
#include "shell/uifonts.h"

#include <QLabel>
#include <QPushButton>

namespace {

const QString kCaption = QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報");
const QString kVersion = QStringLiteral("Ver1.20");
const QString kAuthor = QStringLiteral("作者: Tobelu 開発チーム");
const QString kFreeware = QStringLiteral("このｿﾌﾄはﾌﾘｰｳｪｱです。");
const QString kOk = QStringLiteral("了解");

constexpr int kClientWidth = 4545;
constexpr int kClientHeight = 1575;
constexpr qreal kTitlePointSize = 11.25;

} // namespace

// CustomizeWindowHint drops the default title bar hints, so the flags after it name everything the
// bar is to have: title, system menu and close button, but no minimise or maximise. `mainWindow`
// only supplies the title and may be null; `parent` is the Qt parent.
frmVersion::frmVersion(QWidget *mainWindow, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint
                          | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      mainWindow_(mainWindow)
{
    setObjectName(QStringLiteral("frmVersion"));
    setWindowTitle(kCaption);
    setWindowIcon(ProgramIcon::icon());
    setFixedSize(Twips::size(this, kClientWidth, kClientHeight));

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(ProgramIcon::picture());
    // Stretches the picture to the label's 480 x 480 twips, which is 32 x 32 pixels at 15 twips to
    // a pixel, so it keeps its proportion to the text at other scales.
    Image1->setScaledContents(true);
    place(Image1, 240, 240, 480, 480);

    lblAppTitle = new QLabel(this);
    lblAppTitle->setObjectName(QStringLiteral("lblAppTitle"));
    lblAppTitle->setFont(japaneseFont(kTitlePointSize, true));
    place(lblAppTitle, 960, 240);

    lblVersion = new QLabel(kVersion, this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    place(lblVersion, 3840, 300);

    lblAuthor = new QLabel(kAuthor, this);
    lblAuthor->setObjectName(QStringLiteral("lblAuthor"));
    place(lblAuthor, 960, 600);

    lblInfo = new QLabel(kFreeware, this);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    place(lblInfo, 960, 1140);

    cmdOK = new QPushButton(kOk, this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    place(cmdOK, 3240, 960, 1215, 495);
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);

    loadTitle();
}

void frmVersion::showEvent(QShowEvent *event)
{
    // The caption may have changed since the constructor read it, so it is read again before the
    // dialog appears.
    loadTitle();
    QDialog::showEvent(event);
}

// The title is the main window's caption at the moment the dialog opens.
void frmVersion::loadTitle()
{
    lblAppTitle->setText(mainWindow_ ? mainWindow_->windowTitle() : Messages::kAppTitle);
    // The label was placed while still empty; without a new size the text would be cut off. The
    // position stays.
    lblAppTitle->adjustSize();
}

// Places `widget` at `left`, `top` (twips); a label without a size sizes
// itself to its text.
void frmVersion::place(QWidget *widget, int left, int top, int width, int height)
{
    // A negative width marks a call that gave no size; the height is then ignored too.
    if (width < 0) {
        widget->adjustSize();
        widget->move(Twips::point(this, left, top));
    } else {
        widget->setGeometry(Twips::rect(this, left, top, width, height));
    }
}
