#pragma once

#include <chrono>
#include <thread>

#ifdef __linux__
#include <sched.h>
#endif

// What learning's threads share for waiting on each other, and for telling
// whether a second thread can run beside the first at all.

// One turn of a thread's spin while it waits for another: the processor's
// pause, which spares the memory system and a sibling thread of the core;
// elsewhere a yield.
inline void spinPause()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
}

// How long a thread spins for another before it sleeps on a condition
// variable: a few microseconds, about what waking a sleeping thread takes,
// so that a wait the other side ends at once costs no wake-up and a longer
// one costs no more than a wake-up in spinning.
constexpr auto kSpinTime = std::chrono::microseconds(4);

// Spins until `ready()` holds or kSpinTime has passed; whether it holds.
template <class Ready>
bool spinBriefly(const Ready &ready)
{
    constexpr int kPausesPerClockRead = 16;
    const auto until = std::chrono::steady_clock::now() + kSpinTime;
    for (;;) {
        for (int i = 0; i < kPausesPerClockRead; ++i) {
            if (ready())
                return true;
            spinPause();
        }
        if (std::chrono::steady_clock::now() >= until)
            return ready();
    }
}

// Whether the calling thread is one that learning started beside the one
// that reads the source (LearningThread's): a thread of its own then needs
// one processor more.
inline thread_local bool tOnLearningThread = false;
inline bool onLearningThread()
{
    return tOnLearningThread;
}

// How many processors the process may run on (its affinity mask), at least
// 1: a second thread pays only where there are two.
inline int processorsAvailable()
{
#ifdef __linux__
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return CPU_COUNT(&set) > 0 ? CPU_COUNT(&set) : 1;
#endif
    const unsigned n = std::thread::hardware_concurrency();
    return n > 0 ? int(n) : 1;
}
