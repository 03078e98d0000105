#include "model/modelfile.h"

#include "common/filefields.h"
#include "common/messages.h"
#include "common/textfile.h"
#include "model/modelstore.h"

#include <QFile>
#include <QtEndian>


#include <algorithm>
#include <limits>
#include <new>

namespace {

// The characters of the lists and texts are UTF-16 code units, two bytes each.
constexpr quint32 kUnitUtf16 = 1;
constexpr quint32 kFlagClipRead = 1;
constexpr int kOrderMin = 1;
constexpr int kOrderMax = 8;
constexpr quint32 kLimitMin = ModelStore::kLimitLowest;
constexpr quint32 kLimitMax = ModelStore::kLimitHighest;
constexpr quint32 kCountMax = ModelStore::kCountMax;
constexpr qsizetype kUnitBytes = 2;
constexpr qsizetype kCellBytes = 8;
constexpr qsizetype kRowHeadBytes = 12;
constexpr qsizetype kCrcBytes = 4;
// magic, version, unit, order, start order, two limits, total (8 bytes),
// sources read, flags.
constexpr qsizetype kHeaderBytes = 8 + 4 * 6 + 8 + 4 * 2;
// The five list lengths.
constexpr qsizetype kSmallestFile = kHeaderBytes + 5 * 4 + kCrcBytes;
// A kinds list holds no character twice, so no more than there are code units.
constexpr quint32 kUnitValues = 0x10000;
// A stream is read at most this many bytes at a time.
constexpr qint64 kReadPiece = qint64(1) << 20;
// Progress is told every so many cells or bytes.
constexpr qint64 kProgressStep = qint64(1) << 16;

// Tells a reporter of the work done at most once every kProgressStep
// units; false once the user asked to stop.
class Progress {
public:
    Progress(ProgressReporter *reporter, qint64 total) : reporter_(reporter), total_(std::max<qint64>(total, 1))
    {
        if (reporter_)
            reporter_->started();
    }

    bool at(qint64 done)
    {
        done += offset_;
        if (!reporter_ || done < next_)
            return true;
        next_ = done + kProgressStep;
        reporter_->setPercent(int(done * 100 / total_));
        reporter_->processEvents();
        const bool stop = reporter_->cancelRequested();
        return !stop || !stoppable_;
    }

    // From here on the work done is counted from `offset`, and the work can
    // no longer be stopped.
    void finalPart(qint64 offset)
    {
        offset_ = offset;
        next_ = offset + kProgressStep;
        stoppable_ = false;
    }

private:
    ProgressReporter *reporter_;
    qint64 total_;
    qint64 next_ = kProgressStep;
    qint64 offset_ = 0;
    bool stoppable_ = true;
};

class Writer {
public:
    explicit Writer(qsizetype size) { bytes_.reserve(size); }

    void u32(quint32 v) { appendU32(bytes_, v); }
    void u64(quint64 v) { appendU64(bytes_, v); }
    void units(QStringView text)
    {
        if (text.isEmpty())
            return; // an empty text's data may be null
        const qsizetype at = bytes_.size();
        bytes_.resize(at + text.size() * kUnitBytes);
        qToLittleEndian<char16_t>(text.utf16(), text.size(), bytes_.data() + at);
    }
    void text(QStringView text)
    {
        u32(quint32(text.size()));
        units(text);
    }
    void raw(QByteArrayView b) { bytes_.append(b); }
    QByteArray &bytes() { return bytes_; }

private:
    QByteArray bytes_;
};

// Reads fields from the bytes, never past their end: a read that would
// fails and leaves the value 0.
class Reader {
public:
    explicit Reader(QByteArrayView bytes) : bytes_(bytes) {}

    qsizetype position() const { return position_; }
    qsizetype left() const { return bytes_.size() - position_; }

