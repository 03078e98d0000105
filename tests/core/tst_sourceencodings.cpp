/*
 * Feeds text in several encodings, and bytes that are damaged on purpose, to LearnSource() and
 * checks both the encoding it reports and what the model then holds. The equality test learns the
 * text once as UTF-8 and takes that snapshot as the measure for the other encodings. Further tests
 * check how the encoding is judged when none is asked for, how far ahead the judge looks, and how
 * unreadable bytes and NULs are counted. Files are made afresh for each row, while model_ is kept,
 * so a test must reset it before learning.
 */
#include "common/codepage.h"
#include "model/encodingjudge.h"
#include "model/modelstore.h"
#include "model/sourcereader.h"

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
    void sameTextInEachEncoding_data();
    void sameTextInEachEncoding();
    void judgement_data();
    void judgement();
    void reachOfTheJudge_data();
    void reachOfTheJudge();
    void asciiPrefixLearnedBeforeLookingAhead();
    void unreadableBytesAndNulCounted_data();
    void unreadableBytesAndNulCounted();
    void encodingNames();

private:
    ModelStore model_;
    // Replaced by init() before each row, so source files of one row are not seen by the next.
    std::unique_ptr<TempFiles> files_;
};

namespace {

// Mixes CR LF and lone LF line ends, an empty line, ASCII and a last line without an end. Its
// characters must exist in each encoding tested, or encoded() hits its assertion.
const QString kText = QStringLiteral("吾輩は猫である。名前はまだ無い。\r\n"
                                     "どこで生れたか頓と見当がつかぬ。ABC 123\r\n"
                                     "\r\n"
                                     "「何でも薄暗い」（じめじめ）した所で\n"
                                     "ニャーニャー泣いていた事だけは記憶している。");

// Lines of random printable ASCII, so that at order 1 no count comes near
// its limit.
QByteArray asciiLines(qsizetype size)
{
    // The seed is fixed, so each run learns the same bytes. With 1 MB, each of the 95 characters
    // comes about 10,900 times and the line feed about 17,200 times, below the 32767 a state can
    // count.
    QRandomGenerator rng(7);
    QByteArray bytes;
    bytes.reserve(size + 1);
    // Each 61st byte is a line feed, which gives lines of 60 characters; the others run from 0x20
    // to 0x7E. The line feed added at the end makes the result one byte longer than asked.
    while (bytes.size() < size)
        bytes += bytes.size() % 61 == 60 ? '\n' : char(0x20 + rng.bounded(0x5F));
    return bytes + '\n';
}

QByteArray encoded(const QString &text, const char *encoding)
{
    if (qstrcmp(encoding, "cp932") == 0)
        return Cp932::encode(text);
    // Writes no byte order mark by default, so the rows that need one put it in front themselves.
    // Encodings other than the Unicode ones and Latin-1 depend on how Qt was built, hence the
    // check that the encoder is valid.
    QStringEncoder encoder(encoding);
    const QByteArray bytes = encoder.encode(text);
    Q_ASSERT(encoder.isValid() && !encoder.hasError());
    return bytes;
}

struct Learned {
    LearnResult result;
    QString info;
    QString kinds;
    QStringList cells;
};

Learned learnedFrom(QIODevice &device, SourceEncoding encoding, SourceFilter filter = SourceFilter::None)
{
    // A new model for each call, so the snapshot holds nothing from an earlier source and two
    // snapshots can be compared directly.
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

void tst_SourceEncodings::init()
{
    files_ = std::make_unique<TempFiles>();
}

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
    // Utf16 leaves the byte order open: without a mark the text is read as little endian, and in
    // the next row the mark FE FF makes it big endian.
    row("utf16_without_mark", utf16le, SourceEncoding::Utf16, SourceEncoding::Utf16Le);
    row("utf16_by_its_mark", "\xFE\xFF" + utf16be, SourceEncoding::Utf16, SourceEncoding::Utf16Be);
    row("utf16be_asked_for", utf16be, SourceEncoding::Utf16Be, SourceEncoding::Utf16Be);
    // A mark is dropped even when the byte order was named; learned as a character it would add a
    // kind and change the comparison.
    row("utf16le_asked_for_with_mark", "\xFF\xFE" + utf16le, SourceEncoding::Utf16Le, SourceEncoding::Utf16Le);
    row("euc_jp_asked_for", encoded(kText, "EUC-JP"), SourceEncoding::EucJp, SourceEncoding::EucJp);
    row("iso_2022_jp_asked_for", encoded(kText, "ISO-2022-JP"), SourceEncoding::Iso2022Jp, SourceEncoding::Iso2022Jp);
}

void tst_SourceEncodings::sameTextInEachEncoding()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, asked);
    QFETCH(int, read);
    QFile utf8(files_->write(QStringLiteral("utf8.txt"), kText.toUtf8()));
    QVERIFY(utf8.open(QIODevice::ReadOnly));
    const Learned expected = learnedFrom(utf8, SourceEncoding::Utf8);

    // From a file, and a byte at a time from a pipe, which cuts every
    // character and every line end.
    QFile file(files_->write(QStringLiteral("source.txt"), bytes));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Cuts each multi-byte character, escape sequence and CR LF pair between reads, so the decoder
    // has to keep its state from one read to the next.
    MemoryDevice pipe(bytes, 1, true);
    for (QIODevice *device : {static_cast<QIODevice *>(&file), static_cast<QIODevice *>(&pipe)}) {
        const Learned l = learnedFrom(*device, SourceEncoding(asked));
        QCOMPARE(int(l.result.encoding), read);
        QCOMPARE(l.info, expected.info);
        QCOMPARE(l.kinds, expected.kinds);
        QCOMPARE(l.cells, expected.cells);
        QCOMPARE(l.result.secondEntry, expected.result.secondEntry);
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
    QTest::newRow("ascii_alone") << QByteArray("plain text\n") << int(SourceEncoding::Cp932);
    QTest::newRow("utf8") << QStringLiteral("日本語\n").toUtf8() << int(SourceEncoding::Utf8);
    QTest::newRow("iso_2022_jp_escape_after_ascii")
        << QByteArray("Subject: ") + encoded(QStringLiteral("日本語"), "ISO-2022-JP") << int(SourceEncoding::Iso2022Jp);
    // This escape selects a Korean set, not one of ISO-2022-JP, so an escape byte alone must not
    // decide the judgement.
    QTest::newRow("escape_of_another_set") << QByteArray("a\x1B$)Cb\n") << int(SourceEncoding::Cp932);
    // The bytes are valid UTF-8 as well, but a known escape sequence outweighs that.
    QTest::newRow("escape_with_utf8") << QStringLiteral("日本語\x1B(B\n").toUtf8() << int(SourceEncoding::Iso2022Jp);
    QTest::newRow("euc_jp_after_long_ascii")
        << asciiLines(600 * 1024) + encoded(QStringLiteral("日本語の文章です。"), "EUC-JP")
        << int(SourceEncoding::EucJp);
}

