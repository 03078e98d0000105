/*
 * Checks the conversions between bytes and text: decoding and encoding of code page 932, the
 * signed number given to a character, and validation and decoding of UTF-8. Most tests are tables
 * of bytes and text, run row by row. One walks through every two-byte code and compares it with
 * the system's own converter. Malformed input is covered throughout: it must become replacement
 * characters without swallowing the good bytes beside it.
 */
#include "common/codepage.h"
#include "sources/utf8.h"

#include <QStringDecoder>
#include <QTest>

class tst_Codepage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void decoding_data();
    void decoding();
    void leadByteCarriedToNextChunk();
    void everyPairAsTheSystemDecodesIt();
    void encoding_data();
    void encoding();
    void codes_data();
    void codes();
    void japaneseSystemCharacters_data();
    void japaneseSystemCharacters();
    void utf8_data();
    void utf8();
};

void tst_Codepage::decoding_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("ascii") << QByteArray("ab\\~") << QStringLiteral("ab\\~");
    QTest::newRow("control_bytes_unchanged") << QByteArray("\x01\x1a\x1c\x7f", 4) << QStringLiteral("\x01\x1a\x1c\x7f");
    // The length has to be given on both sides, as a zero byte would otherwise end the string
    // after "a".
    QTest::newRow("nul_kept") << QByteArray("a\0b", 3) << QString::fromUtf16(u"a\0b", 3);
    QTest::newRow("hiragana") << QByteArray("\x82\xa0\x82\xa2") << QStringLiteral("あい");
    QTest::newRow("half_width_katakana") << QByteArray("\xb1\xdf") << QStringLiteral("ｱﾟ");
    QTest::newRow("nec_extension") << QByteArray("\x87\x40") << QStringLiteral("①");
    QTest::newRow("ibm_extension") << QByteArray("\xfa\x40") << QStringLiteral("ⅰ");
    QTest::newRow("wave_dash_as_windows") << QByteArray("\x81\x60") << QStringLiteral("～");
    // None of these bytes is a lead byte or a half-width katakana, so each gives a replacement
    // character of its own.
    QTest::newRow("invalid_single_bytes") << QByteArray("\x80\xa0\xfd") << QStringLiteral("\uFFFD\uFFFD\uFFFD");
    QTest::newRow("lead_at_end") << QByteArray("a\x82") << QStringLiteral("a\uFFFD");
    // 0x0A cannot be a trail byte, so only the lead is replaced. Taking both bytes as a pair would
    // lose the line feed and join two lines.
    QTest::newRow("lead_before_ascii_keeps_ascii") << QByteArray("\x82\x0a") << QStringLiteral("\uFFFD\n");
    // Both bytes are in range, so the pair is consumed as a unit and gives one replacement
    // character, not two.
    QTest::newRow("unassigned_pair") << QByteArray("\xfc\xfc") << QStringLiteral("\uFFFD");
}

void tst_Codepage::decoding()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(Cp932::decode(bytes), text);
}

void tst_Codepage::leadByteCarriedToNextChunk()
{
    QString out;
    const QByteArray first("a\x82");
    // Only "a" counts as consumed, and nothing is written for the lead byte. The caller has to put
    // that byte in front of the next chunk, as the next call does.
    QCOMPARE(Cp932::decodeAppend(first, out, false), qsizetype(1));
    QCOMPARE(Cp932::decodeAppend(QByteArray("\x82\xa0"), out, true), qsizetype(2));
    QCOMPARE(out, QStringLiteral("aあ"));
}

void tst_Codepage::everyPairAsTheSystemDecodesIt()
{
    // The tables are made from the system's converter in one pass; each pair
    // must decode as the converter decodes it alone, where that gives one
    // character beyond ASCII.
    QStringDecoder system("windows-31j", QStringConverter::Flag::Stateless);
    QVERIFY(system.isValid());
    int pairs = 0;
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        // 0xA0 to 0xDF are no lead bytes; the half-width katakana lie there as single bytes.
        if (lead > 0x9F && lead < 0xE0)
            continue;
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            if (trail == 0x7F)
                continue;
            const char pair[2] = {char(lead), char(trail)};
            const QString alone = system.decode(QByteArrayView(pair, 2));
            // Where the converter gives several units, an ASCII character or a control, the table
            // is expected to hold no character for the pair.
            const bool kept = alone.size() == 1 && alone.at(0).unicode() >= 0x80 && alone.at(0) != QChar(0x1A);
            QCOMPARE(Cp932::decode(QByteArrayView(pair, 2)), kept ? alone : QStringLiteral("\uFFFD"));
            ++pairs;
        }
    }
    // The leads are 31 from 0x81 to 0x9F and 29 from 0xE0 to 0xFC. The trails are 189 less 0x7F.
    // That makes 11280 pairs, and the count shows that no range was skipped.
    QCOMPARE(pairs, 60 * 188);
}

void tst_Codepage::encoding_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("unmappable");
    QTest::newRow("ascii_and_crlf") << QStringLiteral("a\r\nb") << QByteArray("a\r\nb") << 0;
    QTest::newRow("hiragana") << QStringLiteral("あ") << QByteArray("\x82\xa0") << 0;
    QTest::newRow("half_width_katakana") << QStringLiteral("ｱ") << QByteArray("\xb1") << 0;
    QTest::newRow("nec_extension") << QStringLiteral("①") << QByteArray("\x87\x40") << 0;
    // Unmappable characters are counted and replaced per UTF-16 unit, so one emoji gives two
    // question marks.
    QTest::newRow("emoji_two_units") << QStringLiteral("a😀") << QByteArray("a??") << 2;
    QTest::newRow("replacement_char") << QStringLiteral("\uFFFD") << QByteArray("?") << 1;
}

