/*
 * Maps each key of one length to its first place in a growing list, using a hash table with linear
 * probing. rebuild() sets the length, and extend() walks the stretches from left to right,
 * resuming where the last call stopped, so the first occurrence is the one stored.
 */
#include "model/keypositionindex.h"

#include <algorithm>

void KeyPositionIndex::reset()
{
    length_ = 0;
    nextStart_ = 0;
    used_ = 0;
    slots_.clear();
    slots_.shrink_to_fit();
}

void KeyPositionIndex::rebuild(const QString &list, int length)
{
    reset();
    length_ = length;
    extend(list);
}

void KeyPositionIndex::extend(const QString &list)
{
    if (length_ == 0)
        return;
    const QChar *chars = list.constData();
    while (nextStart_ + length_ <= list.size()) {
        if (plainOnly_) {
            // Searches backwards for the last Chr(1), so that one jump passes every stretch
            // holding it: length 3, start 4 and Chr(1) at 5 resume at 6.
            qsizetype end = nextStart_ + length_ - 1;
            while (end >= nextStart_ && chars[end] != QChar(u'\x01'))
                --end;
            if (end >= nextStart_) {
                nextStart_ = end + 1; // no plain key starts before the Chr(1)
                continue;
            }
        }
        insertIfAbsent(chars, packedkey::packAt(chars + nextStart_, length_), int(nextStart_ + 1));
        ++nextStart_;
    }
}

void KeyPositionIndex::insertIfAbsent(const QChar *chars, PackedKey key, int position)
{
    // At least half of the slots stay empty, so a probe for an absent key meets one and ends.
    if ((used_ + 1) * 2 > slots_.size())
        grow(chars);
    const std::uint64_t h = hash(key);
    const auto tag = std::uint32_t(h >> 32);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = h & mask;; i = (i + 1) & mask) {
        Slot &slot = slots_[i];
        if (slot.position == 0) {
            slot.tag = tag;
            slot.position = position;
            ++used_;
            return;
        }
        if (slot.tag == tag && packedkey::packAt(chars + slot.position - 1, length_) == key)
            return; // an earlier occurrence stays
    }
}

// Doubles the table, reading the keys back from the list. The new one is
// made before the old one is given up.
void KeyPositionIndex::grow(const QChar *chars)
{
    std::vector<Slot> old(std::max<std::size_t>(64, slots_.size() * 2), Slot{});
    slots_.swap(old);
    const std::size_t mask = slots_.size() - 1;
    for (const Slot &slot : old) {
        if (slot.position == 0)
            continue;
        std::size_t i = hash(packedkey::packAt(chars + slot.position - 1, length_)) & mask;
        // The stored keys are distinct, so no comparison is needed, only an empty slot.
        while (slots_[i].position != 0)
            i = (i + 1) & mask;
        slots_[i] = slot;
    }
}
