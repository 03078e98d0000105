/*
 * Looks encodings and names up in one constant table, by a linear search in either direction. A
 * further alias needs only a row of its own, placed after the row that its encoding is shown by.
 */
#include "sources/sourceencoding.h"

#include <iterator>

namespace {

struct Name {
    const char *name;
    SourceEncoding encoding;
};

// Every name, once: the names each encoding is shown by come first.
constexpr Name kNames[] = {
    {"auto", SourceEncoding::Auto},          {"cp932", SourceEncoding::Cp932},
    {"utf-8", SourceEncoding::Utf8},         {"euc-jp", SourceEncoding::EucJp},
    {"iso-2022-jp", SourceEncoding::Iso2022Jp}, {"utf-16", SourceEncoding::Utf16},
    {"utf-16le", SourceEncoding::Utf16Le},   {"utf-16be", SourceEncoding::Utf16Be},
    {"windows-31j", SourceEncoding::Cp932},  {"shift_jis", SourceEncoding::Cp932},
    {"sjis", SourceEncoding::Cp932},         {"utf8", SourceEncoding::Utf8},
    {"eucjp", SourceEncoding::EucJp},        {"iso2022jp", SourceEncoding::Iso2022Jp},
    {"utf16", SourceEncoding::Utf16},        {"utf16le", SourceEncoding::Utf16Le},
    {"utf16be", SourceEncoding::Utf16Be},
};

} // namespace

QString sourceEncodingName(SourceEncoding encoding)
{
    // The first row with the encoding wins: Cp932 gives "cp932", since "windows-31j", "shift_jis"
    // and "sjis" stand further down.
    for (const Name &n : kNames) {
        if (n.encoding == encoding)
            return QString::fromLatin1(n.name);
    }
    return QString();
}

std::optional<SourceEncoding> sourceEncodingNamed(const QString &name)
{
    for (const Name &n : kNames) {
        // The whole name has to match and nothing is trimmed: "UTF8" finds the row "utf8", while
        // "utf8 " with a trailing space finds none.
        if (name.compare(QLatin1String(n.name), Qt::CaseInsensitive) == 0)
            return n.encoding;
    }
    return std::nullopt;
}

QStringList sourceEncodingNames()
{
    QStringList names;
    for (const Name &n : kNames)
        names << QString::fromLatin1(n.name);
    return names;
}
