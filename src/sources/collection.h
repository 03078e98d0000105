#pragma once

#include "sources/folderwalk.h"
#include "sources/sourcefault.h"

#include <QList>
#include <QString>

#include <memory>

class ArchiveReader;
class MemberReadAhead;
class QBuffer;
class QFile;
class QIODevice;

// A source of a collection as Collection::next() reaches it, or one that is
// skipped with its cause.
struct CollectionSource {
    // The file's path; for an archive's member the archive's entry, ":",
    // then the member's name ("works.zip:55217_ruby_49075.txt"; nested
    // "outer.tar:inner.zip:member.txt"). A member skipped for BadName
    // keeps its name as it is: a message shows it escaped.
    QString entry;
    // Its bytes: the file's size, the member's size; -1 when not known.
    qint64 size = -1;
    SourceFault fault = SourceFault::None;
    // libarchive's or the system's words for the fault, when there are any
    // (not one of the program's messages).
    QString detail;
};

// The sources that a path holds, in order, each read as a device: a file
// is one source, or the members of the archive it is (ArchiveReader tells
// it by its contents); a folder holds every file under it (FolderWalk:
// subfolders included, in the order of their paths compared part by part,
// hidden names skipped, links followed where they do not lead to a folder
// already walked), each of which is again a source or an archive. Each
// member of an archive that holds data is a source of its own, but for the
// hidden files that macOS puts into archives (its "__MACOSX" folder and
// AppleDouble "._" files), which are passed over as a folder's hidden files
// are; a member that is an archive is opened in turn (depth 2), and an
// archive inside that one is not (TooDeep).
//
// The collection is walked with next(), one source at a time: a folder is
// listed as the walk reaches it, and an archive is read as it goes, once,
// and never listed first (listing a tar.xz would decompress it twice). Each
// member is read whole into memory (at most `memberLimit` bytes: past that
// it is TooLarge, never an allocation) and checked before it is given, so
// that a member found damaged, a lie or too long gives its fault alone and
// no byte of it. Where the process has more than one processor, the
// members of an archive past 1 MiB are read (and decompressed) on a thread of its own
// while the caller learns the one given: the thread reads on while fewer
// than 8 MiB of members wait, so that at most two members past that are
// held at a time, the one given and the one being read, each within the
// bound. Nothing is written to disk. `memberLimit` is the caller's memory
// bound for one source.
class Collection {
public:
    Collection(const QString &path, qint64 memberLimit);
    ~Collection();
    Collection(const Collection &) = delete;
    Collection &operator=(const Collection &) = delete;

    // Moves to the next source, or to the next that is skipped (then
    // current().fault says why and device() is null); false after the last.
    // The device of the source before is gone.
    bool next();
    const CollectionSource &current() const { return current_; }
    // The current source's bytes, open for reading at their start: the file
    // (opened when next() reached it, and then, up to 1 MiB, read whole and
    // given from memory) or the member in memory. Null for a skipped
    // source, and before the first next().
    QIODevice *device() const;

    // How much of the collection is behind, from 0 to 1, never less than
    // before: by the files of the folder walked (FolderWalk::done: each
    // folder's share split evenly among its names, as the folder is listed
    // only when reached), and within a file by its bytes: what its device
    // has read (all of them once closed), or for an archive what libarchive
    // has read of its file (compressed). 1 after the last source.
    double done() const;

private:
    enum class Take { Given, Passed, End };
    Take takeMember(int depth);
    Take takeFile(const WalkedFile &walked);

    FolderWalk walk_;
    qint64 memberLimit_;
    bool started_ = false;
    bool ended_ = false;
    qint64 fileSize_ = 0; // of the current file, or of its bytes in memory
    CollectionSource current_;
    std::unique_ptr<QFile> file_;
    std::unique_ptr<QBuffer> member_;
    // The archive the file is, and the archive among its members being read.
    std::unique_ptr<ArchiveReader> outer_;
    std::unique_ptr<MemberReadAhead> ahead_; // reading outer_, where it pays
    qint64 outerPosition_ = 0;                // of outer_ after the member given
    std::unique_ptr<ArchiveReader> inner_;
    QString outerEntry_;
    QString innerEntry_;
};
