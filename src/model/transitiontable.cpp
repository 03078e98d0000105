/*
 * Empties the hash table and moves its entries into larger slot arrays.
 */
#include "model/transitiontable.h"

#include <algorithm>

template <class Cells>
void BasicTransitionTable<Cells>::clear()
{
    slots_.clear();
    slots_.shrink_to_fit();
    data_ = nullptr;
    used_ = 0;
    mask_ = 0;
    shift_ = kKeyBits;
}

template <class Cells>
void BasicTransitionTable<Cells>::grow(std::size_t capacity)
{
    if (capacity == 0)
        capacity = std::max<std::size_t>(kFirstCapacity, slots_.size() * 2);
    std::vector<Entry> bigger(capacity, Entry{});
    slots_.swap(bigger);
    data_ = slots_.data();
    // Works as a mask only because capacity is a power of two.
    mask_ = capacity - 1;
    shift_ = kKeyBits - packedkey::tableBits(capacity);
    // Slots depend on mask_ and shift_, so both are set before entries are placed again. Keys are
    // distinct, so probing needs only an empty slot.
    for (const Entry &e : bigger) {
        if (e.key == 0)
            continue;
        std::size_t i = slotOf(e.key);
        while (slots_[i].key != 0)
            i = (i + 1) & mask_;
        slots_[i] = e;
    }
}

template class BasicTransitionTable<Cells16>;
