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

// Writes `bytes` to the file at `path`, creating or replacing it. A regular
// file is replaced only once the new content is complete, so a failed write
// leaves the old file and no partial one. Where the folder does not let a
// new file be made (a folder the user cannot write), an existing file that
// the user may write is written in place instead; a write that fails
// half-way can then leave it cut short. A device (/dev/null, a pipe) is
// written in place. Returns false when the file could not be written, and
// then sets `*error`, when given, to the reason.
bool writeFileBytes(const QString &path, QByteArrayView bytes, QString *error = nullptr);

// writeFileBytes() of `text` in `encoding`.
bool writeTextFile(const QString &path, const QString &text, TextEncoding encoding, QString *error = nullptr);
