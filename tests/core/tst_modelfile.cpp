/*
 * Checks the writing and reading of model files against two yardsticks: PlainModel, which learns
 * the same texts on its own, and FileFields, which builds the bytes of a file from fields that a
 * test can change one by one. The comparing helpers return an empty string when both sides agree
 * and a description when they do not, so a failed comparison with QString() says what differs.
 * Tests of refusal first put something into the model and the sources, then look for it unchanged.
 * EndlessDevice stands in for files and pipes and counts the bytes taken from it.
 */
#include "common/messages.h"
#include "generate/generator.h"
#include "model/modelfile.h"
#include "model/modelstore.h"

#include "support/fixtures.h"
#include "support/modelfilefields.h"
#include "support/plainmodel.h"

#include <QRandomGenerator>
#include <QTest>

#include <cstring>
#include <optional>

// The model file: what is saved opens as the same model, whatever the
// order, the limits and the characters; learning goes on after opening as
// if the saved sources had just been learned; and a file that is not a
// sound model of this program is refused with nothing changed.
class tst_ModelFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before every test function and again before every data row, so each
    // starts with its own files.
    void init();
    void roundTrip_data();
    void roundTrip();
    void startRecordOfAnotherOrder();
    void layoutAsDocumented();
    void refused_data();
    void refused();
    void faultTextsNameTheCaps_data();
    void faultTextsNameTheCaps();
    void fileFaults();
    void cancelled();
    void readFromADevice_data();
    void readFromADevice();

private:
    std::unique_ptr<TempFiles> files_;
};

namespace {

// Used both for the length of a walk and for how many random numbers are drawn for it.
constexpr int kWalkSteps = 300;

// A text over a few letters, blanks and line ends, with Chr(1) when asked.
QString randomText(QRandomGenerator &rng, bool withRecordEnd, int letters)
{
    // From 0 to 199 characters, so an empty text is among the possible ones.
    const int length = rng.bounded(200);
    QString text;
    for (int i = 0; i < length; ++i) {
        // The ranges are tried in order, so without Chr(1) its share falls to the blanks: a pick
        // of 5 gives Chr(1) when asked for and a blank otherwise.
        const int pick = rng.bounded(100);
        if (withRecordEnd && pick < 12)
            text += QChar(u'\x01');
        else if (pick < 20)
            text += QLatin1Char(' ');
        else if (pick < 28)
            text += QLatin1Char('\n');
        else
            text += QChar(u'あ' + rng.bounded(letters));
    }
    return text;
}

// Two entries for every source of `model`, as the source list holds them.
ModelFileSources entriesOf(const ModelStore &model)
{
    ModelFileSources sources;
    // Sources count from 1, and arg() fills both places of %1: the first entry of source 2 is " 2.
    // source2.txt".
    for (int k = 1; k <= model.gReadCount; ++k)
        sources.entries << QStringLiteral(" %1. source%1.txt").arg(k) << QStringLiteral("　.....");
    return sources;
}

QList<float> randomNumbers(QRandomGenerator &rng)
{
    QList<float> numbers;
    // 24 bits fit a float exactly, so the numbers run from 0 to 16777215/16777216 and never round
    // up to 1.
    for (int i = 0; i < kWalkSteps; ++i)
        numbers << float(rng.bounded(1 << 24)) / float(1 << 24);
    return numbers;
}

// Differences that the plain comparison does not see: the limits and the
// kept text.
QString storeDifference(const ModelStore &a, const ModelStore &b)
{
    // Returns the first difference found, or an empty string when there is none.
    if (a.gStatueMax != b.gStatueMax || a.gStringMax != b.gStringMax)
        return QStringLiteral("limits %1/%2 and %3/%4").arg(a.gStatueMax).arg(a.gStringMax).arg(b.gStatueMax).arg(b.gStringMax);
    if (a.keptText().sourceCount() != b.keptText().sourceCount() || a.keptText().all() != b.keptText().all())
        return QStringLiteral("kept text");
    if (a.gClipRead != b.gClipRead)
        return QStringLiteral("clipboard flag");
    if (transitions(a) != transitions(b))
        return QStringLiteral("transitions");
    return {};
}

// Walks both models over the same numbers, each from a source of its own so that one walk does not
// use up the other's; empty when the walks agree.
QString walkAgainst(ModelStore &model, const PlainModel &plain, const QList<float> &numbers, bool lineBreaks)
{
    ScriptedRandom forModel(numbers);
    ScriptedRandom forPlain(numbers);
    return walkDifference(Generate(model, kWalkSteps, lineBreaks, forModel), plain.generate(kWalkSteps, lineBreaks, forPlain));
}

} // namespace

void tst_ModelFile::init()
{
    files_ = std::make_unique<TempFiles>();
}

