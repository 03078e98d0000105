#include "generate/randomsource.h"
#include "model/modelstore.h"
#include "learn/sourcereader.h"
#include "widemodel/widemodel.h"
#include "widemodel/widewalk.h"

#include "support/memorydevice.h"
#include "support/plainwidemodel.h"

#include <QRandomGenerator>
#include <QFile>
#include <QTest>
#include <QUrl>

#include <map>

#include <csignal>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// The wide model against the store of the program's limits and against a
// plain map of maps: kinds, states and counts, also when learning stops at
// the memory bound or a count at its top; the walk's draw and its seeds.
class tst_WideModel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // First, while the process's heap holds little that is free: what is
    // free there can be taken without passing the limit.
    void failedAllocationStopsLearning();
    void keptCharactersCountInTheBound();
    void everySourceIsNumberedInTheKeptText_data();
    void everySourceIsNumberedInTheKeptText();
    void learnsAsTheStoreWithinItsLimits_walkDiffersByTheDraw_data();
    void learnsAsTheStoreWithinItsLimits_walkDiffersByTheDraw();
    void sameModelWhateverTheThreads_data();
    void sameModelWhateverTheThreads();
    void codePointsBeyondTheBasicPlane_data();
    void codePointsBeyondTheBasicPlane();
    void memoryBoundStopsLearning_data();
    void memoryBoundStopsLearning();
    void watchHearsTheStopAndCounts_data();
    void watchHearsTheStopAndCounts();
    void countAtItsTopStopsLearning_data();
    void countAtItsTopStopsLearning();
    void drawReachesEveryCellInProportion_data();
    void drawReachesEveryCellInProportion();
    void drawWholeRedrawsBeyondTheLastWholeRound_data();
    void drawWholeRedrawsBeyondTheLastWholeRound();
    void sameSeedSameText_data();
    void sameSeedSameText();
};

