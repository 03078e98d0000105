/*
 * Tests the writing of numbers as text and the lenient reading of numbers from text, mostly
 * through tables of rows. Writing is checked with a leading blank or minus, and with a fixed count
 * of decimals. Reading is checked as a double, as a whole number rounded half to even, and as a
 * limit held within a range along with the end it was clamped to. The tests share no state, so
 * their order doesn't matter.
 */
#include "common/numbertext.h"
#include "generate/generator.h"

#include <QTest>

#include <cmath>
#include <limits>

class tst_NumberText : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void signedNumber_data();
    void signedNumber();
    void patterns_data();
    void patterns();
    void reading_data();
    void reading();
    void limits_data();
    void limits();
    void limitsOfAnotherRange();
};

void tst_NumberText::signedNumber_data()
{
    QTest::addColumn<qint64>("value");
    QTest::addColumn<QString>("text");
    // The blank stands where a minus would, so zero and positive numbers carry it and negative
    // ones don't.
    QTest::newRow("zero_has_blank") << qint64(0) << QStringLiteral(" 0");
    QTest::newRow("positive_has_blank") << qint64(1200) << QStringLiteral(" 1200");
    QTest::newRow("negative_has_minus_only") << qint64(-32096) << QStringLiteral("-32096");
}

void tst_NumberText::signedNumber()
{
    QFETCH(qint64, value);
    QFETCH(QString, text);
    QCOMPARE(signedNumberText(value), text);
}

void tst_NumberText::patterns_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole_zero") << 0.0 << 0 << QStringLiteral("0");
    // Must come out without an exponent or thousands separators.
    QTest::newRow("whole_seven_digits") << 1200000.0 << 0 << QStringLiteral("1200000");
    QTest::newRow("percent_two_decimals") << 100.0 / 3.0 << 2 << QStringLiteral("33.33");
    QTest::newRow("percent_rounds_up") << 200.0 / 3.0 << 2 << QStringLiteral("66.67");
    QTest::newRow("percent_small_keeps_integer_digit") << 0.5 << 2 << QStringLiteral("0.50");
    QTest::newRow("percent_hundred") << 100.0 << 2 << QStringLiteral("100.00");
}

void tst_NumberText::patterns()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, text);
    // The text is compared whole, so the rounding of the last decimal (66.666... to 66.67) and the
    // trailing zeros of 100.00 both count.
    QCOMPARE(formatNumber(value, decimals), text);
}

void tst_NumberText::reading_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("number");
    QTest::addColumn<int>("whole");
    QTest::newRow("letters_give_0") << QStringLiteral("abc") << 0.0 << 0;
    QTest::newRow("empty_gives_0") << QString() << 0.0 << 0;
    QTest::newRow("stops_at_letters") << QStringLiteral("1000abc") << 1000.0 << 1000;
    // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Rounding halves up would give
    // 3 for the first.
    QTest::newRow("half_to_even_down") << QStringLiteral("2.5") << 2.5 << 2;
    QTest::newRow("half_to_even_up") << QStringLiteral("3.5") << 3.5 << 4;
    // Blanks, tabs and line feeds are passed over even between digits, while a comma ends the
    // number: "1 000" reads as 1000 but "1,000" as 1.
    QTest::newRow("blank_between_digits") << QStringLiteral("1 000") << 1000.0 << 1000;
    QTest::newRow("tab_and_line_feed_skipped") << QStringLiteral("\t1\n2") << 12.0 << 12;
    QTest::newRow("signed_blank_after_sign") << QStringLiteral(" - 12") << -12.0 << -12;
    QTest::newRow("plus_sign") << QStringLiteral("+7") << 7.0 << 7;
    QTest::newRow("thousands_separator_ends") << QStringLiteral("1,000") << 1.0 << 1;
    QTest::newRow("leading_point") << QStringLiteral(".5") << 0.5 << 0;
    QTest::newRow("second_point_ends") << QStringLiteral("1.2.3") << 1.2 << 1;
    QTest::newRow("exponent") << QStringLiteral("1e3") << 1000.0 << 1000;
    // D works as an exponent letter like e: 15D-1 is 15 × 10^-1 = 1.5, which rounds to the even 2.
    QTest::newRow("exponent_d") << QStringLiteral("15D-1") << 1.5 << 2;
    QTest::newRow("exponent_without_digits_ignored") << QStringLiteral("12e") << 12.0 << 12;
    QTest::newRow("sign_alone") << QStringLiteral("-") << 0.0 << 0;
    QTest::newRow("full_width_digits_not_a_number") << QStringLiteral("１２") << 0.0 << 0;
    // The double keeps the full value; only the whole number is held to the largest int.
    QTest::newRow("huge_clamps") << QStringLiteral("99999999999") << 99999999999.0
                                 << std::numeric_limits<int>::max();
}

