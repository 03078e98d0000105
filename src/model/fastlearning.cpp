#include "model/fastlearning.h"

#include "model/statecache.h"
#include "model/transitiontable.h"

#include <algorithm>
#include <new>

namespace {

using CountResult = ModelStore::CountResult;

// How far ahead the fast path fetches what a character will need, and the
// most characters it plans at once.
constexpr qsizetype kFetchAhead = 32;
constexpr qsizetype kRunMax = 2048;
// A run that may add states and kinds is planned only when at least this
// many counts are certain to be taken; otherwise every count is checked.
constexpr qsizetype kRunMin = 32;

} // namespace

qsizetype FastLearning::learnRun(const QChar *chars, qsizetype n, LearnCursor &cursor, CountResult *stop,
                                 bool *stopped)
{
    ModelStore &store = store_;
    // How much may be planned, and whether the run may add states and kinds:
    // only when none of its counts can be refused, since what it adds comes
    // before its counts.
    qsizetype m = std::min(n, kRunMax);
    const qsizetype room = ModelStore::kCountMax - 1 - store.largestStateCount_;
    qsizetype cellRoom = kRunMax;
    if (store.allocationLimit_ >= 0)
        cellRoom = std::max<qint64>(0, (store.allocationLimit_ - store.cellBytes()) / ModelStore::kBytesPerCell);
    const qsizetype needed = std::min(m, kRunMin);
    const bool mayAdd = room >= needed && cellRoom >= needed;
    if (mayAdd)
        m = std::min({m, qsizetype(room), cellRoom});

    std::uint64_t key = std::uint64_t(cursor.key);
    int state = cursor.state;
    try {
        store.stateCache_->make();
        // The first key's state, and with it the memory the last count asked
        // for.
        if (state == 0) {
            state = lookUpOrAddState(key, mayAdd);
            if (state == 0)
                return 0;
            if (cursor.leadsTo && state <= ModelStore::kIndexMax)
                *cursor.leadsTo = std::uint16_t(state);
            cursor.state = state;
        }
        // The memory holds the state now; the pointer to it may not survive
        // the room made next.
        cursor.leadsTo = nullptr;
        // Room for the run's cells and the states it may add, so that
        // nothing grows while it counts.
        store.transitions_->reserve(std::size_t(m));
        const std::size_t rows =
            std::size_t(std::min<qsizetype>(store.stateCount() + (mayAdd ? m : 0), store.statueMax_)) + 1;
        if (store.staCount_.size() < rows) {
            store.staCount_.resize(rows, 0);
            store.rows_.reset(); // made for fewer states
        }
        if (plannedCells_.size() < std::size_t(kRunMax))
            plannedCells_.resize(std::size_t(kRunMax));
    } catch (const std::bad_alloc &) {
        return 0;
    }

    const qsizetype planned = mayAdd ? planRun<true>(chars, m, state, &key) : planRun<false>(chars, m, state, &key);
    if (planned == 0)
        return 0;
    const qsizetype counted = mayAdd ? countPlanned<false>(planned, stop) : countPlanned<true>(planned, stop);
    store.rows_.reset();
    if (counted < planned) {
        *stopped = true;
        // The cursor stands before the refused character.
        PackedKey k = cursor.key;
        for (qsizetype j = 0; j < counted; ++j)
            k = store.nextPackedKey(k, chars[j]);
        cursor.key = k;
        cursor.state = TransitionTable::stateOf(plannedCells_[std::size_t(counted)]);
        return counted;
    }
    // The last transition remembers the state it leads to, or is told it by
    // the next lookup.
    TransitionTable::Entry *last = store.transitions_->find(plannedCells_[std::size_t(planned - 1)]);
    cursor.key = PackedKey(key);
    cursor.leadsTo = &last->next;
    cursor.state = last->next;
    return planned;
}

