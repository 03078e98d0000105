#pragma once

#include "model/packedkey.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

// Every counted cell of the count tables, keyed by its state and column:
// its count and the state the transition leads to, once learning has found
// it. Open addressing with linear probing; key 0 marks an empty slot (no
// cell has state 0).
class TransitionTable {
public:
    struct Entry {
        std::uint32_t key = 0;
        std::int16_t count = 0;
        std::uint16_t next = 0;
    };
    // What one counted cell takes.
    static constexpr long long kBytesPerEntry = 8;
    static_assert(sizeof(Entry) == kBytesPerEntry);

    static std::uint32_t keyOf(int s, int c) { return std::uint32_t(s) << 16 | std::uint32_t(c); }
    static int stateOf(std::uint32_t key) { return int(key >> 16); }
    static int columnOf(std::uint32_t key) { return int(key & 0xFFFF); }

    std::size_t size() const { return used_; }
    const std::vector<Entry> &slots() const { return slots_; }

    // What a probe reads, copied out so that a loop keeps it in registers.
    // Valid until the table grows or is cleared, and only while it is not
    // empty. Entries added through it are told to the table with added().
    struct View {
        Entry *data;
        std::size_t mask;
        int shift;

        // Where the probe for `key` starts.
        std::size_t slotOf(std::uint32_t key) const { return std::size_t((key * 2654435769u) >> shift) & mask; }
        void prefetchSlot(std::size_t slot) const { packedkey::prefetch(data + slot); }
        // The entry of `key`, probing from `slot` (slotOf(key)), added when
        // missing (then `*added` grows by 1); the room must have been
        // reserved.
        Entry *findOrAddAt(std::uint32_t key, std::size_t slot, std::size_t *added) const
        {
            for (std::size_t i = slot;; i = (i + 1) & mask) {
                Entry &e = data[i];
                if (e.key == key)
                    return &e;
                if (e.key == 0) {
                    e.key = key;
                    ++*added;
                    return &e;
                }
            }
        }
    };
    View view() { return View{data_, mask_, shift_}; }
    void added(std::size_t entries) { used_ += entries; }

    // Makes room for `more` entries, so that as many adds need no growth;
    // may throw bad_alloc.
    void reserve(std::size_t more)
    {
        std::size_t capacity = std::max<std::size_t>(kFirstCapacity, slots_.size());
        while ((used_ + more + 1) * 2 > capacity)
            capacity *= capacity < kQuickGrowthEnd ? 4 : 2;
        if (capacity != slots_.size())
            grow(capacity);
    }

    Entry *find(std::uint32_t key)
    {
        if (slots_.empty())
            return nullptr;
        for (std::size_t i = slotOf(key);; i = (i + 1) & mask_) {
            Entry &e = slots_[i];
            if (e.key == key)
                return &e;
            if (e.key == 0)
                return nullptr;
        }
    }
    const Entry *find(std::uint32_t key) const { return const_cast<TransitionTable *>(this)->find(key); }

    // Adds an entry for a key that is not in the table; may throw bad_alloc.
    Entry *insert(std::uint32_t key)
    {
        if ((used_ + 1) * 2 > slots_.size())
            grow();
        std::size_t i = slotOf(key);
        while (slots_[i].key != 0)
            i = (i + 1) & mask_;
        slots_[i].key = key;
        ++used_;
        return &slots_[i];
    }

    // Forgets every entry and gives the memory back.
    void clear();

private:
    std::size_t slotOf(std::uint32_t key) const { return std::size_t((key * 2654435769u) >> shift_) & mask_; }

    static constexpr std::size_t kFirstCapacity = 1024;
    // Up to this many slots, room made for a run grows the table four times
    // at once.
    static constexpr std::size_t kQuickGrowthEnd = std::size_t(1) << 18;

    // Doubles the table, or makes it `capacity` slots at once. The new one
    // is made before the old one is given up, so that a failed allocation
    // leaves the table as it was.
    void grow(std::size_t capacity = 0);

    std::vector<Entry> slots_;
    Entry *data_ = nullptr;
    std::size_t used_ = 0;
    std::size_t mask_ = 0;
    int shift_ = 32;
};
