/*
 * Checks the filter and the gaiji lookup, first on whole strings and then through LearnSource().
 * Each row of the main table pairs a text with what must be left of it. cleaned() compares the
 * filter's result directly, and where code page 932 can hold the text, learnedAlike() also streams
 * it into a model and compares that with a model taught the expected text without the filter.
 */
#include "common/codepage.h"
#include "model/aozorafilter.h"
#include "model/aozoragaiji.h"
#include "model/modelstore.h"
#include "model/sourcereader.h"

#include "support/memorydevice.h"
#include "support/fixtures.h"

#include <QTest>

// Aozora Bunko's notation, taken out of a text as it streams in.
class tst_AozoraFilter : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleaned_data();
    void cleaned();
    void gaiji_data();
    void gaiji();
    void wholeFileLearnsLikeItsBody();
    void longLineInPieces();

private:
    static void learnedAlike(const QByteArray &source, const QString &body);
};

namespace {

// The explanation of the marks between two hyphen lines, which tells a title block from ordinary
// hyphen lines. Where it follows title and author, all three go, up to and including its closing
// hyphen line.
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

// Ends every part with a line feed, the last one too, so one part "a" gives "a\n". A text without
// a final line end has to be written as a plain literal.
QString lines(std::initializer_list<const char16_t *> parts)
{
    QString s;
    for (const char16_t *p : parts)
        s += QString::fromUtf16(p) + u'\n';
    return s;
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
    // A ruby must close on its own line; the 》 of the next line does not count.
    row("lone_ruby_open_stays", lines({u"「《」の字", u"》だけ"}), lines({u"「《」の字", u"》だけ"}));
    row("bar_without_ruby_stays", lines({u"a｜b", u"c《d》"}), lines({u"a｜b", u"c"}));
    // The bar nearest to the ruby marks its base and goes with it; the earlier one is text and
    // stays.
    row("second_bar_marks_the_base", lines({u"｜甲｜乙《おつ》"}), lines({u"｜甲乙"}));
    row("note", lines({u"猫である［＃「である」に傍点］。"}), lines({u"猫である。"}));
    // The quoted ［ opens no inner note, so the single ］ closes the whole note.
    row("note_with_brackets_inside", lines({u"あ［＃「［」は縦中横］い"}), lines({u"あい"}));
    // A line that held nothing but notes leaves no blank line behind, while lines blank from the
    // start are kept.
    row("note_alone_goes_with_its_line", lines({u"前", u"［＃５字下げ］［＃中見出し］", u"後"}), lines({u"前", u"後"}));
    row("bracket_without_sharp_stays", lines({u"［注］本文"}), lines({u"［注］本文"}));
    row("unclosed_note_stays", lines({u"あ［＃い", u"う］"}), lines({u"あ［＃い", u"う］"}));
    row("blank_lines_and_indents_stay", lines({u"　一行目", u"", u"「会話」", u""}),
        lines({u"　一行目", u"", u"「会話」", u""}));
    row("gaiji_by_code_point", lines({u"※［＃「身＋單」、U+8EC3、123-4］だ"}), lines({u"軃だ"}));
    row("gaiji_by_plane_row_cell", lines({u"※［＃「木＋吶のつくり」、第3水準1-85-54］を"}), lines({u"枘を"}));
    // A page and line number names no character, so the mark ※ goes together with its note.
    row("gaiji_of_page_and_line_goes", lines({u"※［＃「口＋世」、309-15］を"}), lines({u"を"}));
    row("note_of_gaiji_alone_stays_named", lines({u"※［＃「廴＋囘」、第4水準2-12-11］"}), lines({u"𢌞"}));
    // The text ends before a line that begins with 底本：, but the blank line above it stays. The
    // same word in mid-sentence ends nothing.
    row("colophon", lines({u"本文", u"", u"底本：「吾輩は猫である」", u"入力：誰か"}), lines({u"本文", u""}));
    // The note that marks the end of the body cuts the text by itself; here the next line does not
    // begin with 底本：.
    row("translation_colophon_after_body_end",
        lines({u"本文。", u"［＃本文終わり］", u"翻訳の底本：Arthur Conan Doyle (1891)", u"翻訳：某"}),
        lines({u"本文。"}));
    row("body_end_within_a_line", lines({u"終わり。［＃本文終わり］", u"後記"}), lines({u"終わり。"}));
    row("colophon_word_inside_a_sentence_stays", lines({u"この底本：の話", u"次"}), lines({u"この底本：の話", u"次"}));
    row("title_block", lines({u"吾輩は猫である", u"夏目漱石", u""}) + kLegend + lines({u"", u"　一"}),
        lines({u"", u"　一"}));
    row("hyphens_without_legend_stay",
        lines({u"題", u"----------", u"ただの線", u"----------", u"本文"}),
        lines({u"題", u"----------", u"ただの線", u"----------", u"本文"}));
    row("no_title_block", lines({u"本文《ほんぶん》だけ"}), lines({u"本文だけ"}));
    // The filter adds the missing line feed, so the expected text has one.
    row("last_line_without_line_end", QStringLiteral("猫《ねこ》"), lines({u"猫"}));
}

void tst_AozoraFilter::cleaned()
{
    QFETCH(QString, text);
    QFETCH(QString, learned);
    QCOMPARE(AozoraFilter::clean(text), learned);

    // Streamed a byte at a time in code page 932, where the notation is
    // representable, the model learns what the cleaned text teaches.
    if (Cp932::canEncode(text))
        learnedAlike(Cp932::encode(text), learned);
}

// Teaches one model `source` through the filter, with the encoding detected, and another `body` as
// plain UTF-8 without it. Comparing the transitions shows the order of the characters to be the
// same, which equal totals alone would not.
void tst_AozoraFilter::learnedAlike(const QByteArray &source, const QString &body)
{
    ModelStore filtered;
    resetModel(filtered);
    MemoryDevice pipe(source, 1, true);
    const LearnResult r =
        LearnSource(filtered, pipe, QStringLiteral("pipe"), nullptr, SourceEncoding::Auto, SourceFilter::AozoraNotation);
    QCOMPARE(r.outcome, LearnResult::Outcome::Completed);

    // The cleaned text ends its last line with a line feed, which the body
    // learned alone does without: the same line end is learned for it.
    ModelStore plain;
    resetModel(plain);
    TempFiles files;
    const LearnResult p = LearnSource(plain, files.write(QStringLiteral("body.txt"), body.toUtf8()), nullptr,
                                      SourceEncoding::Utf8);
    QCOMPARE(filtered.infoText(), plain.infoText());
    QCOMPARE(transitions(filtered), transitions(plain));
    QCOMPARE(r.secondEntry, p.secondEntry);
}

void tst_AozoraFilter::gaiji_data()
{
    QTest::addColumn<QString>("note");
    QTest::addColumn<QString>("character");
    QTest::newRow("code_point_first") << QStringLiteral("「口＋世」、U+546D、第3水準1-84-77") << QStringLiteral("呭");
    // The result takes two UTF-16 units, a surrogate pair.
    QTest::newRow("beyond_the_basic_plane") << QStringLiteral("「土＋(口／口)」、U+20B9F") << QStringLiteral("𠮟");
    QTest::newRow("plane_2") << QStringLiteral("「廴＋囘」、第4水準2-12-11") << QStringLiteral("𢌞");
    QTest::newRow("plane_1_within_jis_x_0208") << QStringLiteral("1-16-1") << QStringLiteral("亜");
    QTest::newRow("plain_numbers") << QStringLiteral("「丸１」、1-13-1") << QStringLiteral("①");
    // Here one cell stands for two characters, か and the combining mark U+309A.
    QTest::newRow("combining_pair") << QStringLiteral("「か」の半濁音、1-4-87") << QStringLiteral("か\u309A");
    QTest::newRow("page_and_line") << QStringLiteral("「口＋世」、309-15") << QString();
    // Four numbers in a row are no plane, row and cell; no three of them may be picked out.
    QTest::newRow("four_numbers") << QStringLiteral("1-2-3-4") << QString();
    // Rows end at 94.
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
    // The body: the blank line after the legend, the heading without its
    // notes, the blank lines before the colophon.
    const QString body = lines({u"", u"一", u"　吾輩は猫である。名前はまだ無い。", u"　どこで生れたかとんと見当がつかぬ。",
                                u"", u"「何でも薄暗いじめじめした所で」", u"", u""});
    // The body keeps plain line feeds, so equal models also show that CR LF is learned as one line
    // end.
    learnedAlike(Cp932::encode(QString(file).replace(u'\n', QStringLiteral("\r\n"))), body);
}

void tst_AozoraFilter::longLineInPieces()
{
    // A line far longer than the filter takes at once, streamed a few
    // bytes at a time: every ruby goes, also one that a piece's end cuts.
    const QString unit = QStringLiteral("漢字《かんじ》と、");
    // The unit has 9 characters, so the line is about three times the filter's reach.
    const QString line = unit.repeated(3 * AozoraFilter::kLineReach / unit.size());
    const QString expected = QStringLiteral("漢字と、").repeated(3 * AozoraFilter::kLineReach / unit.size()) + u'\n';
    QCOMPARE(AozoraFilter::clean(line), expected);

    ModelStore filtered;
    resetModel(filtered, 2, 32767, 32767);
    // The unit takes 27 bytes in UTF-8. As 777 is 28 units and 21 bytes, the cuts move through the
    // unit from piece to piece and also fall inside rubies.
    MemoryDevice pipe(line.toUtf8(), 777, true);
    LearnSource(filtered, pipe, QStringLiteral("pipe"), nullptr, SourceEncoding::Utf8, SourceFilter::AozoraNotation);
    // Any mark or reading left behind would add its characters to this list. The total below would
    // reveal lost or doubled text, which the list cannot show.
    QCOMPARE(filtered.gStringList(), QStringLiteral("\n漢字と、"));
    QCOMPARE(filtered.gTotal, qint64(expected.size()));
}

QTEST_GUILESS_MAIN(tst_AozoraFilter)
#include "tst_aozorafilter.moc"
