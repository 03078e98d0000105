#include "model/transitiontable.h"
#include "model/walkrows.h"

#include <QRandomGenerator>
#include <QTest>

#include <map>
#include <utility>

// The walk's rows against the cells of the table they are made from: each
// row holds its cells in ascending column order with their counts and
// memories, the running sums add up, and a drawn number finds the cell of
// a plain walk along the row.
class tst_WalkRows : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void rowsHoldTheTablesCells_data();
    void rowsHoldTheTablesCells();
};

namespace {

struct PlainCell {
    std::int16_t count;
    std::uint16_t next;
};
// (state, column) -> cell, in the order of a row walk.
using PlainCells = std::map<std::pair<int, int>, PlainCell>;

} // namespace

void tst_WalkRows::rowsHoldTheTablesCells_data()
{
    QTest::addColumn<int>("states");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("cells");
    QTest::newRow("empty_table") << 5 << 5 << 0;
    QTest::newRow("one_cell") << 2 << 2 << 1;
    QTest::newRow("dense_rows") << 20 << 8 << 120;
    QTest::newRow("sparse_wide_rows") << 3000 << 32767 << 20000;
    QTest::newRow("rows_beyond_the_last_cell") << 5000 << 100 << 50;
}

void tst_WalkRows::rowsHoldTheTablesCells()
{
    QFETCH(int, states);
    QFETCH(int, columns);
    QFETCH(int, cells);
    QRandomGenerator random(quint32(states + columns + cells));
    TransitionTable table;
    PlainCells plain;
    while (int(plain.size()) < cells) {
        // State 0 has no cells; columns from 1.
        const int s = 1 + int(random.bounded(states - 1));
        const int c = 1 + int(random.bounded(columns));
        if (plain.count({s, c}))
            continue;
        const auto count = std::int16_t(1 + random.bounded(32767));
        const auto next = std::uint16_t(random.bounded(65536));
        TransitionTable::Entry *e = table.insert(TransitionTable::keyOf(s, c));
        e->count = count;
        e->next = next;
        plain[{s, c}] = {count, next};
    }

    const WalkRows rows = WalkRows::of(table, std::size_t(states));
    QCOMPARE(rows.start.size(), std::size_t(states) + 1);
    QCOMPARE(rows.cells.size(), plain.size());
    auto expected = plain.begin();
    for (int s = 0; s < states; ++s) {
        std::int32_t sum = 0;
        const WalkRows::CellSpan row = rows.cellsOf(std::size_t(s));
        for (const WalkRows::Cell &cell : row) {
            QVERIFY(expected != plain.end());
            QCOMPARE(expected->first.first, s);
            QCOMPARE(int(cell.column), expected->first.second);
            QCOMPARE(cell.count, expected->second.count);
            const std::size_t i = std::size_t(&cell - rows.cells.data());
            QCOMPARE(rows.next[i], expected->second.next);
            QCOMPARE(rows.sums[i], sum += cell.count);
            ++expected;
        }
        // Every number the row's sum allows picks the cell a plain walk
        // picks: the first whose running sum reaches it.
        for (int draw = 0; draw < 8 && sum > 0; ++draw) {
            const auto drawn = std::int32_t(1 + random.bounded(quint32(sum)));
            std::int32_t running = 0;
            std::size_t walked = 0;
            for (const WalkRows::Cell &cell : row) {
                running += cell.count;
                if (running >= drawn) {
                    walked = std::size_t(&cell - rows.cells.data());
                    break;
                }
            }
            QCOMPARE(rows.cellAt(std::size_t(s), drawn), walked);
        }
    }
    QVERIFY(expected == plain.end());
}

QTEST_APPLESS_MAIN(tst_WalkRows)
#include "tst_walkrows.moc"
