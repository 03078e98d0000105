/*
 * Keeps a character-level Markov model in memory: a text list of state keys, a list of character
 * kinds, and counts of which kind followed which state. States and kinds are numbered from 1, so 0
 * means none. Looking up a plain key tries a cache, then position indexes over the key list, and
 * an append must bring both up to date. Counts sit in a sparse table with a total per state beside
 * it; walking reads them through rows built on demand and dropped when a count changes. After
 * InitTable refuses the limits, countTransition and addCounts report an overrun and count reads
 * give 0.
 */
#include "model/modelstore.h"

#include "model/fastlearning.h"
#include "model/keypositionindex.h"
#include "model/statecache.h"
#include "model/transitiontable.h"

#include <QSet>

#include <algorithm>
#include <new>

// cellBytes() charges kBytesPerCell for each entry when the allocation limit is tested, so the
// figure has to be the table's own.
static_assert(ModelStore::kBytesPerCell == TransitionTable::kBytesPerEntry);
static_assert(ModelStore::kRecordEnd.unicode() == LearningParts::kRecordEnd);

// The store's steps for its fast path, each the store's own.
class ModelStore::Steps final : public StoreSteps {
public:
    explicit Steps(ModelStore &store) : store_(store) {}

    int stateCount() const override { return store_.stateCount(); }
    int plainState(std::uint64_t key, bool mayAdd) override
    {
        // The lookup comes before the limit test, so a known key is still found when the list is
        // full. With a limit of 100 and 100 states, a new key gives 0 and the list stays as it is.
        const int state = store_.plainStateOf(key);
        if (state != 0 || !mayAdd || store_.stateCount() >= store_.statueMax_)
            return state;
        return store_.addPlainKey(key);
    }
    // 0 tells the caller that the kinds limit is reached. AddString does not look for the
    // character first, so the caller must know that it is new.
    int addKind(QChar ch) override { return store_.kindCount() < store_.stringMax_ ? store_.AddString(ch) : 0; }
    CountResult countTransition(int s, int c, std::uint16_t **nextState) override
    {
        return store_.countTransition(s, c, nextState);
    }

private:
    ModelStore &store_;
};

// Members are initialised in the order of their declaration, and fast_ dereferences steps_,
// transitions_ and stateCache_ while it is made: all three must be declared before it. kindIndex_
// has one slot for each UTF-16 code unit, 0 for a character not in the list. No table is made
// here; that takes InitTable.
ModelStore::ModelStore(qint64 allocationLimit)
    : kindIndex_(65536, 0)
    , plainKeyPositions_(std::make_unique<KeyPositionIndex>(true))
    , allKeyPositions_(std::make_unique<KeyPositionIndex>(false))
    , transitions_(std::make_unique<TransitionTable>())
    , allocationLimit_(allocationLimit)
    , stateCache_(std::make_unique<StateCache>())
    , steps_(std::make_unique<Steps>(*this))
    , fast_(std::make_unique<FastLearning>(LearningParts{*steps_, dim_, statueMax_, stringMax_, allocationLimit_,
                                                         kindIndex_, *transitions_, staCount_, rows_, *stateCache_,
                                                         kCountMax, kIndexMax}))
{
    resetLists();
}

// Defaulted here, not in the header, because Steps is a complete type only in this source, and
// unique_ptr needs the whole type to delete it.
ModelStore::~ModelStore() = default;

// Drops all counts through InitTable but leaves both lists as they are; InitSource is what empties
// them. The limits are kept in 16 bits, so they must fit there. On OutOfMemory the limits in force
// are the fallback ones, not those passed in.
ModelStore::TableResult ModelStore::setOrderAndLimits(int order, int statueMax, int stringMax)
{
    Q_ASSERT(order >= 1 && order <= packedkey::kMaxLength);
    const bool orderChanged = order != dim_;
    dim_ = std::int16_t(order);
    statueMax_ = std::int16_t(statueMax);
    stringMax_ = std::int16_t(stringMax);
    if (orderChanged)
        resetStateCache(); // its keys were of the old length
    return InitTable();
}

