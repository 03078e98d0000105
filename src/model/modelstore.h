#pragma once

#include "copies/kepttext.h"
#include "model/countresult.h"
#include "model/learncursor.h"
#include "model/packedkey.h"
#include "model/walkrows.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <memory>
#include <vector>

class FastLearning;
class KeyPositionIndex;

// The one character-level state-transition model of the program.
//
// A state is a key of gDim characters; the states list gStatueList holds
// every state met so far as a record of its key and Chr(1), in the order in
// which the states were first met, record 1 being the start state of gDim
// line feeds. The character-kinds list gStringList holds every distinct
// character once, the line feed first. gTrans(s, c) counts how often
// character c followed state s, gStaCount(s) how often state s was followed
// by any character.
//
// Lookups give exactly what a first-occurrence search of the two texts
// gives, but through an index kept beside them (KeyPositionIndex), so that
// they cost O(1) on average. The counts are stored sparsely
// (TransitionTable): the tables nominally hold (gStatueMax + 1) x
// (gStringMax + 1) cells, but memory is taken only for the cells that were
// counted. The walk reads them grouped by row (WalkRows). Learning follows
// its rule one character at a time (learntext.cpp) or, where it can, takes
// the fast path (FastLearning) to the same result.
class ModelStore {
public:
    // The caps of the store, which every text that names one takes from
    // here: the largest count, the largest state or character index, and
    // the range of the two limits.
    static constexpr std::int16_t kCountMax = 32767;
    static constexpr int kIndexMax = 32767;
    static constexpr int kLimitLowest = 10;
    static constexpr int kLimitHighest = kIndexMax;
    static constexpr std::int16_t kFallbackStatueMax = 60;
    static constexpr std::int16_t kFallbackStringMax = 200;
    static constexpr QChar kLineFeed = QChar(u'\n');
    static constexpr QChar kRecordEnd = QChar(u'\x01');
    // No limit on what the count tables may take.
    static constexpr qint64 kNoAllocationLimit = -1;

    using CountResult = ::CountResult; // countresult.h

    enum class TableResult { Made, OutOfMemory };

    // `allocationLimit` bounds the bytes the count tables may take,
    // nominally two per cell of the full tables and in fact kBytesPerCell
    // per counted cell; kNoAllocationLimit for none. Lower limits reach the
    // out-of-memory paths.
    explicit ModelStore(qint64 allocationLimit = kNoAllocationLimit);
    ~ModelStore();
    ModelStore(const ModelStore &) = delete;
    ModelStore &operator=(const ModelStore &) = delete;

    // The order N (1 to 8) and the limits (10 to 32767), set together by
    // setOrderAndLimits(); the store's fallback after a failed allocation
    // changes the limits too.
    const std::int16_t &gDim = dim_;
    const std::int16_t &gStatueMax = statueMax_;
    const std::int16_t &gStringMax = stringMax_;
    // The counters.
    qint64 gTotal = 0;    // characters learned, each line break counted as one
    int gReadCount = 0;   // sources read since the last InitSource()
    bool gClipRead = false;
    bool gCancel = false;

    // Sets the order and both limits and makes the tables for them
    // (InitTable()). The lists stay: after a change of the order the start
    // record keeps the length of the old one until the next InitSource().
    TableResult setOrderAndLimits(int order, int statueMax, int stringMax);

    const QString &gStatueList() const { return statueList_; }
    const QString &gStringList() const { return stringList_; }

    // The counts; 0 for any index outside the tables or when they are missing.
    int gTrans(int s, int c) const;
    int gStaCount(int s) const;

    // The index of the record in which the first occurrence of `key` in the
    // states list begins, (p + N) / (N + 1) for a 1-based position p; 0 when
    // the key does not occur.
    int FindStatue(const QString &key) const;
    // Appends `key` and Chr(1); returns the new length / (N + 1).
    int AddStatue(const QString &key);
    // The 1-based position of `ch` in the character-kinds list, or 0.
    int FindString(QChar ch) const { return kindIndex_[ch.unicode()]; }
    // Appends `ch`; returns the new length of the list.
    int AddString(QChar ch);

