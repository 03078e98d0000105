#include "model/walkrows.h"

#include "model/transitiontable.h"

#include <QtGlobal>

template <class Cells>
BasicWalkRows<Cells> BasicWalkRows<Cells>::of(const BasicTransitionTable<Cells> &table, std::size_t stateRows)
{
    using Table = BasicTransitionTable<Cells>;
    using Entry = typename Table::Entry;
    BasicWalkRows rows;
    const std::size_t cells = table.size();
    // The counted cells in the order of their keys, state << kColumnBits |
    // column: row by row, each row in column order. They are first taken out
    // of the table in one pass that does not branch on whether a slot is empty
    // (which it is at random, half to three quarters of the time), then
    // sorted in two passes of a counting sort, by column and then, keeping
    // that order, by state.
    std::vector<Entry> counted(cells + 1); // one more for the last empty slot's write
    std::size_t taken = 0;
    for (const Entry &e : table.slots()) {
        counted[taken] = e;
        taken += e.key != 0 ? 1 : 0;
    }
    Q_ASSERT(taken == cells);
    counted.resize(cells);
    std::vector<CellIndex> columnStart(std::size_t(1) << Cells::kColumnBits | 1, 0);
    rows.start.assign(stateRows + 1, 0);
    for (const Entry &e : counted) {
        ++columnStart[std::size_t(Table::columnOf(e.key)) + 1];
        ++rows.start[std::size_t(Table::stateOf(e.key)) + 1];
    }
    for (std::size_t c = 1; c < columnStart.size(); ++c)
        columnStart[c] += columnStart[c - 1];
    for (std::size_t s = 1; s < rows.start.size(); ++s)
        rows.start[s] += rows.start[s - 1];
    std::vector<Entry> byColumn(cells);
    for (const Entry &e : counted)
        byColumn[columnStart[std::size_t(Table::columnOf(e.key))]++] = e;
    std::vector<Entry> grouped = std::move(counted); // its entries are in byColumn now
    std::vector<CellIndex> fill(rows.start.begin(), rows.start.end() - 1);
    for (const Entry &e : byColumn)
        grouped[fill[std::size_t(Table::stateOf(e.key))]++] = e;

    rows.cells.resize(cells);
    rows.next.resize(cells);
    rows.sums.resize(cells);
    for (std::size_t s = 0; s + 1 < rows.start.size(); ++s) {
        Sum sum = 0;
        for (std::size_t i = rows.start[s]; i < rows.start[s + 1]; ++i) {
            const Entry &e = grouped[i];
            rows.cells[i] = Cell{typename Cells::Column(Table::columnOf(e.key)), e.count};
            rows.next[i] = e.next;
            rows.sums[i] = (sum += e.count);
        }
    }
    return rows;
}

template struct BasicWalkRows<Cells16>;
