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

PackedKey packAt(const QChar *chars, int length)
{
    PackedKey key = 0;
    for (int i = length - 1; i >= 0; --i)
        key = (key << kBitsPerChar) | chars[i].unicode();
    return key;
}

} // namespace

// Every window of one length in the states list, mapped to the 1-based
// position of its first occurrence. A key of that length occurs in the list
// exactly where one of its windows does, so a lookup here gives the same
// position as a search of the text from its start, whatever the key holds
// (Chr(1) included) and however the records are laid out (a start record of
// another order included). A slot holds a 32-bit tag of the key's hash and
// the position; the key itself is read back from the list.
class ModelStore::WindowIndex {
public:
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
        for (; nextStart_ + length_ <= list.size(); ++nextStart_)
            insertIfAbsent(chars, packAt(chars + nextStart_, length_), int(nextStart_ + 1));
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

    // Doubles the table, reading the keys back from the list.
    void grow(const QChar *chars)
    {
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(std::max<std::size_t>(64, old.size() * 2), Slot{});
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

    int length_ = 0;
    qsizetype nextStart_ = 0;
    std::size_t used_ = 0;
    std::vector<Slot> slots_;
};

struct ModelStore::Row {
    std::int16_t total = 0;
    std::vector<Cell> cells;                 // ascending column
    mutable std::vector<std::int32_t> sums;  // running sums of cells, made when a walk needs them
    mutable bool sumsValid = false;
};

ModelStore::ModelStore()
    : kindIndex_(65536, 0)
    , windows_(std::make_unique<WindowIndex>())
{
    resetLists();
}

ModelStore::~ModelStore() = default;

int ModelStore::gTrans(int s, int c) const
{
    const std::vector<Cell> &cells = rowCells(s);
    if (c < 1 || c > gStringMax)
        return 0;
    const auto it = std::lower_bound(cells.begin(), cells.end(), c,
                                     [](const Cell &cell, int column) { return cell.column < column; });
    return (it != cells.end() && it->column == c) ? it->count : 0;
}

int ModelStore::gStaCount(int s) const
{
    if (!tablesMade_ || s < 1 || s > gStatueMax || std::size_t(s) >= rows_.size())
        return 0;
    return rows_[std::size_t(s)].total;
}

const std::vector<ModelStore::Cell> &ModelStore::rowCells(int s) const
{
    static const std::vector<Cell> none;
    if (!tablesMade_ || s < 1 || s > gStatueMax || std::size_t(s) >= rows_.size())
        return none;
    return rows_[std::size_t(s)].cells;
}

int ModelStore::FindStatue(const QString &key) const
{
    if (key.isEmpty() || key.size() > kMaxPackedLength) {
        const qsizetype p = statueList_.indexOf(key) + 1; // a search for the empty text gives 1
        return p == 0 ? 0 : int((p + gDim) / (gDim + 1));
    }
    if (windows_->length() != key.size())
        windows_->rebuild(statueList_, int(key.size()));
    const int p = windows_->find(statueList_, packAt(key.constData(), int(key.size())));
    return p == 0 ? 0 : (p + gDim) / (gDim + 1);
}

int ModelStore::AddStatue(const QString &key)
{
    statueList_ += key;
    statueList_ += kRecordEnd;
    windows_->extend(statueList_);
    return stateCount();
}

int ModelStore::FindString(QChar ch) const
{
    return kindIndex_[ch.unicode()];
}

int ModelStore::AddString(QChar ch)
{
    stringList_ += ch;
    int &index = kindIndex_[ch.unicode()];
    if (index == 0)
        index = int(stringList_.size());
    return int(stringList_.size());
}

ModelStore::Row *ModelStore::rowFor(int s)
{
    if (std::size_t(s) >= rows_.size())
        rows_.resize(std::size_t(s) + 1);
    return &rows_[std::size_t(s)];
}

ModelStore::CountResult ModelStore::CountTransition(int s, int c)
{
    if (!tablesMade_ || s < 1 || c < 1 || s > gStatueMax || c > gStringMax)
        return CountResult::LimitOverrun;
    try {
        Row *row = rowFor(s);
        if (row->total >= kCountMax)
            return CountResult::CountLimit;
        auto it = std::lower_bound(row->cells.begin(), row->cells.end(), c,
                                   [](const Cell &cell, int column) { return cell.column < column; });
        if (it != row->cells.end() && it->column == c) {
            if (it->count >= kCountMax)
                return CountResult::CountLimit;
            ++it->count;
        } else {
            if (allocationLimit_ >= 0 && (cells_ + 1) * qint64(sizeof(Cell)) > allocationLimit_)
                return CountResult::OutOfMemory;
            row->cells.insert(it, Cell{std::uint16_t(c), 1});
            ++cells_;
        }
        ++row->total;
        row->sumsValid = false;
        return CountResult::Counted;
    } catch (const std::bad_alloc &) {
        return CountResult::OutOfMemory;
    }
}

int ModelStore::pickColumn(int s, int drawn) const
{
    if (drawn < 1 || drawn > gStaCount(s))
        return 0;
    const Row &row = rows_[std::size_t(s)];
    if (!row.sumsValid) {
        row.sums.resize(row.cells.size());
        std::int32_t sum = 0;
        for (std::size_t i = 0; i < row.cells.size(); ++i)
            row.sums[i] = (sum += row.cells[i].count);
        row.sumsValid = true;
    }
    const auto it = std::lower_bound(row.sums.begin(), row.sums.end(), drawn);
    return row.cells[std::size_t(it - row.sums.begin())].column;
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
    return cells_ * qint64(sizeof(Cell));
}

ModelStore::TableResult ModelStore::InitTable()
{
    rows_.clear();
    rows_.shrink_to_fit();
    cells_ = 0;
    tablesMade_ = false;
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
    windows_->reset();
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

PackedKey ModelStore::nextPackedKey(PackedKey key, QChar ch) const
{
    return (key >> kBitsPerChar) | (PackedKey(ch.unicode()) << (kBitsPerChar * (gDim - 1)));
}

int ModelStore::findStatue(PackedKey key) const
{
    if (windows_->length() != gDim)
        windows_->rebuild(statueList_, gDim);
    const int p = windows_->find(statueList_, key);
    return p == 0 ? 0 : (p + gDim) / (gDim + 1);
}

int ModelStore::addStatue(PackedKey key)
{
    return AddStatue(unpackKey(key));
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
    for (std::size_t s = 0; s < rows_.size(); ++s) {
        const Row &row = rows_[s];
        qint64 sum = 0;
        int previous = 0;
        for (const Cell &cell : row.cells) {
            if (cell.count <= 0 || cell.count > kCountMax)
                return QStringLiteral("count %1 in state %2").arg(cell.count).arg(s);
            if (cell.column <= previous || cell.column > gStringMax || cell.column > kindCount())
                return QStringLiteral("column %1 in state %2").arg(cell.column).arg(s);
            previous = cell.column;
            sum += cell.count;
        }
        if (sum != row.total)
            return QStringLiteral("row %1 sums to %2, its count is %3").arg(s).arg(sum).arg(row.total);
        if (sum > 0 && (s == 0 || int(s) > gStatueMax || int(s) > stateCount()))
            return QStringLiteral("counts in state %1, outside the tables").arg(s);
    }
    return {};
}
