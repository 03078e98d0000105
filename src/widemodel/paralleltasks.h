#pragma once

#include <atomic>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <utility>
#include <vector>

// Runs task(i) for i from 0 to tasks - 1 on up to `threads` threads, the
// caller's among them, each taking the next task when it is done with one,
// so that a thread held up by a busy machine holds up no other. Waits for
// all by joining them. The first exception a task throws is thrown here
// once all have stopped; when a thread cannot be made, the others do the
// work.
template <typename Task>
void runParallelTasks(int tasks, int threads, Task &&task)
{
    if (threads <= 1 || tasks <= 1) {
        for (int i = 0; i < tasks; ++i)
            task(i);
        return;
    }
    std::atomic<int> next{0};
    std::atomic<bool> failed{false};
    std::exception_ptr failure;
    std::mutex failureLock;
    auto work = [&] {
        while (!failed.load(std::memory_order_relaxed)) {
            const int i = next.fetch_add(1, std::memory_order_relaxed);
            if (i >= tasks)
                return;
            try {
                task(i);
            } catch (...) {
                const std::lock_guard<std::mutex> lock(failureLock);
                if (!failure)
                    failure = std::current_exception();
                failed = true;
            }
        }
    };
    std::vector<std::thread> pool;
    try {
        pool.reserve(std::size_t(std::min(threads, tasks) - 1));
        for (int t = 1; t < threads && t < tasks; ++t)
            pool.emplace_back(work);
    } catch (const std::exception &) {
        // Fewer threads than asked: the ones made and this one do the work.
    }
    work();
    for (std::thread &thread : pool)
        thread.join();
    if (failure)
        std::rethrow_exception(failure);
}

// An allocator that leaves new elements of a trivial type uninitialised,
// for arrays that are written whole before they are read: growing them
// then costs no pass of zeroes.
template <typename T>
struct UninitialisedAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = UninitialisedAllocator<U>;
    };
    UninitialisedAllocator() = default;
    template <typename U>
    UninitialisedAllocator(const UninitialisedAllocator<U> &) noexcept
    {
    }
    template <typename U>
    void construct(U *p) noexcept
    {
        ::new (static_cast<void *>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U *p, Args &&...args)
    {
        ::new (static_cast<void *>(p)) U(std::forward<Args>(args)...);
    }
};
