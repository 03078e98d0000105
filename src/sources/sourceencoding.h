#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// How the bytes of a source become characters.
enum class SourceEncoding {
    Auto,      // judged from the source (see EncodingJudge)
    Cp932,
    Utf8,
    EucJp,
    Iso2022Jp,
    Utf16,     // by its byte-order mark, little-endian without one
    Utf16Le,
    Utf16Be,
};

// The encoding's name as tobelu-cli takes and names it: "auto", "cp932",
// "utf-8", "euc-jp", "iso-2022-jp", "utf-16", "utf-16le", "utf-16be".
QString sourceEncodingName(SourceEncoding encoding);

// The encoding named `name`: one of the names above, case ignored, or one
// of the other names of the same encodings ("windows-31j", "shift_jis",
// "sjis", "utf8", "eucjp", "iso2022jp", "utf16", "utf16le", "utf16be").
std::optional<SourceEncoding> sourceEncodingNamed(const QString &name);

// Every name that sourceEncodingNamed() takes, in lower case: the name each
// encoding is shown by, in the order above, then the other names. What
// tobelu-cli's completion offers for --encoding.
QStringList sourceEncodingNames();