int ModelStore::gTrans(int s, int c) const
{
    if (!tablesMade_ || s < 1 || c < 1 || s > statueMax_ || c > stringMax_)
        return 0;
    const TransitionTable::Entry *e = transitions_->find(TransitionTable::keyOf(s, c));
    return e ? e->count : 0;
}

int ModelStore::gStaCount(int s) const
{
    // staCount_ grows only as far as states are counted, so a valid state may lie past its end;
    // its total is 0.
    if (!tablesMade_ || s < 1 || s > statueMax_ || std::size_t(s) >= staCount_.size())
        return 0;
    return staCount_[std::size_t(s)];
}

// The rows are a copy of the table ordered for walking. One changed count drops the whole copy, so
// code that counts and walks by turns pays for a rebuild each time.
const WalkRows &ModelStore::rows() const
{
    if (!rows_)
        rows_ = std::make_unique<WalkRows>(WalkRows::of(*transitions_, staCount_.size() + 1));
    return *rows_;
}

ModelStore::CellSpan ModelStore::rowCells(int s) const
{
    if (!tablesMade_ || s < 1 || s > statueMax_ || std::size_t(s) >= staCount_.size())
        return {nullptr, nullptr};
    return rows().cellsOf(std::size_t(s));
}

int ModelStore::pickColumn(int s, int drawn, int *nextState) const
{
    if (nextState)
        *nextState = 0;
    // A state without counts has total 0, so every draw is refused there and no row is read. With
    // a total of 5 the draws 1 to 5 are accepted.
    if (drawn < 1 || drawn > gStaCount(s))
        return 0;
    const WalkRows &r = rows();
    const std::size_t cell = r.cellAt(std::size_t(s), drawn);
    if (nextState)
        *nextState = r.next[cell];
    return r.cells[cell].column;
}

// Searches the list as text and turns the 1-based position into the number of the record it lies
// in. At order 3 a record takes four characters, so position 5 gives (5 + 3) / 4 = 2, and position
// 6 also gives 2. A key too long to pack is searched for directly, and an empty one gives state 1.
int ModelStore::FindStatue(const QString &key) const
{
    if (key.isEmpty() || key.size() > packedkey::kMaxLength) {
        const qsizetype p = statueList_.indexOf(key) + 1; // a search for the empty text gives 1
        return p == 0 ? 0 : int((p + dim_) / (dim_ + 1));
    }
    const int p = firstPositionOf(packedkey::packAt(key.constData(), int(key.size())), int(key.size()));
    return p == 0 ? 0 : (p + dim_) / (dim_ + 1);
}

// Does not look for the key first: a key that is there already gets a second record and a new
// number.
int ModelStore::AddStatue(const QString &key)
{
    return appendRecord(key.constData(), key.size());
}

int ModelStore::appendRecord(const QChar *key, qsizetype length)
{
    // A short key is joined with its end mark in a local buffer so that the list is appended to
    // once, not twice.
    if (length <= packedkey::kMaxLength) {
        QChar record[packedkey::kMaxLength + 1];
        std::copy(key, key + length, record);
        record[length] = kRecordEnd;
        statueList_.append(record, length + 1);
    } else {
        statueList_.append(key, length);
        statueList_ += kRecordEnd;
    }
    plainKeyPositions_->extend(statueList_);
    allKeyPositions_->extend(statueList_);
    const int state = stateCount();
    // While the cache is complete, plainStateOf takes a miss as proof that the key is absent. A
    // new plain key must therefore go in, or the flag must fall. A record of another length than
    // the order breaks the even spacing of the list, so the flag falls there too.
    if (stateCache_->complete()) {
        // The record's one stretch without Chr(1), if it has one, is its key.
        if (length != dim_ || state > kIndexMax) {
            stateCache_->setIncomplete();
        } else if (std::find(key, key + length, kRecordEnd) == key + length) {
            try {
                stateCache_->add(std::uint64_t(packedkey::packAt(key, int(length))), state);
            } catch (const std::bad_alloc &) {
                // The record is already in the list, so nothing is lost: later misses go on to the
                // list search.
                stateCache_->setIncomplete();
            }
        }
    }
    return state;
}

