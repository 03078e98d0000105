#include "copies/copycheck.h"
#include "copies/copyindex.h"
#include "copies/copyindexcache.h"
#include "copies/kepttext.h"

#include "support/fixtures.h"

#include <QRandomGenerator>
#include <QTest>

namespace {

// Adds the strings in list order, so the source number a run reports is an index into `sources`.
KeptText keptOf(const QStringList &sources)
{
    KeptText kept;
    for (const QString &s : sources)
        kept.addSource(s);
    return kept;
}

// Draws one number for each character, so the same generator state gives the same text. A length
// of 0 gives an empty string; for a greater length `alphabet` must hold at least one character.
QString randomText(QRandomGenerator &random, const QString &alphabet, int length)
{
    QString text;
    for (int i = 0; i < length; ++i)
        text += alphabet.at(random.bounded(alphabet.size()));
    return text;
}

} // namespace

class tst_CopyIndex : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void runs_data();
    void runs();
    void againstEveryPlace_data();
    void againstEveryPlace();
    void indexFollowsTheText();
    void checkReportsAndStops_data();
    void checkReportsAndStops();
    void indexTellsTextsApart_data();
    void indexTellsTextsApart();
};

void tst_CopyIndex::runs_data()
{
    QTest::addColumn<QStringList>("sources");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("minLength");
    QTest::addColumn<int>("longest");
    QTest::addColumn<int>("longestStart");
    QTest::addColumn<int>("longestSource");
    QTest::addColumn<int>("longestOffset");
    QTest::addColumn<QList<int>>("stretches"); // start, length, ...
    QTest::addColumn<double>("share");

    // Where nothing matches, runs() checks that the longest length is 0 and does not compare the
    // start, source and offset given in the row.
    QTest::newRow("no_source") << QStringList{} << QStringLiteral("abc") << 1 << 0 << 0 << -1 << 0 << QList<int>{} << 0.0;
    QTest::newRow("empty_text") << QStringList{"abc"} << QString() << 1 << 0 << 0 << -1 << 0 << QList<int>{} << 0.0;
    QTest::newRow("nothing_learned_matches")
        << QStringList{"abc"} << QStringLiteral("xyz") << 1 << 0 << 0 << -1 << 0 << QList<int>{} << 0.0;
    QTest::newRow("whole_text_copied")
        << QStringList{"the cat sat"} << QStringLiteral("cat sat") << 3 << 7 << 0 << 0 << 4 << QList<int>{0, 7}
        << 100.0;
    // "abcd" + "xy" + "cdef": runs abcd (4) at 0, cdef (4) at 6; min 4.
    QTest::newRow("two_runs_share")
        << QStringList{"abcdzzcdef"} << QStringLiteral("abcdxycdef") << 4 << 4 << 0 << 0 << 0
        << QList<int>{0, 4, 6, 4} << 80.0;
    // Overlapping runs bc and cd join into one stretch.
    QTest::newRow("overlapping_runs_join")
        << QStringList{"abc", "bcd"} << QStringLiteral("abcd") << 2 << 3 << 0 << 0 << 0 << QList<int>{0, 4} << 100.0;
    // "abc" ends source 0 and "def" starts source 1: no run of 6 crosses them.
    QTest::newRow("no_run_across_sources")
        << QStringList{"xxabc", "defyy"} << QStringLiteral("abcdef") << 4 << 3 << 0 << 0 << 2 << QList<int>{} << 0.0;
    // Source 0 matches only ab, while source 1 matches all of abcd from its offset 1: the longer
    // run wins over the earlier source.
    QTest::newRow("longest_from_second_source")
        << QStringList{"ab", "zabcd"} << QStringLiteral("abcd") << 1 << 4 << 0 << 1 << 1 << QList<int>{0, 4} << 100.0;
    // ab at 0 and cd at 3 are both 2 long, and the one earlier in the text is reported. The x
    // stays uncovered, so 4 of 5 characters make 80 percent.
    QTest::newRow("first_of_equal_longest")
        << QStringList{"ab", "cd"} << QStringLiteral("abxcd") << 2 << 2 << 0 << 0 << 0 << QList<int>{0, 2, 3, 2}
        << 80.0;
    QTest::newRow("line_feeds_count")
        << QStringList{"a\nb\n"} << QStringLiteral("\nb\n") << 3 << 3 << 0 << 0 << 1 << QList<int>{0, 3} << 100.0;
    QTest::newRow("kana") << QStringList{"あいうえお"} << QStringLiteral("かいうえ") << 3 << 3 << 1 << 0 << 1
                          << QList<int>{1, 3} << 75.0;
    // Symbols of code 0 and 0xFFFF are characters like any other.
    QTest::newRow("extreme_codes")
        << QStringList{QString(QChar(0)) + QChar(0xFFFF) + QChar(0)} << QString(QChar(0xFFFF)) + QChar(0) + QChar(0)
        << 2 << 2 << 0 << 0 << 1 << QList<int>{0, 2} << 200.0 / 3;
}

