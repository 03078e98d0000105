#include "widemodel/widelearning.h"

#include "widemodel/paralleltasks.h"
#include "widemodel/widesourcestream.h"

#include <QThread>
#include <QtAlgorithms>
#include <QtMath>

#include <algorithm>
#include <atomic>
#include <new>

namespace {

constexpr int kPartitions = WideStates::kPartitions;
// A stretch's length in transitions: at least kStretchMin, about twice
// the cells the model holds (so that the merges cost no more than the
// counting), at most kStretchMax (so that what a stretch takes aside stays
// small beside the model); kStretchMax into an empty model, which has no
// rows to merge with (16 MB of the shared corpus at order 3, 8 million
// transitions: 0.24 s for the whole tobelu-cli process in place of 0.29 s,
// bench/python-vs-cli.py).
constexpr std::uint64_t kStretchMin = std::uint64_t(1) << 22;
constexpr std::uint64_t kStretchMax = std::uint64_t(1) << 24;
// Threads pay from this many transitions in a stretch.
constexpr std::uint64_t kThreadedFrom = std::uint64_t(1) << 18;
constexpr int kThreadsMax = 8;
constexpr int kKindBits = 21; // a kind index is below 0x110000
constexpr std::uint32_t kInPlace = 0xFFFFFFFFu;
// How many transitions the walk of a stretch takes between looks at the stop.
constexpr std::uint32_t kStopCheckEvery = 1u << 16;
// How many keys ahead the rows of their states are asked for.
constexpr std::size_t kRowAhead = 16;

// Thrown where a stretch hears the watch's stop: the stretch is undone.
struct Stopped {};

std::size_t powerOfTwoAtLeast(std::size_t n)
{
    return std::size_t(qNextPowerOfTwo(quint64(std::max<std::size_t>(n, 16) - 1)));
}

// Makes source `index` of `kept` the one open, closing those before it
// (an empty one among them opened and closed, so that each source keeps
// its number).
void keepSource(KeptText &kept, int index)
{
    while (!(kept.sourceOpen() && kept.sourceCount() == index)) {
        if (kept.sourceOpen())
            kept.closeSource();
        else
            kept.openSource();
    }
}

// Closes every source of `kept` below `end`.
void closeSourcesBelow(KeptText &kept, int end)
{
    while (kept.sourceCount() < end) {
        if (!kept.sourceOpen())
            kept.openSource();
        kept.closeSource();
    }
}

// A stretch's kept characters, with the sources they belong to.
// The text that a model of units keeps for `code`: its unit's surface,
// none for a code beyond the units (which the caller should not learn).
QStringView unitText(const WideUnits &units, char32_t code)
{
    return WideUnits::numberOf(code) < units.size() ? QStringView(units.surface(code)) : QStringView();
}

// The UTF-16 units that the text of `code` keeps: a character's, or a
// unit's surface in a model of units.
qsizetype keptLength(const WideModel &model, char32_t code)
{
    if (const WideUnits *units = model.units())
        return unitText(*units, code).size();
    return code >= 0x10000 ? 2 : 1;
}

void appendKept(const WideModel &model, char32_t code, QString &to)
{
    if (const WideUnits *units = model.units()) {
        to += unitText(*units, code);
    } else if (code >= 0x10000) {
        to += QChar(QChar::highSurrogate(code));
        to += QChar(QChar::lowSurrogate(code));
    } else {
        to += QChar(char16_t(code));
    }
}

struct KeptPiece {
    std::size_t source; // in the batch
    qsizetype from;     // in the stretch's characters
};

// One transition of a stretch, laid out by partition.
template <int W>
struct Entry {
    widekey::Key<W> key;
    std::uint32_t kind;
    std::uint32_t position; // in the stretch
};

// A distinct (key, kind) cell of a partition.
struct LocalCell {
    std::uint32_t local; // the key's number in its partition
    std::uint32_t kind;  // kInPlace once counted in a known row
    std::uint32_t count;
};

struct InPlaceCount {
    std::uint64_t cell;
    std::uint32_t count;
};

// What counting one partition of a stretch found.
template <int W>
struct Partition {
    std::vector<widekey::Key<W>> keys;     // distinct keys, in the order of their first transitions
    std::vector<std::uint32_t> firstAt;    // each key's first transition
    std::vector<std::uint32_t> states;     // each key's state; kNone while new
    std::vector<LocalCell> cells;          // grouped by key, each group in ascending kind order
    std::vector<std::uint32_t> groupStart; // where each key's group of cells begins; one more at the end
    std::vector<InPlaceCount> inPlace;     // counts to add to cells of known rows
    std::vector<std::uint32_t> newStates;  // the states its new keys get
    std::uint64_t newCells = 0;
    std::uint64_t runsAt = 0;              // where its new cells go among the stretch's runs
};

template <int W>
bool sameKey(const widekey::Key<W> &a, const widekey::Key<W> &b)
{
    for (int j = 0; j < W; ++j) {
        if (a[j] != b[j])
            return false;
    }
    return true;
}

// Counts the transitions entries[0, n) of one partition, in order, into `out`.
template <int W>
void countPartition(const Entry<W> *entries, std::size_t n, Partition<W> &out, MemoryLedger &ledger)
{
    if (n == 0) {
        ledger.resize(out.groupStart, 1);
        return;
    }
    // The key table and the cell table, sized for every transition being new.
    const std::size_t keyCapacity = powerOfTwoAtLeast(2 * n);
    const std::size_t keyMask = keyCapacity - 1;
    const std::size_t cellCapacity = powerOfTwoAtLeast(2 * n);
    const int cellShift = 64 - int(qCountTrailingZeroBits(quint64(cellCapacity)));
    struct CellSlot {
        std::uint64_t key; // (local << kKindBits | kind) + 1, 0 when empty
        std::uint32_t count;
    };
    std::vector<std::uint32_t> keySlots;
    std::vector<CellSlot> cellSlots;
    const qint64 tableBytes = qint64(keyCapacity * sizeof(std::uint32_t) + cellCapacity * sizeof(CellSlot));
    ledger.charge(tableBytes);
    struct Release {
        MemoryLedger &ledger;
        qint64 bytes;
        ~Release() { ledger.release(bytes); }
    } release{ledger, tableBytes};
    keySlots.assign(keyCapacity, 0);
    cellSlots.assign(cellCapacity, CellSlot{0, 0});
    std::vector<widekey::Key<W>> keys;
    std::vector<std::uint32_t> firstAt;
    ledger.reserve(keys, n);
    ledger.reserve(firstAt, n);
    std::size_t cellCount = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const Entry<W> &e = entries[i];
        std::size_t slot = std::size_t(widekey::hash<W>(e.key)) & keyMask;
        std::uint32_t local;
        for (;;) {
            const std::uint32_t s = keySlots[slot];
            if (s == 0) {
                local = std::uint32_t(keys.size());
                keys.push_back(e.key);
                firstAt.push_back(e.position);
                keySlots[slot] = local + 1;
                break;
            }
            if (sameKey<W>(keys[s - 1], e.key)) {
                local = s - 1;
                break;
            }
            slot = (slot + 1) & keyMask;
        }
        const std::uint64_t cellKey = ((std::uint64_t(local) << kKindBits) | e.kind) + 1;
        std::size_t c = std::size_t((cellKey * 0x9E3779B97F4A7C15ull) >> cellShift);
        for (;;) {
            CellSlot &cs = cellSlots[c];
            if (cs.key == cellKey) {
                ++cs.count;
                break;
            }
            if (cs.key == 0) {
                cs.key = cellKey;
                cs.count = 1;
                ++cellCount;
                break;
            }
            c = (c + 1) & (cellCapacity - 1);
        }
    }
    // The cells grouped by key (a counting sort), each group sorted by kind.
    ledger.resize(out.groupStart, keys.size() + 1);
    for (const CellSlot &cs : cellSlots) {
        if (cs.key != 0)
            ++out.groupStart[std::size_t((cs.key - 1) >> kKindBits) + 1];
    }
    for (std::size_t k = 1; k <= keys.size(); ++k)
        out.groupStart[k] += out.groupStart[k - 1];
    ledger.resize(out.cells, cellCount);
    {
        std::vector<std::uint32_t> fill;
        ledger.resize(fill, keys.size());
        for (const CellSlot &cs : cellSlots) {
            if (cs.key == 0)
                continue;
            const std::uint32_t local = std::uint32_t((cs.key - 1) >> kKindBits);
            const std::uint32_t kind = std::uint32_t((cs.key - 1) & ((std::uint64_t(1) << kKindBits) - 1));
            out.cells[out.groupStart[local] + fill[local]++] = LocalCell{local, kind, cs.count};
        }
        ledger.release(qint64(fill.capacity() * sizeof(std::uint32_t)));
    }
    for (std::size_t k = 0; k < keys.size(); ++k) {
        LocalCell *first = out.cells.data() + out.groupStart[k];
        LocalCell *last = out.cells.data() + out.groupStart[k + 1];
        std::sort(first, last, [](const LocalCell &a, const LocalCell &b) { return a.kind < b.kind; });
    }
    // The keys, kept at their size.
    ledger.resize(out.keys, keys.size());
    std::copy(keys.begin(), keys.end(), out.keys.begin());
    ledger.resize(out.firstAt, keys.size());
    std::copy(firstAt.begin(), firstAt.end(), out.firstAt.begin());
    ledger.release(qint64(keys.capacity() * sizeof(widekey::Key<W>) + firstAt.capacity() * sizeof(std::uint32_t)));
}

} // namespace

