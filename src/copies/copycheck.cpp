#include "copies/copycheck.h"

#include "copies/kepttext.h"

#include <QThread>

#include <algorithm>
#include <atomic>
#include <new>
#include <system_error>
#include <thread>

namespace {

constexpr std::uint32_t kNoState = 0xFFFFFFFFu;
constexpr std::uint64_t kEmpty = ~std::uint64_t(0);
// The kept characters read as one piece of work, and from how many kept
// characters threads pay.
constexpr qsizetype kStretch = qsizetype(1) << 22;
constexpr qsizetype kThreadedFrom = qsizetype(1) << 23;
constexpr int kThreadsMax = 8;

std::size_t powerOfTwoAtLeast(std::size_t n)
{
    std::size_t p = 16;
    while (p < n)
        p *= 2;
    return p;
}

// The key of the transition from `state` by `unit`.
std::uint64_t keyOf(std::uint32_t state, char16_t unit)
{
    return std::uint64_t(state) << 16 | unit;
}

// What one reader of the kept characters found: per state the longest
// match read into it and where in the kept characters the first such
// match ended.
struct Found {
    std::vector<std::uint32_t> length;
    std::vector<qint64> end;
};

} // namespace

// The suffix automaton of a text, and the reading of the kept characters
// through it.
class CopyAutomaton {
public:
    explicit CopyAutomaton(QStringView text) : present_(1024, 0)
    {
        const std::size_t m = std::size_t(text.size());
        length_.reserve(2 * m + 1);
        link_.reserve(2 * m + 1);
        firstEdge_.reserve(2 * m + 1);
        prefix_.resize(m);
        edges_.reserve(3 * m + 1);
        build_.assign(powerOfTwoAtLeast(2 * (3 * m + 1)), BuildSlot{});
        buildMask_ = build_.size() - 1;
        addState(0, kNoState);
        std::uint32_t last = 0;
        for (std::size_t i = 0; i < m; ++i) {
            const char16_t c = text.at(qsizetype(i)).unicode();
            present_[c >> 6] |= std::uint64_t(1) << (c & 63);
            const std::uint32_t cur = addState(length_[last] + 1, 0);
            std::uint32_t p = last;
            while (p != kNoState && edgeOf(p, c) == kNoState) {
                addEdge(p, c, cur);
                p = link_[p];
            }
            if (p != kNoState) {
                const std::uint32_t q = edges_[edgeOf(p, c)].next;
                if (length_[p] + 1 == length_[q]) {
                    link_[cur] = q;
                } else {
                    const std::uint32_t clone = addState(length_[p] + 1, link_[q]);
                    for (std::uint32_t e = firstEdge_[q]; e != kNoState; e = edges_[e].sibling)
                        addEdge(clone, edges_[e].unit, edges_[e].next);
                    for (std::uint32_t e; p != kNoState && edges_[e = edgeOf(p, c)].next == q; p = link_[p])
                        edges_[e].next = clone;
                    link_[q] = clone;
                    link_[cur] = clone;
                }
            }
            last = cur;
            prefix_[i] = cur;
        }
        // The table that reading looks in: the next state by key, half full.
        build_ = std::vector<BuildSlot>();
        table_.assign(powerOfTwoAtLeast(2 * edges_.size()), Slot{});
        mask_ = table_.size() - 1;
        for (std::uint32_t s = 0; s < length_.size(); ++s) {
            for (std::uint32_t e = firstEdge_[s]; e != kNoState; e = edges_[e].sibling) {
                const std::uint64_t key = keyOf(s, edges_[e].unit);
                std::size_t i = slotOf(key, mask_);
                while (table_[i].key != kEmpty)
                    i = (i + 1) & mask_;
                table_[i] = Slot{key, edges_[e].next};
            }
        }
        edges_ = std::vector<Edge>();
        firstEdge_ = std::vector<std::uint32_t>();
    }

    std::size_t states() const { return length_.size(); }

    // Reads the kept characters [from, to) of `all`, which begin their
    // source at `sourceStart`, from `warmFrom` on (at or after the source's
    // start): a match begun before `from` is found whole when the text is
    // no longer than from - warmFrom, or the source begins at warmFrom.
    void read(const QChar *all, qsizetype warmFrom, qsizetype to, Found &found) const
    {
        std::uint32_t v = 0;
        std::uint32_t matched = 0;
        std::uint32_t *bestLength = found.length.data();
        qint64 *bestEnd = found.end.data();
        for (qsizetype j = warmFrom; j < to; ++j) {
            const char16_t c = all[j].unicode();
            if ((present_[c >> 6] >> (c & 63) & 1) == 0) {
                v = 0;
                matched = 0;
                continue;
            }
            for (;;) {
                const std::uint32_t next = nextOf(v, c);
                if (next != kNoState) {
                    v = next;
                    ++matched;
                    break;
                }
                if (v == 0) {
                    matched = 0;
                    break;
                }
                v = link_[v];
                matched = length_[v];
            }
            if (matched > bestLength[v]) {
                bestLength[v] = matched;
                bestEnd[v] = j;
            }
        }
    }

