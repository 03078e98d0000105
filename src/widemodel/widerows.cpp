/*
 * Looks up and grows rows of counted cells packed end to end. Growing builds a second set of
 * arrays beside the old one: prepare() sizes it through the ledger, then commit() lays out the new
 * row starts, merges the old cells with the new runs and swaps the result in. Lookups read the old
 * rows until that swap.
 */
#include "widemodel/widerows.h"

#include "widemodel/memoryledger.h"

#include <algorithm>

namespace {
constexpr std::uint32_t kBlockRows = 1u << WideRows::kBlockBits;
std::size_t blocksFor(std::uint32_t rows)
{
    // The offset after the last row is read too: 1023 rows need one block entry, but 1024 rows
    // need two, since low_[1024] lies in block 1.
    return std::size_t(rows) / kBlockRows + 1; // the block of the end offset included
}
} // namespace

// One zero in each array gives rowCount() 0 and a readable start(0).
WideRows::WideRows() : low_(1, 0), base_(1, 0)
{
}

qint64 WideRows::find(std::uint32_t s, std::uint32_t kind) const
{
    // start(s + 1) is readable only while s is below rowCount().
    if (s >= rowCount())
        return -1;
    const WideCell *first = cells_.data() + start(s);
    const WideCell *last = cells_.data() + start(s + 1);
    const WideCell *at = std::lower_bound(first, last, kind, [](const WideCell &c, std::uint32_t k) { return c.kind < k; });
    return at != last && at->kind == kind ? qint64(at - cells_.data()) : -1;
}

std::uint64_t WideRows::total(std::uint32_t s) const
{
    if (s >= rowCount())
        return 0;
    std::uint64_t sum = 0;
    for (std::uint64_t i = start(s), end = start(s + 1); i < end; ++i)
        sum += cells_[i].count;
    return sum;
}

WideRows::Growth WideRows::prepare(std::uint32_t rows, std::uint64_t added, MemoryLedger &ledger) const
{
    Growth growth;
    ledger.resize(growth.low, std::size_t(rows) + 1);
    ledger.resize(growth.base, blocksFor(rows));
    ledger.resize(growth.cells, std::size_t(cells_.size() + added));
    return growth;
}

void WideRows::commit(Growth &growth, const std::uint64_t *runStart, const std::uint32_t *runLength, const WideCell *runs,
                      int threads)
{
    const std::uint32_t rows = std::uint32_t(growth.low.size() - 1);
    const std::uint32_t oldRows = rowCount();
    // Where each new row starts.
    std::uint64_t at = 0;
    for (std::uint32_t s = 0; s <= rows; ++s) {
        // A block's base is set at its first row, before the offsets that subtract it: if row 1024
        // starts at cell 5000 and gets 3 cells, base[1] is 5000, low[1024] is 0 and low[1025] is
        // 3.
        if ((s & (kBlockRows - 1)) == 0)
            growth.base[s >> kBlockBits] = at;
        growth.low[s] = std::uint32_t(at - growth.base[s >> kBlockBits]);
        if (s < rows)
            at += (s < oldRows ? start(s + 1) - start(s) : 0) + runLength[s];
    }
    // The cells, a stretch of whole blocks of rows a task.
    constexpr std::uint32_t kBlocksPerTask = 64;
    const std::uint32_t rowsPerTask = kBlocksPerTask * kBlockRows;
    const int tasks = int((std::uint64_t(rows) + rowsPerTask - 1) / rowsPerTask);
    runParallelTasks(tasks, threads, [&](int task) {
        const std::uint32_t first = std::uint32_t(task) * rowsPerTask;
        const std::uint32_t last = std::min(rows, first + rowsPerTask);
        // The starts laid out above let each task find its own output, so no two tasks write the
        // same cell.
        WideCell *out = growth.cells.data() + growth.base[first >> kBlockBits] + growth.low[first];
        for (std::uint32_t s = first; s < last; ++s) {
            const WideCell *old = s < oldRows ? cells_.data() + start(s) : nullptr;
            const WideCell *oldEnd = s < oldRows ? cells_.data() + start(s + 1) : nullptr;
            const std::uint32_t n = runLength[s];
            if (n == 0) {
                out = std::copy(old, oldEnd, out);
            } else {
                const WideCell *run = runs + runStart[s];
                // Equal kinds would stay two cells here, not be summed, so a run must hold only
                // kinds that its row lacks.
                out = std::merge(old, oldEnd, run, run + n, out,
                                 [](const WideCell &a, const WideCell &b) { return a.kind < b.kind; });
            }
        }
    });
    low_.swap(growth.low);
    base_.swap(growth.base);
    cells_.swap(growth.cells);
    growth = Growth();
}

qint64 WideRows::bytes() const
{
    return qint64(low_.capacity() * sizeof(std::uint32_t) + base_.capacity() * sizeof(std::uint64_t)
                  + cells_.capacity() * sizeof(WideCell));
}
