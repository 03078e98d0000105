#pragma once

#include "model/modelstore.h"

#include <QChar>

#include <cstdint>
#include <vector>

// Learning's fast path: a run of characters between keys without Chr(1), at
// orders up to 4, learned to the same result as the rule one character at a
// time (learntext.cpp) gives.
//
// The states of the run's keys come from the store's cache of the states of
// such keys; all of a run's lookups are made before its counts; and the
// memory the counts need is fetched ahead, so that the characters do not
// wait for each other. A run is planned so that no count in it can be
// refused; where one might be (a count close to 32767, the allocation
// limit), the run adds nothing and checks every count.
class FastLearning {
public:
    explicit FastLearning(ModelStore &store) : store_(store) {}

    // Learns from the start of `chars` (n of them) at `cursor`, whose key
    // holds no Chr(1); returns how many characters it counted, possibly none
    // (the caller then takes the next one the exact way). `*stopped` is set
    // when a count was refused, with `*stop` why; the cursor then stands
    // before the refused character.
    qsizetype learnRun(const QChar *chars, qsizetype n, LearnCursor &cursor, ModelStore::CountResult *stop,
                       bool *stopped);

private:
    template <bool kMayAdd>
    qsizetype planRun(const QChar *chars, qsizetype m, int state, std::uint64_t *key);
    // The state of a key without Chr(1) that the cache's view did not give:
    // from the cache or the list, or added when `mayAdd` and the limit
    // allows; 0 otherwise.
    int lookUpOrAddState(std::uint64_t key, bool mayAdd);
    template <bool kChecked>
    qsizetype countPlanned(qsizetype n, ModelStore::CountResult *stop);

    ModelStore &store_;
    std::vector<std::uint32_t> plannedCells_; // a run's transitions: state << 16 | column
};
