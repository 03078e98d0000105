/*
 * Makes whole sentences by random walks over a model, and refuses those that are too long or copy
 * the sources too closely. One loop, drawSentences(), serves both kinds of model through a drawer:
 * placeSentence() picks a beginning by weight and must come before draw(), which walks from there
 * and reports how the attempt ended. The drawer keeps the place between attempts, so a refused
 * sentence is tried again from the same state, while an empty one moves the place on. The
 * beginnings and the sources' sentences are gathered once, when the drawer is built.
 */
#include "generate/sentences.h"

#include "generate/walk.h"
#include "copies/copycheck.h"
#include "copies/copyindex.h"
#include "copies/copyindexcache.h"
#include "model/modelstore.h"
#include "widemodel/widemodel.h"
#include "widemodel/widewalk.h"

#include <QSet>

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

bool isSentenceEnd(QChar ch)
{
    switch (ch.unicode()) {
    case u'。':
    case u'．':
    case u'！':
    case u'？':
    case u'!':
    case u'?':
    case u'｡':
        return true;
    default:
        return false;
    }
}

QStringList splitSentences(QStringView text)
{
    QStringList result;
    qsizetype start = 0;
    // A line feed closes a sentence without joining it, a sentence mark closes it and stays:
    // "a。b", line feed, "c" gives "a。", "b" and "c". A mark directly after another makes a
    // sentence of its own, so "a！？" gives "a！" and "？".
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (ch == ModelStore::kLineFeed) {
            if (i > start)
                result << text.sliced(start, i - start).toString();
            start = i + 1;
        } else if (isSentenceEnd(ch)) {
            result << text.sliced(start, i + 1 - start).toString();
            start = i + 1;
        }
    }
    if (start < text.size())
        result << text.sliced(start).toString();
    return result;
}

namespace {

// How one attempt ended. Again leaves the place as it was, Empty has moved it past a line feed,
// and Failed ends the whole run, not just this sentence.
enum class Draw { Made, Again, Empty, Failed };

// The states at which sentences begin: those whose key ends in a sentence
// end or a line feed (the start state among them), each as often as it was
// followed by a character.
class SentenceBeginnings {
public:
    explicit SentenceBeginnings(const ModelStore &model)
    {
        const int recordLength = model.gDim + 1;
        const QString &states = model.gStatueList();
        for (int s = 1; s <= model.stateCount(); ++s) {
            // States count from 1 and each record is the key plus one more character, so the key's
            // last character is two before the record's end. With gDim 3, state 2 fills positions
            // 4 to 7, its key 4 to 6, and last is 2 * 4 - 2 = 6.
            const qsizetype last = qsizetype(s) * recordLength - 2;
            const int count = model.gStaCount(s);
            if (count <= 0 || last < 0 || last >= states.size())
                continue;
            const QChar ch = states.at(last);
            if (ch != ModelStore::kLineFeed && !isSentenceEnd(ch))
                continue;
            total_ += count;
            ends_.push_back(total_);
            keys_.push_back(states.mid(last + 1 - model.gDim, model.gDim));
        }
    }

    // The key of a state drawn with one number of `random`, by the weights;
    // the start state's key when there is none.
    QString draw(const ModelStore &model, RandomSource &random) const
    {
        // Drawn before the test for an empty list, so that placing a sentence uses up one random
        // number in either case.
        const float r = random.next();
        if (keys_.empty())
            return model.startKey();
        // The cap keeps the pick below the last running sum, so the search below cannot come back
        // with end(). Weights 2 and 3 make the sums 2 and 5: picks 0 and 1 give the first key,
        // picks 2 to 4 the second.
        const qint64 pick = std::min(qint64(std::floor(double(r) * double(total_))), total_ - 1);
        const auto at = std::upper_bound(ends_.begin(), ends_.end(), pick);
        return keys_[std::size_t(at - ends_.begin())];
    }

private:
    qint64 total_ = 0;
    std::vector<qint64> ends_; // the running sum of the weights up to each key
    std::vector<QString> keys_;
};

class SentenceDrawer {
public:
    // The model, the rules, the random source and the cache are held by reference and must outlive
    // the drawer. The sources are split only when copies matter, as that reads through all of the
    // kept text.
    SentenceDrawer(const ModelStore &model, const SentenceRules &rules, RandomSource &random, CopyIndexCache &copies)
        : model_(model), rules_(rules), random_(random), copies_(copies), beginnings_(model)
    {
        if (rules_.maxCopy >= 0) {
            const KeptText &kept = model.keptText();
            for (int k = 0; k < kept.sourceCount(); ++k) {
                for (const QString &s : splitSentences(kept.source(k)))
                    sourceSentences_.insert(s);
            }
        }
    }

