#include "copies/kepttext.h"

#include "copies/copyindex.h"

#include <algorithm>

const CopyIndex &KeptText::copyIndex() const
{
    if (!index_)
        index_ = std::make_shared<const CopyIndex>(*this);
    return *index_;
}

void KeptText::changed()
{
    ++revision_;
    index_.reset();
}

QStringView KeptText::source(int index) const
{
    const qsizetype begin = starts_[std::size_t(index)];
    const qsizetype end = std::size_t(index) + 1 < starts_.size() ? starts_[std::size_t(index) + 1] : closedSize();
    return QStringView(text_).sliced(begin, end - begin);
}

int KeptText::sourceAt(qsizetype position) const
{
    const auto after = std::upper_bound(starts_.begin(), starts_.end(), position);
    return int(after - starts_.begin()) - 1;
}

void KeptText::openSource()
{
    if (open_)
        dropSource();
    open_ = true;
    openStart_ = text_.size();
}

void KeptText::append(QStringView chars)
{
    if (!open_ || !keeping_ || chars.isEmpty())
        return;
    text_.append(chars);
    changed();
}

void KeptText::closeSource()
{
    if (!open_)
        return;
    open_ = false;
    starts_.push_back(openStart_);
    changed();
}

void KeptText::dropSource()
{
    if (!open_)
        return;
    open_ = false;
    text_.truncate(openStart_);
    changed();
}

void KeptText::addSource(QStringView chars)
{
    if (open_)
        dropSource();
    starts_.push_back(text_.size());
    text_.append(chars);
    changed();
}

void KeptText::clear()
{
    text_ = QString();
    starts_.clear();
    open_ = false;
    openStart_ = 0;
    changed();
}
