/*
 * Lays out a fixed-size box with a picture, four labels and a button that accepts the dialog. The
 * title is the one label whose text comes from another widget: loadTitle() reads it at the end of
 * construction and again from showEvent(), so the box appears with the current caption.
 */
#include "dialogs/frmversion.h"

#include "common/messages.h"
#include "common/version.h"
#include "widgets/programicon.h"
#include "widgets/twips.h"
#include "widgets/uifonts.h"

#include <QLabel>
#include <QPushButton>

namespace {

const QString kCaption = QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報");
const QString kAuthor = QStringLiteral("作者: Tobelu 開発チーム");
const QString kFreeware = QStringLiteral("このｿﾌﾄはﾌﾘｰｳｪｱです。");
const QString kOk = QStringLiteral("了解");
const QString kPictureName = QStringLiteral("Tobelu のアイコン");

constexpr int kClientWidth = 4545;
constexpr int kClientHeight = 1575;
constexpr qreal kTitlePointSize = 11.25;

} // namespace

// `mainWindow` is only read for its caption and may be null, while `parent` is the Qt parent. The
// pointer is kept, so the main window has to outlive the dialog.
frmVersion::frmVersion(QWidget *mainWindow, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint
                          | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      mainWindow_(mainWindow)
{
    setObjectName(QStringLiteral("frmVersion"));
    setWindowTitle(kCaption);
    setFont(windowFont());
    setWindowIcon(ProgramIcon::icon());
    setFixedSize(Twips::size(this, kClientWidth, kClientHeight));

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(ProgramIcon::picture());
    // Stretches the picture to the 480 by 480 twip box, whatever its own size in pixels.
    Image1->setScaledContents(true);
    // A picture has no text for a screen reader to speak, so it is given a name.
    Image1->setAccessibleName(kPictureName);
    Twips::place(Image1, 240, 240, 480, 480);

    lblAppTitle = new QLabel(this);
    lblAppTitle->setObjectName(QStringLiteral("lblAppTitle"));
    lblAppTitle->setFont(japaneseFont(kTitlePointSize, true));
    Twips::place(lblAppTitle, 960, 240);

    lblVersion = new QLabel(Version::kText, this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    Twips::place(lblVersion, 3840, 300);

    lblAuthor = new QLabel(kAuthor, this);
    lblAuthor->setObjectName(QStringLiteral("lblAuthor"));
    Twips::place(lblAuthor, 960, 600);

    lblInfo = new QLabel(kFreeware, this);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    Twips::place(lblInfo, 960, 1140);

    cmdOK = new QPushButton(kOk, this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    Twips::place(cmdOK, 3240, 960, 1215, 495);
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);

    // Comes after lblAppTitle has its font, because adjustSize() measures the text in that font.
    loadTitle();
}

void frmVersion::showEvent(QShowEvent *event)
{
    loadTitle();
    QDialog::showEvent(event);
}

// The title is the main window's caption at the moment the dialog opens.
void frmVersion::loadTitle()
{
    // Without a main window the fixed program title is shown. No layout manages the label, so it
    // must be resized to the new text or a longer caption would be cut off.
    lblAppTitle->setText(mainWindow_ ? mainWindow_->windowTitle() : Messages::kAppTitle);
    lblAppTitle->adjustSize();
}
