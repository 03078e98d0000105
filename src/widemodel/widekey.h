#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

// The key of a state of the wide model: N code points (N 1 to 8), 21 bits
// each, three to a 64-bit word, the oldest first and in the highest bits of
// the first word. Orders 1 to 3 take one word, 4 to 6 two, 7 and 8 three.
namespace widekey {

constexpr int kOrderMax = 8;
constexpr int kCodeBits = 21;
constexpr int kCodesPerWord = 3;
constexpr int kWordsMax = 3;
constexpr std::uint64_t kCodeMask = (std::uint64_t(1) << kCodeBits) - 1;
constexpr char32_t kLineFeed = U'\n';

constexpr int wordsFor(int order) { return (order + kCodesPerWord - 1) / kCodesPerWord; }

template <int W>
using Key = std::array<std::uint64_t, W>;

// What follows from the order: how many code points each word holds.
struct Shape {
    explicit Shape(int n) : order(n), words(wordsFor(n))
    {
        for (int j = 0; j < kWordsMax; ++j) {
            codes[j] = std::clamp(order - kCodesPerWord * j, 0, kCodesPerWord);
            mask[j] = codes[j] == 0 ? 0 : (std::uint64_t(1) << (kCodeBits * codes[j])) - 1;
            topShift[j] = codes[j] == 0 ? 0 : kCodeBits * (codes[j] - 1);
        }
    }
    int order;
    int words;
    int codes[kWordsMax];
    std::uint64_t mask[kWordsMax];
    int topShift[kWordsMax];
};

// The key moved on by `code`: the oldest code point drops out, `code` comes
// in as the newest.
template <int W>
inline void shiftIn(Key<W> &key, const Shape &shape, std::uint64_t code)
{
    for (int j = 0; j < W; ++j) {
        const std::uint64_t in = j + 1 < W ? key[j + 1] >> shape.topShift[j + 1] : code;
        key[j] = ((key[j] << kCodeBits) | in) & shape.mask[j];
    }
}

// The same for a key held in shape.words words.
inline void shiftInWords(std::uint64_t *words, const Shape &shape, std::uint64_t code)
{
    for (int j = 0; j < shape.words; ++j) {
        const std::uint64_t in = j + 1 < shape.words ? words[j + 1] >> shape.topShift[j + 1] : code;
        words[j] = ((words[j] << kCodeBits) | in) & shape.mask[j];
    }
}

// The key of N line feeds, the start state.
template <int W>
inline Key<W> startKey(const Shape &shape)
{
    Key<W> key{};
    for (int i = 0; i < shape.order; ++i)
        shiftIn<W>(key, shape, kLineFeed);
    return key;
}

// Code point i (0 the oldest) of the key.
inline char32_t codeAt(const std::uint64_t *words, const Shape &shape, int i)
{
    const int j = i / kCodesPerWord;
    const int shift = kCodeBits * (shape.codes[j] - 1 - i % kCodesPerWord);
    return char32_t((words[j] >> shift) & kCodeMask);
}

// A hash of the key's words; unused words count as zero, so that a key
// held in fewer words hashes as the same key held in three. The top
// kPartitionBits bits choose a partition, the low 32 bits a slot in it.
inline std::uint64_t hashWords(const std::uint64_t *words, int count)
{
    constexpr std::uint64_t kMultipliers[kWordsMax] = {0x9E3779B97F4A7C15ull, 0xC2B2AE3D27D4EB4Full,
                                                       0x165667B19E3779F9ull};
    std::uint64_t h = 0;
    for (int j = 0; j < count; ++j)
        h ^= words[j] * kMultipliers[j];
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    h ^= h >> 33;
    return h;
}

template <int W>
inline std::uint64_t hash(const Key<W> &key)
{
    return hashWords(key.data(), W);
}

} // namespace widekey
