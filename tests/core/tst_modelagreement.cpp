/*
 * Feeds the same random or very long texts to ModelStore and to PlainModel and fails at the first
 * difference. The _data functions choose order, limits and seed; the test functions reset both
 * models alike, learn a text on both sides, and compare first the outcome of learning, then the
 * contents. randomSources goes on to walk both models with one shared list of numbers. The two
 * sides must go through the same steps in the same order, since a reset or change of order made on
 * one side alone would show as a difference.
 */
#include "common/codepage.h"
#include "generate/generator.h"
#include "model/modelstore.h"

#include "support/fixtures.h"
#include "support/plainmodel.h"

#include <QRandomGenerator>
#include <QTest>
#include <QUrl>

// Random sources learned by the program and by the plain model side by
// side: both lists, every count, the total and the statistics line must
// agree after every source, and so must a walk with the same numbers,
// failures included.
class tst_ModelAgreement : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void randomSources_data();
    void randomSources();
    void longLines_data();
    void longLines();

private:
    // Made anew by init(), which QtTest calls before each data row, so no row sees the files of
    // the row before.
    std::unique_ptr<TempFiles> files_;
};

namespace {

constexpr int kTextsPerRow = 12;
constexpr int kWalkSteps = 300;
constexpr int kSmallLimit = 10;
constexpr int kLargeLimit = 32767;

struct Limits {
    const char *name;
    int states;
    int kinds;
};

constexpr Limits kLimits[] = {
    {"large", kLargeLimit, kLargeLimit},
    {"small", kSmallLimit, kSmallLimit},
    {"few_states", kSmallLimit, kLargeLimit},
    {"few_kinds", kLargeLimit, kSmallLimit},
};

// A text over a few letters, blanks and line ends of every kind, with
// Chr(1) among them when asked.
QString randomText(QRandomGenerator &rng, bool withRecordEnd)
{
    // Two to four letters: so small an alphabet makes the same records come back often, which
    // builds up counts and branches.
    const QString letters = QStringLiteral("abcd").left(2 + rng.bounded(3));
    const int length = rng.bounded(121);
    QString text;
    for (int i = 0; i < length; ++i) {
        // The branches share one draw, so without Chr(1) its 15 in 100 fall to the blank: blanks
        // then take 25 in 100 instead of 10. Letters keep 62 in 100 either way.
        const int pick = rng.bounded(100);
        if (withRecordEnd && pick < 15)
            text += QChar(u'\x01');
        else if (pick < 25)
            text += QLatin1Char(' ');
        else if (pick < 32)
            text += QLatin1Char('\n');
        else if (pick < 35)
            text += QLatin1Char('\r');
        else if (pick < 38)
            text += QStringLiteral("\r\n");
        else
            text += letters.at(rng.bounded(int(letters.size())));
    }
    return text;
}

QList<float> randomNumbers(QRandomGenerator &rng, int count)
{
    // A float holds 24 significant bits, so each whole number below 2^24 and its quotient are
    // exact. The largest result is 16777215/16777216, which stays below 1 and does not round up to
    // it.
    constexpr int kResolution = 1 << 24;
    QList<float> numbers;
    for (int i = 0; i < count; ++i)
        numbers << float(rng.bounded(kResolution)) / float(kResolution);
    return numbers;
}

// Both models emptied, with the same order and limits.
void resetBoth(ModelStore &model, PlainModel &plain, int order, int statueMax, int stringMax)
{
    resetModel(model, order, statueMax, stringMax);
    // Order and limits are set before initSource(), so that the plain model starts from the new
    // values as the program's model does.
    plain.order = order;
    plain.statueMax = statueMax;
    plain.stringMax = stringMax;
    plain.initSource();
}

QString shown(const QString &text)
{
    // Percent encoding leaves plain ASCII, so fromLatin1 loses nothing, and control characters can
    // be read in a failure message: a line feed shows as %0A, Chr(1) as %01.
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

} // namespace

void tst_ModelAgreement::init()
{
    files_ = std::make_unique<TempFiles>();
}

void tst_ModelAgreement::randomSources_data()
{
    QTest::addColumn<int>("order");
    QTest::addColumn<bool>("withRecordEnd");
    QTest::addColumn<int>("statueMax");
    QTest::addColumn<int>("stringMax");
    QTest::addColumn<int>("sources");
    QTest::addColumn<quint32>("seed");
    // Each row has its own fixed seed, 1 to 128 for 8 orders, 2 kinds of text, 4 limit pairs and 2
    // source counts, so a row fails the same way when run alone. A new value in an outer loop
    // shifts the seeds of the rows after it.
    quint32 seed = 1;
    for (int order = 1; order <= 8; ++order) {
        for (bool withRecordEnd : {false, true}) {
            for (const Limits &limits : kLimits) {
                for (int sources : {1, 3}) {
                    const QByteArray tag = QByteArray("order") + QByteArray::number(order)
                                           + (withRecordEnd ? "_chr1" : "_plain") + "_limits_" + limits.name + "_"
                                           + (sources == 1 ? "one_source" : "three_sources_order_changed");
                    QTest::newRow(tag.constData())
                        << order << withRecordEnd << limits.states << limits.kinds << sources << seed++;
                }
            }
        }
    }
}

void tst_ModelAgreement::randomSources()
{
    QFETCH(int, order);
    QFETCH(bool, withRecordEnd);
    QFETCH(int, statueMax);
    QFETCH(int, stringMax);
    QFETCH(int, sources);
    QFETCH(quint32, seed);
    QRandomGenerator rng(seed);
    for (int round = 0; round < kTextsPerRow; ++round) {
        ModelStore model;
        PlainModel plain;
        resetBoth(model, plain, order, statueMax, stringMax);

        QString learned;
        for (int source = 1; source <= sources; ++source) {
            if (source == 2) {
                // As the settings dialog changes the order: forget the
                // sources, set the order, make the tables again.
                const int newOrder = 1 + rng.bounded(8);
                model.InitSource();
                plain.initSource();
                // The limits are handed back unchanged, so only the order differs. The new order
                // may happen to equal the old one.
                model.setOrderAndLimits(newOrder, model.gStatueMax, model.gStringMax);
                plain.order = newOrder;
                plain.initTable();
                learned += QStringLiteral(" | order %1").arg(newOrder);
            }
            const QString text = randomText(rng, withRecordEnd);
            // Noted before learning, so the message of a failure below lists every source of the
            // round, the failing one included, and each change of order.
            learned += QStringLiteral(" | ") + shown(text);
            const LearnResult result = learnText(model, *files_, text);
            QString secondEntry;
            const PlainModel::Outcome outcome = plain.learn(text, &secondEntry);
            const QString what = QStringLiteral("round %1, sources%2").arg(round).arg(learned);
            const QString learnedDifferently = learnDifference(result, outcome, secondEntry);
            QVERIFY2(learnedDifferently.isEmpty(), qPrintable(learnedDifferently + QStringLiteral("; ") + what));
            const QString difference = modelDifference(model, plain);
            QVERIFY2(difference.isEmpty(), qPrintable(difference + QStringLiteral("; ") + what));
            // An empty string means that the model's own consistency check found nothing.
            QCOMPARE(model.invariantViolation(), QString());
        }

        const QList<float> numbers = randomNumbers(rng, kWalkSteps);
        const bool lineBreaks = rng.bounded(2) == 0;
        // Each side reads the list through its own ScriptedRandom, so one walk does not use up the
        // other's numbers.
        ScriptedRandom forModel(numbers);
        ScriptedRandom forPlain(numbers);
        const GenerateResult walk = Generate(model, kWalkSteps, lineBreaks, forModel);
        const PlainModel::Walk plainWalk = plain.generate(kWalkSteps, lineBreaks, forPlain);
        const QString walkedDifferently = walkDifference(walk, plainWalk);
        QVERIFY2(walkedDifferently.isEmpty(),
                 qPrintable(walkedDifferently + QStringLiteral("; round %1, sources%2").arg(round).arg(learned)));
    }
}

void tst_ModelAgreement::longLines_data()
{
    QTest::addColumn<int>("order");
    QTest::addColumn<int>("statueMax");
    QTest::addColumn<QString>("letters");
    QTest::addColumn<int>("lineLength");
    QTest::addColumn<int>("length");
    // Lines longer than learning takes in at once, and many short ones
    // after them; learning stops at a limit, at a count of 32767 or not at
    // all, inside a line or at its end.
    QTest::newRow("order1_count_limit_inside_a_long_line") << 1 << 32767 << QStringLiteral("ab") << 30000 << 90000;
    // About 10,600 lines hold "aa" six times each, over 63,000 in all, so the count passes 32767
    // while many short lines are still to come.
    QTest::newRow("order2_count_limit_among_short_lines") << 2 << 32767 << QStringLiteral("a") << 7 << 90000;
    // Seven letters can form 49 different pairs, more than the 40 states allowed, and a line of
    // 20000 letters is long enough to run into the limit.
    QTest::newRow("order2_states_limit_inside_a_long_line") << 2 << 40 << QStringLiteral("abcdefg") << 20000 << 90000;
    QTest::newRow("order3_completed") << 3 << 32767 << QStringLiteral("abc ") << 12000 << 90000;
    QTest::newRow("order4_states_limit_among_short_lines") << 4 << 300 << QStringLiteral("abcd") << 30 << 90000;
    // Learned in more pieces than the learning thread takes at once.
    QTest::newRow("order2_completed_in_four_pieces") << 2 << 32767 << QStringLiteral("abcdefghij") << 50 << 200000;
}

void tst_ModelAgreement::longLines()
{
    QFETCH(int, order);
    QFETCH(int, statueMax);
    QFETCH(QString, letters);
    QFETCH(int, lineLength);
    QFETCH(int, length);
    // The seed comes from the row's own values, so the text is the same in each run.
    QRandomGenerator rng(quint32(order * 7 + lineLength));
    QString text;
    // The size is checked between lines only: the text ends with a whole line and may pass the
    // wanted length by up to one line and its line end.
    while (text.size() < length) {
        for (int i = 0; i < lineLength; ++i)
            text += letters.at(rng.bounded(int(letters.size())));
        text += rng.bounded(2) ? QStringLiteral("\r\n") : QStringLiteral("\n");
    }
    ModelStore model;
    PlainModel plain;
    // The kinds limit stays at its largest, as these rows use at most ten letters; only the states
    // limit or a count can stop the learning.
    resetBoth(model, plain, order, statueMax, kLargeLimit);
    const LearnResult result = learnText(model, *files_, text);
    QString secondEntry;
    const PlainModel::Outcome outcome = plain.learn(text, &secondEntry);
    const QString learnedDifferently = learnDifference(result, outcome, secondEntry);
    QVERIFY2(learnedDifferently.isEmpty(), qPrintable(learnedDifferently));
    const QString difference = modelDifference(model, plain);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

QTEST_GUILESS_MAIN(tst_ModelAgreement)
#include "tst_modelagreement.moc"
