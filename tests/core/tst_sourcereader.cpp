/*
 * Runs a source reader end to end and checks what it leaves in a counting model. Most tests build
 * bytes, learn them from a temporary file or a scripted device, then compare the outcome, the list
 * entries, the totals and the transition counts with worked values or with a second model that
 * learned equivalent input. A fresh state is set up before each test and data row, since counts
 * from several sources add up in one model. Tests that learn twice in the shared model to compare
 * two runs therefore reset it in between.
 */
#include "common/codepage.h"
#include "common/messages.h"
#include "model/modelstore.h"
#include "learn/sourcereader.h"

#include "support/failingdevice.h"
#include "support/fixtures.h"

#include <QBuffer>
#include <QDir>
#include <QRandomGenerator>
#include <QTest>

#include <limits>

#include <sched.h>

using Outcome = LearnResult::Outcome;

// Qt Test calls init() before each test function and, where a function has a _data partner, before
// each of its rows. A QCOMPARE or QVERIFY that fails returns from the function at once, so state
// that later tests depend on has to be restored before the checks or in init().
class tst_SourceReader : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    // Slots run in the order of their declaration here, so this one has to stay first: its thread
    // count must be taken before another test has learned anything long enough to start threads.
    void oneProcessorStartsNoThread();
    void learning_data();
    void learning();
    void previewOfLongLines();
    void progressPoints();
    void percentOfBlock();
    void cancelAtProgressPoint_data();
    void cancelAtProgressPoint();
    void limitOverrun_data();
    void limitOverrun();
    void countLimitStopsLikeOverrun();
    void outOfMemoryIsPassedOn();
    void sourcesAddUp();
    void clipboardSourceEntry();
    void openFailures_data();
    void openFailures();
    void openDeviceListedUnderItsName();
    void encodings_data();
    void encodings();
    void encodingJudgedFromFirst16Megabytes_data();
    void encodingJudgedFromFirst16Megabytes();
    void asciiPrefixLongerThanBuffer();
    void binaryFileLearnedAsCharacters();
    void millionCharacterLine();
    void readFailures_data();
    void readFailures();
    void stopBeforeWhatWasReadMeanwhile_data();
    void stopBeforeWhatWasReadMeanwhile();
    void previewOfLineStoppedWithinShortReads();
    void byteOrderMarkOverShortReads_data();
    void byteOrderMarkOverShortReads();
    void sequentialDeviceJudgedAhead_data();
    void sequentialDeviceJudgedAhead();
    void fileChangedWhileRead_data();
    void fileChangedWhileRead();
    void cancelAtLastProgressPoint();
    void quietPointsPassedOver_data();
    void quietPointsPassedOver();
    void hundredMegabytesStopAtALimit();
    void keptCharacters_data();
    void keptCharacters();
    void bytesOfNoCharacter_data();
    void bytesOfNoCharacter();

private:
    // Code page 932 is the default here so that a test meets the judgement of the encoding only if
    // it passes Auto.
    LearnResult learnBytes(const QByteArray &bytes, ProgressReporter *progress = nullptr,
                           SourceEncoding encoding = SourceEncoding::Cp932);

    ModelStore model_;
    // Replaced by init(), so files written for one row are not found by the next.
    std::unique_ptr<TempFiles> files_;
};

void tst_SourceReader::init()
{
    // Undoes the limit that outOfMemoryIsPassedOn() leaves behind; a row that ends early on a
    // failed check could not do so itself.
    model_.setAllocationLimit(-1);
    // A reset of the model leaves this switch as it is, and keptCharacters() turns it off in one
    // row, so it is set again here.
    model_.keptText().setKeeping(true);
    resetModel(model_);
    files_ = std::make_unique<TempFiles>();
}

LearnResult tst_SourceReader::learnBytes(const QByteArray &bytes, ProgressReporter *progress, SourceEncoding encoding)
{
    return LearnSource(model_, files_->write(QStringLiteral("source.txt"), bytes), progress, encoding);
}

namespace {

// On Linux /proc/self/task holds one directory per thread of the process, so counting the entries
// counts the threads, the main one included.
int threadsOfProcess()
{
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

} // namespace

// First of all: the learning thread, once started, stays for the process.
void tst_SourceReader::oneProcessorStartsNoThread()
{
    // 600,000 letters in lines of 60, long enough for the learning thread
    // and the counting thread: with the process on one processor, learning
    // starts neither, and learns what it learns on every processor, where
    // the threads are started (so that the count would see them).
    QRandomGenerator random(7);
    // The generator has a fixed seed, so the bytes are the same on each run and a difference
    // between the two models can be reproduced.
    QByteArray bytes;
    // A pass adds 60 letters, CR and LF, 62 bytes. The loop ends after 9,678 lines, at 600,036
    // bytes.
    while (bytes.size() < 600000) {
        for (int i = 0; i < 60; ++i)
            bytes += char('a' + random.bounded(26));
        bytes += "\r\n";
    }
    const QString path = files_->write(QStringLiteral("letters.txt"), bytes);
    cpu_set_t every;
    // Process id 0 means the calling thread. The set it may run on is kept so that it can be put
    // back below.
    QCOMPARE(sched_getaffinity(0, sizeof every, &every), 0);
    cpu_set_t one;
    CPU_ZERO(&one);
    // Takes the first processor that is allowed at present. Processor 0 may be outside the set, as
    // in a container, and asking for a processor that is not permitted makes sched_setaffinity
    // fail.
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &every)) {
            CPU_SET(cpu, &one);
            break;
        }
    }
    // Counted just before learning, so that threads the process has for other reasons do not
    // matter; the test compares counts and does not expect exactly one.
    const int before = threadsOfProcess();
    QCOMPARE(sched_setaffinity(0, sizeof one, &one), 0);
    const LearnResult r = LearnSource(model_, path, nullptr, SourceEncoding::Cp932);
    const int onOne = threadsOfProcess();
    // Put back before the results are checked: a failed check leaves the function, and the later
    // tests would then run on one processor. The threads were counted above, while the restriction
    // still held.
    QCOMPARE(sched_setaffinity(0, sizeof every, &every), 0);
    QCOMPARE(r.outcome, Outcome::Completed);
    QCOMPARE(onOne, before);

    // A second model rather than a reset of the first, since both results are needed side by side.
    ModelStore all;
    resetModel(all);
    const LearnResult a = LearnSource(all, path, nullptr, SourceEncoding::Cp932);
    // On a machine with a single processor no thread is expected in this run either, so the count
    // is checked only where there are more.
    if (CPU_COUNT(&every) > 1)
        QVERIFY(threadsOfProcess() > before);
    QCOMPARE(a.outcome, Outcome::Completed);
    QCOMPARE(model_.gTotal, all.gTotal);
    QCOMPARE(model_.keptText().all(), all.keptText().all());
    QCOMPARE(transitions(model_), transitions(all));
}