void tst_ModelFile::roundTrip_data()
{
    QTest::addColumn<int>("order");
    QTest::addColumn<int>("statueMax");
    QTest::addColumn<int>("stringMax");
    QTest::addColumn<bool>("withRecordEnd");
    QTest::addColumn<int>("letters");
    QTest::addColumn<int>("repeat"); // a line of one letter this long after the random texts
    QTest::newRow("order1_large_limits") << 1 << 32767 << 32767 << false << 30 << 0;
    QTest::newRow("order2_start_up_limits_chr1") << 2 << 10000 << 1200 << true << 8 << 0;
    QTest::newRow("order3_states_limit_reached") << 3 << 10 << 32767 << false << 6 << 0;
    QTest::newRow("order4_kinds_limit_reached_chr1") << 4 << 32767 << 10 << true << 20 << 0;
    QTest::newRow("order5_both_limits_reached_chr1") << 5 << 10 << 10 << true << 20 << 0;
    QTest::newRow("order8_chr1") << 8 << 32767 << 32767 << true << 3 << 0;
    // Order 1 with few letters makes one transition recur until its count can go no higher; the
    // long lines of repeat see to that.
    QTest::newRow("order1_count_limit_reached") << 1 << 32767 << 32767 << false << 3 << 33000;
}

// A is learned and saved; the file opens as the model the plain model
// made of A, walks as it does, and gives back the same bytes when saved
// again; B learned after opening gives what A then B gives.
void tst_ModelFile::roundTrip()
{
    QFETCH(int, order);
    QFETCH(int, statueMax);
    QFETCH(int, stringMax);
    QFETCH(bool, withRecordEnd);
    QFETCH(int, letters);
    QFETCH(int, repeat);
    // The seed comes from the row alone, so a failing row makes the same texts again on the next
    // run.
    QRandomGenerator rng(quint32(order * 1000 + statueMax + stringMax + repeat));
    for (int round = 0; round < 6; ++round) {
        ModelStore learned;
        resetModel(learned, order, statueMax, stringMax);
        PlainModel plain;
        plain.order = order;
        plain.statueMax = statueMax;
        plain.stringMax = stringMax;
        plain.initSource();
        ModelFileSources sources;
        // One, two and three sources in turn, each number twice over the six rounds.
        const int sourcesInA = 1 + round % 3;
        for (int k = 0; k < sourcesInA; ++k) {
            QString text = randomText(rng, withRecordEnd, letters);
            if (repeat > 0 && k == sourcesInA - 1) {
                // 33000 gives 33 lines of 1000 equal letters. Each line holds 999 steps from the
                // letter to itself, 32967 in all, which is past the highest count of 32767.
                for (int line = 0; line < repeat / 1000; ++line)
                    text += QString(1000, QChar(u'あ')) + QLatin1Char('\n');
            }
            const LearnResult r = learnText(learned, *files_, text);
            if (repeat > 0 && k == sourcesInA - 1)
                QCOMPARE(r.outcome, LearnResult::Outcome::CountLimit);
            // The plain model gets the whole text too and has to stop at the same limit by itself.
            plain.learn(text);
            // The entries are kept as learning gave them, two for a source, since the reader
            // refuses a file whose entries do not go with its number of sources.
            sources.entries << r.firstEntry << r.secondEntry;
        }
        // Checked before saving, so that a difference found after opening is the file's doing and
        // not the learning's.
        QCOMPARE(modelDifference(learned, plain), QString());

        const QString path = files_->path(QStringLiteral("a.tbm"));
        QString error;
        QVERIFY2(saveModelFile(path, learned, sources, &error), qPrintable(error));
        ModelStore opened;
        // The model that opens the file is in use already, with another order, other limits and a
        // learned text; anything left of them would show in the comparisons below.
        resetModel(opened, 6, 50, 50);
        learnText(opened, *files_, QStringLiteral("something else"));
        ModelFileSources openedSources;
        const ModelFileFault fault = openModelFile(path, &opened, &openedSources);
        QVERIFY2(fault.kind == ModelFileFault::Kind::None, qPrintable(fault.text()));
        QCOMPARE(modelDifference(opened, plain), QString());
        QCOMPARE(storeDifference(opened, learned), QString());
        QCOMPARE(opened.invariantViolation(), QString());
        QCOMPARE(openedSources.entries, sources.entries);
        // Encoding the opened model must give the saved bytes again, which also covers fields that
        // the comparisons above do not look at.
        QCOMPARE(encodeModelFile(opened, openedSources), files_->read(QStringLiteral("a.tbm")));
        const QList<float> numbers = randomNumbers(rng);
        // Even rounds walk with line breaks and odd rounds without.
        QCOMPARE(walkAgainst(opened, plain, numbers, round % 2 == 0), QString());

        const QString b = randomText(rng, withRecordEnd, letters);
        // B goes to all three models, so learning after opening is held against learning without a
        // break, both in the plain model and in the one that was saved.
        learnText(opened, *files_, b);
        learnText(learned, *files_, b);
        plain.learn(b);
        QCOMPARE(modelDifference(opened, plain), QString());
        QCOMPARE(storeDifference(opened, learned), QString());
        QCOMPARE(walkAgainst(opened, plain, numbers, true), QString());
    }
}

