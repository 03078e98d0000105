/*
 * Checks what a model answers about a typed state: its count line, the rows of characters that
 * followed it, and the state a clicked row leads to. Tests that need counts feed a text to
 * learnText() and then ask LookupState(); rowsText() flattens the rows so that one comparison
 * covers their order, marks, counts and percentages. The conversion between characters and marks
 * and the padding of short texts are checked without learning anything.
 */
#include "model/modelstore.h"
#include "model/statelookup.h"

#include "support/fixtures.h"

#include <QTest>

class tst_StateLookup : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void marks_data();
    void marks();
    void rowsSortedByCount();
    void typedLengthMustMatchOrder_data();
    void typedLengthMustMatchOrder();
    void blankAndMarkGiveSameRows();
    void stateBeyondTablesShowsNothing();
    void nextState_data();
    void nextState();
    void stateEndingText_data();
    void stateEndingText();

private:
    QString rowsText(const StateLookup &lookup) const;

    ModelStore model_;
    std::unique_ptr<TempFiles> files_;
};

// Qt Test calls this before each test function and again before each data row, so nothing learned
// in one row is left for the next.
void tst_StateLookup::init()
{
    resetModel(model_);
    files_ = std::make_unique<TempFiles>();
}

QString tst_StateLookup::rowsText(const StateLookup &lookup) const
{
    QStringList rows;
    for (const StateRow &row : lookup.rows)
        rows << row.mark + QLatin1Char(' ') + row.countText + QLatin1Char(' ') + row.percentText;
    return rows.join(QStringLiteral(" | "));
}

void tst_StateLookup::marks_data()
{
    QTest::addColumn<QString>("chars");
    QTest::addColumn<QString>("disp");
    QTest::newRow("line_feed") << QStringLiteral("a\nb") << QStringLiteral("a(\\n)b");
    QTest::newRow("blank") << QStringLiteral(" ") << QStringLiteral("(半SP)");
    QTest::newRow("ideographic_space") << QStringLiteral("　x") << QStringLiteral("(全SP)x");
    QTest::newRow("all_three") << QStringLiteral("\n 　") << QStringLiteral("(\\n)(半SP)(全SP)");
    QTest::newRow("plain") << QStringLiteral("あい") << QStringLiteral("あい");
}

void tst_StateLookup::marks()
{
    QFETCH(QString, chars);
    QFETCH(QString, disp);
    QCOMPARE(CharToDisp(chars), disp);
    QCOMPARE(DispToChar(disp), chars);
}

void tst_StateLookup::rowsSortedByCount()
{
    // あい is followed by a once, by b twice and, at the end, by a line feed that the text itself
    // does not hold. That makes 4, so b has 2 / 4 = 50.00 percent.
    learnText(model_, *files_, QStringLiteral("あいa\nあいb\nあいb\nあい"));
    const StateLookup lookup = LookupState(model_, QStringLiteral("あい"));
    QVERIFY(lookup.matched);
    QCOMPARE(lookup.countLine, QStringLiteral("\"あい\"の登場回数 = 4"));
    // Equal counts stay in the order the characters first appeared.
    QCOMPARE(rowsText(lookup), QStringLiteral("b 2 50.00 | (\\n) 1 25.00 | a 1 25.00"));
}

void tst_StateLookup::typedLengthMustMatchOrder_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("matched");
    QTest::addColumn<QString>("countLine");
    QTest::newRow("too_short") << QStringLiteral("あ") << false << QString();
    QTest::newRow("too_long") << QStringLiteral("あいう") << false << QString();
    // The mark is four characters long but stands for one, so this state has the length 2 that the
    // order asks for.
    QTest::newRow("mark_counts_as_one") << QStringLiteral("い(\\n)") << true << QStringLiteral("\"い(\\n)\"の登場回数 = 1");
    // A match speaks of the length alone: a state that was never learned still matches, with a
    // count of 0.
    QTest::newRow("unknown_state") << QStringLiteral("xy") << true << QStringLiteral("\"xy\"の登場回数 = 0");
}

void tst_StateLookup::typedLengthMustMatchOrder()
{
    QFETCH(QString, typed);
    QFETCH(bool, matched);
    QFETCH(QString, countLine);
    learnText(model_, *files_, QStringLiteral("あい"));
    const StateLookup lookup = LookupState(model_, typed);
    QCOMPARE(lookup.matched, matched);
    QCOMPARE(lookup.countLine, countLine);
}

