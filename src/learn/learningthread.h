#pragma once

#include "model/learncursor.h"
#include "model/modelstore.h"

#include <QStringView>

#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

// ModelStore::learnText() of texts handed over one after another, on a
// thread of its own, so that the caller can read and decode the next text
// meanwhile. Up to two texts may be handed over and not yet taken back
// with result(), so that the thread finds the next text waiting when it is
// done with one and the caller takes a result while the thread learns on.
// They are learned in the order given, from the one cursor; a text handed
// over after one that stopped learning (or threw) is not learned at all.
// While any text is handed over the caller touches nothing of the store
// that learning reads or writes (its kept text and `gTotal`, which learning
// leaves alone, stay the caller's), nor the cursor, nor the texts; each
// result() then gives what learnText() on the caller's own thread would
// have given, the model being the same.
//
// Each side waits for the other on a condition variable after a spin of a
// few microseconds. The process has one such thread, started when first
// claimed and kept, so that the memory it takes for the models it learns
// into is reused by the next model; one caller claims it at a time.
class LearningThread {
public:
    ~LearningThread();
    LearningThread(const LearningThread &) = delete;
    LearningThread &operator=(const LearningThread &) = delete;

    // Whether a thread beside the caller's would have a processor of its
    // own: false when the process may run on one processor only.
    static bool worthStarting();

    // The thread, started when it is not running yet, for the caller alone
    // until release(), when every text handed over has been taken back;
    // null while another caller has it, or when no thread can be started.
    static LearningThread *claim();
    void release();

    // How many texts are handed over and not yet taken back (0 to 2).
    int handedOver() const { return int(posted_ - taken_); }

    // Hands `text` over to be learned into `store` from `cursor`; fewer
    // than two may be handed over and not taken back.
    void learn(ModelStore &store, QStringView text, LearnCursor &cursor);

    // Waits until the first text handed over and not yet taken back is
    // learned, and takes it back; returns how many of its characters were
    // counted, with `*stop` as learnText() sets it, and throws what
    // learnText() threw. A text not learned since one before it stopped
    // gives 0 and leaves `*stop` alone.
    qsizetype result(ModelStore::CountResult *stop);

private:
    LearningThread() = default;
    bool start();
    void run();

    struct Job {
        ModelStore *store = nullptr;
        QStringView text;
        LearnCursor *cursor = nullptr;
        // Written by the thread before `done_` counts the job:
        qsizetype learned = 0;
        ModelStore::CountResult stop = ModelStore::CountResult::Counted;
        std::exception_ptr thrown;
        bool skipped = false; // not learned, since the job before stopped
    };
    static constexpr unsigned kJobs = 2;

    std::atomic<bool> claimed_{false};
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable toThread_;
    std::condition_variable toCaller_;
    // Job k (counted from the start) is jobs_[k % kJobs]. The caller writes
    // a job before `posted_` counts it, and the thread writes its result
    // before `done_` counts it.
    Job jobs_[kJobs];
    std::atomic<unsigned> posted_{0}; // written by the caller
    std::atomic<unsigned> done_{0};   // written by the thread
    unsigned taken_ = 0;              // the caller's: the results taken back
    // The thread's while it runs, the claimer's at claim(): the last job
    // stopped learning.
    bool stopped_ = false;
    bool quit_ = false;               // guarded by mutex_
};
