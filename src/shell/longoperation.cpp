#include "shell/longoperation.h"

#include "dialogs/frmwait.h"
#include "dialogs/lockform.h"

#include <QCoreApplication>
#include <QWidget>

#include <algorithm>

LongOperation::LongOperation(QWidget *window, std::chrono::milliseconds eventInterval)
    : window_(window), eventInterval_(eventInterval)
{
}

LongOperation::~LongOperation() = default;

bool LongOperation::deferClose()
{
    if (!busy_)
        return false;
    // The run on the stack ends at its next progress point; the window
    // closes when it has returned.
    closeRequested_ = true;
    cancelRequested_ = true;
    return true;
}

LongOperation::Run::Run(LongOperation &operation, QString text) : operation_(operation), text_(std::move(text)) {}

LongOperation::Run::~Run()
{
    if (!begun_)
        return;
    end();
    if (operation_.closeRequested_)
        operation_.window_->close();
}

void LongOperation::Run::begin()
{
    if (begun_)
        return;
    begun_ = true;
    LockForm(operation_.window_, false);
    operation_.busy_ = true;
    operation_.cancelRequested_ = false;
    wait_ = std::make_unique<frmWait>(operation_.window_);
    QObject::connect(wait_.get(), &frmWait::cancelClicked, wait_.get(),
                     [this] { operation_.cancelRequested_ = true; });
    wait_->show();
    wait_->SetText(text_);
}

void LongOperation::Run::unlock()
{
    LockForm(operation_.window_, true);
}

void LongOperation::Run::end()
{
    if (!wait_)
        return;
    LockForm(operation_.window_, true);
    wait_.reset();
    operation_.busy_ = false;
}

void LongOperation::Run::setPercent(int percent)
{
    // Shown with the next round of events: what the user sees cannot
    // change more often.
    percent_ = percent;
}

void LongOperation::Run::processEvents()
{
    // A progress point comes every few hundred bytes or steps: the events
    // are served only when the interval has passed since the last round.
    pointsSinceEvents_ += 1 + lastQuiet_;
    lastQuiet_ = 0;
    const qint64 interval = std::chrono::nanoseconds(operation_.eventInterval_).count();
    const bool due = !sinceEvents_.isValid() || sinceEvents_.nsecsElapsed() >= interval;
    // A hook hears every point, and sees the percentage of each.
    if ((due || operation_.progressHook_) && wait_ && percent_ >= 0) {
        wait_->SetPercent(percent_);
        percent_ = -1;
    }
    if (due) {
        if (sinceEvents_.isValid())
            pointsPerNanosecond_ = double(pointsSinceEvents_) / double(std::max<qint64>(sinceEvents_.nsecsElapsed(), 1));
        QCoreApplication::processEvents();
        sinceEvents_.start();
        pointsSinceEvents_ = 0;
    }
    if (operation_.progressHook_)
        operation_.progressHook_();
}

int LongOperation::Run::quietPoints()
{
    if (operation_.progressHook_ || !sinceEvents_.isValid())
        return 0;
    const qint64 left = std::chrono::nanoseconds(operation_.eventInterval_).count() - sinceEvents_.nsecsElapsed();
    if (left <= 0)
        return 0;
    const double quiet = pointsPerNanosecond_ * double(left) / 2;
    lastQuiet_ = int(std::min(quiet, 1e6));
    return lastQuiet_;
}