void tst_SourceReader::learning_data()
{
    // Counts are written as key>character=count, with (\n) for a line feed. At order 2, "ab"
    // starts from the key of two line feeds and counts a, b and the line feed that closes the
    // line: 3 characters in all. One more feed then leads from b(\n) back to the start key; it is
    // a counted transition but not part of the total. Order n needs n - 1 such feeds, so order 1
    // has none and order 3 has two.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("dim");
    QTest::addColumn<QStringList>("counted");
    QTest::addColumn<QString>("info");

    QTest::newRow("empty_file_flushes_once")
        << QByteArray() << 2 << QStringList{"(\\n)(\\n)>(\\n)=1"}
        << QStringLiteral("次数 =2　文字種類数 =1  状態数 =1  延べ文字数 =0");
    // Four states come from the keys (\n)(\n), (\n)a, ab and b(\n), and three kinds from the line
    // feed, a and b.
    QTest::newRow("ab_order_2")
        << QByteArray("ab") << 2
        << QStringList{"(\\n)(\\n)>a=1", "(\\n)a>b=1", "ab>(\\n)=1", "b(\\n)>(\\n)=1"}
        << QStringLiteral("次数 =2　文字種類数 =3  状態数 =4  延べ文字数 =3");
    QTest::newRow("ab_order_1_no_flush")
        << QByteArray("ab") << 1 << QStringList{"(\\n)>a=1", "a>b=1", "b>(\\n)=1"}
        << QStringLiteral("次数 =1　文字種類数 =3  状態数 =3  延べ文字数 =3");
    QTest::newRow("crlf_is_one_line_end")
        << QByteArray("a\r\nb") << 1 << QStringList{"(\\n)>a=1", "(\\n)>b=1", "a>(\\n)=1", "b>(\\n)=1"}
        << QStringLiteral("次数 =1　文字種類数 =3  状態数 =3  延べ文字数 =4");
    QTest::newRow("cr_alone_ends_a_line")
        << QByteArray("a\rb") << 1 << QStringList{"(\\n)>a=1", "(\\n)>b=1", "a>(\\n)=1", "b>(\\n)=1"}
        << QStringLiteral("次数 =1　文字種類数 =3  状態数 =3  延べ文字数 =4");
    QTest::newRow("blank_line_adds_a_line_feed")
        << QByteArray("a\n\nb") << 1
        << QStringList{"(\\n)>(\\n)=1", "(\\n)>a=1", "(\\n)>b=1", "a>(\\n)=1", "b>(\\n)=1"}
        << QStringLiteral("次数 =1　文字種類数 =3  状態数 =3  延べ文字数 =5");
    QTest::newRow("final_line_end_starts_no_line")
        << QByteArray("a\r\n") << 2 << QStringList{"(\\n)(\\n)>a=1", "(\\n)a>(\\n)=1", "a(\\n)>(\\n)=1"}
        << QStringLiteral("次数 =2　文字種類数 =2  状態数 =3  延べ文字数 =2");
    // The first CR is followed by another CR and so ends a line by itself; the second CR and the
    // LF form one line end. That makes a and two line feeds, 3 characters.
    QTest::newRow("cr_cr_lf_is_two_line_ends")
        << QByteArray("a\r\r\n") << 1 << QStringList{"(\\n)>(\\n)=1", "a>(\\n)=1", "(\\n)>a=1"}
        << QStringLiteral("次数 =1　文字種類数 =2  状態数 =2  延べ文字数 =3");
    // The key of Chr(1) and c matches across the end of the record of ab;
    // ab is then followed by c twice, once from that key and once from ab.
    QTest::newRow("chr1_key_matching_across_records")
        << QByteArray("ab\x01" "c\nabc\n") << 2
        << QStringList{"(\\n)(\\n)>a=1", "(\\n)a>b=2", "ab>\x01=1", "ab>c=2", "\x01" "c>(\\n)=1",
                       "c(\\n)>a=1", "c(\\n)>(\\n)=1", "bc>(\\n)=1"}
        << QStringLiteral("次数 =2　文字種類数 =5  状態数 =6  延べ文字数 =9");
    QTest::newRow("kana_order_3")
        << Cp932::encode(QStringLiteral("あい")) << 3
        << QStringList{"(\\n)(\\n)(\\n)>あ=1", "(\\n)(\\n)あ>い=1", "(\\n)あい>(\\n)=1", "あい(\\n)>(\\n)=1",
                       "い(\\n)(\\n)>(\\n)=1"}
        << QStringLiteral("次数 =3　文字種類数 =3  状態数 =5  延べ文字数 =3");
}

void tst_SourceReader::learning()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, dim);
    QFETCH(QStringList, counted);
    QFETCH(QString, info);
    // init() has set up the default order, so the model is set up again with the order of the row.
    resetModel(model_, dim);
    const LearnResult r = learnBytes(bytes);
    QCOMPARE(r.outcome, Outcome::Completed);
    QStringList actual = transitions(model_);
    // Both lists are sorted because the rows list the transitions without regard to the order in
    // which the model holds them.
    actual.sort();
    counted.sort();
    QCOMPARE(actual, counted);
    QCOMPARE(model_.infoText(), info);
    QCOMPARE(model_.gReadCount, 1);
    QVERIFY(r.firstEntry.startsWith(QStringLiteral(" 1. ")));
    QCOMPARE(model_.invariantViolation(), QString());
    // Every source ends back in the start state.
    QCOMPARE(model_.FindStatue(model_.startKey()), 1);
}

// The preview runs lines together without their line ends and stops at 80 characters. The first
// line fills 60 of them (59 x and the y), so 20 of the p are left.
void tst_SourceReader::previewOfLongLines()
{
    const QByteArray line = QByteArray(59, 'x') + "y\r\n";
    const LearnResult r = learnBytes(line + QByteArray(59, 'p') + "q\r\n" + line);
    QCOMPARE(r.secondEntry, QStringLiteral("　.....") + QString(59, u'x') + QStringLiteral("y") + QString(20, u'p'));
}

void tst_SourceReader::progressPoints()
{
    // 100 lines of 99 bytes and LF: 10,000 bytes.
    QByteArray bytes;
    // The letter changes from line to line so that no count comes near its limit and the run goes
    // through to the last progress point.
    for (int i = 0; i < 100; ++i)
        bytes += QByteArray(99, char('a' + i % 26)) + '\n';
    RecordingProgress progress;
    learnBytes(bytes, &progress);

    // Progress is looked at after a line, by the 128-byte block its end falls in, and reported
    // where that block leaves 1 when divided by 5. The line ending at 200 is in block 1 and gives
    // 12800 / 10000 = 1 percent; the next point is the line ending at 800, in block 6, with 76800
    // / 10000 = 7.
    QList<int> expected;
    for (qint64 end = 100; end <= 10000; end += 100) {
        if ((end / 128) % 5 == 1)
            expected << int(end / 128 * 12800 / 10000);
    }
    QCOMPARE(progress.startedCalls, 1);
    QCOMPARE(progress.percents, expected);
    // Two values written out by hand, so that the formula in the loop above is not the sole
    // measure.
    QCOMPARE(progress.percents.mid(0, 2), (QList<int>{1, 7}));
    QCOMPARE(progress.processCalls, int(expected.size()));
}

// The position is rounded down to a whole block of 128 bytes before the percentage is taken. 768
// is block 6 and gives 7.68, cut to 7. 767 is still block 5 and gives 6.4, cut to 6, although 767
// of 10000 taken directly would give 7.
void tst_SourceReader::percentOfBlock()
{
    QCOMPARE(learnPercent(768, 10000), 7);
    QCOMPARE(learnPercent(767, 10000), 6);
    // An empty source has a size of zero; the result must be 0 and not a division by zero.
    QCOMPARE(learnPercent(0, 0), 0);
    // Far into a large file the product passes 32 bits and still divides.
    QCOMPARE(learnPercent(qint64(100) << 20, qint64(100) << 20), 100);
}

