#pragma once

#include "common/decoderframe.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>

// Code page 932 (Windows-31J, Shift_JIS with the NEC and IBM extensions),
// the encoding of the program's text files.
//
// Bytes 0x00-0x7F map to U+0000-U+007F one to one. Bytes that do not form a
// character become U+FFFD; characters that code page 932 cannot represent
// are written as '?'. Six characters that Japanese systems write with the
// codes of their full-width forms are written so here too: U+301C WAVE DASH
// as 0x8160, U+2016 as 0x8161, U+2212 as 0x817C, and U+00A2, U+00A3 and
// U+00AC as 0x8191, 0x8192 and 0x81CA; those codes still decode to the
// full-width forms. The tables are made once, on first use, from the
// system's "windows-31j" converter.

// The decoder (the call is DecoderFrame's): unless `final` is true, a lead
// byte at the very end is left unused, so that the caller can pass it again
// with the bytes that follow; with `final`, it becomes U+FFFD.
class Cp932Decoder : public DecoderFrame<Cp932Decoder> {
private:
    friend class DecoderFrame<Cp932Decoder>;
    static qsizetype mostUnits(qsizetype bytes) { return bytes; }
    DecodedUnits::Result decode(const unsigned char *bytes, qsizetype size, bool final, char16_t *to);
};

namespace Cp932 {

// Decodes `bytes`; a lead byte at the end of the data becomes U+FFFD.
QString decode(QByteArrayView bytes);

// Cp932Decoder's call, for one piece.
inline qsizetype decodeAppend(QByteArrayView bytes, QString &out, bool final = true, qint64 *replaced = nullptr)
{
    return Cp932Decoder().decodeAppend(bytes, out, final, replaced);
}

// Encodes `text`. When `unmappable` is given, it receives the number of
// UTF-16 code units that could not be represented (each written as '?').
QByteArray encode(const QString &text, qsizetype *unmappable = nullptr);

// True when every character of `text` is representable.
bool canEncode(const QString &text);

// The character's code as a 16-bit signed number: the byte for a
// single-byte character, lead * 256 + trail for a double-byte one (negative
// for every kana and kanji). A character that cannot be represented gives
// the code of '?', 63.
std::int16_t code(QChar ch);

} // namespace Cp932

// The byte-order mark that may open a UTF-8 file.
inline constexpr QByteArrayView kUtf8Bom("\xEF\xBB\xBF", 3);
