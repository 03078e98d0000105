#include "model/copyindex.h"

#include "model/kepttext.h"

#include <divsufsort.h>

#include <algorithm>
#include <limits>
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
    // sources and stands for a character beyond the symbols' room.
    std::vector<bool> present(65536, false);
    for (qsizetype i = 0; i < characters; ++i)
        present[all.at(i).unicode()] = true;
    std::uint16_t next = 1;
    for (int code = 0; code < 65536; ++code) {
        if (present[std::size_t(code)] && next < kUnknown)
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
    {
        std::vector<sauchar_t> bytes(std::size_t(2 * n));
        for (qsizetype i = 0; i < n; ++i) {
            bytes[std::size_t(2 * i)] = sauchar_t(text_[std::size_t(i)] >> 8);
            bytes[std::size_t(2 * i + 1)] = sauchar_t(text_[std::size_t(i)] & 0xFF);
        }
        suffixes_.resize(std::size_t(2 * n));
        if (divsufsort(bytes.data(), suffixes_.data(), saidx_t(2 * n)) != 0) {
            suffixes_.clear();
            text_.clear();
            textStarts_.clear();
            return;
        }
    }
    std::size_t even = 0;
    for (const std::int32_t s : suffixes_) {
        if (s % 2 == 0)
            suffixes_[even++] = s / 2;
    }
    suffixes_.resize(even);
    suffixes_.shrink_to_fit();

    inverse_.resize(std::size_t(n));
    for (qsizetype r = 0; r < n; ++r)
        inverse_[std::size_t(suffixes_[std::size_t(r)])] = std::int32_t(r);

    // The common prefixes of neighbours (Kasai's algorithm); the first rank
    // has no neighbour and gets -1, below every depth.
    lcp_.assign(std::size_t(n), -1);
    std::int32_t h = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const std::int32_t r = inverse_[std::size_t(i)];
        if (r == 0) {
            h = 0;
            continue;
        }
        const std::int32_t j = suffixes_[std::size_t(r - 1)];
        while (i + h < n && j + h < n && text_[std::size_t(i + h)] == text_[std::size_t(j + h)])
            ++h;
        lcp_[std::size_t(r)] = h;
        if (h > 0)
            --h;
    }
    // For every rank the nearest rank before it and after it whose common
    // prefix is smaller (n when there is none after it).
    previousSmaller_.assign(std::size_t(n), 0);
    nextSmaller_.assign(std::size_t(n), std::int32_t(n));
    std::vector<std::int32_t> stack;
    for (std::int32_t x = 0; x < std::int32_t(n); ++x) {
        while (!stack.empty() && lcp_[std::size_t(stack.back())] >= lcp_[std::size_t(x)])
            stack.pop_back();
        previousSmaller_[std::size_t(x)] = stack.empty() ? 0 : stack.back();
        stack.push_back(x);
    }
    stack.clear();
    for (std::int32_t x = std::int32_t(n) - 1; x >= 0; --x) {
        while (!stack.empty() && lcp_[std::size_t(stack.back())] >= lcp_[std::size_t(x)])
            stack.pop_back();
        nextSmaller_[std::size_t(x)] = stack.empty() ? std::int32_t(n) : stack.back();
        stack.push_back(x);
    }
}

qint64 CopyIndex::bytes() const
{
    return qint64(rank_.size() * sizeof(std::uint16_t) + text_.capacity() * sizeof(std::uint16_t)
                  + (suffixes_.capacity() + inverse_.capacity() + lcp_.capacity() + previousSmaller_.capacity()
                     + nextSmaller_.capacity())
                        * sizeof(std::int32_t));
}

qsizetype CopyIndex::extend(const std::uint16_t *pattern, qsizetype m, std::int32_t suffix, qsizetype depth,
                            bool *less) const
{
    const qsizetype n = size();
    qsizetype d = depth;
    while (d < m && suffix + d < n && pattern[d] == text_[std::size_t(suffix + d)])
        ++d;
    // A suffix that ends first, or has the smaller symbol, sorts before; a
    // pattern that ends first sorts before every suffix it begins.
    *less = d < m && (suffix + d >= n || text_[std::size_t(suffix + d)] < pattern[d]);
    return d;
}