    // Counts one transition: gTrans(s, c) and gStaCount(s) grow by 1. Both
    // indices are tested against the limits and both counts against 32767
    // before either is changed, so a refused count changes nothing.
    //
    // When it was counted and `nextState` is given, `*nextState` points at
    // the transition's memory of the state it leads to: that state's index,
    // or 0 while it is not known yet, which the caller may then fill in.
    // Only a transition from a key without Chr(1) by a character other than
    // Chr(1) may be given a memory, and only FindStatue of the key it leads
    // to: such keys each name exactly one state, so the memory holds for
    // every later visit. The pointer stays valid until the next count; the
    // memories go with the tables.
    CountResult countTransition(int s, int c, std::uint16_t **nextState = nullptr);

    // Counts the transition (s, c) `times` times at once (1 to 32767), as
    // many calls of countTransition() would, but all or nothing: refused
    // with nothing changed when an index passes the limits or either count
    // would pass 32767, or at the allocation limit. For restoring counts
    // that were saved.
    CountResult addCounts(int s, int c, int times);
    // Makes room for `cells` more counted cells and for the counts of
    // states up to `lastState`, so that as many addCounts() or
    // restoreCounts() need no growth; false when memory runs out.
    bool reserveCounts(std::size_t cells, int lastState);

    // A saved count: the transition, state << 16 | column, and its count.
    struct SavedCount {
        std::uint32_t transition;
        std::int16_t count;
    };
    // Sets the counts of `n` transitions at once, as addCounts() of each
    // would, for counts checked before: every transition not counted yet,
    // within the limits and the room made by reserveCounts(), every state's
    // sum at most 32767.
    void restoreCounts(const SavedCount *counts, std::size_t n);

    // Learns the characters of `text` in order from where `cursor` stands,
    // each exactly as if learned alone: the state of the key looked up, and
    // added when new; the character looked up in the kinds list, and added
    // when new; the transition counted; the key moved on by the character.
    // Returns how many characters were counted. When that is fewer than all,
    // `*stop` says why the next one was refused; the cursor then stands
    // before it.
    //
    // Runs of characters between keys without Chr(1) (up to order 4) take
    // the fast path of FastLearning to the same result.
    qsizetype learnText(QStringView text, LearnCursor &cursor, CountResult *stop);

    // The last N - 1 characters of `key` followed by `ch`; `ch` alone for N = 1.
    QString NextKey(const QString &key, QChar ch) const;

    // Releases the tables and makes them again, empty, for the current
    // limits. When they cannot be made (their nominal size passes the
    // allocation limit, or memory runs out), the tables stay missing, the
    // limits fall back to 60 states and 200 kinds, and OutOfMemory is
    // returned; the caller tells the user.
    TableResult InitTable();

    // Forgets every source: InitTable(), the states list set to the start
    // state of N line feeds, the kinds list to one line feed, gTotal and
    // gReadCount to 0. Returns what InitTable() returned.
    TableResult InitSource();

    // The statistics line:
    // "次数 =N　文字種類数 =K  状態数 =S  延べ文字数 =T" (modelInfoText).
    QString infoText() const;

    // The characters learned, per source; emptied with the tables. Learning
    // a source (LearnSource) keeps what it counted.
    const KeptText &keptText() const { return kept_; }
    KeptText &keptText() { return kept_; }

    int stateCount() const { return int(statueList_.size() / (dim_ + 1)); }
    int kindCount() const { return int(stringList_.size()); }
    bool tablesMade() const { return tablesMade_; }

    // The start state's key, N line feeds.
    QString startKey() const { return QString(dim_, kLineFeed); }

