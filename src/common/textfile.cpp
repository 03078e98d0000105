/*
 * Turns text into bytes in a chosen encoding and puts bytes on disk. writeTextFile() encodes the
 * whole text in memory and passes the result to writeFileBytes(), which either replaces a file
 * through a temporary one or writes into an existing device. canEncodeText() and
 * readsBackAsItself() tell a caller beforehand what an encoding would lose; the writing path does
 * not consult them.
 */
#include "common/textfile.h"

#include "common/codepage.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

// True at a code unit that is half of a surrogate pair without its other half.
bool isLoneSurrogate(const QString &text, qsizetype i)
{
    const QChar ch = text.at(i);
    if (ch.isHighSurrogate())
        return i + 1 >= text.size() || !text.at(i + 1).isLowSurrogate();
    if (ch.isLowSurrogate())
        return i == 0 || !text.at(i - 1).isHighSurrogate();
    return false;
}

QByteArray utf8(const QString &text)
{
    // U+FFFD is one code unit, so the length stays the same and an index means the same place in
    // `whole` and `text`. The units D83D D83D DE00 become FFFD D83D DE00: only the first has no
    // partner.
    QString whole = text;
    for (qsizetype i = 0; i < whole.size(); ++i) {
        if (isLoneSurrogate(text, i))
            whole[i] = QChar::ReplacementCharacter;
    }
    return whole.toUtf8();
}

bool fail(const QFileDevice &file, QString *error)
{
    if (error)
        *error = file.errorString();
    return false;
}

bool writeInPlace(const QString &path, QByteArrayView bytes, QString *error)
{
    QFile device(path);
    if (!device.open(QIODevice::WriteOnly) || device.write(bytes.constData(), bytes.size()) != bytes.size()
        || !device.flush())
        return fail(device, error);
    // Closing can fail as well, so the error is looked at once more before success is reported.
    device.close();
    if (device.error() != QFileDevice::NoError)
        return fail(device, error);
    return true;
}

} // namespace

QByteArray encodeText(const QString &text, TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Cp932:
        return Cp932::encode(text);
    case TextEncoding::Utf8:
        return utf8(text);
    case TextEncoding::Utf8WithBom:
        return kUtf8Bom.toByteArray() + utf8(text);
    }
    return QByteArray();
}

bool canEncodeText(const QString &text, TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Cp932:
        return Cp932::canEncode(text);
    case TextEncoding::Utf8:
    case TextEncoding::Utf8WithBom:
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (isLoneSurrogate(text, i))
                return false;
        }
        return true;
    }
    return false;
}

bool readsBackAsItself(const QString &text, TextEncoding encoding)
{
    if (encoding == TextEncoding::Cp932)
        return Cp932::decode(Cp932::encode(text)) == text;
    return canEncodeText(text, encoding);
}

bool writeFileBytes(const QString &path, QByteArrayView bytes, QString *error)
{
    const QFileInfo info(path);
    // A directory is left to QSaveFile, whose open() refuses it, so the caller gets an error text.
    if (info.exists() && !info.isFile() && !info.isDir())
        return writeInPlace(path, bytes, error);
    QSaveFile file(path);
    // Where the folder takes no new file beside it, an existing file that
    // may be written is written in place.
    file.setDirectWriteFallback(true);
    // The new content takes the name `path` only in commit(). Returning earlier destroys `file`,
    // which discards the temporary file.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes.constData(), bytes.size()) != bytes.size()
        || !file.commit())
        return fail(file, error);
    return true;
}

bool writeTextFile(const QString &path, const QString &text, TextEncoding encoding, QString *error)
{
    return writeFileBytes(path, encodeText(text, encoding), error);
}
