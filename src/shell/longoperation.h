#pragma once

#include "generate/generator.h"
#include "learn/sourcereader.h"

#include <QElapsedTimer>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

class QWidget;
class frmWait;

// The long operations of the main window, learning a source and generating
// text, and what they share: the lock of the window, the progress dialog,
// the busy flag, the reports of the core and the close that the user asked
// for while one ran.
//
// One run is a LongOperation::Run on the stack of the command:
//
//     LongOperation::Run run(operation_, Messages::kGenerating);
//     run.begin();
//     Generate(model, length, lineBreaks, random, &run);
//
// begin() locks the window, marks it busy and shows frmWait with the run's
// message; learning begins the run itself once its file is open. The end
// of the scope unlocks the window, closes the dialog and, when the user
// closed the window meanwhile, closes it now, on every path out of the
// command.
class LongOperation {
public:
    class Run;

    // How often a run lets the user interface run at most: often enough
    // that "中止" and the window's frame answer at once (within 50 ms), and
    // seldom enough that the rounds cost nothing beside the work.
    static constexpr std::chrono::milliseconds kEventInterval{10};

    // `eventInterval`: at most one round of events within it; the first
    // progress point of a run always has one.
    explicit LongOperation(QWidget *window, std::chrono::milliseconds eventInterval = kEventInterval);
    ~LongOperation();

    // A run is in progress.
    bool isBusy() const { return busy_; }
    // The user closed the window during a run; nothing more is to be read.
    bool closeRequested() const { return closeRequested_; }

    // For the window's close event. During a run: cancels it, notes that
    // the window is to close when the run has ended, and returns true (the
    // close waits). Otherwise false.
    bool deferClose();

    // Called at every progress point of a run, after the events were
    // processed when they were due, with the point's percentage shown.
    // While a hook is set, learning passes over no progress point.
    void setProgressHook(std::function<void()> hook) { progressHook_ = std::move(hook); }

private:
    QWidget *window_;
    std::chrono::milliseconds eventInterval_;
    std::function<void()> progressHook_;
    bool busy_ = false;
    bool closeRequested_ = false;
    // "中止" was pressed, or the window closed, during the run.
    bool cancelRequested_ = false;
};

class LongOperation::Run : public ProgressReporter {
public:
    Run(LongOperation &operation, QString text);
    ~Run() override;
    Run(const Run &) = delete;
    Run &operator=(const Run &) = delete;

    // Locks the window, marks it busy and shows the progress dialog.
    void begin();
    // Unlocks the window early, for a warning over it; the dialog stays
    // open and the window busy until the end.
    void unlock();
    // Unlocks the window and closes the dialog; the window is no longer
    // busy. The end of the scope does it when it has not been done.
    void end();

    // ProgressReporter.
    void started() override { begin(); }
    void setPercent(int percent) override;
    void processEvents() override;
    bool cancelRequested() override { return operation_.cancelRequested_; }
    // From the pace of the points since the last round of events: about
    // half of those that come before the next round is due, so that the
    // round comes in time; none while a hook hears every point.
    int quietPoints() override;

private:
    LongOperation &operation_;
    QString text_;
    bool begun_ = false;
    std::unique_ptr<frmWait> wait_;
    // Since the last round of events; not started before the first.
    QElapsedTimer sinceEvents_;
    // The progress points since the last round, those passed over included.
    qint64 pointsSinceEvents_ = 0;
    // Passed over after the last reported point.
    int lastQuiet_ = 0;
    // Progress points per nanosecond between the last two rounds.
    double pointsPerNanosecond_ = 0;
    // The percentage to show at the next round, when one came since.
    int percent_ = -1;
};
