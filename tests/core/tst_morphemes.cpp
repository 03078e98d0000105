/*
 * Tests how text is split into morphemes, how a WideModel learns from the split, and how a walk
 * over that model writes text. Sources go through learnMorphemes into the model, while
 * morphemeUnits and PlainMorphemes build the expected content from the same sources and
 * morphemeDifference sets the two against each other. The dictionary opened in initTestCase serves
 * the tests after it; a test that learns makes its own model, so nothing learned passes from one
 * to the next. Learning that ends early or is refused is checked by what the model holds
 * afterwards.
 */
#include "generate/randomsource.h"
#include "morphemes/morphemedictionary.h"
#include "morphemes/morphemelearning.h"
#include "widemodel/widewalk.h"
#include "support/plainmorphemes.h"

#include <QTest>


// Morphemes as the wide model's unit: MeCab's split gives the line back
// exactly, the model learned equals a plain map of maps over the split
// whatever the threads, the walk writes whole units within the length, and
// a model split otherwise learns nothing more. Needs MeCab's dictionary
// (mecab-ipadic-utf8); skipped without it.
class tst_Morphemes : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void unitsAreTheLineExactly_data();
    void unitsAreTheLineExactly();
    void learnsAsAPlainMapOverTheSplit_data();
    void learnsAsAPlainMapOverTheSplit();
    void memoryBoundKeepsWhatWasLearned_data();
    void memoryBoundKeepsWhatWasLearned();
    void walkWritesWholeUnitsWithinTheLength_data();
    void walkWritesWholeUnitsWithinTheLength();
    void otherSplitLearnsNothing();
    void watchHearsOfTheSplitAndStopsIt_data();
    void watchHearsOfTheSplitAndStopsIt();

private:
    // Set once in initTestCase and shared from then on. The tests dereference it without a check,
    // because a failed open skips them all.
    std::unique_ptr<MorphemeDictionary> dictionary_;
};

namespace {

// Widened to qint64 before the shift. It must stay above what the largest sources here take, 24000
// sentences, or learning would end at the bound and the Completed checks would fail.
constexpr qint64 kBound = qint64(1) << 30;

// Sentences numbered and varied, so that a long text holds many kinds.
QString sentences(int count, int from = 0)
{
    const QStringList parts = {QStringLiteral("吾輩は猫である。"), QStringLiteral("名前はまだ無い。"),
                               QStringLiteral("どこで生れたかとんと見当がつかぬ。"),
                               QStringLiteral("何でも薄暗いじめじめした所でニャーニャー泣いていた事だけは記憶している。")};
    QString text;
    // The numbering starts at `from`, so texts can continue each other: sentences(30, 40) holds
    // numbers 40 to 69 and repeats none of sentences(40).
    for (int i = from; i < from + count; ++i) {
        text += QStringLiteral("第%1章　").arg(i) + parts[i % parts.size()];
        // Lines hold a varying number of sentences: 0, 1 and 2 share one ended by \r\n, 3 and 4
        // the next, ended by a blank and \n. Where both conditions hold, as at 14 (14 % 3 = 2, 14
        // % 5 = 4), \r\n wins.
        text += i % 3 == 2 ? QStringLiteral("\r\n") : i % 5 == 4 ? QStringLiteral(" \n") : QString();
    }
    return text;
}

// The draws of a fixed sequence, for a walk whose every row holds one cell.
class CountingSource : public RandomSource {
public:
    float next() override { return 0.0f; }
    std::uint64_t nextBits() override { return next_++; }

private:
    quint64 next_ = 0;
};

} // namespace

void tst_Morphemes::initTestCase()
{
    QString error;
    dictionary_ = MorphemeDictionary::open(QString(), &error);
    // A QSKIP in initTestCase makes Qt Test skip the test functions too, so none runs with a null
    // dictionary_.
    if (!dictionary_)
        QSKIP(qPrintable(QStringLiteral("MeCab's dictionary (%1) is missing: %2").arg(kMorphemeDictionaryPackage, error)));
}