bool CopyIndex::walkRight(const std::uint16_t *pattern, qsizetype m, std::int32_t *below, qsizetype *belowCommon,
                          std::int32_t *above, qsizetype *aboveCommon) const
{
    const std::int32_t n = std::int32_t(size());
    for (int step = 0; step < kWalkSteps; ++step) {
        const std::int32_t x = *below + 1;
        if (x >= n) {
            *above = n;
            *aboveCommon = 0;
            return true;
        }
        const qsizetype shared = lcp_[std::size_t(x)];
        if (shared < *belowCommon) {
            // It parts from the rank before sooner, upwards: past the pattern.
            *above = x;
            *aboveCommon = shared;
            return true;
        }
        if (shared > *belowCommon) {
            *below = x;
            continue;
        }
        bool less = false;
        const qsizetype common = extend(pattern, m, suffixes_[std::size_t(x)], shared, &less);
        if (!less) {
            *above = x;
            *aboveCommon = common;
            return true;
        }
        *below = x;
        *belowCommon = common;
    }
    return false;
}

bool CopyIndex::walkLeft(const std::uint16_t *pattern, qsizetype m, std::int32_t *below, qsizetype *belowCommon,
                         std::int32_t *above, qsizetype *aboveCommon) const
{
    for (int step = 0; step < kWalkSteps; ++step) {
        const std::int32_t x = *above - 1;
        if (x < 0) {
            *below = -1;
            *belowCommon = 0;
            return true;
        }
        const qsizetype shared = lcp_[std::size_t(*above)];
        if (shared < *aboveCommon) {
            // It parts from the rank after sooner, downwards: before the pattern.
            *below = x;
            *belowCommon = shared;
            return true;
        }
        if (shared > *aboveCommon) {
            *above = x;
            continue;
        }
        bool less = false;
        const qsizetype common = extend(pattern, m, suffixes_[std::size_t(x)], shared, &less);
        if (less) {
            *below = x;
            *belowCommon = common;
            return true;
        }
        *above = x;
        *aboveCommon = common;
    }
    return false;
}

// One stretch of the text matched on its own: the next position, where the
// stretch ends, and what the last run leads to (`known` symbols of the
// pattern at `i` match at `at`, whose rank is `rank` once looked up); while
// `searching`, the bounds of the binary search for the pattern's place;
// while `bounding` (1 upwards, -1 downwards), `x` on the way to the end of
// the ranks that share `known` symbols.
struct CopyIndex::Lane {
    qsizetype i = 0;
    qsizetype end = 0;
    std::int32_t known = 0;
    std::int32_t at = -1;
    std::int32_t rank = -1;
    bool searching = false;
    int bounding = 0;
    int stage = 0;        // before the walk: 0 the rank to look up, 1 the neighbours' text to fetch
    bool fetched = false; // the search step's text fetched
    std::int32_t x = 0;
    std::int32_t lo = 0;
    std::int32_t hi = 0;
    std::int32_t below = -1;
    std::int32_t above = 0;
    qsizetype belowCommon = 0;
    qsizetype aboveCommon = 0;
};

namespace {

inline void prefetch(const void *address)
{
#if defined(__GNUC__)
    __builtin_prefetch(address);
#else
    Q_UNUSED(address);
#endif
}

// Stretches matched side by side, so that the memory they wait on is
// fetched at once: at most this many, each of at least kLaneLength.
constexpr qsizetype kLanes = 16;
constexpr qsizetype kLaneLength = 64;
// Long texts are matched on threads: at most this many, each part of at
// least kThreadLength characters.
constexpr qsizetype kThreads = 4;
constexpr qsizetype kThreadLength = 4096;

} // namespace