void tst_SourceEncodings::judgement()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, judged);
    // Order 1 and the highest 16-bit limits let the 600 KB row be learned to its end, as the
    // Completed check needs.
    resetModel(model_, 1, 32767, 32767);
    const LearnResult r = LearnSource(model_, files_->write(QStringLiteral("source.txt"), bytes));
    QCOMPARE(int(r.encoding), judged);
    QCOMPARE(r.outcome, LearnResult::Outcome::Completed);
}

void tst_SourceEncodings::reachOfTheJudge_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("judged");
    const qsizetype reach = EncodingJudge::kReach;
    // UTF-8 of 3 bytes a character, up to the reach.
    const QByteArray utf8 = QStringLiteral("あ").toUtf8().repeated(reach / 3);
    const QByteArray euc = encoded(QStringLiteral("日本語の文章です。"), "EUC-JP");
    const QByteArray escape("\x1B$B");
    // Taking away 9 bytes, three whole characters, leaves room for the 3-byte escape to end inside
    // the reach.
    QTest::newRow("escape_within") << utf8.chopped(9) + escape << int(SourceEncoding::Iso2022Jp);
    // The filler ends exactly at the reach, so the escape starts on the first byte the judge must
    // not use.
    QTest::newRow("escape_beyond") << utf8 + QByteArray(reach % 3, 'a') + escape << int(SourceEncoding::Utf8);
    QTest::newRow("euc_jp_beyond") << utf8 + QByteArray(reach % 3, 'a') + euc << int(SourceEncoding::Utf8);
    // The sentence is 18 bytes in EUC-JP. Repeating it whole and filling up with "a" avoids a cut
    // character at the reach, which could count against EUC-JP by itself.
    const QByteArray eucText = euc.repeated(reach / euc.size());
    QTest::newRow("euc_jp_then_utf8_beyond") << eucText + QByteArray(reach - eucText.size(), 'a') + utf8.left(300)
                                             << int(SourceEncoding::EucJp);
}

void tst_SourceEncodings::reachOfTheJudge()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, judged);
    // Learning stops at the states limit long before the end; the judge
    // has looked at the first 16 MB already.
    resetModel(model_, 2, 100, 1200);
    const LearnResult r = LearnSource(model_, files_->write(QStringLiteral("source.txt"), bytes));
    QCOMPARE(int(r.encoding), judged);
}

