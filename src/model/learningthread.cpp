#include "model/learningthread.h"

#include "model/spinpause.h"

#include <chrono>
#include <system_error>

namespace {

// How long a side spins for the other before it sleeps, so that a hand-over
// does not wait for a thread to be woken: the thread for the next text
// about the time a text takes to be decoded, the caller for the result
// longer, as a text may take several times that to be learned.
constexpr auto kThreadSpinTime = std::chrono::milliseconds(2);
constexpr auto kCallerSpinTime = std::chrono::milliseconds(20);
constexpr int kPausesPerClockRead = 64;

// Spins until `flag` is set or the spin time has passed; whether it is set.
bool spinFor(const std::atomic<bool> &flag, std::chrono::steady_clock::duration time)
{
    const auto until = std::chrono::steady_clock::now() + time;
    for (;;) {
        for (int i = 0; i < kPausesPerClockRead; ++i) {
            if (flag.load(std::memory_order_acquire))
                return true;
            spinPause();
        }
        if (std::chrono::steady_clock::now() >= until)
            return flag.load(std::memory_order_acquire);
    }
}

} // namespace

LearningThread::~LearningThread()
{
    if (!thread_.joinable())
        return;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        quit_ = true;
    }
    toThread_.notify_one();
    thread_.join();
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
    if (thread.claimed_.exchange(true, std::memory_order_acquire))
        return nullptr;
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

void LearningThread::wake()
{
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        woken_ = true;
    }
    toThread_.notify_one();
}

void LearningThread::learn(ModelStore &store, QStringView text, LearnCursor &cursor)
{
    store_ = &store;
    text_ = text;
    cursor_ = &cursor;
    done_.store(false, std::memory_order_relaxed);
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        posted_.store(true, std::memory_order_release);
    }
    toThread_.notify_one();
}

qsizetype LearningThread::result(ModelStore::CountResult *stop)
{
    if (!spinFor(done_, kCallerSpinTime)) {
        std::unique_lock<std::mutex> lock(mutex_);
        toCaller_.wait(lock, [this] { return done_.load(std::memory_order_acquire); });
    }
    if (thrown_) {
        std::exception_ptr thrown;
        thrown.swap(thrown_);
        std::rethrow_exception(thrown);
    }
    *stop = stop_;
    return learned_;
}

void LearningThread::run()
{
    for (;;) {
        if (!spinFor(posted_, kThreadSpinTime)) {
            std::unique_lock<std::mutex> lock(mutex_);
            toThread_.wait(lock, [this] { return quit_ || woken_ || posted_.load(std::memory_order_acquire); });
            if (quit_)
                return;
            const bool woken = woken_;
            woken_ = false;
            if (woken && !posted_.load(std::memory_order_acquire))
                continue; // spins again for the text
        }
        posted_.store(false, std::memory_order_relaxed);
        stop_ = ModelStore::CountResult::Counted;
        try {
            learned_ = store_->learnText(text_, *cursor_, &stop_);
        } catch (...) {
            learned_ = 0;
            thrown_ = std::current_exception();
        }
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            done_.store(true, std::memory_order_release);
        }
        toCaller_.notify_one();
    }
}