int ModelStore::AddString(QChar ch)
{
    stringList_ += ch;
    int &index = kindIndex_[ch.unicode()];
    // A character added twice keeps its first column in the index, while the returned number is
    // that of the new place in the list.
    if (index == 0)
        index = int(stringList_.size());
    return int(stringList_.size());
}

// Both the cell and the total are tested against kCountMax before either is raised, so a refusal
// leaves the row's sum equal to its total. At most staCount_ has grown by zeros by then.
ModelStore::CountResult ModelStore::countTransition(int s, int c, std::uint16_t **nextState)
{
    if (!tablesMade_ || s < 1 || c < 1 || s > statueMax_ || c > stringMax_)
        return CountResult::LimitOverrun;
    try {
        if (std::size_t(s) >= staCount_.size())
            staCount_.resize(std::size_t(s) + 1, 0);
        std::int16_t &total = staCount_[std::size_t(s)];
        if (total >= kCountMax)
            return CountResult::CountLimit;
        const std::uint32_t key = TransitionTable::keyOf(s, c);
        TransitionTable::Entry *e = transitions_->find(key);
        if (e) {
            if (e->count >= kCountMax)
                return CountResult::CountLimit;
        } else {
            // Only a new cell takes memory, so an existing one can still be counted when the limit
            // is reached.
            if (allocationLimit_ >= 0 && cellBytes() + kBytesPerCell > allocationLimit_)
                return CountResult::OutOfMemory;
            e = transitions_->insert(key);
        }
        ++e->count;
        ++total;
        rows_.reset();
        // The address is that of the entry's own field, so what the caller writes through it lands
        // in the table.
        if (nextState)
            *nextState = &e->next;
        return CountResult::Counted;
    } catch (const std::bad_alloc &) {
        return CountResult::OutOfMemory;
    }
}

// Makes the room that restoreCounts relies on: slots for `cells` entries and totals up to
// `lastState`. A negative lastState leaves the totals alone.
bool ModelStore::reserveCounts(std::size_t cells, int lastState)
{
    try {
        transitions_->reserve(cells);
        if (lastState >= 0 && staCount_.size() < std::size_t(lastState) + 1)
            staCount_.resize(std::size_t(lastState) + 1, 0);
        return true;
    } catch (const std::bad_alloc &) {
        return false;
    }
}

// Adds saved counts in bulk without the tests of addCounts. The table and the totals must already
// have room for every state and cell given, which reserveCounts provides, and no sum may pass 16
// bits, since the casts would not report it.
void ModelStore::restoreCounts(const SavedCount *counts, std::size_t n)
{
    if (n == 0)
        return;
    constexpr std::size_t kAhead = 16;
    const TransitionTable::View table = transitions_->view();
    std::int16_t *totals = staCount_.data();
    // The first 16 slots are fetched ahead here; the main loop then asks for the slot 16 places
    // on, so that each is likely in the processor's cache when its turn comes.
    for (std::size_t j = 0; j < kAhead && j < n; ++j)
        table.prefetchSlot(table.slotOf(counts[j].transition));
    std::size_t added = 0;
    for (std::size_t j = 0; j < n; ++j) {
        if (j + kAhead < n)
            table.prefetchSlot(table.slotOf(counts[j + kAhead].transition));
        const SavedCount &saved = counts[j];
        TransitionTable::Entry *e = table.findOrAddAt(saved.transition, table.slotOf(saved.transition), &added);
        e->count = std::int16_t(e->count + saved.count);
        std::int16_t &total = totals[TransitionTable::stateOf(saved.transition)];
        total = std::int16_t(total + saved.count);
    }
    // The view adds entries without telling the table, so their number is handed over once at the
    // end; cellBytes() depends on it.
    transitions_->added(added);
    rows_.reset();
}

