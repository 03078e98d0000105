#include "model/fastlearning.h"

#include "model/statecache.h"
#include "model/threadwait.h"
#include "model/transitiontable.h"
#include "model/walkrows.h"

#ifdef __linux__
#include <sys/prctl.h>
#endif

#include <algorithm>
#include <chrono>
#include <new>
#include <system_error>

namespace {

constexpr qint64 kBytesPerCell = TransitionTable::kBytesPerEntry;

// How far ahead the fast path fetches what a character will need, and the
// most characters it plans at once.
constexpr qsizetype kFetchAhead = 32;
constexpr qsizetype kRunMax = qsizetype(1) << 16;
// A run that may add states and kinds is planned only when at least this
// many counts are certain to be taken; otherwise every count is checked.
constexpr qsizetype kRunMin = 32;
// The cells of a run are counted in pieces of this many, the table making
// room before each.
constexpr qsizetype kCountPiece = 4096;
// A run that may add is counted by the counting thread while it is planned
// when it may be at least this long; a shorter one is not worth the hand-over.
constexpr qsizetype kTogetherMin = 16384;
// The plan hands its cells over to the counting thread every this many.
constexpr qsizetype kHandOverPiece = 1024;
// When the plan is not a piece ahead, the counting thread naps this long,
// about the time a piece takes to plan, this many times at most before it
// sleeps until woken.
constexpr auto kNapTime = std::chrono::microseconds(10);
constexpr int kNaps = 10;
// After a run in which the plan's thread waited longer for the count than it
// took to plan (so that counting after the plan would have been as fast),
// and longer than waking a thread takes, so that the counting thread had no
// processor for a while, as on a busy machine, the next long runs are
// counted without it: first this many, twice as many after each such run
// in a row, up to the most.
constexpr auto kLongWait = std::chrono::milliseconds(1);
constexpr int kRunsAloneFirst = 4;
constexpr int kRunsAloneMost = 256;

} // namespace

qsizetype FastLearning::learnRun(const QChar *chars, qsizetype n, LearnCursor &cursor, CountResult *stop,
                                 bool *stopped)
{
    const LearningParts &store = parts_;
    // How much may be planned, and whether the run may add states and kinds:
    // only when no new cell in it can pass the allocation limit, since what
    // it adds comes before its counts. A count of 32767 ends the plan
    // itself, which raises the states' counts.
    qsizetype m = std::min(n, kRunMax);
    qsizetype cellRoom = kRunMax;
    if (store.allocationLimit >= 0)
        cellRoom = std::max<qint64>(
            0, (store.allocationLimit - qint64(store.transitions.size()) * kBytesPerCell) / kBytesPerCell);
    const qsizetype needed = std::min(m, kRunMin);
    const bool mayAdd = cellRoom >= needed;
    m = mayAdd ? std::min(m, cellRoom) : std::min(m, kCountPiece);

    std::uint64_t key = std::uint64_t(cursor.key);
    int state = cursor.state;
    try {
        store.stateCache.make();
        // The first key's state, and with it the memory the last count asked
        // for.
        if (state == 0) {
            state = lookUpOrAddState(key, mayAdd);
            if (state == 0)
                return 0;
            if (cursor.leadsTo && state <= store.indexMax)
                *cursor.leadsTo = std::uint16_t(state);
            cursor.state = state;
        }
        // The memory holds the state now; the pointer to it may not survive
        // the room made for the cells.
        cursor.leadsTo = nullptr;
        if (!mayAdd)
            store.transitions.reserve(std::size_t(m)); // the checked count adds as it goes
        const std::size_t rows =
            std::size_t(std::min<qsizetype>(store.steps.stateCount() + (mayAdd ? m : 0), store.statueMax)) + 1;
        if (store.staCount.size() < rows) {
            store.staCount.resize(rows, 0);
            store.rows.reset(); // made for fewer states
        }
        if (plannedCells_.size() < std::size_t(m))
            plannedCells_.resize(std::size_t(m));
    } catch (const std::bad_alloc &) {
        return 0;
    }

    qsizetype planned = 0;
    qsizetype counted = 0;
    qsizetype countedTogether = 0;
    if (mayAdd && m >= kTogetherMin && planAndCountTogether(chars, m, state, &key, &planned, &countedTogether)) {
        if (planned == 0)
            return 0;
        counted = countedTogether < planned ? countPlannedOneByOne(countedTogether, planned, stop) : planned;
    } else if (mayAdd) {
        planned = planRun<true, false>(chars, m, state, &key);
        if (planned == 0)
            return 0;
        counted = countCellsOfPlan(planned, stop);
    } else {
        planned = planRun<false, false>(chars, m, state, &key);
        if (planned == 0)
            return 0;
        counted = countPlanned<true>(0, planned, planned, stop);
    }
    store.rows.reset();
    if (counted < planned) {
        *stopped = true;
        // The cursor stands before the refused character.
        PackedKey k = cursor.key;
        for (qsizetype j = 0; j < counted; ++j)
            k = packedkey::next(k, chars[j], store.order);
        cursor.key = k;
        cursor.state = TransitionTable::stateOf(plannedCells_[std::size_t(counted)]);
        return counted;
    }
    // The last transition remembers the state it leads to, or is told it by
    // the next lookup.
    TransitionTable::Entry *last = store.transitions.find(plannedCells_[std::size_t(planned - 1)]);
    cursor.key = PackedKey(key);
    cursor.leadsTo = &last->next;
    cursor.state = last->next;
    return planned;
}

