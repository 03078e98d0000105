#pragma once

#include "sources/sourcefault.h"

#include <QList>
#include <QString>

// One file that a folder holds (or the one file named), or a folder or file
// that could not be read.
struct WalkedFile {
    QString path;   // the folder's path as given, "/", then the names below it
    qint64 size = 0;
    SourceFault fault = SourceFault::None; // None, OpenFailed or FolderOpenFailed
};

// The files under `path`, subfolders included: every regular file, in the
// order of their paths compared part by part (a folder's names compared as
// UTF-16 code units, QString's operator<), so that all of a folder's
// contents come before a name of its parent's that sorts after the folder.
// Names that begin with "." (hidden files and folders) are skipped, as are
// FIFOs, devices and sockets. Symbolic links are followed, except a link to
// a folder that is already on the way down from `path` (the same device and
// inode): that would lead back up, and is skipped. A link that leads
// nowhere, or a file whose kind cannot be told, is a WalkedFile with
// OpenFailed; a folder below that cannot be listed, one with
// FolderOpenFailed, and the walk goes on.
//
// When `path` is not a folder (a file, a link to one, a pipe) the list is
// that path alone, its size 0 unless it is a regular file; when it does not
// exist, one WalkedFile with OpenFailed.
QList<WalkedFile> walkFolder(const QString &path);
