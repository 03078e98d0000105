/*
 * Numbers unit texts in order of arrival and finds them again by text. The list owns each text and
 * the index holds views into it, so a change to one has to be matched in the other. Callers get
 * codes, which codeOf() converts from the numbers.
 */
#include "widemodel/wideunits.h"

#include <new>

WideUnits::WideUnits(Origin origin) : origin_(std::move(origin))
{
    // Being added first, the line end takes number 0.
    findOrAdd(QStringView(u"\n"));
}

std::uint32_t WideUnits::find(QStringView surface) const
{
    const auto it = index_.find(std::u16string_view(surface.utf16(), std::size_t(surface.size())));
    return it == index_.end() ? kNone : std::uint32_t(codeOf(it->second));
}

std::uint32_t WideUnits::findOrAdd(QStringView surface)
{
    const std::u16string_view key(surface.utf16(), std::size_t(surface.size()));
    const auto it = index_.find(key);
    if (it != index_.end())
        return std::uint32_t(codeOf(it->second));
    // Checked after the lookup, so a full table still finds the units it has.
    if (surfaces_.size() >= kMax)
        return kNone;
    const std::uint32_t number = std::uint32_t(surfaces_.size());
    surfaces_.push_back(surface.toString());
    const QString &kept = surfaces_.back();
    try {
        // The view must be of the kept copy, as the caller's text may go away.
        index_.emplace(std::u16string_view(reinterpret_cast<const char16_t *>(kept.utf16()), std::size_t(kept.size())), number);
    } catch (...) {
        surfaces_.pop_back();
        throw;
    }
    textBytes_ += qint64(kept.size()) * 2;
    return std::uint32_t(codeOf(number));
}

void WideUnits::truncate(std::uint32_t count)
{
    while (surfaces_.size() > std::max<std::uint32_t>(count, 1)) {
        const QString &last = surfaces_.back();
        // Erased while the text that its view points to still exists.
        index_.erase(std::u16string_view(reinterpret_cast<const char16_t *>(last.utf16()), std::size_t(last.size())));
        textBytes_ -= qint64(last.size()) * 2;
        surfaces_.pop_back();
    }
    // What the forgotten units took is given back (the surfaces keep their
    // characters where they are when the list moves).
    try {
        // A failure here only leaves spare memory held; the units are already forgotten.
        surfaces_.shrink_to_fit();
        index_.rehash(0);
    } catch (const std::bad_alloc &) {
    }
}

qint64 WideUnits::bytes() const
{
    // A surface's characters with QString's header; a node of the index
    // and its bucket.
    constexpr qint64 kPerSurface = qint64(sizeof(QString)) + 24 + 40 + qint64(sizeof(void *));
    return qint64(sizeof(*this)) + textBytes_ + qint64(surfaces_.capacity()) * kPerSurface;
}