    bool u32(quint32 *v)
    {
        *v = 0;
        if (left() < 4)
            return false;
        const auto *p = reinterpret_cast<const uchar *>(bytes_.data() + position_);
        *v = u32At(p);
        position_ += 4;
        return true;
    }
    bool u64(quint64 *v)
    {
        quint32 lo = 0;
        quint32 hi = 0;
        if (left() < 8)
            return false;
        u32(&lo);
        u32(&hi);
        *v = quint64(hi) << 32 | lo;
        return true;
    }
    // `count` units into `*text`; false when they pass the end, before
    // anything is taken.
    bool units(quint32 count, QString *text)
    {
        if (qint64(count) * kUnitBytes > left())
            return false;
        text->resize(qsizetype(count));
        qFromLittleEndian<char16_t>(bytes_.data() + position_, qsizetype(count), text->data());
        position_ += qsizetype(count) * kUnitBytes;
        return true;
    }
    bool skip(qint64 bytes)
    {
        if (bytes > left())
            return false;
        position_ += qsizetype(bytes);
        return true;
    }

private:
    QByteArrayView bytes_;
    qsizetype position_ = 0;
};

ModelFileFault fault(ModelFileFault::Kind kind, qint64 value = 0, const QString &detail = QString())
{
    ModelFileFault f;
    f.kind = kind;
    f.value = value;
    f.detail = detail;
    return f;
}

ModelFileFault malformed(const QString &detail)
{
    return fault(ModelFileFault::Kind::Malformed, 0, detail);
}

ModelFileFault lengthPastEnd(quint32 length)
{
    return fault(ModelFileFault::Kind::LengthPastEnd, length);
}

// The fixed fields after the magic.
struct Header {
    quint32 version = 0;
    quint32 unit = 0;
    quint32 order = 0;
    quint32 startOrder = 0;
    quint32 statesLimit = 0;
    quint32 kindsLimit = 0;
    quint64 total = 0;
    quint32 readCount = 0;
    quint32 flags = 0;
};

Header readHeader(Reader &in)
{
    Header h;
    in.skip(kModelFileMagic.size());
    in.u32(&h.version);
    in.u32(&h.unit);
    in.u32(&h.order);
    in.u32(&h.startOrder);
    in.u32(&h.statesLimit);
    in.u32(&h.kindsLimit);
    in.u64(&h.total);
    in.u32(&h.readCount);
    in.u32(&h.flags);
    return h;
}

// The fault of the first bytes of a file, as far as they go: the magic,
// whole or begun, and the version. None once both are sound.
ModelFileFault openingFault(QByteArrayView bytes)
{
    using Kind = ModelFileFault::Kind;
    if (bytes.startsWith(kindedModelMagic())) {
        const quint32 kind = modelFileKind(bytes);
        if (bytes.size() < kindedModelMagic().size() + 4)
            return fault(Kind::CutShort);
        return fault(kind == kModelFileKindWide ? Kind::OtherKind : Kind::UnknownKind, kind);
    }
    if (bytes.size() < kModelFileMagic.size() || bytes.first(kModelFileMagic.size()) != kModelFileMagic) {
        const bool begun = !bytes.isEmpty() && kModelFileMagic.first(std::min(bytes.size(), kModelFileMagic.size())) == bytes;
        return fault(begun ? Kind::CutShort : Kind::NotOurs);
    }
    Reader in(bytes);
    in.skip(kModelFileMagic.size());
    quint32 version = 0;
    if (!in.u32(&version))
        return fault(Kind::CutShort);
    if (version > kModelFileVersion)
        return fault(Kind::NewerVersion, version);
    if (version == 0)
        return malformed(Messages::kModelNoVersion);
    return {};
}

// The fault of the header's fields, each against its range; a model of no
// source is refused too, as neither program saves one.
ModelFileFault headerFault(const Header &h)
{
    using Kind = ModelFileFault::Kind;
    if (h.unit != kUnitUtf16)
        return malformed(Messages::kModelUnknownUnit);
    if (h.order < kOrderMin || h.order > kOrderMax)
        return fault(Kind::BadOrder, h.order);
    if (h.startOrder < kOrderMin || h.startOrder > kOrderMax)
        return fault(Kind::BadOrder, h.startOrder);
    if (h.kindsLimit < kLimitMin || h.kindsLimit > kLimitMax)
        return fault(Kind::BadKindsLimit, h.kindsLimit);
    if (h.statesLimit < kLimitMin || h.statesLimit > kLimitMax)
        return fault(Kind::BadStatesLimit, h.statesLimit);
    if (h.total > quint64(std::numeric_limits<qint64>::max()) || h.readCount > quint32(std::numeric_limits<int>::max()))
        return malformed(Messages::kModelBadCounter);
    if ((h.flags & ~kFlagClipRead) != 0)
        return malformed(Messages::kModelUnknownFlags);
    if (h.readCount == 0)
        return fault(Kind::NoSource);
    return {};
}

// Whether a list of `texts` texts agrees with the number of sources: the
// source list holds two entries a source, the kept texts one.
bool textsAgree(quint32 texts, int list, const Header &h)
{
    return qint64(texts) == (list == 0 ? 2 : 1) * qint64(h.readCount);
}

// Whether the lists that the lengths announce fit in the file before its
// CRC, read as lengths alone: tells a file cut short from one damaged.
bool structureFits(QByteArrayView bytes)
{
    Reader in(bytes.first(bytes.size() - kCrcBytes));
    const Header h = readHeader(in);
    if (h.order < kOrderMin || h.order > kOrderMax)
        return true; // nothing more can be told
    quint32 n = 0;
    if (!in.u32(&n) || !in.skip(qint64(n) * kUnitBytes))
        return false;
    if (!in.u32(&n) || !in.skip(qint64(n) * h.order * kUnitBytes))
        return false;
    quint32 rows = 0;
    if (!in.u32(&rows))
        return false;
    for (quint32 r = 0; r < rows; ++r) {
        quint32 cells = 0;
        if (!in.skip(8) || !in.u32(&cells) || !in.skip(qint64(cells) * kCellBytes))
            return false;
    }
    for (int list = 0; list < 2; ++list) {
        quint32 texts = 0;
        if (!in.u32(&texts))
            return false;
        for (quint32 t = 0; t < texts; ++t) {
            if (!in.u32(&n) || !in.skip(qint64(n) * kUnitBytes))
                return false;
        }
    }
    return true;
}

// Makes `store` empty with the file's order, limits and start record: the
// start record has the length of the order in force at the last reset,
// which the order may have changed since.
ModelFileFault shapeStore(ModelStore &store, const Header &h)
{
    using Result = ModelStore::TableResult;
    if (store.setOrderAndLimits(int(h.startOrder), int(h.statesLimit), int(h.kindsLimit)) == Result::OutOfMemory
        || store.InitSource() == Result::OutOfMemory
        || (h.order != h.startOrder
            && store.setOrderAndLimits(int(h.order), int(h.statesLimit), int(h.kindsLimit)) == Result::OutOfMemory))
        return fault(ModelFileFault::Kind::OutOfMemory);
    return {};
}

// Reads list `list` of texts (0: the entries, 1: the kept texts) into
// `*texts`; with none given, checks their lengths only.
ModelFileFault readTexts(Reader &in, const Header &h, int list, QStringList *texts, Progress &progress)
{
    quint32 count = 0;
    if (!in.u32(&count))
        return fault(ModelFileFault::Kind::CutShort);
    if (!textsAgree(count, list, h))
        return malformed(Messages::kModelListsDisagree);
    if (qint64(count) * 4 > in.left())
        return lengthPastEnd(count);
    if (texts)
        texts->reserve(qsizetype(count));
    for (quint32 i = 0; i < count; ++i) {
        quint32 length = 0;
        QString text;
        if (!in.u32(&length))
            return fault(ModelFileFault::Kind::CutShort);
        if (texts ? !in.units(length, &text) : !in.skip(qint64(length) * kUnitBytes))
            return lengthPastEnd(length);
        if (texts)
            texts->append(text);
        if (!progress.at(in.position()))
            return fault(ModelFileFault::Kind::Cancelled);
    }
    return {};
}

// Checks that no key of the `count` keys at `in` is found, as learning
// would search it, in the states list made before it; `in` ends after them.
// A key without Chr(1) can only be found as an earlier key or inside the
// start record (when it is all line feeds and no longer than it), so those
// are compared as numbers; when any key holds Chr(1), every key is looked
// up in `store`'s list, built as the file's.
ModelFileFault checkKeys(Reader &in, const Header &h, quint32 count, ModelStore &store, Progress &progress)
{
    const Reader start = in;
    const int order = int(h.order);
    // The keys seen, by open addressing; a slot of 0 is empty (no key of
    // N >= 1 characters without Chr(1) packs to 0 but N NULs, kept aside).
    std::size_t capacity = 16;
    while (capacity < std::size_t(count) * 2)
        capacity *= 2;
    std::vector<PackedKey> seen(capacity, PackedKey(0));
    bool nulsSeen = false;
    bool withRecordEnd = false;
    qint64 firstFound = std::numeric_limits<qint64>::max();
    QString key;
    const PackedKey lineFeeds = packedkey::packAt(QString(order, ModelStore::kLineFeed).constData(), order);
    for (quint32 r = 0; r < count && !withRecordEnd && firstFound == std::numeric_limits<qint64>::max(); ++r) {
        in.units(h.order, &key);
        withRecordEnd = key.contains(ModelStore::kRecordEnd);
        const PackedKey packed = packedkey::packAt(key.constData(), order);
        bool found = packed == lineFeeds && h.order <= h.startOrder;
        if (packed == 0) {
            found = found || nulsSeen;
            nulsSeen = true;
        } else {
            const auto lo = std::uint64_t(packed);
            const auto hi = std::uint64_t(packed >> 64);
            std::size_t i = std::size_t(((lo ^ (hi * 0x9E3779B97F4A7C15ull)) * 0xBF58476D1CE4E5B9ull) >> 20) & (capacity - 1);
            while (seen[i] != 0 && seen[i] != packed)
                i = (i + 1) & (capacity - 1);
            found = found || seen[i] == packed;
            seen[i] = packed;
        }
        if (found)
            firstFound = r;
    }
    if (withRecordEnd) {
        in = start;
        for (quint32 r = 0; r < count; ++r) {
            in.units(h.order, &key);
            if (store.FindStatue(key) != 0)
                return fault(ModelFileFault::Kind::StateTwice, qint64(r) + 2);
            store.AddStatue(key);
            if (!progress.at(in.position()))
                return fault(ModelFileFault::Kind::Cancelled);
        }
        return {};
    }
    if (firstFound != std::numeric_limits<qint64>::max())
        return fault(ModelFileFault::Kind::StateTwice, firstFound + 2);
    if (!progress.at(in.position()))
        return fault(ModelFileFault::Kind::Cancelled);
    return {};
}

// How a pass over the content treats the counts.
enum class Pass {
    Check, // checks them, and that the cells fit the allocation limit
    Take,  // adds them to the store too
};

// Reads the lists, the counts and the texts after the header into `store`,
// shaped for the file, checking each against what the model must hold
// before it is taken. The lists are built as learning builds them, so that
// a key twice is found as learning finds a key it knows.
ModelFileFault readContent(Reader &in, const Header &h, ModelStore &store, ModelFileSources &sources, Progress &progress,
                           Pass pass, qint64 *cellCount)
{
    using Kind = ModelFileFault::Kind;
    quint32 count = 0;

    // The kinds list, the line feed first.
    if (!in.u32(&count))
        return fault(Kind::CutShort);
    if (count > kUnitValues)
        return malformed(Messages::kModelTooManyKinds);
    QString kinds;
    if (!in.units(count, &kinds))
        return lengthPastEnd(count);
    if (kinds.isEmpty() || kinds.front() != ModelStore::kLineFeed)
        return malformed(Messages::kModelNoLineFeed);
    for (qsizetype i = 1; i < kinds.size(); ++i) {
        if (store.FindString(kinds.at(i)) != 0)
            return fault(Kind::KindTwice, i + 1);
        store.AddString(kinds.at(i));
    }

    // The states after the start record. Learning adds a state only when a
    // search of the list does not find its key; the first pass checks that
    // of every key, the second adds them.
    if (!in.u32(&count))
        return fault(Kind::CutShort);
    if (qint64(count) * h.order * kUnitBytes > in.left())
        return lengthPastEnd(count);
    const qint64 stateCount = (qint64(h.startOrder) + 1 + qint64(count) * (h.order + 1)) / (h.order + 1);
    if (pass == Pass::Check) {
        if (ModelFileFault f = checkKeys(in, h, count, store, progress); f.kind != Kind::None)
            return f;
    } else {
        QString key;
        for (quint32 r = 0; r < count; ++r) {
            in.units(h.order, &key);
            store.AddStatue(key);
            progress.at(in.position());
        }
    }

    // The counted rows, in ascending order of state and column.
    quint32 rows = 0;
    if (!in.u32(&rows))
        return fault(Kind::CutShort);
    if (qint64(rows) * kRowHeadBytes > in.left())
        return lengthPastEnd(rows);
    // The rows are of distinct states within the limit, in ascending order.
    if (rows > h.statesLimit)
        return fault(Kind::IndexOutside, rows);
    const qint64 lastState = std::min<qint64>(stateCount, store.gStatueMax);
    const qint64 lastColumn = std::min<qint64>(store.kindCount(), store.gStringMax);
    // The first pass counted the cells; the second makes room for them at once.
    if (pass == Pass::Take && !store.reserveCounts(std::size_t(*cellCount), int(lastState)))
        return fault(Kind::OutOfMemory);
    qint64 previousState = 0;
    qint64 cellsTaken = 0;
    // The second pass restores the counts a batch at a time.
    constexpr std::size_t kSavedBatch = 1 << 16;
    std::vector<ModelStore::SavedCount> saved;
    if (pass == Pass::Take)
        saved.reserve(std::min<std::size_t>(kSavedBatch + 0xFFFF, std::size_t(*cellCount)));
    for (quint32 r = 0; r < rows; ++r) {
        quint32 state = 0;
        quint32 total = 0;
        quint32 cells = 0;
        if (!in.u32(&state) || !in.u32(&total) || !in.u32(&cells))
            return fault(Kind::CutShort);
        if (state < 1 || state > lastState)
            return fault(Kind::IndexOutside, state);
        if (state <= previousState)
            return malformed(Messages::kModelRowsOutOfOrder);
        previousState = state;
        if (total > kCountMax)
            return fault(Kind::CountTooLarge, total);
        if (cells == 0)
            return fault(Kind::RowSum, state);
        if (cells > lastColumn)
            return fault(Kind::IndexOutside, cells);
        if (qint64(cells) * kCellBytes > in.left())
            return lengthPastEnd(cells);
        qint64 sum = 0;
        qint64 previousColumn = 0;
        for (quint32 i = 0; i < cells; ++i) {
            quint32 column = 0;
            quint32 times = 0;
            in.u32(&column);
            in.u32(&times);
            if (column < 1 || column > lastColumn)
                return fault(Kind::IndexOutside, column);
            if (column <= previousColumn)
                return malformed(Messages::kModelColumnsOutOfOrder);
            previousColumn = column;
            if (times > kCountMax)
                return fault(Kind::CountTooLarge, times);
            if (times == 0)
                return malformed(Messages::kModelZeroCount);
            sum += times;
            if (sum > total)
                return fault(Kind::RowSum, state);
            if (pass == Pass::Take)
                saved.push_back({quint32(state) << 16 | column, std::int16_t(times)});
        }
        cellsTaken += cells;
        if (store.allocationLimit() != ModelStore::kNoAllocationLimit
            && cellsTaken * ModelStore::kBytesPerCell > store.allocationLimit())
            return fault(Kind::OutOfMemory);
        if (sum != total)
            return fault(Kind::RowSum, state);
        if (saved.size() >= kSavedBatch || r + 1 == rows) {
            store.restoreCounts(saved.data(), saved.size());
            saved.clear();
        }
        if (!progress.at(in.position()))
            return fault(Kind::Cancelled);
    }

    // The texts are only checked in the first pass.
    const bool take = pass == Pass::Take;
    if (ModelFileFault f = readTexts(in, h, 0, take ? &sources.entries : nullptr, progress); f.kind != Kind::None)
        return f;
    QStringList kept;
    if (ModelFileFault f = readTexts(in, h, 1, take ? &kept : nullptr, progress); f.kind != Kind::None)
        return f;
    if (in.left() != kCrcBytes)
        return malformed(Messages::kModelTrailingBytes);
    *cellCount = cellsTaken;
    for (const QString &text : std::as_const(kept))
        store.keptText().addSource(text);
    store.gTotal = qint64(h.total);
    store.gReadCount = int(h.readCount);
    store.gClipRead = (h.flags & kFlagClipRead) != 0;
    return {};
}

// Takes bytes from a device onto the end of an array, never past the
// device's end when its size is known, and in pieces when it is not. What
// the reader has taken ends at position(); from a device of known size a
// little more may have been read ahead, no further than its end.
class DeviceInput {
public:
    DeviceInput(QIODevice &device, QByteArray &bytes) : device_(device), bytes_(bytes)
    {
        if (!device.isSequential() && device.size() > device.pos())
            sizeLeft_ = device.size() - device.pos();
    }