    // Draws the place where the next sentence begins.
    void placeSentence() { place_ = beginnings_.draw(model_, random_); }

    // One draw from the place. After an empty one (a line feed at once) the
    // place has moved on past that line feed.
    Draw draw(QString *sentence, GenerateResult *failure)
    {
        // Each attempt starts a new walk at place_; what an earlier attempt drew has no influence
        // except through the random source.
        Walk walk(model_, place_);
        sentence->clear();
        bool drawn = false;
        QChar ch;
        for (;;) {
            if (!walk.step(random_, &ch)) {
                failure->failed = true;
                // lastChar_ and lastKey_ may still hold values from an earlier attempt, so they
                // are reported only when this one completed a step.
                if (drawn) {
                    failure->lastChar = QString(lastChar_);
                    failure->lastKey = lastKey_;
                }
                return Draw::Failed;
            }
            drawn = true;
            lastChar_ = ch;
            lastKey_ = walk.key();
            if (ch == ModelStore::kLineFeed)
                break;
            *sentence += ch;
            // Tested before the sentence end, so the closing mark counts too: with maxLength 3,
            // "ab。" passes and "abc。" is given up at its fourth character. The length here is in
            // UTF-16 units.
            if (sentence->size() > rules_.maxLength)
                return Draw::Again;
            if (isSentenceEnd(ch))
                break;
        }
        if (sentence->isEmpty()) {
            // The walk's key now ends in the line feed just drawn. Without this move, a state
            // followed only by line feeds would use up all the tries on empty sentences.
            place_ = walk.key();
            return Draw::Empty;
        }
        // The set lookup comes first, being cheap; it also catches a whole source sentence that is
        // too short for the run test. With maxCopy 5, a copied run of 5 characters passes and one
        // of 6 is refused.
        if (rules_.maxCopy >= 0) {
            if (sourceSentences_.contains(*sentence))
                return Draw::Again;
            if (copies_.indexOf(model_.keptText()).match(*sentence).longest().length > rules_.maxCopy)
                return Draw::Again;
        }
        return Draw::Made;
    }

private:
    const ModelStore &model_;
    const SentenceRules &rules_;
    RandomSource &random_;
    CopyIndexCache &copies_;
    const SentenceBeginnings beginnings_;
    QString place_;
    QSet<QString> sourceSentences_;
    QChar lastChar_;
    QString lastKey_;
};

// The text of `code` in the wide model `model`: its character, or in a
// model of units (morphemes) its unit's surface.
QString codeText(const WideModel &model, char32_t code)
{
    if (const WideUnits *units = model.units())
        return units->surface(code);
    return wideText(std::u32string_view(&code, 1));
}

// The text of `state`'s key: its characters, or its units' surfaces.
QString keyTextOf(const WideModel &model, std::uint32_t state)
{
    if (!model.units())
        return model.keyText(state);
    QString text;
    for (const char32_t code : model.keyOf(state))
        text += codeText(model, code);
    return text;
}

// Whether a unit of text `text` ends a sentence: its last character does.
bool endsSentence(QStringView text)
{
    return !text.isEmpty() && isSentenceEnd(text.back());
}

// The code points of `text`.
int codePoints(QStringView text)
{
    // A surrogate pair counts once, by its high half, so a text of one plain character and one
    // pair has size 3 but gives 2.
    int n = 0;
    for (const QChar ch : text)
        n += ch.isLowSurrogate() ? 0 : 1;
    return n;
}

// The states of the wide model at which sentences begin, as
// SentenceBeginnings has them: those whose last character or unit ends a
// sentence or is the line end.
class WideSentenceBeginnings {
public:
    explicit WideSentenceBeginnings(const WideModel &model)
    {
        for (std::uint32_t s = 0; s < model.stateCount(); ++s) {
            const std::u32string key = model.keyOf(s);
            // back() needs a key that is not empty. In a model of units the last code stands for a
            // unit, so its text is looked up before the test for a sentence end.
            const char32_t last = key.back();
            if (last != U'\n' && !endsSentence(codeText(model, last)))
                continue;
            const std::uint64_t count = model.occurrences(s);
            if (count == 0)
                continue;
            total_ += count;
            ends_.push_back(total_);
            states_.push_back(s);
        }
    }