namespace {

// 64-bit numbers in the order given, then 0 for ever.
class ScriptedBits : public RandomSource {
public:
    explicit ScriptedBits(std::vector<std::uint64_t> values) : values_(std::move(values)) {}
    float next() override { return 0.0f; }
    std::uint64_t nextBits() override { return at_ < values_.size() ? values_[at_++] : 0; }
    std::size_t drawn() const { return at_; }

private:
    std::vector<std::uint64_t> values_;
    std::size_t at_ = 0;
};

// A text over a few letters, kana and kanji, blanks and line ends of every
// kind: no Chr(1), nothing beyond the basic plane.
QString randomText(QRandomGenerator &rng, int longest)
{
    const QString letters = QStringLiteral("abあい漢字").left(2 + rng.bounded(5));
    const int length = rng.bounded(longest + 1);
    QString text;
    for (int i = 0; i < length; ++i) {
        const int pick = rng.bounded(100);
        if (pick < 15)
            text += QLatin1Char(' ');
        else if (pick < 22)
            text += QLatin1Char('\n');
        else if (pick < 25)
            text += QLatin1Char('\r');
        else if (pick < 28)
            text += QStringLiteral("\r\n");
        else
            text += letters.at(rng.bounded(int(letters.size())));
    }
    return text;
}

std::vector<QStringView> viewsOf(const QStringList &texts)
{
    return std::vector<QStringView>(texts.begin(), texts.end());
}

// A text of the UTF-16 units given, unpaired surrogates included.
QString units(std::initializer_list<char16_t> codes)
{
    return QString(reinterpret_cast<const QChar *>(codes.begin()), qsizetype(codes.size()));
}

QString shown(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

} // namespace

void tst_WideModel::learnsAsTheStoreWithinItsLimits_walkDiffersByTheDraw_data()
{
    QTest::addColumn<int>("order");
    QTest::addColumn<int>("sources");
    QTest::addColumn<bool>("oneBatch");
    QTest::addColumn<int>("threads");
    QTest::addColumn<quint32>("seed");
    quint32 seed = 1;
    for (int order = 1; order <= 8; ++order) {
        for (int sources : {1, 4}) {
            for (bool oneBatch : {true, false}) {
                for (int threads : {1, 3}) {
                    const QByteArray tag = "order" + QByteArray::number(order) + "_sources" + QByteArray::number(sources)
                                           + (oneBatch ? "_one_batch" : "_one_by_one") + "_threads"
                                           + QByteArray::number(threads);
                    QTest::newRow(tag.constData()) << order << sources << oneBatch << threads << seed++;
                }
            }
        }
    }
}

// The same sources learned by the store (both limits at 32767) and by the
// wide model give the same kinds, states (the wide model counts from 0),
// counts and totals, whether learned in one batch or one by one, on one
// thread or three.
void tst_WideModel::learnsAsTheStoreWithinItsLimits_walkDiffersByTheDraw()
{
    QFETCH(int, order);
    QFETCH(int, sources);
    QFETCH(bool, oneBatch);
    QFETCH(int, threads);
    QFETCH(quint32, seed);
    QRandomGenerator rng(seed);
    QStringList texts;
    for (int i = 0; i < sources; ++i)
        texts << randomText(rng, 300);

    ModelStore store;
    store.setOrderAndLimits(order, ModelStore::kIndexMax, ModelStore::kIndexMax);
    store.InitSource();
    for (const QString &text : texts) {
        MemoryDevice device(text.toUtf8(), 64);
        const LearnResult r = LearnSource(store, device, QStringLiteral("source.txt"), nullptr, SourceEncoding::Utf8);
        QCOMPARE(r.outcome, LearnResult::Outcome::Completed);
    }

    WideModel wide(order);
    if (oneBatch) {
        QCOMPARE(wide.learn(viewsOf(texts), threads).outcome, WideModel::LearnResult::Outcome::Completed);
    } else {
        for (const QString &text : texts)
            QCOMPARE(wide.learn(text, threads).sourcesCompleted, std::size_t(1));
    }
    QCOMPARE(wide.invariantViolation(), QString());
    QCOMPARE(wide.sourcesCompleted(), std::uint64_t(sources));

    QCOMPARE(wide.kindCount(), std::uint32_t(store.kindCount()));
    for (std::uint32_t k = 0; k < wide.kindCount(); ++k)
        QCOMPARE(quint32(wide.kinds().at(k)), quint32(store.gStringList().at(qsizetype(k)).unicode()));
    QCOMPARE(wide.stateCount(), std::uint32_t(store.stateCount()));
    for (std::uint32_t s = 0; s < wide.stateCount(); ++s) {
        const int storeState = int(s) + 1;
        QCOMPARE(shown(wide.keyText(s)), shown(store.gStatueList().mid((storeState - 1) * (order + 1), order)));
        QCOMPARE(wide.occurrences(s), std::uint64_t(store.gStaCount(storeState)));
        std::uint32_t cells = 0;
        for (const WideModel::Next &next : wide.nextOf(s)) {
            QCOMPARE(int(next.count), store.gTrans(storeState, store.FindString(QChar(char16_t(next.code)))));
            ++cells;
        }
        QCOMPARE(qsizetype(cells), qsizetype(store.rowCells(storeState).size()));
    }
    QCOMPARE(qint64(wide.total()), store.gTotal);
    QCOMPARE(wide.keptText().sourceCount(), store.keptText().sourceCount());
    for (int k = 0; k < sources; ++k)
        QCOMPARE(shown(wide.keptText().source(k).toString()), shown(store.keptText().source(k).toString()));
}

void tst_WideModel::sameModelWhateverTheThreads_data()
{
    QTest::addColumn<int>("order");
    QTest::addColumn<int>("threads");
    QTest::newRow("order2_4_threads") << 2 << 4;
    QTest::newRow("order7_8_threads") << 7 << 8;
}

// Sources large enough for stretches of many rows, learned on several
// threads (the rows copied a stretch of rows a task) and on one, in two
// batches: the same model, and the plain one.
void tst_WideModel::sameModelWhateverTheThreads()
{
    QFETCH(int, order);
    QFETCH(int, threads);
    QRandomGenerator rng{quint32(order)};
    QStringList first, second;
    for (int i = 0; i < 4; ++i) {
        QString text;
        for (int j = 0; j < 50000; ++j)
            text += j % 40 == 39 ? QChar(u'\n') : QChar(char16_t(0x4E00 + rng.bounded(400)));
        (i < 3 ? first : second) << text;
    }
    WideModel many(order);
    WideModel one(order);
    QCOMPARE(many.learn(viewsOf(first), threads).threads, threads);
    many.learn(viewsOf(second), threads);
    one.learn(viewsOf(first), 1);
    one.learn(viewsOf(second), 1);
    QVERIFY(many.stateCount() > 65536);
    QCOMPARE(many.invariantViolation(), QString());
    PlainWideModel plain(order);
    plain.learn(first);
    plain.learn(second);
    QCOMPARE(wideDifference(many, plain), QString());
    QCOMPARE(wideDifference(one, plain), QString());
}

void tst_WideModel::codePointsBeyondTheBasicPlane_data()
{
    QTest::addColumn<int>("order");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<uint>>("kinds");
    QTest::addColumn<int>("states");
    const QString yoshi = QString::fromUcs4(U"\U00020BB7", 1);
    const QString face = QString::fromUcs4(U"\U0001F600", 1);
    QTest::newRow("pair_is_one_kind") << 1 << yoshi + QStringLiteral("野") + yoshi
                                      << QList<uint>{10, 0x20BB7, 0x91CE} << 3;
    QTest::newRow("pairs_fill_a_state") << 2 << yoshi + face + yoshi + face
                                        << QList<uint>{10, 0x20BB7, 0x1F600} << 5;
    QTest::newRow("unpaired_high_is_its_own_kind") << 1 << units({u'a', 0xD800, u'b'}) << QList<uint>{10, 'a', 0xD800, 'b'} << 4;
    QTest::newRow("unpaired_low_is_its_own_kind") << 1 << units({0xDC00, u'a'}) << QList<uint>{10, 0xDC00, 'a'} << 3;
    QTest::newRow("high_at_the_end") << 3 << units({u'a', u'b', 0xD83D}) << QList<uint>{10, 'a', 'b', 0xD83D} << 6;
    QTest::newRow("byte_order_mark_starts_a_key") << 2 << units({0xFEFF, u'a', 0xFEFF}) << QList<uint>{10, 0xFEFF, 'a'} << 5;
    QTest::newRow("reversed_pair_is_two_kinds") << 1 << units({0xDE00, 0xD83D}) << QList<uint>{10, 0xDE00, 0xD83D} << 3;
}

// A code point beyond the basic plane is one kind and one character of a
// state; an unpaired surrogate is a kind of its own. The walk writes whole
// code points only, and the viewer finds the state by its text.
void tst_WideModel::codePointsBeyondTheBasicPlane()
{
    QFETCH(int, order);
    QFETCH(QString, text);
    QFETCH(QList<uint>, kinds);
    QFETCH(int, states);
    WideModel wide(order);
    wide.learn(text);
    QCOMPARE(wide.invariantViolation(), QString());
    QList<uint> learned;
    for (std::uint32_t k = 0; k < wide.kindCount(); ++k)
        learned << uint(wide.kinds().at(k));
    QCOMPARE(learned, kinds);
    QCOMPARE(int(wide.stateCount()), states);
    PlainWideModel plain(order);
    plain.learn({text});
    QCOMPARE(wideDifference(wide, plain), QString());
    for (std::uint32_t s = 0; s < wide.stateCount(); ++s)
        QCOMPARE(wide.stateOf(wide.keyText(s)), s);

    SeededRandom random(7);
    // Line breaks kept, so that two unpaired surrogates drawn one after the
    // other across a line end are not read as a pair.
    const WideWalkResult walk = wideGenerate(wide, 2000, true, random);
    QVERIFY(!walk.failed);
    // Every code point written is a kind that was learned, none of them half of a pair.
    for (qsizetype i = 0; i < walk.output.size(); ++i) {
        const QChar unit = walk.output.at(i);
        if (unit.isHighSurrogate() && i + 1 < walk.output.size() && walk.output.at(i + 1).isLowSurrogate()) {
            QVERIFY(kinds.contains(QChar::surrogateToUcs4(unit, walk.output.at(i + 1))));
            ++i;
        } else if (unit != u'\r') {
            QVERIFY2(kinds.contains(unit.unicode()), qPrintable(QString::number(unit.unicode(), 16)));
        }
    }
}

void tst_WideModel::watchHearsTheStopAndCounts_data()
{
    QTest::addColumn<int>("threads");
    QTest::addColumn<bool>("stop");
    QTest::newRow("one_thread_learns") << 1 << false;
    QTest::newRow("four_threads_learn") << 4 << false;
    QTest::newRow("one_thread_stopped") << 1 << true;
    QTest::newRow("four_threads_stopped") << 4 << true;
}

// A stop set before learning undoes the stretch it is heard in: nothing is
// counted and the model stays whole; without it the watch sees every
// transition counted.
void tst_WideModel::watchHearsTheStopAndCounts()
{
    QFETCH(int, threads);
    QFETCH(bool, stop);
    QRandomGenerator rng(7);
    QString text;
    for (int j = 0; j < 300000; ++j)
        text += QChar(char16_t(0x4E00 + rng.bounded(3000)));
    WideModel wide(2);
    WideModel::Watch watch;
    watch.stop = stop;
    const WideModel::LearnResult r = wide.learn(std::vector<QStringView>{text}, threads, &watch);
    QCOMPARE(r.outcome, stop ? WideModel::LearnResult::Outcome::Stopped : WideModel::LearnResult::Outcome::Completed);
    QCOMPARE(watch.transitions.load(), r.transitions);
    QCOMPARE(r.transitions, stop ? 0u : 300002u); // the line end closing the text, and one line feed
    QCOMPARE(wide.kindCount(), stop ? 1u : wide.kindCount());
    QCOMPARE(wide.stateCount(), stop ? 1u : wide.stateCount());
    QCOMPARE(wide.invariantViolation(), QString());
}

void tst_WideModel::memoryBoundStopsLearning_data()
{
    QTest::addColumn<int>("order");
    QTest::addColumn<qint64>("room");
    QTest::addColumn<bool>("stops");
    QTest::newRow("order1_no_room") << 1 << qint64(0) << true;
    QTest::newRow("order2_64k") << 2 << qint64(64 << 10) << true;
    QTest::newRow("order3_256k") << 3 << qint64(256 << 10) << true;
    QTest::newRow("order5_1m") << 5 << qint64(1 << 20) << true;
    QTest::newRow("order8_2m") << 8 << qint64(2 << 20) << true;
    QTest::newRow("order2_plenty") << 2 << qint64(512 << 20) << false;
}

// A bound a little above what the empty model takes: learning stops at it
// with what it learned before, which is what the plain model learns from
// as many transitions, within the bound, the invariants holding; a second
// batch after the stop changes nothing when the bound is still reached.
void tst_WideModel::memoryBoundStopsLearning()
{
    QFETCH(int, order);
    QFETCH(qint64, room);
    QFETCH(bool, stops);
    QRandomGenerator rng(quint32(order * 1000 + room));
    QStringList texts;
    for (int i = 0; i < 3; ++i) {
        QString text;
        for (int j = 0; j < 40000; ++j)
            text += QChar(char16_t(0x4E00 + rng.bounded(3000)));
        texts << text;
    }
    const qint64 empty = WideModel(order).bytes();
    WideModel wide(order, empty + room);
    const WideModel::LearnResult r = wide.learn(viewsOf(texts));
    QCOMPARE(r.outcome == WideModel::LearnResult::Outcome::MemoryBound, stops);
    QCOMPARE(wide.invariantViolation(), QString());
    QVERIFY(wide.bytes() <= empty + room);
    PlainWideModel plain(order);
    PlainWideModel::Outcome outcome;
    QCOMPARE(plain.learn(texts, r.transitions, &outcome), r.transitions);
    QCOMPARE(outcome == PlainWideModel::Outcome::Limit, stops);
    QCOMPARE(wideDifference(wide, plain), QString());
    if (stops) {
        QVERIFY(r.sourcesCompleted < 3);
        const WideModel::LearnResult again = wide.learn(texts.last());
        QCOMPARE(again.outcome, WideModel::LearnResult::Outcome::MemoryBound);
        PlainWideModel more(order);
        more.learn(texts, r.transitions);
        more.learn({texts.last()}, again.transitions);
        QCOMPARE(wideDifference(wide, more), QString());
    }
}

// With the default bound but little memory left to the process (a child
// under RLIMIT_DATA), allocations fail: learning stops as at the bound,
// with what it learned before, whole.
void tst_WideModel::failedAllocationStopsLearning()
{
#if TOBELU_SANITIZED
    QSKIP("a sanitizer's allocator ends the process where memory runs out");
#endif
    constexpr int kOrder = 3;
    constexpr long kRoomKiB = 8 << 10;
    QRandomGenerator rng{33};
    QString text;
    for (int j = 0; j < 1000000; ++j)
        text += QChar(char16_t(0x4E00 + rng.bounded(5000)));
    const pid_t child = fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        // A crash ends the child at once, without the test's handlers or a core.
        for (int signal : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL})
            std::signal(signal, SIG_DFL);
        rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        long dataKiB = 0;
        QFile status(QStringLiteral("/proc/self/status"));
        if (status.open(QIODevice::ReadOnly)) {
            for (const QByteArray &line : status.readAll().split('\n')) {
                if (line.startsWith("VmData:"))
                    dataKiB = line.mid(7).trimmed().split(' ').first().toLong();
            }
        }
        rlimit limit{};
        getrlimit(RLIMIT_DATA, &limit);
        const rlimit saved = limit;
        limit.rlim_cur = rlim_t(dataKiB + kRoomKiB) * 1024;
        if (dataKiB == 0 || setrlimit(RLIMIT_DATA, &limit) != 0)
            _exit(3);
        int result = 0;
        // Nothing may leave the child but by _exit(): the test's own code
        // after the function would wait for threads the child does not have.
        try {
            WideModel wide(kOrder);
            const WideModel::LearnResult r = wide.learn(text, 1);
            setrlimit(RLIMIT_DATA, &saved);
            if (r.outcome != WideModel::LearnResult::Outcome::MemoryBound || r.transitions == 0) {
                result = 1;
            } else if (!wide.invariantViolation().isEmpty()) {
                result = 2;
            } else {
                PlainWideModel plain(kOrder);
                plain.learn({text}, r.transitions);
                result = wideDifference(wide, plain).isEmpty() ? 0 : 4;
            }
        } catch (...) {
            result = 5;
        }
        _exit(result);
    }
    int status = -1;
    QCOMPARE(waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
}

