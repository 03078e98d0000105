#include "copies/copyindex.h"

#include "copies/kepttext.h"

#include <divsufsort.h>

#include <algorithm>
#include <limits>
#include <new>
#include <system_error>
#include <thread>

namespace {

// The most symbols the index takes: the byte form it sorts has two bytes a
// symbol and libdivsufsort counts in 32-bit signed numbers.
constexpr qsizetype kMaxSymbols = qsizetype(1) << 30;

} // namespace

CopyRun CopyMatches::runAt(qsizetype position) const
{
    CopyRun run;
    run.start = position;
    run.length = length_[std::size_t(position)];
    if (run.length > 0) {
        const qsizetype from = from_[std::size_t(position)];
        const auto after = std::upper_bound(textStarts_.begin(), textStarts_.end(), from);
        run.source = int(after - textStarts_.begin()) - 1;
        run.sourceOffset = from - textStarts_[std::size_t(run.source)];
    }
    return run;
}

CopyRun CopyMatches::longest() const
{
    qsizetype best = 0;
    qsizetype at = -1;
    for (qsizetype i = 0; i < size(); ++i) {
        if (length_[std::size_t(i)] > best) {
            best = length_[std::size_t(i)];
            at = i;
        }
    }
    return at < 0 ? CopyRun{} : runAt(at);
}

QList<CopyStretch> CopyMatches::stretches(qsizetype minLength) const
{
    QList<CopyStretch> result;
    minLength = std::max<qsizetype>(minLength, 1);
    qsizetype openStart = -1;
    qsizetype openEnd = -1;
    for (qsizetype i = 0; i < size(); ++i) {
        const qsizetype length = length_[std::size_t(i)];
        if (length < minLength)
            continue;
        if (openStart >= 0 && i <= openEnd) {
            openEnd = std::max(openEnd, i + length);
            continue;
        }
        if (openStart >= 0)
            result.append(CopyStretch{openStart, openEnd - openStart});
        openStart = i;
        openEnd = i + length;
    }
    if (openStart >= 0)
        result.append(CopyStretch{openStart, openEnd - openStart});
    return result;
}

qsizetype CopyMatches::covered(qsizetype minLength) const
{
    qsizetype total = 0;
    for (const CopyStretch &s : stretches(minLength))
        total += s.length;
    return total;
}

double CopyMatches::sharePercent(qsizetype minLength) const
{
    return size() == 0 ? 0.0 : 100.0 * double(covered(minLength)) / double(size());
}

CopyIndex::CopyIndex(const KeptText &kept) : rank_(65536, kUnknown)
{
    const QString &all = kept.all();
    const int sources = kept.sourceCount();
    // Only the sources' characters count (not one still being learned).
    const qsizetype characters = sources > 0 ? kept.sourceStart(sources - 1) + kept.source(sources - 1).size() : 0;
    const qsizetype n = characters + std::max(sources - 1, 0);
    if (n == 0 || n > kMaxSymbols)
        return;

    // Symbols 1 and up for the characters in code order; 0 apart the
    // sources and stands for a character beyond the symbols' room, which
    // leaves a node at most 65535 children.
    std::vector<bool> present(65536, false);
    for (qsizetype i = 0; i < characters; ++i)
        present[all.at(i).unicode()] = true;
    std::uint16_t next = 1;
    for (int code = 0; code < 65536; ++code) {
        if (present[std::size_t(code)] && next < kUnknown - 1)
            rank_[std::size_t(code)] = next++;
    }

    text_.reserve(std::size_t(n));
    for (int k = 0; k < sources; ++k) {
        if (k > 0)
            text_.push_back(kSeparator);
        textStarts_.push_back(qsizetype(text_.size()));
        for (QChar ch : kept.source(k)) {
            const std::uint16_t symbol = rank_[ch.unicode()];
            text_.push_back(symbol == kUnknown ? kSeparator : symbol);
        }
    }

    // libdivsufsort sorts bytes: each symbol as two bytes, high byte first,
    // so that the suffixes at even offsets sort as the symbols' suffixes do.
    std::vector<std::int32_t> suffixes;
    {
        std::vector<sauchar_t> bytes(std::size_t(2 * n));
        for (qsizetype i = 0; i < n; ++i) {
            bytes[std::size_t(2 * i)] = sauchar_t(text_[std::size_t(i)] >> 8);
            bytes[std::size_t(2 * i + 1)] = sauchar_t(text_[std::size_t(i)] & 0xFF);
        }
        suffixes.resize(std::size_t(2 * n));
        // It fails only where its own memory runs out.
        if (divsufsort(bytes.data(), suffixes.data(), saidx_t(2 * n)) != 0)
            throw std::bad_alloc();
    }
    std::size_t even = 0;
    for (const std::int32_t s : suffixes) {
        if (s % 2 == 0)
            suffixes[even++] = s / 2;
    }
    suffixes.resize(even);
    build(suffixes);
}

