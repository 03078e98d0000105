/*
 * Converts text to and from the locale's character set and makes names and values fit to show on a
 * terminal. encode and decode share the same choice of character set and both fall back to UTF-8.
 * quotedName works on raw bytes: it splits the name into pieces by the C library's view of what is
 * printable, picks the lightest quoting that will do, and decodes only the printable parts. The
 * results depend on the process locale, which must be set before the first call.
 */
#include "common/terminaltext.h"

#include <QList>
#include <QStringDecoder>
#include <QStringEncoder>

#include <cerrno>
#include <clocale>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <langinfo.h>

namespace {

// The character set of the locale; UTF-8 also when Qt knows no converter
// for it.
QByteArray charsetName()
{
    const char *codeset = ::nl_langinfo(CODESET);
    return codeset && *codeset ? QByteArray(codeset) : QByteArray("UTF-8");
}

bool isUtf8()
{
    const QByteArray name = charsetName().toUpper();
    return name == "UTF-8" || name == "UTF8";
}

QString octalEscape(unsigned char byte)
{
    // Always three digits, as in \033 for 27, so that a digit following in the name cannot be read
    // as part of the escape.
    return QStringLiteral("\\%1").arg(uint(byte), 3, 8, QLatin1Char('0'));
}

// The C escape of a control byte.
QString controlEscape(unsigned char byte)
{
    switch (byte) {
    case '\a': return QStringLiteral("\\a");
    case '\b': return QStringLiteral("\\b");
    case '\t': return QStringLiteral("\\t");
    case '\n': return QStringLiteral("\\n");
    case '\v': return QStringLiteral("\\v");
    case '\f': return QStringLiteral("\\f");
    case '\r': return QStringLiteral("\\r");
    default: return octalEscape(byte);
    }
}

// Characters that a shell reads as they are anywhere in a word.
bool plainForShell(unsigned char c)
{
    // strchr also finds the terminating zero, so a zero byte would pass here; quotedName tests
    // only printable pieces, and piecesOf marks that byte as not printable.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
           || std::strchr("%+,-./:=@_^", c) != nullptr;
}

// One piece of a name: bytes that make one printable character, or one
// byte that is not printable.
struct Piece {
    QByteArray bytes;
    bool printable = false;
};

QList<Piece> piecesOf(const QByteArray &name)
{
    QList<Piece> pieces;
    std::mbstate_t state{};
    const char *p = name.constData();
    std::size_t left = std::size_t(name.size());
    while (left > 0) {
        wchar_t wc = 0;
        const std::size_t n = std::mbrtowc(&wc, p, left, &state);
        // An invalid sequence, one cut off by the end of the name, and a zero byte each give a
        // one-byte piece. Stepping by one byte lets the next valid character be found again.
        if (n == std::size_t(-1) || n == std::size_t(-2) || n == 0) {
            pieces.push_back({QByteArray(p, 1), false});
            // After an error the conversion state is unspecified, so it starts afresh.
            state = std::mbstate_t{};
            ++p;
            --left;
            continue;
        }
        pieces.push_back({QByteArray(p, qsizetype(n)), std::iswprint(wint_t(wc)) != 0});
        p += n;
        left -= n;
    }
    return pieces;
}

} // namespace

namespace TerminalText {

QByteArray encode(const QString &text)
{
    if (isUtf8())
        return text.toUtf8();
    // Serves only to test that Qt has a converter; the loop makes its own.
    QStringEncoder encoder(charsetName().constData());
    if (!encoder.isValid())
        return text.toUtf8();
    QByteArray out;
    // Character by character, so that one the set lacks becomes "?".
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A surrogate pair must be converted as one unit, since neither half is a character by
        // itself.
        const qsizetype length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        // hasError() stays set once an error occurs, so a shared encoder would turn every later
        // character into "?" as well.
        QStringEncoder one(charsetName().constData());
        const QByteArray bytes = one(QStringView(text).sliced(i, length));
        out += one.hasError() || bytes.isEmpty() ? QByteArray("?") : bytes;
        i += length - 1;
    }
    return out;
}