// The plan of a run: each character's transition, state << 16 | column,
// with the state cache's slot fetched ahead. The plan ends before Chr(1),
// before anything beyond the limits and, when nothing may be added, before
// a key or a character not known yet; where something may be added, it is
// added here, in the order of the text, and each state's count is raised
// here too, the plan ending before a count that 32767 refuses. `state` is
// the first key's; `*key` ends as the key after the plan. With `kHandOver`
// the planned cells go to the counting thread a piece at a time; it counts
// a cell once the cell after it is planned too (for the memory of the next
// state).
template <bool kMayAdd, bool kHandOver>
qsizetype FastLearning::planRun(const QChar *chars, qsizetype m, int state, std::uint64_t *keyAt)
{
    const LearningParts &store = parts_;
    const int shiftIn = packedkey::kBitsPerChar * (store.order - 1);
    const auto advance = [shiftIn](std::uint64_t k, char16_t u) {
        return (k >> packedkey::kBitsPerChar) | (std::uint64_t(u) << shiftIn);
    };
    const int *kinds = store.kindIndex.data();
    const auto statueMax = unsigned(store.statueMax);
    const auto stringMax = unsigned(store.stringMax);
    const int countMax = store.countMax;
    std::uint32_t *cells = plannedCells_.data();
    std::int16_t *totals = store.staCount.data();
    StateCache::View cache = store.stateCache.view();

    std::uint64_t key = *keyAt;
    std::uint64_t ahead = key;
    for (qsizetype j = 0; j < kFetchAhead && j < m; ++j)
        ahead = advance(ahead, chars[j].unicode());
    qsizetype j = 0;
    for (; j < m; ++j) {
        if (j + kFetchAhead < m) {
            cache.prefetchKey(ahead);
            ahead = advance(ahead, chars[j + kFetchAhead].unicode());
        }
        const char16_t u = chars[j].unicode();
        if constexpr (kHandOver) {
            if ((j & (kHandOverPiece - 1)) == 1 && j > 1) [[unlikely]]
                handOver(j, false);
        }
        if (u == LearningParts::kRecordEnd) [[unlikely]]
            break;
        if (j > 0) {
            state = cache.find(key);
            if (state == 0) [[unlikely]] {
                state = lookUpOrAddState(key, kMayAdd);
                cache = store.stateCache.view(); // it may have grown
            }
        }
        if (unsigned(state - 1) >= statueMax) [[unlikely]]
            break; // none, or beyond the limit
        int c = kinds[u];
        if (unsigned(c - 1) >= stringMax) [[unlikely]] {
            c = lookUpOrAddKind(u, kMayAdd);
            if (c == 0)
                break;
        }
        if constexpr (kMayAdd) {
            std::int16_t &total = totals[state];
            if (total >= countMax) [[unlikely]]
                break;
            ++total;
        }
        cells[j] = TransitionTable::keyOf(state, c);
        key = advance(key, u);
    }
    *keyAt = key;
    return j;
}

FastLearning::~FastLearning()
{
    if (!counter_.joinable())
        return;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        quit_ = true;
    }
    toCounter_.notify_one();
    counter_.join();
}

