#include "sources/sourcedecoder.h"

#include "common/codepage.h"
#include "sources/eucjp.h"
#include "sources/utf16.h"

#include <algorithm>
#include <cstring>

SourceDecoder::SourceDecoder(SourceEncoding encoding) : encoding_(encoding)
{
    if (encoding_ == SourceEncoding::Auto)
        encoding_ = SourceEncoding::Cp932;
    if (encoding_ == SourceEncoding::Utf16)
        encoding_ = SourceEncoding::Utf16Le;
    unitBytes_ = encoding_ == SourceEncoding::Utf16Le || encoding_ == SourceEncoding::Utf16Be ? 2 : 1;
}

qsizetype SourceDecoder::findLineEnd(QByteArrayView bytes) const
{
    const char *data = bytes.data();
    const qsizetype n = bytes.size();
    if (unitBytes_ == 1) {
        // Both bytes looked for with memchr, in windows that grow, so that a
        // file of CR line ends is not searched to its end for an LF.
        qsizetype window = 256;
        for (qsizetype from = 0; from < n; from += window, window *= 2) {
            const qsizetype length = std::min(window, n - from);
            const auto *lf = static_cast<const char *>(std::memchr(data + from, '\n', std::size_t(length)));
            const qsizetype limit = lf ? lf - data : from + length;
            if (const auto *cr = static_cast<const char *>(std::memchr(data + from, '\r', std::size_t(limit - from))))
                return cr - data;
            if (lf)
                return limit;
        }
        return n;
    }
    // The byte that is zero in a line end's unit, and the one that is not.
    const int high = encoding_ == SourceEncoding::Utf16Be ? 0 : 1;
    for (qsizetype at = 0; at + 1 < n; at += 2) {
        if (data[at + high] == 0 && (data[at + 1 - high] == '\r' || data[at + 1 - high] == '\n'))
            return at;
    }
    return n;
}

char SourceDecoder::lineEndAt(QByteArrayView bytes) const
{
    if (bytes.size() < unitBytes_)
        return 0;
    char c = bytes.at(0);
    if (unitBytes_ == 2) {
        const bool bigEndian = encoding_ == SourceEncoding::Utf16Be;
        if (bytes.at(bigEndian ? 0 : 1) != 0)
            return 0;
        c = bytes.at(bigEndian ? 1 : 0);
    }
    return c == '\r' || c == '\n' ? c : 0;
}

qsizetype SourceDecoder::decodeAppend(QByteArrayView bytes, QString &out, bool final)
{
    switch (encoding_) {
    case SourceEncoding::Utf8:
        return utf8DecodeAppend(bytes, out, final, &replaced_);
    case SourceEncoding::EucJp:
        return EucJp::decodeAppend(bytes, out, final, &replaced_);
    case SourceEncoding::Iso2022Jp:
        return iso2022jp_.decodeAppend(bytes, out, final, &replaced_);
    case SourceEncoding::Utf16Le:
    case SourceEncoding::Utf16Be:
        return Utf16::decodeAppend(bytes, out, encoding_ == SourceEncoding::Utf16Be, final, &replaced_);
    case SourceEncoding::Auto:
    case SourceEncoding::Utf16:
    case SourceEncoding::Cp932:
        break;
    }
    return Cp932::decodeAppend(bytes, out, final, &replaced_);
}
