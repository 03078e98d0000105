/*
 * Checks the walk that makes text from a learned model: a small text is learned into a ModelStore,
 * Generate() draws one successor after another, and the output, the step count and the failure
 * fields are compared. Where the path depends on the draws, a ScriptedRandom supplies them; a
 * SeededRandom mostly serves where one path is possible or where repeatability is the point. The
 * tests share one model, so a test that needs another order or other limits calls resetModel()
 * before it learns. Progress and cancelling are observed through a RecordingProgress handed to
 * Generate().
 */
#include "common/codepage.h"
#include "generate/generator.h"
#include "model/statelookup.h"
#include "generate/randomsource.h"
#include "model/modelstore.h"

#include "support/fixtures.h"

#include <QRandomGenerator>
#include <QTest>

#include <cmath>

class tst_Generator : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void scriptedWalk_data();
    void scriptedWalk();
    void singleSuccessorAlwaysFollows();
    void emptySourceAtOrder2GivesLineBreaks_data();
    void emptySourceAtOrder2GivesLineBreaks();
    void failures_data();
    void failures();
    void failureReportAfterEmptySourceAtOrder1();
    void failureCodesOfJapaneseSystemCharacters_data();
    void failureCodesOfJapaneseSystemCharacters();
    void walkLooksUpTheKeyItHolds();
    void walkFromAKey_data();
    void walkFromAKey();
    void walkFromEveryPlaceAsEveryStateLookedUp_data();
    void walkFromEveryPlaceAsEveryStateLookedUp();
    void percents_data();
    void percents();
    void cancel_data();
    void cancel();
    void sameSeedSameText();
    void randomSourceRange();

private:
    ModelStore model_;
    std::unique_ptr<TempFiles> files_;
};

// Qt Test runs this before each test function and each data row, so nothing learned carries over.
// The allocation limit is lifted first because one test leaves it at 1. Tests that set no order
// rely on the order 2 left here.
void tst_Generator::init()
{
    model_.setAllocationLimit(-1);
    resetModel(model_);
    files_ = std::make_unique<TempFiles>();
}

void tst_Generator::scriptedWalk_data()
{
    QTest::addColumn<bool>("lineBreaks");
    QTest::addColumn<QString>("output");
    // Five steps give a, b, line feed, a, a. The line feed is one step but two characters of
    // output.
    QTest::newRow("line_breaks_as_crlf") << true << QStringLiteral("ab\r\naa");
    QTest::newRow("line_breaks_left_out_still_move") << false << QStringLiteral("abaa");
}

void tst_Generator::scriptedWalk()
{
    QFETCH(bool, lineBreaks);
    QFETCH(QString, output);
    // Order 1, "aab": after a come a and b once each (columns 2 and 3).
    resetModel(model_, 1);
    learnText(model_, *files_, QStringLiteral("aab"));
    // start->a; a: 0.5 * 2 -> 2 -> b; b->LF; LF->a; a: 0.49 * 2 -> 1 -> a.
    ScriptedRandom random({0.0f, 0.5f, 0.0f, 0.99f, 0.49f});
    const GenerateResult r = Generate(model_, 5, lineBreaks, random);
    QCOMPARE(r.output, output);
    QCOMPARE(r.steps, 5);
    QVERIFY(!r.failed);
}

// With one successor to each state the seed cannot change the path. The start key of order 2 is
// two line feeds, so the eight steps are x, y, z, two line feeds, then x, y, z again.
void tst_Generator::singleSuccessorAlwaysFollows()
{
    resetModel(model_, 2);
    learnText(model_, *files_, QStringLiteral("xyz"));
    SeededRandom random(5);
    QCOMPARE(Generate(model_, 8, true, random).output, QStringLiteral("xyz\r\n\r\nxyz"));
}

void tst_Generator::emptySourceAtOrder2GivesLineBreaks_data()
{
    QTest::addColumn<bool>("lineBreaks");
    QTest::addColumn<QString>("output");
    QTest::newRow("checked_off") << true << QStringLiteral("\r\n").repeated(7);
    QTest::newRow("checked_on") << false << QString();
}