void tst_StateLookup::blankAndMarkGiveSameRows()
{
    learnText(model_, *files_, QStringLiteral("a b\na c"));
    const StateLookup typed = LookupState(model_, QStringLiteral("a "));
    const StateLookup marked = LookupState(model_, QStringLiteral("a(半SP)"));
    QCOMPARE(rowsText(typed), QStringLiteral("b 1 50.00 | c 1 50.00"));
    QCOMPARE(rowsText(marked), rowsText(typed));
    // The count line repeats the state as it was typed, blank or mark, although both spellings
    // find the same rows.
    QCOMPARE(typed.countLine, QStringLiteral("\"a \"の登場回数 = 2"));
    QCOMPARE(marked.countLine, QStringLiteral("\"a(半SP)\"の登場回数 = 2"));
}

void tst_StateLookup::stateBeyondTablesShowsNothing()
{
    // The states limit stops learning at "ij", the eleventh state.
    resetModel(model_, 2, 10, 1200);
    learnText(model_, *files_, QStringLiteral("abcdefghijkl"));
    const StateLookup lookup = LookupState(model_, QStringLiteral("ij"));
    // With the start state of two line feeds as 1, a line feed and a is 2, ab is 3, and so on to
    // hi, 10, and ij, 11: one past the limit of 10.
    QCOMPARE(lookup.index, 11);
    QCOMPARE(lookup.countLine, QStringLiteral("\"ij\"の登場回数 = 0"));
    QVERIFY(lookup.rows.isEmpty());
    // A known state within the tables that was never followed.
    const StateLookup hi = LookupState(model_, QStringLiteral("hi"));
    QCOMPARE(hi.occurrences, 1);
}

void tst_StateLookup::nextState_data()
{
    QTest::addColumn<int>("dim");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("mark");
    QTest::addColumn<QString>("next");
    QTest::newRow("line_feed_row") << 2 << QStringLiteral("あい") << QStringLiteral("(\\n)") << QStringLiteral("い(\\n)");
    // The blank typed in the old state comes back as a mark, because the whole new state is
    // written in its display form.
    QTest::newRow("blank_reached_shown_as_mark") << 2 << QStringLiteral("a ") << QStringLiteral("(半SP)")
                                                 << QStringLiteral("(半SP)(半SP)");
    QTest::newRow("order_1_is_the_clicked") << 1 << QStringLiteral("x") << QStringLiteral("y") << QStringLiteral("y");
    // The leading mark is dropped as one character, which leaves ab, and c is added at the end.
    QTest::newRow("order_3") << 3 << QStringLiteral("(\\n)ab") << QStringLiteral("c") << QStringLiteral("abc");
}

void tst_StateLookup::nextState()
{
    QFETCH(int, dim);
    QFETCH(QString, typed);
    QFETCH(QString, mark);
    QFETCH(QString, next);
    resetModel(model_, dim);
    // The model has only been reset: the next state follows from the order and the two texts, with
    // no counts needed.
    QCOMPARE(NextStateText(model_, typed, mark), next);
}

void tst_StateLookup::stateEndingText_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("order");
    QTest::addColumn<QString>("state");
    // Qt Test stores a plain string literal as a QString, so these rows fit the QString columns.
    QTest::newRow("order1_last_character") << "abc" << 1 << "c";
    QTest::newRow("order3_exactly_three") << "abc" << 3 << "abc";
    QTest::newRow("order3_last_three_of_more") << "xyzabc" << 3 << "abc";
    QTest::newRow("order3_one_character_two_line_feeds") << "a" << 3 << "\n\na";
    // Two characters are there, so 8 - 2 = 6 line feeds go in front.
    QTest::newRow("order8_filled_to_eight") << "ab" << 8 << "\n\n\n\n\n\nab";
    QTest::newRow("empty_is_the_start_state") << "" << 2 << "\n\n";
    QTest::newRow("line_feed_kept") << "ab\n" << 2 << "b\n";
}

void tst_StateLookup::stateEndingText()
{
    QFETCH(QString, before);
    QFETCH(int, order);
    QFETCH(QString, state);
    // Without the leading :: the name would mean this test method, which hides the free function
    // of the same name.
    QCOMPARE(::stateEndingText(before, order), state);
}

QTEST_GUILESS_MAIN(tst_StateLookup)
#include "tst_statelookup.moc"
