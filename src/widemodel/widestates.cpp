/*
 * Maps packed keys to state numbers through 256 hash tables that grow separately. A slot holds
 * only a state number plus one, so lookups and rebuilding both go back to the key array. Adding
 * states runs in a fixed order: prepare() allocates, setKey() fills in the new keys, commitKeys()
 * swaps them in, and commitPartition() hashes them from there into the tables.
 */
#include "widemodel/widestates.h"

#include "widemodel/memoryledger.h"

namespace {
// A table is made larger once it is this full, to this fill.
constexpr double kMaxFill = 0.85;
constexpr double kGrownFill = 0.6;
constexpr std::size_t kMinCapacity = 8;
} // namespace

WideStates::WideStates(int order) : shape_(order), tables_(kPartitions)
{
    std::uint64_t start[widekey::kWordsMax] = {};
    for (int i = 0; i < order; ++i)
        widekey::shiftInWords(start, shape_, widekey::kLineFeed);
    keys_.assign(start, start + shape_.words);
    count_ = 1;
    const std::uint64_t hash = widekey::hashWords(start, shape_.words);
    Table &table = tables_[std::size_t(partitionOf(hash))];
    // Only the start state's partition gets slots now; the others stay empty until prepare() sizes
    // them.
    table.slots.assign(kMinCapacity, 0);
    insert(table.slots, hash, 0);
    table.size = 1;
}

std::uint32_t WideStates::find(const std::uint64_t *words, std::uint64_t hash) const
{
    const Table &table = tables_[std::size_t(partitionOf(hash))];
    const std::size_t capacity = table.slots.size();
    if (capacity == 0)
        return kNone;
    const int w = shape_.words;
    // Probing wraps at the end and stops at an empty slot, which the fill limit guarantees.
    for (std::size_t i = slotOf(hash, capacity);; i = i + 1 == capacity ? 0 : i + 1) {
        const std::uint32_t slot = table.slots[i];
        if (slot == 0)
            return kNone;
        const std::uint64_t *k = key(slot - 1);
        bool same = k[0] == words[0];
        for (int j = 1; same && j < w; ++j)
            same = k[j] == words[j];
        if (same)
            return slot - 1;
    }
}

void WideStates::insert(std::vector<std::uint32_t> &slots, std::uint64_t hash, std::uint32_t state)
{
    const std::size_t capacity = slots.size();
    std::size_t i = slotOf(hash, capacity);
    // No keys are compared, so the state must not be in the table yet.
    while (slots[i] != 0)
        i = i + 1 == capacity ? 0 : i + 1;
    slots[i] = state + 1;
}

std::size_t WideStates::capacityFor(std::size_t size)
{
    return std::max(kMinCapacity, std::size_t(double(size) / kGrownFill) + 1);
}

WideStates::Growth WideStates::prepare(const std::vector<std::uint32_t> &added, MemoryLedger &ledger) const
{
    Growth growth;
    std::uint64_t total = count_;
    for (std::uint32_t n : added)
        total += n;
    // The total stays below kNone, so no state number equals it and state + 1 still fits a slot.
    if (total >= kNone)
        throw BoundReached(); // no 32-bit index left
    growth.count = std::uint32_t(total);
    ledger.resize(growth.keys, std::size_t(total) * std::size_t(shape_.words));
    std::copy(keys_.begin(), keys_.end(), growth.keys.begin());
    growth.tables.resize(kPartitions);
    for (int p = 0; p < kPartitions; ++p) {
        const std::size_t size = std::size_t(tables_[std::size_t(p)].size) + added[std::size_t(p)];
        // With no slots yet, a single state already exceeds the limit of 0, while a partition of
        // size 0 stays without a table.
        if (double(size) > kMaxFill * double(tables_[std::size_t(p)].slots.size()))
            ledger.resize(growth.tables[std::size_t(p)], capacityFor(size));
    }
    return growth;
}

void WideStates::commitKeys(Growth &growth)
{
    keys_.swap(growth.keys);
    growth.keys = std::vector<std::uint64_t>();
    count_ = growth.count;
}

void WideStates::commitPartition(Growth &growth, int partition, const std::uint32_t *states, std::size_t n)
{
    Table &table = tables_[std::size_t(partition)];
    std::vector<std::uint32_t> &larger = growth.tables[std::size_t(partition)];
    // A state's place depends on the capacity, so the old states are hashed again from their keys
    // and placed anew.
    if (!larger.empty()) {
        for (std::uint32_t slot : table.slots) {
            if (slot != 0)
                insert(larger, widekey::hashWords(key(slot - 1), shape_.words), slot - 1);
        }
        table.slots.swap(larger);
        larger = std::vector<std::uint32_t>();
    }
    for (std::size_t i = 0; i < n; ++i)
        insert(table.slots, widekey::hashWords(key(states[i]), shape_.words), states[i]);
    table.size += std::uint32_t(n);
}

qint64 WideStates::bytes() const
{
    qint64 bytes = qint64(keys_.capacity() * sizeof(std::uint64_t)) + qint64(tables_.capacity() * sizeof(Table));
    for (const Table &table : tables_)
        bytes += qint64(table.slots.capacity() * sizeof(std::uint32_t));
    return bytes;
}
