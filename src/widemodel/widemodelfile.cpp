#include "widemodel/widemodelfile.h"

#include "common/filefields.h"
#include "common/messages.h"
#include "common/textfile.h"
#include "widemodel/memoryledger.h"
#include "widemodel/widemodel.h"
#include "widemodel/wideunits.h"

#include <QIODevice>
#include <QtEndian>


#include <algorithm>
#include <climits>
#include <limits>
#include <new>

namespace {

using Kind = WideModelFileFault::Kind;

// The parts of the file, in this order: the kinds, the states, the rows,
// the entries, (from version 2) the kept characters, and for a model of
// units other than characters the units; the header says how many there are.
constexpr quint32 kPartsOfVersion1 = 4;
constexpr quint32 kKeptPart = 4;
constexpr quint32 kUnitsPart = 5;
constexpr quint32 kPartsMax = 6;
// The flag of a model whose first sources' characters are not kept (it was
// read from a file of version 1, which keeps none).
constexpr quint32 kFlagKeptMissing = 1;
// The flag of a model of units other than characters (from version 2).
constexpr quint32 kFlagUnits = 2;

quint32 partsOf(quint32 version, quint32 flags)
{
    if (version == 1)
        return kPartsOfVersion1;
    return flags & kFlagUnits ? kPartsMax : kPartsMax - 1;
}
// magic, kind, version, order, flags, parts, total (u64), sources (u64),
// kinds, states, rows, cells (u64), entries.
constexpr qsizetype kHeaderBytes = 8 + 4 * 5 + 8 + 8 + 4 * 3 + 8 + 4;
constexpr qsizetype kCrcBytes = 4;
constexpr qsizetype kSmallestFile = kHeaderBytes + qsizetype(kPartsOfVersion1) * 8 + kCrcBytes;
// A stream is read at most this many bytes at a time.
constexpr qint64 kReadPiece = qint64(1) << 20;

WideModelFileFault fault(Kind kind, qint64 value = 0, const QString &detail = QString())
{
    WideModelFileFault f;
    f.kind = kind;
    f.value = value;
    f.detail = detail;
    return f;
}

WideModelFileFault malformed(const QString &detail)
{
    return fault(Kind::Malformed, 0, detail);
}

// An unsigned number in 7-bit groups, the lowest first, the top bit set on
// every byte but the last.
inline void putVar(QByteArray &out, quint64 v)
{
    char b[10];
    int n = 0;
    while (v >= 0x80) {
        b[n++] = char(v | 0x80);
        v >>= 7;
    }
    b[n++] = char(v);
    out.append(b, n);
}

// Reads the fields of bytes in memory, never past their end.
class Reader {
public:
    explicit Reader(QByteArrayView bytes) : data_(reinterpret_cast<const uchar *>(bytes.data())), size_(bytes.size()) {}

    qsizetype left() const { return size_ - at_; }
    quint32 u32()
    {
        if (left() < 4) {
            at_ = size_;
            return 0;
        }
        const uchar *p = data_ + at_;
        at_ += 4;
        return u32At(p);
    }
    quint64 u64()
    {
        const quint64 lo = u32();
        return lo | quint64(u32()) << 32;
    }
    // A number as putVar writes it: false past the end, beyond 64 bits, or
    // not in its shortest form (so that a file read is written back the same).
    bool var(quint64 *v)
    {
        quint64 value = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            if (at_ >= size_)
                return false;
            const uchar b = data_[at_++];
            if (shift == 63 && b > 1)
                return false;
            value |= quint64(b & 0x7F) << shift;
            if ((b & 0x80) == 0) {
                if (b == 0 && shift > 0)
                    return false;
                *v = value;
                return true;
            }
        }
        return false;
    }
    bool units(quint64 count, QString *text)
    {
        if (count > quint64(left()) / 2)
            return false;
        if (count == 0) {
            text->clear();
            return true;
        }
        text->resize(qsizetype(count));
        qFromLittleEndian<char16_t>(data_ + at_, qsizetype(count), text->data());
        at_ += qsizetype(count) * 2;
        return true;
    }

private:
    const uchar *data_;
    qsizetype size_;
    qsizetype at_ = 0;
};

