#pragma once

#include "model/sourceencoding.h"

#include <QByteArrayView>
#include <QtGlobal>

// Judges the encoding of a source that has no byte-order mark:
// - well-formed UTF-8 throughout the bytes judged is UTF-8 when it holds a
//   byte above 0x7F, and ISO-2022-JP when it holds one of that encoding's
//   escape sequences (ESC $ B, ESC $ @, ESC ( J ...);
// - otherwise code page 932, unless libuchardet is sure that the bytes are
//   EUC-JP.
// Text of bytes 0x00-0x7F alone reads the same in all of these and is
// judged code page 932.
namespace EncodingJudge {

// How far into a source its encoding is judged: the first 16 MB.
inline constexpr qint64 kReach = qint64(16) << 20;

// The bytes to judge, in order, as many times as the judge asks.
class Bytes {
public:
    virtual ~Bytes() = default;
    // The next bytes; empty at the end.
    virtual QByteArrayView next() = 0;
    // Starts again from the first byte.
    virtual void rewind() = 0;
};

SourceEncoding judge(Bytes &bytes);

// The encoding that a byte-order mark at the start of `bytes` names, and
// the mark's length; Auto and 0 when there is none.
SourceEncoding marked(QByteArrayView bytes, qsizetype *markLength);

} // namespace EncodingJudge