    // The allocation limit the store was made with, changed from now on.
    void setAllocationLimit(qint64 bytes) { allocationLimit_ = bytes; }
    qint64 allocationLimit() const { return allocationLimit_; }
    // The nominal size of the tables at the current limits.
    qint64 nominalTableBytes() const;
    // What the counted cells take now.
    qint64 cellBytes() const;

    using Cell = WalkRows::Cell;
    using CellSpan = WalkRows::CellSpan;
    // The counted cells of state s; empty outside the tables.
    CellSpan rowCells(int s) const;

    // The walk of a row: the smallest column j >= 1 at which the running sum
    // of the counts of row s from column 1 reaches `drawn`; 0 when the row
    // sums to less (a dead end) or s lies outside the tables. `*nextState`,
    // when given, receives the picked transition's memory of the state it
    // leads to (see countTransition()), 0 when it has none.
    int pickColumn(int s, int drawn, int *nextState = nullptr) const;

    // What must hold between operations: no state key twice, no character
    // twice, every row summing to its state's count, no count above 32767,
    // no counted cell outside the tables or the lists. Empty when all hold,
    // otherwise what was found. Costs a pass over the whole model.
    QString invariantViolation() const;

    // Packed forms of FindStatue and AddStatue, for learning and generating.
    // A key is packed for the order in force.
    PackedKey packKey(const QString &key) const;
    QString unpackKey(PackedKey key) const;
    PackedKey startPackedKey() const;
    PackedKey nextPackedKey(PackedKey key, QChar ch) const
    {
        return packedkey::next(key, ch, dim_);
    }
    int findPackedKey(PackedKey key) const;
    int addPackedKey(PackedKey key);
    // Where learning starts a source: the start state's key, its state to be
    // looked up.
    LearnCursor startCursor() const;

    // What one counted cell takes.
    static constexpr qint64 kBytesPerCell = 8;

private:
    // The steps of the store that the fast path takes through StoreSteps
    // (learningparts.h), which the fast path is given with the structures.
    class Steps;

    // learnText() for one character: the exact steps, with every check.
    bool learnOne(QChar ch, LearnCursor &cursor, CountResult *stop);
    // The state of `key` (without Chr(1)) from the cache, or from the states
    // list, which is then cached; 0 when the list does not hold it.
    int plainStateOf(std::uint64_t key);
    // Appends a record of `key` and Chr(1); returns the new state's index.
    int appendRecord(const QChar *key, qsizetype length);
    // AddStatue of a packed key of N characters without Chr(1).
    int addPlainKey(std::uint64_t key);
    // Empties the state cache for the current order, and tells it whether it
    // starts complete.
    void resetStateCache();

    void resetLists();
    const WalkRows &rows() const;
    // The 1-based position of the first occurrence of a packed key of
    // `length` characters in the states list, or 0.
    int firstPositionOf(PackedKey key, int length) const;

    std::int16_t dim_ = 2;
    std::int16_t statueMax_ = 10000;
    std::int16_t stringMax_ = 1200;
    QString statueList_;
    QString stringList_;
    std::vector<int> kindIndex_;  // character code -> 1-based position, 0 when absent
    std::unique_ptr<KeyPositionIndex> plainKeyPositions_; // of keys without Chr(1)
    std::unique_ptr<KeyPositionIndex> allKeyPositions_;   // made when a key holds Chr(1)
    std::unique_ptr<TransitionTable> transitions_;
    std::vector<std::int16_t> staCount_; // grows with the states that were counted
    mutable std::unique_ptr<WalkRows> rows_; // the cells by row, made when first needed
    qint64 allocationLimit_ = kNoAllocationLimit;
    std::unique_ptr<StateCache> stateCache_;
    std::unique_ptr<Steps> steps_;
    std::unique_ptr<FastLearning> fast_; // works on the structures above, through steps_
    bool tablesMade_ = false;
    KeptText kept_;
};

// The statistics line of a model of `order` with `kinds` character kinds,
// `states` states and `total` characters learned.
QString modelInfoText(int order, qint64 kinds, qint64 states, qint64 total);
