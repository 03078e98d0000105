/*
 * Checks the filter that takes Aozora Bunko notation out of a text, by calling it on whole
 * strings, by learning through it from a stream, and by resolving single gaiji notes. Slots with a
 * _data partner run once per row of the table that partner fills. The rows build their input from
 * a shared legend, colophon and whole-work template. For the streamed route learnedAlike trains
 * two stores, one through the filter and one from the expected body, and compares them.
 */
#include "common/codepage.h"
#include "sources/aozorafilter.h"
#include "sources/aozoragaiji.h"
#include "model/modelstore.h"
#include "learn/sourcereader.h"

#include "support/memorydevice.h"
#include "support/fixtures.h"

#include <QTest>

// Aozora Bunko's notation, taken out of a text as it streams in.
class tst_AozoraFilter : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleaned_data();
    void cleaned();
    void joinedWorks_data();
    void joinedWorks();
    void takenOut_data();
    void takenOut();
    void gaiji_data();
    void gaiji();
    void wholeFileLearnsLikeItsBody();
    void longLineInPieces();

private:
    // QCOMPARE returns only from the function it stands in, so a failure here does not stop the
    // caller. The slots therefore call this as their last statement.
    static void learnedAlike(const QByteArray &source, const QString &body);
};

namespace {

// The sample lines hold a ruby, a base mark and a note of their own, so a legend that is not
// dropped as a block would leave partly filtered lines in the learned text.
const QString kLegend = QStringLiteral(
    "-------------------------------------------------------\n"
    "【テキスト中に現れる記号について】\n"
    "\n"
    "《》：ルビ\n"
    "（例）吾輩《わがはい》\n"
    "\n"
    "｜：ルビの付く文字列の始まりを特定する記号\n"
    "（例）一番｜獰悪《どうあく》\n"
    "\n"
    "［＃］：入力者注　主に外字の説明や、傍点の位置の指定\n"
    "（例）※［＃「言＋墟のつくり」、第4水準2-88-74］\n"
    "-------------------------------------------------------\n");

// Each part gets its own line feed, the last one too: {u"a", u""} gives "a\n\n". An empty part is
// thus a blank line.
QString lines(std::initializer_list<const char16_t *> parts)
{
    QString s;
    for (const char16_t *p : parts)
        s += QString::fromUtf16(p) + u'\n';
    return s;
}

// colophon() puts this line last, and the rows below rely on that when they chop it off the end by
// its length.
const QString kClosingLine = QStringLiteral(
    "このファイルは、インターネットの図書館、青空文庫（https://www.aozora.gr.jp/）で作られました。"
    "入力、校正、制作にあたったのは、ボランティアの皆さんです。\n");

// The colophon of a work, to its closing line.
QString colophon(const QString &book)
{
    return QStringLiteral("底本：「") + book + QStringLiteral("」筑摩書房\n　1987（昭和62）年9月29日第1刷発行\n入力：誰か\n")
           + kClosingLine;
}

// A whole work as Aozora Bunko's files hold it: title block, legend, body,
// the blank lines before the colophon, the colophon.
QString work(const QString &title, const QString &body)
{
    // With an empty body this still leaves the line feed that would have ended the body line;
    // takenOut_data counts on it.
    return title + QStringLiteral("\n作者\n\n") + kLegend + QStringLiteral("\n") + body + QStringLiteral("\n\n\n")
           + colophon(title);
}

} // namespace

