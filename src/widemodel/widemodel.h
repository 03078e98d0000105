#pragma once

#include "copies/kepttext.h"
#include "widemodel/memoryledger.h"
#include "widemodel/widekinds.h"
#include "widemodel/widerows.h"
#include "widemodel/widestates.h"
#include "widemodel/wideunits.h"

#include <QString>
#include <QStringView>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The UTF-16 text of `codes`: a code point beyond the basic plane as its
// pair, any other (a byte-order mark and an unpaired surrogate included)
// as its one unit.
QString wideText(std::u32string_view codes);

// A character-level state-transition model without the 16-bit limits,
// bounded only by memory: a state is N code points (N 1 to 8), a character
// a code point, indices and counts 32-bit, totals 64-bit.
//
// The kinds (WideKinds) and the states (WideStates) keep the order in which
// they were first met, whatever the threads: kind 0 is the line feed, state
// 0 the start state of N line feeds (the empty history before a source),
// both there from the start. A state is added when it is first followed by
// a character. The counts are packed rows (WideRows): per state its cells
// in ascending kind order.
//
// Learning takes a batch of sources at once (widelearning.cpp): their
// transitions are counted in stretches, each stretch partitioned by the
// key's hash and counted partition by partition (on several threads when
// the stretch is large), then merged into the rows. One memory bound covers
// everything the model keeps and what learning takes meanwhile; reaching
// it, or an allocation that fails, stops learning as a limit does: every
// transition before the stop is counted, none after, and the model stays
// whole. So does a count at countMax.
//
// The characters learned are kept source by source (keptText(), in
// UTF-16, two bytes a unit: a packed form of kind indices would save at
// most a quarter of that on the corpora measured, whose kinds pass 2^13,
// and every reader of the copies reads UTF-16), inside the memory bound:
// every code point and line end counted, not the line feeds that close a
// source. Source k of the kept text is the k-th source learned, the one in
// which learning stopped included.
class WideModel {
public:
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
    static constexpr std::uint32_t kCountMax = 0xFFFFFFFFu;

    struct LearnResult {
        enum class Outcome {
            Completed,    // every source learned to its end
            MemoryBound,  // the memory bound was reached (or memory ran out); not flushed
            CountLimit,   // a count would pass countMax; not flushed
            Stopped,      // the watch's stop was set; not flushed
        };
        Outcome outcome = Outcome::Completed;
        // The transitions counted by this call, the closing line feeds included.
        std::uint64_t transitions = 0;
        // The sources learned to their end by this call.
        std::size_t sourcesCompleted = 0;
        // The threads that counted.
        int threads = 1;
    };

    // A model of order `order` (1 to 8), empty but for the start state and
    // the line feed. `memoryBound` bounds what it keeps, in bytes;
    // `countMax` is the largest count (lower ones for tests).
    explicit WideModel(int order, qint64 memoryBound = defaultMemoryBound(), std::uint32_t countMax = kCountMax);
    ~WideModel();
    WideModel(const WideModel &) = delete;
    WideModel &operator=(const WideModel &) = delete;

    int order() const { return states_.shape().order; }
    qint64 memoryBound() const { return memoryBound_; }
    std::uint32_t countMax() const { return countMax_; }

    // What another thread may see of a learning run and ask of it: the
    // transitions counted so far, and a stop, heard within a partition of
    // a stretch (the stretch then is undone, as at the memory bound).
    struct Watch {
        std::atomic<std::uint64_t> transitions{0};
        std::atomic<bool> stop{false};
    };

    // Learns `sources` in order, each from the start state (see
    // WideSourceStream), on `threads` threads (0: as many as pay). The
    // model is the same whatever the threads.
    // Stops at the memory bound, a count at countMax or `watch`'s stop;
    // what was counted before stays.
    LearnResult learn(const std::vector<QStringView> &sources, int threads = 0, Watch *watch = nullptr);
    LearnResult learn(QStringView source, int threads = 0);

    // A model of units other than characters (units() not null): its codes
    // are the units' (WideUnits::codeOf), and it learns sources of units,
    // each the codes of its units in order, a line end as the line feed's
    // code; otherwise as learn(), `watch` too. The units are given to the
    // model, empty as constructed, before it learns or is assigned its parts.
    void setUnits(std::unique_ptr<WideUnits> units);
    const WideUnits *units() const { return units_.get(); }
    WideUnits *units() { return units_.get(); }
    LearnResult learnUnits(const std::vector<std::u32string_view> &sources, int threads = 0, Watch *watch = nullptr);

