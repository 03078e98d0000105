#pragma once

#include "sources/sourceencoding.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

#include <memory>

// Judges the encoding of a source that has no byte-order mark, from its
// bytes as they come, and decides as soon as they do:
// - UTF-16 in the byte order in which, over the first 64 KB of the source,
//   the bytes are valid UTF-16 without U+0000, its line ends (CR and LF
//   with their NUL byte) are at least half of the bytes CR and LF, and NUL
//   bytes stand more often where ASCII puts them (after the byte of ASCII
//   in little-endian order, before it in big-endian); only when a NUL byte
//   stands within the first 1 KB and the bytes judged begin the source;
// - ISO-2022-JP at one of that encoding's escape sequences (ESC $ B,
//   ESC $ @, ESC ( J ...) while the bytes are well-formed UTF-8 so far;
// - UTF-8 once the bytes hold 64 well-formed characters of more than one
//   byte, or when they are well-formed to their end and hold any;
// - otherwise by the first byte that makes them no longer EUC-JP or no
//   longer code page 932: EUC-JP when they are still EUC-JP there, code
//   page 932 else; when they are both to their end, EUC-JP when
//   libuchardet is sure of it, and code page 932 else.
// Text of bytes 0x00-0x7F alone reads the same in all but UTF-16 and is
// judged code page 932.
namespace EncodingJudge {

// How many bytes are judged at most: 16 MB from the first.
inline constexpr qint64 kReach = qint64(16) << 20;
// UTF-16 is possible when a NUL byte stands within this many bytes of the
// source's start...
inline constexpr qsizetype kNulReach = 1024;
// ...and it is judged over this many.
inline constexpr qsizetype kUtf16Reach = qsizetype(64) << 10;
// The well-formed characters of more than one byte that make UTF-8.
inline constexpr int kUtf8Evidence = 64;

// The bytes to judge, in order.
class Bytes {
public:
    virtual ~Bytes() = default;
    // The next bytes; empty at the end.
    virtual QByteArrayView next() = 0;
};

class Judge {
public:
    // `fromStart`: the bytes begin at the source's first byte, so that
    // UTF-16 is possible.
    explicit Judge(bool fromStart);
    ~Judge();
    Judge(const Judge &) = delete;
    Judge &operator=(const Judge &) = delete;

    // Judges the next bytes; true once the bytes fed decide.
    bool feed(QByteArrayView bytes);
    // The encoding that the bytes fed give: the one they decided, or the
    // one they give at their end.
    SourceEncoding encoding();

private:
    bool decided() const;
    void feedUtf16(QByteArrayView bytes);
    void feedUtf8(QByteArrayView bytes);
    void feedJapanese(QByteArrayView bytes);
    void feedDetector(QByteArrayView bytes, bool last);
    SourceEncoding utf16Encoding() const;

    enum class Verdict { Open, Utf8, Iso2022Jp, NotUtf8 };

    qint64 fed_ = 0;
    // UTF-16, while it is judged (Auto when it is not UTF-16): per byte
    // order, whether it is still valid and the line ends it gives; the NUL
    // bytes at even and at odd offsets, and the bytes CR and LF.
    bool utf16Open_;
    SourceEncoding utf16_ = SourceEncoding::Auto;
    bool nulEarly_ = false;
    bool utf16Valid_[2] = {true, true}; // little-endian, big-endian
    qint64 utf16LineEnds_[2] = {0, 0};
    qint64 nulAt_[2] = {0, 0};
    qint64 lineEndBytes_ = 0;
    unsigned char lastByte_ = 0;        // the byte before, at an odd offset
    char16_t highSurrogate_[2] = {0, 0};
    // UTF-8.
    Verdict utf8_ = Verdict::Open;
    int utf8Need_ = 0;                  // continuation bytes still to come
    unsigned char utf8Low_ = 0x80, utf8High_ = 0xBF; // the next one's range
    int utf8Characters_ = 0;
    QByteArray escape_;                 // an escape sequence begun
    // EUC-JP and code page 932: whether each is still valid, and where in
    // a character each is.
    bool eucJp_ = true;
    int eucState_ = 0;
    bool cp932_ = true;
    bool cp932Trail_ = false;
    bool beyondAscii_ = false;          // a byte above 0x7F or an escape came
    // libuchardet, fed in blocks of one size from the first byte beyond
    // ASCII while both EUC-JP and code page 932 are valid.
    struct Detector;
    std::unique_ptr<Detector> detector_;
    QByteArray block_;
    SourceEncoding judged_ = SourceEncoding::Auto; // once encoding() gave it
};

// Judges the bytes that `bytes` gives, to their end or until they decide.
SourceEncoding judge(Bytes &bytes, bool fromStart);
// Judges `bytes` whole.
SourceEncoding judge(QByteArrayView bytes, bool fromStart);

// The encoding that a byte-order mark at the start of `bytes` names, and
// the mark's length; Auto and 0 when there is none.
SourceEncoding marked(QByteArrayView bytes, qsizetype *markLength);

} // namespace EncodingJudge
