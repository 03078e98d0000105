/*
 * Writes the same or hand-made bytes in different encodings, learns them as sources and checks
 * which encoding was chosen, which characters came out and how many bytes could not be read. Where
 * decoded text matters, learnedFrom() learns the bytes into a model of its own and the result is
 * compared with that of the UTF-8 form. The other learning tests share model_, which they reset
 * before learning because nothing else clears it between rows. Two tests count the reads of a
 * device instead, to show that judging an encoding does not read a long source far ahead.
 */
#include "common/codepage.h"
#include "sources/encodingjudge.h"
#include "model/modelstore.h"
#include "learn/sourcereader.h"

#include "support/failingdevice.h"
#include "support/fixtures.h"

#include <QRandomGenerator>
#include <QStringEncoder>
#include <QTest>

#include <limits>

// One Japanese text in each encoding a source may come in: each gives the
// model, the statistics line and the preview of its UTF-8 form.
class tst_SourceEncodings : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    // Qt Test pairs the slots by name: the one ending in _data runs first and fills the table,
    // then its partner runs once for each row. Renaming one without the other leaves QFETCH
    // without data.
    void sameTextInEachEncoding_data();
    void sameTextInEachEncoding();
    void judgement_data();
    void judgement();
    void reachOfTheJudge_data();
    void reachOfTheJudge();
    void asciiPrefixLearnedBeforeLookingAhead();
    void readNoFurtherThanTheBytesDecide_data();
    void readNoFurtherThanTheBytesDecide();
    void iso2022JpSets_data();
    void iso2022JpSets();
    void unreadableBytesAndNulCounted_data();
    void unreadableBytesAndNulCounted();
    void encodingNames();

private:
    // Keeps what it learned from row to row, so a test that uses it must call resetModel() first,
    // with the order and limits it needs.
    ModelStore model_;
    std::unique_ptr<TempFiles> files_;
};

namespace {

// To serve every row it may hold only characters that code page 932, EUC-JP and ISO-2022-JP can
// all write. It mixes \r\n with \n, has an empty line and ends without a line end, so the
// comparison with UTF-8 covers these too.
const QString kText = QStringLiteral("　吾輩は猫である。名前はまだ無い。一\r\n"
                                     "どこで生れたか頓と見当がつかぬ。ABC 123\r\n"
                                     "\r\n"
                                     "「何でも薄暗い」（じめじめ）した所で\n"
                                     "ニャーニャー泣いていた事だけは記憶している。");

// Lines of random printable ASCII, so that at order 1 no count comes near
// its limit.
QByteArray asciiLines(qsizetype size)
{
    // The fixed seed gives the same bytes on every run, so a failure can be repeated.
    QRandomGenerator rng(7);
    QByteArray bytes;
    // One more than asked for, as the closing line feed comes on top: asciiLines(2000) returns
    // 2001 bytes.
    bytes.reserve(size + 1);
    // Positions 60, 121, 182 and so on become line feeds, which gives lines of 60 characters. The
    // bound is exclusive, so the others run from 0x20 to 0x7E; no escape byte, NUL or byte above
    // 0x7F can occur and hint at an encoding.
    while (bytes.size() < size)
        bytes += bytes.size() % 61 == 60 ? '\n' : char(0x20 + rng.bounded(0x5F));
    return bytes + '\n';
}

// Code page 932 goes through the program's own Cp932, the rest through Qt's encoder by name. No
// byte order mark is written, so rows that need one put it in front themselves.
QByteArray encoded(const QString &text, const char *encoding)
{
    if (qstrcmp(encoding, "cp932") == 0)
        return Cp932::encode(text);
    QStringEncoder encoder(encoding);
    // encode() only returns a proxy; the conversion runs when it becomes a QByteArray. Asking
    // hasError() before this line, or keeping the proxy with auto, would check an encoder that has
    // done nothing yet.
    const QByteArray bytes = encoder.encode(text);
    Q_ASSERT(encoder.isValid() && !encoder.hasError());
    return bytes;
}

// What two runs are compared by. The kinds alone would not do: they list a character once, so
// repeats and order show only in the transitions.
struct Learned {
    LearnResult result;
    QString info;
    QString kinds;
    QStringList cells;
};

// Learns into a new model on each call, so that nothing carries over between the runs compared.
// The device is read from where it stands and is used up, so a second run needs another device.
Learned learnedFrom(QIODevice &device, SourceEncoding encoding, SourceFilter filter = SourceFilter::None)
{
    ModelStore model;
    resetModel(model);
    Learned l;
    l.result = LearnSource(model, device, QStringLiteral("source"), nullptr, encoding, filter);
    l.info = model.infoText();
    l.kinds = model.gStringList();
    l.cells = transitions(model);
    return l;
}

} // namespace