// After a change of order with no reset since, the start record keeps the
// old order's length; the file keeps it so, and learning goes on alike.
void tst_ModelFile::startRecordOfAnotherOrder()
{
    // Once a start record longer than the new order needs, once a shorter one.
    for (const auto &[before, after] : {std::pair{4, 2}, std::pair{2, 5}}) {
        ModelStore learned;
        PlainModel plain;
        resetModel(learned, before, 32767, 32767);
        plain.order = before;
        plain.initSource();
        // The order changes without another resetModel(), and the plain model likewise calls
        // initTable() but not initSource() again; a reset would make a start record of the new
        // order and leave nothing to test.
        learned.setOrderAndLimits(after, 32767, 32767);
        plain.order = after;
        plain.initTable();
        const QString a = QStringLiteral("あいう\nあいう\x01え\n");
        learnText(learned, *files_, a);
        plain.learn(a);

        ModelStore opened;
        ModelFileSources sources;
        // Goes through the bytes alone, with no file in between.
        const ModelFileFault fault = readModelFile(encodeModelFile(learned, entriesOf(learned)), &opened, &sources);
        QVERIFY2(fault.kind == ModelFileFault::Kind::None, qPrintable(fault.text()));
        QCOMPARE(modelDifference(opened, plain), QString());
        // The same text a second time: the opened model has to find the states it read, not add
        // them again.
        learnText(opened, *files_, a);
        plain.learn(a);
        QCOMPARE(modelDifference(opened, plain), QString());
    }
}

// The program writes, byte for byte, what the description of the format
// lays out, and reads it back; a model past its states limit (the state
// that overran kept without counts) opens too.
void tst_ModelFile::layoutAsDocumented()
{
    ModelStore model;
    resetModel(model, 1);
    learnText(model, *files_, QStringLiteral("ab"));
    // Unchanged, the fields must describe just this model: order 1 and one source with the text
    // "ab".
    const FileFields fields;
    QCOMPARE(encodeModelFile(model, ModelFileSources{fields.entries}), fields.bytes());

    ModelStore opened;
    ModelFileSources sources;
    QCOMPARE(readModelFile(fields.bytes(), &opened, &sources).kind, ModelFileFault::Kind::None);
    QCOMPARE(transitions(opened), transitions(model));
    QCOMPARE(opened.infoText(), model.infoText());
    // The text was learned without a line end; the kept text has one.
    QCOMPARE(opened.keptText().all(), QStringLiteral("ab\n"));
    QCOMPARE(sources.entries, fields.entries);

    FileFields overrun;
    overrun.statesLimit = 10;
    overrun.kinds = QStringLiteral("\nabcdefghijk");
    // The line feed is left out because at order 1 it is the key of the start record, and listing
    // it again would be a state twice. The eleven letters become one key each.
    overrun.keys = overrun.kinds.mid(1).split(QString(), Qt::SkipEmptyParts);
    QCOMPARE(readModelFile(overrun.bytes(), &opened, &sources).kind, ModelFileFault::Kind::None);
    // The start record and eleven keys make twelve states, more than the limit of 10, and the
    // limit itself is read back unchanged.
    QCOMPARE(opened.stateCount(), 12);
    QCOMPARE(opened.gStatueMax, 10);
}