QString decode(const QByteArray &bytes)
{
    if (isUtf8())
        return QString::fromUtf8(bytes);
    QStringDecoder decoder(charsetName().constData());
    if (!decoder.isValid())
        return QString::fromUtf8(bytes);
    return decoder(bytes);
}

QString systemError(int error)
{
    char buffer[256] = {};
    // The GNU form: returns the text, which need not be in the buffer.
    const char *text = ::strerror_r(error, buffer, sizeof buffer);
    // The C library gives the text in the locale's character set.
    return decode(QByteArray(text));
}

QString quotedName(const QByteArray &name)
{
    if (name.isEmpty())
        return QStringLiteral("''");
    const QList<Piece> pieces = piecesOf(name);
    bool needsQuotes = name.startsWith('~') || name.startsWith('#');
    bool allPrintable = true;
    bool hasSingleQuote = false;
    bool hasDoubleQuoteSpecial = false;
    for (const Piece &piece : pieces) {
        const unsigned char c = uchar(piece.bytes.at(0));
        // Printable characters of several bytes never call for quotes; only single bytes are
        // checked against the shell's plain ones.
        if (!piece.printable)
            allPrintable = false;
        else if (piece.bytes.size() == 1 && !plainForShell(c))
            needsQuotes = true;
        if (c == '\'')
            hasSingleQuote = true;
        // These keep a meaning inside double quotes, so a name that has one cannot take the
        // double-quoted form.
        if (piece.bytes.size() == 1 && std::strchr("\"$`\\!", c) != nullptr)
            hasDoubleQuoteSpecial = true;
    }
    if (!needsQuotes && allPrintable)
        return decode(name);
    // The more readable form for a name such as it's, which becomes "it's" rather than 'it'\''s'.
    if (allPrintable && hasSingleQuote && !hasDoubleQuoteSpecial)
        return QLatin1Char('"') + decode(name) + QLatin1Char('"');

    // Single quotes around the printable runs; a single quote as \' and
    // every byte that is not printable as $'...' between them.
    QString out;
    // At most one of the two flags is true: each piece closes the other kind of quote before it
    // opens its own. The bytes a, line feed, b give 'a'$'\n''b', which the shell joins into one
    // word.
    bool inQuotes = false;
    bool inEscapes = false;
    for (const Piece &piece : pieces) {
        const unsigned char c = uchar(piece.bytes.at(0));
        if (!piece.printable) {
            if (inQuotes)
                out += QLatin1Char('\'');
            inQuotes = false;
            if (!inEscapes)
                out += QStringLiteral("$'");
            inEscapes = true;
            out += controlEscape(c);
            continue;
        }
        if (inEscapes)
            out += QLatin1Char('\'');
        inEscapes = false;
        // A single quote cannot stand inside single quotes, so the run is closed, \' is written
        // bare, and the next printable piece opens a new run.
        if (c == '\'' && piece.bytes.size() == 1) {
            if (inQuotes)
                out += QLatin1Char('\'');
            inQuotes = false;
            out += QStringLiteral("\\'");
            continue;
        }
        if (!inQuotes)
            out += QLatin1Char('\'');
        inQuotes = true;
        out += decode(piece.bytes);
    }
    // Both kinds of quote end with the same character, so one test closes whichever is open.
    if (inQuotes || inEscapes)
        out += QLatin1Char('\'');
    return out;
}

QString escapedControls(const QString &text)
{
    QString out;
    for (QChar ch : text) {
        // The cast to a byte inside controlEscape's argument loses nothing, as these values are
        // all below 0x80.
        if (ch.unicode() < 0x20 || ch.unicode() == 0x7f)
            out += controlEscape(uchar(ch.unicode()));
        else if (ch.category() == QChar::Other_Control)
            out += QStringLiteral("\\u%1").arg(uint(ch.unicode()), 4, 16, QLatin1Char('0'));
        else
            out += ch;
    }
    return out;
}

} // namespace TerminalText
