/*
 * Joins all source texts in one string and lists where each closed one starts. An open source
 * grows at the string's tail, unlisted until closed, so dropping it only cuts the tail.
 */
#include "model/kepttext.h"

#include <algorithm>

QStringView KeptText::source(int index) const
{
    const qsizetype begin = starts_[std::size_t(index)];
    const qsizetype end = std::size_t(index) + 1 < starts_.size() ? starts_[std::size_t(index) + 1] : closedSize();
    return QStringView(text_).sliced(begin, end - begin);
}

int KeptText::sourceAt(qsizetype position) const
{
    // With starts 0, 5, 5, position 5 gives 2, passing over the empty source 1; with no starts the
    // result is -1.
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
    if (!open_ || chars.isEmpty())
        return;
    text_.append(chars);
    ++revision_;
}

void KeptText::closeSource()
{
    if (!open_)
        return;
    open_ = false;
    starts_.push_back(openStart_);
    ++revision_;
}

void KeptText::dropSource()
{
    if (!open_)
        return;
    open_ = false;
    text_.truncate(openStart_);
    ++revision_;
}

void KeptText::addSource(QStringView chars)
{
    // Left in place, the unfinished tail would fall within the range of the source before it.
    if (open_)
        dropSource();
    starts_.push_back(text_.size());
    text_.append(chars);
    ++revision_;
}

void KeptText::clear()
{
    text_ = QString();
    starts_.clear();
    open_ = false;
    openStart_ = 0;
    // Counts on instead of restarting, so the emptied text does not repeat an earlier revision.
    ++revision_;
}