void tst_AozoraFilter::cleaned_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("learned");
    const auto row = [](const char *tag, const QString &text, const QString &learned) {
        QTest::newRow(tag) << text << learned;
    };
    row("ruby", lines({u"吾輩《わがはい》は猫である。"}), lines({u"吾輩は猫である。"}));
    row("ruby_with_base_mark", lines({u"一番｜獰悪《どうあく》な種族"}), lines({u"一番獰悪な種族"}));
    // A ruby has to close within its own line. Here the closing mark comes on the next line, so
    // both marks are ordinary text.
    row("lone_ruby_open_stays", lines({u"「《」の字", u"》だけ"}), lines({u"「《」の字", u"》だけ"}));
    // The bar finds no ruby in its line and stays, while the ruby of the following line goes
    // without reaching back to it.
    row("bar_without_ruby_stays", lines({u"a｜b", u"c《d》"}), lines({u"a｜b", u"c"}));
    // Only the bar nearest to the ruby marks its base; the earlier one is text.
    row("second_bar_marks_the_base", lines({u"｜甲｜乙《おつ》"}), lines({u"｜甲乙"}));
    row("note", lines({u"猫である［＃「である」に傍点］。"}), lines({u"猫である。"}));
    // The quoted bracket has no partner, so the note holds two opening brackets and one closing.
    // Counting bracket depth would never find its end.
    row("note_with_brackets_inside", lines({u"あ［＃「［」は縦中横］い"}), lines({u"あい"}));
    // The quotation a note begins with ends where the note goes on by its
    // grammar, also when the text it quotes holds a 」.
    row("note_quoting_a_close_and_a_bracket", lines({u"「あ」］い［＃「あ」］い」に白丸傍点］。"}), lines({u"「あ」］い。"}));
    row("note_quoting_a_close_alone", lines({u"」［＃「」」は底本では「』」］です"}), lines({u"」です"}));
    row("note_quoting_a_character_note",
        lines({u"謔［＃「※［＃「言＋虚」、第4水準2-88-74］」は底本では「謔」］だ"}), lines({u"謔だ"}));
    row("note_quotation_followed_by_other_words", lines({u"序［＃「序にかえて」全体、天より２字下げ］文"}),
        lines({u"序文"}));
    // A line left empty by its notes goes together with its line feed. A line that was blank from
    // the start is text and stays, as blank_lines_and_indents_stay shows.
    row("note_alone_goes_with_its_line", lines({u"前", u"［＃５字下げ］［＃中見出し］", u"後"}), lines({u"前", u"後"}));
    row("bracket_without_sharp_stays", lines({u"［注］本文"}), lines({u"［注］本文"}));
    row("unclosed_note_stays", lines({u"あ［＃い", u"う］"}), lines({u"あ［＃い", u"う］"}));
    row("blank_lines_and_indents_stay", lines({u"　一行目", u"", u"「会話」", u""}),
        lines({u"　一行目", u"", u"「会話」", u""}));
    row("gaiji_by_code_point", lines({u"※［＃「身＋單」、U+8EC3、123-4］だ"}), lines({u"軃だ"}));
    row("gaiji_by_plane_row_cell", lines({u"※［＃「木＋吶のつくり」、第3水準1-85-54］を"}), lines({u"枘を"}));
    // 309-15 has two numbers, not the three of plane, row and cell, so no character is named and
    // the ※ goes along with its note.
    row("gaiji_of_page_and_line_goes", lines({u"※［＃「口＋世」、309-15］を"}), lines({u"を"}));
    // This line holds nothing but a note, yet it must not be dropped like a line of layout notes,
    // because the note turns into a character.
    row("note_of_gaiji_alone_stays_named", lines({u"※［＃「廴＋囘」、第4水準2-12-11］"}), lines({u"𢌞"}));
    row("colophon_with_the_blank_lines_before_it", lines({u"本文", u"", u"底本：「吾輩は猫である」", u"入力：誰か"}),
        lines({u"本文"}));
    row("blank_lines_and_notes_alone_before_colophon",
        lines({u"本文", u"", u"　", u"［＃ここで字下げ終わり］", u"", u"底本：「猫」"}), lines({u"本文"}));
    row("blank_lines_before_body_end", lines({u"本文。", u"", u"", u"［＃本文終わり］", u"後記"}), lines({u"本文。"}));
    // Whether blank lines belong to the body is known only from the line after them. Those before
    // 二 come back exactly as they were, the full-width space included; the one before the colophon
    // goes.
    row("blank_lines_within_body_stay", lines({u"一", u"", u"　", u"二", u"", u"底本：「猫」"}),
        lines({u"一", u"", u"　", u"二"}));
    // With no colophon to claim them, blank lines at the end of the input still have to come out.
    row("blank_lines_at_end_without_colophon_stay", lines({u"本文", u"", u""}), lines({u"本文", u"", u""}));
    row("translation_colophon_after_body_end",
        lines({u"本文。", u"［＃本文終わり］", u"翻訳の底本：Arthur Conan Doyle (1891)", u"翻訳：某"}),
        lines({u"本文。"}));
    // The text before the mark keeps its place and its line feed; everything after the mark's line
    // goes.
    row("body_end_within_a_line", lines({u"終わり。［＃本文終わり］", u"後記"}), lines({u"終わり。"}));
    row("colophon_word_inside_a_sentence_stays", lines({u"この底本：の話", u"次"}), lines({u"この底本：の話", u"次"}));
    row("title_block_with_the_blank_lines_after_it",
        lines({u"吾輩は猫である", u"夏目漱石", u""}) + kLegend + lines({u"", u"　", u"　一", u"", u"　二"}),
        lines({u"　一", u"", u"　二"}));
    row("blank_lines_begin_a_text_without_title_block", lines({u"", u"本文"}), lines({u"", u"本文"}));
    // Two rows of hyphens alone do not make a legend. Taking them for one would drop the lines
    // above as a title block.
    row("hyphens_without_legend_stay",
        lines({u"題", u"----------", u"ただの線", u"----------", u"本文"}),
        lines({u"題", u"----------", u"ただの線", u"----------", u"本文"}));
    row("no_title_block", lines({u"本文《ほんぶん》だけ"}), lines({u"本文だけ"}));
    // A last line without a line feed is given one, so the expected text ends in one here too.
    row("last_line_without_line_end", QStringLiteral("猫《ねこ》"), lines({u"猫"}));
}

