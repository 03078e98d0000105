/*
 * Packs the sources end to end in one string and stores only where each closed one starts; an end
 * is read from the next start or, for the last, from closedSize(). An open source is the tail past
 * openStart_: closing it turns that offset into an entry, dropping it cuts the tail off. Edits
 * finish in changed(), whose process-wide number lets a cached index be matched to the text.
 */
#include "copies/kepttext.h"

#include <algorithm>
#include <atomic>
#include <utility>

namespace {

// The last revision drawn by any kept text; texts on other threads may
// draw at the same time.
std::atomic<quint64> lastRevision{0};

} // namespace

KeptText::KeptText(KeptText &&other) noexcept
    : text_(std::move(other.text_)),
      starts_(std::move(other.starts_)),
      openStart_(other.openStart_),
      open_(other.open_),
      keeping_(other.keeping_),
      revision_(other.revision_)
{
    other.clear();
}

KeptText &KeptText::operator=(KeptText &&other) noexcept
{
    if (this == &other)
        return *this;
    text_ = std::move(other.text_);
    starts_ = std::move(other.starts_);
    openStart_ = other.openStart_;
    open_ = other.open_;
    keeping_ = other.keeping_;
    revision_ = other.revision_;
    other.clear();
    return *this;
}

void KeptText::changed()
{
    // fetch_add() returns the number before, so the first change draws 1 and 0 stays with texts
    // never changed. Relaxed order is enough, as only uniqueness counts.
    revision_ = lastRevision.fetch_add(1, std::memory_order_relaxed) + 1;
}

QStringView KeptText::source(int index) const
{
    const qsizetype begin = starts_[std::size_t(index)];
    const qsizetype end = std::size_t(index) + 1 < starts_.size() ? starts_[std::size_t(index) + 1] : closedSize();
    return QStringView(text_).sliced(begin, end - begin);
}

int KeptText::sourceAt(qsizetype position) const
{
    // With starts 0, 5, 5, position 5 gives 3 - 1 = 2: an empty source is passed over for the one
    // that holds the character.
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

void KeptText::reserve(qsizetype characters, int sources)
{
    starts_.reserve(std::size_t(std::max(sources, 0)));
    if (characters > text_.capacity())
        text_.reserve(characters);
}

void KeptText::clear()
{
    text_ = QString();
    starts_.clear();
    open_ = false;
    openStart_ = 0;
    changed();
}
