#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Writing the program's text files: the saved text and the clipboard's
// temporary file.

// How the characters of a text become the bytes of a file.
enum class TextEncoding {
    Cp932, // code page 932; a character it cannot hold is written as '?'
};

// `text` as the bytes of a file in `encoding`. Line ends are written as
// they stand in `text`.
QByteArray encodeText(const QString &text, TextEncoding encoding);

// True when every character of `text` is written as itself in `encoding`.
bool canEncodeText(const QString &text, TextEncoding encoding);

// Writes `bytes` to the file at `path`, creating or replacing it. A regular
// file is replaced only once the new content is complete, so a failed write
// leaves the old file and no partial one; a device (/dev/null, a pipe) is
// written in place. Returns false when the file could not be written, and
// then sets `*error`, when given, to the reason.
bool writeFileBytes(const QString &path, QByteArrayView bytes, QString *error = nullptr);

// writeFileBytes() of `text` in `encoding`.
bool writeTextFile(const QString &path, const QString &text, TextEncoding encoding, QString *error = nullptr);