void tst_AozoraFilter::cleaned()
{
    QFETCH(QString, text);
    QFETCH(QString, learned);
    // A mismatch returns at once, so the streamed comparison below runs only for rows whose
    // whole-string result is right.
    QCOMPARE(AozoraFilter::clean(text), learned);

    // Streamed a byte at a time in code page 932, where the notation is
    // representable, the model learns what the cleaned text teaches.
    if (Cp932::canEncode(text))
        learnedAlike(Cp932::encode(text), learned);
}

void tst_AozoraFilter::learnedAlike(const QByteArray &source, const QString &body)
{
    ModelStore filtered;
    resetModel(filtered);
    // Chunks of one byte split every two-byte character and every notation mark, so the result
    // cannot depend on a mark arriving whole.
    MemoryDevice pipe(source, 1, true);
    const LearnResult r =
        LearnSource(filtered, pipe, QStringLiteral("pipe"), nullptr, SourceEncoding::Auto, SourceFilter::AozoraNotation);
    QCOMPARE(r.outcome, LearnResult::Outcome::Completed);

    // The cleaned text ends its last line with a line feed, which the body
    // learned alone does without: the same line end is learned for it.
    ModelStore plain;
    resetModel(plain);
    TempFiles files;
    // The body goes in as UTF-8 because filtered text can hold characters that code page 932
    // lacks, such as 𢌞, which lies beyond the basic plane.
    const LearnResult p = LearnSource(plain, files.write(QStringLiteral("body.txt"), body.toUtf8()), nullptr,
                                      SourceEncoding::Utf8);
    QCOMPARE(filtered.infoText(), plain.infoText());
    QCOMPARE(transitions(filtered), transitions(plain));
    QCOMPARE(r.secondEntry, p.secondEntry);
}

void tst_AozoraFilter::joinedWorks_data()
{
    QTest::addColumn<QStringList>("works");
    QTest::addColumn<QString>("learned");
    // Without a legend nothing marks the title block, so the title and author lines are expected
    // among the learned lines. The blank line before the colophon still goes.
    const QString legendless = QStringLiteral("短い詩\n作者\n\n　一行の詩\n\n") + colophon(QStringLiteral("短い詩"));
    QTest::newRow("two_works") << QStringList{work(QStringLiteral("猫"), QStringLiteral("　吾輩《わがはい》は猫である。")),
                                             work(QStringLiteral("坊"), QStringLiteral("　親譲《おやゆず》りの無鉄砲"))}
                               << lines({u"　吾輩は猫である。", u"　親譲りの無鉄砲"});
    QTest::newRow("first_without_legend")
        << QStringList{legendless, work(QStringLiteral("坊"), QStringLiteral("　無鉄砲"))}
        << lines({u"短い詩", u"作者", u"", u"　一行の詩", u"　無鉄砲"});
    // The first work's closing line ends its colophon. Without that, the second work, which has no
    // legend to announce it, would be swallowed as more colophon.
    QTest::newRow("second_without_legend")
        << QStringList{work(QStringLiteral("坊"), QStringLiteral("　無鉄砲")), legendless}
        << lines({u"　無鉄砲", u"短い詩", u"作者", u"", u"　一行の詩"});
    QTest::newRow("blank_lines_between")
        << QStringList{work(QStringLiteral("猫"), QStringLiteral("　猫")) + QStringLiteral("\n\n　\n"),
                       work(QStringLiteral("坊"), QStringLiteral("　坊"))}
        << lines({u"　猫", u"　坊"});
    // A colophon without its closing line: the next legend ends it.
    QString cut = work(QStringLiteral("猫"), QStringLiteral("　猫"));
    cut.chop(kClosingLine.size());
    QTest::newRow("legend_after_a_colophon_without_closing_line")
        << QStringList{cut, work(QStringLiteral("坊"), QStringLiteral("　坊"))} << lines({u"　猫", u"　坊"});
    // What follows the closing line but no work claims is the colophon's.
    QTest::newRow("stray_line_after_closing_line")
        << QStringList{work(QStringLiteral("猫"), QStringLiteral("　猫")) + QStringLiteral("皆さんです。\n\n")}
        << lines({u"　猫"});
}