// The characters kept take their room inside the bound: a model that keeps
// them takes at least two bytes a unit more than one that keeps none, and
// a bound between the two stops the one that keeps them, which keeps what
// it learned of the source it stopped in.
void tst_WideModel::keptCharactersCountInTheBound()
{
    QString text;
    for (int j = 0; j < 200000; ++j)
        text += j % 50 == 49 ? QChar(u'\n') : QChar(char16_t(0x3041 + j % 7));
    WideModel none(2);
    none.setKeeping(false);
    none.learn(text, 1);
    WideModel kept(2);
    kept.learn(text, 1);
    QCOMPARE(none.keptText().sourceCount(), 1);
    QVERIFY(none.keptText().empty());
    QCOMPARE(kept.keptText().source(0), QStringView(text));
    QVERIFY(kept.bytes() - none.bytes() >= 2 * text.size());
    WideModel bound(2, none.bytes() + text.size());
    const WideModel::LearnResult r = bound.learn(text, 1);
    QCOMPARE(r.outcome, WideModel::LearnResult::Outcome::MemoryBound);
    QCOMPARE(bound.invariantViolation(), QString());
    QCOMPARE(bound.keptText().sourceCount(), 1);
    QVERIFY(QStringView(text).startsWith(bound.keptText().source(0)));
    QVERIFY(bound.keptText().size() < text.size());
}