    qsizetype position() const { return position_; }

    // Takes up to `count` bytes: fewer where the input ends or a read fails.
    void takeUpTo(qint64 count)
    {
        fill(count);
        position_ += qsizetype(std::min<qint64>(count, bytes_.size() - position_));
    }
    // Takes exactly `count` bytes; false when the input ends first. A
    // known size that is too small is told without reading.
    bool take(qint64 count)
    {
        if (sizeLeft_ >= 0 && count > sizeLeft_ + (bytes_.size() - position_))
            return false;
        const qsizetype before = position_;
        takeUpTo(count);
        return position_ - before == count;
    }
    bool u32(quint32 *v)
    {
        *v = 0;
        if (!take(4))
            return false;
        Reader(QByteArrayView(bytes_).sliced(position_ - 4, 4)).u32(v);
        return true;
    }
    // Whether nothing follows what was taken; reads one byte at most, and
    // none when the size is known.
    bool atEnd()
    {
        if (bytes_.size() > position_)
            return false;
        if (sizeLeft_ >= 0)
            return sizeLeft_ == 0;
        char byte = 0;
        const qint64 n = device_.read(&byte, 1);
        failed_ = n < 0;
        return n <= 0;
    }
    bool failed() const { return failed_; }

private:
    // Reads until `count` bytes stand after position() or the input ends:
    // in pieces of at most kReadPiece from a stream, and from a device of
    // known size up to kReadPiece ahead, within its end.
    void fill(qint64 count)
    {
        qint64 missing = position_ + count - bytes_.size();
        while (missing > 0 && !ended_) {
            const qint64 piece = sizeLeft_ >= 0 ? std::min(std::max(missing, kReadAhead), sizeLeft_)
                                                : std::min(missing, kReadPiece);
            if (piece <= 0) {
                ended_ = true;
                break;
            }
            const qsizetype at = bytes_.size();
            // Grows by doubling, never past a known size.
            if (at + piece > bytes_.capacity()) {
                qint64 room = std::max<qint64>(2 * qint64(bytes_.capacity()), at + piece);
                if (sizeLeft_ >= 0)
                    room = std::min<qint64>(room, at + sizeLeft_);
                bytes_.reserve(qsizetype(room));
            }
            bytes_.resize(at + qsizetype(piece));
            const qint64 n = device_.read(bytes_.data() + at, piece);
            bytes_.resize(at + qsizetype(std::max<qint64>(n, 0)));
            if (n <= 0) {
                ended_ = true;
                failed_ = n < 0;
                break;
            }
            missing -= n;
            if (sizeLeft_ >= 0)
                sizeLeft_ = std::max<qint64>(sizeLeft_ - n, 0);
        }
    }

