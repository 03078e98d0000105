/*
 * Decodes EUC-JP through two tables of 94 by 94 cells, filled once from Qt's own EUC-JP decoder at
 * the first use. EucJpDecoder::decode() walks a byte stream and looks its characters up there, and
 * the EucJp functions give single cells of the same tables by their 7-bit codes. A code without a
 * character gives U+FFFD throughout.
 */
#include "sources/eucjp.h"

#include <QStringDecoder>
#include <QStringList>

#include <vector>

namespace {

constexpr char16_t kReplacement = 0xFFFD;
constexpr int kCells = 94;           // cells in a row, and rows in a set
constexpr unsigned char kFirst = 0xA1; // the first row or cell byte
constexpr unsigned char kSingleShift2 = 0x8E;
constexpr unsigned char kSingleShift3 = 0x8F;

bool isSetByte(unsigned char b)
{
    return b >= kFirst && b <= 0xFE;
}

// Both bytes must be 0xA1-0xFE. Row 0xB0, cell 0xA1 gives 15 * 94 + 0 = 1410; the last index is
// 8835.
int cellIndex(unsigned char row, unsigned char cell)
{
    return (row - kFirst) * kCells + (cell - kFirst);
}

struct Tables {
    // Prefilled, so that cells without a character, and both tables when Qt has no such decoder,
    // read as U+FFFD.
    std::vector<char16_t> jis0208 = std::vector<char16_t>(kCells * kCells, kReplacement);
    std::vector<char16_t> jis0212 = std::vector<char16_t>(kCells * kCells, kReplacement);

    Tables()
    {
        QStringDecoder decoder("EUC-JP", QStringConverter::Flag::Stateless);
        if (!decoder.isValid())
            return;
        fill(decoder, QByteArray(), jis0208);
        fill(decoder, QByteArray(1, char(kSingleShift3)), jis0212);
    }

    // Every character of one set followed by a line feed, decoded in one
    // call: a line feed never belongs to a character, so each ends at its own.
    static void fill(QStringDecoder &decoder, const QByteArray &prefix, std::vector<char16_t> &table)
    {
        QByteArray codes;
        codes.reserve(kCells * kCells * (prefix.size() + 3));
        for (int row = 0; row < kCells; ++row) {
            for (int cell = 0; cell < kCells; ++cell) {
                codes += prefix;
                codes += char(kFirst + row);
                codes += char(kFirst + cell);
                codes += '\n';
            }
        }
        const QString decoded = decoder.decode(codes);
        const QStringList pieces = decoded.split(u'\n');
        // The last line feed leaves an empty piece at the end. With any other count the pieces
        // would not line up with the cells, so the table stays as it was.
        if (pieces.size() != kCells * kCells + 1)
            return;
        for (int i = 0; i < kCells * kCells; ++i) {
            const QString &s = pieces.at(i);
            if (s.size() == 1 && s.at(0).unicode() >= 0x80 && s.at(0).unicode() != kReplacement)
                table[std::size_t(i)] = s.at(0).unicode();
        }
    }
};

const Tables &tables()
{
    static const Tables t;
    return t;
}

} // namespace

// Each pass consumes at least one byte and puts one unit. Unless `final`, a character cut off at
// the end is left unconsumed, and the count given to result() stops before it.
DecodedUnits::Result EucJpDecoder::decode(const unsigned char *p, qsizetype n, bool final, char16_t *to)
{
    DecodedUnits out(to);
    const Tables &t = tables();
    qsizetype i = 0;
    while (i < n) {
        const unsigned char b = p[i];
        if (b < 0x80) {
            out.put(b);
            ++i;
            continue;
        }
        // How many bytes the character takes, when it is whole.
        const int need = b == kSingleShift3 ? 3 : 2;
        if (isSetByte(b) || b == kSingleShift2 || b == kSingleShift3) {
            if (i + need > n && !final) {
                // Cut off, unless a byte that is there already breaks it.
                bool broken = false;
                // Only 0x8F can have a byte after it here: 0x8F 0xA2 waits for more, while 0x8F
                // 0x41 is broken already.
                for (qsizetype k = i + 1; k < n; ++k)
                    broken = broken || !isSetByte(p[k]);
                if (!broken)
                    break;
            }
        }
        char16_t u = kReplacement;
        // A broken character costs only its first byte, and the next is read afresh: 0xB0 0x41
        // gives U+FFFD, then "A".
        qsizetype used = 1;
        if (isSetByte(b) && i + 1 < n && isSetByte(p[i + 1])) {
            u = t.jis0208[std::size_t(cellIndex(b, p[i + 1]))];
            used = 2;
        } else if (b == kSingleShift2 && i + 1 < n && p[i + 1] >= kFirst && p[i + 1] <= 0xDF) {
            // 0xB1 gives 0xFF61 + 0x10 = U+FF71.
            u = char16_t(0xFF61 + (p[i + 1] - kFirst));
            used = 2;
        } else if (b == kSingleShift3 && i + 2 < n && isSetByte(p[i + 1]) && isSetByte(p[i + 2])) {
            u = t.jis0212[std::size_t(cellIndex(p[i + 1], p[i + 2]))];
            used = 3;
        }
        out.put(u, used);
        i += used;
    }
    return out.result(i);
}

namespace EucJp {

char16_t jis0208(unsigned char row, unsigned char cell)
{
    // Checked before indexing, as other values would fall outside the table. Setting the high bit
    // turns 0x24 0x22 into 0xA4 0xA2, index 3 * 94 + 1 = 283.
    if (row < 0x21 || row > 0x7E || cell < 0x21 || cell > 0x7E)
        return kReplacement;
    return tables().jis0208[std::size_t(cellIndex(row | 0x80, cell | 0x80))];
}

char16_t jis0212(unsigned char row, unsigned char cell)
{
    if (row < 0x21 || row > 0x7E || cell < 0x21 || cell > 0x7E)
        return kReplacement;
    return tables().jis0212[std::size_t(cellIndex(row | 0x80, cell | 0x80))];
}

} // namespace EucJp