// Qt Test calls this before each row, not just once per test. The rows can therefore reuse names
// such as source.txt, each with its own TempFiles.
void tst_SourceEncodings::init()
{
    files_ = std::make_unique<TempFiles>();
}

// asked is the encoding handed to LearnSource, read the one its result must name. They differ
// where the choice is left open: Auto names what was found, and Utf16 names the byte order in the
// end.
void tst_SourceEncodings::sameTextInEachEncoding_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("asked");
    QTest::addColumn<int>("read");
    const auto row = [](const char *tag, const QByteArray &bytes, SourceEncoding asked, SourceEncoding read) {
        QTest::newRow(tag) << bytes << int(asked) << int(read);
    };
    const QByteArray utf16le = encoded(kText, "UTF-16LE");
    const QByteArray utf16be = encoded(kText, "UTF-16BE");
    row("cp932", encoded(kText, "cp932"), SourceEncoding::Auto, SourceEncoding::Cp932);
    row("utf8_with_mark", kUtf8Bom.toByteArray() + kText.toUtf8(), SourceEncoding::Auto, SourceEncoding::Utf8);
    row("euc_jp", encoded(kText, "EUC-JP"), SourceEncoding::Auto, SourceEncoding::EucJp);
    row("iso_2022_jp", encoded(kText, "ISO-2022-JP"), SourceEncoding::Auto, SourceEncoding::Iso2022Jp);
    row("utf16le_mark", "\xFF\xFE" + utf16le, SourceEncoding::Auto, SourceEncoding::Utf16Le);
    row("utf16be_mark", "\xFE\xFF" + utf16be, SourceEncoding::Auto, SourceEncoding::Utf16Be);
    // Utf16 leaves only the byte order open: without a mark it is read as little endian, and in
    // the next row the mark FE FF makes it big endian.
    row("utf16_without_mark", utf16le, SourceEncoding::Utf16, SourceEncoding::Utf16Le);
    row("utf16_by_its_mark", "\xFE\xFF" + utf16be, SourceEncoding::Utf16, SourceEncoding::Utf16Be);
    row("utf16be_asked_for", utf16be, SourceEncoding::Utf16Be, SourceEncoding::Utf16Be);
    row("utf16le_asked_for_with_mark", "\xFF\xFE" + utf16le, SourceEncoding::Utf16Le, SourceEncoding::Utf16Le);
    row("euc_jp_asked_for", encoded(kText, "EUC-JP"), SourceEncoding::EucJp, SourceEncoding::EucJp);
    row("iso_2022_jp_asked_for", encoded(kText, "ISO-2022-JP"), SourceEncoding::Iso2022Jp, SourceEncoding::Iso2022Jp);
    // Without a mark, by the NUL bytes of its line ends and ASCII; the text
    // holds 一 and 　, whose NUL bytes stand where ASCII's do not.
    row("utf16le_judged", utf16le, SourceEncoding::Auto, SourceEncoding::Utf16Le);
    row("utf16be_judged", utf16be, SourceEncoding::Auto, SourceEncoding::Utf16Be);
}