void tst_SourceEncodings::asciiPrefixLearnedBeforeLookingAhead()
{
    // A pipe of 1 MB of ASCII, then UTF-8: by the first progress point
    // only the bytes learned and what the reader keeps ahead were read.
    const QByteArray bytes = asciiLines(1024 * 1024) + QStringLiteral("日本語").toUtf8();
    // The point of failure lies far past the data, so this device serves only as a pipe that
    // counts its reads, at 4096 bytes each.
    FailingDevice pipe(bytes, std::numeric_limits<int>::max(), FailingDevice::Failure::ReadError, 4096, true);
    RecordingProgress progress;
    int readsAtFirstPoint = 0;
    progress.actAt = 1;
    progress.action = [&] { readsAtFirstPoint = pipe.reads(); };
    resetModel(model_, 1, 32767, 32767);
    const LearnResult r = LearnSource(model_, pipe, QStringLiteral("pipe"), &progress);
    QCOMPARE(r.outcome, LearnResult::Outcome::Completed);
    QCOMPARE(r.encoding, SourceEncoding::Utf8);
    // Kinds are listed in order of first appearance, so the characters after the ASCII part come
    // last.
    QVERIFY(model_.gStringList().endsWith(QStringLiteral("日本語")));
    // Reading all of the pipe takes more than 256 reads; fewer than 128 means less than 512 KB was
    // taken in. A count of 0 would mean that the progress action never ran.
    QVERIFY2(readsAtFirstPoint > 0 && readsAtFirstPoint < 128, qPrintable(QString::number(readsAtFirstPoint)));
}

void tst_SourceEncodings::unreadableBytesAndNulCounted_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("encoding");
    QTest::addColumn<bool>("nul");
    QTest::addColumn<qint64>("replaced");
    QTest::addColumn<QString>("kinds");
    QTest::newRow("cp932_clean") << QByteArray("ab\x82\xa0") << int(SourceEncoding::Cp932) << false << qint64(0)
                                 << QStringLiteral("\nabあ");
    // The length is given because the NUL would otherwise end the literal. Both bad bytes are
    // counted, but they become the same character, so U+FFFD is listed once.
    QTest::newRow("cp932_nul_and_bad_bytes") << QByteArray("a\0b\x80\xFF", 5) << int(SourceEncoding::Cp932) << true
                                             << qint64(2) << QStringLiteral("\na") + QChar(0) + QStringLiteral("b\uFFFD");
    // The first three bytes are a genuine U+FFFD and must not be counted; only the cut-off lead
    // byte C3 is. Counting U+FFFD in the decoded text would give 2.
    QTest::newRow("utf8_bad_byte_and_real_fffd") << QByteArray("\xEF\xBF\xBD\xC3") << int(SourceEncoding::Utf8) << false
                                                 << qint64(1) << QStringLiteral("\n\uFFFD");
    QTest::newRow("euc_jp_lone_lead") << QByteArray("\xA4\xA2\xA4") << int(SourceEncoding::EucJp) << false << qint64(1)
                                      << QStringLiteral("\nあ\uFFFD");
    // The units are "a", the lone surrogate D800, "b" and NUL, followed by half a unit. The
    // surrogate counts as one although it takes two bytes, and the odd last byte makes it 2.
    QTest::newRow("utf16_odd_byte_and_lone_surrogate")
        << QByteArray("a\0\0\xD8" "b\0\0\0c", 9) << int(SourceEncoding::Utf16Le) << true << qint64(2)
        << QStringLiteral("\na\uFFFDb") + QChar(0);
    // Only the escape byte is replaced; the characters after it are read as plain ASCII.
    QTest::newRow("iso_2022_jp_unknown_escape") << QByteArray("\x1B$(Qab") << int(SourceEncoding::Iso2022Jp) << false
                                                << qint64(1) << QStringLiteral("\n\uFFFD$(Qab");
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
    // Each name must lead back to its own value, Auto and the open Utf16 included. Other spellings
    // may be accepted too, as Shift_JIS is, and an unknown name gives an empty optional, not Auto.
    for (SourceEncoding e : {SourceEncoding::Auto, SourceEncoding::Cp932, SourceEncoding::Utf8, SourceEncoding::EucJp,
                             SourceEncoding::Iso2022Jp, SourceEncoding::Utf16, SourceEncoding::Utf16Le,
                             SourceEncoding::Utf16Be})
        QCOMPARE(sourceEncodingNamed(sourceEncodingName(e)), std::optional<SourceEncoding>(e));
    QCOMPARE(sourceEncodingNamed(QStringLiteral("Shift_JIS")), std::optional<SourceEncoding>(SourceEncoding::Cp932));
    QCOMPARE(sourceEncodingNamed(QStringLiteral("latin1")), std::nullopt);
}

QTEST_GUILESS_MAIN(tst_SourceEncodings)
#include "tst_sourceencodings.moc"