void tst_ModelFile::refused_data()
{
    using Kind = ModelFileFault::Kind;
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("kind");
    QTest::addColumn<qint64>("value");

    const QByteArray good = FileFields().bytes();
    // The value is what the fault should report, such as a number out of range or the place of a
    // repeat. refused() does not compare a value of 0, so order_0, state_0 and column_0 check the
    // kind alone.
    auto row = [](const char *tag, const QByteArray &bytes, Kind kind, qint64 value = 0) {
        QTest::newRow(tag) << bytes << int(kind) << value;
    };
    // Starts from sound fields and makes the bytes only after the change. The rows therefore
    // expect the reader to get past the checksum and find the changed field itself, unlike the two
    // rows above that alter finished bytes.
    auto changed = [](auto change) {
        FileFields s;
        change(s);
        return s.bytes();
    };

    row("empty_file", QByteArray(), Kind::NotOurs);
    row("a_text_file", QByteArray("ab\r\ncd\r\n"), Kind::NotOurs);
    // Five bytes that agree with the beginning of a model file count as one cut short, while an
    // empty file is not taken for one at all.
    row("magic_cut_short", good.left(5), Kind::CutShort);
    row("newer_version", changed([](FileFields &s) { s.version = 2; }), Kind::NewerVersion, 2);
    row("cut_after_version", good.left(12), Kind::CutShort);
    row("cut_in_the_header", good.left(40), Kind::CutShort);
    row("cut_in_the_rows", good.left(good.size() / 2), Kind::CutShort);
    // The last four bytes are the checksum; everything before them is whole.
    row("crc_missing", good.left(good.size() - 4), Kind::CutShort);
    QByteArray flipped = good;
    // The stored checksum stays as it was, so the fault must be BadCrc whatever the changed
    // character would mean to the later checks.
    flipped[54] = char(flipped[54] ^ 0x10); // a character of the kinds list
    row("a_byte_changed", flipped, Kind::BadCrc);
    QByteArray badCrc = good;
    badCrc[badCrc.size() - 1] = char(badCrc[badCrc.size() - 1] ^ 1);
    row("crc_changed", badCrc, Kind::BadCrc);

    // The order of the start record is set to 0 as well; the next two rows put each of the two
    // orders out of range by itself.
    row("order_0", changed([](FileFields &s) { s.order = s.startOrder = 0; }), Kind::BadOrder, 0);
    row("order_9", changed([](FileFields &s) { s.order = 9; }), Kind::BadOrder, 9);
    row("start_record_of_order_9", changed([](FileFields &s) { s.startOrder = 9; }), Kind::BadOrder, 9);
    // The limits may be 10 to 32767, so 9 and 32768 are the nearest values outside.
    row("kinds_limit_9", changed([](FileFields &s) { s.kindsLimit = 9; }), Kind::BadKindsLimit, 9);
    row("kinds_limit_32768", changed([](FileFields &s) { s.kindsLimit = 32768; }), Kind::BadKindsLimit, 32768);
    row("states_limit_9", changed([](FileFields &s) { s.statesLimit = 9; }), Kind::BadStatesLimit, 9);
    // The expected value is 4294967295 and not -1: the 32 bits have to be widened as an unsigned
    // number.
    row("states_limit_4294967295", changed([](FileFields &s) { s.statesLimit = 0xFFFFFFFFu; }), Kind::BadStatesLimit, 0xFFFFFFFFll);

    // Places count from 1: line feed, a, b, and the second a is the fourth.
    row("character_twice", changed([](FileFields &s) { s.kinds = QStringLiteral("\naba"); }), Kind::KindTwice, 4);
    row("line_feed_twice", changed([](FileFields &s) { s.kinds = QStringLiteral("\nab\n"); }), Kind::KindTwice, 4);
    row("kinds_without_line_feed_first", changed([](FileFields &s) { s.kinds = QStringLiteral("ab\n"); }), Kind::Malformed);
    // The start record is state 1, a and b are 2 and 3, so the repeated a is state 4.
    row("key_twice", changed([](FileFields &s) { s.keys << QStringLiteral("a"); }), Kind::StateTwice, 4);
    row("start_key_as_a_record", changed([](FileFields &s) { s.keys << QStringLiteral("\n"); }), Kind::StateTwice, 4);
    // A longer start record still contains the single line feed, so a search for that key finds
    // the start record first. The first listed key, state 2, is thus a repeat.
    row("start_key_inside_a_longer_start_record", changed([](FileFields &s) {
            s.startOrder = 3;
            s.keys = {QStringLiteral("\n"), QStringLiteral("a"), QStringLiteral("b")};
        }),
        Kind::StateTwice, 2);

    // One more cell raises the sum of the row to 2 while its total stays 1. The value reported is
    // the number of the state, not the sum.
    row("row_sums_to_more", changed([](FileFields &s) { s.rows[0].cells << std::pair{quint32(3), quint32(1)}; }), Kind::RowSum, 1);
    row("row_sums_to_less", changed([](FileFields &s) { s.rows[1].total = 2; }), Kind::RowSum, 2);
    row("row_without_cells", changed([](FileFields &s) { s.rows[1].cells.clear(); }), Kind::RowSum, 2);
    // Adding 0 leaves the sum right, so only the rule against empty cells can refuse this row.
    row("count_of_0", changed([](FileFields &s) { s.rows[0].cells << std::pair{quint32(3), quint32(0)}; }), Kind::Malformed);
    // The total is left alone and no longer matches, yet CountTooLarge is expected: the highest
    // count is checked on the cell before the sum of the row.
    row("cell_count_32768", changed([](FileFields &s) { s.rows[1].cells[0].second = 32768; }), Kind::CountTooLarge, 32768);
    row("count_32768", changed([](FileFields &s) {
            s.rows[1].cells[0].second = 32768;
            s.rows[1].total = 32768;
        }),
        Kind::CountTooLarge, 32768);
    // Both cells are within 32767 and the total matches them; it is the 40000 of the whole row
    // that goes too far.
    row("count_past_32767_in_a_row", changed([](FileFields &s) {
            s.rows[1].cells = {{1, 20000}, {3, 20000}};
            s.rows[1].total = 40000;
        }),
        Kind::CountTooLarge, 40000);
    row("state_0", changed([](FileFields &s) { s.rows[0].state = 0; }), Kind::IndexOutside, 0);
    // The default model has three states and three kinds, so 4 is the first number outside either
    // list.
    row("state_past_the_list", changed([](FileFields &s) { s.rows[2].state = 4; }), Kind::IndexOutside, 4);
    row("column_past_the_list", changed([](FileFields &s) { s.rows[0].cells[0].first = 4; }), Kind::IndexOutside, 4);
    row("column_0", changed([](FileFields &s) { s.rows[0].cells[0].first = 0; }), Kind::IndexOutside, 0);
    // Eleven states, one past a limit of 10: the last one has no counts.
    FileFields overrun;
    overrun.statesLimit = 10;
    overrun.kinds = QStringLiteral("\nabcdefghijk");
    overrun.keys = overrun.kinds.mid(1).split(QString(), Qt::SkipEmptyParts);
    // State 11 is in the list of states but beyond the limit of 10, and a state beyond the limit
    // may have no row of counts.
    row("an_overrun_state_with_counts", [&] {
        FileFields s = overrun;
        s.rows.append({11, 1, {{1, 1}}});
        return s.bytes();
    }(), Kind::IndexOutside, 11);
    // The total is set to match, which leaves the falling order of the columns as the only fault.
    row("columns_out_of_order", changed([](FileFields &s) {
            s.rows[1].cells = {{3, 1}, {2, 1}};
            s.rows[1].total = 2;
        }),
        Kind::Malformed);
    row("rows_out_of_order", changed([](FileFields &s) { std::swap(s.rows[0], s.rows[1]); }), Kind::Malformed);
    // The number written says 1000 while the keys themselves stay as few as before; the next row
    // does the same with the length of an entry.
    row("keys_past_the_end", changed([](FileFields &s) { s.keysCount = 1000; }), Kind::LengthPastEnd, 1000);
    row("entry_past_the_end", changed([](FileFields &s) { s.firstEntryLength = 5000; }), Kind::LengthPastEnd, 5000);
    row("bytes_after_the_content", changed([](FileFields &s) { s.after = QByteArray(2, 'x'); }), Kind::Malformed);
    row("unknown_unit", changed([](FileFields &s) { s.unit = 2; }), Kind::Malformed);
    row("unknown_flag", changed([](FileFields &s) { s.flags = 2; }), Kind::Malformed);
    // All 64 bits set would turn into -1 in a signed number, so the total is refused before it can
    // be used as one.
    row("total_past_64_bits_signed", changed([](FileFields &s) { s.total = ~quint64(0); }), Kind::Malformed);

    // Neither program saves a model of no source, and the lists go with
    // the number of sources: two entries and one kept text each.
    row("no_source", changed([](FileFields &s) {
            // Every list is emptied along with the number of sources, so the file agrees with
            // itself and only the lack of a source is left to refuse.
            s.readCount = 0;
            s.total = 0;
            s.kinds = QStringLiteral("\n");
            s.keys.clear();
            s.rows.clear();
            s.entries.clear();
            s.kept.clear();
        }),
        Kind::NoSource);
    row("entries_of_two_sources_for_one", changed([](FileFields &s) { s.entries += s.entries; }), Kind::Malformed);
    // Five thousand empty texts against no entries: the reader must hold the number of texts
    // against the sources, since their contents are nothing to object to.
    row("kept_texts_without_entries", changed([](FileFields &s) {
            s.entries.clear();
            s.kept = QStringList(5000, QString());
        }),
        Kind::Malformed);
    row("a_kept_text_without_its_source", changed([](FileFields &s) { s.kept << QString(); }), Kind::Malformed);
    // 0x10001 is 65537, one more than there are UTF-16 code units, so a list of that many kinds
    // would have to repeat one. The number alone is enough to refuse it.
    row("more_kinds_than_code_units", changed([](FileFields &s) { s.kindsCount = 0x10001; }), Kind::Malformed);
    // The file says eleven rows under a limit of ten. The long kept text adds bytes after the
    // rows, so that the limit and not the end of the file is what the number runs into.
    row("more_rows_than_the_states_limit", changed([](FileFields &s) {
            s.statesLimit = 10;
            s.rowsCount = 11;
            s.kept = {QString(200, QLatin1Char('a'))};
        }),
        Kind::IndexOutside, 11);
}

