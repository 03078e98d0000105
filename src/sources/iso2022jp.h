#pragma once

#include "common/decoderframe.h"

#include <QByteArrayView>
#include <QString>

// ISO-2022-JP, the seven-bit encoding of Japanese mail, with the sets that
// its escape sequences choose: ESC ( B ASCII, ESC ( J JIS X 0201 Roman,
// ESC ( I half-width katakana, ESC $ @ and ESC $ B JIS X 0208, ESC $ ( D
// JIS X 0212, and as ISO-2022-JP-2004 and ISO-2022-JP-3 write them
// ESC $ ( Q and ESC $ ( O JIS X 0213 plane 1, ESC $ ( P plane 2. The set
// chosen lasts from one call to the next. Bytes that form no character
// become U+FFFD. An escape sequence that chooses another set (ESC, bytes
// 0x20-0x2F, a final byte 0x30-0x7E, beginning ESC ( or ESC $) makes every
// character up to the next escape sequence a U+FFFD, one for each byte of
// a set of one byte and for each two of a set of two; any other escape
// sequence, and an escape byte that begins none (also where the end of
// the data cuts its sequence off), becomes one U+FFFD.
//
// The call is DecoderFrame's: unless `final` is true, a character or an
// escape sequence cut off by the end of the data is left unused, so that the
// caller can pass it again with the bytes that follow.
class Iso2022JpDecoder : public DecoderFrame<Iso2022JpDecoder> {
public:
    enum class Set {
        Ascii,
        Roman,
        Katakana,
        Jis0208,
        Jis0212,
        Jis0213Plane1,
        Jis0213Plane2,
        Unknown,       // another set of one byte
        UnknownDouble, // another set of two bytes
    };

    // The length of the escape sequence of one of the sets above but the
    // unknown ones at the start of `bytes`, with the set it chooses; 0 when
    // there is none, -1 when the end of the data cuts off what may still
    // become one.
    static int escapeSequence(QByteArrayView bytes, Set *set = nullptr);

    // Takes the escape sequences at the start of `bytes` that choose a set
    // and so give no character, and returns how many bytes they are; the
    // set last chosen lasts. Stops at any other byte, and at a sequence that
    // the end of the data cuts off.
    qsizetype takeSetChoices(QByteArrayView bytes);

private:
    friend class DecoderFrame<Iso2022JpDecoder>;
    // No byte gives more than one code unit but the two of a JIS X 0213
    // character, which may give two.
    static qsizetype mostUnits(qsizetype bytes) { return bytes; }
    DecodedUnits::Result decode(const unsigned char *bytes, qsizetype size, bool final, char16_t *to);

    Set set_ = Set::Ascii;
};
