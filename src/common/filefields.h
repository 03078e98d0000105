#pragma once

#include <QByteArray>
#include <QByteArrayView>

// The fields that the program's binary files (the model files) are made
// of: little-endian numbers of 32 and 64 bits, and the CRC-32 that ends a
// file.

// The CRC-32 (zlib's) of `bytes`, of any size.
quint32 crc32Of(QByteArrayView bytes);

inline void appendU32(QByteArray &out, quint32 v)
{
    const char b[4] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
    out.append(b, 4);
}

inline void appendU64(QByteArray &out, quint64 v)
{
    appendU32(out, quint32(v));
    appendU32(out, quint32(v >> 32));
}

// The 32-bit number whose four bytes start at `p`.
inline quint32 u32At(const uchar *p)
{
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}