// Uses the order 2 set by init(). A line feed leads from the start key back to itself, so the walk
// uses up all 7 steps without failing, even when none of them writes anything.
void tst_Generator::emptySourceAtOrder2GivesLineBreaks()
{
    QFETCH(bool, lineBreaks);
    QFETCH(QString, output);
    learnText(model_, *files_, QString());
    SeededRandom random(1);
    const GenerateResult r = Generate(model_, 7, lineBreaks, random);
    QCOMPARE(r.output, output);
    QCOMPARE(r.steps, 7);
}

void tst_Generator::failures_data()
{
    QTest::addColumn<int>("statueMax");
    QTest::addColumn<int>("stringMax");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("lastChar");
    // The code as the report prints it: a positive number has a space in front, where a negative
    // one has its minus sign.
    QTest::addColumn<QString>("codeText");
    // The kinds limit stops learning at j: i is left without successor.
    QTest::newRow("dead_end") << 10000 << 10 << QStringLiteral("abcdefghijk") << QStringLiteral("abcdefghi")
                              << QStringLiteral("i") << QStringLiteral(" 105");
    QTest::newRow("dead_end_after_kana") << 10000 << 10 << QStringLiteral("あいうえおかきくけこさ")
                                         << QStringLiteral("あいうえおかきくけ") << QStringLiteral("け")
                                         << QString::number(Cp932::code(u'け'));
    // The states limit stops learning at state j, the eleventh: the walk
    // reaches it and finds no row for it.
    QTest::newRow("state_beyond_tables") << 10 << 1200 << QStringLiteral("abcdefghijk")
                                         << QStringLiteral("abcdefghij") << QStringLiteral("j")
                                         << QStringLiteral(" 106");
}

// The characters of each source are all different, so the walk has a single path, and a length of
// 100 is more than enough to reach its end.
void tst_Generator::failures()
{
    QFETCH(int, statueMax);
    QFETCH(int, stringMax);
    QFETCH(QString, source);
    QFETCH(QString, output);
    QFETCH(QString, lastChar);
    QFETCH(QString, codeText);
    resetModel(model_, 1, statueMax, stringMax);
    learnText(model_, *files_, source);
    SeededRandom random(9);
    const GenerateResult r = Generate(model_, 100, true, random);
    QVERIFY(r.failed);
    QCOMPARE(r.output, output);
    QCOMPARE(r.lastChar, lastChar);
    QCOMPARE(r.lastKey, lastChar);
    const QStringList lines = generateFailureReport(r).split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 6);
    QCOMPARE(lines.at(4), QStringLiteral("ｴﾗｰ発生時文字 : ") + lastChar + QStringLiteral(" [AsciiCode") + codeText
                              + QStringLiteral("]"));
    QCOMPARE(lines.at(5), QStringLiteral("ｴﾗｰ発生時状態 : ") + lastChar);
}

void tst_Generator::failureReportAfterEmptySourceAtOrder1()
{
    resetModel(model_, 1);
    learnText(model_, *files_, QString());
    SeededRandom random(1);
    const GenerateResult r = Generate(model_, 10, true, random);
    QVERIFY(r.failed);
    // The walk fails before its first step, so there is no last character or key to show: the
    // report gives code 0 and leaves the state empty.
    QCOMPARE(r.steps, 0);
    QCOMPARE(r.output, QString());
    QCOMPARE(generateFailureReport(r),
             QStringLiteral("申し訳ありません。文章作成時にエラーが発生してしまいました。\n"
                            "文章作成を中止します。\n"
                            "\n"
                            "ｴﾗｰﾒｯｾｰｼﾞ : インデックスが有効範囲にありません。\n"
                            "ｴﾗｰ発生時文字 :  [AsciiCode 0]\n"
                            "ｴﾗｰ発生時状態 : "));

    // Missing tables fail the first draw the same way.
    model_.setAllocationLimit(1);
    model_.InitTable();
    QVERIFY(Generate(model_, 10, true, random).failed);
}