    // Read ahead from a device of known size, so that its small fields do
    // not each take a read.
    static constexpr qint64 kReadAhead = qint64(1) << 16;

    QIODevice &device_;
    QByteArray &bytes_;
    qint64 sizeLeft_ = -1; // -1: not known
    qsizetype position_ = 0;
    bool ended_ = false;
    bool failed_ = false;
};

// Takes the bytes of a model file from `device` into `bytes` in the order
// of the format: the header first, checked as the reader checks it, then
// each length and what it asks for, the lengths of the lists checked
// against the header and the limits, so that neither a file of another
// kind nor a stream without end is read further than the format allows.
// None when the file was taken whole, and nothing follows it.
ModelFileFault takeModelFile(QIODevice &device, QByteArray &bytes)
{
    using Kind = ModelFileFault::Kind;
    DeviceInput in(device, bytes);
    const auto ended = [&] {
        return in.failed() ? fault(Kind::OpenFailed, 0, device.errorString()) : fault(Kind::CutShort);
    };
    in.takeUpTo(kHeaderBytes);
    if (in.failed())
        return ended();
    const QByteArrayView head = QByteArrayView(bytes).first(in.position());
    if (ModelFileFault f = openingFault(head); f.kind != Kind::None)
        return f;
    if (head.size() < kHeaderBytes)
        return ended();
    Reader header(head);
    const Header h = readHeader(header);
    if (ModelFileFault f = headerFault(h); f.kind != Kind::None)
        return f;

    quint32 kinds = 0;
    if (!in.u32(&kinds))
        return ended();
    if (kinds > kUnitValues)
        return malformed(Messages::kModelTooManyKinds);
    quint32 keys = 0;
    if (!in.take(qint64(kinds) * kUnitBytes) || !in.u32(&keys) || !in.take(qint64(keys) * h.order * kUnitBytes))
        return ended();
    quint32 rows = 0;
    if (!in.u32(&rows))
        return ended();
    if (rows > h.statesLimit)
        return fault(Kind::IndexOutside, rows);
    for (quint32 r = 0; r < rows; ++r) {
        quint32 state = 0;
        quint32 total = 0;
        quint32 cells = 0;
        if (!in.u32(&state) || !in.u32(&total) || !in.u32(&cells))
            return ended();
        if (cells > std::min(kinds, h.kindsLimit))
            return fault(Kind::IndexOutside, cells);
        if (!in.take(qint64(cells) * kCellBytes))
            return ended();
    }
    for (int list = 0; list < 2; ++list) {
        quint32 texts = 0;
        if (!in.u32(&texts))
            return ended();
        if (!textsAgree(texts, list, h))
            return malformed(Messages::kModelListsDisagree);
        for (quint32 t = 0; t < texts; ++t) {
            quint32 length = 0;
            if (!in.u32(&length) || !in.take(qint64(length) * kUnitBytes))
                return ended();
        }
    }
    if (!in.take(kCrcBytes))
        return ended();
    if (!in.atEnd())
        return malformed(Messages::kModelTrailingBytes);
    if (in.failed())
        return ended();
    return {};
}

} // namespace