void CopyIndex::build(const std::vector<std::int32_t> &suffixes)
{
    const std::int32_t n = std::int32_t(text_.size());
    std::vector<std::int32_t> inverse(static_cast<std::size_t>(n));
    for (std::int32_t r = 0; r < n; ++r)
        inverse[std::size_t(suffixes[std::size_t(r)])] = r;

    // The common prefix of every rank with the rank before (Kasai's
    // algorithm); -1 before the first rank and after the last.
    std::vector<std::int32_t> lcp(std::size_t(n) + 1, -1);
    {
        std::int32_t h = 0;
        for (std::int32_t i = 0; i < n; ++i) {
            const std::int32_t r = inverse[std::size_t(i)];
            if (r == 0) {
                h = 0;
                continue;
            }
            const std::int32_t j = suffixes[std::size_t(r - 1)];
            while (i + h < n && j + h < n && text_[std::size_t(i + h)] == text_[std::size_t(j + h)])
                ++h;
            lcp[std::size_t(r)] = h;
            if (h > 0)
                --h;
        }
    }

    // The inner nodes are the ranges of ranks that share a prefix, found
    // bottom up: each rank boundary closes the ranges deeper than its common
    // prefix. Every leaf and inner node is recorded as a child of the node
    // open above it, in the order of the ranks, which is the order of
    // their first symbols. A boundary whose common prefix is a node's depth
    // parts two of its children: `boundaryNode` names that node.
    struct Inner {
        std::int32_t depth;
        std::int32_t lowest; // its first rank
    };
    struct Edge {
        std::int32_t parent;
        std::int32_t child; // an inner node, or -1 - rank for a leaf
    };
    std::vector<Inner> inner{{0, 0}};
    std::vector<Edge> edges;
    edges.reserve(std::size_t(n) * 2);
    std::vector<std::int32_t> boundaryNode(std::size_t(n), 0);
    {
        std::vector<std::int32_t> open{0};
        for (std::int32_t x = 1; x <= n; ++x) {
            const std::int32_t h = x < n ? lcp[std::size_t(x)] : 0;
            std::int32_t child = -1 - (x - 1);
            std::int32_t lowest = x - 1;
            while (h < inner[std::size_t(open.back())].depth) {
                edges.push_back({open.back(), child});
                child = open.back();
                lowest = inner[std::size_t(child)].lowest;
                open.pop_back();
            }
            if (h > inner[std::size_t(open.back())].depth) {
                open.push_back(std::int32_t(inner.size()));
                inner.push_back({h, lowest});
            }
            edges.push_back({open.back(), child});
            if (x < n)
                boundaryNode[std::size_t(x)] = open.back();
        }
    }

    // The children of every inner node side by side, after the root.
    const std::size_t innerCount = inner.size();
    std::vector<std::int32_t> firstChild(innerCount + 1, 0);
    for (const Edge &e : edges)
        ++firstChild[std::size_t(e.parent) + 1];
    for (std::size_t k = 0; k < innerCount; ++k)
        firstChild[k + 1] += firstChild[k];
    std::vector<std::int32_t> placeOf(innerCount, 0); // inner node -> its place in nodes_
    nodes_.assign(edges.size() + 1, Node{});
    symbols_.assign(nodes_.size(), kSeparator);
    {
        std::vector<std::int32_t> fill(firstChild.begin(), firstChild.end() - 1);
        for (const Edge &e : edges) {
            const std::int32_t place = 1 + fill[std::size_t(e.parent)]++;
            Node &node = nodes_[std::size_t(place)];
            if (e.child < 0) {
                node.at = suffixes[std::size_t(-1 - e.child)];
                node.depth = n - node.at;
            } else {
                node.at = suffixes[std::size_t(inner[std::size_t(e.child)].lowest)];
                node.depth = inner[std::size_t(e.child)].depth;
                placeOf[std::size_t(e.child)] = place;
            }
            const std::int32_t where = node.at + inner[std::size_t(e.parent)].depth;
            if (where < n)
                symbols_[std::size_t(place)] = text_[std::size_t(where)];
        }
    }
    nodes_[0].at = suffixes[0];
    for (std::size_t k = 0; k < innerCount; ++k) {
        Node &node = nodes_[std::size_t(placeOf[k])];
        node.first = 1 + firstChild[k];
        node.children = std::uint16_t(firstChild[k + 1] - firstChild[k]);
    }
    edges.clear();
    edges.shrink_to_fit();

    // The suffix link of an inner node of depth d: the node of depth d - 1
    // that holds the suffix one symbol on. Its first boundary after that
    // suffix's rank is the first with a common prefix of d - 1 or less,
    // found by jumps to the next smaller common prefix.
    std::vector<std::int32_t> nextSmaller(std::size_t(n) + 1, n);
    {
        std::vector<std::int32_t> stack;
        for (std::int32_t x = n - 1; x >= 1; --x) {
            while (!stack.empty() && lcp[std::size_t(stack.back())] >= lcp[std::size_t(x)])
                stack.pop_back();
            nextSmaller[std::size_t(x)] = stack.empty() ? n : stack.back();
            stack.push_back(x);
        }
    }
    for (std::size_t k = 1; k < innerCount; ++k) {
        Node &node = nodes_[std::size_t(placeOf[k])];
        if (node.depth == 1)
            continue; // the root
        std::int32_t x = inverse[std::size_t(node.at) + 1] + 1;
        while (lcp[std::size_t(x)] > node.depth - 1)
            x = nextSmaller[std::size_t(x)];
        node.link = placeOf[std::size_t(boundaryNode[std::size_t(x)])];
    }

    // The root's children by symbol; the children of every node with many
    // in a table by parent and symbol, at most half full. A symbol 0 (a
    // suffix that ends, or a separator) is never looked for.
    rootChildren_.assign(65536, -1);
    const Node &root = nodes_[0];
    for (std::int32_t k = root.first; k < root.first + root.children; ++k) {
        if (symbols_[std::size_t(k)] != kSeparator)
            rootChildren_[symbols_[std::size_t(k)]] = k;
    }
    std::size_t many = 0;
    for (std::size_t k = 1; k < nodes_.size(); ++k) {
        if (nodes_[k].children > kListedChildren)
            many += nodes_[k].children;
    }
    std::size_t slots = 16;
    while (slots < 2 * many)
        slots *= 2;
    childSlots_.assign(slots, ChildSlot{});
    slotMask_ = std::uint32_t(slots - 1);
    for (std::size_t k = 1; k < nodes_.size(); ++k) {
        const Node &node = nodes_[k];
        if (node.children <= kListedChildren)
            continue;
        for (std::uint16_t c = 0; c < node.children; ++c) {
            const std::uint16_t symbol = symbols_[std::size_t(node.first + c)];
            if (symbol == kSeparator)
                continue;
            std::size_t slot = slotOf(node.first, symbol);
            while (childSlots_[slot].first >= 0)
                slot = (slot + 1) & slotMask_;
            childSlots_[slot] = ChildSlot{node.first, symbol, c};
        }
    }

    // For every child of an inner node but the root, the child of the
    // node's suffix link on the same symbol, which always exists.
    for (std::size_t k = 1; k < innerCount; ++k) {
        const Node &node = nodes_[std::size_t(placeOf[k])];
        const Node &link = nodes_[std::size_t(node.link)];
        for (std::int32_t c = node.first; c < node.first + node.children; ++c) {
            const std::uint16_t symbol = symbols_[std::size_t(c)];
            if (symbol != kSeparator)
                nodes_[std::size_t(c)].next = childOf(link, symbol);
        }
    }
}