void tst_SourceReader::cancelAtProgressPoint_data()
{
    // Learning can be cancelled in two ways, by the model's gCancel flag or by the reporter's own
    // answer. Both have to end in the same state.
    QTest::addColumn<bool>("throughReporter");
    QTest::newRow("cancel_sets_gcancel") << false;
    QTest::newRow("reporter_asks_to_cancel") << true;
}

void tst_SourceReader::cancelAtProgressPoint()
{
    QFETCH(bool, throughReporter);
    QByteArray bytes;
    for (int i = 0; i < 100; ++i)
        bytes += QByteArray(99, 'a') + '\n';
    RecordingProgress progress;
    if (throughReporter) {
        progress.cancelFrom = 1;
    } else {
        // The action runs inside the reporter at the first point, so the flag changes in the
        // middle of learning, as it would from a button.
        progress.actAt = 1;
        progress.action = [this] { model_.gCancel = true; };
    }
    const LearnResult r = learnBytes(bytes, &progress);

    QCOMPARE(r.outcome, Outcome::Cancelled);
    // A cancelled source still counts as learned: it is numbered, and its lines up to the stop
    // stay in the model.
    QVERIFY(r.recorded());
    QCOMPARE(model_.gReadCount, 1);
    // The first progress point follows the second line.
    QCOMPARE(model_.gTotal, qint64(200));
    // Flushed: the key is back at the start state, and every reachable
    // state has a successor.
    QCOMPARE(model_.gTrans(model_.FindStatue(QStringLiteral("a\n")), 1), 1);
}

void tst_SourceReader::limitOverrun_data()
{
    // With a limit of 10 it is the eleventh entry that stops learning, and that entry remains in
    // its list, which is why the texts below show 11. The total stays 0 in both rows because a
    // line is added to it when the line is complete, and the first line is not.
    QTest::addColumn<int>("statueMax");
    QTest::addColumn<int>("stringMax");
    QTest::addColumn<QString>("info");
    // "abcdefghijkl": start, \na, ab, bc, ... the eleventh state is "ij".
    // The state "ij" is added, then the character k, then the count overruns.
    QTest::newRow("states_limit_10") << 10 << 1200
                                     << QStringLiteral("次数 =2　文字種類数 =12  状態数 =11  延べ文字数 =0");
    // The eleventh kind is j, which follows the tenth state "hi".
    QTest::newRow("kinds_limit_10") << 10000 << 10
                                    << QStringLiteral("次数 =2　文字種類数 =11  状態数 =10  延べ文字数 =0");
}

void tst_SourceReader::limitOverrun()
{
    QFETCH(int, statueMax);
    QFETCH(int, stringMax);
    QFETCH(QString, info);
    resetModel(model_, 2, statueMax, stringMax);
    // The second line must not show up anywhere: not in the counts and not in the preview, which
    // ends with the line in progress.
    const LearnResult r = learnBytes("abcdefghijkl\r\nsecond line");
    QCOMPARE(r.outcome, Outcome::LimitOverrun);
    QVERIFY(r.recorded());
    QCOMPARE(model_.infoText(), info);
    QCOMPARE(r.firstEntry.left(4), QStringLiteral(" 1. "));
    // The preview holds the line in progress.
    QCOMPARE(r.secondEntry, QStringLiteral("　.....abcdefghijkl"));
    // What overran stays in its list without counts.
    QCOMPARE(model_.gStaCount(11), 0);
    QCOMPARE(model_.invariantViolation(), QString());
}

void tst_SourceReader::countLimitStopsLikeOverrun()
{
    resetModel(model_, 1);
    // At order 1 the state a is counted once with b from the first line. The second line then adds
    // a followed by a until the state stands at 32767, which takes 32,766 times. The 40,000
    // letters are more than enough to get there.
    const LearnResult r = learnBytes("ab\n" + QByteArray(40000, 'a'));
    QCOMPARE(r.outcome, Outcome::CountLimit);
    QVERIFY(r.recorded());
    QCOMPARE(model_.gReadCount, 1);
    const int a = model_.FindStatue(QStringLiteral("a"));
    QCOMPARE(model_.gStaCount(a), 32767);
    QCOMPARE(model_.gTrans(a, model_.FindString(u'a')), 32766);
    QCOMPARE(model_.invariantViolation(), QString());
    // The unfinished line is not added to the total.
    QCOMPARE(model_.gTotal, qint64(3));
}

void tst_SourceReader::outOfMemoryIsPassedOn()
{
    // A first source gives the model something to lose; the failure then has to leave it in place.
    learnBytes("ab");
    // Room for what is counted now and two cells more.
    model_.setAllocationLimit(model_.cellBytes() + 2 * ModelStore::kBytesPerCell);
    // Taken before the failing source, to look each of these transitions up afterwards.
    const QStringList before = transitions(model_);
    // Starts like the source before, so its first characters raise counts that exist already, and
    // then needs new cells for x, y and z.
    const LearnResult r = learnBytes("abxyz");
    QCOMPARE(r.outcome, Outcome::Failed);
    QCOMPARE(r.failure, Messages::kOutOfMemory);
    QVERIFY(!r.recorded());
    QCOMPARE(model_.gReadCount, 1);
    // A source that is not numbered keeps no characters.
    QCOMPARE(model_.keptText().sourceCount(), 1);
    QCOMPARE(model_.keptText().all(), QStringLiteral("ab\n"));
    // Nothing learned before is lost.
    for (const QString &t : before) {
        // The count is cut off, "(\n)a>b=1" becoming "(\n)a>b", because the failed source may have
        // raised it before memory ran out. The test asks that the transition is still there, not
        // that its count is unchanged.
        const QString key = t.section(QLatin1Char('='), 0, 0);
        QVERIFY2(transitions(model_).join(QLatin1Char(' ')).contains(key), qPrintable(t));
    }
    QCOMPARE(model_.invariantViolation(), QString());
}

void tst_SourceReader::sourcesAddUp()
{
    learnBytes("ab");
    const QStringList once = transitions(model_);
    const LearnResult second = learnBytes("ab");
    QCOMPARE(second.firstEntry.left(4), QStringLiteral(" 2. "));
    QStringList doubled;
    // In "ab" each transition occurs once, so replacing the last digit by 2 gives the doubled
    // count. This works as long as the counts have a single digit.
    for (const QString &t : once)
        doubled << t.left(t.size() - 1) + QStringLiteral("2");
    // Compared without sorting: the same text brings no new state or character, so the order of
    // the list has to stay as well.
    QCOMPARE(transitions(model_), doubled);
    QCOMPARE(model_.gTotal, qint64(6));
}

void tst_SourceReader::clipboardSourceEntry()
{
    // The flag holds for one source. It makes the entry name the clipboard instead of the path and
    // is cleared by the reading, so the next source is listed under its path again, as number 2.
    model_.gClipRead = true;
    const LearnResult r = learnBytes("x\r\n");
    QCOMPARE(r.firstEntry, QStringLiteral(" 1. <ｸﾘｯﾌﾟﾎﾞｰﾄﾞから>"));
    QVERIFY(!model_.gClipRead);
    const LearnResult file = learnBytes("x");
    QCOMPARE(file.firstEntry, QStringLiteral(" 2. ") + files_->path(QStringLiteral("source.txt")));
}