void CopyIndex::advance(const std::uint16_t *pattern, qsizetype m, Lane &lane, CopyMatches &result) const
{
    const qsizetype i = lane.i;
    const std::uint16_t *p = pattern + i;
    const qsizetype rest = m - i;
    if (lane.bounding != 0) {
        // One step towards the end of the ranks that share `known`
        // symbols, fetched the round before. Upwards it is the last rank
        // before the first one after `rank` whose common prefix with the
        // rank before it is shorter; downwards the last rank at or before
        // `rank` with such a prefix. Every rank skipped on the way has a
        // common prefix at least as long as the one it was skipped from.
        const std::int32_t n = std::int32_t(size());
        const std::int32_t x = lane.x;
        if (lane.bounding > 0) {
            if (x < n && lcp_[std::size_t(x)] >= lane.known) {
                lane.x = nextSmaller_[std::size_t(x)];
                prefetch(lcp_.data() + lane.x);
                prefetch(nextSmaller_.data() + lane.x);
                return;
            }
            lane.hi = x - 1;
            lane.above = lane.hi + 1;
            lane.aboveCommon = lane.known;
        } else {
            if (lcp_[std::size_t(x)] >= lane.known) {
                lane.x = previousSmaller_[std::size_t(x)];
                prefetch(lcp_.data() + lane.x);
                prefetch(previousSmaller_.data() + lane.x);
                return;
            }
            lane.lo = x;
            lane.below = lane.lo - 1;
            lane.belowCommon = lane.known;
        }
        lane.bounding = 0;
        lane.searching = true;
    } else if (!lane.searching) {
        // Binary search for the pattern among the ranks lo to hi, which
        // all share `known` symbols with it; the common prefix with the
        // bounds found so far says where a comparison may start. The
        // suffix that the last run leads to shares `known` symbols and
        // says on which side of it the pattern lies, so that one end of
        // the ranks sharing them is enough.
        const std::int32_t known = lane.known;
        const std::int32_t n = std::int32_t(size());
        lane.lo = 0;
        lane.hi = n - 1;
        lane.below = -1;
        lane.above = n;
        lane.belowCommon = known;
        lane.aboveCommon = known;
        if (known > 0) {
            const std::int32_t r = lane.rank;
            bool less = false;
            const qsizetype common = extend(p, rest, lane.at, known, &less);
            // The pattern's place is usually a few ranks away: walk there
            // on the neighbours' common prefixes first, and search only
            // when it is farther.
            if (less) {
                lane.below = r;
                lane.belowCommon = common;
                if (!walkRight(p, rest, &lane.below, &lane.belowCommon, &lane.above, &lane.aboveCommon)) {
                    lane.lo = r;
                    lane.bounding = 1;
                    lane.x = r + 1;
                    prefetch(lcp_.data() + lane.x);
                    prefetch(nextSmaller_.data() + lane.x);
                    return;
                } else {
                    lane.lo = r;
                    lane.hi = lane.above;
                }
            } else {
                lane.above = r;
                lane.aboveCommon = common;
                if (!walkLeft(p, rest, &lane.below, &lane.belowCommon, &lane.above, &lane.aboveCommon)) {
                    lane.hi = r;
                    lane.bounding = -1;
                    lane.x = r;
                    prefetch(previousSmaller_.data() + lane.x);
                    return;
                } else {
                    lane.hi = r;
                    lane.lo = lane.below;
                }
            }
        }
        lane.searching = true;
    } else {
        // One step of the search, its suffix fetched the round before.
        const std::int32_t mid = lane.below + (lane.above - lane.below) / 2;
        bool less = false;
        const qsizetype common =
            extend(p, rest, suffixes_[std::size_t(mid)], std::min(lane.belowCommon, lane.aboveCommon), &less);
        if (less) {
            lane.below = mid;
            lane.belowCommon = common;
        } else {
            lane.above = mid;
            lane.aboveCommon = common;
        }
    }
    if (lane.above - lane.below > 1) {
        prefetch(suffixes_.data() + lane.below + (lane.above - lane.below) / 2);
        return;
    }
    lane.searching = false;
    qsizetype best = 0;
    std::int32_t bestAt = -1;
    if (lane.below >= lane.lo && lane.belowCommon > best) {
        best = lane.belowCommon;
        bestAt = suffixes_[std::size_t(lane.below)];
    }
    if (lane.above <= lane.hi && lane.aboveCommon > best) {
        best = lane.aboveCommon;
        bestAt = suffixes_[std::size_t(lane.above)];
    }
    result.length_[std::size_t(i)] = std::int32_t(best);
    result.from_[std::size_t(i)] = bestAt;
    ++lane.i;
    if (best > 0 && lane.i < lane.end) {
        lane.known = std::int32_t(best) - 1;
        lane.at = bestAt + 1;
        prefetch(inverse_.data() + lane.at);
    } else {
        lane.known = 0;
    }
}

