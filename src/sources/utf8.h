#pragma once

#include "common/decoderframe.h"

#include <QByteArrayView>
#include <QString>

// UTF-8, the encoding of most text today. Ill-formed sequences become
// U+FFFD, one for each ill-formed byte.

// The decoder (the call is DecoderFrame's): unless `final` is true, a
// sequence cut off by the end of the data is left unused, so that the caller
// can pass it again with the bytes that follow.
class Utf8Decoder : public DecoderFrame<Utf8Decoder> {
private:
    friend class DecoderFrame<Utf8Decoder>;
    // No sequence gives more code units than it has bytes.
    static qsizetype mostUnits(qsizetype bytes) { return bytes; }
    DecodedUnits::Result decode(const unsigned char *bytes, qsizetype size, bool final, char16_t *to);
};

// Utf8Decoder's call, for one piece.
inline qsizetype utf8DecodeAppend(QByteArrayView bytes, QString &out, bool final = true, qint64 *replaced = nullptr)
{
    return Utf8Decoder().decodeAppend(bytes, out, final, replaced);
}

// The length of the longest well-formed UTF-8 beginning of `bytes`.
// `*cutOff` tells whether it ends at a sequence that the end of the data cut
// off (and that more data might complete) rather than at an ill-formed one.
qsizetype utf8WellFormedLength(QByteArrayView bytes, bool *cutOff);

// True when `bytes` is well-formed UTF-8. A sequence cut off by the end of
// the data counts as well-formed when `allowTruncatedEnd` is true.
bool isValidUtf8(QByteArrayView bytes, bool allowTruncatedEnd);
