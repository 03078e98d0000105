/*
 * Decides which encoding a byte source is in. Chunks first run through a scan that keeps its flags
 * and any unfinished tail between feeds; while the bytes stay well-formed UTF-8, those flags alone
 * settle the answer. Otherwise the source is rewound and uchardet gets one question: EUC-JP or
 * not, with CP932 as the fallback. Byte order marks are looked up separately, and the judging does
 * not consult them.
 */
#include "model/encodingjudge.h"

#include "common/codepage.h"
#include "common/iso2022jp.h"
#include "common/utf16.h"

#include <QByteArray>

#include <uchardet/uchardet.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

constexpr char kEscape = '\x1B';

// Bytes fed in order: whether they are well-formed UTF-8, hold a byte above
// 0x7F and hold an ISO-2022-JP escape sequence. A sequence cut off by the
// end of one feed is carried into the next.
class Utf8Scan {
public:
    // False once the bytes are not well-formed UTF-8.
    bool feed(QByteArrayView bytes)
    {
        // Declared outside the branch because `bytes` becomes a view of it and is read until the
        // function returns.
        QByteArray joined;
        if (!carry_.isEmpty()) {
            joined = carry_ + bytes.toByteArray();
            bytes = joined;
        }
        carry_.clear();
        bool cutOff = false;
        const qsizetype wellFormed = utf8WellFormedLength(bytes, &cutOff);
        // A sequence cut off by the chunk's end is no error: with E3 81 | 82, the first two bytes
        // are carried and joined to the third.
        if (wellFormed < bytes.size() && !cutOff)
            return wellFormed_ = false;
        qsizetype carryFrom = wellFormed;
        nonAscii_ = nonAscii_ || std::any_of(bytes.begin(), bytes.begin() + wellFormed,
                                             [](char b) { return static_cast<unsigned char>(b) >= 0x80; });
        // A negative length marks an escape that may go on in the next chunk, so the carry then
        // starts at the earlier of it and the cut-off character.
        for (qsizetype at = bytes.indexOf(kEscape); at >= 0 && !escapes_; at = bytes.indexOf(kEscape, at + 1)) {
            const int length = Iso2022JpDecoder::escapeSequence(bytes.sliced(at));
            if (length > 0)
                escapes_ = true;
            else if (length < 0)
                carryFrom = std::min(carryFrom, at);
        }
        carry_ = bytes.sliced(carryFrom).toByteArray();
        return true;
    }

    bool wellFormed() const { return wellFormed_; }
    bool nonAscii() const { return nonAscii_ || !carry_.isEmpty(); }
    bool escapes() const { return escapes_; }

private:
    QByteArray carry_;
    bool wellFormed_ = true;
    bool nonAscii_ = false;
    bool escapes_ = false;
};

struct UchardetDeleter {
    void operator()(uchardet_t detector) const { uchardet_delete(detector); }
};

} // namespace

namespace EncodingJudge {

SourceEncoding judge(Bytes &bytes)
{
    Utf8Scan scan;
    for (QByteArrayView chunk = bytes.next(); !chunk.isEmpty() && scan.feed(chunk); chunk = bytes.next()) {
    }
    if (scan.wellFormed()) {
        // Tested before nonAscii() because ISO-2022-JP is all 7-bit bytes and so passes as
        // well-formed UTF-8.
        if (scan.escapes())
            return SourceEncoding::Iso2022Jp;
        return scan.nonAscii() ? SourceEncoding::Utf8 : SourceEncoding::Cp932;
    }

    const std::unique_ptr<uchardet, UchardetDeleter> detector(uchardet_new());
    if (!detector)
        return SourceEncoding::Cp932;
    // The scan stopped partway, and the detector has to see the bytes from the start.
    bytes.rewind();
    for (QByteArrayView chunk = bytes.next(); !chunk.isEmpty(); chunk = bytes.next()) {
        if (uchardet_handle_data(detector.get(), chunk.data(), std::size_t(chunk.size())) != 0)
            break;
    }
    uchardet_data_end(detector.get());
    const char *charset = uchardet_get_charset(detector.get());
    // The charset may be null, so it is tested before strcmp reads it.
    return charset && std::strcmp(charset, "EUC-JP") == 0 ? SourceEncoding::EucJp : SourceEncoding::Cp932;
}

SourceEncoding marked(QByteArrayView bytes, qsizetype *markLength)
{
    struct Mark {
        QByteArrayView bytes;
        SourceEncoding encoding;
    };
    const Mark marks[] = {
        {kUtf8Bom, SourceEncoding::Utf8},
        {Utf16::kLittleEndianBom, SourceEncoding::Utf16Le},
        {Utf16::kBigEndianBom, SourceEncoding::Utf16Be},
    };
    for (const Mark &m : marks) {
        if (bytes.startsWith(m.bytes)) {
            *markLength = m.bytes.size();
            return m.encoding;
        }
    }
    *markLength = 0;
    return SourceEncoding::Auto;
}

} // namespace EncodingJudge