// Does at once what `times` calls of countTransition would, but all or nothing: if the sum would
// pass the limit, none is counted.
ModelStore::CountResult ModelStore::addCounts(int s, int c, int times)
{
    if (!tablesMade_ || s < 1 || c < 1 || s > statueMax_ || c > stringMax_)
        return CountResult::LimitOverrun;
    if (times < 1 || times > kCountMax)
        return CountResult::CountLimit;
    try {
        if (std::size_t(s) >= staCount_.size())
            staCount_.resize(std::size_t(s) + 1, 0);
        std::int16_t &total = staCount_[std::size_t(s)];
        // Compared by subtraction, before anything is added. With times 3, a total of kCountMax -
        // 3 just fits and one more is refused.
        if (total > kCountMax - times)
            return CountResult::CountLimit;
        const std::uint32_t key = TransitionTable::keyOf(s, c);
        TransitionTable::Entry *e = transitions_->find(key);
        if (e) {
            if (e->count > kCountMax - times)
                return CountResult::CountLimit;
        } else {
            if (allocationLimit_ >= 0 && cellBytes() + kBytesPerCell > allocationLimit_)
                return CountResult::OutOfMemory;
            e = transitions_->insert(key);
        }
        e->count = std::int16_t(e->count + times);
        total = std::int16_t(total + times);
        rows_.reset();
        return CountResult::Counted;
    } catch (const std::bad_alloc &) {
        return CountResult::OutOfMemory;
    }
}

// Slides the window by one character: at order 3, "abc" and 'd' give "bcd". At order 1 the new
// character is the whole key.
QString ModelStore::NextKey(const QString &key, QChar ch) const
{
    if (dim_ <= 1)
        return QString(ch);
    return key.right(dim_ - 1) + ch;
}

// The size of a full table with two bytes per cell and per total, index 0 included. Limits of 100
// states and 50 kinds give 101 * 51 * 2 + 101 * 2 = 10504. The sparse table takes memory by its
// entries instead; InitTable uses this figure to judge the limits.
qint64 ModelStore::nominalTableBytes() const
{
    const qint64 rows = qint64(statueMax_) + 1;
    const qint64 columns = qint64(stringMax_) + 1;
    return rows * columns * 2 + rows * 2;
}

qint64 ModelStore::cellBytes() const
{
    return qint64(transitions_->size()) * kBytesPerCell;
}

// The old counts go before the limits are judged, so a refusal loses them as well. A negative
// allocation limit means none.
ModelStore::TableResult ModelStore::InitTable()
{
    transitions_->clear();
    kept_.clear();
    staCount_.clear();
    staCount_.shrink_to_fit();
    rows_.reset();
    tablesMade_ = false;
    if (allocationLimit_ >= 0 && nominalTableBytes() > allocationLimit_) {
        statueMax_ = kFallbackStatueMax;
        stringMax_ = kFallbackStringMax;
        return TableResult::OutOfMemory;
    }
    tablesMade_ = true;
    return TableResult::Made;
}

// Clears only the index slots of the kinds in the old list, so this must happen before that list
// is replaced. The state cache comes last because its reset reads the new state list. For the
// reserve, order 3 and a limit of 100 states ask for 4 * 102 = 408 characters.
void ModelStore::resetLists()
{
    for (QChar ch : std::as_const(stringList_))
        kindIndex_[ch.unicode()] = 0;
    statueList_ = startKey() + kRecordEnd;
    // Room for every record the states limit allows, so that adding a state
    // never moves the list; only the pages written are taken.
    statueList_.reserve(qsizetype(dim_ + 1) * (qsizetype(std::min<int>(statueMax_, kIndexMax)) + 2));
    stringList_ = QString(kLineFeed);
    kindIndex_[kLineFeed.unicode()] = 1;
    plainKeyPositions_->reset();
    allKeyPositions_->reset();
    resetStateCache();
}

