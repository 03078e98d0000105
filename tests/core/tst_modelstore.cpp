/*
 * Runs one ModelStore through resets, lookups, counting and drawing, and compares the results with
 * fixed numbers or with a slow search written out here. Qt Test calls init() before each test
 * function and data row, so the tests share model_ but start from a fresh reset. Indexes start at
 * 1, and 0 means not found. A state is a key as long as the order, stored with a one-character end
 * mark; the lookup tests rest on that layout, also when the order changes under an old list.
 */
#include "model/modelstore.h"

#include "support/fixtures.h"

#include <QRandomGenerator>
#include <QTest>

// The states list searched as a text from its start, as the lookups are
// defined; the indexed lookups must give exactly its answers.
static int literalFindStatue(const QString &list, const QString &key, int dim)
{
    // The 1-based position p falls in a record of dim + 1 characters. At order 2, positions 1 to 3
    // give (p + 2) / 3 = 1 and position 4 gives 2, so a match that starts on an end mark counts
    // for the record it closes.
    const qsizetype p = list.indexOf(key) + 1;
    return p == 0 ? 0 : int((p + dim) / (dim + 1));
}

class tst_ModelStore : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void resetState_data();
    void resetState();
    void addingGivesNextIndex();
    void nextKey_data();
    void nextKey();
    void infoShowsEveryDigit();
    void orderChangedAfterReset_data();
    void orderChangedAfterReset();
    void chr1KeyMatchesAcrossRecords();
    void lookupsMatchTextSearch_data();
    void lookupsMatchTextSearch();
    void countingChecksLimits_data();
    void countingChecksLimits();
    void countLimitChangesNothing();
    void failedAllocationFallsBack();
    void pickColumnIsTheRowWalk();

private:
    ModelStore model_;
};

void tst_ModelStore::init()
{
    // Must come before the reset: failedAllocationFallsBack() leaves a limit of 1 MiB, too little
    // for the default tables.
    model_.setAllocationLimit(-1);
    resetModel(model_);
}

void tst_ModelStore::resetState_data()
{
    QTest::addColumn<int>("dim");
    QTest::addColumn<QString>("info");
    QTest::newRow("order_2") << 2 << QStringLiteral("次数 =2　文字種類数 =1  状態数 =1  延べ文字数 =0");
    QTest::newRow("order_8") << 8 << QStringLiteral("次数 =8　文字種類数 =1  状態数 =1  延べ文字数 =0");
}

void tst_ModelStore::resetState()
{
    QFETCH(int, dim);
    QFETCH(QString, info);
    resetModel(model_, dim);
    // A reset leaves one record, dim line feeds and the end mark U+0001, and the line feed as the
    // only kind, so both have index 1.
    QCOMPARE(model_.gStatueList(), QString(dim, u'\n') + QChar(u'\x01'));
    QCOMPARE(model_.gStringList(), QStringLiteral("\n"));
    QCOMPARE(model_.FindStatue(QString(dim, u'\n')), 1);
    QCOMPARE(model_.FindString(u'\n'), 1);
    QCOMPARE(model_.infoText(), info);
    QCOMPARE(model_.gReadCount, 0);
    QCOMPARE(model_.gStaCount(1), 0);
}

void tst_ModelStore::addingGivesNextIndex()
{
    QCOMPARE(model_.AddStatue(QStringLiteral("ab")), 2);
    QCOMPARE(model_.AddStatue(QStringLiteral("bc")), 3);
    QCOMPARE(model_.FindStatue(QStringLiteral("bc")), 3);
    QCOMPARE(model_.FindStatue(QStringLiteral("cd")), 0);
    QCOMPARE(model_.AddString(u'a'), 2);
    QCOMPARE(model_.AddString(u'b'), 3);
    QCOMPARE(model_.FindString(u'b'), 3);
    QCOMPARE(model_.FindString(u'z'), 0);
}

void tst_ModelStore::nextKey_data()
{
    QTest::addColumn<int>("dim");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("next");
    QTest::newRow("order_1_is_the_character") << 1 << QStringLiteral("a") << QStringLiteral("d");
    QTest::newRow("order_3_drops_the_first") << 3 << QStringLiteral("abc") << QStringLiteral("bcd");
    QTest::newRow("order_8") << 8 << QStringLiteral("abcdefgh") << QStringLiteral("bcdefghd");
}

void tst_ModelStore::nextKey()
{
    QFETCH(int, dim);
    QFETCH(QString, key);
    QFETCH(QString, next);
    resetModel(model_, dim);
    QCOMPARE(model_.NextKey(key, u'd'), next);
    QCOMPARE(model_.unpackKey(model_.nextPackedKey(model_.packKey(key), u'd')), next);
}

void tst_ModelStore::infoShowsEveryDigit()
{
    model_.gTotal = 1200000;
    QVERIFY(model_.infoText().endsWith(QStringLiteral("延べ文字数 =1200000")));
}

