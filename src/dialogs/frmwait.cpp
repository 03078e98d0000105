/*
 * Displays the progress of an operation that drives it from outside through SetText() and
 * SetPercent(). The button only passes its click on as cancelClicked(); stopping the work and
 * removing the dialog are left to the operation. Esc arrives at reject() and a close request at
 * closeEvent(), and both leave the dialog open.
 */
#include "dialogs/frmwait.h"

#include "common/numbertext.h"
#include "widgets/twips.h"
#include "widgets/uifonts.h"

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

frmWait::frmWait(QWidget *mainWindow)
    : QDialog(mainWindow, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmWait"));
    setWindowTitle(mainWindow ? mainWindow->windowTitle() : QString());
    setModal(false);
    setFont(windowFont());

    setFixedSize(Twips::size(this, 2925, 1695));

    lblMes = new QLabel(this);
    lblMes->setObjectName(QStringLiteral("lblMes"));
    lblMes->setFont(japaneseFont(11.25));
    Twips::place(lblMes, 120, 180);

    lblPercent = new QLabel(kPercentAtLoad, this);
    lblPercent->setObjectName(QStringLiteral("lblPercent"));
    lblPercent->setFont(japaneseFont(9.75, true));
    Twips::place(lblPercent, 1260, 600);

    pbrPercent = new QProgressBar(this);
    pbrPercent->setObjectName(QStringLiteral("pbrPercent"));
    pbrPercent->setRange(0, kPercentMax);
    pbrPercent->setValue(0);
    pbrPercent->setTextVisible(false);
    Twips::place(pbrPercent, 60, 840, 2775, 255);
    // SetText() also names the progress bar, so both the label and the bar must exist by now.
    SetText(kMessageAtLoad);

    cmdCancel = new QPushButton(kCancelCaption, this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    // Otherwise QDialog could make this its automatic default button, and Enter would cancel the
    // operation.
    cmdCancel->setAutoDefault(false);
    Twips::place(cmdCancel, 1740, 1200, 1095, 435);
    connect(cmdCancel, &QPushButton::clicked, this, &frmWait::cancelClicked);
}

void frmWait::SetText(const QString &text)
{
    lblMes->setText(text);
    lblMes->adjustSize();
    // A screen reader names the bar by the message above it.
    pbrPercent->setAccessibleName(text);
}

void frmWait::SetPercent(int &percent)
{
    // `percent` is a reference, so a caller that passes 130 finds 100 in its own variable
    // afterwards.
    if (percent >= kPercentMax)
        percent = kPercentMax;
    // Most calls bring the percentage already shown: the screen is left as
    // it is, and painted at once only when the text changes.
    if (shownPercent_ && *shownPercent_ == percent)
        return;
    // Having no value at first lets an opening call with 0 through, which replaces the starting
    // "000%".
    shownPercent_ = percent;
    lblPercent->setText(signedNumberText(percent) + QStringLiteral(" %"));
    lblPercent->adjustSize();
    // repaint() draws at once, without waiting for an event loop that a busy operation may not
    // reach for some time.
    lblPercent->repaint();
    pbrPercent->setValue(percent);
}

void frmWait::reject()
{
    // Only the running operation closes the dialog.
}

void frmWait::closeEvent(QCloseEvent *event)
{
    // Hiding or destroying the dialog sends no close event, so the operation can still remove it.
    event->ignore();
}
