#pragma once

#include "common/decoderframe.h"

#include <QByteArrayView>
#include <QString>

// UTF-16 in either byte order, as Windows Notepad saves "Unicode" text.
namespace Utf16 {

inline constexpr QByteArrayView kLittleEndianBom("\xFF\xFE", 2);
inline constexpr QByteArrayView kBigEndianBom("\xFE\xFF", 2);

} // namespace Utf16

// The decoder of one byte order (the call is DecoderFrame's). A surrogate
// without its partner, and an odd byte at the end, become U+FFFD. Unless
// `final` is true, an odd byte or a high surrogate at the very end is left
// unused, so that the caller can pass it again with the bytes that follow.
class Utf16Decoder : public DecoderFrame<Utf16Decoder> {
public:
    explicit Utf16Decoder(bool bigEndian) : bigEndian_(bigEndian) {}

private:
    friend class DecoderFrame<Utf16Decoder>;
    // A unit for each two bytes, and a U+FFFD for an odd byte at the end.
    static qsizetype mostUnits(qsizetype bytes) { return bytes / 2 + 1; }
    DecodedUnits::Result decode(const unsigned char *bytes, qsizetype size, bool final, char16_t *to);

    bool bigEndian_;
};