const QByteArrayView kModelFileMagic(kLimitedModelMagicBytes, sizeof kLimitedModelMagicBytes);

QString ModelFileFault::text(QString (*translate)(const QString &)) const
{
    using namespace Messages;
    const auto t = [translate](const QString &message) { return translate ? translate(message) : message; };
    const QString number = QString::number(value);
    const QString lowest = QString::number(ModelStore::kLimitLowest);
    const QString highest = QString::number(ModelStore::kLimitHighest);
    switch (kind) {
    case Kind::None:
        return QString();
    case Kind::OpenFailed:
        return detail;
    case Kind::NotOurs:
        return t(kModelNotOurs);
    case Kind::NewerVersion:
        return t(kModelNewer).arg(number);
    case Kind::CutShort:
        return t(kModelCutShort);
    case Kind::BadCrc:
        return t(kModelBadCrc);
    case Kind::BadOrder:
        return t(kModelBadOrder).arg(number);
    case Kind::BadKindsLimit:
        return t(kModelBadKindsLimit).arg(number, lowest, highest);
    case Kind::BadStatesLimit:
        return t(kModelBadStatesLimit).arg(number, lowest, highest);
    case Kind::StateTwice:
        return t(kModelStateTwice).arg(number);
    case Kind::KindTwice:
        return t(kModelKindTwice).arg(number);
    case Kind::RowSum:
        return t(kModelRowSum).arg(number);
    case Kind::CountTooLarge:
        return t(kModelCountTooLarge).arg(number, QString::number(ModelStore::kCountMax));
    case Kind::IndexOutside:
        return t(kModelIndexOutside).arg(number);
    case Kind::LengthPastEnd:
        return t(kModelLengthPastEnd).arg(number);
    case Kind::Malformed:
        return t(kModelMalformed).arg(t(detail));
    case Kind::NoSource:
        return t(kModelNoSource);
    case Kind::OutOfMemory:
        return t(kOutOfMemory);
    case Kind::Cancelled:
        return t(kModelCancelled);
    case Kind::OtherKind:
        return t(kModelOtherKind).arg(t(value == kModelFileKindWide ? kModelKindWide : kModelKindLimited));
    case Kind::UnknownKind:
        return t(kModelUnknownKind).arg(number);
    }
    return QString();
}