int WideLearner::threadsFor(std::uint64_t transitions, int asked)
{
    if (asked > 0)
        return std::min(asked, kPartitions);
    if (transitions < kThreadedFrom)
        return 1;
    return std::clamp(QThread::idealThreadCount(), 1, kThreadsMax);
}

void WideLearner::checkStop() const
{
    if (watch_ && watch_->stop.load(std::memory_order_relaxed))
        throw Stopped();
}

WideModel::LearnResult WideLearner::learn(const std::vector<QStringView> &sources, int threads)
{
    const widekey::Shape &shape = model_.states_.shape();
    switch (shape.words) {
    case 1:
        return learnStream<1>(WideSourceStream<1>(sources, shape), threads);
    case 2:
        return learnStream<2>(WideSourceStream<2>(sources, shape), threads);
    default:
        return learnStream<3>(WideSourceStream<3>(sources, shape), threads);
    }
}

WideModel::LearnResult WideLearner::learnUnits(const std::vector<std::u32string_view> &sources, int threads)
{
    const widekey::Shape &shape = model_.states_.shape();
    switch (shape.words) {
    case 1:
        return learnStream<1>(WideUnitStream<1>(sources, shape), threads);
    case 2:
        return learnStream<2>(WideUnitStream<2>(sources, shape), threads);
    default:
        return learnStream<3>(WideUnitStream<3>(sources, shape), threads);
    }
}

