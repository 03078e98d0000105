#pragma once

#include "model/cells.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

// The counted cells grouped by row in ascending column order, with the
// running sums of each row for the walk, made from the transition table in
// one go and thrown away when a count changes. A template over the store's
// cell types (cells.h); WalkRows is the one of Cells16.
template <class Cells>
struct BasicWalkRows {
    // One counted cell of a row.
    struct Cell {
        typename Cells::Column column;
        typename Cells::Count count;
    };
    using Sum = typename Cells::Sum;
    using CellIndex = typename Cells::CellIndex;
    // The counted cells of one row, in ascending column order.
    class CellSpan {
    public:
        CellSpan(const Cell *begin, const Cell *end) : begin_(begin), end_(end) {}
        const Cell *begin() const { return begin_; }
        const Cell *end() const { return end_; }
        std::size_t size() const { return std::size_t(end_ - begin_); }
        bool empty() const { return begin_ == end_; }

    private:
        const Cell *begin_;
        const Cell *end_;
    };

    // The rows of states 0 to `stateRows` - 1, from every cell of `table`;
    // a cell of a state beyond them must not be in the table.
    static BasicWalkRows of(const BasicTransitionTable<Cells> &table, std::size_t stateRows);

    // The cells of row s, which must be one of the rows made.
    CellSpan cellsOf(std::size_t s) const
    {
        return {cells.data() + start[s], cells.data() + start[s + 1]};
    }

    // The cell of row s at which the running sum of its counts first reaches
    // `drawn`, which must lie between 1 and the row's sum.
    std::size_t cellAt(std::size_t s, Sum drawn) const
    {
        const auto first = sums.begin() + start[s];
        const auto last = sums.begin() + start[s + 1];
        return std::size_t(std::lower_bound(first, last, drawn) - sums.begin());
    }

    std::vector<CellIndex> start; // row s spans cells[start[s], start[s + 1])
    std::vector<Cell> cells;
    std::vector<Sum> sums;        // the running sum of its row up to each cell
    std::vector<typename Cells::Next> next; // each cell's memory of the state it leads to
};

extern template struct BasicWalkRows<Cells16>;
static_assert(sizeof(WalkRows::Cell) == 4);
