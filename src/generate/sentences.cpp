#include "generate/sentences.h"

#include "generate/walk.h"
#include "copies/copyindex.h"
#include "copies/copyindexcache.h"
#include "model/modelstore.h"

#include <QSet>

#include <algorithm>
#include <cmath>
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
        const float r = random.next();
        if (keys_.empty())
            return model.startKey();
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
        Walk walk(model_, place_);
        sentence->clear();
        bool drawn = false;
        QChar ch;
        for (;;) {
            if (!walk.step(random_, &ch)) {
                failure->failed = true;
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
            if (sentence->size() > rules_.maxLength)
                return Draw::Again;
            if (isSentenceEnd(ch))
                break;
        }
        if (sentence->isEmpty()) {
            place_ = walk.key();
            return Draw::Empty;
        }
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

} // namespace

SentencesResult GenerateSentences(const ModelStore &model, const SentenceRules &rules, RandomSource &random,
                                  CopyIndexCache &copies)
{
    SentencesResult result;
    SentenceDrawer drawer(model, rules, random, copies);
    QString sentence;
    for (int k = 0; k < rules.count; ++k) {
        drawer.placeSentence();
        bool made = false;
        for (int t = 0; t < rules.tries && !made; ++t) {
            switch (drawer.draw(&sentence, &result.failure)) {
            case Draw::Made:
                made = true;
                break;
            case Draw::Again:
            case Draw::Empty:
                break;
            case Draw::Failed:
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

SentencesResult GenerateSentences(const ModelStore &model, const SentenceRules &rules, RandomSource &random)
{
    CopyIndexCache copies;
    return GenerateSentences(model, rules, random, copies);
}
