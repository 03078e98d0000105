#pragma once

#include <cstdint>

// The types of a store's cells, for which its hash tables and walk rows are
// made: the transition table (transitiontable.h), the walk's rows
// (walkrows.h) and the state cache (statecache.h) are templates over such a
// type, so that a store of other limits instantiates them for cells of its
// own. Each is instantiated once for Cells16 in its .cpp; the names
// TransitionTable, WalkRows and StateCache are those instances.
//
// Cells16: the store of today, indices and counts within 16 bits. A cell
// takes 8 bytes in the table (key, count, memory of the next state) and 4
// in the rows (column, count); a cached state takes a slot of 16 bytes.
struct Cells16 {
    // A transition, state << kColumnBits | column; 0 marks an empty slot.
    using Key = std::uint32_t;
    static constexpr int kColumnBits = 16;
    // Multiplied into a key for the slot where its probe starts, the top
    // bits taken (Fibonacci hashing: 2^32 divided by the golden ratio).
    static constexpr Key kHashFactor = 2654435769u;
    // A cell's count.
    using Count = std::int16_t;
    // A cell's memory of the state the transition leads to, 0 while unknown.
    using Next = std::uint16_t;
    // A column in the walk's rows.
    using Column = std::uint16_t;
    // A running sum of a row's counts.
    using Sum = std::int32_t;
    // Where a row's cells start among all the cells of the rows.
    using CellIndex = std::uint32_t;
    // A state in the state cache.
    using CachedState = std::uint32_t;
};

template <class Cells> class BasicTransitionTable;
template <class Cells> struct BasicWalkRows;
template <class Cells> class BasicStateCache;

using TransitionTable = BasicTransitionTable<Cells16>;
using WalkRows = BasicWalkRows<Cells16>;
using StateCache = BasicStateCache<Cells16>;