void tst_NumberText::reading()
{
    QFETCH(QString, text);
    QFETCH(double, number);
    QFETCH(int, whole);
    // QCOMPARE allows doubles a small relative difference. For the rows that expect 0 this leaves
    // no room, so they need exactly 0.
    QCOMPARE(readNumber(text), number);
    QCOMPARE(makeLenFromText(text), whole);
}

void tst_NumberText::limits_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("clamp");
    // The clamp is carried as int, a type Qt's meta-type system has built in; limits() casts the
    // result the same way.
    const int none = int(LimitReading::Clamp::None);
    const int large = int(LimitReading::Clamp::TooLarge);
    const int small = int(LimitReading::Clamp::TooSmall);
    QTest::newRow("shown_text_reads_back") << QStringLiteral(" 1200") << 1200 << none;
    QTest::newRow("32767_taken") << QStringLiteral("32767") << 32767 << none;
    QTest::newRow("32768_too_large") << QStringLiteral("32768") << 32767 << large;
    // Rounding first would give 32767, which is in range. The row expects TooLarge, so the range
    // is checked on the number as read; 9.6 shows the same at the lower end.
    QTest::newRow("32767.4_too_large_before_rounding") << QStringLiteral("32767.4") << 32767 << large;
    QTest::newRow("10_taken") << QStringLiteral("10") << 10 << none;
    QTest::newRow("9.6_too_small_before_rounding") << QStringLiteral("9.6") << 10 << small;
    // 10.5 is within the range as read and then rounds to the even 10, so nothing is reported as
    // clamped.
    QTest::newRow("10.5_to_even_10") << QStringLiteral("10.5") << 10 << none;
    QTest::newRow("11.5_to_even_12") << QStringLiteral("11.5") << 12 << none;
    // Text without a number reads as 0, which is below 10, so it ends at the lower limit like any
    // number that is too small.
    QTest::newRow("empty_too_small") << QString() << 10 << small;
    QTest::newRow("letters_too_small") << QStringLiteral("abc") << 10 << small;
    QTest::newRow("grouped_reads_1") << QStringLiteral("1,000") << 10 << small;
    // Too big for a double, yet it must still end at the upper limit and not be taken for text
    // without a number.
    QTest::newRow("overflowing_exponent") << QStringLiteral("1e999") << 32767 << large;
}

void tst_NumberText::limits()
{
    QFETCH(QString, text);
    QFETCH(int, value);
    QFETCH(int, clamp);
    const LimitReading r = readLimit(text, 10, 32767);
    QCOMPARE(r.value, value);
    QCOMPARE(int(r.clamp), clamp);
}

// The range is the caller's: a store of other limits clamps to its own ends.
void tst_NumberText::limitsOfAnotherRange()
{
    const LimitReading above = readLimit(QStringLiteral("70000"), 2, 65535);
    QCOMPARE(above.value, 65535);
    QCOMPARE(above.clamp, LimitReading::Clamp::TooLarge);
    // 1.9 would round to 2, the lower end itself, but is below it as read and so still counts as
    // too small.
    const LimitReading below = readLimit(QStringLiteral("1.9"), 2, 65535);
    QCOMPARE(below.value, 2);
    QCOMPARE(below.clamp, LimitReading::Clamp::TooSmall);
    // 40000 lies above the 32767 used in limits(), so it passes unclamped only if the upper end
    // comes from the argument.
    const LimitReading inside = readLimit(QStringLiteral("40000"), 2, 65535);
    QCOMPARE(inside.value, 40000);
    QCOMPARE(inside.clamp, LimitReading::Clamp::None);
}

QTEST_GUILESS_MAIN(tst_NumberText)
#include "tst_numbertext.moc"
