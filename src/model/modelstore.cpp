#include "model/modelstore.h"

#include <QSet>

#include <algorithm>
#include <new>

namespace {

constexpr int kMaxPackedLength = 8;
constexpr int kBitsPerChar = 16;

std::uint64_t hashKey(PackedKey key)
{
    const auto lo = static_cast<std::uint64_t>(key);
    const auto hi = static_cast<std::uint64_t>(key >> 64);
    std::uint64_t h = lo * 0x9E3779B97F4A7C15ull ^ (hi + 0x632BE59BD9B4E019ull) * 0xC2B2AE3D27D4EB4Full;
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    return h ^ (h >> 32);
}

// How many bits index a table of `capacity` slots, a power of two.
int countBits(std::size_t capacity)
{
    int bits = 0;
    while ((std::size_t(1) << bits) < capacity)
        ++bits;
    return bits;
}

// A hint that the line holding `p` will be read soon.
inline void prefetch(const void *p)
{
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(p);
#else
    (void)p;
#endif
}

// How far ahead learning's fast path fetches what a character will need,
// and the most characters it plans at once.
constexpr qsizetype kFetchAhead = 32;
constexpr qsizetype kRunMax = 2048;
// A run that may add states and kinds is planned only when at least this
// many counts are certain to be taken; otherwise every count is checked.
constexpr qsizetype kRunMin = 32;
// The fast path keeps the states of keys of up to this many characters.
constexpr int kCachedOrderMax = 4;

PackedKey packAt(const QChar *chars, int length)
{
    PackedKey key = 0;
    for (int i = length - 1; i >= 0; --i)
        key = (key << kBitsPerChar) | chars[i].unicode();
    return key;
}

} // namespace

static bool holdsRecordEnd(PackedKey key, int length)
{
    for (int i = 0; i < length; ++i, key >>= kBitsPerChar) {
        if ((key & 0xFFFF) == ModelStore::kRecordEnd.unicode())
            return true;
    }
    return false;
}

// The windows of one length in the states list, mapped to the 1-based
// position of their first occurrence. A key of that length occurs in the
// list exactly where one of its windows does, so a lookup here gives the
// same position as a search of the text from its start, whatever the key
// holds and however the records are laid out (a start record of another
// order included). An index of plain windows holds only the windows
// without Chr(1): enough for every key without Chr(1), at one window per
// record instead of N + 1. A slot holds a 32-bit tag of the key's hash and
// the position; the key itself is read back from the list.
class ModelStore::WindowIndex {
public:
    explicit WindowIndex(bool plainOnly) : plainOnly_(plainOnly) {}

    int length() const { return length_; }

    void reset()
    {
        length_ = 0;
        nextStart_ = 0;
        used_ = 0;
        slots_.clear();
        slots_.shrink_to_fit();
    }

    // Indexes the windows of `length` over the whole of `list`.
    void rebuild(const QString &list, int length)
    {
        reset();
        length_ = length;
        extend(list);
    }

    // Indexes the windows that the text appended to `list` completed.
    void extend(const QString &list)
    {
        if (length_ == 0)
            return;
        const QChar *chars = list.constData();
        while (nextStart_ + length_ <= list.size()) {
            if (plainOnly_) {
                qsizetype end = nextStart_ + length_ - 1;
                while (end >= nextStart_ && chars[end] != ModelStore::kRecordEnd)
                    --end;
                if (end >= nextStart_) {
                    nextStart_ = end + 1; // no plain window starts before the Chr(1)
                    continue;
                }
            }
            insertIfAbsent(chars, packAt(chars + nextStart_, length_), int(nextStart_ + 1));
            ++nextStart_;
        }
    }

    // The 1-based position of the first occurrence in `list`, or 0.
    int find(const QString &list, PackedKey key) const
    {
        if (slots_.empty())
            return 0;
        const std::uint64_t h = hashKey(key);
        const auto tag = std::uint32_t(h >> 32);
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = h & mask;; i = (i + 1) & mask) {
            const Slot &slot = slots_[i];
            if (slot.position == 0)
                return 0;
            if (slot.tag == tag && packAt(list.constData() + slot.position - 1, length_) == key)
                return slot.position;
        }
    }