// The model and the sources in memory stay as they were.
void tst_ModelFile::refused()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, kind);
    QFETCH(qint64, value);
    ModelStore model;
    // Order and limits differ from what the files hold, so a partly taken file would show in the
    // comparisons below.
    resetModel(model, 3, 500, 600);
    learnText(model, *files_, QStringLiteral("いろはにほへと\nちりぬるを\n"));
    const QString info = model.infoText();
    const QString statesList = model.gStatueList();
    const QStringList counts = transitions(model);
    const QString kept = model.keptText().all();
    ModelFileSources sources{{QStringLiteral("kept")}};

    const ModelFileFault fault = readModelFile(bytes, &model, &sources);
    QCOMPARE(int(fault.kind), kind);
    if (value != 0)
        QCOMPARE(fault.value, value);
    QVERIFY(!fault.text().isEmpty());
    // The text has to fit on one line.
    QVERIFY(!fault.text().contains(QLatin1Char('\n')));
    QCOMPARE(model.infoText(), info);
    QCOMPARE(model.gStatueList(), statesList);
    QCOMPARE(transitions(model), counts);
    QCOMPARE(model.keptText().all(), kept);
    QCOMPARE(model.gStatueMax, 500);
    QCOMPARE(sources.entries, QStringList{QStringLiteral("kept")});
}

