#pragma once

#include <QtGlobal>

#include <memory>

class CopyIndex;
class KeptText;

// The copies' index of a kept text, held by whoever asks for matches: made
// when first asked for and not made again while the text does not change
// (KeptText::revision()).
class CopyIndexCache {
public:
    CopyIndexCache();
    ~CopyIndexCache();
    CopyIndexCache(const CopyIndexCache &) = delete;
    CopyIndexCache &operator=(const CopyIndexCache &) = delete;

    // The index of `kept` as it is now: the one held when it was made from
    // the same revision, otherwise one made now in place of it. Throws
    // std::bad_alloc where memory runs out for it (see CopyIndex), and then
    // holds none. The index stays valid until the next call or release().
    const CopyIndex &indexOf(const KeptText &kept);

    // Lets the index held go with its memory, as before the text changes;
    // the next indexOf() makes one again.
    void release();
    bool holds() const { return index_ != nullptr; }

private:
    std::unique_ptr<const CopyIndex> index_;
    quint64 revision_ = 0; // of the text the index was made from
};