void tst_WideModel::everySourceIsNumberedInTheKeptText_data()
{
    QTest::addColumn<int>("order");
    QTest::addColumn<QStringList>("sources");
    QTest::addColumn<bool>("oneBatch");
    QTest::addColumn<qint64>("room"); // beyond the empty model; -1 for the default bound
    QTest::newRow("order1_empty_alone_then_one") << 1 << QStringList{"", "abcd"} << false << qint64(-1);
    QTest::newRow("order1_empty_ones_only") << 1 << QStringList{"", ""} << true << qint64(-1);
    QTest::newRow("order1_empty_at_the_end") << 1 << QStringList{"ab", "", ""} << true << qint64(-1);
    QTest::newRow("order3_empty_between") << 3 << QStringList{"ab", "", "c\r\nd"} << true << qint64(-1);
    QTest::newRow("order2_no_room_one_by_one") << 2 << QStringList{"ab", "", "cd"} << false << qint64(0);
    QTest::newRow("order1_no_room_after_an_empty_one") << 1 << QStringList{"", "ab"} << true << qint64(0);
}

// Every source learned, an empty one and the one in which the bound
// stopped learning included, is numbered in the kept text, as the source
// list numbers it, with the characters that the plain model learned of it.
void tst_WideModel::everySourceIsNumberedInTheKeptText()
{
    QFETCH(int, order);
    QFETCH(QStringList, sources);
    QFETCH(bool, oneBatch);
    QFETCH(qint64, room);
    WideModel wide(order, room < 0 ? defaultMemoryBound() : WideModel(order).bytes() + room);
    PlainWideModel plain(order);
    const auto learn = [&](const QStringList &batch) {
        const WideModel::LearnResult r = wide.learn(viewsOf(batch), 1);
        plain.learn(batch, r.transitions);
    };
    if (oneBatch) {
        learn(sources);
    } else {
        for (const QString &source : sources)
            learn({source});
    }
    QCOMPARE(wideDifference(wide, plain), QString());
    QCOMPARE(wide.keptText().sourceCount(), int(sources.size()));
}

