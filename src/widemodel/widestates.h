#pragma once

#include "widemodel/widekey.h"

#include <QtGlobal>

#include <cstdint>
#include <vector>

class MemoryLedger;

// The states of the wide model: the key of every state met, in the order in
// which it was first met (state 0 is the start state of N line feeds), and
// an index from key to state. The index is split in kPartitions tables by
// the top bits of the key's hash, so that learning can fill them on several
// threads, each partition on one; each table is probed linearly.
class WideStates {
public:
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
    static constexpr int kPartitionBits = 8;
    static constexpr int kPartitions = 1 << kPartitionBits;

    explicit WideStates(int order);

    const widekey::Shape &shape() const { return shape_; }
    int words() const { return shape_.words; }
    std::uint32_t count() const { return count_; }

    // The key of `state` (below count()), words() words.
    const std::uint64_t *key(std::uint32_t state) const { return keys_.data() + std::size_t(state) * std::size_t(shape_.words); }

    static int partitionOf(std::uint64_t hash) { return int(hash >> (64 - kPartitionBits)); }

    // The state of the key `words` (words() of them) whose hash is `hash`,
    // or kNone.
    std::uint32_t find(const std::uint64_t *words, std::uint64_t hash) const;

    // Adding states, in three steps: prepare() takes all the memory that
    // `added[p]` new states of each partition p need (charged to `ledger`;
    // throws BoundReached or std::bad_alloc with nothing changed); then the
    // new keys are written with setKey() for states count() to count() +
    // the sum - 1, and commitKeys() makes them the model's; then
    // commitPartition() enters the new states of each partition into its
    // table, any partitions at once on different threads. Nothing of this
    // after prepare() allocates or throws.
    struct Growth {
        std::vector<std::uint64_t> keys;                 // every key, the new ones included
        std::vector<std::vector<std::uint32_t>> tables;  // a larger table per partition, where one is needed
        std::uint32_t count = 0;                         // the states then
    };
    Growth prepare(const std::vector<std::uint32_t> &added, MemoryLedger &ledger) const;
    static void setKey(Growth &growth, int words, std::uint32_t state, const std::uint64_t *key)
    {
        std::copy(key, key + words, growth.keys.data() + std::size_t(state) * std::size_t(words));
    }
    void commitKeys(Growth &growth);
    void commitPartition(Growth &growth, int partition, const std::uint32_t *states, std::size_t n);

    // What the states take.
    qint64 bytes() const;

private:
    struct Table {
        std::vector<std::uint32_t> slots; // state + 1, 0 for an empty slot
        std::uint32_t size = 0;
    };
    static std::size_t slotOf(std::uint64_t hash, std::size_t capacity)
    {
        return std::size_t((std::uint64_t(std::uint32_t(hash)) * capacity) >> 32);
    }
    static void insert(std::vector<std::uint32_t> &slots, std::uint64_t hash, std::uint32_t state);
    static std::size_t capacityFor(std::size_t size);

    widekey::Shape shape_;
    std::vector<std::uint64_t> keys_;
    std::uint32_t count_ = 0;
    std::vector<Table> tables_;
};
