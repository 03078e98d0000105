/*
 * Makes sentences by walking the model from its start state, and splits texts at the same end
 * marks, so that a drawn sentence can be compared with whole sentences of the sources. A drawer,
 * set up once for a run, makes one attempt at a time and answers whether it was made, must be
 * repeated or failed. The outer loop repeats, skips or ends the run accordingly.
 */
#include "generate/sentences.h"

#include "generate/walk.h"
#include "model/copyindex.h"
#include "model/modelstore.h"

#include <QSet>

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

// "あ。い", a line feed and "う！？" give "あ。", "い", "う！" and "？": a second end mark in a row is a
// sentence of its own. Text after the last mark counts as a sentence too.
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

enum class Draw { Made, Again, Failed };

class SentenceDrawer {
public:
    SentenceDrawer(const ModelStore &model, const SentenceRules &rules, RandomSource &random)
        : model_(model), rules_(rules), random_(random)
    {
        // The sources are split only when copies matter, and once for all draws. The drawer keeps
        // references, so model, rules and random source must outlive it.
        if (rules_.maxCopy >= 0) {
            const KeptText &kept = model.keptText();
            for (int k = 0; k < kept.sourceCount(); ++k) {
                for (const QString &s : splitSentences(kept.source(k)))
                    sourceSentences_.insert(s);
            }
        }
    }

    Draw draw(QString *sentence, GenerateResult *failure)
    {
        Walk walk(model_);
        sentence->clear();
        bool drawn = false;
        QChar ch;
        for (;;) {
            if (!walk.step(random_, &ch)) {
                failure->failed = true;
                // lastChar_ and lastKey_ outlast a draw. Without this test, a failure at the first
                // step would report the character and key of an earlier sentence.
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
            if (isSentenceEnd(ch))
                break;
            if (sentence->size() > rules_.maxLength)
                return Draw::Again;
        }
        if (sentence->isEmpty())
            return Draw::Again;
        if (rules_.maxCopy >= 0) {
            // A short sentence can equal a source sentence without exceeding maxCopy: five
            // characters pass a limit of ten. Whole sentences are therefore looked up separately.
            if (sourceSentences_.contains(*sentence))
                return Draw::Again;
            if (model_.keptText().copyIndex().match(*sentence).longest().length > rules_.maxCopy)
                return Draw::Again;
        }
        return Draw::Made;
    }

private:
    const ModelStore &model_;
    const SentenceRules &rules_;
    RandomSource &random_;
    QSet<QString> sourceSentences_;
    QChar lastChar_;
    QString lastKey_;
};

} // namespace

SentencesResult GenerateSentences(const ModelStore &model, const SentenceRules &rules, RandomSource &random)
{
    SentencesResult result;
    SentenceDrawer drawer(model, rules, random);
    QString sentence;
    for (int k = 0; k < rules.count; ++k) {
        bool made = false;
        // Each try goes on with the random numbers where the last one stopped, so it is a new
        // draw. Unless a step fails, sentences made and skipped add up to rules.count.
        for (int t = 0; t < rules.tries && !made; ++t) {
            switch (drawer.draw(&sentence, &result.failure)) {
            case Draw::Made:
                made = true;
                break;
            case Draw::Again:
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
