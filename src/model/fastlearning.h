#pragma once

#include "model/learncursor.h"
#include "model/learningparts.h"

#include <QChar>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

// Learning's fast path: a run of characters between keys without Chr(1), at
// orders up to 4, learned to the same result as the rule one character at a
// time (learntext.cpp) gives.
//
// A run is learned in two passes. The plan goes through the text in order:
// the state of each key from the store's cache of the states of such keys
// (its slot fetched ahead), the character's kind, and the state's count,
// adding new states and kinds as the rule adds them. It ends before
// anything the rule would refuse: Chr(1), an index beyond the limits, a
// state counted 32767 times. The count then adds the run's cells in order,
// the slot of each fetched ahead.
//
// What the plan adds comes before the counts, so a run may add only where
// no new cell can pass the allocation limit; otherwise it adds nothing and
// checks every count.
//
// A long run that may add is counted by a second thread while the plan goes
// on: the plan hands over its cells a piece at a time, the counting thread
// adds them to the table of cells in the order of the text, and the plan
// touches nothing the count touches (the count only reads the planned
// cells and writes the table). The result is the one thread's. One thread
// does both where no thread can be started, where the process may run on
// one processor (on two, on the learning thread, where the second serves
// the reader), for a short run, and for a while after a run in which the
// plan waited longer for the count than it took to plan (and longer than a
// wake-up takes). Each side spins a few microseconds for the other, then
// sleeps: the plan's thread until the count ends, the counting thread in
// naps of about a piece's planning time, which cost the plan nothing, and
// after a few of them until the plan wakes it, a whole piece ahead.
//
// It works on the structures it is given (LearningParts, learningparts.h),
// not on the store: the store makes it with references to its own.
class FastLearning {
public:
    explicit FastLearning(const LearningParts &parts) : parts_(parts) {}
    ~FastLearning();
    FastLearning(const FastLearning &) = delete;
    FastLearning &operator=(const FastLearning &) = delete;

    // Learns from the start of `chars` (n of them) at `cursor`, whose key
    // holds no Chr(1); returns how many characters it counted, possibly none
    // (the caller then takes the next one the exact way). `*stopped` is set
    // when a count was refused, with `*stop` why; the cursor then stands
    // before the refused character.
    qsizetype learnRun(const QChar *chars, qsizetype n, LearnCursor &cursor, CountResult *stop,
                       bool *stopped);

private:
    template <bool kMayAdd, bool kHandOver>
    qsizetype planRun(const QChar *chars, qsizetype m, int state, std::uint64_t *key);
    // Plans a run that may add and has its cells counted by the counting
    // thread as they are planned; returns how many were planned, and in
    // `*counted` how many the counting thread counted before memory ran out
    // (all of them otherwise). False when there is no counting thread.
    bool planAndCountTogether(const QChar *chars, qsizetype m, int state, std::uint64_t *key, qsizetype *planned,
                              qsizetype *counted);
    // The plan's side of the hand-over: cells [0, n) are planned; `last`
    // when the plan has ended there.
    void handOver(qsizetype n, bool last);
    qsizetype awaitPlan(qsizetype done);
    void countingThread();
    // The state of a key without Chr(1) that the cache's view did not give:
    // from the cache or the list, or added when `mayAdd` and the limit
    // allows; 0 otherwise, also when memory ran out.
    int lookUpOrAddState(std::uint64_t key, bool mayAdd);
    // The kind of a character whose kind the plan cannot take as it is: 0
    // or beyond the limit, added when `mayAdd` and the limit allows; 0 when
    // the plan has to end.
    int lookUpOrAddKind(char16_t u, bool mayAdd);
    // Counts the cells of a run whose states' counts the plan raised.
    qsizetype countCellsOfPlan(qsizetype n, CountResult *stop);
    // The same, one cell at a time as the rule counts, when there was no
    // memory to count them together.
    qsizetype countPlannedOneByOne(qsizetype from, qsizetype n, CountResult *stop);
    template <bool kChecked>
    qsizetype countPlanned(qsizetype first, qsizetype end, qsizetype n, CountResult *stop);

    const LearningParts parts_;
    std::vector<std::uint32_t> plannedCells_; // a run's transitions: state << 16 | column

    // The counting thread, started at the first long run.
    std::thread counter_;
    bool noCounter_ = false; // it could not be started
    int runsAlone_ = 0;      // long runs still to be counted without it
    int nextRunsAlone_ = 0;  // how many after the next run it did not pay in
    std::mutex mutex_;
    std::condition_variable toCounter_;
    std::condition_variable toPlan_;
    // The planned cells the counting thread may read, times 2, plus 1 when
    // the plan has ended there.
    std::atomic<qsizetype> progress_{0};
    std::atomic<bool> counterAsleep_{false}; // waiting on toCounter_ for the plan
    std::atomic<qsizetype> wakeAt_{0};       // then until the plan passes this cell
    std::atomic<bool> jobOver_{false};
    // Guarded by mutex_:
    bool quit_ = false;
    bool job_ = false;               // a run is being planned and counted
    qsizetype countedByCounter_ = 0; // when the job is over: how many it counted
};
