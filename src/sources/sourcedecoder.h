#pragma once

#include "common/codepage.h"
#include "sources/eucjp.h"
#include "sources/iso2022jp.h"
#include "sources/sourceencoding.h"
#include "sources/utf16.h"
#include "sources/utf8.h"

#include <QByteArrayView>
#include <QString>

#include <variant>

// Turns the bytes of a source into characters in one encoding (any but
// Auto and Utf16, which are judged first), and finds its line ends: CR and
// LF, one byte each, or one UTF-16 code unit each in UTF-16. Counts the
// bytes that it could not read.
class SourceDecoder {
public:
    explicit SourceDecoder(SourceEncoding encoding = SourceEncoding::Cp932);

    SourceEncoding encoding() const { return encoding_; }

    // The bytes of one code unit of a line end.
    int unitBytes() const { return unitBytes_; }

    // Where the first CR or LF is in `bytes`, which starts at a code unit;
    // bytes.size() when there is none.
    qsizetype findLineEnd(QByteArrayView bytes) const;

    // The CR or LF whose unit starts `bytes`, or 0 for another unit or too
    // few bytes.
    char lineEndAt(QByteArrayView bytes) const;

    // How many bytes at the start of `bytes` give no character but change
    // the decoder's state (ISO-2022-JP's escape sequences that choose a
    // set), taken now; 0 in the other encodings.
    qsizetype takeSilentBytes(QByteArrayView bytes);

    // Appends the characters of `bytes` to `out` and returns how many bytes
    // it used. Unless `final` is true, a character cut off by the end of
    // the data is left unused, to be passed again with the bytes that follow.
    qsizetype decodeAppend(QByteArrayView bytes, QString &out, bool final);

    // How many bytes could not be read so far (each became part of a U+FFFD).
    qint64 replaced() const { return replaced_; }

private:
    SourceEncoding encoding_;
    int unitBytes_ = 1;
    // The decoder of the encoding, with its state (ISO-2022-JP's set).
    std::variant<Cp932Decoder, Utf8Decoder, EucJpDecoder, Iso2022JpDecoder, Utf16Decoder> decoder_;
    qint64 replaced_ = 0;
};
