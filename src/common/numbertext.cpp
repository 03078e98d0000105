/*
 * Turns numbers into display text and reads them back leniently. The functions keep no state.
 * Limit reading chains two of the others: the text is parsed to a double, compared with the
 * bounds, and only then rounded to a whole number.
 */
#include "common/numbertext.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <utility>

QString signedNumberText(qint64 value)
{
    return value < 0 ? QString::number(value) : QLatin1Char(' ') + QString::number(value);
}

QString formatNumber(double value, int decimals)
{
    QString text = QString::number(value, 'f', decimals);
    // True when all but the sign and the point are zeros: "-0.00" has 5 characters and 3 zeros, so
    // the sign goes; "-0.01" has 2 and keeps it.
    if (text.startsWith(QLatin1Char('-')) && text.count(QLatin1Char('0')) == text.size() - 1 - (decimals > 0))
        text.remove(0, 1); // no "-0.00"
    return text;
}

double readNumber(const QString &text)
{
    QByteArray s;
    s.reserve(text.size());
    for (QChar c : text) {
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n'))
            continue;
        // A plain cast would keep only the low byte, turning U+0130 into '0'; 0x7F ends the number
        // instead.
        s.append(c.unicode() < 0x80 ? char(c.unicode()) : '\x7f');
    }
    qsizetype i = 0;
    const qsizetype n = s.size();
    auto isDigit = [&](qsizetype k) { return k < n && s[k] >= '0' && s[k] <= '9'; };

    QByteArray number;
    if (i < n && (s[i] == '+' || s[i] == '-'))
        number.append(s[i++]);
    bool anyDigit = false;
    while (isDigit(i)) {
        number.append(s[i++]);
        anyDigit = true;
    }
    if (i < n && s[i] == '.') {
        number.append(s[i++]);
        while (isDigit(i)) {
            number.append(s[i++]);
            anyDigit = true;
        }
    }
    if (!anyDigit)
        return 0.0;
    if (i < n && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
        // Looks ahead without moving i: an exponent counts only if a digit follows, so "5e+" reads
        // as 5.
        qsizetype k = i + 1;
        QByteArray exponent("e");
        if (k < n && (s[k] == '+' || s[k] == '-'))
            exponent.append(s[k++]);
        if (isDigit(k)) {
            while (isDigit(k))
                exponent.append(s[k++]);
            number.append(exponent);
        }
    }
    bool ok = false;
    const double v = number.toDouble(&ok);
    if (ok)
        return v;
    // Out of the double range: strtod's overflow answer.
    return std::strtod(number.constData(), nullptr);
}

std::int32_t roundHalfEven(double value)
{
    // NaN fails both range tests below and would reach the cast, which is undefined for it.
    if (std::isnan(value))
        return 0;
    const double r = std::nearbyint(value); // the default rounding mode is to nearest, ties to even
    if (r >= double(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    if (r <= double(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    return std::int32_t(r);
}

LimitReading readLimit(const QString &text, int lowest, int highest)
{
    const double v = readNumber(text);
    // With highest 10, 10.4 is TooLarge, though it would round to 10.
    if (v > highest)
        return {highest, LimitReading::Clamp::TooLarge};
    if (v < lowest)
        return {lowest, LimitReading::Clamp::TooSmall};
    return {roundHalfEven(v), LimitReading::Clamp::None};
}

QString memorySizeText(qint64 bytes)
{
    for (const auto &[shift, unit] : {std::pair(30, 'G'), std::pair(20, 'M'), std::pair(10, 'K')}) {
        // Zero divides evenly by every unit, so it is kept out and prints as "0".
        if (bytes > 0 && bytes % (qint64(1) << shift) == 0)
            return QString::number(bytes >> shift) + QLatin1Char(unit);
    }
    return QString::number(bytes);
}