void tst_ModelStore::orderChangedAfterReset_data()
{
    QTest::addColumn<int>("oldDim");
    QTest::addColumn<int>("newDim");
    QTest::addColumn<int>("statesBefore");
    QTest::addColumn<int>("startIndex");
    QTest::addColumn<int>("nextIndex");
    // Larger: the start record of two line feeds does not hold three, so
    // the new start state is added, and gets index 1.
    QTest::newRow("2_to_3") << 2 << 3 << 0 << 1 << 2;
    // Smaller: found inside the old record; the next state gets
    // 1 + (M + 1) / (N + 1).
    QTest::newRow("3_to_2") << 3 << 2 << 1 << 1 << 2;
    // The old list has 9 characters. At order 1 that makes 9 / 2 = 4 whole records; "x" is then
    // appended at position 10, and (10 + 1) / 2 = 5.
    QTest::newRow("8_to_1") << 8 << 1 << 4 << 1 << 5;
    QTest::newRow("8_to_2") << 8 << 2 << 3 << 1 << 4;
}

void tst_ModelStore::orderChangedAfterReset()
{
    QFETCH(int, oldDim);
    QFETCH(int, newDim);
    QFETCH(int, statesBefore);
    QFETCH(int, startIndex);
    QFETCH(int, nextIndex);
    resetModel(model_, oldDim);
    // No reset follows the change of order, so the list still holds the record made for oldDim,
    // now measured in records of newDim + 1 characters.
    model_.setOrderAndLimits(newDim, model_.gStatueMax, model_.gStringMax);
    QCOMPARE(model_.stateCount(), statesBefore);

    TempFiles files;
    learnText(model_, files, QStringLiteral("x"));
    QCOMPARE(model_.FindStatue(QString(newDim, u'\n')), startIndex);
    // The first state after the start state is the one of "\n...\nx".
    const QString second = QString(newDim - 1, u'\n') + QStringLiteral("x");
    QCOMPARE(model_.FindStatue(second), nextIndex);
    QCOMPARE(model_.gStaCount(startIndex), 1);
}

void tst_ModelStore::chr1KeyMatchesAcrossRecords()
{
    // Records "\n\n", "a\x01" and "\x01b": the key "\x01\x01" begins in
    // the second record's last character and runs into the end mark.
    model_.AddStatue(QStringLiteral("a\x01"));
    // The literal is split because a hex escape takes in every hex digit after it: unsplit, this
    // would be the single character U+001B.
    model_.AddStatue(QStringLiteral("\x01" "b"));
    const QString key = QStringLiteral("\x01\x01");
    QCOMPARE(model_.FindStatue(key), literalFindStatue(model_.gStatueList(), key, 2));
    QCOMPARE(model_.FindStatue(key), 2);
    // "\x01a" starts at the end mark of record 1.
    QCOMPARE(model_.FindStatue(QStringLiteral("\x01" "a")), 1);
}

void tst_ModelStore::lookupsMatchTextSearch_data()
{
    QTest::addColumn<int>("dim");
    QTest::addColumn<int>("firstDim");
    for (int first = 1; first <= 8; first += 3)
        for (int dim = 1; dim <= 8; ++dim)
            QTest::addRow("order_%d_after_%d", dim, first) << dim << first;
}

void tst_ModelStore::lookupsMatchTextSearch()
{
    QFETCH(int, dim);
    QFETCH(int, firstDim);
    resetModel(model_, firstDim);
    model_.setOrderAndLimits(dim, model_.gStatueMax, model_.gStringMax);
    QRandomGenerator rng(quint32(dim * 31 + firstDim));
    // The line feed and the end mark are included so that random keys also match across record
    // borders.
    const QString alphabet = QStringLiteral("\n\x01" "ab");
    auto randomKey = [&] {
        QString k;
        for (int i = 0; i < dim; ++i)
            k += alphabet.at(rng.bounded(int(alphabet.size())));
        return k;
    };
    for (int round = 0; round < 400; ++round) {
        const QString key = randomKey();
        QCOMPARE(model_.FindStatue(key), literalFindStatue(model_.gStatueList(), key, dim));
        QCOMPARE(model_.findPackedKey(model_.packKey(key)), literalFindStatue(model_.gStatueList(), key, dim));
        // Added only after both lookups were compared, so misses and hits are both tested while
        // the list grows.
        if (model_.FindStatue(key) == 0)
            model_.AddStatue(key);
    }
}