qint64 CopyIndex::bytes() const
{
    return qint64(rank_.size() * sizeof(std::uint16_t) + text_.capacity() * sizeof(std::uint16_t)
                  + nodes_.capacity() * sizeof(Node) + symbols_.capacity() * sizeof(std::uint16_t)
                  + rootChildren_.capacity() * sizeof(std::int32_t) + childSlots_.capacity() * sizeof(ChildSlot));
}

std::int32_t CopyIndex::childOf(const Node &node, std::uint16_t symbol) const
{
    if (&node == nodes_.data())
        return rootChildren_[symbol];
    if (node.children <= kListedChildren) {
        const std::uint16_t *symbols = symbols_.data();
        const std::int32_t end = node.first + node.children;
        for (std::int32_t k = node.first; k < end; ++k) {
            if (symbols[k] >= symbol)
                return symbols[k] == symbol ? k : -1;
        }
        return -1;
    }
    for (std::size_t slot = slotOf(node.first, symbol);; slot = (slot + 1) & slotMask_) {
        const ChildSlot &s = childSlots_[slot];
        if (s.first < 0)
            return -1;
        if (s.first == node.first && s.symbol == symbol)
            return node.first + s.offset;
    }
}

namespace {

// Long texts are matched on threads: at most this many, each part of at
// least kThreadLength characters.
constexpr qsizetype kThreads = 4;
constexpr qsizetype kThreadLength = 4096;

} // namespace