void tst_SourceEncodings::sameTextInEachEncoding()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, asked);
    QFETCH(int, read);
    // The reference is the plain UTF-8 form, read with its encoding given, so that no judging
    // takes part in what the other rows are measured by.
    QFile utf8(files_->write(QStringLiteral("utf8.txt"), kText.toUtf8()));
    QVERIFY(utf8.open(QIODevice::ReadOnly));
    const Learned expected = learnedFrom(utf8, SourceEncoding::Utf8);

    // From a file, and a byte at a time from a pipe, which cuts every
    // character and every line end.
    QFile file(files_->write(QStringLiteral("source.txt"), bytes));
    QVERIFY(file.open(QIODevice::ReadOnly));
    MemoryDevice pipe(bytes, 1, true);
    // A failed QCOMPARE returns from the slot at once, so after a failure with the file the pipe
    // is not tried.
    for (QIODevice *device : {static_cast<QIODevice *>(&file), static_cast<QIODevice *>(&pipe)}) {
        const Learned l = learnedFrom(*device, SourceEncoding(asked));
        QCOMPARE(int(l.result.encoding), read);
        QCOMPARE(l.info, expected.info);
        QCOMPARE(l.kinds, expected.kinds);
        QCOMPARE(l.cells, expected.cells);
        QCOMPARE(l.result.secondEntry, expected.result.secondEntry);
        // The text can be written in full in each encoding, so a single replaced byte means wrong
        // decoding, even if the model happened to match.
        QCOMPARE(l.result.replacedBytes, qint64(0));
    }
}