struct Header {
    quint32 version = 0;
    quint32 kind = 0;
    quint32 order = 0;
    quint32 flags = 0;
    quint32 parts = 0;
    quint64 total = 0;
    quint64 sources = 0;
    quint32 kinds = 0;
    quint32 states = 0;
    quint32 rows = 0;
    quint64 cells = 0;
    quint32 entries = 0;
};

Header readHeader(QByteArrayView bytes)
{
    Reader in(bytes);
    for (int i = 0; i < 2; ++i)
        in.u32(); // the magic
    Header h;
    h.kind = in.u32();
    h.version = in.u32();
    h.order = in.u32();
    h.flags = in.u32();
    h.parts = in.u32();
    h.total = in.u64();
    h.sources = in.u64();
    h.kinds = in.u32();
    h.states = in.u32();
    h.rows = in.u32();
    h.cells = in.u64();
    h.entries = in.u32();
    return h;
}

// The fault of the first bytes, as far as they go: the magic, the kind and
// the version.
WideModelFileFault openingFault(QByteArrayView bytes)
{
    if (bytes.startsWith(limitedModelMagic()))
        return fault(Kind::OtherKind, kModelFileKindLimited);
    const QByteArrayView magic = kindedModelMagic();
    if (!bytes.startsWith(magic)) {
        const bool begun = !bytes.isEmpty() && (magic.startsWith(bytes) || limitedModelMagic().startsWith(bytes));
        return fault(begun ? Kind::CutShort : Kind::NotOurs);
    }
    if (bytes.size() < magic.size() + 4)
        return fault(Kind::CutShort);
    if (const quint32 kind = modelFileKind(bytes); kind != kModelFileKindWide)
        return fault(Kind::UnknownKind, kind);
    if (bytes.size() < magic.size() + 8)
        return fault(Kind::CutShort);
    const Header h = readHeader(bytes.first(magic.size() + 8));
    if (h.version == 0)
        return malformed(Messages::kModelNoVersion);
    if (h.version > kWideModelFileVersion)
        return fault(Kind::NewerVersion, h.version);
    return {};
}

// The bytes the lists of `h` take at the least in memory: what is refused
// beyond the memory bound before anything is taken for them.
qint64 leastMemory(const Header &h)
{
    const qint64 words = (qint64(h.order) + 2) / 3;
    return qint64(h.kinds) * 4 + qint64(h.states) * words * 8 + qint64(h.rows) * 4
           + qint64(std::min<quint64>(h.cells, quint64(1) << 58)) * 8;
}

// The fault of the header's fields.
WideModelFileFault headerFault(const Header &h, qint64 memoryBound)
{
    if (h.order < 1 || h.order > quint32(widekey::kOrderMax))
        return fault(Kind::BadOrder, h.order);
    if (h.flags & ~(kFlagKeptMissing | kFlagUnits) || (h.version == 1 && h.flags != 0))
        return malformed(Messages::kModelUnknownFlags);
    if (h.parts != partsOf(h.version, h.flags))
        return malformed(Messages::kModelPartsDisagree);
    if (h.kinds == 0 || h.kinds > WideKinds::kCodeEnd || h.states == 0 || h.states == WideModel::kNone
        || (h.rows != 0 && h.rows != h.states) || h.cells < h.rows || h.total > quint64(std::numeric_limits<qint64>::max()))
        return malformed(Messages::kModelPartsDisagree);
    if (leastMemory(h) > memoryBound)
        return fault(Kind::OutOfMemory);
    return {};
}

// The least bytes of each part that its counts need: a kind and a state
// take a byte at least, a cell two, an entry four (its length and a unit, or
// a length of one byte), the kept characters a byte (their sources).
qint64 leastPartBytes(const Header &h, quint32 part)
{
    switch (part) {
    case 4:
        return 1;
    case 0:
        return h.kinds;
    case 1:
        return qint64(h.states) - 1;
    case 2:
        return qint64(std::min<quint64>(h.cells, quint64(1) << 60)) * 2;
    case 3:
        return h.entries;
    default:
        // Two names, two numbers, the surfaces' count and the line end.
        return 7;
    }
}

QByteArray encodeKinds(const WideModel &model)
{
    QByteArray out;
    out.reserve(qsizetype(model.kindCount()) * 3);
    for (std::uint32_t k = 0; k < model.kindCount(); ++k)
        putVar(out, model.kinds().at(k));
    return out;
}

