/*
 * Holds one decoder chosen by encoding and passes bytes to it, beside a line-end search on the
 * undecoded bytes. The constructor settles the encoding, the unit size and the decoder together,
 * and the other methods rely on their agreement. Searching for line ends changes no state, but
 * takeSilentBytes and decodeAppend both advance the same decoder, so bytes must reach them in
 * source order.
 */
#include "sources/sourcedecoder.h"


#include <algorithm>
#include <cstring>

SourceDecoder::SourceDecoder(SourceEncoding encoding) : encoding_(encoding)
{
    if (encoding_ == SourceEncoding::Auto)
        encoding_ = SourceEncoding::Cp932;
    if (encoding_ == SourceEncoding::Utf16)
        encoding_ = SourceEncoding::Utf16Le;
    unitBytes_ = encoding_ == SourceEncoding::Utf16Le || encoding_ == SourceEncoding::Utf16Be ? 2 : 1;
    switch (encoding_) {
    case SourceEncoding::Utf8:
        decoder_ = Utf8Decoder();
        break;
    case SourceEncoding::EucJp:
        decoder_ = EucJpDecoder();
        break;
    case SourceEncoding::Iso2022Jp:
        decoder_ = Iso2022JpDecoder();
        break;
    case SourceEncoding::Utf16Le:
    case SourceEncoding::Utf16Be:
        decoder_ = Utf16Decoder(encoding_ == SourceEncoding::Utf16Be);
        break;
    case SourceEncoding::Auto:
    case SourceEncoding::Utf16:
    case SourceEncoding::Cp932:
        // decoder_ already holds a Cp932Decoder, the variant's first alternative; Auto and Utf16
        // were replaced above.
        break;
    }
}

qsizetype SourceDecoder::findLineEnd(QByteArrayView bytes) const
{
    const char *data = bytes.data();
    const qsizetype n = bytes.size();
    if (unitBytes_ == 1) {
        // Both bytes looked for with memchr, in windows that grow, so that a
        // file of CR line ends is not searched to its end for an LF.
        qsizetype window = 256;
        // `from` moves by the old window before it doubles, so the windows start at 0, 256, 768
        // and so on without gaps.
        for (qsizetype from = 0; from < n; from += window, window *= 2) {
            const qsizetype length = std::min(window, n - from);
            const auto *lf = static_cast<const char *>(std::memchr(data + from, '\n', std::size_t(length)));
            const qsizetype limit = lf ? lf - data : from + length;
            // Only the bytes before the LF are searched, so the earlier of the two wins: "a\r\n"
            // gives 1, not 2.
            if (const auto *cr = static_cast<const char *>(std::memchr(data + from, '\r', std::size_t(limit - from))))
                return cr - data;
            if (lf)
                return limit;
        }
        return n;
    }
    // The byte that is zero in a line end's unit, and the one that is not.
    const int high = encoding_ == SourceEncoding::Utf16Be ? 0 : 1;
    // Steps by whole units, so a zero byte and a CR or LF from neighbouring units never match; an
    // odd last byte is not examined.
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

qsizetype SourceDecoder::takeSilentBytes(QByteArrayView bytes)
{
    auto *iso2022jp = std::get_if<Iso2022JpDecoder>(&decoder_);
    return iso2022jp ? iso2022jp->takeSetChoices(bytes) : 0;
}

qsizetype SourceDecoder::decodeAppend(QByteArrayView bytes, QString &out, bool final)
{
    // The decoders share replaced_, so the count runs on across calls.
    return std::visit([&](auto &decoder) { return decoder.decodeAppend(bytes, out, final, &replaced_); }, decoder_);
}