bool FastLearning::planAndCountTogether(const QChar *chars, qsizetype m, int state, std::uint64_t *key,
                                        qsizetype *planned, qsizetype *counted)
{
    if (noCounter_)
        return false;
    if (runsAlone_ > 0) {
        --runsAlone_;
        return false;
    }
    // Only where it has a processor of its own beside the plan's, and
    // beside the reader's where the plan is on the learning thread (with two
    // processors the second serves the reader, whose hand-overs, a buffer
    // at a time, need no two threads on a processor at once as the count's
    // do, every few microseconds): else it would take turns with them, and
    // its hand-overs would cost more than it counts.
    if (processorsAvailable() < (onLearningThread() ? 3 : 2))
        return false;
    if (!counter_.joinable()) {
        try {
            counter_ = std::thread([this] { countingThread(); });
        } catch (const std::system_error &) {
            noCounter_ = true;
            return false;
        } catch (const std::bad_alloc &) {
            return false;
        }
    }
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        job_ = true;
        progress_.store(0);
        jobOver_.store(false);
    }
    toCounter_.notify_one();
    const auto start = std::chrono::steady_clock::now();
    *planned = planRun<true, true>(chars, m, state, key);
    handOver(*planned, true);
    const auto planEnd = std::chrono::steady_clock::now();
    // The counting thread has the rest of the run to count: often a short
    // wait, so a spin before sleeping.
    spinBriefly([this] { return jobOver_.load(std::memory_order_acquire); });
    std::unique_lock<std::mutex> lock(mutex_);
    toPlan_.wait(lock, [this] { return !job_; });
    *counted = countedByCounter_;
    const auto waited = std::chrono::steady_clock::now() - planEnd;
    if (waited > planEnd - start && waited > kLongWait) {
        runsAlone_ = std::max(nextRunsAlone_, kRunsAloneFirst);
        nextRunsAlone_ = std::min(runsAlone_ * 2, kRunsAloneMost);
    } else {
        nextRunsAlone_ = kRunsAloneFirst;
    }
    return true;
}

void FastLearning::handOver(qsizetype n, bool last)
{
    progress_.store(n * 2 + (last ? 1 : 0));
    if (counterAsleep_.load() && (last || n > wakeAt_.load())) {
        { const std::lock_guard<std::mutex> lock(mutex_); }
        toCounter_.notify_one();
    }
}

// Waits until the plan has handed over a cell beyond the one after `done`,
// or has ended; returns the progress (cells * 2, + 1 when ended). It spins
// a few microseconds first, since the plan hands over every few; then it
// naps until a whole piece is planned, and after a few naps sleeps until
// the plan, a whole piece ahead, wakes it.
qsizetype FastLearning::awaitPlan(qsizetype done)
{
    qsizetype p = 0;
    if (spinBriefly([this, done, &p] {
            p = progress_.load(std::memory_order_acquire);
            return (p & 1) != 0 || (p >> 1) > done + 1;
        }))
        return p;
    // Short naps first, which cost the plan nothing; a wait longer than
    // those (the plan kept from its processor) sleeps until woken.
    const qsizetype wakeAt = done + kCountPiece;
    for (int nap = 0; nap < kNaps; ++nap) {
        std::this_thread::sleep_for(kNapTime);
        p = progress_.load(std::memory_order_acquire);
        if ((p & 1) != 0 || (p >> 1) > wakeAt)
            return p;
    }
    wakeAt_.store(wakeAt);
    std::unique_lock<std::mutex> lock(mutex_);
    counterAsleep_.store(true);
    while (p = progress_.load(), (p & 1) == 0 && (p >> 1) <= wakeAt)
        toCounter_.wait(lock);
    counterAsleep_.store(false);
    return p;
}

// The counting thread: the cells of each job in pieces, in the order of the
// text, each cell once the plan has handed over the cell after it (or has
// ended); it stops where memory runs out for the table, and the plan's
// thread counts the rest one at a time.
void FastLearning::countingThread()
{
#ifdef __linux__
    // Naps end when they should, not up to 50 microseconds later.
    prctl(PR_SET_TIMERSLACK, 1000UL, 0UL, 0UL, 0UL);
#endif
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            toCounter_.wait(lock, [this] { return quit_ || job_; });
            if (quit_)
                return;
        }
        qsizetype done = 0;
        for (;;) {
            const qsizetype p = awaitPlan(done);
            const bool ended = (p & 1) != 0;
            const qsizetype n = p >> 1;
            if (ended && done >= n)
                break;
            const qsizetype end = std::min(ended ? n : n - 1, done + kCountPiece);
            try {
                parts_.transitions.reserve(std::size_t(end - done));
            } catch (const std::bad_alloc &) {
                break;
            }
            done = countPlanned<false>(done, end, n, nullptr);
        }
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            countedByCounter_ = done;
            job_ = false;
            jobOver_.store(true, std::memory_order_release);
        }
        toPlan_.notify_one();
    }
}