// Each state after the start state: 2 × kind + 1 when its key is the key
// before it moved on by that kind (a run of states first met one after
// another), else 2 × its first kind and then its other kinds.
QByteArray encodeStates(const WideModel &model)
{
    QByteArray out;
    const WideStates &states = model.states();
    const widekey::Shape &shape = states.shape();
    out.reserve(qsizetype(states.count()) * 2);
    std::uint64_t moved[widekey::kWordsMax] = {};
    for (std::uint32_t s = 1; s < states.count(); ++s) {
        const std::uint64_t *key = states.key(s);
        const std::uint64_t *before = states.key(s - 1);
        std::copy(before, before + shape.words, moved);
        const char32_t last = widekey::codeAt(key, shape, shape.order - 1);
        widekey::shiftInWords(moved, shape, last);
        if (std::equal(moved, moved + shape.words, key)) {
            putVar(out, 2 * quint64(model.kinds().find(last)) + 1);
            continue;
        }
        for (int i = 0; i < shape.order; ++i) {
            const quint64 kind = model.kinds().find(widekey::codeAt(key, shape, i));
            putVar(out, i == 0 ? 2 * kind : kind);
        }
    }
    return out;
}

// Each row: its cells, then each cell's kind after the one before less one
// (the first its kind) and its count less one.
QByteArray encodeRows(const WideModel &model)
{
    QByteArray out;
    const WideRows &rows = model.rows();
    out.reserve(qsizetype(rows.cellCount()) * 3 + qsizetype(rows.rowCount()));
    for (std::uint32_t s = 0; s < rows.rowCount(); ++s) {
        const std::uint64_t first = rows.start(s);
        const std::uint64_t end = rows.start(s + 1);
        putVar(out, end - first);
        quint64 next = 0;
        for (std::uint64_t i = first; i < end; ++i) {
            const WideCell &cell = rows.cells()[i];
            putVar(out, cell.kind - next);
            putVar(out, cell.count - 1);
            next = quint64(cell.kind) + 1;
        }
    }
    return out;
}

void putText(QByteArray &out, const QString &text)
{
    putVar(out, quint64(text.size()));
    const qsizetype at = out.size();
    out.resize(at + text.size() * 2);
    qToLittleEndian<char16_t>(text.utf16(), text.size(), out.data() + at);
}

QByteArray encodeEntries(const WideModelFileSources &sources)
{
    QByteArray out;
    for (const QString &text : sources.entries)
        putText(out, text);
    return out;
}

// The units: where they came from (the unit's name, the dictionary's name,
// version and words), then their count and each surface, in their order.
QByteArray encodeUnits(const WideUnits &units)
{
    QByteArray out;
    putText(out, units.origin().unit);
    putText(out, units.origin().dictionary);
    putVar(out, units.origin().version);
    putVar(out, units.origin().words);
    putVar(out, units.size());
    for (std::uint32_t n = 0; n < units.size(); ++n)
        putText(out, units.surface(WideUnits::codeOf(n)));
    return out;
}

// Reads the units' part into `*units`.
WideModelFileFault readUnits(QByteArrayView bytes, std::unique_ptr<WideUnits> *units, MemoryLedger &ledger)
{
    const WideModelFileFault disagree = malformed(Messages::kModelPartsDisagree);
    Reader in(bytes);
    WideUnits::Origin origin;
    quint64 v = 0;
    quint64 words = 0;
    if (!in.var(&v) || !in.units(v, &origin.unit) || !in.var(&v) || !in.units(v, &origin.dictionary)
        || !in.var(&v) || !in.var(&words) || v > 0xFFFFFFFFu || words > 0xFFFFFFFFu)
        return disagree;
    origin.version = std::uint32_t(v);
    origin.words = std::uint32_t(words);
    ledger.charge(qint64(origin.unit.size() + origin.dictionary.size()) * 2);
    quint64 count = 0;
    // A surface takes two bytes at the least.
    if (!in.var(&count) || count == 0 || count > WideUnits::kMax || count > quint64(in.left()) / 2)
        return disagree;
    auto made = std::make_unique<WideUnits>(origin);
    QString surface;
    for (quint64 n = 0; n < count; ++n) {
        if (!in.var(&v) || v == 0 || !in.units(v, &surface))
            return disagree;
        if (n == 0) {
            if (surface != QLatin1String("\n"))
                return disagree;
            continue;
        }
        if (made->find(surface) != WideUnits::kNone)
            return malformed(Messages::kModelNotWhole);
        const qint64 before = made->bytes();
        made->findOrAdd(surface);
        ledger.charge(made->bytes() - before);
    }
    if (in.left() != 0)
        return disagree;
    *units = std::move(made);
    return {};
}

