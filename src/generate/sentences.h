#pragma once

#include "generate/generator.h"

#include <QString>
#include <QStringList>
#include <QStringView>

class CopyIndexCache;
class ModelStore;
class RandomSource;
class WideModel;

// Whether `ch` ends a sentence: 。．！？!? and the half-width ｡.
bool isSentenceEnd(QChar ch);

// The sentences of a text: each runs up to and including a sentence end,
// or up to a line feed, which is not part of it. Empty ones are left out.
QStringList splitSentences(QStringView text);

struct SentenceRules {
    int count = 1;          // sentences to make
    int maxLength = 1000;   // a longer one is drawn again
    int maxCopy = -1;       // when 0 or more: a sentence holding a longer copied run, or equal to a whole
                            // sentence of a source, is drawn again
    int tries = 10;         // draws of one sentence at most; then it is skipped
};

struct SentencesResult {
    QStringList sentences;  // those made, in order
    int skipped = 0;        // those that no draw made
    // A step failed (see Generate()); the sentences before it stand, and
    // `failure` holds the last character and key for the report.
    bool failed = false;
    GenerateResult failure;
};

// Draws whole sentences. Each begins at a state drawn among those at which
// sentences begin: those whose key ends in a sentence end or a line feed
// (the start state among them), each as often as the sources followed it
// with a character. From there a draw walks up to and including the first
// sentence end drawn, or up to the first line feed drawn, which is not
// written. A draw is made again, up to `tries` draws a sentence: from the
// same place when it is longer than `maxLength` or (with `maxCopy`) copies
// too much, and from past the line feed when it is empty. The random numbers
// of every draw come from `random`, so that a seed gives the whole result
// again. With `maxCopy`, the copies are found with the index that `copies`
// holds of the model's kept text, made there when first needed (so that
// the caller can ask it again without making it again); throws
// std::bad_alloc where memory runs out for it.
SentencesResult GenerateSentences(const ModelStore &model, const SentenceRules &rules, RandomSource &random,
                                  CopyIndexCache &copies);
// The same with an index of its own, made when first needed.
SentencesResult GenerateSentences(const ModelStore &model, const SentenceRules &rules, RandomSource &random);

// The same from the model without the limits, by the same rules: the
// beginnings drawn by a whole number (exactly in proportion), the walk
// that of WideWalk, a sentence's length counted in code points. In a model
// of units (morphemes) a sentence ends at a unit whose last character ends
// one, and its length counts the code points of its units' surfaces. With
// `maxCopy`, the copies are checked in the model's kept characters without
// an index (checkCopies), and a sentence equal to one of a source is found
// among the hashes of the sources' sentences; throws std::bad_alloc where
// memory runs out for either.
SentencesResult GenerateSentences(const WideModel &model, const SentenceRules &rules, RandomSource &random);