CopyMatches CopyIndex::match(QStringView text) const
{
    CopyMatches result;
    const qsizetype m = text.size();
    result.length_.assign(std::size_t(m), 0);
    result.from_.assign(std::size_t(m), -1);
    result.textStarts_ = textStarts_;
    if (m == 0 || nodes_.empty())
        return result;

    std::vector<std::uint16_t> pattern(static_cast<std::size_t>(m));
    for (qsizetype i = 0; i < m; ++i)
        pattern[std::size_t(i)] = symbolOf(text.at(i));

    // A position's longest run does not hang on the run before it, which
    // only shortens the way down: a long text is cut into parts matched on
    // threads of their own.
    const qsizetype cores = std::max<qsizetype>(qsizetype(std::thread::hardware_concurrency()), 1);
    const qsizetype parts = std::clamp<qsizetype>(m / kThreadLength, 1, std::min(kThreads, cores));
    const qsizetype each = (m + parts - 1) / parts;
    std::vector<std::thread> threads;
    qsizetype inlineFrom = parts * each;
    for (qsizetype t = 1; t < parts; ++t) {
        const qsizetype from = std::min(m, t * each);
        const qsizetype to = std::min(m, (t + 1) * each);
        try {
            threads.emplace_back([this, &pattern, m, from, to, &result] { matchPart(pattern.data(), m, from, to, result); });
        } catch (const std::system_error &) {
            inlineFrom = from;
            break;
        }
    }
    matchPart(pattern.data(), m, 0, std::min(m, each), result);
    if (inlineFrom < m)
        matchPart(pattern.data(), m, inlineFrom, m, result);
    for (std::thread &thread : threads)
        thread.join();
    return result;
}

namespace {

inline void prefetch(const void *address)
{
#if defined(__GNUC__)
    __builtin_prefetch(address);
#else
    Q_UNUSED(address);
#endif
}

} // namespace

void CopyIndex::fetchChildOf(const Node &node, std::uint16_t symbol) const
{
    if (&node == nodes_.data()) {
        prefetch(rootChildren_.data() + symbol);
    } else if (node.children <= kListedChildren) {
        prefetch(symbols_.data() + node.first);
        prefetch(symbols_.data() + node.first + node.children - 1);
    } else {
        prefetch(childSlots_.data() + slotOf(node.first, symbol));
    }
}

namespace {

// Stretches of a part matched side by side, so that the memory each waits
// on is fetched while the others work: at most this many, each of at least
// kLaneLength characters.
constexpr qsizetype kLanes = 16;
constexpr qsizetype kLaneLength = 64;

} // namespace

// One stretch of the text on its way down the tree. Where the run at
// position i has got to: `matched` symbols down from the root, `node` the
// deepest node on the way no deeper than that, `edge` the child it goes on
// to, once known. Each step does what the memory fetched the step before
// allows, and fetches what the next step needs.
struct CopyIndex::Lane {
    enum class Step : std::uint8_t {
        FindChild, // the child the run goes on to (its symbols fetched)
        ReadChild, // the child's node (fetched): fetch its text
        Compare,   // compare the text along the child's edge (fetched)
        ReadLink,  // the suffix link's node (fetched)
        SkipChild, // the child towards `matched` symbols, without comparing
        SkipRead,  // that child's node (fetched)
        Done,
    };
    qsizetype i = 0;
    qsizetype end = 0;
    qsizetype matched = 0;
    std::int32_t node = 0;
    std::int32_t edge = -1;
    bool onEdge = false; // the run ended on the edge to `edge`, not at `node`
    Step step = Step::Done;
};