void tst_AozoraFilter::joinedWorks()
{
    QFETCH(QStringList, works);
    QFETCH(QString, learned);
    QString joined;
    QString alone;
    for (const QString &w : works) {
        joined += w;
        alone += AozoraFilter::clean(w);
    }
    QCOMPARE(AozoraFilter::clean(joined), learned);
    // For a single work this would only repeat the comparison above. For several it shows that
    // joining files changes nothing in what each one gives.
    if (works.size() > 1)
        QCOMPARE(alone, learned);
    // There is no canEncode check as in cleaned(), so the rows must keep to characters of code
    // page 932; others would be encoded as question marks.
    learnedAlike(Cp932::encode(joined), learned);
}

void tst_AozoraFilter::takenOut_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("takenOut");
    QTest::addColumn<bool>("most");
    // Each unit has 9 characters, of which 漢 and 字 stay. With the line feed the text has 90001,
    // 20001 remain and 70000 go, and still the flag is expected to be false.
    const QString rubied = QStringLiteral("漢《かん》字《じ》").repeated(10000) + u'\n';
    const QString body = QStringLiteral("　本文の一行。\n").repeated(5000);
    QTest::newRow("plain_text") << lines({u"本文", u"", u"二"}) << qint64(0) << false;
    // The ruby 《ねこ》 counts 4. The note counts 7, and 8 with the line feed that goes with it.
    QTest::newRow("ruby_and_a_line_of_notes") << lines({u"猫《ねこ》", u"［＃改ページ］", u"犬"}) << qint64(4 + 8) << false;
    // The body adds 3 characters to the empty work, and 4 stay with its line feed, so the count
    // taken out is the empty work's size less 1.
    QTest::newRow("short_work_mostly_title_and_colophon")
        << work(QStringLiteral("詩"), QStringLiteral("　一行")) << qint64(work(QStringLiteral("詩"), QString()).size() - 1)
        << false;
    QTest::newRow("ruby_most_of_a_long_text") << rubied << qint64(rubied.size() - 20001) << false;
    // A colophon that comes first takes everything after it.
    QTest::newRow("colophon_before_the_body")
        << colophon(QStringLiteral("猫")).remove(kClosingLine) + body
        << qint64(colophon(QStringLiteral("猫")).size() - kClosingLine.size() + body.size()) << true;
}

void tst_AozoraFilter::takenOut()
{
    QFETCH(QString, text);
    QFETCH(qint64, takenOut);
    QFETCH(bool, most);

    ModelStore model;
    resetModel(model, 2, 32767, 32767);
    MemoryDevice pipe(text.toUtf8(), 4096, true);
    const LearnResult r =
        LearnSource(model, pipe, QStringLiteral("pipe"), nullptr, SourceEncoding::Utf8, SourceFilter::AozoraNotation);
    QCOMPARE(r.outcome, LearnResult::Outcome::Completed);
    // The counts are in UTF-16 code units, not in the bytes streamed: the plain row has 6 units
    // but 12 bytes.
    QCOMPARE(r.notationRead, qint64(text.size()));
    QCOMPARE(r.notationTakenOut, takenOut);
    // This sum needs rows that end in a line feed, as they all do. Otherwise the filter would add
    // a line end that was never read.
    QCOMPARE(r.notationRead - r.notationTakenOut, model.gTotal);
    QCOMPARE(r.notationTookMost, most);
}

