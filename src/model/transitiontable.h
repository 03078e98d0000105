#pragma once

#include "model/cells.h"
#include "model/packedkey.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

// Every counted cell of the count tables, keyed by its state and column:
// its count and the state the transition leads to, once learning has found
// it. Open addressing with linear probing; key 0 marks an empty slot (no
// cell has state 0). A template over the store's cell types (cells.h);
// TransitionTable is the one of Cells16.
template <class Cells>
class BasicTransitionTable {
public:
    using Key = typename Cells::Key;
    struct Entry {
        Key key = 0;
        typename Cells::Count count = 0;
        typename Cells::Next next = 0;
    };
    // What one counted cell takes.
    static constexpr long long kBytesPerEntry = sizeof(Entry);

    static Key keyOf(int s, int c) { return Key(s) << Cells::kColumnBits | Key(c); }
    static int stateOf(Key key) { return int(key >> Cells::kColumnBits); }
    static int columnOf(Key key) { return int(key & kColumnMask); }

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
        std::size_t slotOf(Key key) const { return std::size_t(Key(key * Cells::kHashFactor) >> shift) & mask; }
        void prefetchSlot(std::size_t slot) const { packedkey::prefetch(data + slot); }
        // The entry of `key`, probing from `slot` (slotOf(key)), added when
        // missing (then `*added` grows by 1); the room must have been
        // reserved.
        Entry *findOrAddAt(Key key, std::size_t slot, std::size_t *added) const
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

    Entry *find(Key key)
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
    const Entry *find(Key key) const { return const_cast<BasicTransitionTable *>(this)->find(key); }

    // Adds an entry for a key that is not in the table; may throw bad_alloc.
    Entry *insert(Key key)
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
    static constexpr int kKeyBits = int(sizeof(Key)) * 8;
    static constexpr Key kColumnMask = (Key(1) << Cells::kColumnBits) - 1;

    std::size_t slotOf(Key key) const { return std::size_t(Key(key * Cells::kHashFactor) >> shift_) & mask_; }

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
    int shift_ = kKeyBits;
};

extern template class BasicTransitionTable<Cells16>;
static_assert(TransitionTable::kBytesPerEntry == 8);