// InitTable goes first because it may put the fallback limits in place, and resetLists sizes its
// reserve by the limit then in force. The lists and totals are reset even when the table is
// refused.
ModelStore::TableResult ModelStore::InitSource()
{
    const TableResult result = InitTable();
    resetLists();
    gTotal = 0;
    gReadCount = 0;
    return result;
}

QString ModelStore::infoText() const
{
    return modelInfoText(dim_, kindCount(), stateCount(), gTotal);
}

QString modelInfoText(int order, qint64 kinds, qint64 states, qint64 total)
{
    return QStringLiteral("次数 =%1　文字種類数 =%2  状態数 =%3  延べ文字数 =%4").arg(order).arg(kinds).arg(states).arg(total);
}

// A key longer than the order is cut to its first dim_ characters.
PackedKey ModelStore::packKey(const QString &key) const
{
    return packedkey::packAt(key.constData(), int(std::min<qsizetype>(key.size(), dim_)));
}

// The lowest 16 bits hold the first character: at order 2, 0x00420041 is "AB".
QString ModelStore::unpackKey(PackedKey key) const
{
    QString text(dim_, Qt::Uninitialized);
    for (int i = 0; i < dim_; ++i, key >>= packedkey::kBitsPerChar)
        text[i] = QChar(char16_t(key & 0xFFFF));
    return text;
}

PackedKey ModelStore::startPackedKey() const
{
    PackedKey key = 0;
    for (int i = 0; i < dim_; ++i)
        key = (key << packedkey::kBitsPerChar) | kLineFeed.unicode();
    return key;
}

// Keys that hold a record end can match across two records and have an index of their own. Each
// index serves one key length at a time, so asking for another length rebuilds it over the whole
// list.
int ModelStore::firstPositionOf(PackedKey key, int length) const
{
    KeyPositionIndex &index = packedkey::holdsRecordEnd(key, length) ? *allKeyPositions_ : *plainKeyPositions_;
    if (index.length() != length)
        index.rebuild(statueList_, length);
    return index.firstPosition(statueList_, key);
}

int ModelStore::findPackedKey(PackedKey key) const
{
    const int p = firstPositionOf(key, dim_);
    return p == 0 ? 0 : (p + dim_) / (dim_ + 1);
}

int ModelStore::addPackedKey(PackedKey key)
{
    QChar chars[packedkey::kMaxLength];
    for (int i = 0; i < dim_; ++i, key >>= packedkey::kBitsPerChar)
        chars[i] = QChar(char16_t(key & 0xFFFF));
    return appendRecord(chars, dim_);
}

// For keys without Chr(1) only: unlike appendRecord, it puts the key into the cache without
// looking for one. It does not check for a duplicate; plainState looks the key up first.
int ModelStore::addPlainKey(std::uint64_t key)
{
    QChar record[packedkey::kMaxLength + 1];
    for (int i = 0; i < dim_; ++i, key >>= packedkey::kBitsPerChar)
        record[i] = QChar(char16_t(key & 0xFFFF));
    record[dim_] = kRecordEnd;
    statueList_.append(record, dim_ + 1);
    plainKeyPositions_->extend(statueList_);
    allKeyPositions_->extend(statueList_);
    const int state = stateCount();
    if (stateCache_->complete()) {
        if (state > kIndexMax) {
            stateCache_->setIncomplete();
        } else {
            try {
                // The loop above has shifted `key` away, so it is packed again from the record.
                stateCache_->add(std::uint64_t(packedkey::packAt(record, dim_)), state);
            } catch (const std::bad_alloc &) {
                stateCache_->setIncomplete();
            }
        }
    }
    return state;
}

