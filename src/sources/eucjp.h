#pragma once

#include "common/decoderframe.h"

#include <QByteArrayView>
#include <QString>

// EUC-JP and the JIS X 0208 and JIS X 0212 sets it carries, the encoding
// of older Unix and web text. Bytes 0x00-0x7F map to U+0000-U+007F; 0x8E
// with a byte 0xA1-0xDF is a half-width katakana; two bytes 0xA1-0xFE are a
// JIS X 0208 character, and 0x8F with two more a JIS X 0212 one. Bytes that
// do not form a character become U+FFFD, one for each byte that cannot
// start one. The tables are made once, on first use, from the system's
// "EUC-JP" converter.
// The decoder (the call is DecoderFrame's): unless `final` is true, a
// character cut off by the end of the data is left unused, so that the
// caller can pass it again with the bytes that follow.
class EucJpDecoder : public DecoderFrame<EucJpDecoder> {
private:
    friend class DecoderFrame<EucJpDecoder>;
    static qsizetype mostUnits(qsizetype bytes) { return bytes; }
    DecodedUnits::Result decode(const unsigned char *bytes, qsizetype size, bool final, char16_t *to);
};

namespace EucJp {

// The JIS X 0208 character at row and cell bytes 0x21-0x7E, as ISO-2022-JP
// writes it; U+FFFD when there is none.
char16_t jis0208(unsigned char row, unsigned char cell);
// The same for JIS X 0212.
char16_t jis0212(unsigned char row, unsigned char cell);

} // namespace EucJp