void tst_SourceEncodings::judgement_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("judged");
    QTest::newRow("short_euc_jp") << encoded(QStringLiteral("日本語の文章です。\n"), "EUC-JP") << int(SourceEncoding::EucJp);
    QTest::newRow("short_cp932") << encoded(QStringLiteral("日本語の文章です。\n"), "cp932") << int(SourceEncoding::Cp932);
    // ｱｲｳ in code page 932 is also a pair and a lone byte in EUC-JP: the
    // judge is not sure, and code page 932 stays.
    QTest::newRow("valid_in_both") << QByteArray("\xB1\xB2\xB3\n") << int(SourceEncoding::Cp932);
    // ASCII reads the same in code page 932, EUC-JP and UTF-8, so nothing decides and the
    // fallback, code page 932, is named.
    QTest::newRow("ascii_alone") << QByteArray("plain text\n") << int(SourceEncoding::Cp932);
    QTest::newRow("utf8") << QStringLiteral("日本語\n").toUtf8() << int(SourceEncoding::Utf8);
    QTest::newRow("iso_2022_jp_escape_after_ascii")
        << QByteArray("Subject: ") + encoded(QStringLiteral("日本語"), "ISO-2022-JP") << int(SourceEncoding::Iso2022Jp);
    // ESC $ ) C names no set that counts as ISO-2022-JP here, so an escape byte by itself does not
    // settle the judgement.
    QTest::newRow("escape_of_another_set") << QByteArray("a\x1B$)Cb\n") << int(SourceEncoding::Cp932);
    // An escape sequence of ISO-2022-JP outweighs valid UTF-8 before it.
    QTest::newRow("escape_with_utf8") << QStringLiteral("日本語\x1B(B\n").toUtf8() << int(SourceEncoding::Iso2022Jp);
    const QString japanese = QStringLiteral("日本語の文章です。\r\n");
    QTest::newRow("utf16le_of_ascii") << encoded(QStringLiteral("plain\r\ntext\n"), "UTF-16LE") << int(SourceEncoding::Utf16Le);
    // There is no line end here, so the only NUL bytes are those of the space and ABC, each the
    // first byte of its pair.
    QTest::newRow("utf16be_of_one_line") << encoded(QStringLiteral("日本語 ABC"), "UTF-16BE") << int(SourceEncoding::Utf16Be);
    // Dropping two bytes leaves the high surrogate of 𠀋 as the last unit. At the very end that
    // counts as text cut short, unlike the lone surrogate further down, which rules UTF-16 out.
    QTest::newRow("utf16le_cut_off_in_a_pair")
        << encoded(japanese + QStringLiteral("𠀋"), "UTF-16LE").chopped(2) << int(SourceEncoding::Utf16Le);
    // NUL bytes that UTF-16 does not explain: a stray one in code page 932,
    // U+0000, a lone surrogate, line ends without their NUL, one only
    // beyond the first kilobyte.
    QTest::newRow("cp932_with_a_stray_nul") << encoded(japanese, "cp932") + QByteArray("a\0b\r\n", 5)
                                            << int(SourceEncoding::Cp932);
    QTest::newRow("utf16le_with_u0000") << encoded(japanese, "UTF-16LE") + QByteArray(2, '\0') << int(SourceEncoding::Cp932);
    QTest::newRow("utf16le_with_a_lone_surrogate")
        << encoded(japanese, "UTF-16LE") + QByteArray("\x00\xDC", 2) << int(SourceEncoding::Cp932);
    // 14 bytes make seven whole pairs, so the length does not rule UTF-16 out. Each \r\n begins at
    // an even offset (4, 8 and 12) and would be one unit, 0x0A0D or 0x0D0A, rather than a line
    // end.
    QTest::newRow("line_ends_without_nul") << QByteArray("ab\0c\r\nde\r\nfg\r\n", 14) << int(SourceEncoding::Cp932);
    QTest::newRow("nul_beyond_the_first_kilobyte")
        << asciiLines(2000) + encoded(QStringLiteral("あ\n"), "UTF-16LE") << int(SourceEncoding::Cp932);
    // ISO-2022-JP-2004 writes JIS X 0213 alone.
    QTest::newRow("iso_2022_jp_2004") << QByteArray("\x1B$(Q\x2E\x22\x1B(B\n") << int(SourceEncoding::Iso2022Jp);
    // EUC-JP that is not code page 932 (0xFD, 0xFE), and code page 932
    // that is not EUC-JP, each decided at once.
    QTest::newRow("euc_jp_not_cp932") << encoded(QStringLiteral("胤"), "EUC-JP") + QByteArray("\xA4\xA2\n")
                                      << int(SourceEncoding::EucJp);
    // 30 times 9 bytes are 270 bytes of valid UTF-8 before the 0xFF, enough to settle the
    // encoding; the bad byte no longer changes it.
    QTest::newRow("utf8_decided_before_a_bad_byte")
        << QStringLiteral("日本語").repeated(30).toUtf8() + "\xFF\n" << int(SourceEncoding::Utf8);
    // The first byte above 0x7F comes after 600 KB, so the judgement must stay open through a long
    // run of ASCII instead of falling back early.
    QTest::newRow("euc_jp_after_long_ascii")
        << asciiLines(600 * 1024) + encoded(QStringLiteral("日本語の文章です。"), "EUC-JP")
        << int(SourceEncoding::EucJp);
}

void tst_SourceEncodings::judgement()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, judged);
    // Order 1 and high limits let the longest row be learned to its end, which the check for
    // Completed below needs. A limit reached earlier could end the learning before the deciding
    // bytes.
    resetModel(model_, 1, 32767, 32767);
    const LearnResult r = LearnSource(model_, files_->write(QStringLiteral("source.txt"), bytes));
    QCOMPARE(int(r.encoding), judged);
    QCOMPARE(r.outcome, LearnResult::Outcome::Completed);
}