// The kept characters: the sources (a var), each source's length in UTF-16
// units (a var each), then every source's units one after another.
QByteArray encodeKept(const KeptText &kept)
{
    QByteArray out;
    putVar(out, quint64(kept.sourceCount()));
    for (int k = 0; k < kept.sourceCount(); ++k)
        putVar(out, quint64(kept.source(k).size()));
    const qsizetype at = out.size();
    const int last = kept.sourceCount() - 1;
    const qsizetype closed = last >= 0 ? kept.sourceStart(last) + kept.source(last).size() : 0;
    const QStringView all = QStringView(kept.all()).first(closed);
    // An empty text's data may be null: nothing is copied from it.
    if (all.isEmpty())
        return out;
    out.resize(at + all.size() * 2);
    qToLittleEndian<char16_t>(all.utf16(), all.size(), out.data() + at);
    return out;
}

// Reads the parts that follow the header into `parts` and `sources`.
WideModelFileFault readParts(const Header &h, const QByteArrayView partBytes[kPartsMax], WideModel::Parts &parts,
                         WideModelFileSources &sources, MemoryLedger &ledger)
{
    const WideModelFileFault badNumber = malformed(Messages::kModelBadNumber);
    const WideModelFileFault disagree = malformed(Messages::kModelPartsDisagree);
    quint64 v = 0;

    Reader kinds(partBytes[0]);
    ledger.resize(parts.kinds, h.kinds);
    for (quint32 k = 0; k < h.kinds; ++k) {
        if (!kinds.var(&v))
            return disagree;
        if (v >= WideKinds::kCodeEnd)
            return badNumber;
        parts.kinds[k] = char32_t(v);
    }
    if (kinds.left() != 0)
        return disagree;
    if (parts.kinds[0] != widekey::kLineFeed)
        return malformed(Messages::kModelNoLineFeed);

    const widekey::Shape shape(int(h.order));
    const std::size_t words = std::size_t(shape.words);
    Reader states(partBytes[1]);
    ledger.resize(parts.keys, std::size_t(h.states) * words);
    for (int i = 0; i < shape.order; ++i)
        widekey::shiftInWords(parts.keys.data(), shape, widekey::kLineFeed);
    for (std::size_t s = 1; s < h.states; ++s) {
        std::uint64_t *key = parts.keys.data() + s * words;
        const std::uint64_t *before = key - words;
        if (!states.var(&v))
            return disagree;
        if ((v >> 1) >= h.kinds)
            return fault(Kind::IndexOutside, qint64(v >> 1));
        std::copy(before, before + words, key);
        widekey::shiftInWords(key, shape, parts.kinds[std::size_t(v >> 1)]);
        if (v & 1)
            continue;
        for (int i = 1; i < shape.order; ++i) {
            if (!states.var(&v))
                return disagree;
            if (v >= h.kinds)
                return fault(Kind::IndexOutside, qint64(v));
            widekey::shiftInWords(key, shape, parts.kinds[std::size_t(v)]);
        }
        // The shortest form: a key that is the one before moved on is
        // written as such.
        std::uint64_t moved[widekey::kWordsMax] = {};
        std::copy(before, before + words, moved);
        widekey::shiftInWords(moved, shape, widekey::codeAt(key, shape, shape.order - 1));
        if (std::equal(moved, moved + words, key))
            return badNumber;
    }
    if (states.left() != 0)
        return disagree;

    Reader rows(partBytes[2]);
    ledger.resize(parts.rowLengths, h.rows);
    ledger.reserve(parts.cells, std::size_t(h.cells));
    parts.cells.resize(std::size_t(h.cells));
    std::uint64_t cell = 0;
    for (quint32 s = 0; s < h.rows; ++s) {
        if (!rows.var(&v))
            return disagree;
        if (v > h.kinds || v > h.cells - cell)
            return disagree;
        parts.rowLengths[s] = std::uint32_t(v);
        const std::uint64_t end = cell + v;
        quint64 next = 0;
        for (; cell < end; ++cell) {
            quint64 count = 0;
            if (!rows.var(&v) || !rows.var(&count))
                return disagree;
            if (v >= h.kinds - next)
                return fault(Kind::IndexOutside, qint64(std::min<quint64>(v + next, quint64(WideModel::kNone))));
            if (count >= WideModel::kCountMax)
                return fault(Kind::CountTooLarge, qint64(count + 1));
            parts.cells[cell] = WideCell{std::uint32_t(next + v), std::uint32_t(count + 1)};
            next += v + 1;
        }
    }
    if (cell != h.cells || rows.left() != 0)
        return disagree;

    Reader entries(partBytes[3]);
    ledger.charge(qint64(h.entries) * qint64(sizeof(QString)));
    sources.entries.reserve(qsizetype(h.entries));
    for (quint32 e = 0; e < h.entries; ++e) {
        QString text;
        if (!entries.var(&v) || !entries.units(v, &text))
            return disagree;
        ledger.charge(text.size() * 2);
        sources.entries.append(text);
    }
    if (entries.left() != 0)
        return disagree;

    parts.keptMissing = h.version == 1 || (h.flags & kFlagKeptMissing) != 0;
    if (h.parts == kPartsOfVersion1) {
        // Every source listed is numbered in the kept text, with no
        // character, so that the sources learned later keep their numbers.
        const qsizetype listed = sources.entries.size() / 2;
        ledger.charge(qint64(listed) * qint64(sizeof(qsizetype)));
        parts.kept.reserve(0, int(listed));
        for (qsizetype k = 0; k < listed; ++k)
            parts.kept.addSource(QStringView());
    } else {
        Reader kept(partBytes[kKeptPart]);
        quint64 keptSources = 0;
        if (!kept.var(&keptSources) || keptSources > quint64(kept.left()))
            return disagree;
        std::vector<qsizetype> lengths;
        ledger.resize(lengths, std::size_t(keptSources));
        quint64 units = 0;
        for (quint64 k = 0; k < keptSources; ++k) {
            if (!kept.var(&v) || v > quint64(kept.left()) / 2)
                return disagree;
            lengths[std::size_t(k)] = qsizetype(v);
            units += v;
        }
        if (units != quint64(kept.left()) / 2 || kept.left() % 2 != 0)
            return disagree;
        ledger.charge(qint64(units) * 2 + qint64(keptSources) * qint64(sizeof(qsizetype)));
        QString all;
        if (!kept.units(units, &all))
            return disagree;
        parts.kept.reserve(qsizetype(units), int(std::min<quint64>(keptSources, quint64(INT_MAX))));
        qsizetype at = 0;
        for (const qsizetype length : lengths) {
            parts.kept.addSource(QStringView(all).sliced(at, length));
            at += length;
        }
    }
    parts.total = h.total;
    parts.sourcesCompleted = h.sources;
    return {};
}