void tst_CopyIndex::runs()
{
    QFETCH(QStringList, sources);
    QFETCH(QString, text);
    QFETCH(int, minLength);
    QFETCH(int, longest);
    QFETCH(int, longestStart);
    QFETCH(int, longestSource);
    QFETCH(int, longestOffset);
    QFETCH(QList<int>, stretches);
    QFETCH(double, share);

    // The index and the automaton of the text alike.
    const KeptText kept = keptOf(sources);
    const CopyCheck check = checkCopies(text, kept);
    QCOMPARE(check.outcome, CopyCheck::Outcome::Checked);
    for (const CopyMatches &matches : {CopyIndex(kept).match(text), check.matches}) {
        const CopyRun run = matches.longest();
        QCOMPARE(run.length, longest);
        if (longest > 0) {
            QCOMPARE(run.start, longestStart);
            QCOMPARE(run.source, longestSource);
            QCOMPARE(run.sourceOffset, longestOffset);
        }
        QList<int> actual;
        for (const CopyStretch &s : matches.stretches(minLength))
            actual << int(s.start) << int(s.length);
        QCOMPARE(actual, stretches);
        QVERIFY(qAbs(matches.sharePercent(minLength) - share) < 1e-9);
    }
}

void tst_CopyIndex::againstEveryPlace_data()
{
    QTest::addColumn<QString>("alphabet");
    QTest::addColumn<int>("sources");
    QTest::addColumn<int>("sourceLength");
    // A lower bound when the text is spliced: the last piece can carry it up to 28 characters
    // beyond.
    QTest::addColumn<int>("textLength");
    QTest::addColumn<bool>("fromSources"); // the text spliced from pieces of the sources

    QTest::newRow("two_letters_random") << QStringLiteral("ab") << 3 << 40 << 200 << false;
    QTest::newRow("four_letters_spliced") << QStringLiteral("abc\n") << 4 << 60 << 300 << true;
    QTest::newRow("one_letter_long_runs") << QStringLiteral("a") << 2 << 30 << 100 << false;
    // Long runs across the places where the text is cut to be matched in
    // stretches side by side, and in parts on threads of their own.
    QTest::newRow("one_letter_across_stretches") << QStringLiteral("a") << 2 << 40 << 1500 << true;
    QTest::newRow("spliced_across_parts") << QStringLiteral("abc") << 3 << 80 << 9000 << true;
    QTest::newRow("kana_spliced") << QStringLiteral("あいうえおかきく") << 5 << 50 << 400 << true;
    // Nodes with more children than are looked along one by one.
    QString many;
    for (char16_t c = u'ぁ'; c < u'ぁ' + 60; ++c)
        many += QChar(c);
    QTest::newRow("many_children") << many << 3 << 3000 << 2000 << true;
}

void tst_CopyIndex::againstEveryPlace()
{
    QFETCH(QString, alphabet);
    QFETCH(int, sources);
    QFETCH(int, sourceLength);
    QFETCH(int, textLength);
    QFETCH(bool, fromSources);

    QRandomGenerator random(20261224);
    for (int round = 0; round < 20; ++round) {
        QStringList texts;
        for (int k = 0; k < sources; ++k)
            texts << randomText(random, alphabet, random.bounded(sourceLength + 1));
        QString text;
        while (text.size() < textLength) {
            const QString &s = texts.at(random.bounded(sources));
            if (fromSources && !s.isEmpty()) {
                const int from = random.bounded(int(s.size()));
                text += s.mid(from, random.bounded(1, 30));
            } else {
                text += randomText(random, alphabet + QLatin1Char('z'), 1);
            }
        }
        const KeptText kept = keptOf(texts);
        // The automaton read in stretches of a few characters on three
        // threads, so that runs cross the stretches.
        CopyCheckOptions pieces;
        pieces.threads = 3;
        pieces.stretch = 1 + round % 7;
        const CopyCheck check = checkCopies(text, kept, pieces);
        QCOMPARE(check.outcome, CopyCheck::Outcome::Checked);
        for (const CopyMatches &matches : {CopyIndex(kept).match(text), check.matches, checkCopies(text, kept).matches}) {
            QCOMPARE(matches.size(), text.size());
            for (qsizetype i = 0; i < text.size(); ++i) {
                const CopyRun run = matches.runAt(i);
                QCOMPARE(run.length, plainCopyAt(texts, text, i));
                if (run.length > 0) {
                    // The occurrence named is one.
                    QCOMPARE(texts.at(run.source).mid(run.sourceOffset, run.length), text.mid(i, run.length));
                }
            }
        }
    }
}