void tst_ModelStore::countingChecksLimits_data()
{
    QTest::addColumn<int>("s");
    QTest::addColumn<int>("c");
    QTest::addColumn<int>("result");
    const int counted = int(ModelStore::CountResult::Counted);
    const int overrun = int(ModelStore::CountResult::LimitOverrun);
    QTest::newRow("inside") << 10 << 10 << counted;
    QTest::newRow("state_at_limit") << 10000 << 1 << counted;
    QTest::newRow("kind_at_limit") << 1 << 1200 << counted;
    QTest::newRow("state_beyond_limit") << 10001 << 1 << overrun;
    QTest::newRow("kind_beyond_limit") << 1 << 1201 << overrun;
    // Narrowed to 16 bits, 32768 becomes -32768 and would pass a plain upper-limit check.
    QTest::newRow("state_beyond_16_bits") << 32768 << 1 << overrun;
}

void tst_ModelStore::countingChecksLimits()
{
    QFETCH(int, s);
    QFETCH(int, c);
    QFETCH(int, result);
    QCOMPARE(int(model_.countTransition(s, c)), result);
    const int expected = result == int(ModelStore::CountResult::Counted) ? 1 : 0;
    // The overrun rows read the same out-of-range index back and expect 0, so the accessors have
    // to accept it.
    QCOMPARE(model_.gTrans(s, c), expected);
    QCOMPARE(model_.gStaCount(s), expected);
}

void tst_ModelStore::countLimitChangesNothing()
{
    for (int i = 0; i < 32766; ++i)
        QCOMPARE(model_.countTransition(2, 1), ModelStore::CountResult::Counted);
    QCOMPARE(model_.countTransition(2, 3), ModelStore::CountResult::Counted);
    QCOMPARE(model_.gStaCount(2), 32767);
    // The row total is at the top: neither count may grow.
    QCOMPARE(model_.countTransition(2, 3), ModelStore::CountResult::CountLimit);
    QCOMPARE(model_.countTransition(2, 4), ModelStore::CountResult::CountLimit);
    QCOMPARE(model_.gTrans(2, 1), 32766);
    QCOMPARE(model_.gTrans(2, 3), 1);
    QCOMPARE(model_.gTrans(2, 4), 0);
    QCOMPARE(model_.gStaCount(2), 32767);
}

void tst_ModelStore::failedAllocationFallsBack()
{
    // Puts a count in the old table, so that the 0 read after the failure shows its contents are
    // gone.
    model_.countTransition(1, 1);
    // The start-up tables take about 24 MB; allow less.
    model_.setAllocationLimit(1 << 20);
    QCOMPARE(model_.InitTable(), ModelStore::TableResult::OutOfMemory);
    QCOMPARE(model_.gStatueMax, std::int16_t(60));
    QCOMPARE(model_.gStringMax, std::int16_t(200));
    QVERIFY(!model_.tablesMade());
    QCOMPARE(model_.gStaCount(1), 0);
    QCOMPARE(model_.countTransition(1, 1), ModelStore::CountResult::LimitOverrun);

    // The next reset makes the small tables: 61 x 201 cells.
    QCOMPARE(model_.InitSource(), ModelStore::TableResult::Made);
    // Two bytes a cell and two a row total, with row and column 0 included: 24522 + 122 = 24644
    // bytes, which fits the limit still set.
    QCOMPARE(model_.nominalTableBytes(), qint64(61 * 201 * 2 + 61 * 2));
    QCOMPARE(model_.countTransition(60, 200), ModelStore::CountResult::Counted);
    QCOMPARE(model_.countTransition(61, 1), ModelStore::CountResult::LimitOverrun);
}

void tst_ModelStore::pickColumnIsTheRowWalk()
{
    // Entry 0 is unused, as columns start at 1. The running totals are 3, 3, 4, 9, 9, 11: draws 1
    // to 3 give column 1, draw 4 gives 3, draws 5 to 9 give 4, and 10 and 11 give 6.
    const int counts[] = {0, 3, 0, 1, 5, 0, 2};
    for (int c = 1; c < 7; ++c)
        for (int k = 0; k < counts[c]; ++k)
            model_.countTransition(4, c);
    const int sum = model_.gStaCount(4);
    QCOMPARE(sum, 11);
    // Goes one past the total: draw 12 uses up the row, the walk ends at gStringMax + 1, and the
    // expected answer is 0.
    for (int drawn = 1; drawn <= sum + 1; ++drawn) {
        int remainder = drawn;
        int column = 0;
        while (remainder > 0 && column <= model_.gStringMax) {
            ++column;
            remainder -= model_.gTrans(4, column);
        }
        const int expected = column > model_.gStringMax ? 0 : column;
        QCOMPARE(model_.pickColumn(4, drawn), expected);
    }
    // A row that changes after a walk is walked afresh.
    model_.countTransition(4, 2);
    // The totals now begin 3, 4, so draw 4 moves from column 3 to column 2. A walk kept from
    // before the count would still give 3.
    QCOMPARE(model_.pickColumn(4, 4), 2);
    QCOMPARE(model_.pickColumn(model_.gStatueMax + 1, 1), 0);
}

QTEST_GUILESS_MAIN(tst_ModelStore)
#include "tst_modelstore.moc"