CopyMatches CopyIndex::match(QStringView text) const
{
    CopyMatches result;
    const qsizetype m = text.size();
    result.length_.assign(std::size_t(m), 0);
    result.from_.assign(std::size_t(m), -1);
    result.textStarts_ = textStarts_;
    if (m == 0 || suffixes_.empty())
        return result;

    std::vector<std::uint16_t> pattern(static_cast<std::size_t>(m));
    for (qsizetype i = 0; i < m; ++i)
        pattern[std::size_t(i)] = symbolOf(text.at(i));

    // A position's longest run does not hang on the run before it, which
    // only shortens the search: a long text is cut into parts matched on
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

void CopyIndex::matchPart(const std::uint16_t *p, qsizetype m, qsizetype from, qsizetype to, CopyMatches &result) const
{
    // Each part is cut again into stretches, each begun by a search of its
    // own, that advance in turn, each one's next lookups fetched while the
    // others work.
    const qsizetype count = to - from;
    const qsizetype lanes = std::clamp<qsizetype>(count / kLaneLength, 1, kLanes);
    const qsizetype each = (count + lanes - 1) / lanes;
    Lane lane[kLanes];
    for (qsizetype k = 0; k < lanes; ++k) {
        lane[k].i = std::min(to, from + k * each);
        lane[k].end = std::min(to, from + (k + 1) * each);
    }
    const std::int32_t n = std::int32_t(size());
    // Each lane takes one stage a round, so that what a stage fetches has
    // the other lanes' work to arrive in: the rank of the suffix the last
    // run leads to, then its neighbours' text, then the walk; a step of the
    // search fetches its suffix, then its text.
    for (bool any = true; any;) {
        any = false;
        for (qsizetype k = 0; k < lanes; ++k) {
            Lane &l = lane[k];
            if (l.i >= l.end)
                continue;
            any = true;
            if (l.bounding != 0) {
                advance(p, m, l, result);
            } else if (l.searching) {
                if (!l.fetched) {
                    const std::int32_t mid = l.below + (l.above - l.below) / 2;
                    const std::int32_t at =
                        suffixes_[std::size_t(mid)] + std::int32_t(std::min(l.belowCommon, l.aboveCommon));
                    prefetch(text_.data() + std::min(at, n - 1));
                    l.fetched = true;
                } else {
                    l.fetched = false;
                    advance(p, m, l, result);
                }
            } else if (l.known > 0 && l.stage == 0) {
                const std::int32_t r = inverse_[std::size_t(l.at)];
                l.rank = r;
                prefetch(lcp_.data() + r);
                prefetch(suffixes_.data() + r);
                if (r > 0)
                    prefetch(suffixes_.data() + r - 1);
                if (r + 1 < n) {
                    prefetch(lcp_.data() + r + 1);
                    prefetch(suffixes_.data() + r + 1);
                }
                l.stage = 1;
            } else if (l.known > 0 && l.stage == 1) {
                const std::int32_t r = l.rank;
                if (r > 0)
                    prefetch(text_.data() + std::min(suffixes_[std::size_t(r - 1)] + l.known, n - 1));
                if (r + 1 < n)
                    prefetch(text_.data() + std::min(suffixes_[std::size_t(r + 1)] + l.known, n - 1));
                l.stage = 2;
            } else {
                l.stage = 0;
                advance(p, m, l, result);
            }
        }
    }
}