void tst_SourceReader::openFailures_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("missing_file") << QStringLiteral("missing.txt");
    QTest::newRow("folder") << QStringLiteral("folder");
    QTest::newRow("empty_path") << QString();
}

void tst_SourceReader::openFailures()
{
    QFETCH(QString, name);
    learnBytes("ab");
    // An empty name gives the temporary directory itself; the folder row then tries to read this
    // subdirectory as a file.
    QDir(files_->path(QString())).mkdir(QStringLiteral("folder"));
    const QStringList before = transitions(model_);
    // The empty row passes an empty string straight through, because files_->path() would turn it
    // into the path of the temporary directory.
    const LearnResult r = LearnSource(model_, name.isEmpty() ? QString() : files_->path(name));
    QCOMPARE(r.outcome, Outcome::OpenFailed);
    QVERIFY(!r.recorded());
    QCOMPARE(model_.gReadCount, 1);
    QCOMPARE(transitions(model_), before);
}

void tst_SourceReader::openDeviceListedUnderItsName()
{
    QByteArray bytes = Cp932::encode(QStringLiteral("あいう\r\nえお"));
    QBuffer buffer(&bytes);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    // No encoding is passed, so this also runs with the default of LearnSource, while the file
    // below asks for Auto by name. The two have to agree.
    const LearnResult fromDevice = LearnSource(model_, buffer, QStringLiteral("-"));
    QCOMPARE(fromDevice.outcome, Outcome::Completed);
    QCOMPARE(fromDevice.firstEntry, QStringLiteral(" 1. -"));
    QCOMPARE(fromDevice.secondEntry, QStringLiteral("　.....あいうえお"));
    const QString viaDevice = model_.infoText();

    // Without the reset the file would be added to what the device taught, and the two info texts
    // could not be equal.
    resetModel(model_);
    const LearnResult fromFile = learnBytes(bytes, nullptr, SourceEncoding::Auto);
    QCOMPARE(fromFile.secondEntry, fromDevice.secondEntry);
    QCOMPARE(model_.infoText(), viaDevice);
}

void tst_SourceReader::encodings_data()
{
    // The kinds are listed in the order in which they first occur. The line feed leads because the
    // model starts with it. The encodings travel as int and are cast back in the test.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("encoding");
    QTest::addColumn<QString>("kinds");
    QTest::addColumn<int>("detected");
    const int autoDetect = int(SourceEncoding::Auto);
    const int utf8 = int(SourceEncoding::Utf8);
    const int cp932 = int(SourceEncoding::Cp932);
    QTest::newRow("utf8_with_bom") << QByteArray("\xEF\xBB\xBF" "あい") << autoDetect << QStringLiteral("\nあい") << utf8;
    QTest::newRow("utf8_without_bom") << QByteArray("aあ\r\nい") << autoDetect << QStringLiteral("\naあい") << utf8;
    // 0x82 can only continue a character in UTF-8, not begin one, so these bytes cannot be UTF-8.
    // In code page 932 they are two characters of two bytes.
    QTest::newRow("cp932") << QByteArray("\x82\xa0\x82\xa2") << autoDetect << QStringLiteral("\nあい") << cp932;
    // Plain ASCII reads the same either way; the result then names code page 932.
    QTest::newRow("ascii_reads_as_cp932") << QByteArray("ab") << autoDetect << QStringLiteral("\nab") << cp932;
    // The first three bytes alone would be a valid UTF-8 character, but 0xFF occurs nowhere in
    // UTF-8. The whole is therefore read as code page 932, where 0xE3 0x81 is one character and
    // what follows cannot be read.
    QTest::newRow("invalid_utf8_is_cp932") << QByteArray("\xE3\x81\x82\xff") << autoDetect
                                           << QStringLiteral("\n縺\uFFFD") << cp932;
    QTest::newRow("forced_utf8_replaces_bad_bytes") << QByteArray("a\xffz") << utf8 << QStringLiteral("\na\uFFFDz")
                                                    << utf8;
    // The lengths are given explicitly because both literals hold a NUL, at which they would
    // otherwise end.
    QTest::newRow("nul_and_chr1_are_characters") << QByteArray("a\0\x01", 3) << cp932
                                                 << QString::fromUtf16(u"\na\0\x01", 4) << cp932;
}

void tst_SourceReader::encodings()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, encoding);
    QFETCH(QString, kinds);
    QFETCH(int, detected);
    const LearnResult r = learnBytes(bytes, nullptr, SourceEncoding(encoding));
    QCOMPARE(int(r.encoding), detected);
    QCOMPARE(model_.gStringList(), kinds);
}

void tst_SourceReader::encodingJudgedFromFirst16Megabytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("detected");
    // A line has seven characters of three bytes, CR and LF, 23 bytes in all. 302000 / 23 gives
    // 13,130 lines, or 301,990 bytes.
    const QByteArray utf8Lines = QByteArray("いろはにほへと\r\n").repeated(302000 / 23);
    const qsizetype reach = qsizetype(16) << 20;
    // One repetition more than fits makes this 16,777,218 bytes, two over the reach, so that the
    // rows below can cut it to an exact length.
    const QByteArray ascii = QByteArray("ab\n").repeated(reach / 3 + 1);
    // UTF-8 is decided by its first characters; what follows is not judged.
    QTest::newRow("utf8_decided_before_a_late_cp932_pair")
        << utf8Lines + QByteArray("\x82\xa0\r\n") << int(SourceEncoding::Utf8);
    // The leading character has 3 bytes, so 3 + (reach - 5) + 2 is exactly the reach and the pair
    // is just inside it. A single UTF-8 character at the start does not settle the matter yet.
    QTest::newRow("cp932_pair_at_the_last_bytes_of_16_mb")
        << QByteArray("あ") + ascii.left(reach - 5) + QByteArray("\x82\xa0") << int(SourceEncoding::Cp932);
    // Two more bytes of ASCII than in the row above move the pair to the first bytes after the
    // reach, where it has no effect.
    QTest::newRow("cp932_pair_beyond_16_mb_is_not_judged")
        << QByteArray("あ") + ascii.left(reach - 3) + QByteArray("\x82\xa0") << int(SourceEncoding::Utf8);
    // The second character starts at the last byte of the reach, 3 + (reach - 4) being reach - 1.
    // Its other two bytes lie beyond, and a character cut off in this way must not count as
    // invalid UTF-8.
    QTest::newRow("utf8_cut_off_by_the_reach")
        << QByteArray("あ") + ascii.left(reach - 4) + QByteArray("あ") + QByteArray("\x82\xa0") << int(SourceEncoding::Utf8);
    // ASCII fills the reach completely, so the file is judged like one that holds nothing else.
    QTest::newRow("first_non_ascii_beyond_16_mb")
        << ascii.left(reach) + QByteArray("あ") << int(SourceEncoding::Cp932);
}