private:
    struct Slot {
        std::uint32_t tag = 0;
        int position = 0; // 0: empty
    };

    void insertIfAbsent(const QChar *chars, PackedKey key, int position)
    {
        if ((used_ + 1) * 2 > slots_.size())
            grow(chars);
        const std::uint64_t h = hashKey(key);
        const auto tag = std::uint32_t(h >> 32);
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = h & mask;; i = (i + 1) & mask) {
            Slot &slot = slots_[i];
            if (slot.position == 0) {
                slot.tag = tag;
                slot.position = position;
                ++used_;
                return;
            }
            if (slot.tag == tag && packAt(chars + slot.position - 1, length_) == key)
                return; // an earlier occurrence stays
        }
    }

    // Doubles the table, reading the keys back from the list. The new one
    // is made before the old one is given up.
    void grow(const QChar *chars)
    {
        std::vector<Slot> old(std::max<std::size_t>(64, slots_.size() * 2), Slot{});
        slots_.swap(old);
        const std::size_t mask = slots_.size() - 1;
        for (const Slot &slot : old) {
            if (slot.position == 0)
                continue;
            std::size_t i = hashKey(packAt(chars + slot.position - 1, length_)) & mask;
            while (slots_[i].position != 0)
                i = (i + 1) & mask;
            slots_[i] = slot;
        }
    }

    const bool plainOnly_;
    int length_ = 0;
    qsizetype nextStart_ = 0;
    std::size_t used_ = 0;
    std::vector<Slot> slots_;
};

// Every counted cell, keyed by its state and column: its count and the
// state the transition leads to, once learning has found it. Open
// addressing with linear probing; key 0 marks an empty slot (no cell has
// state 0).
class ModelStore::TransitionTable {
public:
    struct Entry {
        std::uint32_t key = 0;
        std::int16_t count = 0;
        std::uint16_t next = 0;
    };
    static_assert(sizeof(Entry) == kBytesPerCell);

    static std::uint32_t keyOf(int s, int c) { return std::uint32_t(s) << 16 | std::uint32_t(c); }
    static int stateOf(std::uint32_t key) { return int(key >> 16); }
    static int columnOf(std::uint32_t key) { return int(key & 0xFFFF); }

    std::size_t size() const { return used_; }
    const std::vector<Entry> &slots() const { return slots_; }

    // What a probe reads, copied out so that a loop keeps it in registers.
    // Valid until the table grows or is cleared, and only while it is not
    // empty. Entries added through it are told to the table with added().
    struct View {
        Entry *data;
        std::size_t mask;
        int shift;

        // Where the probe for `key` starts.
        std::size_t slotOf(std::uint32_t key) const { return std::size_t((key * 2654435769u) >> shift) & mask; }
        void prefetchSlot(std::size_t slot) const { prefetch(data + slot); }
        // The entry of `key`, probing from `slot` (slotOf(key)), added when
        // missing (then `*added` grows by 1); the room must have been
        // reserved.
        Entry *findOrAddAt(std::uint32_t key, std::size_t slot, std::size_t *added) const
        {
            for (std::size_t i = slot;; i = (i + 1) & mask) {
                Entry &e = data[i];
                if (e.key == key)
                    return &e;
                if (e.key == 0) {
                    e.key = key;
                    ++*added;
                    return &e;
                }
            }
        }
    };
    View view() { return View{data_, mask_, shift_}; }
    void added(std::size_t entries) { used_ += entries; }

    // Makes room for `more` entries, so that as many adds need no growth;
    // may throw bad_alloc.
    void reserve(std::size_t more)
    {
        while ((used_ + more + 1) * 2 > slots_.size())
            grow();
    }

    Entry *find(std::uint32_t key)
    {
        if (slots_.empty())
            return nullptr;
        for (std::size_t i = slotOf(key);; i = (i + 1) & mask_) {
            Entry &e = slots_[i];
            if (e.key == key)
                return &e;
            if (e.key == 0)
                return nullptr;
        }
    }
    const Entry *find(std::uint32_t key) const { return const_cast<TransitionTable *>(this)->find(key); }

