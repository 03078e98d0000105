#pragma once

#include "sources/sourcefault.h"

#include <QList>
#include <QString>

#include <memory>

// One file that a folder holds (or the one file named), or a folder or file
// that could not be read.
struct WalkedFile {
    QString path; // the folder's path as given, "/", then the names below it
    SourceFault fault = SourceFault::None; // None, OpenFailed or FolderOpenFailed
};

// The files under a path, subfolders included, one at a time as next() is
// called: a folder is listed when the walk reaches it, and a name is looked
// at only then, so that the first file comes at once however many follow.
// Every regular file, in the order of their paths compared part by part (a
// folder's names compared as UTF-16 code units, QString's operator<), so
// that all of a folder's contents come before a name of its parent's that
// sorts after the folder. Names that begin with "." (hidden files and
// folders) are skipped, as are FIFOs, devices and sockets. Symbolic links
// are followed, except to a folder already walked (the same device and
// inode): one on the way down from the path, which would lead back up, or
// one reached before by another way (through another link, say), whose
// files are not given twice. A link that leads nowhere, or a file whose kind
// cannot be told, is a WalkedFile with OpenFailed; a folder below that
// cannot be listed, one with FolderOpenFailed, and the walk goes on.
//
// When the path is not a folder (a file, a link to one, a pipe) the walk
// gives that path alone; when it does not exist, one WalkedFile with
// OpenFailed. A name that next() gives as a file may be found to be
// something else when it is opened (it may change in between).
class FolderWalk {
public:
    explicit FolderWalk(const QString &path);
    ~FolderWalk();
    FolderWalk(const FolderWalk &) = delete;
    FolderWalk &operator=(const FolderWalk &) = delete;

    // Moves to the next file; false after the last.
    bool next(WalkedFile *file);

    // How much of the walk is behind, from 0 to 1, with `within` (0 to 1) of
    // the file last given read: each folder's share split evenly among the
    // names listed in it, hidden ones left out. Never less than it said
    // before; 1 after the last file.
    double done(double within) const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Every file of a FolderWalk over `path`, in its order.
QList<WalkedFile> walkFolder(const QString &path);
