/*
 * Checks a cache from 64-bit keys to int states, in which looking up a key it does not hold gives
 * 0. Each data row hands a key list and an absent key to one test body, which adds the keys twice
 * and reads them back both from the cache and from its view. A second test follows the
 * completeness flag through clear() and setIncomplete().
 */
#include "model/statecache.h"

#include <QTest>

#include <vector>

Q_DECLARE_METATYPE(std::vector<std::uint64_t>)

// The cache of the states of plain keys: what was cached first stays, any
// 64-bit key (0 included) is a key, and growing loses nothing.
class tst_StateCache : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void keepsTheFirstState_data();
    void keepsTheFirstState();
    void clearTellsWhetherComplete();
};

void tst_StateCache::keepsTheFirstState_data()
{
    QTest::addColumn<std::vector<std::uint64_t>>("keys");
    QTest::addColumn<std::uint64_t>("absent");
    QTest::newRow("key_zero") << std::vector<std::uint64_t>{0} << std::uint64_t(1);
    QTest::newRow("largest_key") << std::vector<std::uint64_t>{~std::uint64_t(0), 0} << ~std::uint64_t(1);
    std::vector<std::uint64_t> low;
    std::vector<std::uint64_t> high;
    for (std::uint64_t i = 0; i < 5000; ++i) {
        low.push_back(i);
        // 4999 fits in 13 bits, so the shift loses nothing. These keys share 48 zero low bits, and
        // a slot picked from the low bits alone would be the same for all 5000.
        high.push_back(i << 48);
    }
    QTest::newRow("keys_apart_in_low_bits") << low << std::uint64_t(5000);
    QTest::newRow("keys_apart_in_high_bits") << high << std::uint64_t(1);
}

void tst_StateCache::keepsTheFirstState()
{
    QFETCH(std::vector<std::uint64_t>, keys);
    QFETCH(std::uint64_t, absent);
    StateCache cache;
    QCOMPARE(cache.find(keys.front()), 0); // nothing made yet
    cache.make();
    QCOMPARE(cache.view().find(keys.front()), 0);
    // States start at 1, since 0 is the answer for an absent key.
    for (std::size_t i = 0; i < keys.size(); ++i)
        cache.add(keys[i], int(i + 1));
    for (std::size_t i = 0; i < keys.size(); ++i)
        cache.add(keys[i], 32767); // an earlier state stays
    for (std::size_t i = 0; i < keys.size(); ++i) {
        QCOMPARE(cache.find(keys[i]), int(i + 1));
        QCOMPARE(cache.view().find(keys[i]), int(i + 1));
    }
    QCOMPARE(cache.find(absent), 0);
}

void tst_StateCache::clearTellsWhetherComplete()
{
    StateCache cache;
    cache.add(7, 3);
    cache.clear(true);
    QVERIFY(cache.complete());
    QVERIFY(!cache.made());
    QCOMPARE(cache.find(7), 0);
    // No make() is called before this add, though clear() left the cache unmade.
    cache.add(7, 4);
    QCOMPARE(cache.find(7), 4);
    QVERIFY(cache.complete());
    cache.setIncomplete();
    QVERIFY(!cache.complete());
    cache.clear(false);
    QVERIFY(!cache.complete());
    QCOMPARE(cache.find(7), 0);
}

QTEST_GUILESS_MAIN(tst_StateCache)
#include "tst_statecache.moc"
