#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

class TransitionTable;

// The counted cells grouped by row in ascending column order, with the
// running sums of each row for the walk, made from the transition table in
// one go and thrown away when a count changes.
struct WalkRows {
    // One counted cell of a row.
    struct Cell {
        std::uint16_t column;
        std::int16_t count;
    };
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
    static WalkRows of(const TransitionTable &table, std::size_t stateRows);

    // The cells of row s, which must be one of the rows made.
    CellSpan cellsOf(std::size_t s) const
    {
        return {cells.data() + start[s], cells.data() + start[s + 1]};
    }

    // The cell of row s at which the running sum of its counts first reaches
    // `drawn`, which must lie between 1 and the row's sum.
    std::size_t cellAt(std::size_t s, std::int32_t drawn) const
    {
        const auto first = sums.begin() + start[s];
        const auto last = sums.begin() + start[s + 1];
        return std::size_t(std::lower_bound(first, last, drawn) - sums.begin());
    }

    std::vector<std::uint32_t> start; // row s spans cells[start[s], start[s + 1])
    std::vector<Cell> cells;
    std::vector<std::int32_t> sums;   // the running sum of its row up to each cell
    std::vector<std::uint16_t> next;  // each cell's memory of the state it leads to
};
