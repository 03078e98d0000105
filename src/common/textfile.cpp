#include "common/textfile.h"

#include "common/codepage.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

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
    }
    return QByteArray();
}

bool canEncodeText(const QString &text, TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Cp932:
        return Cp932::canEncode(text);
    }
    return false;
}

bool writeFileBytes(const QString &path, QByteArrayView bytes, QString *error)
{
    const QFileInfo info(path);
    if (info.exists() && !info.isFile() && !info.isDir())
        return writeInPlace(path, bytes, error);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes.constData(), bytes.size()) != bytes.size()
        || !file.commit())
        return fail(file, error);
    return true;
}

bool writeTextFile(const QString &path, const QString &text, TextEncoding encoding, QString *error)
{
    return writeFileBytes(path, encodeText(text, encoding), error);
}
