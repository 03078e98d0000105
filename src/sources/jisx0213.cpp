#include "sources/jisx0213.h"

#include <iconv.h>

#include <array>
#include <cerrno>
#include <vector>

namespace {

constexpr int kCells = 94;
constexpr unsigned char kFirst = 0xA1;     // the first row or cell byte in EUC
constexpr unsigned char kPlane2 = 0x8F;    // EUC's prefix of plane 2
constexpr unsigned char kSeparator = '\n'; // never part of a character

struct Tables {
    // Two code units a cell, and how many of them hold the character.
    std::array<std::vector<char16_t>, 2> units;
    std::array<std::vector<unsigned char>, 2> lengths;

    Tables()
    {
        for (int plane = 0; plane < 2; ++plane) {
            units[plane].assign(std::size_t(2 * kCells * kCells), 0);
            lengths[plane].assign(std::size_t(kCells * kCells), 0);
        }
        const iconv_t converter = iconv_open("UTF-16LE", "EUC-JISX0213");
        if (converter == iconv_t(-1))
            return;
        for (int plane = 0; plane < 2; ++plane)
            fill(converter, plane);
        iconv_close(converter);
    }

    // Every cell of one plane followed by a line feed, converted in one
    // pass; a cell that the converter refuses is passed over and left empty.
    void fill(iconv_t converter, int plane)
    {
        std::vector<char> in;
        in.reserve(std::size_t(kCells * kCells * 4));
        for (int row = 0; row < kCells; ++row) {
            for (int cell = 0; cell < kCells; ++cell) {
                if (plane == 1)
                    in.push_back(char(kPlane2));
                in.push_back(char(kFirst + row));
                in.push_back(char(kFirst + cell));
                in.push_back(char(kSeparator));
            }
        }
        // At most two code units and the separator's one for each cell.
        std::vector<char> out(std::size_t(kCells * kCells * 6));
        char *inAt = in.data();
        std::size_t inLeft = in.size();
        char *outAt = out.data();
        std::size_t outLeft = out.size();
        iconv(converter, nullptr, nullptr, nullptr, nullptr);
        while (inLeft > 0) {
            if (iconv(converter, &inAt, &inLeft, &outAt, &outLeft) != std::size_t(-1))
                break;
            if (errno != EILSEQ)
                return;
            while (inLeft > 0 && *inAt != char(kSeparator)) {
                ++inAt;
                --inLeft;
            }
        }
        const auto *bytes = reinterpret_cast<const unsigned char *>(out.data());
        const std::size_t units16 = std::size_t(outAt - out.data()) / 2;
        std::size_t cell = 0;
        int length = 0;
        for (std::size_t k = 0; k < units16 && cell < lengths[plane].size(); ++k) {
            const char16_t u = char16_t(bytes[2 * k] | bytes[2 * k + 1] << 8);
            if (u == kSeparator) {
                lengths[plane][cell] = length <= 2 ? (unsigned char)length : 0;
                ++cell;
                length = 0;
            } else {
                if (length < 2)
                    units[plane][2 * cell + std::size_t(length)] = u;
                ++length;
            }
        }
    }
};

const Tables &tables()
{
    static const Tables t;
    return t;
}

} // namespace

namespace JisX0213 {

QStringView character(int plane, unsigned char row, unsigned char cell)
{
    if ((plane != 1 && plane != 2) || row < 0x21 || row > 0x7E || cell < 0x21 || cell > 0x7E)
        return {};
    const Tables &t = tables();
    const std::size_t index = std::size_t((row - 0x21) * kCells + (cell - 0x21));
    return QStringView(t.units[std::size_t(plane - 1)].data() + 2 * index, t.lengths[std::size_t(plane - 1)][index]);
}

} // namespace JisX0213
