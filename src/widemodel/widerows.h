#pragma once

#include "widemodel/paralleltasks.h"

#include <QtGlobal>

#include <cstdint>
#include <vector>

class MemoryLedger;

// One counted cell of a row: a kind and how often it followed the state.
struct WideCell {
    std::uint32_t kind;
    std::uint32_t count;
};

// The counts of the wide model, packed: the cells of every state's row one
// after another, each row in ascending kind order, and where each row
// begins. A row's start is a 32-bit offset within its block of kBlockRows
// rows plus the 64-bit start of the block (a block of rows cannot hold
// 2^32 cells: a row holds at most one cell a code point).
class WideRows {
public:
    static constexpr int kBlockBits = 10;

    WideRows();

    // The rows made: every state's, as far as it was counted.
    std::uint32_t rowCount() const { return std::uint32_t(low_.size() - 1); }
    std::uint64_t cellCount() const { return cells_.size(); }

    // Row s spans cells [start(s), start(s + 1)); s up to rowCount().
    std::uint64_t start(std::uint32_t s) const { return base_[s >> kBlockBits] + low_[s]; }
    const WideCell *cells() const { return cells_.data(); }
    WideCell *cells() { return cells_.data(); }

    // Asks for what start(s) reads, and then for the first cells of row s,
    // ahead of their use (s below rowCount()).
    void prefetchStart(std::uint32_t s) const
    {
        __builtin_prefetch(low_.data() + s);
        __builtin_prefetch(base_.data() + (s >> kBlockBits));
    }
    void prefetchRow(std::uint32_t s) const { __builtin_prefetch(cells_.data() + start(s)); }

    // The cell of `kind` in row s (below rowCount()), or -1.
    qint64 find(std::uint32_t s, std::uint32_t kind) const;
    // The sum of row s's counts; 0 for a row not made.
    std::uint64_t total(std::uint32_t s) const;

    // Growing the rows: prepare() takes the memory for `rows` rows and
    // `added` more cells (charged to `ledger`; throws BoundReached or
    // std::bad_alloc with nothing changed). Then commit() makes the new rows
    // without allocating: row s gets its old cells and the cells
    // runs[runStart[s]] to runs[runStart[s] + runLength[s] - 1], new kinds
    // of that row in ascending order, merged by kind; runStart and
    // runLength have `rows` entries.
    template <typename T>
    using Array = std::vector<T, UninitialisedAllocator<T>>;
    struct Growth {
        Array<std::uint32_t> low;
        Array<std::uint64_t> base;
        Array<WideCell> cells;
    };
    Growth prepare(std::uint32_t rows, std::uint64_t added, MemoryLedger &ledger) const;
    // The rows are copied on `threads` threads, each a stretch of rows.
    void commit(Growth &growth, const std::uint64_t *runStart, const std::uint32_t *runLength, const WideCell *runs,
                int threads = 1);

    // What the rows take.
    qint64 bytes() const;

private:
    Array<std::uint32_t> low_;   // rowCount() + 1 entries
    Array<std::uint64_t> base_;  // one a block
    Array<WideCell> cells_;
};