void tst_SourceReader::encodingJudgedFromFirst16Megabytes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, detected);
    resetModel(model_, 1);
    const LearnResult r = learnBytes(bytes, nullptr, SourceEncoding::Auto);
    QCOMPARE(int(r.encoding), detected);
    // Completion is not asked for: in the rows filled with "ab" lines a count reaches 32767 long
    // before the end. The encoding has to follow from the full reach even so.
    QVERIFY(r.recorded());
}

void tst_SourceReader::asciiPrefixLongerThanBuffer()
{
    // Random letters at order 1, so that no count comes near its limit.
    QRandomGenerator rng(3);
    const QByteArray letters("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    QByteArray bytes;
    // Each 61st byte is a line feed, which gives lines of 60 letters. With 62 letters to choose
    // from, one occurs about 11,400 times in 700 KB, well under 32767.
    while (bytes.size() < 700 * 1024)
        bytes += (bytes.size() % 61 == 60) ? '\n' : letters.at(rng.bounded(int(letters.size())));
    // The two characters at the very end are the sole evidence for UTF-8, behind 700 KB of ASCII
    // that fits both encodings.
    bytes += "最後";
    resetModel(model_, 1);
    const LearnResult r = learnBytes(bytes, nullptr, SourceEncoding::Auto);
    QCOMPARE(r.encoding, SourceEncoding::Utf8);
    QVERIFY(model_.gStringList().endsWith(QStringLiteral("最後")));
    QCOMPARE(r.outcome, Outcome::Completed);
}

void tst_SourceReader::binaryFileLearnedAsCharacters()
{
    QRandomGenerator rng(7);
    QByteArray bytes(300000, Qt::Uninitialized);
    for (char &b : bytes)
        b = char(rng.bounded(256));
    // Random bytes may run into one of the limits or reach the end. Either is fine here; what
    // matters is that the source is recorded and the model stays consistent.
    resetModel(model_, 3, 32767, 32767);
    const LearnResult r = learnBytes(bytes, nullptr, SourceEncoding::Auto);
    QVERIFY(r.recorded());
    QCOMPARE(model_.invariantViolation(), QString());
}

void tst_SourceReader::millionCharacterLine()
{
    // 94 printable characters in turn: every state occurs about 10,600 times.
    QByteArray bytes(1000000, Qt::Uninitialized);
    // Runs through the characters 0x21 to 0x7E. A million is 10,638 full rounds and 28 characters
    // more, so the pair at the start of a round occurs 10,639 times, the figure checked below. The
    // total is one above a million for the closing line feed.
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(0x21 + i % 94);
    resetModel(model_, 2);
    const LearnResult r = learnBytes(bytes);
    QCOMPARE(r.outcome, Outcome::Completed);
    QCOMPARE(model_.gTotal, qint64(1000001));
    QCOMPARE(model_.gStaCount(model_.FindStatue(QStringLiteral("!\""))), 10639);
    QCOMPARE(model_.invariantViolation(), QString());
}

void tst_SourceReader::readFailures_data()
{
    // Read errors and an early end differ in what is kept: after an error the source is not
    // numbered, after an early end it is. In both cases the lines learned before the failure
    // remain in the model.
    QTest::addColumn<int>("failure");
    QTest::addColumn<int>("failAt");
    QTest::addColumn<bool>("sequential");
    QTest::addColumn<int>("encoding");
    const int readError = int(FailingDevice::Failure::ReadError);
    const int endOfFile = int(FailingDevice::Failure::EndOfFile);
    const int cp932 = int(SourceEncoding::Cp932);
    const int judged = int(SourceEncoding::Auto);
    QTest::newRow("read_error_at_first_read") << readError << 1 << false << judged;
    QTest::newRow("read_error_after_some_lines") << readError << 3 << false << cp932;
    QTest::newRow("read_error_after_some_lines_sequential") << readError << 3 << true << cp932;
    QTest::newRow("read_error_while_judging_the_encoding") << readError << 3 << false << judged;
    QTest::newRow("end_of_file_too_early") << endOfFile << 3 << false << cp932;
    QTest::newRow("end_of_file_too_early_sequential") << endOfFile << 3 << true << cp932;
}

void tst_SourceReader::readFailures()
{
    QFETCH(int, failure);
    QFETCH(int, failAt);
    QFETCH(bool, sequential);
    QFETCH(int, encoding);
    // 200 lines of 32 bytes, read 2048 bytes at a time; read `failAt` and
    // every later one fails.
    QByteArray bytes;
    // 5 letters and spaces, 4 digits, 22 dots and a line feed make 32 bytes, so a read of 2048
    // bytes holds exactly 64 lines. When the third read fails, 128 lines at most have arrived.
    for (int i = 0; i < 200; ++i)
        bytes += QByteArray("line ") + QByteArray::number(1000 + i) + QByteArray(22, '.') + '\n';
    constexpr qint64 kLineBytes = 32;
    FailingDevice device(bytes, failAt, FailingDevice::Failure(failure), 2048, sequential);
    const QString name = QStringLiteral("device.txt");
    const LearnResult r = LearnSource(model_, device, name, nullptr, SourceEncoding(encoding));
    // Judging the encoding reads from the device as well, so an exact number of reads is asked for
    // only where the encoding is given.
    if (SourceEncoding(encoding) == SourceEncoding::Cp932)
        QCOMPARE(device.reads(), failAt); // no read after the failed one
    QVERIFY(!device.isOpen());

    if (failure == int(FailingDevice::Failure::ReadError)) {
        QCOMPARE(r.outcome, Outcome::Failed);
        QCOMPARE(r.failure, Messages::kReadError + QStringLiteral("(") + QLatin1String(FailingDevice::kErrorText)
                                + QStringLiteral(")"));
        QVERIFY(!r.recorded());
        QCOMPARE(model_.gReadCount, 0);
        QVERIFY(r.firstEntry.isEmpty());
    } else {
        QCOMPARE(r.outcome, Outcome::EndOfFile);
        QVERIFY(r.recorded());
        QCOMPARE(model_.gReadCount, 1);
        QCOMPARE(r.firstEntry, QStringLiteral(" 1. device.txt"));
        // The preview: the first lines run together, 80 characters shown.
        QCOMPARE(r.secondEntry, QStringLiteral("　.....") + QString::fromLatin1(bytes).remove(u'\n').left(80));
    }
    // With the very first read failing there are no lines to compare, and the checks below need at
    // least one.
    if (failAt == 1) {
        QCOMPARE(model_.gTotal, qint64(0));
        return;
    }
    // Whole lines were learned, as far as the reads went.
    QVERIFY(model_.gTotal > 0 && model_.gTotal < bytes.size());
    // Each byte of this input is one counted character, the line feed included. The total is
    // therefore also a byte position, here a multiple of the line length, and can be used below to
    // cut the input.
    QCOMPARE(model_.gTotal % kLineBytes, 0);
    QCOMPARE(model_.invariantViolation(), QString());

    // What stays is what those lines teach, without the final line feed
    // that a complete reading adds (from "." and a line feed).
    ModelStore whole;
    resetModel(whole);
    LearnSource(whole, files_->write(QStringLiteral("lines.txt"), bytes.left(model_.gTotal)), nullptr,
                SourceEncoding::Cp932);
    // Takes the transitions of the model away from those of the complete reading one at a time. A
    // count that differs fails at once, and what is left over is what the interrupted reading did
    // not add.
    QStringList missing = transitions(whole);
    for (const QString &t : transitions(model_))
        QVERIFY2(missing.removeOne(t), qPrintable(t));
    QCOMPARE(missing, QStringList{QStringLiteral(".(\\n)>(\\n)=1")});
}

void tst_SourceReader::stopBeforeWhatWasReadMeanwhile_data()
{
    QTest::addColumn<int>("failAt");
    // 0 stands for a device without a failure; the test turns it into a read number that is not
    // reached.
    QTest::newRow("nul_unreadable_byte_and_utf8_read_meanwhile") << 0;
    QTest::newRow("read_error_meanwhile") << 66;
}

void tst_SourceReader::stopBeforeWhatWasReadMeanwhile()
{
    QFETCH(int, failAt);
    // At order 1 the 32,768th line's "a" is refused (the line feed's state
    // is counted 32767 times), in the second 65,536 characters, which are
    // learned together while the reading goes on. Nothing read after them
    // may count: not the NUL, the byte that code page 932 cannot read and
    // the UTF-8 that the judge would go by, nor a read error 2048 bytes a
    // read later (read 66).
    QByteArray lines;
    for (int i = 0; i < 44000; ++i)
        lines += "ab\n";
    // The lines take 132,000 bytes, so the odd bytes lie within the 65th read, which covers
    // 131,072 to 133,119. Read 66 is the first after them. The length of 6 is given because the
    // literal begins with a NUL.
    const QByteArray bytes = lines + QByteArray("\0\xff\xe3\x81\x82\n", 6) + lines;
    resetModel(model_, 1);
    FailingDevice device(bytes, failAt > 0 ? failAt : std::numeric_limits<int>::max(),
                         FailingDevice::Failure::ReadError, 2048);
    const LearnResult r = LearnSource(model_, device, QStringLiteral("device.txt"), nullptr, SourceEncoding::Auto);

    // Learns the same lines from a file with nothing after them. It stops at the same limit, so it
    // shows what the device run may contain.
    ModelStore alone;
    resetModel(alone, 1);
    const LearnResult a = LearnSource(alone, files_->write(QStringLiteral("lines.txt"), lines), nullptr,
                                      SourceEncoding::Auto);
    QCOMPARE(a.outcome, Outcome::CountLimit);
    QCOMPARE(r.outcome, a.outcome);
    QCOMPARE(r.secondEntry, a.secondEntry);
    // The UTF-8 bytes lie behind the point of the stop; the lines before it are plain ASCII.
    QCOMPARE(r.encoding, SourceEncoding::Cp932);
    QCOMPARE(r.heldNul, false);
    QCOMPARE(r.replacedBytes, qint64(0));
    QCOMPARE(model_.gTotal, alone.gTotal);
    QCOMPARE(model_.keptText().all(), alone.keptText().all());
    QCOMPARE(transitions(model_), transitions(alone));
    QCOMPARE(model_.invariantViolation(), QString());
}

void tst_SourceReader::previewOfLineStoppedWithinShortReads()
{
    // One byte a read, as a pipe may give: the states limit stops learning
    // within the first line, and the preview still holds the whole line.
    resetModel(model_, 2, 10, 1200);
    MemoryDevice device(QByteArray("abcdefghijkl\r\nsecond line"), 1, true);
    const LearnResult r = LearnSource(model_, device, QStringLiteral("pipe"), nullptr, SourceEncoding::Cp932);
    QCOMPARE(r.outcome, Outcome::LimitOverrun);
    // Counting stops at k, yet l, which comes with a later read, belongs to the line and has to be
    // shown. The line after it must not be.
    QCOMPARE(r.secondEntry, QStringLiteral("　.....abcdefghijkl"));
}

void tst_SourceReader::byteOrderMarkOverShortReads_data()
{
    QTest::addColumn<int>("encoding");
    QTest::newRow("judged") << int(SourceEncoding::Auto);
    QTest::newRow("utf8_asked_for") << int(SourceEncoding::Utf8);
}

void tst_SourceReader::byteOrderMarkOverShortReads()
{
    QFETCH(int, encoding);
    // The literal is in two parts because a and b are hexadecimal digits and would be taken into
    // the last escape. At one byte a read, the mark is spread over three reads and has to be put
    // together before it can be recognised.
    MemoryDevice device(QByteArray("\xEF\xBB\xBF" "ab"), 1, true);
    const LearnResult r = LearnSource(model_, device, QStringLiteral("pipe"), nullptr, SourceEncoding(encoding));
    QCOMPARE(r.encoding, SourceEncoding::Utf8);
    // The mark itself must not become a character of the model.
    QCOMPARE(model_.gStringList(), QStringLiteral("\nab"));
    QCOMPARE(r.secondEntry, QStringLiteral("　.....ab"));
}

void tst_SourceReader::sequentialDeviceJudgedAhead_data()
{
    QTest::addColumn<QByteArray>("tail");
    QTest::addColumn<int>("detected");
    QTest::addColumn<QString>("lastKinds");
    // 15,000 bytes of ASCII at 1000 a read put the deciding characters into the 16th read.
    QTest::newRow("utf8_after_many_reads") << QByteArray("あい") << int(SourceEncoding::Utf8) << QStringLiteral("あい");
    QTest::newRow("cp932_after_many_reads") << QByteArray("\x82\xa0") << int(SourceEncoding::Cp932)
                                            << QStringLiteral("bあ");
}

void tst_SourceReader::sequentialDeviceJudgedAhead()
{
    QFETCH(QByteArray, tail);
    QFETCH(int, detected);
    QFETCH(QString, lastKinds);
    // A sequential device cannot be read twice: what the judgement reads
    // ahead is learned all the same.
    const QByteArray bytes = QByteArray("ab\n").repeated(5000) + tail;
    MemoryDevice device(bytes, 1000, true);
    resetModel(model_, 1);
    const LearnResult r = LearnSource(model_, device, QStringLiteral("pipe"), nullptr, SourceEncoding::Auto);
    QCOMPARE(int(r.encoding), detected);
    QCOMPARE(r.outcome, Outcome::Completed);
    QVERIFY(model_.gStringList().endsWith(lastKinds));
    // 15,000 characters from the lines, one closing line feed, and the tail. The UTF-8 tail has
    // two characters, giving 15,003. The other has one, since the b in its expected kinds comes
    // from the lines, giving 15,002.
    QCOMPARE(model_.gTotal, qint64(5000 * 3 + 1 + lastKinds.size() - (detected == int(SourceEncoding::Cp932) ? 1 : 0)));
}

void tst_SourceReader::fileChangedWhileRead_data()
{
    QTest::addColumn<bool>("truncate");
    QTest::newRow("deleted_still_read_to_the_end") << false;
    QTest::newRow("truncated_ends_early") << true;
}

void tst_SourceReader::fileChangedWhileRead()
{
    QFETCH(bool, truncate);
    // Random letters at order 1, so that no count comes near its limit.
    QRandomGenerator rng(5);
    const QByteArray letters("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    QByteArray bytes;
    // A letter occurs about 16,600 times here, about half of what a count can hold, so no limit
    // ends the run before the file does.
    while (bytes.size() < 1024 * 1024)
        bytes += (bytes.size() % 61 == 60) ? '\n' : letters.at(rng.bounded(int(letters.size())));
    bytes += '\n';
    resetModel(model_, 1);
    const QString path = files_->write(QStringLiteral("changing.txt"), bytes);
    RecordingProgress progress;
    progress.actAt = 1;
    // Changes the file at the first progress point, while the reader has it open. On Unix a
    // removed file can still be read through an open handle, so that run sees each byte. After
    // truncation there is no more than what had been read already, which the test expects to be
    // under half.
    progress.action = [&] { truncate ? QFile::resize(path, 0) : QFile::remove(path); };
    const LearnResult r = LearnSource(model_, path, &progress);

    QVERIFY(r.recorded());
    QCOMPARE(model_.gReadCount, 1);
    QCOMPARE(model_.invariantViolation(), QString());
    // Every byte is a character or a line end here.
    if (truncate)
        QVERIFY(model_.gTotal < bytes.size() / 2);
    else
        QCOMPARE(model_.gTotal, qint64(bytes.size()));
}

void tst_SourceReader::cancelAtLastProgressPoint()
{
    // 10 lines of 127 bytes and LF: the last line ends at 1280, block 10;
    // the last progress point is the line ending at 768, block 6.
    QByteArray bytes;
    for (int i = 0; i < 10; ++i)
        bytes += QByteArray(127, char('a' + i)) + '\n';
    RecordingProgress progress;
    // An uninterrupted run counts the points first, so that the second run can cancel at the last
    // of them without a number fixed here.
    learnBytes(bytes, &progress);
    const int points = progress.processCalls;
    QVERIFY(points > 0);

    resetModel(model_);
    RecordingProgress cancelling;
    cancelling.actAt = points;
    cancelling.action = [this] { model_.gCancel = true; };
    const LearnResult r = learnBytes(bytes, &cancelling);
    QCOMPARE(r.outcome, Outcome::Cancelled);
    // Six complete lines up to the point at 768. The remaining four are not learned although no
    // further point follows them.
    QCOMPARE(model_.gTotal, qint64(6 * 128));
    QCOMPARE(model_.gReadCount, 1);
    QCOMPARE(model_.invariantViolation(), QString());
}

void tst_SourceReader::quietPointsPassedOver_data()
{
    // The reporter may ask for a number of points to be passed over after one it has heard. That
    // must change how often it is called and nothing about what is learned or where learning
    // stops.
    QTest::addColumn<int>("quiet");
    QTest::addColumn<int>("cancelFrom");
    QTest::addColumn<bool>("limitLine");
    QTest::addColumn<Outcome>("outcome");

    // 60 lines of 100 bytes have 11 progress points.
    QTest::newRow("cancel_at_first_point") << 3 << 1 << false << Outcome::Cancelled;
    QTest::newRow("cancel_after_one_quiet_point") << 1 << 2 << false << Outcome::Cancelled;
    QTest::newRow("cancel_after_quiet_stretches") << 2 << 3 << false << Outcome::Cancelled;
    QTest::newRow("all_quiet_after_the_first") << 1000 << 2 << false << Outcome::Completed;
    // A limit reached among the points passed over (in the line before the
    // sixth) stops learning where it is reached, though a cancel is asked
    // at the next point heard, the eighth.
    QTest::newRow("limit_among_quiet_points_before_cancel") << 6 << 2 << true << Outcome::LimitOverrun;
}

void tst_SourceReader::quietPointsPassedOver()
{
    QFETCH(int, quiet);
    QFETCH(int, cancelFrom);
    QFETCH(bool, limitLine);
    QFETCH(Outcome, outcome);
    // Lines of 99 bytes and LF; with `limitLine` the 31st brings more
    // states than the limit of 10.
    QByteArray bytes;
    // Lines of a alone make four states: the start, (\n)a, aa and a(\n). The odd line adds ab to
    // gh, seven more, so gh is the eleventh and exceeds the limit of 10.
    for (int i = 0; i < 60; ++i)
        bytes += (limitLine && i == 30 ? QByteArray("abcdefghijkl") : QByteArray(99, 'a')) + '\n';
    const int statueMax = limitLine ? 10 : 10000;

    // Every point heard: the cancel comes at the point that the quiet run
    // hears as its cancelFrom-th, or, past the last point, never.
    resetModel(model_, 2, statueMax);
    RecordingProgress every;
    // Point 1 is heard, then each (quiet + 1)-th after it. With 2 quiet points the third one heard
    // is (3 - 1) * 3 + 1 = point 7, so the reference run cancels at 7. In the row with the limit
    // line the reference is given no point to cancel at, as the limit ends it.
    every.cancelFrom = limitLine ? 0 : (cancelFrom - 1) * (quiet + 1) + 1;
    const LearnResult expected = learnBytes(bytes, &every);
    // Copied out now, because the second run uses the same model after a reset.
    const QStringList expectedTransitions = transitions(model_);
    const qint64 expectedTotal = model_.gTotal;
    const QString expectedKept = model_.keptText().all();

    resetModel(model_, 2, statueMax);
    RecordingProgress passing;
    passing.quiet = quiet;
    passing.cancelFrom = cancelFrom;
    const LearnResult r = learnBytes(bytes, &passing);
    QCOMPARE(r.outcome, expected.outcome);
    QCOMPARE(r.outcome, outcome);
    QCOMPARE(model_.gTotal, expectedTotal);
    QCOMPARE(transitions(model_), expectedTransitions);
    QCOMPARE(model_.keptText().all(), expectedKept);
    QCOMPARE(r.secondEntry, expected.secondEntry);
    // The points heard are every (quiet + 1)-th, with their percentages.
    QList<int> heard;
    for (qsizetype i = 0; i < every.percents.size(); i += quiet + 1)
        heard << every.percents.at(i);
    // The quiet run may stop before the end, so the expected list is cut to the number of calls it
    // made.
    QCOMPARE(passing.percents, heard.mid(0, passing.processCalls));
    QCOMPARE(passing.percents.size(), passing.processCalls);
}

void tst_SourceReader::hundredMegabytesStopAtALimit()
{
    // 100 MB of numbered lines: learning stops when the state "li" has
    // occurred 32767 times, long before the end.
    const QString path = files_->path(QStringLiteral("large.txt"));
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QByteArray block;
        // The numbers go up within one block of about 1 MB, and the file repeats that block 100
        // times.
        for (int i = 0; block.size() < (1 << 20); ++i)
            block += "line " + QByteArray::number(i) + '\n';
        for (int i = 0; i < 100; ++i)
            f.write(block);
    }
    RecordingProgress progress;
    const LearnResult r = LearnSource(model_, path, &progress);
    QCOMPARE(r.outcome, Outcome::CountLimit);
    QVERIFY(r.secondEntry.startsWith(QStringLiteral("　.....line 0line 1line 2")));
    QCOMPARE(model_.gStaCount(model_.FindStatue(QStringLiteral("li"))), 32767);
    // A line holds "li" once, so 32,767 lines are counted. They have at most 11 bytes each, which
    // makes no more than 360,437 characters.
    QVERIFY(model_.gTotal < 2 * 1024 * 1024);
    QCOMPARE(model_.invariantViolation(), QString());
}

void tst_SourceReader::bytesOfNoCharacter_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("encoding");
    QTest::addColumn<bool>("filtered");
    // What the bytes must be equal to once the sequences that carry no character are gone. An
    // empty value means that the source learns like an empty file.
    QTest::addColumn<QByteArray>("same"); // UTF-8 that learns the same
    const int judged = int(SourceEncoding::Auto);
    const int iso = int(SourceEncoding::Iso2022Jp);
    // ESC $ B and ESC ( B switch character sets in ISO-2022-JP and stand for no character, so
    // nothing is left to start a line.
    QTest::newRow("escape_sequence_alone") << QByteArray("\x1B$B") << judged << false << QByteArray();
    QTest::newRow("escape_sequences_alone_filtered") << QByteArray("\x1B$B\x1B(B") << iso << true << QByteArray();
    // After the last line end nothing but a switch follows. It must not open another line, which
    // would add a line feed to the count.
    QTest::newRow("after_a_line_end") << QByteArray("ab\r\n\x1B$B") << iso << false << QByteArray("ab\n");
    QTest::newRow("after_a_line_end_filtered") << QByteArray("ab\n\x1B$B") << iso << true << QByteArray("ab\n");
    // Here a line end follows the switch, so there is a line, though an empty one, and its line
    // feed counts.
    QTest::newRow("an_empty_line_stays") << QByteArray("ab\n\x1B$B\n") << iso << false << QByteArray("ab\n\n");
    QTest::newRow("mark_alone") << QByteArray("\xEF\xBB\xBF") << judged << false << QByteArray();
    // Between a CR and an LF they leave one line end.
    QTest::newRow("between_cr_and_lf") << QByteArray("ab\r\x1B$B\x1B(B\ncd") << iso << false << QByteArray("ab\ncd");
    QTest::newRow("between_cr_and_lf_filtered") << QByteArray("ab\r\x1B(J\ncd") << iso << true << QByteArray("ab\ncd");
    QTest::newRow("another_set_between_cr_and_lf") << QByteArray("\x1B$B\x1B(Bab\r\x1B(P\n") << judged << false << QByteArray("ab\n");
}