template <int W, typename Stream>
WideModel::LearnResult WideLearner::learnStream(Stream stream, int threads)
{
    using Key = widekey::Key<W>;
    WideModel &m = model_;
    WideModel::LearnResult result;
    std::uint64_t cap = kStretchMax;
    KeptText &kept = m.kept_;
    const int keptBase = kept.sourceCount() + (kept.sourceOpen() ? 1 : 0);
    const bool keeping = kept.keeping();

    while (!stream.atEnd()) {
        if (watch_ && watch_->stop.load(std::memory_order_relaxed)) {
            result.outcome = WideModel::LearnResult::Outcome::Stopped;
            break;
        }
        std::uint64_t room = m.countMax_ - m.largestCount_;
        if (room == 0) {
            // A count is at the top: the next transition alone, unless it is the one.
            Stream peek = stream;
            bool atTop = false;
            peek.walk(1, [&](const Key &key, char32_t code, bool) {
                const std::uint32_t kind = m.kinds_.find(code);
                const std::uint32_t state = m.states_.find(key.data(), widekey::hash<W>(key));
                if (kind != WideKinds::kNone && state != WideStates::kNone) {
                    const qint64 cell = m.rows_.find(state, kind);
                    atTop = cell >= 0 && m.rows_.cells()[cell].count >= m.countMax_;
                }
            });
            if (atTop) {
                result.outcome = WideModel::LearnResult::Outcome::CountLimit;
                break;
            }
            room = 1;
        }
        const std::uint64_t wanted = m.rows_.cellCount() == 0
                                         ? kStretchMax
                                         : std::clamp<std::uint64_t>(2 * m.rows_.cellCount(), kStretchMin, kStretchMax);
        const std::uint64_t limit = std::max<std::uint64_t>(1, std::min({wanted, cap, room}));
        const std::uint32_t kindsBefore = m.kinds_.size();
        Stream end = stream;
        std::uint64_t walked = limit; // what the stretch holds, once known
        try {
            MemoryLedger ledger(m.memoryBound_, m.bytes());

            // 1. Kinds, and the transitions counted by partition.
            std::vector<std::uint64_t> partitionStart(kPartitions + 1, 0);
            std::uint64_t closing = 0;
            qsizetype keptUnits = 0;
            Stream first = stream;
            std::uint32_t sinceCheck = 0;
            const std::uint64_t n = walked = first.walk(limit, [&](const Key &key, char32_t code, bool flush) {
                if (++sinceCheck == kStopCheckEvery) {
                    sinceCheck = 0;
                    checkStop();
                }
                if (m.kinds_.find(code) == WideKinds::kNone) {
                    ledger.charge(m.kinds_.growthFor(code));
                    m.kinds_.findOrAdd(code);
                }
                ++partitionStart[std::size_t(WideStates::partitionOf(widekey::hash<W>(key))) + 1];
                closing += flush ? 1 : 0;
                keptUnits += flush ? 0 : keptLength(m, code);
            });
            if (n == 0) {
                // Sources without a transition (empty ones at order 1) are numbered too.
                kept.reserve(kept.capacity(), keptBase + int(first.sourcesDone()));
                closeSourcesBelow(kept, keptBase + int(first.sourcesDone()));
                stream = first;
                continue;
            }
            for (int p = 0; p < kPartitions; ++p)
                partitionStart[std::size_t(p) + 1] += partitionStart[std::size_t(p)];
            // Every entry is written before it is read, so none is set to
            // zero first (a pass over all of them saved).
            ledger.charge(qint64(n * sizeof(Entry<W>)));
            std::unique_ptr<Entry<W>[]> entries;
            try {
                entries.reset(new Entry<W>[std::size_t(n)]);
            } catch (...) {
                ledger.release(qint64(n * sizeof(Entry<W>)));
                throw;
            }
            QString keptChars;
            std::vector<KeptPiece> keptPieces;
            if (keeping) {
                ledger.charge(qint64(keptUnits) * 2);
                keptChars.reserve(keptUnits);
            }
            {
                std::vector<std::uint64_t> fill(partitionStart.begin(), partitionStart.end() - 1);
                std::uint32_t position = 0;
                end.walk(limit, [&](const Key &key, char32_t code, bool flush) {
                    const std::size_t p = std::size_t(WideStates::partitionOf(widekey::hash<W>(key)));
                    entries[fill[p]++] = Entry<W>{key, m.kinds_.find(code), position++};
                    if (!keeping || flush)
                        return;
                    const std::size_t source = end.sourcesDone();
                    if (keptPieces.empty() || keptPieces.back().source != source) {
                        if (keptPieces.size() == keptPieces.capacity())
                            ledger.reserve(keptPieces, std::max<std::size_t>(8, 2 * keptPieces.capacity()));
                        keptPieces.push_back(KeptPiece{source, keptChars.size()});
                    }
                    appendKept(m, code, keptChars);
                });
            }
            const int used = threadsFor(n, threads);
            result.threads = std::max(result.threads, used);

            // 2. Each partition counted and looked up in the model.
            std::vector<Partition<W>> partitions(kPartitions);
            ledger.charge(qint64((n / 64 + 1) * sizeof(std::uint64_t)));
            std::vector<std::atomic<std::uint64_t>> newAt(std::size_t(n / 64 + 1));
            checkStop();
            runParallelTasks(kPartitions, used, [&](int p) {
                checkStop();
                Partition<W> &part = partitions[std::size_t(p)];
                const std::uint64_t from = partitionStart[std::size_t(p)];
                countPartition<W>(entries.get() + from, std::size_t(partitionStart[std::size_t(p) + 1] - from), part,
                                  ledger);
                ledger.resize(part.states, part.keys.size());
                const std::size_t keyCount = part.keys.size();
                for (std::size_t k = 0; k < keyCount; ++k)
                    part.states[k] = m.states_.find(part.keys[k].data(), widekey::hash<W>(part.keys[k]));
                const std::uint32_t rowCount = m.rows_.rowCount();
                for (std::size_t k = 0; k < keyCount; ++k) {
                    // The rows of the states a little ahead asked for, first where they start.
                    if (k + kRowAhead < keyCount && part.states[k + kRowAhead] < rowCount)
                        m.rows_.prefetchStart(part.states[k + kRowAhead]);
                    if (k + kRowAhead / 2 < keyCount && part.states[k + kRowAhead / 2] < rowCount)
                        m.rows_.prefetchRow(part.states[k + kRowAhead / 2]);
                    const std::uint32_t state = part.states[k];
                    if (state == WideStates::kNone) {
                        const std::uint32_t at = part.firstAt[k];
                        newAt[at >> 6].fetch_or(std::uint64_t(1) << (at & 63), std::memory_order_relaxed);
                        part.newCells += part.groupStart[k + 1] - part.groupStart[k];
                        continue;
                    }
                    // The group and the row both in ascending kind order: each
                    // cell searched for in what is left of the row.
                    const bool counted = state < m.rows_.rowCount(); // the start state has no row before the first stretch
                    const WideCell *row = counted ? m.rows_.cells() + m.rows_.start(state) : nullptr;
                    const WideCell *rowEnd = counted ? m.rows_.cells() + m.rows_.start(state + 1) : nullptr;
                    for (std::uint32_t c = part.groupStart[k]; c < part.groupStart[k + 1]; ++c) {
                        LocalCell &cell = part.cells[c];
                        row = std::lower_bound(row, rowEnd, cell.kind,
                                               [](const WideCell &a, std::uint32_t kind) { return a.kind < kind; });
                        if (row != rowEnd && row->kind == cell.kind) {
                            if (part.inPlace.size() == part.inPlace.capacity())
                                ledger.reserve(part.inPlace, std::max<std::size_t>(64, 2 * part.inPlace.capacity()));
                            part.inPlace.push_back(InPlaceCount{std::uint64_t(row - m.rows_.cells()), cell.count});
                            cell.kind = kInPlace;
                        } else {
                            ++part.newCells;
                        }
                    }
                }
            });
            entries.reset();
            ledger.release(qint64(n * sizeof(Entry<W>)));

            // 3. The new states numbered in the order of their first transitions.
            std::vector<std::uint32_t> rankAt;
            ledger.resize(rankAt, newAt.size());
            std::uint32_t newStates = 0;
            for (std::size_t w = 0; w < newAt.size(); ++w) {
                rankAt[w] = newStates;
                newStates += std::uint32_t(qPopulationCount(newAt[w].load(std::memory_order_relaxed)));
            }
            const std::uint32_t oldStates = m.states_.count();
            std::vector<std::uint32_t> added(kPartitions, 0);
            std::uint64_t newCells = 0;
            for (int p = 0; p < kPartitions; ++p) {
                partitions[std::size_t(p)].runsAt = newCells;
                newCells += partitions[std::size_t(p)].newCells;
            }
            runParallelTasks(kPartitions, used, [&](int p) {
                Partition<W> &part = partitions[std::size_t(p)];
                std::size_t fresh = 0;
                for (std::uint32_t state : part.states)
                    fresh += state == WideStates::kNone ? 1 : 0;
                ledger.resize(part.newStates, fresh);
                std::size_t i = 0;
                for (std::size_t k = 0; k < part.keys.size(); ++k) {
                    if (part.states[k] != WideStates::kNone)
                        continue;
                    const std::uint32_t at = part.firstAt[k];
                    const std::uint64_t below = newAt[at >> 6].load(std::memory_order_relaxed)
                                                & ((std::uint64_t(1) << (at & 63)) - 1);
                    part.states[k] = oldStates + rankAt[at >> 6] + std::uint32_t(qPopulationCount(below));
                    part.newStates[i++] = part.states[k];
                }
                added[std::size_t(p)] = std::uint32_t(fresh);
            });

            checkStop();
            // 4. All the memory first; then the model changes, with nothing left to fail.
            WideStates::Growth stateGrowth = m.states_.prepare(added, ledger);
            const std::uint32_t states = stateGrowth.count;
            WideRows::Growth rowGrowth = m.rows_.prepare(states, newCells, ledger);
            std::vector<std::uint64_t> runStart;
            std::vector<std::uint32_t> runLength;
            std::vector<WideCell> runs;
            ledger.resize(runStart, states);
            ledger.resize(runLength, states);
            ledger.resize(runs, std::size_t(newCells));
            {
                // The kept characters' room, grown by half at least.
                const qsizetype characters = kept.size() + keptChars.size();
                const int keptSources = keptBase + int(end.sourcesDone()) + 1;
                qsizetype room = kept.capacity();
                if (characters > room) {
                    room = std::max(characters, room + room / 2);
                    ledger.charge(qint64(room - kept.capacity()) * 2);
                }
                kept.reserve(room, keptSources);
            }

            std::vector<std::uint32_t> largest(kPartitions, 0);
            const int words = m.states_.words();
            runParallelTasks(kPartitions, used, [&](int p) {
                Partition<W> &part = partitions[std::size_t(p)];
                std::uint32_t top = 0;
                for (const InPlaceCount &in : part.inPlace) {
                    std::uint32_t &count = m.rows_.cells()[in.cell].count;
                    count += in.count;
                    top = std::max(top, count);
                }
                std::uint64_t at = part.runsAt;
                for (std::size_t k = 0; k < part.keys.size(); ++k) {
                    const std::uint32_t state = part.states[k];
                    if (state >= oldStates)
                        WideStates::setKey(stateGrowth, words, state, part.keys[k].data());
                    runStart[state] = at;
                    for (std::uint32_t c = part.groupStart[k]; c < part.groupStart[k + 1]; ++c) {
                        const LocalCell &cell = part.cells[c];
                        if (cell.kind == kInPlace)
                            continue;
                        runs[at++] = WideCell{cell.kind, cell.count};
                        top = std::max(top, cell.count);
                    }
                    runLength[state] = std::uint32_t(at - runStart[state]);
                }
                largest[std::size_t(p)] = top;
            });
            m.states_.commitKeys(stateGrowth);
            runParallelTasks(kPartitions, used, [&](int p) {
                const Partition<W> &part = partitions[std::size_t(p)];
                m.states_.commitPartition(stateGrowth, p, part.newStates.data(), part.newStates.size());
            });
            m.rows_.commit(rowGrowth, runStart.data(), runLength.data(), runs.data(), used);
            m.largestCount_ = std::max(m.largestCount_, *std::max_element(largest.begin(), largest.end()));
            m.total_ += n - closing;
            for (std::size_t i = 0; i < keptPieces.size(); ++i) {
                keepSource(kept, keptBase + int(keptPieces[i].source));
                const qsizetype to = i + 1 < keptPieces.size() ? keptPieces[i + 1].from : keptChars.size();
                kept.append(QStringView(keptChars).sliced(keptPieces[i].from, to - keptPieces[i].from));
            }
            closeSourcesBelow(kept, keptBase + int(end.sourcesDone()));
            result.transitions += n;
            if (watch_)
                watch_->transitions.store(result.transitions, std::memory_order_relaxed);
            const std::size_t done = end.sourcesDone() - stream.sourcesDone();
            result.sourcesCompleted += done;
            m.sourcesCompleted_ += done;
            stream = end;
            cap = std::min(kStretchMax, 2 * cap);
        } catch (const Stopped &) {
            m.kinds_.truncate(kindsBefore);
            result.outcome = WideModel::LearnResult::Outcome::Stopped;
            break;
        } catch (const BoundReached &) {
            m.kinds_.truncate(kindsBefore);
            if (walked <= 1) {
                result.outcome = WideModel::LearnResult::Outcome::MemoryBound;
                break;
            }
            cap = walked / 2;
        } catch (const std::bad_alloc &) {
            m.kinds_.truncate(kindsBefore);
            if (walked <= 1) {
                result.outcome = WideModel::LearnResult::Outcome::MemoryBound;
                break;
            }
            cap = walked / 2;
        }
    }
    // The source in which learning stopped is numbered, as it is listed
    // (unless memory has run out for its number).
    // The stream moved past the sources without a transition before it.
    Stream stopped = stream;
    stopped.walk(0, [](const Key &, char32_t, bool) {});
    if (result.outcome != WideModel::LearnResult::Outcome::Completed && !stopped.atEnd()) {
        try {
            kept.reserve(kept.capacity(), keptBase + int(stopped.sourcesDone()) + 1);
            keepSource(kept, keptBase + int(stopped.sourcesDone()));
        } catch (const std::bad_alloc &) {
        }
    }
    return result;
}
