#pragma once

#include <QtGlobal>

#include <atomic>
#include <cstddef>
#include <exception>
#include <new>
#include <vector>

// Half of the physical memory: the wide model's memory bound unless it is
// given one.
qint64 defaultMemoryBound();

// Thrown when a reservation would pass the memory bound; learning then
// undoes the batch it was in, as it does for std::bad_alloc.
class BoundReached : public std::exception {
public:
    const char *what() const noexcept override { return "the memory bound was reached"; }
};

// What one batch of learning may take beside what the model holds: every
// allocation is charged here before it is made, and refused (BoundReached)
// when what the model holds and what was charged would pass the bound.
// Charges may come from several threads at once.
class MemoryLedger {
public:
    MemoryLedger(qint64 bound, qint64 held) : bound_(bound), held_(held) {}

    // Charges `bytes`; throws BoundReached, with nothing charged, when they
    // would pass the bound.
    void charge(qint64 bytes)
    {
        const qint64 before = charged_.fetch_add(bytes, std::memory_order_relaxed);
        if (held_ + before + bytes > bound_) {
            charged_.fetch_sub(bytes, std::memory_order_relaxed);
            throw BoundReached();
        }
    }
    void release(qint64 bytes) { charged_.fetch_sub(bytes, std::memory_order_relaxed); }

    // Makes room in `v` for `count` elements, charged first.
    template <typename V>
    void reserve(V &v, std::size_t count)
    {
        if (count <= v.capacity())
            return;
        const qint64 bytes = qint64((count - v.capacity()) * sizeof(typename V::value_type));
        charge(bytes);
        try {
            v.reserve(count);
        } catch (...) {
            release(bytes);
            throw;
        }
    }
    // `v` grown to `count` elements (value-initialised), charged first.
    template <typename V>
    void resize(V &v, std::size_t count)
    {
        reserve(v, count);
        v.resize(count);
    }

private:
    qint64 bound_;
    qint64 held_;
    std::atomic<qint64> charged_{0};
};