// The faults of a value beyond a cap of the store name the cap.
void tst_ModelFile::faultTextsNameTheCaps_data()
{
    QTest::addColumn<ModelFileFault::Kind>("kind");
    QTest::addColumn<qint64>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("kinds_limit") << ModelFileFault::Kind::BadKindsLimit << qint64(9)
                                 << QStringLiteral("文字種類数上限 9 は 10 から 32767 の範囲にありません。");
    QTest::newRow("states_limit") << ModelFileFault::Kind::BadStatesLimit << qint64(32768)
                                  << QStringLiteral("状態数上限 32768 は 10 から 32767 の範囲にありません。");
    QTest::newRow("count") << ModelFileFault::Kind::CountTooLarge << qint64(40000)
                           << QStringLiteral("回数 40000 が上限の 32767 を超えています。");
}

void tst_ModelFile::faultTextsNameTheCaps()
{
    QFETCH(ModelFileFault::Kind, kind);
    QFETCH(qint64, value);
    QFETCH(QString, text);
    // Made by hand with the kind and the value alone, so the text is checked without a file.
    ModelFileFault fault;
    fault.kind = kind;
    fault.value = value;
    QCOMPARE(fault.text(), text);
}

// Files that cannot be read, saving where no file can be made, and what
// counts as a model file when one is given to learn.
void tst_ModelFile::fileFaults()
{
    ModelStore model;
    ModelFileSources sources;
    const ModelFileFault missing = openModelFile(files_->path(QStringLiteral("missing.tbm")), &model, &sources);
    QCOMPARE(missing.kind, ModelFileFault::Kind::OpenFailed);
    QVERIFY(!missing.text().isEmpty());
    // A device without end is not read past the magic.
    QCOMPARE(openModelFile(QStringLiteral("/dev/zero"), &model, &sources).kind, ModelFileFault::Kind::NotOurs);

    QString error;
    QVERIFY(!saveModelFile(files_->path(QStringLiteral("no/such/folder.tbm")), model, sources, &error));
    QVERIFY(!error.isEmpty());

    // A path below an ordinary file cannot be made, and the failed attempt must leave that file as
    // it was.
    const QString kept = files_->write(QStringLiteral("kept.tbm"), QByteArray("old"));
    QVERIFY(!saveModelFile(kept + QStringLiteral("/inside"), model, sources, &error));
    QCOMPARE(files_->read(QStringLiteral("kept.tbm")), QByteArray("old"));

    const QString model1 = files_->write(QStringLiteral("m.tbm"), FileFields().bytes());
    QVERIFY(looksLikeModelFile(model1));
    // Ten bytes are enough to be known as a model file, though opening it would fail. The text
    // below begins with \x89TBM, and that alone must not be enough.
    QVERIFY(looksLikeModelFile(files_->write(QStringLiteral("cut.tbm"), FileFields().bytes().left(10))));
    QVERIFY(!looksLikeModelFile(files_->write(QStringLiteral("t.tbm"), QByteArray("\x89TBM text"))));
    QVERIFY(!looksLikeModelFile(kept));
    QVERIFY(!looksLikeModelFile(files_->path(QStringLiteral("missing.tbm"))));

    // A model whose cells pass the allocation limit is refused whole.
    ModelStore learned;
    resetModel(learned, 1, 10, 10);
    QRandomGenerator rng(3);
    QString dense;
    // Nine letters and the line feed make ten kinds, just within the limit. 400 random steps among
    // nine letters fill many of the 81 possible cells.
    for (int i = 0; i < 400; ++i)
        dense += QChar(u'a' + rng.bounded(9));
    learnText(learned, *files_, dense);
    // The store gets an allocation limit of 300 bytes.
    ModelStore small(300);
    resetModel(small, 1, 10, 10);
    // Holds the test to its premise: the empty table fits within the limit and the cells of the
    // other model do not, so the refusal below must come from the cells.
    QVERIFY(small.nominalTableBytes() < 300 && learned.cellBytes() > 300);
    // Gives the small model counts of its own, which must still be there after the refusal.
    learnText(small, *files_, QStringLiteral("ab"));
    const QStringList before = transitions(small);
    QCOMPARE(readModelFile(encodeModelFile(learned, entriesOf(learned)), &small, &sources).kind, ModelFileFault::Kind::OutOfMemory);
    QCOMPARE(transitions(small), before);
    QCOMPARE(small.gStatueMax, 10);
}

