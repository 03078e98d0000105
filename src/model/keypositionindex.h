#pragma once

#include "model/packedkey.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <vector>

// The keys of one length that occur in the states list, each mapped to the
// 1-based position of its first occurrence. A key of that length occurs in
// the list exactly where one of the list's stretches of that length does,
// so a lookup here gives the same position as a search of the text from its
// start, whatever the key holds and however the records are laid out (a
// start record of another order included).
//
// An index of plain keys holds only the stretches without Chr(1): enough for
// every key without Chr(1), at one entry per record instead of N + 1.
//
// A slot holds a 32-bit tag of the key's hash and the position; the key
// itself is read back from the list, which the caller passes to every call
// and which may only grow between calls.
class KeyPositionIndex {
public:
    explicit KeyPositionIndex(bool plainOnly) : plainOnly_(plainOnly) {}

    // The length of the keys indexed; 0 while nothing is.
    int length() const { return length_; }

    // Forgets everything, the length included.
    void reset();

    // Indexes the keys of `length` over the whole of `list`.
    void rebuild(const QString &list, int length);

    // Indexes the keys that the text appended to `list` completed.
    void extend(const QString &list);

    // The 1-based position of the first occurrence of `key` in `list`, or 0.
    int firstPosition(const QString &list, PackedKey key) const
    {
        if (slots_.empty())
            return 0;
        const std::uint64_t h = hash(key);
        const auto tag = std::uint32_t(h >> 32);
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = h & mask;; i = (i + 1) & mask) {
            const Slot &slot = slots_[i];
            if (slot.position == 0)
                return 0;
            if (slot.tag == tag && packedkey::packAt(list.constData() + slot.position - 1, length_) == key)
                return slot.position;
        }
    }

private:
    struct Slot {
        std::uint32_t tag = 0;
        int position = 0; // 0: empty
    };

    static std::uint64_t hash(PackedKey key)
    {
        const auto lo = static_cast<std::uint64_t>(key);
        const auto hi = static_cast<std::uint64_t>(key >> 64);
        std::uint64_t h = lo * 0x9E3779B97F4A7C15ull ^ (hi + 0x632BE59BD9B4E019ull) * 0xC2B2AE3D27D4EB4Full;
        h ^= h >> 29;
        h *= 0xBF58476D1CE4E5B9ull;
        return h ^ (h >> 32);
    }

    void insertIfAbsent(const QChar *chars, PackedKey key, int position);
    void grow(const QChar *chars);

    const bool plainOnly_;
    int length_ = 0;
    qsizetype nextStart_ = 0;
    std::size_t used_ = 0;
    std::vector<Slot> slots_;
};