void tst_Codepage::encoding()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QFETCH(int, unmappable);
    // Starting from -1 shows that encode() sets the count even when it is zero.
    qsizetype bad = -1;
    QCOMPARE(Cp932::encode(text, &bad), bytes);
    QCOMPARE(int(bad), unmappable);
    QCOMPARE(Cp932::canEncode(text), unmappable == 0);
    // Text with replaced characters cannot come back, so the round trip is checked only for rows
    // without any.
    if (unmappable == 0)
        QCOMPARE(Cp932::decode(bytes), text);
}

void tst_Codepage::codes_data()
{
    QTest::addColumn<QChar>("ch");
    QTest::addColumn<int>("code");
    QTest::newRow("letter_a") << QChar(u'a') << 97;
    QTest::newRow("line_feed") << QChar(u'\n') << 10;
    // The two bytes are read as a signed 16-bit number: 0x82A0 is 33440, and less 65536 that is
    // -32096. A single byte such as 0xB1 stays positive.
    QTest::newRow("hiragana_a_negative") << QChar(u'あ') << -32096;
    QTest::newRow("half_width_katakana_byte") << QChar(u'ｱ') << 0xb1;
}

void tst_Codepage::codes()
{
    QFETCH(QChar, ch);
    QFETCH(int, code);
    QCOMPARE(int(Cp932::code(ch)), code);
}

void tst_Codepage::japaneseSystemCharacters_data()
{
    QTest::addColumn<QChar>("ch");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QChar>("decoded");
    QTest::addColumn<int>("code");
    // The way back gives another character: U+301C encodes to 81 60, which decodes as U+FF5E. The
    // code is 0x8160, 33120, less 65536.
    QTest::newRow("wave_dash") << QChar(u'\u301C') << QByteArray("\x81\x60") << QChar(u'\uFF5E') << -32416;
    QTest::newRow("double_vertical_line") << QChar(u'\u2016') << QByteArray("\x81\x61") << QChar(u'\u2225') << -32415;
    QTest::newRow("minus_sign") << QChar(u'\u2212') << QByteArray("\x81\x7C") << QChar(u'\uFF0D') << -32388;
    QTest::newRow("cent_sign") << QChar(u'\u00A2') << QByteArray("\x81\x91") << QChar(u'\uFFE0') << -32367;
    QTest::newRow("pound_sign") << QChar(u'\u00A3') << QByteArray("\x81\x92") << QChar(u'\uFFE1') << -32366;
    QTest::newRow("not_sign") << QChar(u'\u00AC') << QByteArray("\x81\xCA") << QChar(u'\uFFE2') << -32310;
    // The full-width forms keep their codes.
    QTest::newRow("fullwidth_tilde_unchanged") << QChar(u'\uFF5E') << QByteArray("\x81\x60") << QChar(u'\uFF5E')
                                               << -32416;
    // No code that decodes as another character: the yen sign is not a backslash.
    QTest::newRow("yen_sign_stays_unmappable") << QChar(u'\u00A5') << QByteArray("?") << QChar(u'?') << 63;
    QTest::newRow("overline_stays_unmappable") << QChar(u'\u203E') << QByteArray("?") << QChar(u'?') << 63;
}

void tst_Codepage::japaneseSystemCharacters()
{
    QFETCH(QChar, ch);
    QFETCH(QByteArray, bytes);
    QFETCH(QChar, decoded);
    QFETCH(int, code);
    QCOMPARE(Cp932::encode(QString(ch)), bytes);
    // The expected bytes also say whether the character is mappable, so a row for the question
    // mark itself would fail here.
    QCOMPARE(Cp932::canEncode(QString(ch)), bytes != "?");
    QCOMPARE(Cp932::decode(bytes), QString(decoded));
    QCOMPARE(int(Cp932::code(ch)), code);
}

void tst_Codepage::utf8_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<bool>("validIfTruncatedAllowed");
    QTest::addColumn<QString>("text");
    QTest::newRow("ascii") << QByteArray("ab") << true << true << QStringLiteral("ab");
    QTest::newRow("japanese") << QByteArray("あい") << true << true << QStringLiteral("あい");
    QTest::newRow("four_byte") << QByteArray("\xf0\x9f\x98\x80") << true << true << QStringLiteral("😀");
    QTest::newRow("cp932_bytes") << QByteArray("\x82\xa0") << false << false << QStringLiteral("\uFFFD\uFFFD");
    // E3 81 begins a three-byte sequence. It passes only where a cut end is allowed, and decoding
    // still gives one replacement character for each of the two bytes.
    QTest::newRow("truncated_end") << QByteArray("a\xe3\x81") << false << true << QStringLiteral("a\uFFFD\uFFFD");
    QTest::newRow("overlong") << QByteArray("\xc0\xaf") << false << false << QStringLiteral("\uFFFD\uFFFD");
    // These bytes would spell U+D800, a surrogate, which UTF-8 forbids. The sequence is complete,
    // so allowing a cut end does not help it.
    QTest::newRow("surrogate_encoded") << QByteArray("\xed\xa0\x80") << false << false
                                       << QStringLiteral("\uFFFD\uFFFD\uFFFD");
}

void tst_Codepage::utf8()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, valid);
    QFETCH(bool, validIfTruncatedAllowed);
    QFETCH(QString, text);
    QCOMPARE(isValidUtf8(bytes, false), valid);
    QCOMPARE(isValidUtf8(bytes, true), validIfTruncatedAllowed);
    QString out;
    // Decoding takes invalid input too and has no result to check; validity is a separate
    // question, asked above.
    utf8DecodeAppend(bytes, out);
    QCOMPARE(out, text);
}

QTEST_GUILESS_MAIN(tst_Codepage)
#include "tst_codepage.moc"