void CopyIndex::matchPart(const std::uint16_t *p, qsizetype m, qsizetype from, qsizetype to, CopyMatches &result) const
{
    using Step = Lane::Step;
    const qsizetype count = to - from;
    const qsizetype lanes = std::clamp<qsizetype>(count / kLaneLength, 1, kLanes);
    const qsizetype each = (count + lanes - 1) / lanes;
    Lane lane[kLanes];
    for (qsizetype k = 0; k < lanes; ++k) {
        lane[k].i = std::min(to, from + k * each);
        lane[k].end = std::min(to, from + (k + 1) * each);
        lane[k].step = lane[k].i < lane[k].end ? Step::FindChild : Step::Done;
    }
    const Node *nodes = nodes_.data();
    const std::uint16_t *text = text_.data();
    // Fetches what the look for the child the run at i goes on to reads.
    const auto fetchChildren = [&](std::int32_t k, qsizetype i, qsizetype matched) {
        const Node &v = nodes[k];
        const qsizetype at = i + std::min<qsizetype>(matched, v.depth);
        if (at < m)
            fetchChildOf(v, p[at]);
    };
    // On from the child the run has reached the end of.
    const auto goOnFromChild = [&](Lane &a) {
        a.node = a.edge;
        a.edge = -1;
        fetchChildren(a.node, a.i, a.matched);
    };

    for (bool any = true; any;) {
        any = false;
        for (qsizetype k = 0; k < lanes; ++k) {
            Lane &a = lane[k];
            if (a.step == Step::Done)
                continue;
            any = true;
            const qsizetype i = a.i;
            switch (a.step) {
            case Step::FindChild: {
                // Along the edge the run is on, or on from the node.
                const Node &v = nodes[a.node];
                if (a.matched > v.depth) {
                    a.edge = childOf(v, p[i + v.depth]);
                } else {
                    a.edge = i + a.matched < m ? childOf(v, p[i + a.matched]) : -1;
                    if (a.edge < 0) {
                        a.onEdge = false;
                        break; // the run ends at the node
                    }
                    ++a.matched; // the edge's first symbol
                }
                prefetch(nodes + a.edge);
                a.step = Step::ReadChild;
                continue;
            }
            case Step::ReadChild: {
                const Node &w = nodes[a.edge];
                if (a.matched == w.depth) {
                    // An edge of one symbol: on from the child, or the end
                    // of a leaf.
                    if (w.children > 0) {
                        goOnFromChild(a);
                        a.step = Step::FindChild;
                        continue;
                    }
                    a.onEdge = true;
                    break;
                }
                prefetch(text + w.at + a.matched);
                a.step = Step::Compare;
                continue;
            }
            case Step::Compare: {
                const Node &w = nodes[a.edge];
                const qsizetype end = std::min<qsizetype>(w.depth, m - i);
                const std::uint16_t *suffix = text + w.at;
                qsizetype matched = a.matched;
                while (matched < end && suffix[matched] == p[i + matched])
                    ++matched;
                a.matched = matched;
                if (matched == w.depth && w.children > 0) {
                    goOnFromChild(a);
                    a.step = Step::FindChild;
                    continue;
                }
                a.onEdge = true;
                break; // the run ends on the edge
            }
            case Step::ReadLink: {
                const Node &v = nodes[a.node];
                fetchChildren(a.node, i, a.matched);
                a.step = a.matched <= v.depth ? Step::FindChild : Step::SkipChild;
                continue;
            }
            case Step::SkipChild: {
                // Down by the symbols known to agree, node by node.
                const Node &v = nodes[a.node];
                a.edge = childOf(v, p[i + v.depth]);
                prefetch(nodes + a.edge);
                a.step = Step::SkipRead;
                continue;
            }
            case Step::SkipRead: {
                const Node &w = nodes[a.edge];
                if (w.depth <= a.matched && w.children > 0) {
                    goOnFromChild(a);
                    a.step = a.matched <= w.depth ? Step::FindChild : Step::SkipChild;
                    continue;
                }
                // The way down ends on the edge to w (or at the end of a
                // leaf): every suffix below goes on as the one one symbol
                // after the last run's does, with the symbol that ended that
                // run, so this run ends here too, without comparing.
                a.onEdge = true;
                break;
            }
            case Step::Done:
                continue;
            }

            // The run at i ends here.
            const qsizetype matched = a.matched;
            result.length_[std::size_t(i)] = std::int32_t(matched);
            if (matched > 0)
                result.from_[std::size_t(i)] = a.onEdge ? nodes[a.edge].at : nodes[a.node].at;
            if (++a.i >= a.end) {
                a.step = Step::Done;
                continue;
            }
            if (matched == 0) {
                a.node = 0;
                a.edge = -1;
                a.step = Step::FindChild;
                continue;
            }
            // The run at i + 1 reaches at least one symbol less far: from
            // the node's suffix link (the root has none), straight to the
            // link's child on the same symbol when the run ended on an edge.
            a.matched = matched - 1;
            if (a.onEdge && a.node != 0 && nodes[a.edge].next >= 0) {
                a.edge = nodes[a.edge].next;
                a.node = nodes[a.node].link;
                prefetch(nodes + a.edge);
                a.step = Step::SkipRead;
                continue;
            }
            a.edge = -1;
            if (a.node != 0) {
                a.node = nodes[a.node].link;
                prefetch(nodes + a.node);
            }
            a.step = Step::ReadLink;
        }
    }
}