void tst_SourceReader::bytesOfNoCharacter()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, encoding);
    QFETCH(bool, filtered);
    QFETCH(QByteArray, same);
    const SourceFilter filter = filtered ? SourceFilter::AozoraNotation : SourceFilter::None;
    ModelStore expected;
    // Order 3 needs two closing feeds, so a line started by mistake would show in the states as
    // well as in the total.
    resetModel(expected, 3);
    LearnSource(expected, files_->write(QStringLiteral("same.txt"), same), nullptr, SourceEncoding::Utf8, filter);
    // One byte a read splits each escape sequence, and CR from LF, over several reads. The second
    // size delivers the whole source at once.
    for (const qint64 bytesPerRead : {qint64(1), qint64(1) << 20}) {
        resetModel(model_, 3);
        MemoryDevice device(bytes, bytesPerRead, true);
        const LearnResult r = LearnSource(model_, device, QStringLiteral("source"), nullptr, SourceEncoding(encoding), filter);
        QCOMPARE(r.outcome, LearnResult::Outcome::Completed);
        QCOMPARE(model_.gTotal, expected.gTotal);
        QCOMPARE(model_.infoText(), expected.infoText());
        QCOMPARE(transitions(model_), transitions(expected));
        QCOMPARE(model_.keptText().source(0), expected.keptText().source(0));
    }
}