// The rows put the deciding bytes just inside or just past kReach. They are built from the
// constant, so they follow it when it changes.
void tst_SourceEncodings::reachOfTheJudge_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("judged");
    const qsizetype reach = EncodingJudge::kReach;
    // One character of UTF-8, then ASCII up to the reach.
    const QByteArray utf8 = QStringLiteral("あ").toUtf8() + QByteArray(reach - 3, 'a');
    // Nine characters of two bytes each, 18 bytes.
    const QByteArray euc = encoded(QStringLiteral("日本語の文章です。"), "EUC-JP");
    const QByteArray escape("\x1B$B");
    // Dropping three letters and adding the three bytes of the escape sequence keeps the length at
    // exactly kReach, so its last byte is the last one looked at. In the next row the sequence
    // starts at offset kReach and is not seen.
    QTest::newRow("escape_within") << utf8.chopped(3) + escape << int(SourceEncoding::Iso2022Jp);
    QTest::newRow("escape_beyond") << utf8 + escape << int(SourceEncoding::Utf8);
    QTest::newRow("euc_jp_beyond") << utf8 + euc << int(SourceEncoding::Utf8);
    // The division rounds down, so only whole characters are repeated, and the letters added in
    // the next row fill up to the reach. No pair is cut there, and the UTF-8 starts exactly beyond
    // it.
    const QByteArray eucText = euc.repeated(reach / euc.size());
    QTest::newRow("euc_jp_then_utf8_beyond") << eucText + QByteArray(reach - eucText.size(), 'a') + utf8.left(300)
                                             << int(SourceEncoding::EucJp);
}

void tst_SourceEncodings::reachOfTheJudge()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, judged);
    // Learning stops at a limit long before the end; the judge has looked
    // as far as the bytes needed.
    resetModel(model_, 2, 100, 1200);
    const LearnResult r = LearnSource(model_, files_->write(QStringLiteral("source.txt"), bytes));
    // Only the encoding is compared, as the learning is meant to end at a limit here.
    QCOMPARE(int(r.encoding), judged);
}

void tst_SourceEncodings::asciiPrefixLearnedBeforeLookingAhead()
{
    // A pipe of 1 MB of ASCII, then UTF-8: by the first progress point
    // only the bytes learned and what the reader keeps ahead were read.
    const QByteArray bytes = asciiLines(1024 * 1024) + QStringLiteral("日本語").toUtf8();
    // The same kind of device that other tests let fail; with the highest int as its bound it
    // delivers the whole source, as the check for Completed confirms. It gives at most 4096 bytes
    // a read and is sequential.
    FailingDevice pipe(bytes, std::numeric_limits<int>::max(), FailingDevice::Failure::ReadError, 4096, true);
    RecordingProgress progress;
    int readsAtFirstPoint = 0;
    progress.actAt = 1;
    // Must be set before LearnSource runs. The count stays 0 if no progress point is ever
    // reported, which the check for more than 0 below would catch.
    progress.action = [&] { readsAtFirstPoint = pipe.reads(); };
    resetModel(model_, 1, 32767, 32767);
    const LearnResult r = LearnSource(model_, pipe, QStringLiteral("pipe"), &progress);
    QCOMPARE(r.outcome, LearnResult::Outcome::Completed);
    QCOMPARE(r.encoding, SourceEncoding::Utf8);
    // Kinds are listed in the order they first appear, so the three characters after the ASCII
    // must be the last ones. Read in another encoding, they would be different characters.
    QVERIFY(model_.gStringList().endsWith(QStringLiteral("日本語")));
    // 128 reads of 4096 bytes are 512 KB, half of the ASCII. Staying below that shows that the
    // learning began before the UTF-8 at the end was read.
    QVERIFY2(readsAtFirstPoint > 0 && readsAtFirstPoint < 128, qPrintable(QString::number(readsAtFirstPoint)));
}

