/*
 * Learns texts on a second thread while the caller goes on with other work. Jobs pass through a
 * ring of kJobs slots ordered by three counters: learn() fills a slot and raises posted_, run()
 * works it off and raises done_, and result() takes the outcomes in the order of posting, counted
 * by taken_. A caller first gets the one shared thread from claim(), takes back each job it
 * posted, and then calls release().
 */
#include "learn/learningthread.h"

#include "model/threadwait.h"

#include <system_error>

LearningThread::~LearningThread()
{
    if (!thread_.joinable())
        return;
    {
        // Set under the mutex, so that the thread cannot test quit_, miss the notification and
        // then sleep on.
        const std::lock_guard<std::mutex> lock(mutex_);
        quit_ = true;
    }
    toThread_.notify_one();
    thread_.join();
}

bool LearningThread::worthStarting()
{
    return processorsAvailable() > 1;
}

bool LearningThread::start()
{
    if (thread_.joinable())
        return true;
    try {
        thread_ = std::thread([this] { run(); });
    } catch (const std::system_error &) {
        return false;
    } catch (const std::bad_alloc &) {
        return false;
    }
    return true;
}

LearningThread *LearningThread::claim()
{
    static LearningThread thread;
    // The acquire pairs with the release in release(), so a new claimant sees what the one before
    // left behind.
    if (thread.claimed_.exchange(true, std::memory_order_acquire))
        return nullptr;
    // The thread is idle: the caller before took back every job, after the
    // thread had set this.
    thread.stopped_ = false;
    if (!thread.start()) {
        thread.release();
        return nullptr;
    }
    return &thread;
}

void LearningThread::release()
{
    claimed_.store(false, std::memory_order_release);
}

void LearningThread::learn(ModelStore &store, QStringView text, LearnCursor &cursor)
{
    // A slot is reused after kJobs further jobs, so the results must be taken before the ring
    // comes round. The slot is filled before posted_ is raised, as the thread may read it from
    // then on.
    const unsigned k = posted_.load(std::memory_order_relaxed);
    Job &job = jobs_[k % kJobs];
    job.store = &store;
    job.text = text;
    job.cursor = &cursor;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        posted_.store(k + 1, std::memory_order_release);
    }
    toThread_.notify_one();
}

qsizetype LearningThread::result(ModelStore::CountResult *stop)
{
    const unsigned k = taken_;
    // Results are taken in order, so done_ differs from k as soon as job k is finished.
    const auto learned = [this, k] { return done_.load(std::memory_order_acquire) != k; };
    if (!spinBriefly(learned)) {
        std::unique_lock<std::mutex> lock(mutex_);
        toCaller_.wait(lock, learned);
    }
    taken_ = k + 1;
    Job &job = jobs_[k % kJobs];
    if (job.thrown) {
        std::exception_ptr thrown;
        // The swap empties the slot; run() does not clear it, and a later job there would seem to
        // have thrown.
        thrown.swap(job.thrown);
        std::rethrow_exception(thrown);
    }
    if (!job.skipped)
        *stop = job.stop;
    return job.learned;
}

void LearningThread::run()
{
    tOnLearningThread = true;
    unsigned k = 0; // the next job
    for (;;) {
        const auto posted = [this, &k] { return posted_.load(std::memory_order_acquire) != k; };
        if (!spinBriefly(posted)) {
            std::unique_lock<std::mutex> lock(mutex_);
            toThread_.wait(lock, [this, &posted] { return quit_ || posted(); });
            if (quit_)
                return;
        }
        Job &job = jobs_[k % kJobs];
        job.learned = 0;
        job.stop = ModelStore::CountResult::Counted;
        job.skipped = stopped_;
        if (!stopped_) {
            try {
                job.learned = job.store->learnText(job.text, *job.cursor, &job.stop);
            } catch (...) {
                job.thrown = std::current_exception();
            }
            // After an exception or a text stopped short, the jobs behind it are skipped with 0
            // learned, until the next claim() resets this.
            stopped_ = job.thrown
                || (job.learned < job.text.size() && job.stop != ModelStore::CountResult::Counted);
        }
        ++k;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            done_.store(k, std::memory_order_release);
        }
        toCaller_.notify_one();
    }
}