void tst_WideModel::countAtItsTopStopsLearning_data()
{
    QTest::addColumn<int>("order");
    QTest::addColumn<uint>("countMax");
    QTest::addColumn<QString>("text");
    QTest::newRow("order1_top3_repeats") << 1 << 3u << QStringLiteral("aaaaaaa");
    QTest::newRow("order1_top1_second_cell_again") << 1 << 1u << QStringLiteral("abab");
    QTest::newRow("order2_top2_line_ends") << 2 << 2u << QStringLiteral("\n\n\n\nab");
    QTest::newRow("order3_top4_long") << 3 << 4u << QStringLiteral("abcabcabcabcabcabc");
    QTest::newRow("order2_top5_no_stop") << 2 << 5u << QStringLiteral("abcd");
}

// A count at its top stops learning before the transition that would pass
// it, as the plain model stops.
void tst_WideModel::countAtItsTopStopsLearning()
{
    QFETCH(int, order);
    QFETCH(uint, countMax);
    QFETCH(QString, text);
    WideModel wide(order, defaultMemoryBound(), countMax);
    const WideModel::LearnResult r = wide.learn(text);
    PlainWideModel plain(order, countMax);
    PlainWideModel::Outcome outcome;
    QCOMPARE(plain.learn({text}, ~std::uint64_t(0), &outcome), r.transitions);
    QCOMPARE(r.outcome == WideModel::LearnResult::Outcome::CountLimit, outcome == PlainWideModel::Outcome::CountLimit);
    QCOMPARE(wide.invariantViolation(), QString());
    QCOMPARE(wideDifference(wide, plain), QString());
}