    // Adds an entry for a key that is not in the table; may throw bad_alloc.
    Entry *insert(std::uint32_t key)
    {
        if ((used_ + 1) * 2 > slots_.size())
            grow();
        std::size_t i = slotOf(key);
        while (slots_[i].key != 0)
            i = (i + 1) & mask_;
        slots_[i].key = key;
        ++used_;
        return &slots_[i];
    }

    // Forgets every transition's memory of the state it leads to.
    void forgetNextStates()
    {
        for (Entry &e : slots_)
            e.next = 0;
    }

    void clear()
    {
        slots_.clear();
        slots_.shrink_to_fit();
        data_ = nullptr;
        used_ = 0;
        mask_ = 0;
        shift_ = 32;
    }

private:
    std::size_t slotOf(std::uint32_t key) const { return std::size_t((key * 2654435769u) >> shift_) & mask_; }

    // Doubles the table. The new one is made before the old one is given
    // up, so that a failed allocation leaves the table as it was.
    void grow()
    {
        const std::size_t capacity = std::max<std::size_t>(1024, slots_.size() * 2);
        std::vector<Entry> bigger(capacity, Entry{});
        slots_.swap(bigger);
        data_ = slots_.data();
        mask_ = capacity - 1;
        shift_ = 32 - countBits(capacity);
        for (const Entry &e : bigger) {
            if (e.key == 0)
                continue;
            std::size_t i = slotOf(e.key);
            while (slots_[i].key != 0)
                i = (i + 1) & mask_;
            slots_[i] = e;
        }
    }

    std::vector<Entry> slots_;
    Entry *data_ = nullptr;
    std::size_t used_ = 0;
    std::size_t mask_ = 0;
    int shift_ = 32;
};

// The states of keys without Chr(1) of up to four characters, each as
// FindStatue gives it, for learning's fast path. Such a key names one state
// for good once the states list holds it: the list only grows, and a record
// added later cannot come before the key's first occurrence. The cache is
// emptied with the list and when the order changes.
//
// It is complete while it holds every such key of the list: from a list of
// a start record alone, for as long as every record added is of a key of N
// characters (whose one window without Chr(1) is the key itself). A key it
// does not hold is then not in the list at all.
//
// Open addressing with linear probing; state 0 marks an empty slot.
class ModelStore::StateCache {
public:
    struct Slot {
        std::uint64_t key = 0;
        std::uint32_t state = 0; // 0: empty
        std::uint32_t unused = 0;
    };

    // What a lookup reads, copied out so that a loop keeps it in registers.
    // Valid until the cache grows or is emptied.
    struct View {
        const Slot *data;
        std::size_t mask;
        int shift;

        std::size_t slotOf(std::uint64_t key) const { return std::size_t((key * 0x9E3779B97F4A7C15ull) >> shift); }
        void prefetchKey(std::uint64_t key) const { prefetch(data + slotOf(key)); }
        // The state of `key`, or 0 when it is not cached.
        int find(std::uint64_t key) const
        {
            for (std::size_t i = slotOf(key);; i = (i + 1) & mask) {
                const Slot &slot = data[i];
                if (slot.state == 0)
                    return 0;
                if (slot.key == key)
                    return int(slot.state);
            }
        }
    };

    bool made() const { return !slots_.empty(); }
    // Makes the first slots; may throw bad_alloc.
    void make()
    {
        if (slots_.empty())
            grow();
    }
    View view() const { return View{slots_.data(), mask_, shift_}; }

    void clear(bool complete)
    {
        slots_.clear();
        slots_.shrink_to_fit();
        used_ = 0;
        mask_ = 0;
        shift_ = 64;
        complete_ = complete;
    }

    bool complete() const { return complete_; }
    void setIncomplete() { complete_ = false; }

    int find(std::uint64_t key) const { return made() ? view().find(key) : 0; }

