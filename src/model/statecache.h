#pragma once

#include "model/cells.h"
#include "model/packedkey.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The states of keys without Chr(1) of up to four characters, each as
// FindStatue gives it, for learning's fast path. Such a key names one state
// for good once the states list holds it: the list only grows, and a record
// added later cannot come before the key's first occurrence. The store
// empties the cache with the list and when the order changes.
//
// It is complete while it holds every such key of the list: from a list of
// a start record alone, for as long as every record added is of a key of N
// characters (whose one stretch without Chr(1) is the key itself). A key it
// does not hold is then not in the list at all.
//
// Open addressing with linear probing; state 0 marks an empty slot. A
// template over the store's cell types (cells.h), for the type of a cached
// state; StateCache is the one of Cells16.
template <class Cells>
class BasicStateCache {
public:
    using State = typename Cells::CachedState;

    // The longest keys cached.
    static constexpr int kOrderMax = 4;

    struct Slot {
        std::uint64_t key = 0;
        State state = 0; // 0: empty
    };

    // What a lookup reads, copied out so that a loop keeps it in registers.
    // Valid until the cache grows or is emptied.
    struct View {
        const Slot *data;
        std::size_t mask;
        int shift;

        std::size_t slotOf(std::uint64_t key) const { return std::size_t((key * 0x9E3779B97F4A7C15ull) >> shift); }
        void prefetchKey(std::uint64_t key) const { packedkey::prefetch(data + slotOf(key)); }
        // The state of `key`, or 0 when it is not cached.
        int find(std::uint64_t key) const
        {
            for (std::size_t i = slotOf(key);; i = (i + 1) & mask) {
                const Slot &slot = data[i];
                if (slot.state == 0)
                    return 0;
                if (slot.key == key)
                    return int(slot.state);
            }
        }
    };

    bool made() const { return !slots_.empty(); }
    // Makes the first slots; may throw bad_alloc.
    void make()
    {
        if (slots_.empty())
            grow();
    }
    View view() const { return View{slots_.data(), mask_, shift_}; }

    // Forgets every key and gives the memory back; the cache starts
    // complete or not as `complete` says.
    void clear(bool complete);

    bool complete() const { return complete_; }
    void setIncomplete() { complete_ = false; }

    int find(std::uint64_t key) const { return made() ? view().find(key) : 0; }

    // Caches `key` when it is not cached yet; an earlier state stays. May
    // throw bad_alloc.
    void add(std::uint64_t key, int state);

private:
    // Up to this many slots the table grows four times at a step.
    static constexpr std::size_t kQuickGrowthEnd = std::size_t(1) << 14;

    // Makes the table larger: four times up to kQuickGrowthEnd slots, then
    // twice; a failed allocation leaves it as it was.
    void grow();

    std::vector<Slot> slots_;
    std::size_t used_ = 0;
    std::size_t mask_ = 0;
    int shift_ = 64;
    bool complete_ = false;
};

extern template class BasicStateCache<Cells16>;
static_assert(sizeof(StateCache::Slot) == 16);
