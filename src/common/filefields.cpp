/*
 * Computes zlib's CRC-32 over data of any length, piece by piece.
 */
#include "common/filefields.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

quint32 crc32Of(QByteArrayView bytes)
{
    uLong crc = crc32(0L, Z_NULL, 0);
    const auto *data = reinterpret_cast<const Bytef *>(bytes.data());
    qsizetype left = bytes.size();
    while (left > 0) {
        // zlib takes the length as uInt, so longer data needs several calls, each continuing from
        // the last crc.
        const auto chunk = uInt(std::min<qsizetype>(left, std::numeric_limits<uInt>::max()));
        crc = crc32(crc, data, chunk);
        data += chunk;
        left -= chunk;
    }
    return quint32(crc);
}
