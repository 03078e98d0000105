#pragma once

// What counting a transition came to (ModelStore::CountResult), for the
// store and for learning's fast path alike.
enum class CountResult {
    Counted,
    LimitOverrun,   // an index beyond the limits, or no tables after a failed allocation
    CountLimit,     // a count would pass 32767; nothing was added
    OutOfMemory,    // the cell could not be stored; nothing was added
};
