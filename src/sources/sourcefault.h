#pragma once

#include <QString>

// Why a source of a collection (a folder or an archive) was skipped. The
// collection gives the cause with the entry it concerns; the caller turns
// the two into a message (sourceFaultText) and goes on with the next
// source.
enum class SourceFault {
    None,
    OpenFailed,           // the file cannot be opened or read (a broken link among them)
    FolderOpenFailed,     // the folder cannot be listed
    Damaged,              // the archive or the member cannot be read: damaged or cut short
    Encrypted,            // the member is encrypted
    SizeMismatch,         // the member's data are not as long as its header states
    TooLarge,             // the member's bytes would pass the memory bound
    BadName,              // the member's name holds a control character or a ".." part
    TooDeep,              // an archive inside an archive inside an archive: not opened
    CompressedNotArchive, // compressed (gzip, bzip2, xz, zstd) but no archive inside
};

// The cause of `fault` as the program's messages say it (Messages, in
// Japanese: tobelu-cli translates it in the context "Messages"); the caller
// puts the entry after it on a line of its own, as after kOpenFailed.
// Empty for None.
QString sourceFaultText(SourceFault fault);