// Expands to a main() that runs the slots with a QCoreApplication and without a GUI. The
// definitions after it still belong to the class declared above.
QTEST_GUILESS_MAIN(tst_SourceReader)
void tst_SourceReader::keptCharacters_data()
{
    // The sources of a row are learned one after another into the same model; the kept text has
    // one entry for each, in that order.
    QTest::addColumn<QList<QByteArray>>("sources");
    QTest::addColumn<int>("dim");
    QTest::addColumn<int>("statueMax");
    QTest::addColumn<QStringList>("kept");
    QTest::addColumn<bool>("keeping");

    // CR LF, CR and LF are all kept as a line feed. The two feeds that order 3 adds to get back to
    // the start key are counted but not kept.
    QTest::newRow("line_ends_as_line_feeds_no_closing_feeds")
        << QList<QByteArray>{"ab\r\ncd\re\n\n"} << 3 << 10000 << QStringList{"ab\ncd\ne\n\n"} << true;
    // The last line of "x" has no line end of its own, yet the line feed counted for it is kept.
    // The empty source counts no characters and gives an empty entry.
    QTest::newRow("empty_source_keeps_an_empty_entry")
        << QList<QByteArray>{"x", "", "y\r\n"} << 2 << 10000 << QStringList{"x\n", "", "y\n"} << true;
    // The eleventh state "ij" stops the count of k: a to j were counted.
    QTest::newRow("limit_stops_what_follows")
        << QList<QByteArray>{"abcdefghijkl\r\nsecond"} << 2 << 10 << QStringList{"abcdefghij"} << true;
    // The states are past their limit already, but the second source can use the start, (\n)a and
    // ab, which the first one left. Its a, b and line feed are counted and therefore kept.
    QTest::newRow("source_after_a_stopped_one")
        << QList<QByteArray>{"abcdefghijkl", "ab"} << 2 << 10 << QStringList{"abcdefghij", "ab\n"} << true;
    // Where nothing asks for them, the sources are numbered but empty.
    QTest::newRow("not_kept_sources_still_numbered")
        << QList<QByteArray>{"ab\r\ncd", "", "abcdefghijkl"} << 2 << 10 << QStringList{"", "", ""} << false;
}

