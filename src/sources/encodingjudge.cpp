/*
 * Three judgements run side by side over the same bytes: UTF-16, UTF-8 together with ISO-2022-JP,
 * and EUC-JP against code page 932. Judge::feed() passes each block to those still open, and their
 * state lives in the Judge, so a character may be split between blocks. decided() and encoding()
 * rank the answers alike: UTF-16 first, then the UTF-8 verdict, then the Japanese encoding that
 * survived. Only when both survive to the end does libuchardet's opinion count.
 */
#include "sources/encodingjudge.h"

#include "common/codepage.h"
#include "sources/iso2022jp.h"
#include "sources/utf16.h"

#include <uchardet/uchardet.h>

#include <cstring>

namespace {

constexpr unsigned char kEscape = 0x1B;
// libuchardet is fed in blocks of this size, so that what it says does not
// depend on how the bytes came.
constexpr qsizetype kDetectorBlock = 4096;

// Indexes the arrays kept per byte order, so the values must match the order of units in
// feedUtf16().
enum Order { kLittleEndian, kBigEndian };

bool isEucByte(unsigned char b)
{
    return b >= 0xA1 && b <= 0xFE;
}

} // namespace

namespace EncodingJudge {

struct Judge::Detector {
    uchardet_t detector = uchardet_new();
    ~Detector()
    {
        if (detector)
            uchardet_delete(detector);
    }
};

Judge::Judge(bool fromStart) : utf16Open_(fromStart) {}

// Defaulted here because destroying the unique_ptr needs Detector to be a complete type.
Judge::~Judge() = default;

bool Judge::feed(QByteArrayView bytes)
{
    if (utf16Open_)
        feedUtf16(bytes);
    if (utf8_ == Verdict::Open)
        feedUtf8(bytes);
    // Runs even while UTF-8 is still possible: the bytes are not kept, so this evidence would be
    // gone once UTF-8 fails.
    if (eucJp_ && cp932_)
        feedJapanese(bytes);
    // Advanced only after feedUtf16(), which takes fed_ as the source offset of this block's first
    // byte.
    fed_ += bytes.size();
    return decided();
}

bool Judge::decided() const
{
    // An open UTF-16 judgement outranks the rest, so even 64 UTF-8 characters do not end the
    // feeding before it closes.
    if (utf16Open_)
        return false;
    if (utf16_ != SourceEncoding::Auto)
        return true;
    switch (utf8_) {
    case Verdict::Utf8:
    case Verdict::Iso2022Jp:
        return true;
    case Verdict::Open:
        return false;
    case Verdict::NotUtf8:
        break;
    }
    return !eucJp_ || !cp932_;
}

void Judge::feedUtf16(QByteArrayView bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    for (qsizetype k = 0; k < bytes.size() && utf16Open_; ++k) {
        const qint64 offset = fed_ + k;
        // Checked before the byte is read, so only offsets 0 to 1023 can supply the early NUL
        // byte.
        if (offset == kNulReach && !nulEarly_) {
            utf16Open_ = false;
            break;
        }
        if (offset == kUtf16Reach) {
            utf16_ = utf16Encoding();
            utf16Open_ = false;
            break;
        }
        const unsigned char b = p[k];
        const int odd = int(offset & 1);
        if (b == 0) {
            ++nulAt_[odd];
            nulEarly_ = nulEarly_ || offset < kNulReach;
        }
        lineEndBytes_ += b == '\n' || b == '\r';
        if (!odd) {
            lastByte_ = b;
            continue;
        }
        // Bytes 0x41 0x00 give U+0041 in little-endian order and U+4100 in big-endian.
        const char16_t units[2] = {char16_t(lastByte_ | b << 8), char16_t(lastByte_ << 8 | b)};
        for (int order : {kLittleEndian, kBigEndian}) {
            const char16_t u = units[order];
            // The unit after a high surrogate must be a low one; a low one elsewhere, or U+0000,
            // rules the order out.
            if (highSurrogate_[order] != 0) {
                utf16Valid_[order] = utf16Valid_[order] && QChar::isLowSurrogate(u);
                highSurrogate_[order] = 0;
            } else if (QChar::isHighSurrogate(u)) {
                highSurrogate_[order] = u;
            } else if (u == 0 || QChar::isLowSurrogate(u)) {
                utf16Valid_[order] = false;
            }
            utf16LineEnds_[order] += u == '\n' || u == '\r';
        }
        if (!utf16Valid_[kLittleEndian] && !utf16Valid_[kBigEndian])
            utf16Open_ = false;
    }
}

SourceEncoding Judge::utf16Encoding() const
{
    if (!nulEarly_)
        return SourceEncoding::Auto;
    // Where each order puts the NUL byte of an ASCII character: odd offsets
    // in little-endian, even ones in big-endian.
    const int asciiNul[2] = {1, 0};
    // The NUL counts must differ strictly, so at most one order can pass. For 0x0D 0x00 0x0A 0x00,
    // little-endian has 2 line ends for 2 such bytes and 2 NUL bytes at odd offsets against 0, so
    // it passes; big-endian has no line end and fails.
    for (int order : {kLittleEndian, kBigEndian}) {
        if (utf16Valid_[order] && 2 * utf16LineEnds_[order] >= lineEndBytes_
            && nulAt_[asciiNul[order]] > nulAt_[1 - asciiNul[order]])
            return order == kLittleEndian ? SourceEncoding::Utf16Le : SourceEncoding::Utf16Be;
    }
    return SourceEncoding::Auto;
}

// A lead byte sets how many continuation bytes follow and the range of the next one; each
// continuation byte accepted resets the range to 0x80-0xBF, where the next lead byte expects it.
// So 0xE3 0x81 0x82 counts as one character.
void Judge::feedUtf8(QByteArrayView bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    for (qsizetype k = 0; k < bytes.size(); ++k) {
        const unsigned char b = p[k];
        if (!escape_.isEmpty()) {
            escape_ += char(b);
            const int length = Iso2022JpDecoder::escapeSequence(escape_);
            if (length > 0) {
                utf8_ = Verdict::Iso2022Jp;
                return;
            }
            if (length < 0)
                continue;
            // No escape sequence: the byte that ended it is read as any other.
            escape_.clear();
        }
        if (utf8Need_ > 0) {
            if (b < utf8Low_ || b > utf8High_) {
                utf8_ = Verdict::NotUtf8;
                return;
            }
            utf8Low_ = 0x80;
            utf8High_ = 0xBF;
            if (--utf8Need_ == 0 && ++utf8Characters_ == kUtf8Evidence) {
                utf8_ = Verdict::Utf8;
                return;
            }
            continue;
        }
        if (b < 0x80) {
            if (b == kEscape)
                escape_ = QByteArray(1, char(b));
            continue;
        }
        if (b >= 0xC2 && b <= 0xDF) {
            utf8Need_ = 1;
        } else if (b >= 0xE0 && b <= 0xEF) {
            utf8Need_ = 2;
            // The narrowed second byte keeps out overlong forms after 0xE0 and surrogates after
            // 0xED; below, overlong forms after 0xF0 and anything past U+10FFFF after 0xF4.
            utf8Low_ = b == 0xE0 ? 0xA0 : 0x80;
            utf8High_ = b == 0xED ? 0x9F : 0xBF;
        } else if (b >= 0xF0 && b <= 0xF4) {
            utf8Need_ = 3;
            utf8Low_ = b == 0xF0 ? 0x90 : 0x80;
            utf8High_ = b == 0xF4 ? 0x8F : 0xBF;
        } else {
            utf8_ = Verdict::NotUtf8;
            return;
        }
    }
}

// Follows both encodings until one breaks. 0x82 breaks EUC-JP at once, which leaves code page 932;
// in 0xA4 0xFD the second byte breaks code page 932 alone. 0xA4 0xA2 fits both, as one kana or as
// two half-width ones, and such text needs libuchardet.
void Judge::feedJapanese(QByteArrayView bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype first = n; // the first byte beyond ASCII here
    // Up to the byte at which one of them is no longer valid, which decides.
    qsizetype k = 0;
    for (; k < n && eucJp_ && cp932_; ++k) {
        const unsigned char b = p[k];
        if (first == n && (b >= 0x80 || b == kEscape) && !beyondAscii_)
            first = k;
        if (eucJp_) {
            switch (eucState_) {
            case 0: // a character begins
                eucState_ = b < 0x80 ? 0 : b == 0x8E ? 1 : b == 0x8F ? 2 : isEucByte(b) ? 3 : -1;
                break;
            case 1: // after 0x8E, a half-width katakana
                eucState_ = b >= 0xA1 && b <= 0xDF ? 0 : -1;
                break;
            case 2: // after 0x8F, the first of two bytes
                eucState_ = isEucByte(b) ? 3 : -1;
                break;
            default: // the second byte of two
                eucState_ = isEucByte(b) ? 0 : -1;
                break;
            }
            eucJp_ = eucState_ >= 0;
        }
        if (cp932_) {
            if (cp932Trail_) {
                cp932_ = (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
                cp932Trail_ = false;
            } else if ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) {
                cp932Trail_ = true;
            } else {
                // A single byte is ASCII or a half-width katakana; 0x80, 0xA0 and 0xFD-0xFF are
                // invalid.
                cp932_ = b < 0x80 || (b >= 0xA1 && b <= 0xDF);
            }
        }
    }
    // After such a byte in an earlier block, this one goes to the detector from its start, ASCII
    // included.
    if (beyondAscii_)
        first = 0;
    if (first < k) {
        beyondAscii_ = true;
        feedDetector(bytes.sliced(first, k - first), false);
    }
}

// With 4000 bytes waiting in block_, a chunk of 5000 gives 96 to fill it, 4096 are handled
// directly and 808 wait. `last` sends the short rest and ends the data.
void Judge::feedDetector(QByteArrayView bytes, bool last)
{
    if (!detector_)
        detector_ = std::make_unique<Detector>();
    if (!detector_->detector)
        return;
    const auto handle = [this](QByteArrayView block) {
        uchardet_handle_data(detector_->detector, block.data(), std::size_t(block.size()));
    };
    if (!block_.isEmpty()) {
        const qsizetype take = std::min(kDetectorBlock - block_.size(), bytes.size());
        block_ += bytes.first(take);
        bytes = bytes.sliced(take);
        if (block_.size() == kDetectorBlock) {
            handle(block_);
            block_.clear();
        }
    }
    while (bytes.size() >= kDetectorBlock) {
        handle(bytes.first(kDetectorBlock));
        bytes = bytes.sliced(kDetectorBlock);
    }
    block_ += bytes;
    if (last) {
        if (!block_.isEmpty())
            handle(block_);
        block_.clear();
        uchardet_data_end(detector_->detector);
    }
}

// Settles what is still open as if the source ended here, and keeps the answer, so that a second
// call does not end the detector's data twice.
SourceEncoding Judge::encoding()
{
    if (judged_ != SourceEncoding::Auto)
        return judged_;
    if (utf16Open_) {
        utf16_ = utf16Encoding();
        utf16Open_ = false;
    }
    if (utf16_ != SourceEncoding::Auto)
        return judged_ = utf16_;
    switch (utf8_) {
    case Verdict::Utf8:
        return judged_ = SourceEncoding::Utf8;
    case Verdict::Iso2022Jp:
        return judged_ = SourceEncoding::Iso2022Jp;
    case Verdict::Open:
        // A character cut off at the end still counts for UTF-8; with none begun, the text is
        // 7-bit.
        return judged_ = utf8Characters_ > 0 || utf8Need_ > 0 ? SourceEncoding::Utf8 : SourceEncoding::Cp932;
    case Verdict::NotUtf8:
        break;
    }
    // When both broke on the same byte, such as 0xFF, code page 932 is taken.
    if (!eucJp_ || !cp932_)
        return judged_ = eucJp_ ? SourceEncoding::EucJp : SourceEncoding::Cp932;
    // Stands unless the detector names EUC-JP, so also when there is no detector.
    judged_ = SourceEncoding::Cp932;
    if (beyondAscii_) {
        feedDetector({}, true);
        const char *charset = detector_->detector ? uchardet_get_charset(detector_->detector) : nullptr;
        if (charset && std::strcmp(charset, "EUC-JP") == 0)
            judged_ = SourceEncoding::EucJp;
    }
    return judged_;
}

SourceEncoding judge(Bytes &bytes, bool fromStart)
{
    Judge judge(fromStart);
    for (QByteArrayView chunk = bytes.next(); !chunk.isEmpty() && !judge.feed(chunk); chunk = bytes.next()) {
    }
    return judge.encoding();
}

SourceEncoding judge(QByteArrayView bytes, bool fromStart)
{
    Judge judge(fromStart);
    judge.feed(bytes);
    return judge.encoding();
}

// Compares whole marks only: a mark cut short in `bytes` is not seen.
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
