#include "generate/sentences.h"

#include "copies/copyindexcache.h"
#include "model/modelstore.h"
#include "generate/randomsource.h"
#include "widemodel/widemodel.h"

#include "support/fixtures.h"

#include <QSet>
#include <QTest>

class tst_Sentences : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void split_data();
    void split();
    void drawsAgainUpToTheTries_data();
    void drawsAgainUpToTheTries();
    void deadEndIsAFailure();
    void sentencesBeginWhereSentencesBegin_data();
    void sentencesBeginWhereSentencesBegin();
    void wideSentencesByTheRules_data();
    void wideSentencesByTheRules();
};

namespace {

// Whether `sentence`, with the line feed that ended it when it has no
// sentence end, walks learned transitions from some state whose key ends
// in a sentence end or a line feed.
bool beginsWhereSentencesBegin(const ModelStore &model, const QString &sentence)
{
    const QString walked = isSentenceEnd(sentence.back()) ? sentence : sentence + QLatin1Char('\n');
    const QString &states = model.gStatueList();
    for (qsizetype at = 0; at + model.gDim < states.size(); at += model.gDim + 1) {
        const QString key = states.mid(at, model.gDim);
        if ((key.back() == QLatin1Char('\n') || isSentenceEnd(key.back())) && walksLearnedTransitions(model, key, walked))
            return true;
    }
    return false;
}

} // namespace

void tst_Sentences::split_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("sentences");
    QTest::newRow("ends_kept") << QStringLiteral("あ。い！う？え．") << QStringList{"あ。", "い！", "う？", "え．"};
    QTest::newRow("ascii_and_half_width_ends") << QStringLiteral("a!b?c｡d.e") << QStringList{"a!", "b?", "c｡", "d.e"};
    QTest::newRow("line_feed_ends_and_is_dropped")
        << QStringLiteral("あい\nう。\n\nえ") << QStringList{"あい", "う。", "え"};
    QTest::newRow("ends_in_a_row") << QStringLiteral("え！？") << QStringList{"え！", "？"};
    QTest::newRow("empty") << QString() << QStringList{};
}

void tst_Sentences::split()
{
    QFETCH(QString, text);
    QFETCH(QStringList, sentences);
    QCOMPARE(splitSentences(text), sentences);
}

void tst_Sentences::drawsAgainUpToTheTries_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<int>("maxCopy");
    QTest::addColumn<int>("made");
    QTest::addColumn<int>("numbersDrawn"); // one a step, over every draw
    // Order 2, one successor each; every sentence begins at the start state,
    // the first of the states at which sentences begin (one number to draw
    // it), and every draw is "ab。", three steps.
    QTest::newRow("made_at_once") << QStringLiteral("ab。") << 1000 << -1 << 2 << 2 * (1 + 3);
    // "ab。" is the source's own sentence.
    QTest::newRow("equal_to_a_source_sentence") << QStringLiteral("ab。") << 1000 << 5 << 0 << 2 * (1 + 3 * 3);
    // "abc" holds a run of 3; each draw ends at the line feed, four steps.
    QTest::newRow("copies_too_much") << QStringLiteral("abc\nx") << 1000 << 2 << 0 << 2 * (1 + 3 * 4);
    // Drawing stops at the third character, one more than allowed.
    QTest::newRow("too_long") << QStringLiteral("abcdef") << 2 << -1 << 0 << 2 * (1 + 3 * 3);
    // The sentence end is the fourth character, one more than allowed.
    QTest::newRow("too_long_at_its_end") << QStringLiteral("abc。") << 3 << -1 << 0 << 2 * (1 + 3 * 4);
    // An empty line is drawn again: only the line feed was drawn.
    QTest::newRow("empty_line") << QStringLiteral("\n") << 1000 << -1 << 0 << 2 * (1 + 3 * 1);
}

void tst_Sentences::drawsAgainUpToTheTries()
{
    QFETCH(QString, source);
    QFETCH(int, maxLength);
    QFETCH(int, maxCopy);
    QFETCH(int, made);
    QFETCH(int, numbersDrawn);
    ModelStore model;
    resetModel(model, 2);
    TempFiles files;
    learnText(model, files, source);
    SentenceRules rules;
    rules.count = 2;
    rules.maxLength = maxLength;
    rules.maxCopy = maxCopy;
    rules.tries = 3;
    ScriptedRandom random(QList<float>(1000, 0.0f));
    const SentencesResult r = GenerateSentences(model, rules, random);
    QVERIFY(!r.failed);
    QCOMPARE(r.sentences.size(), made);
    QCOMPARE(r.skipped, 2 - made);
    QCOMPARE(random.drawn(), numbersDrawn);
}

void tst_Sentences::deadEndIsAFailure()
{
    // At order 1 an empty source leaves the start state without successors.
    ModelStore model;
    resetModel(model, 1);
    TempFiles files;
    learnText(model, files, QString());
    SentenceRules rules;
    rules.count = 3;
    ScriptedRandom random;
    const SentencesResult r = GenerateSentences(model, rules, random);
    QVERIFY(r.failed);
    QVERIFY(r.sentences.isEmpty());
    QCOMPARE(r.failure.lastChar, QString());
    QCOMPARE(r.failure.lastKey, QString());
}

