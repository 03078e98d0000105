#include "generate/sentences.h"
#include "model/modelstore.h"

#include "support/fixtures.h"

#include <QTest>

class tst_Sentences : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void split_data();
    void split();
    void drawsAgainUpToTheTries_data();
    void drawsAgainUpToTheTries();
    void deadEndIsAFailure();
};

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
    // Order 2, one successor each: every draw is "ab。", three steps.
    QTest::newRow("made_at_once") << QStringLiteral("ab。") << 1000 << -1 << 2 << 6;
    // "ab。" is the source's own sentence.
    QTest::newRow("equal_to_a_source_sentence") << QStringLiteral("ab。") << 1000 << 5 << 0 << 2 * 3 * 3;
    // "abc" holds a run of 3; each draw ends at the line feed, four steps.
    QTest::newRow("copies_too_much") << QStringLiteral("abc\nx") << 1000 << 2 << 0 << 2 * 3 * 4;
    // Drawing stops at the third character, one more than allowed.
    QTest::newRow("too_long") << QStringLiteral("abcdef") << 2 << -1 << 0 << 2 * 3 * 3;
    // An empty line is drawn again: only the line feed was drawn.
    QTest::newRow("empty_line") << QStringLiteral("\n") << 1000 << -1 << 0 << 2 * 3 * 1;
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

QTEST_GUILESS_MAIN(tst_Sentences)
#include "tst_sentences.moc"
