#pragma once

#include "common/hugepagevector.h"

#include <QList>
#include <QStringView>
#include <QtGlobal>

#include <cstdint>
#include <vector>

class KeptText;

// A copied run: a stretch of a text that occurs unchanged in the learned
// characters of one source.
struct CopyRun {
    qsizetype start = 0;        // where it starts in the text
    qsizetype length = 0;       // 0: no character of the text was learned
    int source = -1;            // the source (0-based) of one occurrence
    qsizetype sourceOffset = 0; // where that occurrence starts in the source
};

// One stretch of a text covered by copied runs of at least a given length.
struct CopyStretch {
    qsizetype start = 0;
    qsizetype length = 0;
    friend bool operator==(const CopyStretch &a, const CopyStretch &b)
    {
        return a.start == b.start && a.length == b.length;
    }
};

// The matching statistics of a text against the learned characters: for
// every position, the longest copied run that starts there.
class CopyMatches {
public:
    qsizetype size() const { return qsizetype(length_.size()); }
    // The longest copied run that starts at `position`.
    CopyRun runAt(qsizetype position) const;
    qsizetype lengthAt(qsizetype position) const { return length_[std::size_t(position)]; }
    // The longest run of the text, the first of them when several are as
    // long; length 0 for an empty text or one without a learned character.
    CopyRun longest() const;
    // The stretches covered by runs of at least `minLength` characters, in
    // order, touching or overlapping runs joined.
    QList<CopyStretch> stretches(qsizetype minLength) const;
    // How many positions lie inside runs of at least `minLength`.
    qsizetype covered(qsizetype minLength) const;
    // covered() as a percentage of the text; 0 for an empty text.
    double sharePercent(qsizetype minLength) const;

private:
    friend class CopyIndex;
    friend class CopyAutomaton;
    std::vector<std::int32_t> length_;
    std::vector<qint64> from_; // where in the index's text the run starts; -1 for none
    std::vector<qsizetype> textStarts_; // where each source starts in the index's text
};

// A suffix tree over every source's learned characters, made from
// libdivsufsort's suffix array and the common prefixes of its neighbours,
// with a suffix link from every inner node, so that the matching statistics
// of a text of m characters cost about O(m) steps down the tree.
// Sources are kept apart: no run crosses from one source into the next.
class CopyIndex {
public:
    // Indexes the kept characters as they are now. Throws std::bad_alloc
    // where memory runs out (the index takes about 20 bytes a character
    // while it is made); so may match() for its matches.
    explicit CopyIndex(const KeptText &kept);

    // For every position of `text`, the longest copied run starting there;
    // a text of 8192 characters or more is matched on up to four threads.
    CopyMatches match(QStringView text) const;

    // The number of indexed symbols: the characters and one separator
    // between two sources.
    qsizetype size() const { return qsizetype(text_.size()); }
    // What the index takes in memory.
    qint64 bytes() const;

private:
    static constexpr std::uint16_t kSeparator = 0;
    static constexpr std::uint16_t kUnknown = 0xFFFF;

    // A node of the tree: an inner node (one that has children) or a leaf,
    // one suffix. The children of a node stand side by side, in the order
    // of the first symbols of their edges (symbols_); the root is node 0,
    // every other node stands among its parent's children.
    struct Node {
        std::uint16_t children = 0; // how many; 0 for a leaf
        std::int32_t depth = 0;     // the symbols from the root; for a leaf, to the end of the text
        std::int32_t at = 0;        // where in the text one suffix below it starts
        std::int32_t first = 0;     // the first child
        std::int32_t link = 0;      // inner node: the node of the same symbols without the first
        std::int32_t next = -1;     // the child of the parent's link on the same symbol; -1 under the root
    };
    // The children of a node with many, found by the parent and a symbol.
    struct ChildSlot {
        std::int32_t first = -1;  // the parent's first child; -1 for an empty slot
        std::uint16_t symbol = 0;
        std::uint16_t offset = 0; // the child among the parent's children
    };
    // Children are looked along one by one up to this many.
    static constexpr std::uint16_t kListedChildren = 24;

    std::uint16_t symbolOf(QChar ch) const { return rank_[ch.unicode()]; }
    // The tree from the suffix array.
    void build(const std::vector<std::int32_t> &suffixes);
    // The child of `node` whose edge begins with `symbol`, or -1: the root's
    // from a table by symbol, a few children by a look along them, many
    // from the table of slots.
    std::int32_t childOf(const Node &node, std::uint16_t symbol) const;
    // Fetches what childOf(node, symbol) will read.
    void fetchChildOf(const Node &node, std::uint16_t symbol) const;
    std::size_t slotOf(std::int32_t first, std::uint16_t symbol) const
    {
        const std::uint32_t hash = std::uint32_t(first) * 0x9E3779B1u ^ std::uint32_t(symbol) * 0x85EBCA77u;
        return std::size_t((hash ^ (hash >> 15)) & slotMask_);
    }
    // One stretch of the text on its way down the tree.
    struct Lane;
    // The longest runs at the positions `from` to `to` of the pattern.
    void matchPart(const std::uint16_t *pattern, qsizetype m, qsizetype from, qsizetype to, CopyMatches &result) const;

    std::vector<std::uint16_t> rank_;         // character code -> symbol; kUnknown when not learned
    HugePageVector<std::uint16_t> text_;      // the symbols, sources apart
    HugePageVector<Node> nodes_;
    HugePageVector<std::uint16_t> symbols_;   // node -> the first symbol of its edge; 0 where its suffix ends
    std::vector<std::int32_t> rootChildren_;  // symbol -> the root's child, or -1
    HugePageVector<ChildSlot> childSlots_;    // the children of the nodes with more than kListedChildren
    std::uint32_t slotMask_ = 0;
    std::vector<qsizetype> textStarts_;
};
