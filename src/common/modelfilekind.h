#pragma once

#include <QByteArrayView>
#include <QtGlobal>

// The kinds of model and how their files begin: a file of the store of the
// 16-bit limits (src/model/modelfile.h) begins with its own magic and has no
// kind field; a file of any other kind (the wide model's,
// src/widemodel/widemodelfile.h) begins with the magic of kinded files and
// its kind. The layouts are in doc/model-file.md.

constexpr quint32 kModelFileKindLimited = 1;
constexpr quint32 kModelFileKindWide = 2;

// `\x89TBM\r\n\x1a\n`: the store's model file.
inline constexpr char kLimitedModelMagicBytes[8] = {'\x89', 'T', 'B', 'M', '\r', '\n', '\x1a', '\n'};
// `\x89TBK\r\n\x1a\n`: a model file whose kind follows.
inline constexpr char kKindedModelMagicBytes[8] = {'\x89', 'T', 'B', 'K', '\r', '\n', '\x1a', '\n'};

inline QByteArrayView limitedModelMagic()
{
    return QByteArrayView(kLimitedModelMagicBytes, sizeof kLimitedModelMagicBytes);
}

inline QByteArrayView kindedModelMagic()
{
    return QByteArrayView(kKindedModelMagicBytes, sizeof kKindedModelMagicBytes);
}

// The kind of model of a file that begins with `bytes`:
// kModelFileKindLimited after the store's magic, the kind field (the
// little-endian u32 after the magic) after the magic of kinded files, 0
// when it begins with neither or is cut short before its kind.
inline quint32 modelFileKind(QByteArrayView bytes)
{
    if (bytes.startsWith(limitedModelMagic()))
        return kModelFileKindLimited;
    if (!bytes.startsWith(kindedModelMagic()) || bytes.size() < 12)
        return 0;
    const auto *p = reinterpret_cast<const uchar *>(bytes.data()) + 8;
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}
