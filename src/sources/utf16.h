#pragma once

#include <QByteArrayView>
#include <QString>

// UTF-16 in either byte order, as Windows Notepad saves "Unicode" text.
namespace Utf16 {

inline constexpr QByteArrayView kLittleEndianBom("\xFF\xFE", 2);
inline constexpr QByteArrayView kBigEndianBom("\xFE\xFF", 2);

// Appends the decoded bytes to `out` and returns how many bytes it used.
// A surrogate without its partner, and an odd byte at the end, become
// U+FFFD. Unless `final` is true, an odd byte or a high surrogate at the
// very end is left unused, so that the caller can pass it again with the
// bytes that follow. `*replaced` grows by the number of bytes that became
// U+FFFD.
qsizetype decodeAppend(QByteArrayView bytes, QString &out, bool bigEndian, bool final, qint64 *replaced);

} // namespace Utf16
