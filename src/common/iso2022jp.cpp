/*
 * Turns ISO-2022-JP bytes into text, with the current set deciding what each byte means.
 * decodeAppend hands every escape byte to escapeSequence, which matches it against a table of
 * sequences, and keeps the chosen set in set_ for later calls. Two-byte characters go through the
 * EucJp tables. The returned count tells the caller where to resume, so an unused tail must come
 * back in front of the next bytes.
 */
#include "common/iso2022jp.h"

#include "common/eucjp.h"

#include <iterator>

namespace {

constexpr char16_t kReplacement = 0xFFFD;
constexpr unsigned char kEscape = 0x1B;

bool isCodeByte(unsigned char b)
{
    return b >= 0x21 && b <= 0x7E;
}

// The sequences, without the escape byte.
struct Sequence {
    const char *bytes;
    int length;
};
constexpr Sequence kSequences[] = {{"(B", 2}, {"(J", 2}, {"(I", 2}, {"$@", 2}, {"$B", 2}, {"$(D", 3}};

} // namespace

int Iso2022JpDecoder::escapeSequence(QByteArrayView bytes, Set *set)
{
    // Parallel to kSequences: entry s is the set that sequence s chooses, so both lists must
    // change together.
    static constexpr Set kSets[] = {Set::Ascii, Set::Roman, Set::Katakana, Set::Jis0208, Set::Jis0208, Set::Jis0212};
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype n = bytes.size();
    if (n == 0 || p[0] != kEscape)
        return 0;
    bool cutOff = false;
    for (std::size_t s = 0; s < std::size(kSequences); ++s) {
        int k = 0;
        while (k < kSequences[s].length && 1 + k < n && p[1 + k] == static_cast<unsigned char>(kSequences[s].bytes[k]))
            ++k;
        if (k == kSequences[s].length) {
            if (set)
                *set = kSets[s];
            return 1 + k;
        }
        // True when the data ran out before a wrong byte was met: ESC $ ( matches the start of
        // "$(D" and gives -1.
        cutOff = cutOff || 1 + k == n;
    }
    return cutOff ? -1 : 0;
}

qsizetype Iso2022JpDecoder::decodeAppend(QByteArrayView bytes, QString &out, bool final, qint64 *replaced)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype n = bytes.size();
    qint64 bad = 0;
    qsizetype i = 0;
    const auto put = [&](char16_t u) {
        bad += u == kReplacement;
        out.append(QChar(u));
    };
    // A break inside the switch leaves only the switch, so this flag ends the loop.
    bool cutOff = false;
    while (i < n && !cutOff) {
        const unsigned char b = p[i];
        if (b == kEscape) {
            Set chosen = set_;
            const int length = escapeSequence(bytes.sliced(i), &chosen);
            if (length > 0) {
                set_ = chosen;
                i += length;
                continue;
            }
            if (length < 0 && !final)
                break;
            // Only the escape byte is replaced; the bytes after it are decoded in the current set.
            put(kReplacement);
            ++i;
            continue;
        }
        if (b >= 0x80) {
            put(kReplacement);
            ++i;
            continue;
        }
        switch (set_) {
        case Set::Ascii:
            put(b);
            ++i;
            break;
        case Set::Roman:
            put(b == 0x5C ? char16_t(0x00A5) : b == 0x7E ? char16_t(0x203E) : char16_t(b));
            ++i;
            break;
        case Set::Katakana:
            // For example, 0x31 gives 0xFF61 + 0x10 = U+FF71.
            put(b >= 0x21 && b <= 0x5F ? char16_t(0xFF61 + (b - 0x21)) : char16_t(b));
            ++i;
            break;
        case Set::Jis0208:
        case Set::Jis0212:
            if (!isCodeByte(b)) {
                put(b);
                ++i;
            } else if (i + 1 == n && !final) {
                cutOff = true;
            } else if (i + 1 < n && isCodeByte(p[i + 1])) {
                put(set_ == Set::Jis0208 ? EucJp::jis0208(b, p[i + 1]) : EucJp::jis0212(b, p[i + 1]));
                i += 2;
            } else {
                // Only the first byte is used up, so a line feed or escape byte after it is still
                // read on its own.
                put(kReplacement);
                ++i;
            }
            break;
        }
    }
    if (replaced)
        *replaced += bad;
    return i;
}