void tst_SourceReader::keptCharacters()
{
    QFETCH(QList<QByteArray>, sources);
    QFETCH(int, dim);
    QFETCH(int, statueMax);
    QFETCH(QStringList, kept);
    QFETCH(bool, keeping);
    resetModel(model_, dim, statueMax);
    model_.keptText().setKeeping(keeping);
    for (const QByteArray &bytes : sources)
        learnBytes(bytes);
    // Sources that are empty or were stopped by a limit have a number too.
    QCOMPARE(model_.gReadCount, int(sources.size()));
    const KeptText &text = model_.keptText();
    QStringList actual;
    for (int k = 0; k < text.sourceCount(); ++k) {
        actual << text.source(k).toString();
        // A source starts where the lengths of those before it add up to, so an empty one shares
        // its start with the next.
        QCOMPARE(text.sourceStart(k), kept.mid(0, k).join(QString()).size());
    }
    QCOMPARE(actual, kept);
    QCOMPARE(text.all(), kept.join(QString()));
    // A QChar takes two bytes.
    QCOMPARE(text.bytes(), 2 * text.size());
    // Every kept character is a counted transition from the key before it.
    for (int k = 0; k < text.sourceCount(); ++k) {
        // Each source begins again from the start key, because the one before it was led back
        // there. Carrying the last key over would ask for transitions across two sources.
        QString key = model_.startKey();
        for (QChar ch : text.source(k)) {
            QVERIFY(model_.gTrans(model_.FindStatue(key), model_.FindString(ch)) > 0);
            key = model_.NextKey(key, ch);
        }
    }
    // A reset forgets them, and keeps to what was asked.
    model_.InitSource();
    QCOMPARE(model_.keptText().sourceCount(), 0);
    QVERIFY(model_.keptText().empty());
    QCOMPARE(model_.keptText().keeping(), keeping);
}

#include "tst_sourcereader.moc"
