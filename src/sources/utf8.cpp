#include "sources/utf8.h"

#include <cstdint>
#include <cstring>

namespace {

// Length of the UTF-8 sequence that starts at p[0], or 0 when it is
// ill-formed; `truncated` tells that it was cut off by the end of the data.
int utf8SequenceLength(const unsigned char *p, qsizetype avail, bool *truncated)
{
    *truncated = false;
    const unsigned char b = p[0];
    int len;
    unsigned char lo = 0x80, hi = 0xBF;
    if (b < 0x80)
        return 1;
    if (b >= 0xC2 && b <= 0xDF) {
        len = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
        len = 3;
        if (b == 0xE0) lo = 0xA0;
        if (b == 0xED) hi = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        len = 4;
        if (b == 0xF0) lo = 0x90;
        if (b == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    for (int k = 1; k < len; ++k) {
        if (k >= avail) {
            *truncated = true;
            return 0;
        }
        const unsigned char c = p[k];
        if (k == 1 ? (c < lo || c > hi) : (c < 0x80 || c > 0xBF))
            return 0;
    }
    return len;
}

} // namespace

qsizetype utf8WellFormedLength(QByteArrayView bytes, bool *cutOff)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype n = bytes.size();
    *cutOff = false;
    qsizetype i = 0;
    while (i < n) {
        // While eight bytes are left: ASCII eight at a time, and three-byte
        // sequences, without tests of the end.
        while (i + 8 <= n) {
            const unsigned char b = p[i];
            if (b < 0x80) {
                std::uint64_t word;
                std::memcpy(&word, p + i, sizeof word);
                i += (word & 0x8080808080808080u) == 0 ? 8 : 1;
                continue;
            }
            // E0 and ED have narrower second bytes: the full test below.
            if ((b & 0xF0) != 0xE0 || b == 0xE0 || b == 0xED || ((p[i + 1] << 8 | p[i + 2]) & 0xC0C0) != 0x8080)
                break;
            i += 3;
        }
        if (i >= n)
            break;
        if (p[i] < 0x80) {
            ++i;
            continue;
        }
        const int len = utf8SequenceLength(p + i, n - i, cutOff);
        if (len == 0)
            break;
        i += len;
    }
    return i;
}

bool isValidUtf8(QByteArrayView bytes, bool allowTruncatedEnd)
{
    bool cutOff = false;
    const qsizetype length = utf8WellFormedLength(bytes, &cutOff);
    return length == bytes.size() || (cutOff && allowTruncatedEnd);
}

namespace {

// Decodes from p[i] while at least four bytes are left and the bytes are
// ASCII or three-byte sequences (nearly every Japanese character), which
// then need no test of the end; stops before anything else.
inline void decodeUtf8Run(const unsigned char *p, qsizetype n, qsizetype &i, DecodedUnits &out)
{
    while (i + 3 < n) {
        const unsigned char b = p[i];
        if (b < 0x80) {
            out.put(b);
            ++i;
            continue;
        }
        // E0 and ED have narrower second bytes: left to the full test.
        if ((b & 0xF0) != 0xE0 || b == 0xE0 || b == 0xED || ((p[i + 1] << 8 | p[i + 2]) & 0xC0C0) != 0x8080)
            return;
        out.put(char16_t((b & 0x0F) << 12 | (p[i + 1] & 0x3F) << 6 | (p[i + 2] & 0x3F)));
        i += 3;
    }
}

} // namespace

DecodedUnits::Result Utf8Decoder::decode(const unsigned char *p, qsizetype n, bool final, char16_t *to)
{
    DecodedUnits out(to);
    qsizetype i = 0;
    decodeUtf8Run(p, n, i, out);
    while (i < n) {
        const unsigned char b = p[i];
        if (b < 0x80) {
            out.put(b);
            ++i;
            continue;
        }
        bool truncated;
        const int len = utf8SequenceLength(p + i, n - i, &truncated);
        if (len == 0 && truncated && !final)
            break;
        if (len == 0) {
            out.replace(1);
            ++i;
        } else {
            char32_t cp = p[i] & (0xFF >> (len + 1));
            for (int k = 1; k < len; ++k)
                cp = (cp << 6) | (p[i + k] & 0x3F);
            if (cp < 0x10000) {
                out.put(char16_t(cp));
            } else {
                out.put(QChar::highSurrogate(cp));
                out.put(QChar::lowSurrogate(cp));
            }
            i += len;
        }
        decodeUtf8Run(p, n, i, out);
    }
    return out.result(i);
}
