#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#endif

// An allocator that asks the system for huge pages for blocks of 2 MiB or
// more, where it offers them. Large arrays read at random (the copies'
// index) then miss the processor's address cache far less often.
template <typename T>
struct HugePageAllocator {
    using value_type = T;

    HugePageAllocator() = default;
    template <typename U>
    HugePageAllocator(const HugePageAllocator<U> &)
    {
    }

    T *allocate(std::size_t count)
    {
        constexpr std::size_t kHugePage = std::size_t(2) << 20;
        if (count > std::size_t(-1) / sizeof(T))
            throw std::bad_alloc();
        const std::size_t bytes = count * sizeof(T);
        void *p = nullptr;
        if (bytes >= kHugePage) {
            // Whole huge pages, asked for before the first touch.
            p = std::aligned_alloc(kHugePage, (bytes + kHugePage - 1) / kHugePage * kHugePage);
#if defined(__linux__) && defined(MADV_HUGEPAGE)
            if (p)
                madvise(p, bytes, MADV_HUGEPAGE);
#endif
        } else {
            p = std::malloc(bytes > 0 ? bytes : 1);
        }
        if (!p)
            throw std::bad_alloc();
        return static_cast<T *>(p);
    }
    void deallocate(T *p, std::size_t) { std::free(p); }

    friend bool operator==(const HugePageAllocator &, const HugePageAllocator &) { return true; }
    friend bool operator!=(const HugePageAllocator &, const HugePageAllocator &) { return false; }
};

template <typename T>
using HugePageVector = std::vector<T, HugePageAllocator<T>>;
