#include "model/statecache.h"

#include <algorithm>

template <class Cells>
void BasicStateCache<Cells>::clear(bool complete)
{
    slots_.clear();
    slots_.shrink_to_fit();
    used_ = 0;
    mask_ = 0;
    shift_ = 64;
    complete_ = complete;
}

template <class Cells>
void BasicStateCache<Cells>::add(std::uint64_t key, int state)
{
    if ((used_ + 1) * 2 > slots_.size())
        grow();
    for (std::size_t i = view().slotOf(key);; i = (i + 1) & mask_) {
        Slot &slot = slots_[i];
        if (slot.state == 0) {
            slot = Slot{key, State(state)};
            ++used_;
            return;
        }
        if (slot.key == key)
            return;
    }
}

template <class Cells>
void BasicStateCache<Cells>::grow()
{
    // Four times at a step while small, where the states of a source come
    // fast; twice beyond, so that the cache stays within twice what it holds.
    const std::size_t capacity = slots_.empty() ? 1024 : slots_.size() * (slots_.size() < kQuickGrowthEnd ? 4 : 2);
    std::vector<Slot> old(capacity, Slot{});
    slots_.swap(old);
    mask_ = capacity - 1;
    shift_ = 64 - packedkey::tableBits(capacity);
    const View v = view();
    for (const Slot &slot : old) {
        if (slot.state == 0)
            continue;
        std::size_t i = v.slotOf(slot.key);
        while (slots_[i].state != 0)
            i = (i + 1) & mask_;
        slots_[i] = slot;
    }
}

template class BasicStateCache<Cells16>;
