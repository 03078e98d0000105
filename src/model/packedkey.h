#pragma once

#include <QChar>

#include <cstddef>
#include <cstdint>

// A state key packed into 128 bits: up to eight UTF-16 code units, the
// oldest character in the lowest 16 bits. Only keys of the order in force
// are packed; the order tells how many units are in use.
using PackedKey = unsigned __int128;

namespace packedkey {

constexpr int kMaxLength = 8;
constexpr int kBitsPerChar = 16;

// The key of the `length` characters from `chars`.
inline PackedKey packAt(const QChar *chars, int length)
{
    PackedKey key = 0;
    for (int i = length - 1; i >= 0; --i)
        key = (key << kBitsPerChar) | chars[i].unicode();
    return key;
}

// The key of order `order` moved on by `ch`: its last N - 1 characters
// followed by `ch`.
inline PackedKey next(PackedKey key, QChar ch, int order)
{
    return (key >> kBitsPerChar) | (PackedKey(ch.unicode()) << (kBitsPerChar * (order - 1)));
}

// Whether one of the `length` characters of `key` is Chr(1), the end mark
// of a record of the states list.
inline bool holdsRecordEnd(PackedKey key, int length)
{
    for (int i = 0; i < length; ++i, key >>= kBitsPerChar) {
        if ((key & 0xFFFF) == 1)
            return true;
    }
    return false;
}

// How many bits index a hash table of `capacity` slots, a power of two.
inline int tableBits(std::size_t capacity)
{
    int bits = 0;
    while ((std::size_t(1) << bits) < capacity)
        ++bits;
    return bits;
}

// A hint that the line holding `p` will be read soon.
inline void prefetch(const void *p)
{
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(p);
#else
    (void)p;
#endif
}

} // namespace packedkey