    // Caches `key` when it is not cached yet; may throw bad_alloc.
    void add(std::uint64_t key, int state)
    {
        if ((used_ + 1) * 2 > slots_.size())
            grow();
        for (std::size_t i = view().slotOf(key);; i = (i + 1) & mask_) {
            Slot &slot = slots_[i];
            if (slot.state == 0) {
                slot = Slot{key, std::uint32_t(state), 0};
                ++used_;
                return;
            }
            if (slot.key == key)
                return;
        }
    }

private:
    // Doubles the table; a failed allocation leaves it as it was.
    void grow()
    {
        const std::size_t capacity = std::max<std::size_t>(1024, slots_.size() * 2);
        std::vector<Slot> old(capacity, Slot{});
        slots_.swap(old);
        mask_ = capacity - 1;
        shift_ = 64 - countBits(capacity);
        const View v = view();
        for (const Slot &slot : old) {
            if (slot.state == 0)
                continue;
            std::size_t i = v.slotOf(slot.key);
            while (slots_[i].state != 0)
                i = (i + 1) & mask_;
            slots_[i] = slot;
        }
    }

    std::vector<Slot> slots_;
    std::size_t used_ = 0;
    std::size_t mask_ = 0;
    int shift_ = 64;
    bool complete_ = false;
};

// The counted cells grouped by row in ascending column order, with the
// running sums of each row for the walk.
struct ModelStore::Rows {
    std::vector<std::uint32_t> start; // row s spans cells[start[s], start[s + 1])
    std::vector<Cell> cells;
    std::vector<std::int32_t> sums;
    std::vector<std::uint16_t> next; // each cell's memory of the state it leads to
};

namespace {
qint64 defaultAllocationLimit = -1;
} // namespace

void ModelStore::setDefaultAllocationLimit(qint64 bytes)
{
    defaultAllocationLimit = bytes;
}

ModelStore::ModelStore()
    : kindIndex_(65536, 0)
    , plainWindows_(std::make_unique<WindowIndex>(true))
    , allWindows_(std::make_unique<WindowIndex>(false))
    , transitions_(std::make_unique<TransitionTable>())
    , allocationLimit_(defaultAllocationLimit)
    , stateCache_(std::make_unique<StateCache>())
{
    resetLists();
}

ModelStore::~ModelStore() = default;

int ModelStore::gTrans(int s, int c) const
{
    if (!tablesMade_ || s < 1 || c < 1 || s > gStatueMax || c > gStringMax)
        return 0;
    const TransitionTable::Entry *e = transitions_->find(TransitionTable::keyOf(s, c));
    return e ? e->count : 0;
}

int ModelStore::gStaCount(int s) const
{
    if (!tablesMade_ || s < 1 || s > gStatueMax || std::size_t(s) >= staCount_.size())
        return 0;
    return staCount_[std::size_t(s)];
}

const ModelStore::Rows &ModelStore::rows() const
{
    if (rows_)
        return *rows_;
    using Entry = TransitionTable::Entry;
    auto rows = std::make_unique<Rows>();
    const std::size_t stateRows = staCount_.size() + 1;
    const std::size_t cells = transitions_->size();
    // The counted cells in the order of their keys, state << 16 | column:
    // row by row, each row in column order. They are first taken out of the
    // table in one pass that does not branch on whether a slot is empty
    // (which it is at random, half to three quarters of the time), then
    // sorted in two passes of a counting sort, by column and then, keeping
    // that order, by state.
    std::vector<Entry> counted(cells + 1); // one more for the last empty slot's write
    std::size_t taken = 0;
    for (const Entry &e : transitions_->slots()) {
        counted[taken] = e;
        taken += e.key != 0 ? 1 : 0;
    }
    Q_ASSERT(taken == cells);
    counted.resize(cells);
    std::vector<std::uint32_t> columnStart(std::size_t(1) << 16 | 1, 0);
    rows->start.assign(stateRows + 1, 0);
    for (const Entry &e : counted) {
        ++columnStart[std::size_t(TransitionTable::columnOf(e.key)) + 1];
        ++rows->start[std::size_t(TransitionTable::stateOf(e.key)) + 1];
    }
    for (std::size_t c = 1; c < columnStart.size(); ++c)
        columnStart[c] += columnStart[c - 1];
    for (std::size_t s = 1; s < rows->start.size(); ++s)
        rows->start[s] += rows->start[s - 1];
    std::vector<Entry> byColumn(cells);
    for (const Entry &e : counted)
        byColumn[columnStart[std::size_t(TransitionTable::columnOf(e.key))]++] = e;
    std::vector<Entry> grouped = std::move(counted); // its entries are in byColumn now
    std::vector<std::uint32_t> fill(rows->start.begin(), rows->start.end() - 1);
    for (const Entry &e : byColumn)
        grouped[fill[std::size_t(TransitionTable::stateOf(e.key))]++] = e;

    rows->cells.resize(cells);
    rows->next.resize(cells);
    rows->sums.resize(cells);
    for (std::size_t s = 0; s + 1 < rows->start.size(); ++s) {
        std::int32_t sum = 0;
        for (std::size_t i = rows->start[s]; i < rows->start[s + 1]; ++i) {
            const Entry &e = grouped[i];
            rows->cells[i] = Cell{std::uint16_t(TransitionTable::columnOf(e.key)), e.count};
            rows->next[i] = e.next;
            rows->sums[i] = (sum += e.count);
        }
    }
    rows_ = std::move(rows);
    return *rows_;
}

