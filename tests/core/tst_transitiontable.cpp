#include "model/transitiontable.h"

#include <QTest>

#include <set>

// The table of counted cells: every cell keeps its count and its memory of
// the next state however the table grows, whichever way it was added.
class tst_TransitionTable : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cellsSurviveGrowth_data();
    void cellsSurviveGrowth();
};

namespace {

// `n` distinct keys spread over the states and columns, the largest ones
// included.
std::vector<std::uint32_t> keys(int n)
{
    std::vector<std::uint32_t> out;
    std::set<std::uint32_t> seen;
    std::uint32_t x = 12345;
    out.push_back(TransitionTable::keyOf(32767, 65535));
    seen.insert(out.back());
    while (int(out.size()) < n) {
        x = x * 1103515245u + 12345u;
        const std::uint32_t key = TransitionTable::keyOf(1 + int(x >> 17) % 32767, 1 + int(x & 0xFFFF) % 65535);
        if (seen.insert(key).second)
            out.push_back(key);
    }
    return out;
}

} // namespace

void tst_TransitionTable::cellsSurviveGrowth_data()
{
    QTest::addColumn<int>("cells");
    QTest::addColumn<bool>("throughView");
    QTest::addColumn<int>("piece"); // cells reserved at once through the view
    for (const bool view : {false, true}) {
        const char *how = view ? "view" : "insert";
        QTest::addRow("one_cell_%s", how) << 1 << view << 700;
        QTest::addRow("half_of_the_first_table_%s", how) << 511 << view << 700;
        QTest::addRow("one_past_half_%s", how) << 512 << view << 700;
        QTest::addRow("many_growths_%s", how) << 20000 << view << 700;
    }
    // Room for many at once: several doublings in one growth, with cells
    // already in the table.
    QTest::addRow("growth_by_many_doublings_at_once") << 20000 << true << 9000;
}

void tst_TransitionTable::cellsSurviveGrowth()
{
    QFETCH(int, cells);
    QFETCH(bool, throughView);
    QFETCH(int, piece);
    const std::vector<std::uint32_t> all = keys(cells + 50);
    const std::vector<std::uint32_t> added(all.begin(), all.begin() + cells);
    const std::vector<std::uint32_t> absent(all.begin() + cells, all.end());

    TransitionTable table;
    QVERIFY(table.find(added.front()) == nullptr);
    if (throughView) {
        // In pieces, as learning reserves the room for a run and then adds.
        for (std::size_t at = 0; at < added.size(); at += std::size_t(piece)) {
            const std::size_t end = std::min(added.size(), at + std::size_t(piece));
            table.reserve(end - at);
            const TransitionTable::View view = table.view();
            std::size_t count = 0;
            for (std::size_t i = at; i < end; ++i) {
                TransitionTable::Entry *e = view.findOrAddAt(added[i], view.slotOf(added[i]), &count);
                e->count = std::int16_t(1 + i % 32767);
                e->next = std::uint16_t(i);
            }
            QCOMPARE(count, end - at);
            table.added(count);
        }
    } else {
        for (std::size_t i = 0; i < added.size(); ++i) {
            TransitionTable::Entry *e = table.insert(added[i]);
            e->count = std::int16_t(1 + i % 32767);
            e->next = std::uint16_t(i);
        }
    }

    QCOMPARE(table.size(), added.size());
    QVERIFY(table.slots().size() >= 2 * added.size());
    for (std::size_t i = 0; i < added.size(); ++i) {
        const TransitionTable::Entry *e = table.find(added[i]);
        QVERIFY(e);
        QCOMPARE(e->key, added[i]);
        QCOMPARE(e->count, std::int16_t(1 + i % 32767));
        QCOMPARE(e->next, std::uint16_t(i));
    }
    for (const std::uint32_t key : absent)
        QVERIFY(table.find(key) == nullptr);
    // A view's probe finds what was inserted and adds nothing then.
    table.reserve(1);
    std::size_t count = 0;
    const TransitionTable::View view = table.view();
    QCOMPARE(view.findOrAddAt(added.back(), view.slotOf(added.back()), &count)->next,
             std::uint16_t(added.size() - 1));
    QCOMPARE(count, std::size_t(0));

    table.clear();
    QCOMPARE(table.size(), std::size_t(0));
    QVERIFY(table.find(added.front()) == nullptr);
}

QTEST_GUILESS_MAIN(tst_TransitionTable)
#include "tst_transitiontable.moc"