void tst_WideModel::drawReachesEveryCellInProportion_data()
{
    QTest::addColumn<int>("order");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("state");
    QTest::newRow("order1_a") << 1 << QStringLiteral("abacadaabaac") << QStringLiteral("a");
    QTest::newRow("order1_start_many_kinds") << 1 << QStringLiteral("x\ny\nz\nx\nxy\nq\n") << QStringLiteral("\n");
    QTest::newRow("order2_ab") << 2 << QStringLiteral("abcabdabcabeabc") << QStringLiteral("ab");
}

// Scripted draws 0 to sum - 1 from one state take each next character
// exactly as often as its count.
void tst_WideModel::drawReachesEveryCellInProportion()
{
    QFETCH(int, order);
    QFETCH(QString, text);
    QFETCH(QString, state);
    WideModel wide(order);
    wide.learn(text);
    const std::uint32_t s = wide.stateOf(state);
    QVERIFY(s != WideModel::kNone);
    const std::uint64_t sum = wide.occurrences(s);
    std::vector<std::uint64_t> values;
    for (std::uint64_t v = 0; v < sum; ++v)
        values.push_back(v);
    ScriptedBits random(values);
    std::map<char32_t, std::uint64_t> drawn;
    for (std::uint64_t v = 0; v < sum; ++v) {
        WideWalk walk(wide, state);
        char32_t code = 0;
        QVERIFY(walk.step(random, &code));
        ++drawn[code];
    }
    std::map<char32_t, std::uint64_t> counts;
    for (const WideModel::Next &next : wide.nextOf(s))
        counts[next.code] = next.count;
    QVERIFY(drawn == counts);
    QCOMPARE(random.drawn(), std::size_t(sum));
}

