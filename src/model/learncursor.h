#pragma once

#include "model/packedkey.h"
#include "model/plainkeytracker.h"

#include <cstdint>

// Where learning stands between characters: the key of the last N
// characters and what is known of its state.
struct LearnCursor {
    PackedKey key = 0;
    int state = 0;                    // the state of key, 0 while not known
    // Where the last transition keeps the state it leads to, if it may; valid
    // until the transitions' table grows, which learnText() does only once
    // the memory holds the state.
    std::uint16_t *leadsTo = nullptr;
    PlainKeyTracker plainKey;         // whether key and the key before it hold Chr(1)
};