void ModelStore::resetStateCache()
{
    // Complete from a list that holds a start record alone, of any order:
    // N line feeds are then its one key without Chr(1), if it holds one.
    const qsizetype length = statueList_.size() - 1;
    const bool startRecordOnly = length >= 1 && statueList_.at(length) == kRecordEnd
                                 && std::all_of(statueList_.cbegin(), statueList_.cbegin() + length,
                                                [](QChar ch) { return ch == kLineFeed; });
    stateCache_->clear(startRecordOnly && dim_ <= StateCache::kOrderMax);
    // After a change of order the start record may be longer or shorter than a key. Three line
    // feeds at order 2 hold the key of two, found in state 1; at order 5 they hold none, and the
    // cache is complete while empty.
    if (stateCache_->complete() && length >= dim_) {
        try {
            stateCache_->add(std::uint64_t(startPackedKey()), 1);
        } catch (const std::bad_alloc &) {
            stateCache_->setIncomplete();
        }
    }
}

LearnCursor ModelStore::startCursor() const
{
    LearnCursor cursor;
    cursor.key = startPackedKey();
    return cursor;
}

// A miss in a complete cache is final and spares the list search. Otherwise the list decides and a
// hit is remembered. A state above kIndexMax is returned but not cached.
int ModelStore::plainStateOf(std::uint64_t key)
{
    int state = stateCache_->find(key);
    if (state != 0 || stateCache_->complete())
        return state;
    state = findPackedKey(PackedKey(key));
    if (state != 0 && state <= kIndexMax) {
        try {
            stateCache_->add(key, state);
        } catch (const std::bad_alloc &) {
            // Only the fast path misses it.
        }
    }
    return state;
}

// Returns the first broken rule in words, or an empty string when all hold. It changes no count or
// list, though it may build the rows.
QString ModelStore::invariantViolation() const
{
    QSet<QChar> kinds;
    for (QChar ch : stringList_) {
        if (kinds.contains(ch))
            return QStringLiteral("character %1 twice in the kinds list").arg(ch.unicode());
        kinds.insert(ch);
    }
    QSet<QString> keys;
    for (qsizetype p = 0; p + dim_ < statueList_.size(); p += dim_ + 1) {
        if (statueList_.at(p + dim_) != kRecordEnd)
            break; // a start record of another order: the rest is not aligned
        const QString key = statueList_.mid(p, dim_);
        if (keys.contains(key))
            return QStringLiteral("state key twice, at %1").arg(p);
        keys.insert(key);
    }
    for (std::size_t s = 0; s < staCount_.size(); ++s) {
        qint64 sum = 0;
        int previous = 0;
        for (const Cell &cell : rowCells(int(s))) {
            if (cell.count <= 0 || cell.count > kCountMax)
                return QStringLiteral("count %1 in state %2").arg(cell.count).arg(s);
            // Columns must rise strictly from 1, which rules out a column 0 and a column twice in
            // a row.
            if (cell.column <= previous || cell.column > stringMax_ || cell.column > kindCount())
                return QStringLiteral("column %1 in state %2").arg(cell.column).arg(s);
            previous = cell.column;
            sum += cell.count;
        }
        if (sum != staCount_[s])
            return QStringLiteral("row %1 sums to %2, its count is %3").arg(s).arg(sum).arg(staCount_[s]);
        if (sum > 0 && (s == 0 || int(s) > statueMax_ || int(s) > stateCount()))
            return QStringLiteral("counts in state %1, outside the tables").arg(s);
    }
    // The loop above sees only states that have a slot in staCount_; comparing the numbers of
    // cells catches entries of any other state.
    if (qint64(rows().cells.size()) != qint64(transitions_->size()))
        return QStringLiteral("cells outside the rows of the counted states");
    return {};
}
