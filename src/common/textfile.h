#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Writing the program's text files: the saved text and the clipboard's
// temporary file.

// How the characters of a text become the bytes of a file.
enum class TextEncoding {
    Cp932,       // code page 932; a character it cannot hold is written as '?'
    Utf8,        // UTF-8 without a byte-order mark
    Utf8WithBom, // UTF-8 after its byte-order mark EF BB BF
};

// `text` as the bytes of a file in `encoding`. Line ends are written as
// they stand in `text`. In UTF-8, half of a surrogate pair standing alone
// has no form of its own and is written as U+FFFD.
QByteArray encodeText(const QString &text, TextEncoding encoding);

// True when no character of `text` becomes '?' or U+FFFD in `encoding`:
// in UTF-8, when `text` holds no half of a surrogate pair alone. In code
// page 932 the characters written with the codes of their full-width forms
// (see Cp932) count as written.
bool canEncodeText(const QString &text, TextEncoding encoding);

// True when the bytes of `text` in `encoding` read back as `text` itself.
// Stricter than canEncodeText() for code page 932: a character written with
// the code of its full-width form reads back as that form.
bool readsBackAsItself(const QString &text, TextEncoding encoding);

// What a save does where the folder takes no new file (a folder the user
// cannot write) but the file it replaces may be written.
enum class InPlace {
    // The save fails with Messages::kNoNewFileInFolder; the file stays as it was.
    Refused,
    // The file is written in place, keeping what it held: only once the room
    // for the whole new content is reserved, under an exclusive lock (flock)
    // so that two saves never mix, and with the old content put back when
    // the write fails. A process killed during that write can still leave
    // the new content's start over the old content's rest.
    KeepingOld,
};

// Writes `bytes` to the file at `path`, creating or replacing it; a symbolic
// link is followed to the file it names. A regular file is replaced by a
// new file of the same permissions made beside it, only once that holds the
// whole content, so a failed write leaves the old file and no partial one.
// Where the folder takes no new file, `inPlace` decides. A device
// (/dev/null, a pipe) is written in place. An existing file that the user
// may not write is not replaced. Returns false when the file could not be
// written, and then sets `*error`, when given, to the reason: the system's
// description of the failure in the locale's language, or one of the
// program's messages.
bool writeFileBytes(const QString &path, QByteArrayView bytes, QString *error = nullptr,
                    InPlace inPlace = InPlace::KeepingOld);

// writeFileBytes() of `text` in `encoding`.
bool writeTextFile(const QString &path, const QString &text, TextEncoding encoding, QString *error = nullptr);