void tst_Morphemes::unitsAreTheLineExactly_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected"); // when the split itself is known
    QTest::newRow("words") << QStringLiteral("吾輩は猫である") << QStringList{"吾輩", "は", "猫", "で", "ある"};
    QTest::newRow("blanks between and after") << QStringLiteral("猫 である\t \tabc  ")
        << QStringList{"猫", " ", "で", "ある", "\t \t", "abc", "  "};
    QTest::newRow("a blank first") << QStringLiteral("  猫") << QStringList{"  ", "猫"};
    // \r\n gives one line-end unit and the lone \r after it another, so the row comes to 6 units,
    // with \n standing for a line end of whatever form.
    QTest::newRow("line ends of each form") << QStringLiteral("猫\r\n\r犬\n\n")
        << QStringList{"猫", "\n", "\n", "犬", "\n", "\n"};
    // Unpaired surrogates have no UTF-8 form, so a plain conversion there and back would lose
    // them. They and the NUL must come out as units of their own.
    QTest::newRow("an unpaired surrogate and a NUL") << QStringLiteral("猫") + QChar(0xD800) + QStringLiteral("犬")
        + QChar(0) + QStringLiteral("鳥") + QChar(0xDC00)
        << QStringList{"猫", QString(QChar(0xD800)), "犬", QString(QChar(0)), "鳥", QString(QChar(0xDC00))};
    // An empty list, here and in the rows below, leaves the split itself open: only the joined
    // text and the rules for single units are checked.
    QTest::newRow("beyond the basic plane") << QStringLiteral("𠮷野家で😀を食べた。") << QStringList();
    QTest::newRow("ideographic spaces and a notation") << QStringLiteral("　　「名前はまだ無い」［＃ここで字下げ終わり］")
        << QStringList();
    // One line with no blank or line end to cut at, 7 characters over the limit, so the split has
    // to cross a piece boundary without losing or doubling a character.
    QTest::newRow("a line longer than a piece of MeCab's") << QString(MorphemeSplitter::kPieceMax + 7, QChar(0x3042))
        << QStringList();
    QTest::newRow("many lines") << sentences(200) << QStringList();
}

void tst_Morphemes::unitsAreTheLineExactly()
{
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    const QStringList units = morphemeUnits(*dictionary_, text);
    if (!expected.isEmpty())
        QCOMPARE(units, expected);
    QString lines = text;
    // \r\n goes first: were the lone \r replaced before it, each \r\n would turn into two \n and
    // the comparison would fail.
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    QCOMPARE(units.join(QString()), lines);
    // The joined text can't show an empty unit or a line end stuck to a word, so these are looked
    // for unit by unit.
    for (const QString &unit : units) {
        QVERIFY(!unit.isEmpty());
        QVERIFY(unit == QLatin1String("\n") || !unit.contains(u'\n'));
    }
}

void tst_Morphemes::learnsAsAPlainMapOverTheSplit_data()
{
    QTest::addColumn<int>("order");
    QTest::addColumn<int>("threads");
    QTest::addColumn<QStringList>("sources");
    QTest::addColumn<qsizetype>("batchChars");
    for (int order : {1, 2, 3, 4, 8})
        QTest::addRow("order %d", order) << order << 1 << QStringList{sentences(40), sentences(30, 40)} << qsizetype(0);
    QTest::newRow("empty sources and blank lines") << 2 << 2
        << QStringList{QString(), QStringLiteral("\n\n"), QStringLiteral("猫 "), QString(), QStringLiteral("猫")}
        << qsizetype(0);
    // Sources of many pieces each, split on one thread and on several, in
    // one batch and a batch a source (each split while the one before is learned).
    const QStringList longer{sentences(12000), QStringLiteral("犬"), sentences(12000, 12000)};
    for (int threads : {1, 4}) {
        QTest::addRow("sources of many pieces, %d threads", threads) << 2 << threads << longer << qsizetype(0);
        QTest::addRow("a batch a source, %d threads", threads) << 3 << threads << longer << qsizetype(1);
    }
}