void tst_SourceEncodings::readNoFurtherThanTheBytesDecide_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("sequential");
    QTest::addColumn<int>("judged");
    // 18 MB, whose learning stops at a count limit in its first megabyte.
    QRandomGenerator rng(3);
    // Four characters are added at a time, so the loop ends at 4000 with 1000 lines. の and the
    // line end recur in each of them while the character in front varies.
    QString text;
    while (text.size() < 4000)
        text += QChar(char16_t(0x4E00 + rng.bounded(2000))) + QStringLiteral("の\r\n");
    const qsizetype size = qsizetype(18) << 20;
    // One copy more than fits, cut to exactly 18 MB. The cut may fall inside a character, which
    // does no harm as the learning stops long before it.
    const auto repeated = [size](const QByteArray &bytes) { return bytes.repeated(size / bytes.size() + 1).left(size); };
    const QByteArray cp932 = repeated(encoded(text, "cp932"));
    // 胤 comes first because its EUC-JP bytes include 0xFD, which code page 932 does not have, so
    // the encoding is decided at the start.
    const QByteArray euc = repeated(encoded(QStringLiteral("胤") + text, "EUC-JP"));
    const QByteArray utf8 = repeated(text.toUtf8());
    QTest::newRow("cp932_file") << cp932 << false << int(SourceEncoding::Cp932);
    QTest::newRow("cp932_pipe") << cp932 << true << int(SourceEncoding::Cp932);
    QTest::newRow("euc_jp_file") << euc << false << int(SourceEncoding::EucJp);
    QTest::newRow("utf8_pipe") << utf8 << true << int(SourceEncoding::Utf8);
}

void tst_SourceEncodings::readNoFurtherThanTheBytesDecide()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, sequential);
    QFETCH(int, judged);
    // With 64 KB a read, the bound of 4 MB below allows fewer than 64 reads, where the whole
    // source would take 288.
    constexpr qint64 kBytesPerRead = 64 * 1024;
    FailingDevice device(bytes, std::numeric_limits<int>::max(), FailingDevice::Failure::ReadError, kBytesPerRead,
                         sequential);
    resetModel(model_, 2, 32767, 32767);
    const LearnResult r = LearnSource(model_, device, QStringLiteral("source"));
    QCOMPARE(r.outcome, LearnResult::Outcome::CountLimit);
    QCOMPARE(int(r.encoding), judged);
    // Shows that the count limit was met early; otherwise a low number of reads could not be
    // expected.
    QVERIFY(model_.gTotal < 1024 * 1024);
    // What was learned and the reader's few buffers ahead of it.
    QVERIFY2(device.reads() * kBytesPerRead < 4 * 1024 * 1024, qPrintable(QString::number(device.reads())));
}

void tst_SourceEncodings::iso2022JpSets_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("replaced");
    // Switches back to ASCII. Escape sequences that are understood select a set and give no
    // character, so they are not among the replaced bytes.
    const QByteArray ascii("\x1B(B");
    // JIS X 0213 as ISO-2022-JP-2004 and ISO-2022-JP-3 write it: a kana
    // with its combining mark, a character beyond the BMP, plane 2.
    QTest::newRow("jis_x_0213_plane_1") << QByteArray("\x1B$(Q\x24\x77\x2E\x22\x21\x21") + ascii + "a"
                                        << QStringLiteral("か\u309A𠀋　a") << qint64(0);
    // The one code 24 77 becomes two code points, か and the combining mark U+309A.
    QTest::newRow("jis_x_0213_plane_1_of_2000") << QByteArray("\x1B$(O\x24\x77") + ascii << QStringLiteral("か\u309A")
                                                << qint64(0);
    QTest::newRow("jis_x_0213_plane_2") << QByteArray("\x1B$(P\x21\x21") + ascii << QStringLiteral("𠂉") << qint64(0);
    // The count is in bytes: one U+FFFD stands for the pair 22 21, which makes 2.
    QTest::newRow("jis_x_0213_no_character") << QByteArray("\x1B$(P\x22\x21") + ascii << QStringLiteral("\uFFFD")
                                             << qint64(2);
    // Another set: every character up to the next escape sequence is one
    // U+FFFD, its line ends stay.
    QTest::newRow("set_of_two_bytes") << QByteArray("\x1B$A\x30\x21\x30\x22\r\n\x30\x23") + ascii + "z"
                                      << QStringLiteral("\uFFFD\uFFFD\n\uFFFDz") << qint64(6);
    QTest::newRow("set_of_two_bytes_in_parentheses") << QByteArray("\x1B$(C\x30\x21") + ascii + "z"
                                                     << QStringLiteral("\uFFFDz") << qint64(2);
    // In this set each byte is a character, so a and b give two U+FFFD and a count of 2, where a
    // set of two bytes would give one U+FFFD for both.
    QTest::newRow("set_of_one_byte") << QByteArray("\x1B(Cab") + ascii + "z" << QStringLiteral("\uFFFD\uFFFDz")
                                     << qint64(2);
    // Other escape sequences are one U+FFFD each, and the set stays.
    QTest::newRow("another_escape_sequence") << QByteArray("a\x1B$)Cb") << QStringLiteral("a\uFFFDb") << qint64(4);
    // The first escape byte is followed by another one and so begins no sequence: it alone is
    // replaced. The second still starts ESC ( B, which must not be swallowed with it.
    QTest::newRow("escape_byte_alone") << QByteArray("a\x1B\x1B(Bb") << QStringLiteral("a\uFFFDb") << qint64(1);
    // Cut off by the end or a line end, the escape byte begins none.
    QTest::newRow("escape_sequence_cut_off") << QByteArray("a\x1B$(") << QStringLiteral("a\uFFFD$(") << qint64(1);
    // ESC ( C selects a set of one byte, so x, the escape byte, ! and y are one U+FFFD each, 4 in
    // all. The line end stays and does not end the set, or y would be read as ASCII.
    QTest::newRow("escape_sequence_cut_off_by_a_line_end")
        << QByteArray("\x1B(Cx\x1B!\r\ny") << QStringLiteral("\uFFFD\uFFFD\uFFFD\n\uFFFD") << qint64(4);
}

