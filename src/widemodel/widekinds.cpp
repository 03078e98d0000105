/*
 * Numbers code points in two directions: a list leads from kind to code point, and pages lead
 * back. Adding and truncating change both, which have to stay in step.
 */
#include "widemodel/widekinds.h"

#include "widemodel/widekey.h"

WideKinds::WideKinds() : pages_(kCodeEnd >> kPageBits)
{
    findOrAdd(widekey::kLineFeed);
}

std::uint32_t WideKinds::findOrAdd(char32_t code)
{
    std::unique_ptr<std::uint32_t[]> &page = pages_[code >> kPageBits];
    if (!page) {
        page.reset(new std::uint32_t[kPageSize]());
        ++pageCount_;
    }
    std::uint32_t &slot = page[code & kPageMask];
    if (slot == 0) {
        // Pushed before the slot is written: if this throws, the slot still reads 0 and the code
        // point stays unknown.
        codes_.push_back(code);
        slot = std::uint32_t(codes_.size());
    }
    return slot - 1;
}

void WideKinds::truncate(std::uint32_t count)
{
    while (codes_.size() > count) {
        const char32_t code = codes_.back();
        pages_[code >> kPageBits][code & kPageMask] = 0;
        // Pages and the list's capacity are kept, so bytes() does not fall.
        codes_.pop_back();
    }
}

qint64 WideKinds::bytes() const
{
    return qint64(codes_.capacity() * sizeof(char32_t)) + qint64(pages_.capacity() * sizeof(pages_[0]))
           + qint64(pageCount_) * kPageSize * qint64(sizeof(std::uint32_t));
}