ModelStore::CellSpan ModelStore::rowCells(int s) const
{
    if (!tablesMade_ || s < 1 || s > gStatueMax || std::size_t(s) >= staCount_.size())
        return {nullptr, nullptr};
    const Rows &r = rows();
    const Cell *base = r.cells.data();
    return {base + r.start[std::size_t(s)], base + r.start[std::size_t(s) + 1]};
}

int ModelStore::pickColumn(int s, int drawn, int *nextState) const
{
    if (nextState)
        *nextState = 0;
    if (drawn < 1 || drawn > gStaCount(s))
        return 0;
    const Rows &r = rows();
    const auto first = r.sums.begin() + r.start[std::size_t(s)];
    const auto last = r.sums.begin() + r.start[std::size_t(s) + 1];
    const auto cell = std::size_t(std::lower_bound(first, last, drawn) - r.sums.begin());
    if (nextState && nextStatesOrder_ == gDim)
        *nextState = r.next[cell];
    return r.cells[cell].column;
}

int ModelStore::FindStatue(const QString &key) const
{
    if (key.isEmpty() || key.size() > kMaxPackedLength) {
        const qsizetype p = statueList_.indexOf(key) + 1; // a search for the empty text gives 1
        return p == 0 ? 0 : int((p + gDim) / (gDim + 1));
    }
    const int p = windowsFor(packAt(key.constData(), int(key.size())), int(key.size()));
    return p == 0 ? 0 : (p + gDim) / (gDim + 1);
}

int ModelStore::AddStatue(const QString &key)
{
    return appendRecord(key.constData(), key.size());
}

