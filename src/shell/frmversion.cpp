#include "shell/frmversion.h"

#include "common/messages.h"
#include "shell/programicon.h"

#include <QFont>
#include <QLabel>
#include <QPushButton>
#include <QStringList>

namespace {

const QString kCaption = QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報");
const QString kVersion = QStringLiteral("Ver1.20");
const QString kAuthor = QStringLiteral("作者: Tobelu 開発チーム");
const QString kFreeware = QStringLiteral("このｿﾌﾄはﾌﾘｰｳｪｱです。");
const QString kOk = QStringLiteral("了解");

constexpr int kTwipsPerInch = 1440;
constexpr int kClientWidth = 4545;
constexpr int kClientHeight = 1575;
constexpr qreal kTitlePointSize = 11.25;

// The title's font, or the first of the Japanese fonts that stand in for it
// on this system.
QFont titleFont()
{
    QFont font;
    font.setFamilies({QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("MS PGothic"),
                      QStringLiteral("Noto Sans CJK JP"), QStringLiteral("IPAPGothic"),
                      QStringLiteral("VL PGothic")});
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(kTitlePointSize);
    font.setBold(true);
    return font;
}

} // namespace

frmVersion::frmVersion(QWidget *mainWindow, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint
                          | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      mainWindow_(mainWindow)
{
    setObjectName(QStringLiteral("frmVersion"));
    setWindowTitle(kCaption);
    setWindowIcon(ProgramIcon::icon());
    setFixedSize(twipsX(kClientWidth), twipsY(kClientHeight));

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(ProgramIcon::picture());
    Image1->setScaledContents(true);
    place(Image1, 240, 240, 480, 480);

    lblAppTitle = new QLabel(this);
    lblAppTitle->setObjectName(QStringLiteral("lblAppTitle"));
    lblAppTitle->setFont(titleFont());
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
    loadTitle();
    QDialog::showEvent(event);
}

// The title is the main window's caption at the moment the dialog opens.
void frmVersion::loadTitle()
{
    lblAppTitle->setText(mainWindow_ ? mainWindow_->windowTitle() : Messages::kAppTitle);
    lblAppTitle->adjustSize();
}

int frmVersion::twipsX(int twips) const
{
    return qRound(qreal(twips) * logicalDpiX() / kTwipsPerInch);
}

int frmVersion::twipsY(int twips) const
{
    return qRound(qreal(twips) * logicalDpiY() / kTwipsPerInch);
}

// Places `widget` at `left`, `top` (twips); a label without a size sizes
// itself to its text.
void frmVersion::place(QWidget *widget, int left, int top, int width, int height)
{
    if (width < 0) {
        widget->adjustSize();
        widget->move(twipsX(left), twipsY(top));
    } else {
        widget->setGeometry(twipsX(left), twipsY(top), twipsX(width), twipsY(height));
    }
}