    // The matches of the text from what the readers found, merged into `found`.
    void matchesOf(Found &found, const std::vector<qsizetype> &starts, CopyMatches &result) const
    {
        const std::size_t n = states();
        const std::size_t m = prefix_.size();
        // The states by length, longest last.
        std::vector<std::uint32_t> byLength(n);
        {
            std::vector<std::uint32_t> at(m + 2, 0);
            for (std::size_t s = 0; s < n; ++s)
                ++at[length_[s] + 1];
            for (std::size_t l = 1; l < at.size(); ++l)
                at[l] += at[l - 1];
            for (std::uint32_t s = 0; s < n; ++s)
                byLength[at[length_[s]]++] = s;
        }
        // A match in a state is one of every state on its way to the root,
        // whole there.
        for (std::size_t i = n; i-- > 1;) {
            const std::uint32_t u = byLength[i];
            const std::uint32_t p = link_[u];
            if (found.length[u] == 0 || p == 0)
                continue;
            if (length_[p] > found.length[p] || (length_[p] == found.length[p] && found.end[u] < found.end[p])) {
                found.length[p] = length_[p];
                found.end[p] = found.end[u];
            }
        }
        // The longest match ending at each state's positions: its own, else
        // that of its link.
        for (std::size_t i = 1; i < n; ++i) {
            const std::uint32_t u = byLength[i];
            if (found.length[u] == 0) {
                found.length[u] = found.length[link_[u]];
                found.end[u] = found.end[link_[u]];
            }
        }
        // The longest run starting at each position: to the last end whose
        // match begins at or before it (those beginnings never go back).
        result.length_.assign(m, 0);
        result.from_.assign(m, -1);
        result.textStarts_ = starts;
        std::size_t e = 0;
        for (std::size_t s = 0; s < m; ++s) {
            if (e < s)
                e = s;
            while (e + 1 < m && e + 2 <= s + found.length[prefix_[e + 1]])
                ++e;
            const std::uint32_t endLength = found.length[prefix_[e]];
            if (e + 1 <= s + endLength) {
                const std::size_t run = e - s + 1;
                result.length_[s] = std::int32_t(run);
                result.from_[s] = found.end[prefix_[e]] - qint64(e - s);
            }
        }
    }

private:
    struct Edge {
        char16_t unit;
        std::uint32_t next;
        std::uint32_t sibling; // the next edge of the same state
    };
    struct BuildSlot {
        std::uint64_t key = kEmpty;
        std::uint32_t edge = 0;
    };
    struct Slot {
        std::uint64_t key = kEmpty;
        std::uint32_t next = kNoState;
    };

    static std::size_t slotOf(std::uint64_t key, std::size_t mask)
    {
        return std::size_t((key * 0x9E3779B97F4A7C15ull) >> 24) & mask;
    }

    std::uint32_t addState(std::uint32_t length, std::uint32_t link)
    {
        length_.push_back(length);
        link_.push_back(link);
        firstEdge_.push_back(kNoState);
        return std::uint32_t(length_.size() - 1);
    }
    std::uint32_t edgeOf(std::uint32_t state, char16_t unit) const
    {
        const std::uint64_t key = keyOf(state, unit);
        for (std::size_t i = slotOf(key, buildMask_);; i = (i + 1) & buildMask_) {
            if (build_[i].key == key)
                return build_[i].edge;
            if (build_[i].key == kEmpty)
                return kNoState;
        }
    }
    void addEdge(std::uint32_t state, char16_t unit, std::uint32_t next)
    {
        const std::uint32_t e = std::uint32_t(edges_.size());
        edges_.push_back(Edge{unit, next, firstEdge_[state]});
        firstEdge_[state] = e;
        const std::uint64_t key = keyOf(state, unit);
        std::size_t i = slotOf(key, buildMask_);
        while (build_[i].key != kEmpty)
            i = (i + 1) & buildMask_;
        build_[i] = BuildSlot{key, e};
    }
    std::uint32_t nextOf(std::uint32_t state, char16_t unit) const
    {
        const std::uint64_t key = keyOf(state, unit);
        for (std::size_t i = slotOf(key, mask_);; i = (i + 1) & mask_) {
            const Slot &slot = table_[i];
            if (slot.key == key)
                return slot.next;
            if (slot.key == kEmpty)
                return kNoState;
        }
    }

