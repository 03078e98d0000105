/*
 * Turns byte pairs into UTF-16 code units, checks that surrogates pair up, and reports how many
 * bytes were used.
 */
#include "sources/utf16.h"

DecodedUnits::Result Utf16Decoder::decode(const unsigned char *p, qsizetype n, bool final, char16_t *to)
{
    DecodedUnits out(to);
    const qsizetype units = n / 2;
    const bool bigEndian = bigEndian_;
    const auto unitAt = [&](qsizetype k) {
        return bigEndian ? char16_t(p[2 * k] << 8 | p[2 * k + 1]) : char16_t(p[2 * k + 1] << 8 | p[2 * k]);
    };
    qsizetype k = 0;
    for (; k < units; ++k) {
        const char16_t u = unitAt(k);
        if (!QChar::isSurrogate(u)) {
            out.put(u);
        } else if (QChar::isHighSurrogate(u) && k + 1 < units && QChar::isLowSurrogate(unitAt(k + 1))) {
            out.put(u);
            // The ++k here and the loop's own step together move past both halves.
            out.put(unitAt(++k));
        } else if (QChar::isHighSurrogate(u) && k + 1 == units && !final) {
            // k stays on the high surrogate, so its bytes count as unused: with n = 6 and k = 2
            // the result covers 4 bytes.
            break;
        } else {
            out.replace(2);
        }
    }
    if (k == units && n % 2 == 1 && final) {
        out.replace(1);
        return out.result(n);
    }
    return out.result(2 * k);
}
