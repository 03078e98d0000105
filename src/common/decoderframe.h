#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>

// The frame that every decoder of bytes into characters shares, so that each
// is a small class with the same call:
//
//   qsizetype decodeAppend(QByteArrayView bytes, QString &out, bool final, qint64 *replaced);
//
// which appends the characters of `bytes` to `out` and returns how many
// bytes it used (unless `final` is true, a character cut off by the end of
// the data may be left unused, to be passed again with the bytes that
// follow), and grows `*replaced`, when given, by the number of bytes that
// became U+FFFD. The frame makes room in `out` for the most code units that
// the bytes can give, lets the decoder write into it, shrinks `out` to what
// was written and adds up what was replaced.
//
// A decoder derives from DecoderFrame<itself> and gives two members, which
// the frame calls (the decoder makes DecoderFrame<itself> a friend):
//   static qsizetype mostUnits(qsizetype bytes): the most UTF-16 code units
//       that so many bytes can give;
//   DecodedUnits::Result decode(const unsigned char *bytes, qsizetype size, bool final, char16_t *to):
//       its loop, which writes through a DecodedUnits of its own made on
//       `to` and returns its result with the bytes used. (A DecodedUnits that
//       stays inside the loop's function stays in registers; one passed in
//       by reference would be read and written in memory at every unit.)

// Where a decoder writes its code units, with the count of the bytes that
// became U+FFFD. The frame has made room for every unit written.
class DecodedUnits {
public:
    static constexpr char16_t kReplacement = 0xFFFD;

    struct Result {
        qsizetype used;     // the bytes used
        qsizetype written;  // the code units written
        qint64 replaced;    // the bytes that became U+FFFD
    };

    explicit DecodedUnits(char16_t *to) : to_(to) {}

    // A code unit that replaces nothing.
    void put(char16_t unit) { to_[written_++] = unit; }
    // The character that `bytes` bytes gave: when it is U+FFFD (a table's
    // empty cell), they count as replaced.
    void put(char16_t unit, qsizetype bytes)
    {
        replaced_ += unit == kReplacement ? bytes : 0;
        put(unit);
    }
    // The code units of one character.
    void put(QStringView units)
    {
        for (QChar unit : units)
            put(unit.unicode());
    }
    // A U+FFFD for `bytes` bytes that form no character.
    void replace(qsizetype bytes)
    {
        replaced_ += bytes;
        put(kReplacement);
    }

    // What the decoder returns when it has used `used` bytes.
    Result result(qsizetype used) const { return {used, written_, replaced_}; }

private:
    char16_t *to_;
    qsizetype written_ = 0;
    qint64 replaced_ = 0;
};

template <typename Decoder>
class DecoderFrame {
public:
    qsizetype decodeAppend(QByteArrayView bytes, QString &out, bool final, qint64 *replaced)
    {
        const qsizetype start = out.size();
        out.resize(start + Decoder::mostUnits(bytes.size()));
        const DecodedUnits::Result decoded = static_cast<Decoder *>(this)->decode(
            reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size(), final,
            reinterpret_cast<char16_t *>(out.data()) + start);
        out.resize(start + decoded.written);
        if (replaced)
            *replaced += decoded.replaced;
        return decoded.used;
    }
};
