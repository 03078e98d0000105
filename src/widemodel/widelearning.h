#pragma once

#include "widemodel/widemodel.h"

// Learning a batch of sources into a WideModel, a stretch of transitions at
// a time, each stretch all or nothing:
//
//   1. the stretch's code points are given kinds (new ones appended in the
//      order met) and its transitions are counted by the partition of their
//      key's hash, then laid out partition by partition, each in order;
//   2. each partition is counted on its own (any partitions at once on
//      different threads): its distinct keys with the first transition of
//      each, its distinct (key, kind) cells with their counts; each key is
//      looked up in its partition's part of the states' index, each cell of
//      a known state in that state's row;
//   3. the new states are numbered in the order of their first transitions
//      (a rank over a bit per transition), so that the numbering does not
//      depend on the threads;
//   4. all the memory that the model needs for the stretch is taken, and
//      only then is the model changed: known cells counted in place, new
//      states entered, the rows merged with the new cells.
//
// Every allocation is charged to the memory bound first. When one is
// refused or fails, the stretch is undone (the new kinds forgotten) and
// tried again at half its length, down to one transition, which then stops
// learning. A stretch is never longer than the largest count can grow.
class WideLearner {
public:
    explicit WideLearner(WideModel &model, WideModel::Watch *watch = nullptr) : model_(model), watch_(watch) {}
    WideModel::LearnResult learn(const std::vector<QStringView> &sources, int threads);
    // The same for sources of units, each the codes of its units.
    WideModel::LearnResult learnUnits(const std::vector<std::u32string_view> &sources, int threads);

    // The threads for a stretch of `transitions`: `asked` when it is not 0,
    // else as many as pay (one for a short stretch).
    static int threadsFor(std::uint64_t transitions, int asked);

private:
    // Learns what `stream` walks (a WideSourceStream<W> of characters or a WideUnitStream<W>).
    template <int W, typename Stream>
    WideModel::LearnResult learnStream(Stream stream, int threads);

    // Throws Stopped when the watch's stop is set.
    void checkStop() const;

    WideModel &model_;
    WideModel::Watch *watch_;
};