    const WideKinds &kinds() const { return kinds_; }
    const WideStates &states() const { return states_; }
    const WideRows &rows() const { return rows_; }
    std::uint32_t kindCount() const { return kinds_.size(); }
    std::uint32_t stateCount() const { return states_.count(); }
    std::uint64_t cellCount() const { return rows_.cellCount(); }
    // Characters learned: every code point and line end, not the closing line feeds.
    std::uint64_t total() const { return total_; }
    // Sources learned to their end.
    std::uint64_t sourcesCompleted() const { return sourcesCompleted_; }
    // The largest count.
    std::uint32_t largestCount() const { return largestCount_; }

    // What the model keeps, in bytes, the kept characters' room included
    // (not where each kept source starts, eight bytes a source, as the
    // source list is not counted either).
    qint64 bytes() const;

    // The characters learned, source by source (see KeptText).
    const KeptText &keptText() const { return kept_; }
    // Whether learning keeps the characters it counts (it does unless told
    // otherwise); sources are numbered in the kept text either way.
    void setKeeping(bool keeping) { kept_.setKeeping(keeping); }
    // Whether the characters of some of its sources are not kept (the model
    // was read from a model file of version 1, which keeps none): its
    // copies cannot be checked.
    bool keptMissing() const { return keptMissing_; }

    // The state of `key`, N code points (a surrogate pair is one), or kNone
    // when the model holds no such state or the key is not N code points.
    std::uint32_t stateOf(QStringView key) const;
    std::uint32_t stateOf(std::u32string_view key) const;
    // The key of `state` (below stateCount()).
    std::u32string keyOf(std::uint32_t state) const;
    QString keyText(std::uint32_t state) const;
    // How often `state` was followed by any character: its row's sum.
    std::uint64_t occurrences(std::uint32_t state) const { return rows_.total(state); }

    // The characters that followed `state`, with their counts, in the
    // order in which the characters were first met; empty for kNone.
    struct Next {
        char32_t code;
        std::uint32_t count;
    };
    std::vector<Next> nextOf(std::uint32_t state) const;

    // The state that `state` leads to by `code`, or kNone.
    std::uint32_t nextState(std::uint32_t state, char32_t code) const;

    // What must hold between operations: kinds and keys each once, every
    // state indexed, rows in ascending kind order with positive counts at
    // most countMax, one row per state, the bytes within the bound. Empty
    // when all hold, else what was found. Costs a pass over the model.
    QString invariantViolation() const;

    // The lists of a model as its file keeps them, to make the model anew.
    struct Parts {
        std::vector<char32_t> kinds;           // every kind's code point, the line feed first
        std::vector<std::uint64_t> keys;       // the states' keys, words() words each, the start state first
        std::vector<std::uint32_t> rowLengths; // the cells of each state's row: none, or one a state
        WideRows::Array<WideCell> cells;       // the rows' cells one after another
        std::uint64_t total = 0;
        std::uint64_t sourcesCompleted = 0;
        KeptText kept;                         // the characters learned, source by source
        bool keptMissing = false;              // those of some sources are not kept
    };
    // Makes this model, empty as constructed, the model of `parts`: every
    // allocation is charged to `ledger` first (throws BoundReached or
    // std::bad_alloc; the model is then to be dropped, as it is when it
    // passes its bound). Checks on the way, on the threads that pay, what
    // invariantViolation() checks (each kind and key once, state 0 the
    // start state, one row a state, rows in ascending kind order with
    // counts 1 to countMax) and returns the first break found: empty when
    // the parts make a whole model.
    QString assign(const Parts &parts, MemoryLedger &ledger);

private:
    friend class WideLearner;

    WideKinds kinds_;
    WideStates states_;
    WideRows rows_;
    KeptText kept_;
    qint64 memoryBound_;
    std::uint32_t countMax_;
    std::uint32_t largestCount_ = 0;
    bool keptMissing_ = false;
    std::uint64_t total_ = 0;
    std::uint64_t sourcesCompleted_ = 0;
    std::unique_ptr<WideUnits> units_;
};