int FastLearning::lookUpOrAddState(std::uint64_t key, bool mayAdd)
{
    try {
        return parts_.steps.plainState(key, mayAdd);
    } catch (const std::bad_alloc &) {
        return 0; // what was planned is counted; the next character goes the exact way
    }
}

int FastLearning::lookUpOrAddKind(char16_t u, bool mayAdd)
{
    int c = parts_.kindIndex[u];
    if (c == 0 && mayAdd) {
        try {
            c = parts_.steps.addKind(QChar(u));
        } catch (const std::bad_alloc &) {
            return 0;
        }
    }
    return c > parts_.stringMax ? 0 : c;
}

// None of these counts can be refused: the plan raised the states' counts
// within 32767, and the allocation limit left room for every cell. They are
// counted in pieces, so that the table grows only as its cells come; only
// when memory runs out for the table are they counted one by one.
qsizetype FastLearning::countCellsOfPlan(qsizetype n, CountResult *stop)
{
    qsizetype done = 0;
    while (done < n) {
        const qsizetype end = std::min(n, done + kCountPiece);
        try {
            parts_.transitions.reserve(std::size_t(end - done));
        } catch (const std::bad_alloc &) {
            return countPlannedOneByOne(done, n, stop);
        }
        done = countPlanned<false>(done, end, n, stop);
    }
    return n;
}

// The states' counts of planned[from, n) as the plan raised them are
// taken back first; then each of those counts is made and checked as the
// rule makes it, the first one refused ending the run.
qsizetype FastLearning::countPlannedOneByOne(qsizetype from, qsizetype n, CountResult *stop)
{
    const LearningParts &store = parts_;
    const std::uint32_t *cells = plannedCells_.data();
    for (qsizetype j = from; j < n; ++j)
        --store.staCount[std::size_t(TransitionTable::stateOf(cells[j]))];
    for (qsizetype j = from; j < n; ++j) {
        std::uint16_t *next = nullptr;
        const CountResult result =
            store.steps.countTransition(TransitionTable::stateOf(cells[j]), TransitionTable::columnOf(cells[j]), &next);
        if (result != CountResult::Counted) {
            *stop = result;
            return j;
        }
        if (j + 1 < n)
            *next = std::uint16_t(TransitionTable::stateOf(cells[j + 1]));
    }
    return n;
}

// Counts the planned transitions [first, end) in order, of a plan of n;
// returns where it stopped. Unchecked, the plan has raised the states'
// counts and guarantees that no count is refused, and room was made for
// every cell; checked, every count is tested as countTransition() tests
// it, and the first one refused ends the run.
template <bool kChecked>
qsizetype FastLearning::countPlanned(qsizetype first, qsizetype end, qsizetype n, CountResult *stop)
{
    const LearningParts &store = parts_;
    const std::uint32_t *cells = plannedCells_.data();
    const TransitionTable::View table = store.transitions.view();
    std::int16_t *totals = store.staCount.data();
    const int countMax = store.countMax;
    for (qsizetype j = first; j < first + kFetchAhead && j < end; ++j)
        table.prefetchSlot(table.slotOf(cells[j]));
    std::size_t added = 0;
    qsizetype j = first;
    for (; j < end; ++j) {
        if (j + kFetchAhead < end)
            table.prefetchSlot(table.slotOf(cells[j + kFetchAhead]));
        const std::uint32_t cell = cells[j];
        TransitionTable::Entry *e;
        if constexpr (kChecked) {
            std::int16_t &total = totals[TransitionTable::stateOf(cell)];
            if (total >= countMax) {
                *stop = CountResult::CountLimit;
                break;
            }
            e = store.transitions.find(cell);
            if (e) {
                if (e->count >= countMax) {
                    *stop = CountResult::CountLimit;
                    break;
                }
            } else {
                if (store.allocationLimit >= 0
                    && qint64(store.transitions.size() + added + 1) * kBytesPerCell > store.allocationLimit) {
                    *stop = CountResult::OutOfMemory;
                    break;
                }
                e = table.findOrAddAt(cell, table.slotOf(cell), &added);
            }
            ++total;
        } else {
            (void)stop;
            (void)totals;
            (void)countMax;
            e = table.findOrAddAt(cell, table.slotOf(cell), &added);
        }
        ++e->count;
        if (j + 1 < n)
            e->next = std::uint16_t(TransitionTable::stateOf(cells[j + 1]));
    }
    store.transitions.added(added);
    return j;
}
