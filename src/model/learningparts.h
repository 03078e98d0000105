#pragma once

#include "model/cells.h"
#include "model/countresult.h"

#include <QChar>
#include <QtGlobal>

#include <cstdint>
#include <memory>
#include <vector>

// What learning's fast path (FastLearning) works on, given to it by the
// store that owns it, so that the fast path knows nothing of the store: no
// friendship, and no header of the two includes the other (fastlearning.h
// includes this one; modelstore.cpp includes both).
//
// The fast path reads and writes the store's structures directly, by the
// references of LearningParts: the limits, the kinds' index, the table of
// cells, the states' counts, the walk's rows (thrown away when counts
// change) and the cache of the states of keys without Chr(1). What keeps
// the lists and their indexes in step with each other (adding a state or a
// kind, a lookup in the states list, a count with every check) it leaves to
// the store, through StoreSteps, which it calls once a run and otherwise
// only off its loops' common path: for a key that the cache does not give
// or a character that the kinds' index does not, and where memory runs out.

// The store's own steps, as ModelStore takes them.
class StoreSteps {
public:
    // How many states the states list holds.
    virtual int stateCount() const = 0;
    // The state of a packed key of N characters without Chr(1), from the
    // cache or from the states list (then cached); when the list does not
    // hold it, its record appended when `mayAdd` and the states limit
    // allows, else 0. May throw bad_alloc.
    virtual int plainState(std::uint64_t key, bool mayAdd) = 0;
    // Appends `ch`, which the kinds list does not hold, when the kinds limit
    // allows; returns its kind, or 0. May throw bad_alloc.
    virtual int addKind(QChar ch) = 0;
    // countTransition, with every check.
    virtual CountResult countTransition(int s, int c, std::uint16_t **nextState) = 0;

protected:
    ~StoreSteps() = default;
};

// The store's structures, by reference; each stays where it is for the
// store's life.
struct LearningParts {
    StoreSteps &steps;
    const std::int16_t &order;
    const std::int16_t &statueMax;
    const std::int16_t &stringMax;
    const qint64 &allocationLimit;        // bytes of counted cells; negative for none
    const std::vector<int> &kindIndex;    // character code -> 1-based kind, 0 when absent
    TransitionTable &transitions;
    std::vector<std::int16_t> &staCount;  // as many states as were counted
    std::unique_ptr<WalkRows> &rows;      // made when first needed
    StateCache &stateCache;
    // The most a count may reach and the largest index a transition's
    // memory of the next state holds.
    int countMax;
    int indexMax;

    // Chr(1), the end of a record of the states list.
    static constexpr char16_t kRecordEnd = u'\x01';
};
