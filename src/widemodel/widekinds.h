#pragma once

#include <QtGlobal>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

// The character kinds of the wide model: every code point met, once, in the
// order in which it was first met, the line feed first (kind 0). A code
// point beyond the basic plane is one kind; so is an unpaired surrogate.
// The lookup from code point to kind is a table of pages of 256 code
// points, made as they are first needed.
class WideKinds {
public:
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
    static constexpr char32_t kCodeEnd = 0x110000;

    WideKinds();

    std::uint32_t size() const { return std::uint32_t(codes_.size()); }
    char32_t at(std::uint32_t kind) const { return codes_[kind]; }

    // The kind of `code` (below kCodeEnd), or kNone.
    std::uint32_t find(char32_t code) const
    {
        const std::uint32_t *page = pages_[code >> kPageBits].get();
        return page ? page[code & kPageMask] - 1 : kNone;
    }
    // The kind of `code`, appended when new. Throws std::bad_alloc, with
    // nothing changed, when memory runs out.
    std::uint32_t findOrAdd(char32_t code);

    // The bytes that findOrAdd() of a new `code` would allocate.
    qint64 growthFor(char32_t code) const
    {
        const qint64 page = pages_[code >> kPageBits] ? 0 : qint64(kPageSize * sizeof(std::uint32_t));
        const qint64 list = codes_.size() < codes_.capacity() ? 0 : qint64(std::max<std::size_t>(codes_.size(), 1) * sizeof(char32_t));
        return page + list;
    }

    // Forgets every kind from `count` on (for undoing a batch that did not fit).
    void truncate(std::uint32_t count);

    // What the kinds take.
    qint64 bytes() const;

private:
    static constexpr int kPageBits = 8;
    static constexpr std::uint32_t kPageSize = 1u << kPageBits;
    static constexpr std::uint32_t kPageMask = kPageSize - 1;

    std::vector<char32_t> codes_;
    // Per page, kind + 1 of each code point, 0 when it is none.
    std::vector<std::unique_ptr<std::uint32_t[]>> pages_;
    std::uint32_t pageCount_ = 0;
};