void tst_SourceEncodings::iso2022JpSets()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(qint64, replaced);
    // From a file, and a byte at a time from a pipe.
    QFile utf8(files_->write(QStringLiteral("utf8.txt"), text.toUtf8()));
    QVERIFY(utf8.open(QIODevice::ReadOnly));
    // The expected text holds U+FFFD as real characters, so its own count of replaced bytes is of
    // no use; the row gives that number instead.
    const Learned expected = learnedFrom(utf8, SourceEncoding::Utf8);
    QFile file(files_->write(QStringLiteral("source.txt"), bytes));
    QVERIFY(file.open(QIODevice::ReadOnly));
    MemoryDevice pipe(bytes, 1, true);
    for (QIODevice *device : {static_cast<QIODevice *>(&file), static_cast<QIODevice *>(&pipe)}) {
        const Learned l = learnedFrom(*device, SourceEncoding::Iso2022Jp);
        QCOMPARE(l.kinds, expected.kinds);
        QCOMPARE(l.cells, expected.cells);
        QCOMPARE(l.result.replacedBytes, replaced);
    }
}

// kinds starts with the line feed, which the model holds from the beginning, and then lists each
// character once in order of first appearance. Several U+FFFD therefore show as one, and only
// replaced tells how many bytes were lost.
void tst_SourceEncodings::unreadableBytesAndNulCounted_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("encoding");
    QTest::addColumn<bool>("nul");
    QTest::addColumn<qint64>("replaced");
    QTest::addColumn<QString>("kinds");
    QTest::newRow("cp932_clean") << QByteArray("ab\x82\xa0") << int(SourceEncoding::Cp932) << false << qint64(0)
                                 << QStringLiteral("\nabあ");
    // The size is given because a QByteArray made from a plain literal ends at the first NUL. That
    // NUL is kept as a character and reported by heldNul; only 0x80 and 0xFF count as replaced.
    QTest::newRow("cp932_nul_and_bad_bytes") << QByteArray("a\0b\x80\xFF", 5) << int(SourceEncoding::Cp932) << true
                                             << qint64(2) << QStringLiteral("\na") + QChar(0) + QStringLiteral("b\uFFFD");
    // EF BF BD is U+FFFD properly written and is not counted. The lone lead byte C3 becomes the
    // same character and is, hence 1.
    QTest::newRow("utf8_bad_byte_and_real_fffd") << QByteArray("\xEF\xBF\xBD\xC3") << int(SourceEncoding::Utf8) << false
                                                 << qint64(1) << QStringLiteral("\n\uFFFD");
    QTest::newRow("euc_jp_lone_lead") << QByteArray("\xA4\xA2\xA4") << int(SourceEncoding::EucJp) << false << qint64(1)
                                      << QStringLiteral("\nあ\uFFFD");
    // Bytes, not the U+FFFD they became: three pairs of no character.
    QTest::newRow("euc_jp_pairs_of_no_character") << QByteArray("\xA9\xA1\xA9\xA2\xA9\xA3") << int(SourceEncoding::EucJp)
                                                  << false << qint64(6) << QStringLiteral("\n\uFFFD");
    // Both bytes are lost: 0x40 is not kept as an @ after the pair fails.
    QTest::newRow("cp932_pair_of_no_character") << QByteArray("a\x85\x40") << int(SourceEncoding::Cp932) << false
                                                << qint64(2) << QStringLiteral("\na\uFFFD");
    // Read in pairs: a, the lone surrogate D800 (2 bytes), b, U+0000, and the odd byte c (1 byte),
    // so 3 are replaced. The literal is split because \xD8b would be read as one longer
    // hexadecimal escape.
    QTest::newRow("utf16_odd_byte_and_lone_surrogate")
        << QByteArray("a\0\0\xD8" "b\0\0\0c", 9) << int(SourceEncoding::Utf16Le) << true << qint64(3)
        << QStringLiteral("\na\uFFFDb") + QChar(0);
    // The bytes of a and b form one pair in the set that ESC $ A selects, so they give one U+FFFD
    // and a count of 2; c is ASCII again.
    QTest::newRow("iso_2022_jp_unknown_set") << QByteArray("\x1B$Aab\x1B(Bc") << int(SourceEncoding::Iso2022Jp) << false
                                             << qint64(2) << QStringLiteral("\n\uFFFDc");
}