int ModelStore::appendRecord(const QChar *key, qsizetype length)
{
    statueList_.append(key, length);
    statueList_ += kRecordEnd;
    plainWindows_->extend(statueList_);
    allWindows_->extend(statueList_);
    const int state = stateCount();
    if (stateCache_->complete()) {
        // The record's one window without Chr(1), if it has one, is its key.
        if (stateCacheOrder_ != gDim || length != gDim || state > kIndexMax) {
            stateCache_->setIncomplete();
        } else if (std::find(key, key + length, kRecordEnd) == key + length) {
            try {
                stateCache_->add(std::uint64_t(packAt(key, int(length))), state);
            } catch (const std::bad_alloc &) {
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
    if (index == 0)
        index = int(stringList_.size());
    return int(stringList_.size());
}

void ModelStore::forgetNextStatesOfAnotherOrder()
{
    if (nextStatesOrder_ == gDim)
        return;
    // The states remembered were those of keys of another length.
    transitions_->forgetNextStates();
    nextStatesOrder_ = gDim;
}

ModelStore::CountResult ModelStore::countTransition(int s, int c, std::uint16_t **nextState)
{
    if (!tablesMade_ || s < 1 || c < 1 || s > gStatueMax || c > gStringMax)
        return CountResult::LimitOverrun;
    forgetNextStatesOfAnotherOrder();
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
            if (allocationLimit_ >= 0 && cellBytes() + kBytesPerCell > allocationLimit_)
                return CountResult::OutOfMemory;
            e = transitions_->insert(key);
        }
        ++e->count;
        ++total;
        countBound_ = std::max<int>(countBound_, total);
        rows_.reset();
        if (nextState)
            *nextState = &e->next;
        return CountResult::Counted;
    } catch (const std::bad_alloc &) {
        return CountResult::OutOfMemory;
    }
}

QString ModelStore::NextKey(const QString &key, QChar ch) const
{
    if (gDim <= 1)
        return QString(ch);
    return key.right(gDim - 1) + ch;
}

qint64 ModelStore::nominalTableBytes() const
{
    const qint64 rows = qint64(gStatueMax) + 1;
    const qint64 columns = qint64(gStringMax) + 1;
    return rows * columns * 2 + rows * 2;
}

qint64 ModelStore::cellBytes() const
{
    return qint64(transitions_->size()) * kBytesPerCell;
}

ModelStore::TableResult ModelStore::InitTable()
{
    transitions_->clear();
    kept_.clear();
    staCount_.clear();
    staCount_.shrink_to_fit();
    rows_.reset();
    tablesMade_ = false;
    nextStatesOrder_ = gDim;
    countBound_ = 0;
    if (allocationLimit_ >= 0 && nominalTableBytes() > allocationLimit_) {
        gStatueMax = kFallbackStatueMax;
        gStringMax = kFallbackStringMax;
        return TableResult::OutOfMemory;
    }
    tablesMade_ = true;
    return TableResult::Made;
}

void ModelStore::resetLists()
{
    for (QChar ch : std::as_const(stringList_))
        kindIndex_[ch.unicode()] = 0;
    statueList_ = startKey() + kRecordEnd;
    stringList_ = QString(kLineFeed);
    kindIndex_[kLineFeed.unicode()] = 1;
    plainWindows_->reset();
    allWindows_->reset();
    resetStateCache();
}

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
    return QStringLiteral("次数 =%1　文字種類数 =%2  状態数 =%3  延べ文字数 =%4")
        .arg(gDim)
        .arg(kindCount())
        .arg(stateCount())
        .arg(gTotal);
}

PackedKey ModelStore::packKey(const QString &key) const
{
    return packAt(key.constData(), int(std::min<qsizetype>(key.size(), gDim)));
}

QString ModelStore::unpackKey(PackedKey key) const
{
    QString text(gDim, Qt::Uninitialized);
    for (int i = 0; i < gDim; ++i, key >>= kBitsPerChar)
        text[i] = QChar(char16_t(key & 0xFFFF));
    return text;
}

PackedKey ModelStore::startPackedKey() const
{
    PackedKey key = 0;
    for (int i = 0; i < gDim; ++i)
        key = (key << kBitsPerChar) | kLineFeed.unicode();
    return key;
}

int ModelStore::windowsFor(PackedKey key, int length) const
{
    WindowIndex &index = holdsRecordEnd(key, length) ? *allWindows_ : *plainWindows_;
    if (index.length() != length)
        index.rebuild(statueList_, length);
    return index.find(statueList_, key);
}

int ModelStore::findPackedKey(PackedKey key) const
{
    const int p = windowsFor(key, gDim);
    return p == 0 ? 0 : (p + gDim) / (gDim + 1);
}

int ModelStore::addPackedKey(PackedKey key)
{
    QChar chars[kMaxPackedLength];
    for (int i = 0; i < gDim; ++i, key >>= kBitsPerChar)
        chars[i] = QChar(char16_t(key & 0xFFFF));
    return appendRecord(chars, gDim);
}

