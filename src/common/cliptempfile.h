#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The clipboard's temporary file "cliptmp.txt": clipboard and dropped text
// is written there and learned from there like any file. It is written at
// every clipboard read and never deleted.
namespace ClipTempFile {

inline const QString kName = QStringLiteral("cliptmp.txt");

// True when `folder` lies in a system prefix (/usr, /usr/local, /opt): the
// program was installed there, and the folder belongs to the system even
// where the user (root) could write it.
bool isSystemFolder(const QString &folder);

// The folders the file is tried in, in order: beside the program, unless
// its folder is empty or a system folder; then `cacheFolder`, unless empty.
QStringList folders(const QString &programFolder, const QString &cacheFolder);

// The user's cache folder for this program.
QString userCacheFolder();

// Writes `text` and a final CR LF as the file in the first of
// folders(programFolder, cacheFolder) where that works. The cache folder is
// made when it is missing; the program folder never is. The bytes are code
// page 932 when the text reads back from it as itself, otherwise UTF-8
// after a byte-order mark, which learning recognises. Returns the path
// written, or nothing when no folder would take it.
std::optional<QString> write(const QString &text, const QString &programFolder,
                             const QString &cacheFolder = userCacheFolder());

} // namespace ClipTempFile