// A large model reports its progress; stopping the opening changes
// nothing, stopping the saving writes nothing.
void tst_ModelFile::cancelled()
{
    ModelStore model;
    resetModel(model, 2, 32767, 32767);
    QRandomGenerator rng(7);
    QString text;
    // A line feed after every 99 letters, 2000 lines in all; 80 letters at order 2 give a great
    // many states.
    for (int i = 0; i < 200000; ++i)
        text += i % 100 == 99 ? QChar(u'\n') : QChar(u'あ' + rng.bounded(80));
    learnText(model, *files_, text);
    const QByteArray bytes = encodeModelFile(model, entriesOf(model));
    // More than 262144 bytes, large enough for the four or more reports expected below.
    QVERIFY(bytes.size() > 4 * (1 << 16));

    RecordingProgress complete;
    ModelStore opened;
    ModelFileSources sources;
    QCOMPARE(readModelFile(bytes, &opened, &sources, &complete).kind, ModelFileFault::Kind::None);
    QCOMPARE(complete.startedCalls, 1);
    QVERIFY(complete.percents.size() >= 4);
    // Percentages may repeat but never fall.
    QVERIFY(std::is_sorted(complete.percents.begin(), complete.percents.end()));
    QVERIFY(complete.percents.last() <= 100);

    RecordingProgress stop;
    // The first call lets the reading go on and the second stops it. A count of exactly 2
    // afterwards shows that nothing was asked again after the stop.
    stop.cancelFrom = 2;
    ModelStore untouched;
    resetModel(untouched);
    QCOMPARE(readModelFile(bytes, &untouched, &sources, &stop).kind, ModelFileFault::Kind::Cancelled);
    QCOMPARE(stop.processCalls, 2);
    // One state is the start record that resetModel() left.
    QCOMPARE(untouched.stateCount(), 1);

    RecordingProgress stopSaving;
    stopSaving.cancelFrom = 1;
    // Filled beforehand to show that a stopped saving clears it: false with an empty error means
    // stopped, false with a text means failed.
    QString error = QStringLiteral("x");
    const QString path = files_->path(QStringLiteral("stopped.tbm"));
    QVERIFY(!saveModelFile(path, model, {}, &error, &stopSaving));
    QVERIFY(error.isEmpty());
    QVERIFY(!QFile::exists(path));
}

namespace {

// A device that gives `head` and then, unless `filler` is negative, the
// byte `filler` without end; with a filler of kFailAfterHead, a read after
// the head fails. Known in size (random access) or not (sequential); it
// counts the bytes it gave.
class EndlessDevice : public QIODevice {
public:
    // Any negative filler ends the data after the head, except kFailAfterHead, which readData()
    // checks for first.
    static constexpr int kEnds = -1;
    static constexpr int kFailAfterHead = -2;
    static constexpr const char *kErrorText = "the device went away";