QByteArray encodeModelFile(const ModelStore &model, const ModelFileSources &sources, ProgressReporter *reporter)
{
    const int order = model.gDim;
    const QString &states = model.gStatueList();
    // The start record: the line feeds before the first Chr(1).
    const qsizetype startOrder = std::max<qsizetype>(states.indexOf(ModelStore::kRecordEnd), 0);
    const qsizetype records = std::max<qsizetype>(states.size() - startOrder - 1, 0) / (order + 1);
    const int lastState = std::min<int>(model.stateCount(), model.gStatueMax);

    qsizetype size = kSmallestFile + model.gStringList().size() * kUnitBytes + records * order * kUnitBytes;
    qint64 cells = 0;
    for (int s = 1; s <= lastState; ++s) {
        const ModelStore::CellSpan row = model.rowCells(s);
        if (!row.empty())
            size += kRowHeadBytes + qsizetype(row.size()) * kCellBytes;
        cells += qint64(row.size());
    }
    const KeptText &kept = model.keptText();
    for (const QString &text : sources.entries)
        size += 4 + text.size() * kUnitBytes;
    size += kept.sourceCount() * 4 + kept.size() * kUnitBytes;
    Progress progress(reporter, cells);

    Writer out(size);
    out.raw(kModelFileMagic);
    out.u32(kModelFileVersion);
    out.u32(kUnitUtf16);
    out.u32(quint32(order));
    out.u32(quint32(startOrder));
    out.u32(quint32(model.gStatueMax));
    out.u32(quint32(model.gStringMax));
    out.u64(quint64(std::max<qint64>(model.gTotal, 0)));
    out.u32(quint32(std::max(model.gReadCount, 0)));
    out.u32(model.gClipRead ? kFlagClipRead : 0);

    out.text(model.gStringList());
    out.u32(quint32(records));
    for (qsizetype r = 0; r < records; ++r)
        out.units(QStringView(states).sliced(startOrder + 1 + r * (order + 1), order));

    quint32 rows = 0;
    for (int s = 1; s <= lastState; ++s)
        rows += model.rowCells(s).empty() ? 0 : 1;
    out.u32(rows);
    qint64 done = 0;
    for (int s = 1; s <= lastState; ++s) {
        const ModelStore::CellSpan row = model.rowCells(s);
        if (row.empty())
            continue;
        out.u32(quint32(s));
        out.u32(quint32(model.gStaCount(s)));
        out.u32(quint32(row.size()));
        for (const ModelStore::Cell &cell : row) {
            out.u32(cell.column);
            out.u32(quint32(cell.count));
        }
        done += qint64(row.size());
        if (!progress.at(done))
            return QByteArray();
    }
    out.u32(quint32(sources.entries.size()));
    for (const QString &text : sources.entries)
        out.text(text);
    out.u32(quint32(kept.sourceCount()));
    for (int k = 0; k < kept.sourceCount(); ++k)
        out.text(kept.source(k));
    out.u32(crc32Of(out.bytes()));
    Q_ASSERT(out.bytes().size() == size);
    return std::move(out.bytes());
}

