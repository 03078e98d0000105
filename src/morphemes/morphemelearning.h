#pragma once

#include "widemodel/widemodel.h"

#include <QString>
#include <QStringView>

#include <atomic>
#include <memory>
#include <vector>

class MorphemeDictionary;

// A wide model of order `order` whose unit is the morpheme as `dictionary`
// splits text.
std::unique_ptr<WideModel> makeMorphemeModel(int order, const MorphemeDictionary &dictionary,
                                             qint64 memoryBound = defaultMemoryBound());

// Whether `model` may learn more with `dictionary`: a model of morphemes
// split with that very dictionary (the same name, version and words).
bool splitsAlike(const WideModel &model, const MorphemeDictionary &dictionary);

// The units of `text` as learning reads them: each line's morphemes and
// blanks (see MorphemeSplitter::split), a line feed for every line end (CR
// LF, CR or LF).
QStringList morphemeUnits(const MorphemeDictionary &dictionary, QStringView text);

struct MorphemeLearnResult {
    WideModel::LearnResult learned;
    // Nothing was learned: the model is not one of morphemes split with the dictionary.
    bool otherSplit = false;
    // The units' table is full (WideUnits::kMax): learning stopped before
    // the source that would have passed it.
    bool unitsFull = false;
};

// What another thread may see of learnMorphemes and ask of it: the
// characters of the sources split so far (MeCab's part, most of the time),
// and a stop, heard between the pieces split and within a stretch learned
// (WideModel::Watch); the batches learned before it stay, the one split or
// learned meanwhile is not learned.
struct MorphemeWatch {
    std::atomic<qint64> charsSplit{0};
    WideModel::Watch learning;
};

// Learns `sources` (as the character model reads them: decoded, filtered)
// into `model`, a model of morphemes split with `dictionary`: a batch of
// sources at a time, each line split into units on `threads` threads (0:
// as many as pay), a splitter a thread, the new units numbered in the
// order first met whatever the threads, then the batch's units learned as
// WideModel::learnUnits learns them while the next batch is split. Stops
// where the model stops. A batch holds sources of at most `batchChars`
// characters in all (0: about 8 M), one at the least. `watch`, when given,
// hears of the progress and may stop it.
MorphemeLearnResult learnMorphemes(WideModel &model, const MorphemeDictionary &dictionary,
                                   const std::vector<QStringView> &sources, int threads = 0, qsizetype batchChars = 0,
                                   MorphemeWatch *watch = nullptr);