// The plan of a run: each character's transition, state << 16 | column,
// with the state cache's slot fetched ahead. The plan ends before Chr(1),
// before anything beyond the limits and, when nothing may be added, before
// a key or a character not known yet; where something may be added, it is
// added here, in the order of the text. `state` is the first key's; `*key`
// ends as the key after the plan.
template <bool kMayAdd>
qsizetype FastLearning::planRun(const QChar *chars, qsizetype m, int state, std::uint64_t *keyAt)
{
    ModelStore &store = store_;
    const int shiftIn = packedkey::kBitsPerChar * (store.dim_ - 1);
    const auto advance = [shiftIn](std::uint64_t k, char16_t u) {
        return (k >> packedkey::kBitsPerChar) | (std::uint64_t(u) << shiftIn);
    };
    const int *kinds = store.kindIndex_.data();
    const int statueMax = store.statueMax_;
    const int stringMax = store.stringMax_;
    std::uint32_t *cells = plannedCells_.data();
    StateCache::View cache = store.stateCache_->view();

    std::uint64_t key = *keyAt;
    std::uint64_t ahead = key;
    for (qsizetype j = 0; j < kFetchAhead && j < m; ++j)
        ahead = advance(ahead, chars[j].unicode());
    qsizetype j = 0;
    try {
        for (; j < m; ++j) {
            if (j + kFetchAhead < m) {
                cache.prefetchKey(ahead);
                ahead = advance(ahead, chars[j + kFetchAhead].unicode());
            }
            const char16_t u = chars[j].unicode();
            if (u == ModelStore::kRecordEnd.unicode()) [[unlikely]]
                break;
            if (j > 0) {
                state = cache.find(key);
                if (state == 0) [[unlikely]] {
                    state = lookUpOrAddState(key, kMayAdd);
                    cache = store.stateCache_->view(); // it may have grown
                }
            }
            if (state == 0 || state > statueMax) [[unlikely]]
                break;
            int c = kinds[u];
            if (c == 0 && kMayAdd && store.kindCount() < stringMax) [[unlikely]]
                c = store.AddString(QChar(u));
            if (c == 0 || c > stringMax) [[unlikely]]
                break;
            cells[j] = TransitionTable::keyOf(state, c);
            key = advance(key, u);
        }
    } catch (const std::bad_alloc &) {
        // What was planned is counted; the next character goes the exact way.
    }
    *keyAt = key;
    return j;
}

int FastLearning::lookUpOrAddState(std::uint64_t key, bool mayAdd)
{
    const int state = store_.plainStateOf(key);
    if (state != 0 || !mayAdd || store_.stateCount() >= store_.statueMax_)
        return state;
    return store_.addPackedKey(PackedKey(key));
}

// Counts the planned transitions in order. Unchecked, the plan guarantees
// that no count is refused; checked, every count is tested as
// countTransition() tests it, and the first one refused ends the run.
template <bool kChecked>
qsizetype FastLearning::countPlanned(qsizetype n, CountResult *stop)
{
    ModelStore &store = store_;
    const std::uint32_t *cells = plannedCells_.data();
    const TransitionTable::View table = store.transitions_->view();
    std::int16_t *totals = store.staCount_.data();
    for (qsizetype j = 0; j < kFetchAhead && j < n; ++j)
        table.prefetchSlot(table.slotOf(cells[j]));
    std::size_t added = 0;
    int bound = store.largestStateCount_;
    qsizetype j = 0;
    for (; j < n; ++j) {
        if (j + kFetchAhead < n)
            table.prefetchSlot(table.slotOf(cells[j + kFetchAhead]));
        const std::uint32_t cell = cells[j];
        std::int16_t &total = totals[TransitionTable::stateOf(cell)];
        TransitionTable::Entry *e;
        if constexpr (kChecked) {
            if (total >= ModelStore::kCountMax) {
                *stop = CountResult::CountLimit;
                break;
            }
            e = store.transitions_->find(cell);
            if (e) {
                if (e->count >= ModelStore::kCountMax) {
                    *stop = CountResult::CountLimit;
                    break;
                }
            } else {
                if (store.allocationLimit_ >= 0
                    && store.cellBytes() + qint64(added + 1) * ModelStore::kBytesPerCell > store.allocationLimit_) {
                    *stop = CountResult::OutOfMemory;
                    break;
                }
                e = table.findOrAddAt(cell, table.slotOf(cell), &added);
            }
        } else {
            e = table.findOrAddAt(cell, table.slotOf(cell), &added);
        }
        ++e->count;
        bound = std::max<int>(bound, ++total);
        if (j + 1 < n)
            e->next = std::uint16_t(TransitionTable::stateOf(cells[j + 1]));
    }
    store.transitions_->added(added);
    store.largestStateCount_ = bound;
    return j;
}
