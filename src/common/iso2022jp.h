#pragma once

#include <QByteArrayView>
#include <QString>

// ISO-2022-JP, the seven-bit encoding of Japanese mail, with the sets that
// its escape sequences choose: ESC ( B ASCII, ESC ( J JIS X 0201 Roman,
// ESC ( I half-width katakana, ESC $ @ and ESC $ B JIS X 0208, ESC $ ( D
// JIS X 0212. The set chosen lasts from one call to the next. Bytes that
// form no character, and escape sequences of other sets, become U+FFFD.
class Iso2022JpDecoder {
public:
    // Appends the decoded bytes to `out` and returns how many bytes it
    // used. Unless `final` is true, a character or an escape sequence cut
    // off by the end of the data is left unused, so that the caller can pass
    // it again with the bytes that follow. `*replaced` grows by the number
    // of U+FFFD written.
    qsizetype decodeAppend(QByteArrayView bytes, QString &out, bool final, qint64 *replaced);

    enum class Set { Ascii, Roman, Katakana, Jis0208, Jis0212 };

    // The length of the escape sequence of one of the sets above at the
    // start of `bytes`, with the set it chooses; 0 when there is none, -1
    // when the end of the data cuts off what may still become one.
    static int escapeSequence(QByteArrayView bytes, Set *set = nullptr);

private:
    Set set_ = Set::Ascii;
};