void tst_WideModel::drawWholeRedrawsBeyondTheLastWholeRound_data()
{
    QTest::addColumn<quint64>("total");
    QTest::addColumn<QList<quint64>>("bits");
    QTest::addColumn<quint64>("drawn");
    QTest::addColumn<int>("draws");
    const quint64 top = ~quint64(0);
    QTest::newRow("one_always_one") << quint64(1) << QList<quint64>{top} << quint64(1) << 1;
    QTest::newRow("power_of_two_takes_all") << quint64(4) << QList<quint64>{top} << quint64(4) << 1;
    QTest::newRow("three_redraws_the_top") << quint64(3) << QList<quint64>{top, 5} << quint64(3) << 2;
    QTest::newRow("three_takes_below_the_top") << quint64(3) << QList<quint64>{top - 1} << quint64(3) << 1;
    QTest::newRow("above_2_to_the_24") << quint64((1 << 24) + 1) << QList<quint64>{1 << 24} << quint64((1 << 24) + 1) << 1;
    QTest::newRow("huge_total") << (quint64(1) << 63) + 1 << QList<quint64>{top, (quint64(1) << 63) + 1, 7} << quint64(8) << 3;
    QTest::newRow("huge_total_takes_the_last_whole_round") << (quint64(1) << 63) + 1 << QList<quint64>{quint64(1) << 63}
                                                           << (quint64(1) << 63) + 1 << 1;
}

// The whole-number draw: uniform from 1 to the total, the draws of the
// last stretch of 2^64 that the total does not fill drawn again.
void tst_WideModel::drawWholeRedrawsBeyondTheLastWholeRound()
{
    QFETCH(quint64, total);
    QFETCH(QList<quint64>, bits);
    QFETCH(quint64, drawn);
    QFETCH(int, draws);
    ScriptedBits random(std::vector<std::uint64_t>(bits.begin(), bits.end()));
    QCOMPARE(quint64(drawWhole(random, total)), drawn);
    QCOMPARE(int(random.drawn()), draws);
}

void tst_WideModel::sameSeedSameText_data()
{
    QTest::addColumn<int>("order");
    QTest::addColumn<quint64>("seed");
    QTest::addColumn<QString>("expected");
    QTest::newRow("order1_seed1") << 1 << quint64(1) << QStringLiteral("さしすせそ、かきくあい。\r\nさしすせそ、かきくあい。\r\nあいうかきくけこ、あい。\r\nか");
    QTest::newRow("order2_seed42") << 2 << quint64(42) << QStringLiteral("あいうえお、あいうえお、あいうかきくけこ、あいうえお。\r\nかきくけこ、あいうえお。");
}

// A seed gives the same text every time, and the text pinned here on every
// machine (the engine and the draw are fixed integer arithmetic).
void tst_WideModel::sameSeedSameText()
{
    QFETCH(int, order);
    QFETCH(quint64, seed);
    QFETCH(QString, expected);
    WideModel wide(order);
    wide.learn(QStringLiteral("あいうえお、あいうかき。\nかきくけこ、あいうえお。\nさしすせそ、かきくあい。\n"));
    SeededRandom first(seed);
    SeededRandom second(seed);
    const WideWalkResult a = wideGenerate(wide, 40, true, first);
    const WideWalkResult b = wideGenerate(wide, 40, true, second);
    QCOMPARE(a.output, b.output);
    QCOMPARE(a.steps, 40);
    QCOMPARE(a.output, expected);
}

QTEST_GUILESS_MAIN(tst_WideModel)
#include "tst_widemodel.moc"
