#include "sources/utf16.h"

namespace Utf16 {

qsizetype decodeAppend(QByteArrayView bytes, QString &out, bool bigEndian, bool final, qint64 *replaced)
{
    constexpr char16_t kReplacement = 0xFFFD;
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype units = bytes.size() / 2;
    const qsizetype start = out.size();
    out.resize(start + units + 1);
    char16_t *dst = reinterpret_cast<char16_t *>(out.data()) + start;
    const auto unitAt = [&](qsizetype k) {
        return bigEndian ? char16_t(p[2 * k] << 8 | p[2 * k + 1]) : char16_t(p[2 * k + 1] << 8 | p[2 * k]);
    };
    qsizetype w = 0;
    qint64 bad = 0;
    qsizetype k = 0;
    for (; k < units; ++k) {
        const char16_t u = unitAt(k);
        if (!QChar::isSurrogate(u)) {
            dst[w++] = u;
        } else if (QChar::isHighSurrogate(u) && k + 1 < units && QChar::isLowSurrogate(unitAt(k + 1))) {
            dst[w++] = u;
            dst[w++] = unitAt(++k);
        } else if (QChar::isHighSurrogate(u) && k + 1 == units && !final) {
            break;
        } else {
            dst[w++] = kReplacement;
            bad += 2;
        }
    }
    qsizetype used = 2 * k;
    if (k == units && bytes.size() % 2 == 1 && final) {
        dst[w++] = kReplacement;
        ++bad;
        used = bytes.size();
    }
    out.resize(start + w);
    if (replaced)
        *replaced += bad;
    return used;
}

} // namespace Utf16
