#pragma once

#include <QStringView>

// JIS X 0213, the two planes of characters that ISO-2022-JP-2004 (and
// ISO-2022-JP-3) chooses with ESC $ ( Q or ESC $ ( O (plane 1, a superset
// of JIS X 0208) and ESC $ ( P (plane 2). The tables are made once, on
// first use, from the system's "EUC-JISX0213" converter (glibc's iconv).
namespace JisX0213 {

// The character of plane 1 or 2 at row and cell bytes 0x21-0x7E: one
// UTF-16 code unit, or two for a character beyond the Basic Multilingual
// Plane and for a kana with a combining mark; empty when there is none.
QStringView character(int plane, unsigned char row, unsigned char cell);

} // namespace JisX0213
