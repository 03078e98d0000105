/*
 * Turns the text of a note into the character it names. The note is searched for a Unicode code
 * point, and only when that gives nothing for a plane-row-cell triple, which is packed into EUC
 * bytes and converted by iconv. An empty string is the one sign of failure on both paths. The only
 * state that outlives a call is one conversion descriptor for each thread.
 */
#include "sources/aozoragaiji.h"

#include <QByteArray>

#include <iconv.h>

#include <array>
#include <cerrno>

namespace {

// Bounds rows and cells alike, so that 0xA0 plus either stays within 0xA1 to 0xFE.
constexpr int kCells = 94;

// One conversion from EUC-JISX0213 to UTF-16 for each thread that asks.
class Jisx0213 {
public:
    // Naming the byte order keeps iconv from writing a byte order mark before the character.
    Jisx0213() : cd_(iconv_open("UTF-16LE", "EUC-JISX0213")) {}
    ~Jisx0213()
    {
        if (cd_ != iconv_t(-1))
            iconv_close(cd_);
    }
    Jisx0213(const Jisx0213 &) = delete;
    Jisx0213 &operator=(const Jisx0213 &) = delete;

    QString convert(QByteArray bytes)
    {
        if (cd_ == iconv_t(-1))
            return QString();
        // Back to the initial state, as a conversion that failed before may have left some behind.
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        std::array<char16_t, 8> out{};
        char *in = bytes.data();
        std::size_t inLeft = std::size_t(bytes.size());
        char *to = reinterpret_cast<char *>(out.data());
        std::size_t toLeft = sizeof out;
        if (iconv(cd_, &in, &inLeft, &to, &toLeft) == std::size_t(-1) || inLeft != 0)
            return QString();
        // The table may hold back a character that can combine with the next.
        if (iconv(cd_, nullptr, nullptr, &to, &toLeft) == std::size_t(-1))
            return QString();
        return QString::fromUtf16(out.data(), qsizetype((sizeof out - toLeft) / sizeof(char16_t)));
    }

private:
    iconv_t cd_;
};

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// The whole number of ASCII digits at `at`, and where it ends.
int numberAt(QStringView text, qsizetype at, qsizetype *end)
{
    // Stops once the value reaches 1000, so it cannot overflow; `end` may then rest on a digit,
    // which the caller takes as no match.
    int value = 0;
    qsizetype i = at;
    while (i < text.size() && isDigit(text[i]) && value < 1000)
        value = value * 10 + (text[i++].unicode() - u'0');
    *end = i;
    return value;
}

int hexValue(QChar c)
{
    if (isDigit(c))
        return c.unicode() - u'0';
    if (c >= u'A' && c <= u'F')
        return c.unicode() - u'A' + 10;
    if (c >= u'a' && c <= u'f')
        return c.unicode() - u'a' + 10;
    return -1;
}

QString byCodePoint(QStringView note)
{
    // A candidate that fails does not end the search: a later "U+" may still name a character.
    for (qsizetype at = note.indexOf(u"U+"); at >= 0; at = note.indexOf(u"U+", at + 1)) {
        qsizetype end = at + 2;
        char32_t value = 0;
        while (end < note.size() && end - at - 2 < 6) {
            const int digit = hexValue(note[end]);
            if (digit < 0)
                break;
            value = value * 16 + char32_t(digit);
            ++end;
        }
        const qsizetype digits = end - at - 2;
        // A control character (a line end among them) is no character that a
        // note can stand for.
        if (digits >= 4 && value <= 0x10FFFF && !QChar::isSurrogate(value) && value >= 0x20 && value != 0x7F)
            return QString::fromUcs4(&value, 1);
    }
    return QString();
}

QString byPlaneRowCell(QStringView note)
{
    qsizetype i = 0;
    while (i < note.size()) {
        // A number starts only where no digit or hyphen precedes it, so the tail of a longer run
        // such as "1-2-3-4" is not read afresh.
        if (!isDigit(note[i]) || (i > 0 && (isDigit(note[i - 1]) || note[i - 1] == u'-'))) {
            ++i;
            continue;
        }
        std::array<int, 3> numbers{};
        int count = 0;
        qsizetype end = i;
        for (;;) {
            numbers[std::size_t(count)] = numberAt(note, end, &end);
            ++count;
            if (count == 3 || end + 1 >= note.size() || note[end] != u'-' || !isDigit(note[end + 1]))
                break;
            ++end;
        }
        const bool alone = end >= note.size() || (!isDigit(note[end]) && note[end] != u'-');
        if (count == 3 && alone) {
            const int plane = numbers[0], row = numbers[1], cell = numbers[2];
            if ((plane == 1 || plane == 2) && row >= 1 && row <= kCells && cell >= 1 && cell <= kCells) {
                // 1-85-54 gives F5 D6; 2-12-11 gives 8F AC AB, the prefix selecting plane 2.
                QByteArray bytes;
                if (plane == 2)
                    bytes += '\x8F';
                bytes += char(0xA0 + row);
                bytes += char(0xA0 + cell);
                static thread_local Jisx0213 table;
                // The first triple in range decides, even when its cell converts to nothing.
                return table.convert(bytes);
            }
        }
        i = end;
    }
    return QString();
}

} // namespace

namespace AozoraGaiji {

QString character(QStringView note)
{
    const QString named = byCodePoint(note);
    return named.isEmpty() ? byPlaneRowCell(note) : named;
}

} // namespace AozoraGaiji
