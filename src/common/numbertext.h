#pragma once

#include <QString>

#include <cstdint>

// Number texts as the program shows and reads them.

// A whole number as the program lists it: one blank and the digits when it is
// 0 or more, a minus sign and the digits when it is negative (" 12", "-3").
QString signedNumberText(qint64 value);

// `value` written in the number patterns "#0", "###0", "#####0" (decimals
// 0) and "##0.00" (decimals 2): plain decimal digits, no grouping, no
// leading blanks or zeros, at least one integer digit and exactly
// `decimals` decimals, rounded.
QString formatNumber(double value, int decimals = 0);

// A number of bytes in the largest of G, M and K (gibibytes, mebibytes,
// kibibytes) that it is a whole number of, else in bytes: "8G", "1536M", "100".
QString memorySizeText(qint64 bytes);

// The leading number of `text`, read leniently: blanks, tabs and line feeds
// are skipped wherever they stand; then an optional sign, digits, one
// decimal point with digits and an exponent (E or D, optional sign, digits)
// are read, stopping at the first character that cannot continue the
// number. A text that does not start with a number gives 0; a thousands
// separator ends the number ("1,000" gives 1). Very large exponents give
// an infinite value.
double readNumber(const QString &text);

// `value` rounded to the nearest whole number, a half going to the even
// neighbour (2.5 gives 2, 3.5 gives 4), clamped to the 32-bit signed range.
std::int32_t roundHalfEven(double value);

// Reading a limit of the settings dialog from its text.
struct LimitReading {
    enum class Clamp { None, TooLarge, TooSmall };
    int value;
    Clamp clamp;
};

// The limit rule for limits from `lowest` to `highest` (the store's
// range): above `highest` gives `highest` and TooLarge, below `lowest`
// gives `lowest` and TooSmall (both tested before rounding); otherwise the
// number rounded half to even.
LimitReading readLimit(const QString &text, int lowest, int highest);