    // A state drawn by the weights; the start state when there is none.
    std::uint32_t draw(RandomSource &random) const
    {
        // Unlike SentenceBeginnings::draw(), this takes no random number when there is nothing to
        // choose from.
        if (states_.empty())
            return 0;
        // Taking 1 off makes the pick count from 0, as the search in the running sums expects.
        const std::uint64_t pick = drawWhole(random, total_) - 1;
        return states_[std::size_t(std::upper_bound(ends_.begin(), ends_.end(), pick) - ends_.begin())];
    }

private:
    std::uint64_t total_ = 0;
    std::vector<std::uint64_t> ends_;
    std::vector<std::uint32_t> states_;
};

// The sentences of the kept sources by their hashes, to tell whether a
// sentence drawn equals one of them.
class KeptSentences {
public:
    // Cuts the sources by the same rules as splitSentences(), but keeps only hash, position and
    // length instead of a copy of each sentence. The positions refer to kept.all(), so the kept
    // text must outlive this object and stay unchanged.
    explicit KeptSentences(const KeptText &kept) : kept_(kept)
    {
        const QString &all = kept.all();
        for (int k = 0; k < kept.sourceCount(); ++k) {
            const qsizetype begin = kept.sourceStart(k);
            const qsizetype end = begin + kept.source(k).size();
            qsizetype start = begin;
            for (qsizetype i = begin; i < end; ++i) {
                const QChar ch = all.at(i);
                if (ch == ModelStore::kLineFeed) {
                    add(start, i);
                    start = i + 1;
                } else if (isSentenceEnd(ch)) {
                    add(start, i + 1);
                    start = i + 1;
                }
            }
            // The rest of a source without a closing mark or line feed is a sentence too; add()
            // drops it when it is empty.
            add(start, end);
        }
        // contains() searches by halving, which works only on a list in order of the hashes.
        std::sort(sentences_.begin(), sentences_.end(),
                  [](const Sentence &a, const Sentence &b) { return a.hash < b.hash; });
    }

    bool contains(QStringView sentence) const
    {
        const Sentence key{qHash(sentence), 0, 0};
        const auto [first, last] = std::equal_range(sentences_.begin(), sentences_.end(), key,
                                                    [](const Sentence &a, const Sentence &b) { return a.hash < b.hash; });
        // Different texts can share a hash, so each candidate's characters are compared before the
        // answer is yes.
        for (auto it = first; it != last; ++it) {
            if (QStringView(kept_.all()).sliced(it->at, it->length) == sentence)
                return true;
        }
        return false;
    }

private:
    struct Sentence {
        std::size_t hash;
        qsizetype at;
        qsizetype length;
    };
    void add(qsizetype from, qsizetype to)
    {
        if (to > from)
            sentences_.push_back(Sentence{qHash(QStringView(kept_.all()).sliced(from, to - from)), from, to - from});
    }

    const KeptText &kept_;
    std::vector<Sentence> sentences_;
};

class WideSentenceDrawer {
public:
    WideSentenceDrawer(const WideModel &model, const SentenceRules &rules, RandomSource &random)
        : model_(model), rules_(rules), random_(random), beginnings_(model)
    {
        // draw() uses keptSentences_ under this same condition. As the rules are held by
        // reference, maxCopy must not be switched on after the drawer is built.
        if (rules_.maxCopy >= 0)
            keptSentences_ = std::make_unique<KeptSentences>(model.keptText());
    }