void tst_Morphemes::learnsAsAPlainMapOverTheSplit()
{
    QFETCH(int, order);
    QFETCH(int, threads);
    QFETCH(QStringList, sources);
    QFETCH(qsizetype, batchChars);
    const std::unique_ptr<WideModel> model = makeMorphemeModel(order, *dictionary_, kBound);
    // The views only point into the strings of `sources`, which must therefore outlive the
    // learning.
    const std::vector<QStringView> views(sources.begin(), sources.end());
    const MorphemeLearnResult r = learnMorphemes(*model, *dictionary_, views, threads, batchChars);
    QVERIFY(!r.otherSplit && !r.unitsFull);
    QCOMPARE(r.learned.outcome, WideModel::LearnResult::Outcome::Completed);
    // Empty sources count as completed too: the row with 5 sources, two of them empty, expects 5.
    QCOMPARE(r.learned.sourcesCompleted, std::size_t(sources.size()));
    QCOMPARE(model->invariantViolation(), QString());
    // The reference takes one source at a time, without threads or batches, so its content can't
    // depend on how the work was divided.
    PlainMorphemes plain(order);
    for (const QString &source : sources)
        plain.learn(morphemeUnits(*dictionary_, source));
    QCOMPARE(morphemeDifference(*model, plain), QString());
}

void tst_Morphemes::memoryBoundKeepsWhatWasLearned_data()
{
    QTest::addColumn<qint64>("bound");
    // Both bounds depend on how much memory a model takes. If the model grew so compact that the
    // 3600 sentences fit, the outcome would be Completed and the test would fail.
    QTest::newRow("in the first batch") << qint64(300000);
    QTest::newRow("in a later batch") << qint64(900000);
}

// A memory bound stops learning in the batch it is reached in: what was
// learned before it stays, as the plain model learns it.
void tst_Morphemes::memoryBoundKeepsWhatWasLearned()
{
    QFETCH(qint64, bound);
    const QStringList sources{sentences(300), sentences(300, 300), sentences(3000, 600)};
    const std::unique_ptr<WideModel> model = makeMorphemeModel(2, *dictionary_, bound);
    const std::vector<QStringView> views(sources.begin(), sources.end());
    const MorphemeLearnResult r = learnMorphemes(*model, *dictionary_, views, 2, 1);
    QCOMPARE(r.learned.outcome, WideModel::LearnResult::Outcome::MemoryBound);
    QVERIFY(r.learned.sourcesCompleted < std::size_t(sources.size()));
    QCOMPARE(model->invariantViolation(), QString());
    PlainMorphemes plain(2);
    // The plain model is given only as many transitions as the learning reports, in source order.
    // If that were 1000 and the first source held 700, the second would get 300 and the third 0.
    std::uint64_t left = r.learned.transitions;
    for (const QString &source : sources)
        left -= plain.learn(morphemeUnits(*dictionary_, source), left);
    // Zero means the plain model found as many transitions as were reported. Had it taken more
    // than `left`, the unsigned value would wrap round and fail here as well.
    QCOMPARE(left, 0u);
    QCOMPARE(morphemeDifference(*model, plain), QString());
}

void tst_Morphemes::walkWritesWholeUnitsWithinTheLength_data()
{
    // One sentence at order 1: the walk goes round it, 吾輩 は 猫 で ある
    // and the line end, 8 characters.
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("written");
    QTest::newRow("the first unit passes it") << 1 << QString();
    QTest::newRow("two units exactly") << 3 << QStringLiteral("吾輩は");
    // 吾輩は猫で is 5 characters and ある would make 7, so the walk stops short of the length rather than
    // cut a unit.
    QTest::newRow("the last unit would pass it") << 6 << QStringLiteral("吾輩は猫で");
    // 7 characters and the line end make 8, although the line end is written as two, \r\n. The
    // next row adds 吾輩は猫, 4 more, to reach 12.
    QTest::newRow("the line end counts one") << 8 << QStringLiteral("吾輩は猫である\r\n");
    QTest::newRow("round again") << 12 << QStringLiteral("吾輩は猫である\r\n吾輩は猫");
}

