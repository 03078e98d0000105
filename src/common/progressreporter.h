#pragma once

// What a long operation of the core (learning a source, generating text)
// reports while it runs, and how it hears that the user wants it to stop.
// The window's implementation shows the progress dialog and serves its
// events; a test records the calls and asks to stop at a chosen point, with
// no window at all.
//
// The calls of one operation, in order: started() once; then at each of its
// progress points setPercent(), processEvents() and cancelRequested() (for
// learning, except at the points that quietPoints() passed over). A
// run of the generator also calls processEvents() and cancelRequested()
// once right after started(), before its first step.
class ProgressReporter {
public:
    virtual ~ProgressReporter() = default;

    // The work begins: learning once its source is open, a run before its
    // first step.
    virtual void started() {}

    // At a progress point: the part done, in percent. Learning may pass 100
    // when its file grows while it is read; the progress dialog caps it.
    virtual void setPercent(int percent) { static_cast<void>(percent); }

    // Lets the user interface run; the only time during the work at which it
    // does.
    virtual void processEvents() {}

    // Asked right after every processEvents(): true when the user has asked
    // to stop. The operation then sets the model's gCancel, which it tests
    // where it may stop: learning before its next line, a run at the check
    // of its next block of 40 steps. A cancel that the model's gCancel
    // receives directly works the same way.
    virtual bool cancelRequested() { return false; }

    // Asked right after every cancelRequested() that returned false: how
    // many of the coming progress points need no moment of the user
    // interface (no events are due at them, so no cancel can come). Learning
    // passes over that many points without calling the reporter, and need
    // not learn what it has read at them. None by default: every point is
    // reported.
    virtual int quietPoints() { return 0; }
};