// Takes the bytes of a wide model file from `device` in the order of the
// format: the header, checked, then each part's length and the part, never
// past a known size nor the memory bound, a stream in pieces.
class DeviceInput {
public:
    DeviceInput(QIODevice &device, QByteArray &bytes) : device_(device), bytes_(bytes)
    {
        if (!device.isSequential() && device.size() > device.pos())
            sizeLeft_ = device.size() - device.pos();
        else if (!device.isSequential())
            sizeLeft_ = 0;
    }
    // Takes up to `count` more bytes; false when fewer came.
    bool take(qint64 count)
    {
        if (sizeLeft_ >= 0 && count > sizeLeft_)
            return false;
        while (count > 0) {
            const qint64 piece = sizeLeft_ >= 0 ? count : std::min(count, kReadPiece);
            const qsizetype at = bytes_.size();
            if (at + piece > bytes_.capacity())
                bytes_.reserve(qsizetype(sizeLeft_ >= 0 ? at + piece : std::max<qint64>(2 * qint64(bytes_.capacity()), at + piece)));
            bytes_.resize(at + qsizetype(piece));
            const qint64 n = device_.read(bytes_.data() + at, piece);
            bytes_.resize(at + qsizetype(std::max<qint64>(n, 0)));
            if (n <= 0) {
                failed_ = n < 0;
                return false;
            }
            count -= n;
            if (sizeLeft_ >= 0)
                sizeLeft_ -= n;
        }
        return true;
    }
    bool atEnd()
    {
        if (sizeLeft_ >= 0)
            return sizeLeft_ == 0;
        char byte = 0;
        const qint64 n = device_.read(&byte, 1);
        failed_ = n < 0;
        return n <= 0;
    }
    bool failed() const { return failed_; }
    // What is left of a device of known size; -1 for a stream.
    qint64 sizeLeft() const { return sizeLeft_; }

private:
    QIODevice &device_;
    QByteArray &bytes_;
    qint64 sizeLeft_ = -1;
    bool failed_ = false;
};