void tst_CopyIndex::checkReportsAndStops_data()
{
    QTest::addColumn<int>("stopAfter"); // reports; -1 for never
    QTest::addColumn<int>("threads");
    QTest::newRow("to_the_end") << -1 << 1;
    QTest::newRow("to_the_end_threads") << -1 << 4;
    QTest::newRow("stopped_at_once") << 0 << 1;
    QTest::newRow("stopped_at_once_threads") << 0 << 3;
    QTest::newRow("stopped_midway") << 2 << 1;
    QTest::newRow("stopped_at_the_last_report") << 4 << 1;
}

// The check reports what it has read, never more than all, the last report
// all of it; a report answered with false stops it: Cancelled, never a
// check that found nothing.
void tst_CopyIndex::checkReportsAndStops()
{
    QFETCH(int, stopAfter);
    QFETCH(int, threads);
    const KeptText kept = keptOf({QStringLiteral("abcdefghij"), QStringLiteral("klmnopqrst")});
    CopyCheckOptions options;
    options.threads = threads;
    options.stretch = 5;
    int reports = 0;
    qint64 last = -1;
    options.progress = [&](qint64 done, qint64 total) {
        if (total != 20 || done > total || (threads == 1 && done < last))
            qFatal("report %lld of %lld", done, total);
        last = done;
        return reports++ != stopAfter;
    };
    const CopyCheck check = checkCopies(QStringLiteral("xcdefx"), kept, options);
    if (stopAfter >= 0) {
        QCOMPARE(check.outcome, CopyCheck::Outcome::Cancelled);
        QCOMPARE(reports, stopAfter + 1);
        return;
    }
    QCOMPARE(check.outcome, CopyCheck::Outcome::Checked);
    QCOMPARE(last, qint64(20));
    QCOMPARE(check.matches.longest().length, 4);
}

void tst_CopyIndex::indexFollowsTheText()
{
    KeptText kept;
    CopyIndexCache copies;
    kept.addSource(QStringLiteral("abc"));
    QCOMPARE(copies.indexOf(kept).match(QStringLiteral("abcd")).longest().length, 3);
    kept.openSource();
    kept.append(QStringLiteral("bcd"));
    // A source still being learned is not indexed.
    QCOMPARE(copies.indexOf(kept).match(QStringLiteral("abcd")).longest().length, 3);
    kept.closeSource();
    QCOMPARE(copies.indexOf(kept).match(QStringLiteral("xbcd")).longest().length, 3);
    copies.release();
    QVERIFY(!copies.holds());
    QCOMPARE(copies.indexOf(kept).match(QStringLiteral("xbcd")).longest().length, 3);
    kept.clear();
    QCOMPARE(copies.indexOf(kept).match(QStringLiteral("abcd")).longest().length, 0);
}

// One index held while it is asked about another text, or about the same
// text after it was replaced, as a model opened over the one before
// replaces its kept text: the index is of the text asked about.
void tst_CopyIndex::indexTellsTextsApart_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("abc"); // the longest run of "abc" in the text asked about afterwards
    QTest::addColumn<int>("xyz");
    QTest::newRow("another_text_as_often_changed") << "other" << 0 << 3;
    QTest::newRow("copied_over") << "copy" << 0 << 3;
    QTest::newRow("moved_over") << "move" << 0 << 3;
    QTest::newRow("moved_away") << "moved_from" << 0 << 0;
    QTest::newRow("copied_away") << "copied_from" << 3 << 0;
}

void tst_CopyIndex::indexTellsTextsApart()
{
    QFETCH(QString, change);
    QFETCH(int, abc);
    QFETCH(int, xyz);
    KeptText first;
    first.addSource(QStringLiteral("abc"));
    KeptText second;
    second.addSource(QStringLiteral("xyz"));
    CopyIndexCache copies;
    QCOMPARE(copies.indexOf(first).match(QStringLiteral("abc")).longest().length, 3);
    const KeptText *asked = &first;
    KeptText elsewhere;
    if (change == QLatin1String("other"))
        asked = &second;
    else if (change == QLatin1String("copy"))
        first = second;
    else if (change == QLatin1String("move"))
        first = std::move(second);
    else if (change == QLatin1String("moved_from"))
        elsewhere = std::move(first);
    else if (change == QLatin1String("copied_from"))
        elsewhere = first;
    QCOMPARE(copies.indexOf(*asked).match(QStringLiteral("abc")).longest().length, abc);
    QCOMPARE(copies.indexOf(*asked).match(QStringLiteral("xyz")).longest().length, xyz);
}

QTEST_GUILESS_MAIN(tst_CopyIndex)
#include "tst_copyindex.moc"
