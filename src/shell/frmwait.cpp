/*
 * Shows the progress of a long operation: a message, a percentage as text and bar, and a cancel
 * button. The dialog does no work itself; its caller feeds it through SetText and SetPercent.
 * Cancelling only raises gCancel in the shared model, and the user cannot dismiss the dialog,
 * since both Escape and the close request are swallowed.
 */
#include "shell/frmwait.h"

#include "common/numbertext.h"
#include "model/modelstore.h"
#include "shell/twips.h"
#include "shell/uifonts.h"

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace {

constexpr int kPercentMax = 100;

const QString kCancelCaption = QStringLiteral("中止");
const QString kMessageAtLoad = QStringLiteral("Label1");
const QString kPercentAtLoad = QStringLiteral("000%");

} // namespace

frmWait::frmWait(ModelStore &model, QWidget *mainWindow)
    : QDialog(mainWindow, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), model_(model)
{
    setObjectName(QStringLiteral("frmWait"));
    setWindowTitle(mainWindow ? mainWindow->windowTitle() : QString());
    // Not modal, so the dialog by itself does not block input to the main window.
    setModal(false);

    const double tx = Twips::perPixelX(this);
    const double ty = Twips::perPixelY(this);
    auto place = [tx, ty](QWidget *w, double left, double top, double width, double height) {
        w->setGeometry(Twips::toPixels(left, tx), Twips::toPixels(top, ty), Twips::toPixels(width, tx),
                       Twips::toPixels(height, ty));
    };
    setFixedSize(Twips::toPixels(2925, tx), Twips::toPixels(1695, ty));

    lblMes = new QLabel(kMessageAtLoad, this);
    lblMes->setObjectName(QStringLiteral("lblMes"));
    lblMes->setFont(japaneseFont(11.25));
    place(lblMes, 120, 180, 615, 225);
    // Replaces the width and height just given with those of the text; only the position from
    // place() lasts.
    lblMes->adjustSize();

    lblPercent = new QLabel(kPercentAtLoad, this);
    lblPercent->setObjectName(QStringLiteral("lblPercent"));
    lblPercent->setFont(japaneseFont(9.75, true));
    place(lblPercent, 1260, 600, 495, 195);
    lblPercent->adjustSize();

    pbrPercent = new QProgressBar(this);
    pbrPercent->setObjectName(QStringLiteral("pbrPercent"));
    pbrPercent->setRange(0, kPercentMax);
    pbrPercent->setValue(0);
    pbrPercent->setTextVisible(false);
    place(pbrPercent, 60, 840, 2775, 255);

    cmdCancel = new QPushButton(kCancelCaption, this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    // Keeps Enter from pressing the cancel button by accident; QDialog would otherwise make it an
    // auto-default button.
    cmdCancel->setAutoDefault(false);
    place(cmdCancel, 1740, 1200, 1095, 435);
    // Only sets the flag: the dialog stays open, and the click arrives only when events are
    // processed. Nothing in this class clears the flag again.
    connect(cmdCancel, &QPushButton::clicked, this, [this] { model_.gCancel = true; });
}

void frmWait::SetText(const QString &text)
{
    lblMes->setText(text);
    lblMes->adjustSize();
}

// The upper limit is written back to the caller's variable: 130 comes back as 100 and shows as 100
// on label and bar. Values below 0 are not raised.
void frmWait::SetPercent(int &percent)
{
    if (percent >= kPercentMax)
        percent = kPercentMax;
    lblPercent->setText(signedNumberText(percent) + QStringLiteral(" %"));
    lblPercent->adjustSize();
    // Paints the label at once instead of waiting for the event loop, which a busy caller may not
    // reach soon.
    lblPercent->repaint();
    pbrPercent->setValue(percent);
}

// QDialog calls this for Escape; the empty body keeps the dialog on the screen.
void frmWait::reject()
{
    // Only the running operation closes the dialog.
}

void frmWait::closeEvent(QCloseEvent *event)
{
    event->ignore();
}