    std::vector<std::uint64_t> present_; // a bit for each unit of the text
    std::vector<std::uint32_t> length_;  // per state: its longest string
    std::vector<std::uint32_t> link_;    // per state: the state of its longest suffix elsewhere
    std::vector<std::uint32_t> prefix_;  // per position of the text: the state of the text up to it
    std::vector<std::uint32_t> firstEdge_;
    std::vector<Edge> edges_;
    std::vector<BuildSlot> build_;
    std::size_t buildMask_ = 0;
    std::vector<Slot> table_;
    std::size_t mask_ = 0;
};

namespace {

// A piece of work: the kept characters [from, to) of one source.
struct Piece {
    qsizetype sourceStart;
    qsizetype from;
    qsizetype to;
};

} // namespace

CopyCheck checkCopies(QStringView text, const KeptText &kept, const CopyCheckOptions &options)
{
    CopyCheck check;
    try {
        const int sources = kept.sourceCount();
        std::vector<qsizetype> starts;
        starts.reserve(std::size_t(sources));
        std::vector<Piece> pieces;
        const qsizetype stretch = options.stretch > 0 ? options.stretch : kStretch;
        qsizetype total = 0;
        for (int k = 0; k < sources; ++k) {
            const qsizetype start = kept.sourceStart(k);
            const qsizetype end = start + kept.source(k).size();
            starts.push_back(start);
            for (qsizetype from = start; from < end; from += stretch)
                pieces.push_back(Piece{start, from, std::min(end, from + stretch)});
            total += end - start;
        }
        const CopyAutomaton automaton(text);
        const qsizetype m = text.size();
        const QChar *all = kept.all().constData();

        int threads = options.threads > 0 ? options.threads
                    : total < kThreadedFrom ? 1
                                            : std::clamp(QThread::idealThreadCount(), 1, kThreadsMax);
        threads = int(std::min<std::size_t>(std::size_t(threads), std::max<std::size_t>(pieces.size(), 1)));
        std::vector<Found> found(static_cast<std::size_t>(threads));
        for (Found &f : found) {
            f.length.assign(automaton.states(), 0);
            f.end.assign(automaton.states(), -1);
        }
        std::atomic<std::size_t> nextPiece{0};
        std::atomic<qint64> done{0};
        std::atomic<bool> stop{false};
        const auto work = [&](Found &f, bool reports) {
            for (;;) {
                if (stop.load(std::memory_order_relaxed))
                    return;
                const std::size_t p = nextPiece.fetch_add(1, std::memory_order_relaxed);
                if (p >= pieces.size())
                    return;
                const Piece &piece = pieces[p];
                automaton.read(all, std::max(piece.sourceStart, piece.from - m), piece.to, f);
                const qint64 now = done.fetch_add(piece.to - piece.from, std::memory_order_relaxed) + (piece.to - piece.from);
                if (reports && options.progress && !options.progress(now, total))
                    stop.store(true, std::memory_order_relaxed);
            }
        };
        std::vector<std::thread> helpers;
        for (int t = 1; t < threads; ++t) {
            try {
                helpers.emplace_back(work, std::ref(found[std::size_t(t)]), false);
            } catch (const std::system_error &) {
                break;
            }
        }
        work(found[0], true);
        for (std::thread &helper : helpers)
            helper.join();
        if (stop.load())
            return CopyCheck{CopyCheck::Outcome::Cancelled, CopyMatches()};
        // The readers' findings merged: the longest, the first where equal.
        Found &merged = found[0];
        for (std::size_t t = 1; t < found.size(); ++t) {
            for (std::size_t s = 0; s < automaton.states(); ++s) {
                const std::uint32_t length = found[t].length[s];
                if (length > merged.length[s] || (length == merged.length[s] && length > 0 && found[t].end[s] < merged.end[s])) {
                    merged.length[s] = length;
                    merged.end[s] = found[t].end[s];
                }
            }
        }
        automaton.matchesOf(merged, starts, check.matches);
        if (options.progress && !options.progress(total, total))
            return CopyCheck{CopyCheck::Outcome::Cancelled, CopyMatches()};
    } catch (const std::bad_alloc &) {
        return CopyCheck{CopyCheck::Outcome::OutOfMemory, CopyMatches()};
    }
    return check;
}