WideModelFileFault takeWideModelFile(QIODevice &device, qint64 memoryBound, QByteArray &bytes)
{
    DeviceInput in(device, bytes);
    const auto ended = [&] {
        return in.failed() ? fault(Kind::OpenFailed, 0, device.errorString()) : fault(Kind::CutShort);
    };
    const bool whole = in.sizeLeft() < 0 || in.sizeLeft() >= kHeaderBytes;
    in.take(in.sizeLeft() < 0 ? kHeaderBytes : std::min<qint64>(kHeaderBytes, in.sizeLeft()));
    if (in.failed())
        return ended();
    if (WideModelFileFault f = openingFault(bytes); f.kind != Kind::None)
        return f;
    if (!whole || bytes.size() < kHeaderBytes)
        return ended();
    const Header h = readHeader(bytes);
    if (WideModelFileFault f = headerFault(h, memoryBound); f.kind != Kind::None)
        return f;
    qint64 taken = kHeaderBytes;
    for (quint32 part = 0; part < h.parts; ++part) {
        if (!in.take(8))
            return ended();
        const quint64 length = Reader(QByteArrayView(bytes).last(8)).u64();
        if (length > quint64(std::max<qint64>(memoryBound - taken, 0)))
            return fault(Kind::OutOfMemory);
        if (qint64(length) < leastPartBytes(h, part))
            return malformed(Messages::kModelPartsDisagree);
        if (!in.take(qint64(length)))
            return ended();
        taken += 8 + qint64(length);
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

QString WideModelFileFault::text(QString (*translate)(const QString &)) const
{
    using namespace Messages;
    const auto t = [translate](const QString &message) { return translate ? translate(message) : message; };
    const QString number = QString::number(value);
    switch (kind) {
    case Kind::None:
        return QString();
    case Kind::OpenFailed:
        return detail;
    case Kind::NotOurs:
        return t(kModelNotOurs);
    case Kind::OtherKind:
        return t(kModelOtherKind).arg(t(value == kModelFileKindWide ? kModelKindWide : kModelKindLimited));
    case Kind::UnknownKind:
        return t(kModelUnknownKind).arg(number);
    case Kind::NewerVersion:
        return t(kModelNewer).arg(number);
    case Kind::CutShort:
        return t(kModelCutShort);
    case Kind::BadCrc:
        return t(kModelBadCrc);
    case Kind::BadOrder:
        return t(kModelBadOrder).arg(number);
    case Kind::IndexOutside:
        return t(kModelIndexOutside).arg(number);
    case Kind::CountTooLarge:
        return t(kModelCountTooLarge).arg(number, QString::number(WideModel::kCountMax));
    case Kind::Malformed:
        return t(kModelMalformed).arg(t(detail));
    case Kind::OutOfMemory:
        return t(kOutOfMemory);
    }
    return QString();
}

QByteArray encodeWideModelFile(const WideModel &model, const WideModelFileSources &sources)
{
    const quint32 flags = (model.keptMissing() ? kFlagKeptMissing : 0) | (model.units() ? kFlagUnits : 0);
    const QByteArray parts[kPartsMax] = {encodeKinds(model), encodeStates(model), encodeRows(model),
                                         encodeEntries(sources), encodeKept(model.keptText()),
                                         model.units() ? encodeUnits(*model.units()) : QByteArray()};
    const quint32 partCount = partsOf(kWideModelFileVersion, flags);
    qsizetype size = kSmallestFile + qsizetype(partCount - kPartsOfVersion1) * 8;
    for (const QByteArray &part : parts)
        size += part.size();
    QByteArray out;
    out.reserve(size);
    out.append(kindedModelMagic());
    appendU32(out, kModelFileKindWide);
    appendU32(out, kWideModelFileVersion);
    appendU32(out, quint32(model.order()));
    appendU32(out, flags);
    appendU32(out, partCount);
    appendU64(out, model.total());
    appendU64(out, model.sourcesCompleted());
    appendU32(out, model.kindCount());
    appendU32(out, model.stateCount());
    appendU32(out, model.rows().rowCount());
    appendU64(out, model.cellCount());
    appendU32(out, quint32(sources.entries.size()));
    for (quint32 part = 0; part < partCount; ++part) {
        appendU64(out, quint64(parts[part].size()));
        out.append(parts[part]);
    }
    appendU32(out, crc32Of(out));
    return out;
}

bool saveWideModelFile(const QString &path, const WideModel &model, const WideModelFileSources &sources, QString *error)
{
    if (error)
        error->clear();
    QByteArray bytes;
    try {
        bytes = encodeWideModelFile(model, sources);
    } catch (const std::bad_alloc &) {
        if (error)
            *error = Messages::kOutOfMemory;
        return false;
    }
    return writeFileBytes(path, bytes, error, InPlace::Refused);
}

WideModelFileFault readWideModelFile(QByteArrayView bytes, qint64 memoryBound, std::unique_ptr<WideModel> *model,
                                 WideModelFileSources *sources)
{
    if (WideModelFileFault f = openingFault(bytes); f.kind != Kind::None)
        return f;
    if (bytes.size() < kSmallestFile)
        return fault(Kind::CutShort);
    const Header h = readHeader(bytes);
    if (WideModelFileFault f = headerFault(h, memoryBound); f.kind != Kind::None)
        return f;
    // The parts, each after its length, as far as the bytes go.
    const quint32 partCount = h.parts;
    QByteArrayView partBytes[kPartsMax];
    qsizetype at = kHeaderBytes;
    bool fits = true;
    for (quint32 part = 0; part < partCount && fits; ++part) {
        const quint64 length = Reader(bytes.sliced(at, std::min<qsizetype>(8, bytes.size() - at))).u64();
        fits = bytes.size() - at >= 8 + kCrcBytes && length <= quint64(bytes.size() - at - 8 - kCrcBytes);
        if (fits) {
            partBytes[part] = bytes.sliced(at + 8, qsizetype(length));
            at += 8 + qsizetype(length);
        }
    }
    if (crc32Of(bytes.first(bytes.size() - kCrcBytes)) != Reader(bytes.last(kCrcBytes)).u32())
        return fault(fits ? Kind::BadCrc : Kind::CutShort);
    if (!fits)
        return malformed(Messages::kModelPartsDisagree);
    if (at + kCrcBytes != bytes.size())
        return malformed(Messages::kModelTrailingBytes);
    for (quint32 part = 0; part < partCount; ++part) {
        if (partBytes[part].size() < leastPartBytes(h, part))
            return malformed(Messages::kModelPartsDisagree);
    }
    try {
        MemoryLedger ledger(memoryBound, 0);
        WideModel::Parts parts;
        WideModelFileSources read;
        if (WideModelFileFault f = readParts(h, partBytes, parts, read, ledger); f.kind != Kind::None)
            return f;
        std::unique_ptr<WideUnits> units;
        if (h.flags & kFlagUnits) {
            if (WideModelFileFault f = readUnits(partBytes[kUnitsPart], &units, ledger); f.kind != Kind::None)
                return f;
        }
        auto made = std::make_unique<WideModel>(int(h.order), memoryBound);
        made->setUnits(std::move(units));
        if (!made->assign(parts, ledger).isEmpty())
            return malformed(Messages::kModelNotWhole);
        *model = std::move(made);
        *sources = std::move(read);
    } catch (const BoundReached &) {
        return fault(Kind::OutOfMemory);
    } catch (const std::bad_alloc &) {
        return fault(Kind::OutOfMemory);
    }
    return {};
}

WideModelFileFault readWideModelFile(QIODevice &device, qint64 memoryBound, std::unique_ptr<WideModel> *model,
                                 WideModelFileSources *sources)
{
    QByteArray bytes;
    try {
        if (WideModelFileFault f = takeWideModelFile(device, memoryBound, bytes); f.kind != Kind::None)
            return f;
    } catch (const std::bad_alloc &) {
        return fault(Kind::OutOfMemory);
    }
    return readWideModelFile(bytes, memoryBound, model, sources);
}