void tst_Morphemes::walkWritesWholeUnitsWithinTheLength()
{
    QFETCH(int, length);
    QFETCH(QString, written);
    const std::unique_ptr<WideModel> model = makeMorphemeModel(1, *dictionary_, kBound);
    // No unit occurs twice, so at order 1 each has one successor and the draws can't change the
    // output. The text has no line end, yet the walk writes one after ある before going round.
    const QString text = QStringLiteral("吾輩は猫である");
    learnMorphemes(*model, *dictionary_, {QStringView(text)}, 1);
    CountingSource random;
    const WideWalkResult r = wideGenerateUnits(*model, length, true, random);
    QCOMPARE(r.output, written);
    QVERIFY(!r.failed);
}

void tst_Morphemes::otherSplitLearnsNothing()
{
    const QString text = QStringLiteral("吾輩は猫である");
    WideUnits::Origin other = dictionary_->origin();
    // Only the version differs from the dictionary's origin, which must be enough to refuse the
    // learning.
    other.version += 1;
    auto model = std::make_unique<WideModel>(2, kBound);
    model->setUnits(std::make_unique<WideUnits>(other));
    const MorphemeLearnResult r = learnMorphemes(*model, *dictionary_, {QStringView(text)}, 1);
    QVERIFY(r.otherSplit);
    // One state and one unit are what a model holds before it learns, so these sizes show that
    // nothing was added.
    QCOMPARE(model->stateCount(), 1u);
    QCOMPARE(model->units()->size(), 1u);
    // Nor does a model of characters.
    WideModel characters(2, kBound);
    QVERIFY(learnMorphemes(characters, *dictionary_, {QStringView(text)}, 1).otherSplit);
    QCOMPARE(characters.stateCount(), 1u);
}

void tst_Morphemes::watchHearsOfTheSplitAndStopsIt_data()
{
    QTest::addColumn<bool>("stop");
    QTest::addColumn<int>("threads");
    QTest::newRow("to the end") << false << 3;
    QTest::newRow("stopped, one thread") << true << 1;
    QTest::newRow("stopped, three threads") << true << 3;
}

// The watch counts every character split; a stop asked for leaves the
// model as it was, not a unit numbered.
void tst_Morphemes::watchHearsOfTheSplitAndStopsIt()
{
    QFETCH(bool, stop);
    QFETCH(int, threads);
    const QStringList sources{sentences(300), sentences(3000, 300)};
    const std::unique_ptr<WideModel> model = makeMorphemeModel(2, *dictionary_, kBound);
    const std::vector<QStringView> views(sources.begin(), sources.end());
    MorphemeWatch watch;
    // Set before learning starts, so the stopped rows don't depend on timing and can expect
    // exactly 0 transitions.
    watch.learning.stop = stop;
    const MorphemeLearnResult r = learnMorphemes(*model, *dictionary_, views, threads, 1, &watch);
    QCOMPARE(model->invariantViolation(), QString());
    if (stop) {
        QCOMPARE(r.learned.outcome, WideModel::LearnResult::Outcome::Stopped);
        QCOMPARE(r.learned.transitions, 0u);
        QCOMPARE(model->stateCount(), 1u);
        QCOMPARE(model->units()->size(), 1u);
        return;
    }
    QCOMPARE(r.learned.outcome, WideModel::LearnResult::Outcome::Completed);
    // Characters are counted as they stand in the sources, where \r\n is two, not as in the units,
    // where it is one.
    QCOMPARE(watch.charsSplit.load(), sources.at(0).size() + sources.at(1).size());
    PlainMorphemes plain(2);
    for (const QString &source : sources)
        plain.learn(morphemeUnits(*dictionary_, source));
    QCOMPARE(morphemeDifference(*model, plain), QString());
}

// Runs without a GUI application. The moc output is included below because the Q_OBJECT class is
// defined in this .cpp, and it has to come after the class.
QTEST_GUILESS_MAIN(tst_Morphemes)
#include "tst_morphemes.moc"