void tst_Generator::failureCodesOfJapaneseSystemCharacters_data()
{
    QTest::addColumn<QString>("ch");
    // These are two-byte CP932 codes read as signed 16-bit numbers. The wave dash is 0x8160, which
    // is 33120, and 33120 - 65536 = -32416.
    QTest::addColumn<QString>("codeText");
    QTest::newRow("wave_dash") << QStringLiteral("\u301C") << QStringLiteral("-32416");
    QTest::newRow("double_vertical_line") << QStringLiteral("\u2016") << QStringLiteral("-32415");
    QTest::newRow("minus_sign") << QStringLiteral("\u2212") << QStringLiteral("-32388");
    QTest::newRow("cent_sign") << QStringLiteral("\u00A2") << QStringLiteral("-32367");
    QTest::newRow("pound_sign") << QStringLiteral("\u00A3") << QStringLiteral("-32366");
    QTest::newRow("not_sign") << QStringLiteral("\u00AC") << QStringLiteral("-32310");
}

void tst_Generator::failureCodesOfJapaneseSystemCharacters()
{
    QFETCH(QString, ch);
    QFETCH(QString, codeText);
    // From a UTF-8 source; the kinds limit stops learning at j, so the walk
    // ends in a dead end right after the character.
    resetModel(model_, 1, 10000, 10);
    const QString path = files_->write(QStringLiteral("utf8.txt"), (QStringLiteral("abcdefgh") + ch + u'j').toUtf8());
    QCOMPARE(LearnSource(model_, path, nullptr, SourceEncoding::Utf8).outcome, LearnResult::Outcome::LimitOverrun);
    SeededRandom random(3);
    const GenerateResult r = Generate(model_, 100, true, random);
    QVERIFY(r.failed);
    QCOMPARE(r.output, QStringLiteral("abcdefgh") + ch);
    QCOMPARE(generateFailureReport(r).split(QLatin1Char('\n')).at(4),
             QStringLiteral("ｴﾗｰ発生時文字 : ") + ch + QStringLiteral(" [AsciiCode") + codeText + QStringLiteral("]"));
}

void tst_Generator::walkLooksUpTheKeyItHolds()
{
    // Chr(1) then b at order 2: the key of line feed and Chr(1) is found
    // across the end of the start record, so the start state is followed by
    // both. Drawing b leads to the key of line feed and b, which is no state.
    const QString path = files_->write(QStringLiteral("chr1.txt"), QByteArray("\x01" "b\n"));
    LearnSource(model_, path, nullptr, SourceEncoding::Cp932);
    QCOMPARE(model_.gTrans(1, model_.FindString(u'\x01')), 1);
    QCOMPARE(model_.gTrans(1, model_.FindString(u'b')), 1);
    // Chr(1) and b are counted once each, Chr(1) in the earlier column, so 0.5 * 2 picks the
    // second, b. A number below 0.5 would take Chr(1).
    ScriptedRandom random({0.5f, 0.0f});
    const GenerateResult r = Generate(model_, 10, true, random);
    QVERIFY(r.failed);
    QCOMPARE(r.steps, 1);
    QCOMPARE(r.output, QStringLiteral("b"));
    QCOMPARE(r.lastKey, QStringLiteral("\nb"));
    // The line feed of the key is shown as it is.
    QVERIFY(generateFailureReport(r).endsWith(
        QStringLiteral("ｴﾗｰ発生時文字 : b [AsciiCode 98]\nｴﾗｰ発生時状態 : \nb")));
}

void tst_Generator::walkFromAKey_data()
{
    QTest::addColumn<int>("order");
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("steps");
    QTest::addColumn<QString>("output"); // drawn with every number 0: the first successor
    QTest::addColumn<bool>("unknown");
    // b is followed by c and d, the line feed by a and b. The number 0 takes the successor in the
    // lowest column: c, line feed, a.
    QTest::newRow("order_1_mid_line") << 1 << QByteArray("abc\nbd") << QStringLiteral("b") << 3
                                      << QStringLiteral("c\r\na") << false;
    QTest::newRow("order_3_after_line_end")
        << 3 << QByteArray("abc\nxyz") << QStringLiteral("bc\n") << 4 << QStringLiteral("xyz\r\n") << false;
    QTest::newRow("order_3_start_state") << 3 << QByteArray("abc") << QStringLiteral("\n\n\n") << 3
                                         << QStringLiteral("abc") << false;
    // ca does not occur in abc, so there is no state to start from. The result says so in
    // unknownStart and leaves failed false.
    QTest::newRow("unknown_key") << 2 << QByteArray("abc") << QStringLiteral("ca") << 5 << QString() << true;
}

