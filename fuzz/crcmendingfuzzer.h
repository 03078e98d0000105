#pragma once

// The entry points of a fuzzer of files that end in a CRC-32 of the bytes
// before it (the model files): libFuzzer's own mutations, after which seven
// mutants in eight get their CRC made right, so that a mutant is refused for
// its structure rather than its CRC and the corpus keeps the ones that reach
// further into it; and each input checked as it is and with its CRC made
// right. Included by one file of a fuzzer, which defines checkFileInput().

#include <QByteArray>

#include <zlib.h>

#include <cstddef>
#include <cstdint>

// Reads `bytes` as a file and checks what the reader made of it.
void checkFileInput(const QByteArray &bytes);

namespace crcmending {

// Writes over the last four bytes the CRC-32 of the bytes before them.
inline void mendCrc(std::uint8_t *data, std::size_t size)
{
    const auto crc = quint32(crc32(0L, data, uInt(size - 4)));
    for (std::size_t i = 0; i < 4; ++i)
        data[size - 4 + i] = std::uint8_t(crc >> (8 * i));
}

} // namespace crcmending

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t *data, std::size_t size, std::size_t maxSize);

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t *data, std::size_t size, std::size_t maxSize,
                                               unsigned int seed)
{
    size = LLVMFuzzerMutate(data, size, maxSize);
    if (size > 4 && seed % 8 != 0)
        crcmending::mendCrc(data, size);
    return size;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    checkFileInput(bytes);
    if (bytes.size() > 4) {
        QByteArray mended = bytes;
        crcmending::mendCrc(reinterpret_cast<std::uint8_t *>(mended.data()), std::size_t(mended.size()));
        if (mended != bytes)
            checkFileInput(mended);
    }
    return 0;
}