void tst_AozoraFilter::gaiji_data()
{
    QTest::addColumn<QString>("note");
    QTest::addColumn<QString>("character");
    QTest::newRow("code_point_first") << QStringLiteral("「口＋世」、U+546D、第3水準1-84-77") << QStringLiteral("呭");
    QTest::newRow("beyond_the_basic_plane") << QStringLiteral("「土＋(口／口)」、U+20B9F") << QStringLiteral("𠮟");
    QTest::newRow("plane_2") << QStringLiteral("「廴＋囘」、第4水準2-12-11") << QStringLiteral("𢌞");
    QTest::newRow("plane_1_within_jis_x_0208") << QStringLiteral("1-16-1") << QStringLiteral("亜");
    QTest::newRow("plain_numbers") << QStringLiteral("「丸１」、1-13-1") << QStringLiteral("①");
    // One note can name a character made of two code points, so the result is a string and not a
    // single QChar.
    QTest::newRow("combining_pair") << QStringLiteral("「か」の半濁音、1-4-87") << QStringLiteral("か\u309A");
    // An empty string stands for "no character named". QCOMPARE takes a null and an empty QString
    // as equal.
    QTest::newRow("page_and_line") << QStringLiteral("「口＋世」、309-15") << QString();
    // A line end from a note would break the line it stands in.
    QTest::newRow("control_code_point_then_plane_row_cell") << QStringLiteral("「亜」、U+000D、1-16-1")
                                                            << QStringLiteral("亜");
    QTest::newRow("control_code_point_alone") << QStringLiteral("「口＋世」、U+000A") << QString();
    // Neither the first three nor the last three of four numbers may be taken for a plane, row and
    // cell.
    QTest::newRow("four_numbers") << QStringLiteral("1-2-3-4") << QString();
    // JIS X 0213 has 94 rows in a plane, so row 95 must be refused before any table is asked.
    QTest::newRow("row_out_of_range") << QStringLiteral("1-95-1") << QString();
    QTest::newRow("nothing_named") << QStringLiteral("「口＋世」") << QString();
}

void tst_AozoraFilter::gaiji()
{
    QFETCH(QString, note);
    QFETCH(QString, character);
    QCOMPARE(AozoraGaiji::character(note), character);
}

void tst_AozoraFilter::wholeFileLearnsLikeItsBody()
{
    // In code page 932 with CR LF line ends, as the files come.
    const QString file = lines({u"吾輩は猫である", u"夏目漱石", u""}) + kLegend
                         + lines({u"", u"［＃８字下げ］一［＃「一」は中見出し］",
                                  u"　吾輩《わがはい》は猫である。名前はまだ無い。",
                                  u"［＃ここから２字下げ］",
                                  u"　どこで生れたかとんと見当《けんとう》がつかぬ。", u"",
                                  u"「何でも｜薄暗《うすぐら》いじめじめした所で」", u"", u"",
                                  u"底本：「夏目漱石全集１」ちくま文庫、筑摩書房", u"　1987（昭和62）年9月29日第1刷発行",
                                  u"入力：柴田卓治", u"このファイルは、インターネットの図書館、青空文庫で作られました。"});
    // The body: the heading without its notes, no blank line after the
    // legend or before the colophon.
    const QString body = lines({u"一", u"　吾輩は猫である。名前はまだ無い。", u"　どこで生れたかとんと見当がつかぬ。",
                                u"", u"「何でも薄暗いじめじめした所で」"});
    // The copy is needed because replace() changes the string in place and file is const.
    learnedAlike(Cp932::encode(QString(file).replace(u'\n', QStringLiteral("\r\n"))), body);
}

void tst_AozoraFilter::longLineInPieces()
{
    // A line far longer than the filter takes at once, streamed a few
    // bytes at a time: every ruby goes, also one that a piece's end cuts.
    const QString unit = QStringLiteral("漢字《かんじ》と、");
    // A unit has 9 characters, so the line falls at most 8 short of three times the reach. The
    // same repeat count gives the expected text below.
    const QString line = unit.repeated(3 * AozoraFilter::kLineReach / unit.size());
    const QString expected = QStringLiteral("漢字と、").repeated(3 * AozoraFilter::kLineReach / unit.size()) + u'\n';
    QCOMPARE(AozoraFilter::clean(line), expected);

    ModelStore filtered;
    resetModel(filtered, 2, 32767, 32767);
    // 777 bytes are 259 characters of three bytes, 7 more than whole units of 9. Each chunk end
    // thus moves on by 7 places, and in time cuts the ruby at every position.
    MemoryDevice pipe(line.toUtf8(), 777, true);
    LearnSource(filtered, pipe, QStringLiteral("pipe"), nullptr, SourceEncoding::Utf8, SourceFilter::AozoraNotation);
    // A mark or reading that slipped through would appear in this list; the total below catches
    // text that was lost or doubled.
    QCOMPARE(filtered.gStringList(), QStringLiteral("\n漢字と、"));
    QCOMPARE(filtered.gTotal, qint64(expected.size()));
}

QTEST_GUILESS_MAIN(tst_AozoraFilter)
#include "tst_aozorafilter.moc"