void tst_Generator::walkFromAKey()
{
    QFETCH(int, order);
    QFETCH(QByteArray, source);
    QFETCH(QString, key);
    QFETCH(int, steps);
    QFETCH(QString, output);
    QFETCH(bool, unknown);
    resetModel(model_, order);
    LearnSource(model_, files_->write(QStringLiteral("key.txt"), source), nullptr, SourceEncoding::Cp932);
    ScriptedRandom random(QList<float>(steps, 0.0f));
    RecordingProgress progress;
    const GenerateResult r = Generate(model_, key, steps, true, random, &progress);
    QCOMPARE(r.unknownStart, unknown);
    QCOMPARE(r.output, output);
    QVERIFY(!r.failed);
    // An unknown key draws nothing and reports nothing.
    QCOMPARE(random.drawn(), unknown ? 0 : steps);
    QCOMPARE(progress.startedCalls, unknown ? 0 : 1);
}

void tst_Generator::walkFromEveryPlaceAsEveryStateLookedUp_data()
{
    QTest::addColumn<int>("order");
    QTest::newRow("order_1") << 1;
    QTest::newRow("order_2") << 2;
    QTest::newRow("order_3") << 3;
    QTest::newRow("order_5") << 5;
}

// Starts a walk at each place of the learned text and compares it with a plain walk that takes the
// same numbers but finds its state by key at each step. The text repeats short pieces so that
// states branch, and Chr(1) brings in keys that can be found across records.
void tst_Generator::walkFromEveryPlaceAsEveryStateLookedUp()
{
    QFETCH(int, order);
    resetModel(model_, order);
    const QString text = QStringLiteral("あいうえお\nあいか\x01きく\nうえおあい\x01か\n\nくけこ");
    learnText(model_, *files_, text);
    const QString learned = QString(text).append(QLatin1Char('\n'));
    QRandomGenerator numbers(7);
    for (qsizetype at = 0; at <= learned.size(); ++at) {
        const QString key = stateEndingText(learned.left(at), order);
        QList<float> drawn;
        // Multiples of 1/2^24 below 1 fit a float exactly, so none is rounded up to 1, which would
        // pick one more than the state's count.
        for (int i = 0; i < 60; ++i)
            drawn << float(numbers.bounded(1 << 24)) / float(1 << 24);
        ScriptedRandom random(drawn);
        const GenerateResult r = Generate(model_, key, 60, false, random);
        QVERIFY2(!r.unknownStart, qPrintable(key));
        // The same walk with every state looked up by its key.
        QString plainKey = key;
        QString plain;
        for (const float number : std::as_const(drawn)) {
            const int s = model_.FindStatue(plainKey);
            // The pick runs from 1 to the state's count: with a count of 3, the number 0.5 gives
            // floor(1.5) + 1 = 2. The loop adds up the row until the sum reaches the pick; with
            // cells 1, 0, 2 it stops at column 3.
            const int pick = int(std::floor(number * float(model_.gStaCount(s)))) + 1;
            int sum = 0;
            int column = 0;
            while (sum < pick && column < model_.kindCount())
                sum += model_.gTrans(s, ++column);
            // A state without successors still gets the pick 1, which the sum 0 does not reach.
            // The plain walk ends there, and the text so far is compared.
            if (sum < pick)
                break;
            const QChar ch = model_.gStringList().at(column - 1);
            plainKey = model_.NextKey(plainKey, ch);
            if (ch != ModelStore::kLineFeed)
                plain += ch;
        }
        QCOMPARE(r.output, plain);
    }
}

void tst_Generator::percents_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<QList<int>>("first");
    QTest::addColumn<int>("last");
    // Reports come after steps 1, 41, 81 and so on. Step 81 of 300 is 27 percent but is expected
    // as 28, and step 281, at 93.67, as 94: the expected values are even.
    QTest::newRow("300") << 300 << QList<int>{0, 14, 28, 40} << 94;
    QTest::newRow("1000") << 1000 << QList<int>{0, 4, 8, 12} << 96;
    QTest::newRow("32000") << 32000 << QList<int>{0, 0, 0, 0} << 100;
    QTest::newRow("1") << 1 << QList<int>{100} << 100;
}