    void placeSentence() { place_ = beginnings_.draw(random_); }

    Draw draw(QString *sentence, GenerateResult *failure)
    {
        WideWalk walk(model_, place_);
        sentence->clear();
        bool drawn = false;
        int length = 0;
        for (;;) {
            char32_t code = 0;
            if (!walk.step(random_, &code)) {
                failure->failed = true;
                if (drawn) {
                    failure->lastChar = codeText(model_, lastCode_);
                    failure->lastKey = keyTextOf(model_, lastState_);
                }
                return Draw::Failed;
            }
            drawn = true;
            lastCode_ = code;
            lastState_ = walk.state();
            if (code == U'\n')
                break;
            const QString text = codeText(model_, code);
            *sentence += text;
            // One unit can add several code points at once, so the length may jump past the limit
            // instead of meeting it.
            length += codePoints(text);
            if (length > rules_.maxLength)
                return Draw::Again;
            // Only the end of the unit's text counts: a mark in the middle of a unit does not
            // close the sentence.
            if (endsSentence(text))
                break;
        }
        if (sentence->isEmpty()) {
            // Goes on from the state reached by the line feed, as the other drawer does with its
            // key.
            place_ = walk.state();
            return Draw::Empty;
        }
        if (rules_.maxCopy >= 0) {
            if (keptSentences_->contains(*sentence))
                return Draw::Again;
            // A check that could not be completed says nothing about copies, so it is raised as an
            // error rather than letting the sentence through.
            const CopyCheck check = checkCopies(*sentence, model_.keptText());
            if (check.outcome != CopyCheck::Outcome::Checked)
                throw std::bad_alloc();
            if (check.matches.longest().length > rules_.maxCopy)
                return Draw::Again;
        }
        return Draw::Made;
    }

private:
    const WideModel &model_;
    const SentenceRules &rules_;
    RandomSource &random_;
    const WideSentenceBeginnings beginnings_;
    std::unique_ptr<KeptSentences> keptSentences_;
    std::uint32_t place_ = 0;
    char32_t lastCode_ = 0;
    std::uint32_t lastState_ = 0;
};

// Draws the sentences with `drawer`, each up to `tries` times.
template <typename Drawer>
SentencesResult drawSentences(Drawer &drawer, const SentenceRules &rules)
{
    SentencesResult result;
    QString sentence;
    for (int k = 0; k < rules.count; ++k) {
        drawer.placeSentence();
        bool made = false;
        // Again and Empty both use up a try. With tries at 0 or less nothing is drawn, and the
        // sentence counts as skipped.
        for (int t = 0; t < rules.tries && !made; ++t) {
            switch (drawer.draw(&sentence, &result.failure)) {
            case Draw::Made:
                made = true;
                break;
            case Draw::Again:
            case Draw::Empty:
                break;
            case Draw::Failed:
                // Returns at once with the sentences already made; the one that failed is not
                // added to skipped.
                result.failed = true;
                return result;
            }
        }
        if (made)
            result.sentences << sentence;
        else
            ++result.skipped;
    }
    return result;
}

} // namespace

SentencesResult GenerateSentences(const ModelStore &model, const SentenceRules &rules, RandomSource &random,
                                  CopyIndexCache &copies)
{
    SentenceDrawer drawer(model, rules, random, copies);
    return drawSentences(drawer, rules);
}

SentencesResult GenerateSentences(const WideModel &model, const SentenceRules &rules, RandomSource &random)
{
    WideSentenceDrawer drawer(model, rules, random);
    return drawSentences(drawer, rules);
}

SentencesResult GenerateSentences(const ModelStore &model, const SentenceRules &rules, RandomSource &random)
{
    // This cache lives for one call, so its index serves all the sentences of that call and is
    // then dropped.
    CopyIndexCache copies;
    return GenerateSentences(model, rules, random, copies);
}
