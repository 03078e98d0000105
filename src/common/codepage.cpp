#include "common/codepage.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <array>
#include <memory>
#include <vector>

namespace {

constexpr char16_t kReplacement = 0xFFFD;
constexpr std::uint16_t kNoCode = 0;

bool isLeadByte(unsigned char b)
{
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

bool isTrailByte(unsigned char b)
{
    return b >= 0x40 && b <= 0xFC && b != 0x7F;
}

// Characters that text from Japanese systems commonly holds where the
// converter here has the full-width forms: those systems encode them to the
// same codes. Used for encoding only; the codes still decode to the
// converter's characters.
struct ExtraCode {
    char16_t character;
    std::uint16_t code;
};
constexpr ExtraCode kJapaneseSystemCodes[] = {
    {0x301C, 0x8160}, // WAVE DASH, decoded as FULLWIDTH TILDE
    {0x2016, 0x8161}, // DOUBLE VERTICAL LINE, decoded as PARALLEL TO
    {0x2212, 0x817C}, // MINUS SIGN, decoded as FULLWIDTH HYPHEN-MINUS
    {0x00A2, 0x8191}, // CENT SIGN, decoded as FULLWIDTH CENT SIGN
    {0x00A3, 0x8192}, // POUND SIGN, decoded as FULLWIDTH POUND SIGN
    {0x00AC, 0x81CA}, // NOT SIGN, decoded as FULLWIDTH NOT SIGN
};

struct Tables {
    std::array<char16_t, 256> single{};                // single-byte characters
    std::vector<char16_t> dbcs = std::vector<char16_t>(65536, kReplacement); // lead << 8 | trail
    std::vector<std::uint16_t> toCode = std::vector<std::uint16_t>(65536, kNoCode);

    Tables()
    {
        for (int b = 0; b < 0x80; ++b) {
            single[b] = char16_t(b);
            toCode[b] = std::uint16_t(b);
        }
        for (int b = 0x80; b < 0x100; ++b)
            single[b] = kReplacement;
        for (int b = 0xA1; b <= 0xDF; ++b) {
            single[b] = char16_t(0xFF61 + (b - 0xA1));
            toCode[single[b]] = std::uint16_t(b);
        }

        QStringDecoder decoder("windows-31j", QStringConverter::Flag::Stateless);
        if (!decoder.isValid())
            return;
        // Characters reached from more than one byte pair (the NEC and IBM
        // extensions share some) are settled by the system's encoder below.
        std::vector<char16_t> ambiguous;
        const auto record = [&](int lead, int trail, QStringView s) {
            if (s.size() != 1)
                return;
            const char16_t u = s.at(0).unicode();
            if (u == kReplacement || u < 0x80 || u == 0x1A)
                return;
            const std::uint16_t pairCode = std::uint16_t(lead << 8 | trail);
            dbcs[pairCode] = u;
            if (toCode[u] == kNoCode)
                toCode[u] = pairCode;
            else
                ambiguous.push_back(u);
        };
        // Every pair followed by a line feed, decoded in one call: a line feed
        // is never a trail byte, so each pair's characters end at their own.
        QByteArray pairs;
        pairs.reserve(3 * 188 * 60);
        for (int lead = 0x81; lead <= 0xFC; ++lead) {
            for (int trail = 0x40; trail <= 0xFC; ++trail) {
                if (isLeadByte(static_cast<unsigned char>(lead)) && isTrailByte(static_cast<unsigned char>(trail))) {
                    pairs.append(char(lead));
                    pairs.append(char(trail));
                    pairs.append('\n');
                }
            }
        }
        const QString decoded = decoder.decode(pairs);
        if (decoded.count(u'\n') == pairs.size() / 3) {
            qsizetype from = 0;
            for (qsizetype i = 0; i < pairs.size(); i += 3) {
                const qsizetype to = decoded.indexOf(u'\n', from);
                record(static_cast<unsigned char>(pairs[i]), static_cast<unsigned char>(pairs[i + 1]),
                       QStringView(decoded).sliced(from, to - from));
                from = to + 1;
            }
        } else {
            for (qsizetype i = 0; i < pairs.size(); i += 3)
                record(static_cast<unsigned char>(pairs[i]), static_cast<unsigned char>(pairs[i + 1]),
                       QString(decoder.decode(QByteArrayView(pairs.constData() + i, 2))));
        }
        QStringEncoder encoder("windows-31j", QStringConverter::Flag::Stateless);
        for (char16_t u : ambiguous) {
            const QByteArray bytes = encoder.encode(QString(QChar(u)));
            if (bytes.size() == 2) {
                const std::uint16_t c = std::uint16_t((unsigned char)bytes[0] << 8 | (unsigned char)bytes[1]);
                if (dbcs[c] == u)
                    toCode[u] = c;
            }
        }
        for (const ExtraCode &extra : kJapaneseSystemCodes) {
            if (toCode[extra.character] == kNoCode)
                toCode[extra.character] = extra.code;
        }
    }
};

const Tables &tables()
{
    static const Tables t;
    return t;
}

} // namespace

DecodedUnits::Result Cp932Decoder::decode(const unsigned char *p, qsizetype n, bool final, char16_t *to)
{
    DecodedUnits out(to);
    const Tables &t = tables();
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned char b = p[i];
        if (b < 0x80) {
            out.put(b);
        } else if (isLeadByte(b) && i + 1 < n && isTrailByte(p[i + 1])) {
            out.put(t.dbcs[std::size_t(b) << 8 | p[i + 1]], 2);
            ++i;
        } else if (!final && isLeadByte(b) && i + 1 == n) {
            return out.result(i);
        } else {
            out.put(t.single[b], 1);
        }
    }
    return out.result(n);
}

namespace Cp932 {

QString decode(QByteArrayView bytes)
{
    QString out;
    decodeAppend(bytes, out);
    return out;
}

QByteArray encode(const QString &text, qsizetype *unmappable)
{
    const Tables &t = tables();
    QByteArray out;
    out.reserve(text.size() * 2);
    qsizetype bad = 0;
    for (QChar ch : text) {
        const std::uint16_t c = (ch.unicode() == 0) ? 0 : t.toCode[ch.unicode()];
        if (ch.unicode() != 0 && c == kNoCode) {
            out.append('?');
            ++bad;
        } else if (c > 0xFF) {
            out.append(char(c >> 8));
            out.append(char(c & 0xFF));
        } else {
            out.append(char(c));
        }
    }
    if (unmappable)
        *unmappable = bad;
    return out;
}

bool canEncode(const QString &text)
{
    const Tables &t = tables();
    for (QChar ch : text) {
        if (ch.unicode() != 0 && t.toCode[ch.unicode()] == kNoCode)
            return false;
    }
    return true;
}

std::int16_t code(QChar ch)
{
    if (ch.unicode() == 0)
        return 0;
    const std::uint16_t c = tables().toCode[ch.unicode()];
    return c == kNoCode ? std::int16_t('?') : static_cast<std::int16_t>(c);
}

} // namespace Cp932
