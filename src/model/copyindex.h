#pragma once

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
    std::vector<std::int32_t> length_;
    std::vector<std::int32_t> from_; // where in the index's text the run starts; -1 for none
    std::vector<qsizetype> textStarts_; // where each source starts in the index's text
};

// A suffix array over every source's learned characters (libdivsufsort),
// with the inverse array, the longest common prefixes of neighbours and the
// nearest smaller ones on either side, so that the matching statistics of a
// text of m characters cost about O(m log n).
// Sources are kept apart: no run crosses from one source into the next.
class CopyIndex {
public:
    // Indexes the kept characters as they are now.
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

    std::uint16_t symbolOf(QChar ch) const { return rank_[ch.unicode()]; }
    // The common prefix of the pattern from `depth` on and the suffix at
    // `suffix`; `*less` tells whether the suffix sorts before the pattern.
    qsizetype extend(const std::uint16_t *pattern, qsizetype m, std::int32_t suffix, qsizetype depth, bool *less) const;
    // From the bounds `below` and `above` (with their common prefixes with
    // the pattern), walk rank by rank on the neighbours' common prefixes
    // towards the pattern's place, at most kWalkSteps ranks; true when it
    // was reached, the bounds then being its neighbours.
    bool walkRight(const std::uint16_t *pattern, qsizetype m, std::int32_t *below, qsizetype *belowCommon,
                   std::int32_t *above, qsizetype *aboveCommon) const;
    bool walkLeft(const std::uint16_t *pattern, qsizetype m, std::int32_t *below, qsizetype *belowCommon,
                  std::int32_t *above, qsizetype *aboveCommon) const;
    static constexpr int kWalkSteps = 8;
    // One stretch of the text matched on its own.
    struct Lane;
    // One step of the work at the lane's next position (the walk, one step
    // towards the end of the ranks sharing its known symbols, or one step of
    // the search); when it ends, its longest run and the lane moved on.
    void advance(const std::uint16_t *pattern, qsizetype m, Lane &lane, CopyMatches &result) const;
    // The longest runs at the positions `from` to `to` of the pattern.
    void matchPart(const std::uint16_t *pattern, qsizetype m, qsizetype from, qsizetype to, CopyMatches &result) const;

    std::vector<std::uint16_t> rank_;      // character code -> symbol; kUnknown when not learned
    std::vector<std::uint16_t> text_;      // the symbols, sources apart
    std::vector<std::int32_t> suffixes_;   // the suffix array
    std::vector<std::int32_t> inverse_;    // position -> rank
    std::vector<std::int32_t> lcp_;        // rank -> common prefix with the rank before; -1 for rank 0
    std::vector<std::int32_t> previousSmaller_; // rank -> the nearest rank before with a smaller lcp_
    std::vector<std::int32_t> nextSmaller_;     // rank -> the nearest rank after with a smaller lcp_, or n
    std::vector<qsizetype> textStarts_;
};
