#include "sources/iso2022jp.h"

#include "sources/eucjp.h"
#include "sources/jisx0213.h"

#include <algorithm>

namespace {

constexpr unsigned char kEscape = 0x1B;
// The intermediate bytes an escape sequence may have, at most, before its
// final byte; more make it none.
constexpr int kMostIntermediates = 3;

bool isCodeByte(unsigned char b)
{
    return b >= 0x21 && b <= 0x7E;
}

using Set = Iso2022JpDecoder::Set;

// The sequences, without the escape byte.
struct Sequence {
    const char *bytes;
    int length;
    Set set;
};
constexpr Sequence kSequences[] = {
    {"(B", 2, Set::Ascii},           {"(J", 2, Set::Roman},           {"(I", 2, Set::Katakana},
    {"$@", 2, Set::Jis0208},         {"$B", 2, Set::Jis0208},         {"$(D", 3, Set::Jis0212},
    {"$(Q", 3, Set::Jis0213Plane1}, {"$(O", 3, Set::Jis0213Plane1}, {"$(P", 3, Set::Jis0213Plane2},
};

// The length of the escape sequence of any kind at the start of `bytes`
// (which starts with the escape byte): 0 when the escape byte begins none,
// -1 when the end of the data cuts it off.
int anySequence(const unsigned char *p, qsizetype n)
{
    for (int k = 1; k <= kMostIntermediates + 1; ++k) {
        if (k == n)
            return -1;
        if (p[k] >= 0x30 && p[k] <= 0x7E)
            return k + 1;
        if (p[k] < 0x20 || p[k] > 0x2F)
            return 0;
    }
    return 0;
}

// The set that an escape sequence of another set chooses for the bytes
// that follow it: one of the unknown sets when it chooses a set of 94
// characters for them, else none (and the set stays).
bool choosesUnknown(const unsigned char *p, int length, Set *set)
{
    if (length == 3 && p[1] == '(') {
        *set = Set::Unknown;
        return true;
    }
    if ((length == 3 && p[1] == '$') || (length == 4 && p[1] == '$' && p[2] == '(')) {
        *set = Set::UnknownDouble;
        return true;
    }
    return false;
}

} // namespace

int Iso2022JpDecoder::escapeSequence(QByteArrayView bytes, Set *set)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype n = bytes.size();
    if (n == 0 || p[0] != kEscape)
        return 0;
    bool cutOff = false;
    for (const Sequence &s : kSequences) {
        int k = 0;
        while (k < s.length && 1 + k < n && p[1 + k] == static_cast<unsigned char>(s.bytes[k]))
            ++k;
        if (k == s.length) {
            if (set)
                *set = s.set;
            return 1 + k;
        }
        cutOff = cutOff || 1 + k == n;
    }
    return cutOff ? -1 : 0;
}

qsizetype Iso2022JpDecoder::takeSetChoices(QByteArrayView bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n && p[i] == kEscape) {
        Set chosen = set_;
        int length = escapeSequence(bytes.sliced(i), &chosen);
        if (length == 0) {
            length = anySequence(p + i, n - i);
            if (length > 0 && !choosesUnknown(p + i, length, &chosen))
                length = 0;
        }
        if (length <= 0)
            break;
        set_ = chosen;
        i += length;
    }
    return i;
}

DecodedUnits::Result Iso2022JpDecoder::decode(const unsigned char *p, qsizetype n, bool final, char16_t *to)
{
    DecodedUnits out(to);
    const QByteArrayView bytes(p, n);
    qsizetype i = 0;
    bool cutOff = false;
    while (i < n && !cutOff) {
        const unsigned char b = p[i];
        if (b == kEscape) {
            Set chosen = set_;
            int length = escapeSequence(bytes.sliced(i), &chosen);
            if (length > 0) {
                set_ = chosen;
                i += length;
                continue;
            }
            length = anySequence(p + i, n - i);
            if (length < 0 && !final)
                break;
            // Cut off by the end (or by a line end, which the caller does
            // not pass), the escape byte begins none.
            if (length > 0 && choosesUnknown(p + i, length, &chosen)) {
                set_ = chosen;
            } else {
                length = std::max(length, 1);
                out.replace(length);
            }
            i += length;
            continue;
        }
        if (b >= 0x80) {
            out.replace(1);
            ++i;
            continue;
        }
        switch (set_) {
        case Set::Ascii:
            out.put(b, 1);
            ++i;
            break;
        case Set::Roman:
            out.put(b == 0x5C ? char16_t(0x00A5) : b == 0x7E ? char16_t(0x203E) : char16_t(b), 1);
            ++i;
            break;
        case Set::Katakana:
            out.put(b >= 0x21 && b <= 0x5F ? char16_t(0xFF61 + (b - 0x21)) : char16_t(b), 1);
            ++i;
            break;
        case Set::Unknown:
            if (isCodeByte(b))
                out.replace(1);
            else
                out.put(b, 1);
            ++i;
            break;
        case Set::Jis0208:
        case Set::Jis0212:
        case Set::Jis0213Plane1:
        case Set::Jis0213Plane2:
        case Set::UnknownDouble:
            if (!isCodeByte(b)) {
                out.put(b, 1);
                ++i;
            } else if (i + 1 == n && !final) {
                cutOff = true;
            } else if (i + 1 < n && isCodeByte(p[i + 1])) {
                if (set_ == Set::Jis0213Plane1 || set_ == Set::Jis0213Plane2) {
                    const QStringView c = JisX0213::character(set_ == Set::Jis0213Plane1 ? 1 : 2, b, p[i + 1]);
                    if (c.isEmpty())
                        out.replace(2);
                    else
                        out.put(c);
                } else if (set_ == Set::UnknownDouble) {
                    out.replace(2);
                } else {
                    out.put(set_ == Set::Jis0208 ? EucJp::jis0208(b, p[i + 1]) : EucJp::jis0212(b, p[i + 1]), 2);
                }
                i += 2;
            } else {
                out.replace(1);
                ++i;
            }
            break;
        }
    }
    return out.result(i);
}
