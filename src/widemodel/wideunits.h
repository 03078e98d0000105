#pragma once

#include "widemodel/widekey.h"

#include <QHashFunctions>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

// The units of a wide model whose unit is not the character (a morpheme):
// every unit's text (its surface), once, in the order in which it was first
// met, the line end first, and where the units came from (which unit and
// which split of the text into units), so that a model is never learned
// further with another split.
//
// The wide model counts codes below WideKinds::kCodeEnd; a unit's code is
// its number in this table, except that the line end, number 0, has the
// line feed's code (so that the start state is the same N line feeds) and
// numbers 1 to the line feed's code take the codes below it.
class WideUnits {
public:
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
    // The most units: one a code.
    static constexpr std::uint32_t kMax = 0x110000;

    // Where the units came from: the unit's name and the dictionary (its
    // name, version and words), as the file keeps them; equal origins split
    // alike.
    struct Origin {
        QString unit;
        QString dictionary;
        std::uint32_t version = 0;
        std::uint32_t words = 0;
        bool operator==(const Origin &o) const
        {
            return unit == o.unit && dictionary == o.dictionary && version == o.version && words == o.words;
        }
        bool operator!=(const Origin &o) const { return !(*this == o); }
    };

    explicit WideUnits(Origin origin);
    WideUnits(const WideUnits &) = delete;
    WideUnits &operator=(const WideUnits &) = delete;

    const Origin &origin() const { return origin_; }
    std::uint32_t size() const { return std::uint32_t(surfaces_.size()); }

    static constexpr char32_t codeOf(std::uint32_t number)
    {
        return number == 0 ? widekey::kLineFeed : number <= widekey::kLineFeed ? char32_t(number - 1) : char32_t(number);
    }
    static constexpr std::uint32_t numberOf(char32_t code)
    {
        return code == widekey::kLineFeed ? 0 : code < widekey::kLineFeed ? std::uint32_t(code) + 1 : std::uint32_t(code);
    }

    // The text of the unit of `code` (below codeOf(size())), a line feed for
    // the line end.
    const QString &surface(char32_t code) const { return surfaces_[numberOf(code)]; }
    // The code of `surface`, or kNone.
    std::uint32_t find(QStringView surface) const;
    // The code of `surface`, appended when new; kNone when the table is full.
    // Throws std::bad_alloc, with nothing changed, when memory runs out.
    std::uint32_t findOrAdd(QStringView surface);

    // Forgets every unit from number `count` on (the line end stays), and
    // gives back what they took.
    void truncate(std::uint32_t count);

    // What the table takes, about.
    qint64 bytes() const;

private:
    struct Hash {
        std::size_t operator()(std::u16string_view s) const
        {
            return qHash(QStringView(s.data(), qsizetype(s.size())));
        }
    };

    Origin origin_;
    std::vector<QString> surfaces_;
    // Views of the surfaces, which keep their characters where they are.
    std::unordered_map<std::u16string_view, std::uint32_t, Hash> index_;
    qint64 textBytes_ = 0;
};
