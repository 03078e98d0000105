#include "copies/copyindexcache.h"

#include "copies/copyindex.h"
#include "copies/kepttext.h"

CopyIndexCache::CopyIndexCache() = default;
CopyIndexCache::~CopyIndexCache() = default;

const CopyIndex &CopyIndexCache::indexOf(const KeptText &kept)
{
    if (index_ && revision_ == kept.revision())
        return *index_;
    // The index before goes first, so that the two are never held at once.
    index_.reset();
    index_ = std::make_unique<const CopyIndex>(kept);
    revision_ = kept.revision();
    return *index_;
}

void CopyIndexCache::release()
{
    index_.reset();
}
