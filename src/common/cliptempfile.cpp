/*
 * The text is encoded once in write(), which then offers the bytes to each folder from folders()
 * until one takes them. isSystemFolder() keeps a program folder under a system prefix off that
 * list, which leaves the cache folder.
 */
#include "common/cliptempfile.h"

#include "common/textfile.h"

#include <QDir>
#include <QStandardPaths>

namespace ClipTempFile {

bool isSystemFolder(const QString &folder)
{
    const QString clean = QDir::cleanPath(folder);
    for (const QLatin1String prefix : {QLatin1String("/usr"), QLatin1String("/opt")}) {
        // The added slash makes whole names match: /usr/lib is inside, /usrdata is not.
        if (clean == prefix || clean.startsWith(prefix + QLatin1Char('/')))
            return true;
    }
    return false;
}

QStringList folders(const QString &programFolder, const QString &cacheFolder)
{
    QStringList out;
    if (!programFolder.isEmpty() && !isSystemFolder(programFolder))
        out.append(programFolder);
    if (!cacheFolder.isEmpty())
        out.append(cacheFolder);
    return out;
}

QString userCacheFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
}

std::optional<QString> write(const QString &text, const QString &programFolder, const QString &cacheFolder)
{
    const QString content = text + QStringLiteral("\r\n");
    // One character that code page 932 would not give back switches the whole file to UTF-8.
    const QByteArray bytes = encodeText(content, readsBackAsItself(content, TextEncoding::Cp932)
                                                     ? TextEncoding::Cp932
                                                     : TextEncoding::Utf8WithBom);
    for (const QString &folder : folders(programFolder, cacheFolder)) {
        if (folder == cacheFolder && !QDir().mkpath(folder))
            continue;
        const QString path = QDir(folder).filePath(kName);
        // A failure here only moves on to the next folder.
        if (writeFileBytes(path, bytes))
            return path;
    }
    return std::nullopt;
}

} // namespace ClipTempFile