void ModelStore::resetStateCache()
{
    // Complete from a list that holds a start record alone, of any order:
    // N line feeds are then its one key without Chr(1), if it holds one.
    const qsizetype length = statueList_.size() - 1;
    const bool startRecordOnly = length >= 1 && statueList_.at(length) == kRecordEnd
                                 && std::all_of(statueList_.cbegin(), statueList_.cbegin() + length,
                                                [](QChar ch) { return ch == kLineFeed; });
    stateCache_->clear(startRecordOnly && gDim <= kCachedOrderMax);
    stateCacheOrder_ = gDim;
    if (stateCache_->complete() && length >= gDim) {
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

qsizetype ModelStore::learnText(QStringView text, LearnCursor &cursor, CountResult *stop)
{
    const QChar *chars = text.data();
    const qsizetype n = text.size();
    const bool fast = tablesMade_ && gDim <= kCachedOrderMax;
    if (stateCacheOrder_ != gDim)
        resetStateCache();
    qsizetype i = 0;
    while (i < n) {
        if (fast && cursor.plainKey.plain()) {
            bool stopped = false;
            i += learnRun(chars + i, n - i, cursor, stop, &stopped);
            if (stopped)
                return i;
            if (i == n)
                break;
        }
        if (!learnOne(chars[i], cursor, stop))
            return i;
        ++i;
    }
    return n;
}

bool ModelStore::learnOne(QChar ch, LearnCursor &cursor, CountResult *stop)
{
    if (cursor.state == 0) {
        const bool cached = cursor.plainKey.plain() && gDim <= kCachedOrderMax;
        cursor.state = cached ? plainStateOf(std::uint64_t(cursor.key)) : findPackedKey(cursor.key);
        if (cursor.state == 0)
            cursor.state = addPackedKey(cursor.key);
        if (cursor.leadsTo && cursor.state <= kIndexMax)
            *cursor.leadsTo = std::uint16_t(cursor.state);
    }
    int c = FindString(ch);
    if (c == 0)
        c = AddString(ch);
    std::uint16_t *next = nullptr;
    const CountResult result = countTransition(cursor.state, c, &next);
    if (result != CountResult::Counted) {
        *stop = result;
        return false;
    }
    cursor.key = nextPackedKey(cursor.key, ch);
    cursor.leadsTo = cursor.plainKey.step(ch, gDim) ? next : nullptr;
    cursor.state = cursor.leadsTo ? *cursor.leadsTo : 0;
    return true;
}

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

qsizetype ModelStore::learnRun(const QChar *chars, qsizetype n, LearnCursor &cursor, CountResult *stop, bool *stopped)
{
    // How much may be planned, and whether the run may add states and kinds:
    // only when none of its counts can be refused, since what it adds comes
    // before its counts.
    qsizetype m = std::min(n, kRunMax);
    const qsizetype room = kCountMax - 1 - countBound_;
    qsizetype cellRoom = kRunMax;
    if (allocationLimit_ >= 0)
        cellRoom = std::max<qint64>(0, (allocationLimit_ - cellBytes()) / kBytesPerCell);
    const qsizetype needed = std::min(m, kRunMin);
    const bool mayAdd = room >= needed && cellRoom >= needed;
    if (mayAdd)
        m = std::min({m, qsizetype(room), cellRoom});

    forgetNextStatesOfAnotherOrder();
    std::uint64_t key = std::uint64_t(cursor.key);
    int state = cursor.state;
    try {
        stateCache_->make();
        // The first key's state, and with it the memory the last count asked
        // for.
        if (state == 0) {
            state = stateNotCached(key, mayAdd);
            if (state == 0)
                return 0;
            if (cursor.leadsTo && state <= kIndexMax)
                *cursor.leadsTo = std::uint16_t(state);
            cursor.state = state;
        }
        // The memory holds the state now; the pointer to it may not survive
        // the room made next.
        cursor.leadsTo = nullptr;
        // Room for the run's cells and the states it may add, so that
        // nothing grows while it counts.
        transitions_->reserve(std::size_t(m));
        const std::size_t rows = std::size_t(std::min<qsizetype>(stateCount() + (mayAdd ? m : 0), gStatueMax)) + 1;
        if (staCount_.size() < rows) {
            staCount_.resize(rows, 0);
            rows_.reset(); // made for fewer states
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
    rows_.reset();
    if (counted < planned) {
        *stopped = true;
        // The cursor stands before the refused character.
        PackedKey k = cursor.key;
        for (qsizetype j = 0; j < counted; ++j)
            k = nextPackedKey(k, chars[j]);
        cursor.key = k;
        cursor.state = TransitionTable::stateOf(plannedCells_[std::size_t(counted)]);
        return counted;
    }
    // The last transition remembers the state it leads to, or is told it by
    // the next lookup.
    TransitionTable::Entry *last = transitions_->find(plannedCells_[std::size_t(planned - 1)]);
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
qsizetype ModelStore::planRun(const QChar *chars, qsizetype m, int state, std::uint64_t *keyAt)
{
    const int shiftIn = kBitsPerChar * (gDim - 1);
    const auto advance = [shiftIn](std::uint64_t k, char16_t u) { return (k >> kBitsPerChar) | (std::uint64_t(u) << shiftIn); };
    const int *kinds = kindIndex_.data();
    const int statueMax = gStatueMax;
    const int stringMax = gStringMax;
    std::uint32_t *cells = plannedCells_.data();
    StateCache::View cache = stateCache_->view();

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
            if (u == kRecordEnd.unicode()) [[unlikely]]
                break;
            if (j > 0) {
                state = cache.find(key);
                if (state == 0) [[unlikely]] {
                    state = stateNotCached(key, kMayAdd);
                    cache = stateCache_->view(); // it may have grown
                }
            }
            if (state == 0 || state > statueMax) [[unlikely]]
                break;
            int c = kinds[u];
            if (c == 0 && kMayAdd && kindCount() < stringMax) [[unlikely]]
                c = AddString(QChar(u));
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

int ModelStore::stateNotCached(std::uint64_t key, bool mayAdd)
{
    const int state = plainStateOf(key);
    if (state != 0 || !mayAdd || stateCount() >= gStatueMax)
        return state;
    return addPackedKey(PackedKey(key));
}

// Counts the planned transitions in order. Unchecked, the plan guarantees
// that no count is refused; checked, every count is tested as
// countTransition() tests it, and the first one refused ends the run.
template <bool kChecked>
qsizetype ModelStore::countPlanned(qsizetype n, CountResult *stop)
{
    const std::uint32_t *cells = plannedCells_.data();
    const TransitionTable::View table = transitions_->view();
    std::int16_t *totals = staCount_.data();
    for (qsizetype j = 0; j < kFetchAhead && j < n; ++j)
        table.prefetchSlot(table.slotOf(cells[j]));
    std::size_t added = 0;
    int bound = countBound_;
    qsizetype j = 0;
    for (; j < n; ++j) {
        if (j + kFetchAhead < n)
            table.prefetchSlot(table.slotOf(cells[j + kFetchAhead]));
        const std::uint32_t cell = cells[j];
        std::int16_t &total = totals[TransitionTable::stateOf(cell)];
        TransitionTable::Entry *e;
        if constexpr (kChecked) {
            if (total >= kCountMax) {
                *stop = CountResult::CountLimit;
                break;
            }
            e = transitions_->find(cell);
            if (e) {
                if (e->count >= kCountMax) {
                    *stop = CountResult::CountLimit;
                    break;
                }
            } else {
                if (allocationLimit_ >= 0 && cellBytes() + qint64(added + 1) * kBytesPerCell > allocationLimit_) {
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
    transitions_->added(added);
    countBound_ = bound;
    return j;
}

QString ModelStore::invariantViolation() const
{
    QSet<QChar> kinds;
    for (QChar ch : stringList_) {
        if (kinds.contains(ch))
            return QStringLiteral("character %1 twice in the kinds list").arg(ch.unicode());
        kinds.insert(ch);
    }
    QSet<QString> keys;
    for (qsizetype p = 0; p + gDim < statueList_.size(); p += gDim + 1) {
        if (statueList_.at(p + gDim) != kRecordEnd)
            break; // a start record of another order: the rest is not aligned
        const QString key = statueList_.mid(p, gDim);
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
            if (cell.column <= previous || cell.column > gStringMax || cell.column > kindCount())
                return QStringLiteral("column %1 in state %2").arg(cell.column).arg(s);
            previous = cell.column;
            sum += cell.count;
        }
        if (sum != staCount_[s])
            return QStringLiteral("row %1 sums to %2, its count is %3").arg(s).arg(sum).arg(staCount_[s]);
        if (sum > 0 && (s == 0 || int(s) > gStatueMax || int(s) > stateCount()))
            return QStringLiteral("counts in state %1, outside the tables").arg(s);
    }
    if (qint64(rows().cells.size()) != qint64(transitions_->size()))
        return QStringLiteral("cells outside the rows of the counted states");
    return {};
}
