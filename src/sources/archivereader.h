#pragma once

#include "sources/sourcefault.h"

#include <QByteArray>
#include <QString>

#include <memory>

class QIODevice;
struct archive;
struct archive_entry;

// One member of an archive as ArchiveReader::next() gives it: its name and,
// unless it was skipped with a fault, all of its bytes.
struct ArchiveMember {
    // Its path inside the archive, as the archive names it: control
    // characters included, which a message must show escaped.
    QString name;
    qint64 statedSize = -1; // as its header states it; -1 when the header states none
    QByteArray bytes;       // its data, whole, when fault is None
    SourceFault fault = SourceFault::None;
    QString detail;         // libarchive's words for a fault, when it gave any
};

// Reads an archive through libarchive, member by member in the archive's
// order, from a file or from memory; nothing is ever written to disk.
//
// An archive is known by its contents: ZIP, tar or 7z, the tar plain or
// compressed with gzip, bzip2, xz or zstd; no other format or filter is
// enabled (in particular not libarchive's "raw" and "empty" formats, which
// would take any file for an archive). A file is an archive when one of
// those formats recognizes it from its first bytes: a ZIP or 7z signature,
// or a first block of 512 bytes that is a tar header with a valid checksum
// (octal digits in bytes 148 to 155 that give the sum of the block, which
// no text holds by chance), or a block of zeros, an empty tar. A file that
// a compression filter recognizes but no format after it is
// CompressedNotArchive.
//
// Every member's bytes are read whole, and checked, before next() returns
// it: a member that is damaged, encrypted, longer or shorter than its header
// states, or longer than the bound, or whose name holds a control character
// or a ".." part, is given with its fault and without bytes, and the
// archive goes on with the next member where libarchive can.
class ArchiveReader {
public:
    struct Input; // what libarchive reads, for the callbacks
    enum class Kind { Archive, NotArchive, CompressedNotArchive };
    enum class Step { Member, End };

    ~ArchiveReader();
    ArchiveReader(const ArchiveReader &) = delete;
    ArchiveReader &operator=(const ArchiveReader &) = delete;

    // Reads the start of `device` (open for reading, able to seek, at its
    // start) to tell whether it is an archive. For Archive, the reader that
    // reads it from there, which uses the device until it is gone; for the
    // others, null, the device set back to its start. A read error of the
    // device is Archive with a first member Damaged.
    static std::unique_ptr<ArchiveReader> open(QIODevice &device, Kind *kind);
    // The same over `bytes`, which the reader keeps.
    static std::unique_ptr<ArchiveReader> open(QByteArray bytes, Kind *kind);

    // Reads the next member that holds data (directories, links and other
    // entries without data are passed over, and so are the hidden files
    // that macOS adds: isMacHiddenMember) into `member`, at most `limit`
    // bytes of it: more is TooLarge. End after the last one, or after a
    // fault that ends the archive (then the member with that fault comes
    // first, named by what was read of it, or empty).
    Step next(ArchiveMember &member, qint64 limit);

    // How many bytes of the archive's file (or memory) libarchive has read
    // so far, compressed.
    qint64 position() const;

private:
    ArchiveReader();
    static std::unique_ptr<ArchiveReader> start(std::unique_ptr<ArchiveReader> reader, Kind *kind, int opened);
    void readData(ArchiveMember &member, qint64 limit);

    archive *archive_ = nullptr;
    std::unique_ptr<Input> input_;
    // The first header, read by open() to know the archive, until next() takes it.
    bool headerPending_ = false;
    int pendingHeader_ = 0;
    archive_entry *pendingEntry_ = nullptr;
    bool ended_ = false;
    qint64 failedAt_ = -1; // the position after the last header that failed
};

// Whether a member name holds a character below U+0020, U+007F to U+009F,
// or a part ".." between slashes or backslashes.
bool isBadMemberName(const QString &name);

// Whether a member is one of the hidden files that macOS puts into the
// archives it makes: under a folder "__MACOSX", or named "._" and more
// (AppleDouble, a file's attributes beside it).
bool isMacHiddenMember(const QString &name);