bool saveModelFile(const QString &path, const ModelStore &model, const ModelFileSources &sources, QString *error,
                   ProgressReporter *progress)
{
    if (error)
        error->clear();
    QByteArray bytes;
    try {
        bytes = encodeModelFile(model, sources, progress);
    } catch (const std::bad_alloc &) {
        if (error)
            *error = Messages::kOutOfMemory;
        return false;
    }
    if (bytes.isEmpty())
        return false;
    // A model file is only ever replaced whole.
    return writeFileBytes(path, bytes, error, InPlace::Refused);
}

ModelFileFault readModelFile(QByteArrayView bytes, ModelStore *model, ModelFileSources *sources,
                             ProgressReporter *reporter)
{
    using Kind = ModelFileFault::Kind;
    if (ModelFileFault f = openingFault(bytes); f.kind != Kind::None)
        return f;
    if (bytes.size() < kSmallestFile)
        return fault(Kind::CutShort);
    Reader crcIn(bytes.last(kCrcBytes));
    quint32 crc = 0;
    crcIn.u32(&crc);
    if (crc != crc32Of(bytes.first(bytes.size() - kCrcBytes)))
        return fault(structureFits(bytes) ? Kind::BadCrc : Kind::CutShort);

    Reader in(bytes);
    const Header h = readHeader(in);
    if (ModelFileFault f = headerFault(h); f.kind != Kind::None)
        return f;

    // First every check, on lists made aside; only then the model in memory
    // is made anew from the file, which can then fail only for want of
    // memory.
    const qsizetype contentStart = in.position();
    Progress progress(reporter, 2 * qint64(bytes.size()));
    qint64 cells = 0;
    try {
        ModelStore aside(model->allocationLimit());
        ModelFileSources read;
        if (ModelFileFault f = shapeStore(aside, h); f.kind != Kind::None)
            return f;
        if (ModelFileFault f = readContent(in, h, aside, read, progress, Pass::Check, &cells); f.kind != Kind::None)
            return f;
    } catch (const std::bad_alloc &) {
        return fault(Kind::OutOfMemory);
    }
    ModelFileFault taken;
    ModelFileSources read;
    try {
        in = Reader(bytes);
        in.skip(contentStart);
        progress.finalPart(bytes.size());
        taken = shapeStore(*model, h);
        if (taken.kind == Kind::None)
            taken = readContent(in, h, *model, read, progress, Pass::Take, &cells);
    } catch (const std::bad_alloc &) {
        taken = fault(Kind::OutOfMemory);
    }
    if (taken.kind != Kind::None) {
        model->InitSource();
        return taken;
    }
    *sources = std::move(read);
    return {};
}

ModelFileFault readModelFile(QIODevice &device, ModelStore *model, ModelFileSources *sources,
                             ProgressReporter *progress)
{
    QByteArray bytes;
    try {
        if (ModelFileFault f = takeModelFile(device, bytes); f.kind != ModelFileFault::Kind::None)
            return f;
    } catch (const std::bad_alloc &) {
        return fault(ModelFileFault::Kind::OutOfMemory);
    }
    return readModelFile(bytes, model, sources, progress);
}

ModelFileFault openModelFile(const QString &path, ModelStore *model, ModelFileSources *sources, ProgressReporter *progress)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fault(ModelFileFault::Kind::OpenFailed, 0, file.errorString());
    return readModelFile(file, model, sources, progress);
}

bool looksLikeModelFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray first = file.read(kModelFileMagic.size() + 4);
    return first.startsWith(kModelFileMagic) || modelFileKind(first) == kModelFileKindWide;
}