    EndlessDevice(QByteArray head, int filler, bool sequential, qint64 bytesPerRead)
        : head_(std::move(head)), filler_(filler), sequential_(sequential), bytesPerRead_(bytesPerRead)
    {
        // Unbuffered, because QIODevice would otherwise read ahead by itself and given() would
        // count bytes that the reader never asked for.
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

    bool isSequential() const override { return sequential_; }
    // An endless or sequential device reports 0, as /dev/zero does, so the reader cannot take its
    // size for the amount of data.
    qint64 size() const override { return sequential_ || filler_ >= 0 ? 0 : head_.size(); }
    qint64 given() const { return given_; }

protected:
    qint64 readData(char *to, qint64 maxSize) override
    {
        // Hands out at most bytesPerRead_ bytes at a time, so a reader that expects a full answer
        // from one call would fail.
        const qint64 n = std::min(maxSize, bytesPerRead_);
        // given_ is also the place in the head. A read that reaches the end of the head comes back
        // short and is not filled up; the filler starts with the next call.
        if (given_ < head_.size()) {
            const qint64 part = std::min(n, head_.size() - given_);
            std::memcpy(to, head_.constData() + given_, size_t(part));
            given_ += part;
            return part;
        }
        // Has to come before the test for a negative filler, which would turn the failure into a
        // plain end of data.
        if (filler_ == kFailAfterHead) {
            setErrorString(QString::fromLatin1(kErrorText));
            return -1;
        }
        if (filler_ < 0)
            return 0;
        std::memset(to, filler_, size_t(n));
        given_ += n;
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray head_;
    int filler_;
    bool sequential_;
    qint64 bytesPerRead_;
    qint64 given_ = 0;
};

} // namespace

void tst_ModelFile::readFromADevice_data()
{
    using Kind = ModelFileFault::Kind;
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<int>("filler");
    QTest::addColumn<bool>("sequential");
    QTest::addColumn<int>("kind");
    QTest::addColumn<qint64>("mostRead"); // the most bytes the reader may take from the device

    const QByteArray good = FileFields().bytes();
    const QByteArray header = good.left(FileFields::kHeaderBytes);
    FileFields hugeKeys;
    // Both fields claim far more than the device holds. The reader must find that out without
    // first taking, or making room for, as much as they say.
    hugeKeys.keysCount = 0x7FFFFFFF;
    FileFields hugeEntry;
    hugeEntry.firstEntryLength = 0xFFFFFFFF;
    const int ends = EndlessDevice::kEnds;
    auto row = [](const char *tag, const QByteArray &head, int filler, bool sequential, Kind kind, qint64 mostRead) {
        QTest::newRow(tag) << head << filler << sequential << int(kind) << mostRead;
    };
    // Standard input from /dev/zero, or a pipe without end.
    row("zeros_without_end", QByteArray(), 0, true, Kind::NotOurs, FileFields::kHeaderBytes);
    // Zeros can pass for small numbers for a while, so up to 16 bytes after the header are
    // allowed. Four bytes of 1 read as one number give 16843009, and the next row expects the
    // refusal right there.
    row("a_header_then_zeros_without_end", header, 0, true, Kind::Malformed, FileFields::kHeaderBytes + 4 * 4);
    row("a_header_then_ones_without_end", header, 1, true, Kind::Malformed, FileFields::kHeaderBytes + 4);
    // One byte beyond the file is needed to see that something follows it.
    row("a_file_then_zeros_without_end", good, 0, true, Kind::Malformed, good.size() + 1);
    // A file is read at most 64 KB ahead of what its lengths ask for, never
    // past its end, and not at all for a length that passes its end.
    const qint64 readAhead = qint64(1) << 16;
    const QByteArray megabyte(1 << 20, '\0');
    row("a_file_and_a_megabyte_more", good + megabyte, ends, false, Kind::Malformed, good.size() + readAhead);
    row("huge_keys_count_in_a_file_of_a_megabyte", hugeKeys.bytes() + megabyte, ends, false, Kind::CutShort,
        FileFields::kHeaderBytes + readAhead);
    // A stream has no known size, so the reader may take all of it before it finds the entry cut
    // short.
    row("huge_entry_in_a_short_stream", hugeEntry.bytes(), ends, true, Kind::CutShort, hugeEntry.bytes().size());
    row("a_file_cut_short", good.chopped(3), ends, false, Kind::CutShort, good.size() - 3);
    // The 60 bytes are sound so far. The failure of the device has to be told apart from a file
    // that merely ends there.
    row("a_read_error", good.left(60), EndlessDevice::kFailAfterHead, true, Kind::OpenFailed, 60);
    row("a_file", good, ends, false, Kind::None, good.size());
    row("a_stream", good, ends, true, Kind::None, good.size());
}

// A model file read from a device takes only what the header and the
// lengths ask for, and no more than the device holds; what it accepts is
// what the reader of the bytes accepts.
void tst_ModelFile::readFromADevice()
{
    QFETCH(QByteArray, head);
    QFETCH(int, filler);
    QFETCH(bool, sequential);
    QFETCH(int, kind);
    QFETCH(qint64, mostRead);
    // Single bytes, sevens that split the numbers across reads, and as much as is asked for at
    // once must all give the same result.
    for (const qint64 bytesPerRead : {qint64(1), qint64(7), qint64(1) << 30}) {
        // A new device for each size, since both its place and its count start from 0.
        EndlessDevice device(head, filler, sequential, bytesPerRead);
        ModelStore model;
        resetModel(model, 3, 500, 600);
        learnText(model, *files_, QStringLiteral("いろは\n"));
        const QString info = model.infoText();
        ModelFileSources sources{{QStringLiteral("kept")}};
        const ModelFileFault fault = readModelFile(device, &model, &sources);
        QCOMPARE(int(fault.kind), kind);
        QVERIFY2(device.given() <= mostRead, qPrintable(QString::number(device.given())));
        QVERIFY(fault.kind == ModelFileFault::Kind::None || !fault.text().contains(QLatin1Char('\n')));
        // The text is the device's own error and not a general one.
        if (fault.kind == ModelFileFault::Kind::OpenFailed)
            QCOMPARE(fault.text(), QLatin1String(EndlessDevice::kErrorText));
        if (fault.kind != ModelFileFault::Kind::None) {
            QVERIFY(!fault.text().isEmpty());
            QCOMPARE(model.infoText(), info);
            QCOMPARE(sources.entries, QStringList{QStringLiteral("kept")});
            continue;
        }
        ModelStore fromBytes;
        ModelFileSources sourcesFromBytes;
        // Only rows whose head is a whole file get here, so the same bytes can be read directly.
        QCOMPARE(readModelFile(head, &fromBytes, &sourcesFromBytes).kind, ModelFileFault::Kind::None);
        // Comparing the encoded forms covers the model and its sources together.
        QCOMPARE(encodeModelFile(model, sources), encodeModelFile(fromBytes, sourcesFromBytes));
    }
}

QTEST_GUILESS_MAIN(tst_ModelFile)
#include "tst_modelfile.moc"