void tst_SourceEncodings::unreadableBytesAndNulCounted()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, encoding);
    QFETCH(bool, nul);
    QFETCH(qint64, replaced);
    QFETCH(QString, kinds);
    resetModel(model_);
    const LearnResult r = LearnSource(model_, files_->write(QStringLiteral("source.txt"), bytes), nullptr,
                                      SourceEncoding(encoding));
    QCOMPARE(r.outcome, LearnResult::Outcome::Completed);
    QCOMPARE(r.heldNul, nul);
    QCOMPARE(r.replacedBytes, replaced);
    QCOMPARE(model_.gStringList(), kinds);
}

void tst_SourceEncodings::encodingNames()
{
    // Each name must lead back to its own encoding. The list is written out by hand, so a new
    // encoding is covered only once it is added here.
    for (SourceEncoding e : {SourceEncoding::Auto, SourceEncoding::Cp932, SourceEncoding::Utf8, SourceEncoding::EucJp,
                             SourceEncoding::Iso2022Jp, SourceEncoding::Utf16, SourceEncoding::Utf16Le,
                             SourceEncoding::Utf16Be})
        QCOMPARE(sourceEncodingNamed(sourceEncodingName(e)), std::optional<SourceEncoding>(e));
    // A second name for code page 932, accepted on input. An unknown name gives no value rather
    // than falling back to Auto.
    QCOMPARE(sourceEncodingNamed(QStringLiteral("Shift_JIS")), std::optional<SourceEncoding>(SourceEncoding::Cp932));
    QCOMPARE(sourceEncodingNamed(QStringLiteral("latin1")), std::nullopt);
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc output is included
// after it because the Q_OBJECT class is declared in a .cpp and its generated code must see the
// full class.
QTEST_GUILESS_MAIN(tst_SourceEncodings)
#include "tst_sourceencodings.moc"
