#pragma once

#include "model/learncursor.h"
#include "model/modelstore.h"

#include <QStringView>

#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

// ModelStore::learnText() of one text at a time on a thread of its own, so
// that the caller can read and decode the next text meanwhile. Between
// learn() and result() the caller touches nothing of the store that
// learning reads or writes (its kept text and `gTotal`, which learning
// leaves alone, stay the caller's), nor the cursor, nor the text; result()
// then gives what learnText() on the caller's own thread would have given,
// the model being the same.
//
// The process has one such thread, started when first claimed and kept, so
// that the memory it takes for the models it learns into is reused by the
// next model; one caller claims it at a time.
class LearningThread {
public:
    ~LearningThread();
    LearningThread(const LearningThread &) = delete;
    LearningThread &operator=(const LearningThread &) = delete;

    // The thread, started when it is not running yet, for the caller alone
    // until release(); null while another caller has it, or when no thread
    // can be started.
    static LearningThread *claim();
    void release();

    // Has the thread ready for a text soon to come.
    void wake();

    // Hands `text` over to be learned into `store` from `cursor`; the last
    // text handed over must have been taken back with result().
    void learn(ModelStore &store, QStringView text, LearnCursor &cursor);

    // Waits until the text handed over is learned; returns how many of its
    // characters were counted, with `*stop` as learnText() sets it, and
    // throws what learnText() threw.
    qsizetype result(ModelStore::CountResult *stop);

private:
    LearningThread() = default;
    bool start();
    void run();

    std::atomic<bool> claimed_{false};
    ModelStore *store_ = nullptr;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable toThread_;
    std::condition_variable toCaller_;
    // Written by the caller before `posted_` is set, and read by the thread
    // after it sees it set:
    QStringView text_;
    LearnCursor *cursor_ = nullptr;
    // Written by the thread before `done_` is set:
    qsizetype learned_ = 0;
    ModelStore::CountResult stop_ = ModelStore::CountResult::Counted;
    std::exception_ptr thrown_;

    std::atomic<bool> posted_{false}; // a text is waiting to be learned
    std::atomic<bool> done_{false};   // the text handed over is learned
    bool woken_ = false;              // guarded by mutex_
    bool quit_ = false;               // guarded by mutex_
};