void tst_Sentences::sentencesBeginWhereSentencesBegin_data()
{
    QTest::addColumn<int>("order");
    QTest::addColumn<int>("maxCopy");
    for (int order = 2; order <= 4; ++order)
        QTest::addRow("order_%d", order) << order << -1;
    // The higher the order, the longer the runs that every sentence copies.
    QTest::newRow("order_2_max_copy_10") << 2 << 10;
    QTest::newRow("order_3_max_copy_15") << 3 << 15;
    QTest::newRow("order_4_max_copy_20") << 4 << 20;
}

// A text without blank lines, whose first line is a title: each sentence
// begins where one of the sources begins, not all at the title.
void tst_Sentences::sentencesBeginWhereSentencesBegin()
{
    QFETCH(int, order);
    QFETCH(int, maxCopy);
    const QString source = QStringLiteral(
        "目次\n"
        "吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。\n"
        "何でも薄暗いじめじめした所で泣いていた事だけは記憶している。吾輩はここで始めて人間というものを見た。\n"
        "しかもあとで聞くとそれは書生という人間中で一番獰悪な種族であったそうだ。この書生というのは時々我々を捕えて煮て食うという話である。\n"
        "しかしその当時は何という考もなかったから別段恐しいとも思わなかった。ただ彼の掌に載せられてスーと持ち上げられた時何だかフワフワした感じがあったばかりである。\n"
        "掌の上で少し落ちついて書生の顔を見たのがいわゆる人間というものの見始であろう。この時妙なものだと思った感じが今でも残っている。\n");
    ModelStore model;
    resetModel(model, order);
    TempFiles files;
    learnText(model, files, source);
    SentenceRules rules;
    rules.count = 6;
    rules.maxCopy = maxCopy;
    rules.tries = 50;
    QSet<QChar> firstCharacters;
    int made = 0;
    constexpr int kSeeds = 40;
    CopyIndexCache copies; // one index for every seed, as the model does not change
    for (int seed = 1; seed <= kSeeds; ++seed) {
        SeededRandom random(seed);
        const SentencesResult r = GenerateSentences(model, rules, random, copies);
        QVERIFY(!r.failed);
        made += int(r.sentences.size());
        for (const QString &sentence : r.sentences) {
            QVERIFY2(beginsWhereSentencesBegin(model, sentence), qPrintable(sentence));
            firstCharacters.insert(sentence.front());
        }
    }
    // The source's sentences begin with nine characters; with a bound on the copies
    // fewer sentences can be made, but they are made.
    const QString shown = QStringList(firstCharacters.begin(), firstCharacters.end()).join(QLatin1Char(' '));
    QVERIFY2(firstCharacters.size() >= (maxCopy < 0 ? 5 : 3), qPrintable(shown));
    QVERIFY2(made >= (maxCopy < 0 ? kSeeds * rules.count : kSeeds * rules.count / 4), qPrintable(QString::number(made)));
}

QTEST_GUILESS_MAIN(tst_Sentences)
#include "tst_sentences.moc"

void tst_Sentences::wideSentencesByTheRules_data()
{
    QTest::addColumn<QStringList>("sources");
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<int>("maxCopy");
    QTest::addColumn<QStringList>("made"); // the distinct sentences made, sorted
    QTest::addColumn<bool>("allMade");
    const QStringList pair{QStringLiteral("𠮷あ。\n")};
    QTest::newRow("a_pair_is_one_character") << pair << 3 << -1 << QStringList{"𠮷あ。"} << true;
    QTest::newRow("longer_drawn_again") << pair << 2 << -1 << QStringList{} << false;
    QTest::newRow("a_source_sentence_drawn_again") << pair << 10 << 5 << QStringList{} << false;
    // Sentences that are no source's: いう。 copies 3 characters, あいうえ。 4.
    const QStringList two{QStringLiteral("あいう。\n"), QStringLiteral("いうえ。\n")};
    QTest::newRow("copies_within_the_most") << two << 10 << 4 << QStringList{"あいうえ。", "いう。"} << true;
    QTest::newRow("a_longer_copy_drawn_again") << two << 10 << 3 << QStringList{"いう。"} << true;
}

// The wide model's sentences by the same rules: a length in code points,
// a sentence drawn again when longer, equal to a source's sentence, or
// copying more than maxCopy characters of a source.
void tst_Sentences::wideSentencesByTheRules()
{
    QFETCH(QStringList, sources);
    QFETCH(int, maxLength);
    QFETCH(int, maxCopy);
    QFETCH(QStringList, made);
    QFETCH(bool, allMade);
    WideModel model(2);
    model.learn(std::vector<QStringView>(sources.begin(), sources.end()), 1);
    SentenceRules rules;
    rules.count = 30;
    rules.maxLength = maxLength;
    rules.maxCopy = maxCopy;
    rules.tries = 20;
    SeededRandom random(11);
    const SentencesResult result = GenerateSentences(model, rules, random);
    QVERIFY(!result.failed);
    QStringList distinct = QSet<QString>(result.sentences.begin(), result.sentences.end()).values();
    distinct.sort();
    QCOMPARE(distinct, made);
    QCOMPARE(result.skipped == 0, allMade);
}