void tst_Generator::percents()
{
    QFETCH(int, length);
    QFETCH(QList<int>, first);
    QFETCH(int, last);
    learnText(model_, *files_, QStringLiteral("ab"));
    SeededRandom random(2);
    RecordingProgress progress;
    Generate(model_, length, true, random, &progress);
    QCOMPARE(progress.percents.size(), (length + 39) / 40);
    QCOMPARE(progress.percents.mid(0, first.size()), first);
    QCOMPARE(progress.percents.last(), last);
    // Once before the first step, then after every block.
    QCOMPARE(progress.processCalls, int(progress.percents.size()) + 1);
    QCOMPARE(progress.startedCalls, 1);
}

void tst_Generator::cancel_data()
{
    // Which round of event processing asks for the cancel, counted from 1: round 1 is before the
    // walk, round 2 after step 1, round 3 after step 41.
    QTest::addColumn<int>("clickAt");
    QTest::addColumn<bool>("throughReporter");
    QTest::addColumn<int>("steps");
    QTest::addColumn<bool>("cancelled");
    // Events are processed once before the walk, then after steps 1, 41, ...
    QTest::newRow("before_the_first_step_ends_after_step_1") << 1 << false << 1 << true;
    // The request comes in the round after step 41, and the walk acts on it only at the next one,
    // after step 81.
    QTest::newRow("at_step_41_ends_after_step_81") << 3 << false << 81 << true;
    // 1000 steps make 25 blocks, so round 26 is the last, after step 961. No check follows it: the
    // remaining 39 steps are made and the result is not cancelled.
    QTest::newRow("at_step_961_the_run_completes") << 26 << false << 1000 << false;
    QTest::newRow("reporter_before_the_first_step") << 1 << true << 1 << true;
    QTest::newRow("reporter_at_step_41_ends_after_step_81") << 3 << true << 81 << true;
}

void tst_Generator::cancel()
{
    QFETCH(int, clickAt);
    QFETCH(bool, throughReporter);
    QFETCH(int, steps);
    QFETCH(bool, cancelled);
    resetModel(model_, 1);
    learnText(model_, *files_, QStringLiteral("abc"));
    SeededRandom random(4);
    RecordingProgress progress;
    // A cancel can reach the walk in two ways: from the progress reporter, or from the model's
    // gCancel set while events are processed.
    if (throughReporter) {
        progress.cancelFrom = clickAt;
    } else {
        progress.actAt = clickAt;
        progress.action = [this] { model_.gCancel = true; };
    }
    const GenerateResult r = Generate(model_, 1000, false, random, &progress);
    QCOMPARE(r.cancelled, cancelled);
    // After 81 steps there are 20 full rounds of four and one step more, so the output is abc 20
    // times and then a.
    QCOMPARE(r.steps, steps);
    // a, b, c, line feed in turn; the line feeds are left out here.
    QCOMPARE(r.output, QStringLiteral("abc").repeated(steps / 4) + QStringLiteral("abc").left(steps % 4));
}

void tst_Generator::sameSeedSameText()
{
    learnText(model_, *files_, QStringLiteral("吾輩は猫である。名前はまだ無い。\nどこで生れたかとんと見当がつかぬ。"));
    SeededRandom a(42), b(42), c(43);
    const QString first = Generate(model_, 2000, true, a).output;
    QCOMPARE(Generate(model_, 2000, true, b).output, first);
    // Needs a state that branches. At order 2 that is the key of 。 and line feed: ど follows it
    // inside the text, and a second line feed at its end.
    QVERIFY(Generate(model_, 2000, true, c).output != first);
}

// 1.0 must not occur, because floor(number * count) + 1 would then go one beyond the count.
// Rounding to float can turn a value just below 1 into 1, hence the many draws.
void tst_Generator::randomSourceRange()
{
    SeededRandom random(11);
    float lowest = 1, highest = 0;
    for (int i = 0; i < 100000; ++i) {
        const float r = random.next();
        QVERIFY(r >= 0.0f && r < 1.0f);
        lowest = std::min(lowest, r);
        highest = std::max(highest, r);
    }
    QVERIFY(lowest < 0.001f && highest > 0.999f);
}

QTEST_GUILESS_MAIN(tst_Generator)
#include "tst_generator.moc"
