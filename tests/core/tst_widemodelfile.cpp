/*
 * Builds wide models, encodes them as file bytes and checks what the reader makes of those bytes,
 * whole or altered. Qt Test runs a slot once for each row of the slot named the same with _data at
 * its end, where there is one. Texts come from literals or a seeded generator, so a test's bytes
 * are the same in every run. The altering tests depend on the layout: little-endian header fields
 * at fixed offsets and a CRC-32 in the last four bytes, made again after a change unless the
 * refusal has to come before the CRC matters. A refused read must leave the model pointer null.
 */
#include "model/modelfile.h"
#include "model/modelstore.h"
#include "widemodel/widemodel.h"
#include "widemodel/widemodelfile.h"

#include "support/fixtures.h"
#include "support/memorydevice.h"

#include <QRandomGenerator>
#include <QTest>

#include <zlib.h>

// The wide model's file: written exactly back, refused when cut short,
// when its counts ask more than its bytes hold, and when it is of the
// other kind; a few bytes a cell.
class tst_WideModelFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void writtenExactlyBack_data();
    void writtenExactlyBack();
    void cutShortRefused_data();
    void cutShortRefused();
    void countsBeyondTheBytesRefused_data();
    void countsBeyondTheBytesRefused();
    void memoryBoundRefused_data();
    void memoryBoundRefused();
    void otherKindRefusedByEachReader();
    void versionOneReadWithoutKeptCharacters();
    void fewBytesACell();
    void unitsWrittenExactlyBack_data();
    void unitsWrittenExactlyBack();
    void unitsPartRefused_data();
    void unitsPartRefused();
};

namespace {

// 2^30 bytes, given both to the models learned here and to the readers, so that a refusal outside
// memoryBoundRefused() is about the file's bytes and not about room.
constexpr qint64 kBound = qint64(1) << 30;

// Sentences of words drawn from a short list, as a text's words recur.
QString wordText(int sentences, quint32 seed)
{
    const QStringList words = {QStringLiteral("吾輩"), QStringLiteral("は"), QStringLiteral("猫"), QStringLiteral("である"),
                               QStringLiteral("名前"), QStringLiteral("まだ"), QStringLiteral("無い"), QStringLiteral("どこ"),
                               QStringLiteral("で"), QStringLiteral("生れ"), QStringLiteral("た"), QStringLiteral("か"),
                               QStringLiteral("とんと"), QStringLiteral("見当"), QStringLiteral("が"), QStringLiteral("つか"),
                               QStringLiteral("ぬ"), QStringLiteral("薄暗い"), QStringLiteral("じめじめ"), QStringLiteral("した"),
                               QStringLiteral("所"), QStringLiteral("ニャーニャー"), QStringLiteral("泣い"), QStringLiteral("て"),
                               QStringLiteral("いた"), QStringLiteral("事"), QStringLiteral("だけ"), QStringLiteral("記憶"),
                               QStringLiteral("して"), QStringLiteral("いる"), QStringLiteral("人間"), QStringLiteral("書生"),
                               QStringLiteral("𠮷野"), QStringLiteral("ものを"), QStringLiteral("見た"), QStringLiteral("、")};
    // The seed alone decides the text: two calls with the same arguments give the same words, and
    // different seeds keep the sources of one test from being equal.
    QRandomGenerator random(seed);
    QString text;
    for (int s = 0; s < sentences; ++s) {
        // bounded(12) gives 0 to 11, so a sentence has 3 to 14 words.
        const int n = 3 + int(random.bounded(12));
        for (int w = 0; w < n; ++w)
            text += words[int(random.bounded(words.size()))];
        // Sentences 6, 13, 20 and so on end their line, so a text of 8 sentences holds one line
        // feed and states run across both sentences and lines.
        text += s % 7 == 6 ? QStringLiteral("。\n") : QStringLiteral("。");
    }
    return text;
}

// Learns the texts as one batch on one thread. The views point into the strings of `texts`, which
// therefore have to live until learn() returns.
std::unique_ptr<WideModel> learned(int order, const QStringList &texts)
{
    auto model = std::make_unique<WideModel>(order, kBound);
    std::vector<QStringView> views(texts.begin(), texts.end());
    model->learn(views, 1);
    return model;
}

// Two entries a source, a name and its length in UTF-16 units, in the order of the texts: three
// texts give six entries.
WideModelFileSources entriesOf(const QStringList &texts)
{
    WideModelFileSources sources;
    for (int i = 0; i < texts.size(); ++i)
        sources.entries << QStringLiteral("元文章 %1").arg(i + 1) << QStringLiteral("%1 文字").arg(texts[i].size());
    return sources;
}

// The file with its CRC made right again.
QByteArray withCrc(QByteArray bytes)
{
    // The CRC covers the bytes before the last four and is stored there with its lowest byte
    // first. The four bytes must already be present, whatever they hold, since they are
    // overwritten and not appended.
    const qsizetype n = bytes.size() - 4;
    const quint32 crc = quint32(crc32(0L, reinterpret_cast<const Bytef *>(bytes.constData()), uInt(n)));
    for (int i = 0; i < 4; ++i)
        bytes[n + i] = char(crc >> (8 * i));
    return bytes;
}

// Overwrites `size` bytes, at most 8, with the value's lowest byte first, leaving the length of
// the array as it is. The CRC is not touched: a caller that wants the change to get past it calls
// withCrc() afterwards.
void put(QByteArray &bytes, int at, quint64 value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes[at + i] = char(value >> (8 * i));
}

quint32 fieldAt(const QByteArray &bytes, int at)
{
    quint32 v = 0;
    // The cast to uchar comes before the widening: where char is signed, a byte 0x80 would
    // otherwise widen to 0xFFFFFF80 and set the bits of the higher bytes too.
    for (int i = 0; i < 4; ++i)
        v |= quint32(uchar(bytes[at + i])) << (8 * i);
    return v;
}

// Compares through the public accessors, each count before the items it numbers, so that no index
// runs past the end of the shorter model. A failed QCOMPARE normally returns from this function
// only; the calling test is marked as failed but goes on with its next check.
void compareModels(const WideModel &a, const WideModel &b)
{
    QCOMPARE(a.order(), b.order());
    QCOMPARE(a.kindCount(), b.kindCount());
    for (std::uint32_t k = 0; k < a.kindCount(); ++k)
        QCOMPARE(a.kinds().at(k), b.kinds().at(k));
    QCOMPARE(a.stateCount(), b.stateCount());
    for (std::uint32_t s = 0; s < a.stateCount(); ++s) {
        QCOMPARE(a.keyOf(s), b.keyOf(s));
        const auto x = a.nextOf(s);
        const auto y = b.nextOf(s);
        QCOMPARE(x.size(), y.size());
        for (std::size_t i = 0; i < x.size(); ++i) {
            QCOMPARE(x[i].code, y[i].code);
            QCOMPARE(x[i].count, y[i].count);
        }
    }
    QCOMPARE(a.cellCount(), b.cellCount());
    QCOMPARE(a.total(), b.total());
    QCOMPARE(a.sourcesCompleted(), b.sourcesCompleted());
    QCOMPARE(a.largestCount(), b.largestCount());
    QCOMPARE(a.keptText().sourceCount(), b.keptText().sourceCount());
    for (int k = 0; k < a.keptText().sourceCount(); ++k)
        QCOMPARE(a.keptText().source(k), b.keptText().source(k));
}

// A model of units of `origin`: each source's units (a line feed a line
// end) interned in the order met, learned; with `unknown`, one code beyond
// the units learned too.
std::unique_ptr<WideModel> learnedUnits(int order, const QList<QStringList> &sources, bool unknown = false)
{
    auto model = std::make_unique<WideModel>(order, kBound);
    // The table has to be in place before the loop, because the codes learned are the ones it
    // hands out. The origin's four values are what unitsPartRefused() looks for in the encoded
    // bytes.
    model->setUnits(std::make_unique<WideUnits>(WideUnits::Origin{QStringLiteral("u"), QStringLiteral("d"), 1, 2}));
    std::vector<std::u32string> codes;
    for (const QStringList &units : sources) {
        std::u32string source;
        for (const QString &unit : units)
            source += char32_t(model->units()->findOrAdd(unit));
        // Units are numbered from 0, so with four units the numbers are 0 to 3 and codeOf(4)
        // belongs to none. That holds only if no later source adds a unit, hence a caller that
        // sets `unknown` should give a single source.
        if (unknown)
            source += WideUnits::codeOf(model->units()->size());
        codes.push_back(source);
    }
    // The views are made once `codes` is complete. A push_back() that reallocates moves the
    // strings, and a short string can keep its characters inside itself, so a view taken earlier
    // could be left dangling.
    model->learnUnits(std::vector<std::u32string_view>(codes.begin(), codes.end()), 1);
    return model;
}

// Cuts a text into pieces of one to three UTF-16 units that joined together give the text again;
// mid() shortens the last piece at the end of the text.
QStringList unitsOf(const QString &text)
{
    QStringList units;
    for (qsizetype i = 0; i < text.size();) {
        // A piece starting on a high surrogate takes two units, so a pair met there stays whole.
        // Otherwise the length follows the position: 1 at position 0, 2 at 1, 3 at 2. A piece can
        // still end between the halves of a pair, which gives units with unpaired surrogates.
        const qsizetype n = text.at(i).isHighSurrogate() ? 2 : 1 + (i * 7 % 3);
        units << text.mid(i, n);
        i += n;
    }
    return units;
}

} // namespace

void tst_WideModelFile::writtenExactlyBack_data()
{
    QTest::addColumn<int>("order");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("nothing learned") << 2 << QStringList();
    QTest::newRow("one character") << 1 << QStringList{QStringLiteral("a")};
    for (int order : {1, 2, 3, 4, 7, 8})
        QTest::addRow("words, order %d", order) << order << QStringList{wordText(60, 1), wordText(40, 2)};
    // The "y" keeps the two surrogates apart; side by side, the high and the low one would be read
    // as one character.
    QTest::newRow("line ends, surrogates, unpaired ones") << 3
        << QStringList{QStringLiteral("a\r\nb\rc\n\n😀😀x") + QChar(0xD800) + QStringLiteral("y") + QChar(0xDC00), QStringLiteral("\n\n\n")};
    // At order 2 the third to the 300th "a" each follow the state "aa", which makes a count of
    // 298, more than one byte can hold.
    QTest::newRow("one count large") << 2 << QStringList{QString(300, QLatin1Char('a'))};
}

void tst_WideModelFile::writtenExactlyBack()
{
    QFETCH(int, order);
    QFETCH(QStringList, texts);
    const std::unique_ptr<WideModel> model = learned(order, texts);
    const WideModelFileSources sources = entriesOf(texts);
    const QByteArray bytes = encodeWideModelFile(*model, sources);
    // From memory, from a device of known size and from a stream of a few bytes a read.
    for (int way = 0; way < 3; ++way) {
        std::unique_ptr<WideModel> read;
        WideModelFileSources readSources;
        // With 7 bytes a read, a field of 8 bytes can't arrive in one piece, so the reader has to
        // join it from several reads. The first way leaves the device unused.
        MemoryDevice device(bytes, way == 2 ? 7 : 1 << 20, way == 2);
        const WideModelFileFault f = way == 0 ? readWideModelFile(bytes, kBound, &read, &readSources)
                                          : readWideModelFile(device, kBound, &read, &readSources);
        // Comparing the message instead of the kind puts the reader's own words in the test's
        // output when this fails.
        QCOMPARE(f.text(), QString());
        QVERIFY(read);
        QCOMPARE(read->invariantViolation(), QString());
        compareModels(*read, *model);
        QCOMPARE(readSources.entries, sources.entries);
        // Encoding what was read must give the same bytes, which also covers what compareModels()
        // passes over, such as the entries and the mark for missing kept characters.
        QCOMPARE(encodeWideModelFile(*read, readSources), bytes);
    }
}

void tst_WideModelFile::cutShortRefused_data()
{
    QTest::addColumn<bool>("stream");
    QTest::newRow("file") << false;
    QTest::newRow("stream") << true;
}

void tst_WideModelFile::cutShortRefused()
{
    QFETCH(bool, stream);
    // A short text on purpose-sized terms: the loop below reads each beginning of the file twice,
    // so its cost grows with the square of the file's length.
    const QStringList texts{wordText(8, 3)};
    const QByteArray bytes = encodeWideModelFile(*learned(3, texts), entriesOf(texts));
    for (qsizetype n = 0; n < bytes.size(); ++n) {
        std::unique_ptr<WideModel> read;
        WideModelFileSources sources;
        MemoryDevice device(bytes.first(n), 5, stream);
        const WideModelFileFault f = readWideModelFile(device, kBound, &read, &sources);
        // With no bytes at all there is nothing to recognise the file by. From the first byte on,
        // the device reader has to say that the file is cut short, even inside the header or when
        // just the last byte of the CRC is gone.
        QVERIFY2(f.kind == (n == 0 ? WideModelFileFault::Kind::NotOurs : WideModelFileFault::Kind::CutShort),
                 qPrintable(QStringLiteral("%1 bytes: %2").arg(n).arg(f.text())));
        // Reading from memory is held to less: some fault, of whichever kind. Both reads share
        // `read`, so neither may have set it.
        QVERIFY(readWideModelFile(bytes.first(n), kBound, &read, &sources).kind != WideModelFileFault::Kind::None);
        QVERIFY(!read);
    }
}

void tst_WideModelFile::countsBeyondTheBytesRefused_data()
{
    // Where a field is (offset, bytes) and what it is set to.
    QTest::addColumn<int>("at");
    QTest::addColumn<int>("size");
    QTest::addColumn<quint64>("value");
    // The offsets here, and those used by the tests further down, follow the header's layout and
    // must move with it. 0x110000 is exactly the number of code points, so this count is possible
    // in itself and is refused because the file's few bytes can't hold it.
    QTest::newRow("kinds: every code point") << 44 << 4 << quint64(0x110000);
    QTest::newRow("kinds: beyond the code points") << 44 << 4 << quint64(0x110001);
    QTest::newRow("states: 2^32 - 2") << 48 << 4 << quint64(0xFFFFFFFEu);
    QTest::newRow("cells: 2^40") << 56 << 8 << (quint64(1) << 40);
    // Arithmetic on this value wraps in 64 bits: adding 1 gives 0, and a size worked out by
    // multiplying could come out small.
    QTest::newRow("cells: 2^64 - 1") << 56 << 8 << ~quint64(0);
    QTest::newRow("entries: 2^32 - 1") << 64 << 4 << quint64(0xFFFFFFFFu);
    QTest::newRow("kinds part: 2^62 bytes") << 68 << 8 << (quint64(1) << 62);
    // The length field ends at offset 76, and 76 + (2^64 - 1) wraps to 75. An end worked out by
    // plain addition would thus seem to lie inside the file.
    QTest::newRow("kinds part: 2^64 - 1 bytes") << 68 << 8 << ~quint64(0);
    QTest::newRow("order 9") << 16 << 4 << quint64(9);
    QTest::newRow("a flag") << 20 << 4 << quint64(2);
    // Version 1 has four parts and version 2 has five, so the number has to agree with the
    // version.
    QTest::newRow("four parts in version 2") << 24 << 4 << quint64(4);
    QTest::newRow("six parts") << 24 << 4 << quint64(6);
}

void tst_WideModelFile::countsBeyondTheBytesRefused()
{
    QFETCH(int, at);
    QFETCH(int, size);
    QFETCH(quint64, value);
    const QStringList texts{wordText(8, 4)};
    QByteArray bytes = encodeWideModelFile(*learned(2, texts), entriesOf(texts));
    put(bytes, at, value, size);
    // Without a matching CRC the refusal could come from the CRC alone, and the test would pass
    // without the count being checked.
    bytes = withCrc(bytes);
    for (bool stream : {false, true}) {
        std::unique_ptr<WideModel> read;
        WideModelFileSources sources;
        MemoryDevice device(bytes, 1 << 20, stream);
        QVERIFY(readWideModelFile(device, kBound, &read, &sources).kind != WideModelFileFault::Kind::None);
        QVERIFY(readWideModelFile(bytes, kBound, &read, &sources).kind != WideModelFileFault::Kind::None);
        QVERIFY(!read);
    }
}

void tst_WideModelFile::memoryBoundRefused_data()
{
    // The bound as a part of the model's bytes: below the least its lists
    // need (refused from the header), and below the model made.
    QTest::addColumn<double>("part");
    QTest::newRow("a hundredth") << 0.01;
    QTest::newRow("just below") << 0.999;
}

void tst_WideModelFile::memoryBoundRefused()
{
    QFETCH(double, part);
    const QStringList texts{wordText(2000, 6)};
    const std::unique_ptr<WideModel> model = learned(3, texts);
    const QByteArray bytes = encodeWideModelFile(*model, entriesOf(texts));
    // Taken from the bytes of the model as learned, so the two rows keep their meaning when the
    // model's own size changes.
    const qint64 bound = qint64(double(model->bytes()) * part);
    for (bool stream : {false, true}) {
        std::unique_ptr<WideModel> read;
        WideModelFileSources sources;
        MemoryDevice device(bytes, 1 << 20, stream);
        QCOMPARE(readWideModelFile(device, bound, &read, &sources).kind, WideModelFileFault::Kind::OutOfMemory);
        QCOMPARE(readWideModelFile(bytes, bound, &read, &sources).text(), QStringLiteral("メモリ不足です。"));
        QVERIFY(!read);
    }
    std::unique_ptr<WideModel> read;
    WideModelFileSources sources;
    // The same file with room for three times the model must be read, which shows that the
    // refusals above come from the bound and not from the bytes.
    QCOMPARE(readWideModelFile(bytes, model->bytes() * 3, &read, &sources).kind, WideModelFileFault::Kind::None);
    QVERIFY(read->bytes() <= read->memoryBound());
}

void tst_WideModelFile::otherKindRefusedByEachReader()
{
    const QStringList texts{QStringLiteral("あいうえお")};
    ModelStore store;
    TempFiles files;
    learnText(store, files, texts[0]);
    const QByteArray limited = encodeModelFile(store, ModelFileSources{entriesOf(texts).entries});
    const QByteArray wide = encodeWideModelFile(*learned(2, texts), entriesOf(texts));
    // The kind is told from the bytes alone, and each reader must then name the other's kind in
    // its message instead of calling the file damaged.
    QCOMPARE(modelFileKind(limited), kModelFileKindLimited);
    QCOMPARE(modelFileKind(wide), kModelFileKindWide);

    std::unique_ptr<WideModel> read;
    WideModelFileSources wideSources;
    const WideModelFileFault f = readWideModelFile(limited, kBound, &read, &wideSources);
    QCOMPARE(f.kind, WideModelFileFault::Kind::OtherKind);
    QCOMPARE(f.text(), QStringLiteral("「文字単位・上限あり」の学習データです。"));
    ModelStore into;
    ModelFileSources sources;
    const ModelFileFault g = readModelFile(wide, &into, &sources);
    QCOMPARE(g.kind, ModelFileFault::Kind::OtherKind);
    QCOMPARE(g.text(), QStringLiteral("「文字単位・上限なし」の学習データです。"));
    MemoryDevice device(wide, 1 << 20, true);
    QCOMPARE(readModelFile(device, &into, &sources).kind, ModelFileFault::Kind::OtherKind);

    // A kind that neither knows, and a later version of the wide model's file.
    QByteArray unknown = wide;
    // The kind is at offset 8 and the version at 12. The CRC is deliberately not made again here
    // or for `later`: both readers must report the kind or the version before a CRC that no longer
    // matches.
    put(unknown, 8, 3, 4);
    QCOMPARE(readWideModelFile(unknown, kBound, &read, &wideSources).text(),
             QStringLiteral("種類 3 の学習データです。この版の Tobelu では開けません。"));
    QCOMPARE(readModelFile(unknown, &into, &sources).kind, ModelFileFault::Kind::UnknownKind);
    QByteArray later = wide;
    put(later, 12, kWideModelFileVersion + 1, 4);
    QCOMPARE(readWideModelFile(later, kBound, &read, &wideSources).kind, WideModelFileFault::Kind::NewerVersion);
    // The other reader looks at the kind before the version, so a newer wide file is still a file
    // of the other kind to it.
    QCOMPARE(readModelFile(later, &into, &sources).kind, ModelFileFault::Kind::OtherKind);
    QVERIFY(!read);
}

void tst_WideModelFile::fewBytesACell()
{
    // A text whose words recur, at order 3: the file, its entries and its
    // kept characters (two bytes each) aside, takes at most 4 bytes a cell.
    const QStringList texts{wordText(20000, 5)};
    const std::unique_ptr<WideModel> model = learned(3, texts);
    const WideModelFileSources none;
    // Takes off two bytes for each UTF-16 unit kept. The header, the lengths and the CRC stay in
    // the quotient, and a long text spreads them over many cells; a short one would push the
    // figure up.
    const qint64 kept = 2 * qint64(model->keptText().size());
    const double perCell = double(encodeWideModelFile(*model, none).size() - kept) / double(model->cellCount());
    qInfo("%llu cells, %.2f bytes a cell", quint64(model->cellCount()), perCell);
    QVERIFY2(perCell <= 4.0, qPrintable(QString::number(perCell)));
}

void tst_WideModelFile::unitsWrittenExactlyBack_data()
{
    QTest::addColumn<int>("order");
    QTest::addColumn<QList<QStringList>>("sources");
    QTest::newRow("nothing learned") << 2 << QList<QStringList>();
    for (int order : {1, 2, 5, 8})
        QTest::addRow("words, order %d", order) << order << QList<QStringList>{unitsOf(wordText(50, 7)), unitsOf(wordText(30, 8))};
    // The line feed comes twice, so the second must find the first one's code, and the last unit
    // is a lone high surrogate, which has to survive as it is.
    QTest::newRow("blanks and line ends") << 3
        << QList<QStringList>{{QStringLiteral("吾輩"), QStringLiteral(" "), QStringLiteral("\n"), QStringLiteral("\n"),
                               QStringLiteral("😀"), QString(QChar(0xD800))}};
}

// A model of units keeps its units and where they came from.
void tst_WideModelFile::unitsWrittenExactlyBack()
{
    QFETCH(int, order);
    QFETCH(QList<QStringList>, sources);
    const std::unique_ptr<WideModel> model = learnedUnits(order, sources);
    const QByteArray bytes = encodeWideModelFile(*model, WideModelFileSources());
    for (bool stream : {false, true}) {
        std::unique_ptr<WideModel> read;
        WideModelFileSources readSources;
        MemoryDevice device(bytes, 7, stream);
        QCOMPARE(readWideModelFile(device, kBound, &read, &readSources).text(), QString());
        // Also shows that the file was taken for a model of units, as the lines below use units()
        // without another check.
        QVERIFY(read && read->units());
        QCOMPARE(read->invariantViolation(), QString());
        compareModels(*read, *model);
        QVERIFY(read->units()->origin() == model->units()->origin());
        // The sizes are compared first so that the loop asks neither table for a unit it lacks.
        // The model's kinds and keys are codes made from unit numbers, so a unit must come back
        // under its own number and not merely somewhere in the table.
        QCOMPARE(read->units()->size(), model->units()->size());
        for (std::uint32_t n = 0; n < model->units()->size(); ++n)
            QCOMPARE(read->units()->surface(WideUnits::codeOf(n)), model->units()->surface(WideUnits::codeOf(n)));
        QCOMPARE(encodeWideModelFile(*read, readSources), bytes);
    }
}

void tst_WideModelFile::unitsPartRefused_data()
{
    // A change to the units' part as written for the units "a", "b" and "c"
    // (after the line end) split with dictionary "d" version 1 of 2 words:
    // its bytes, and theirs instead.
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("to");
    QTest::addColumn<bool>("unknownKind");
    // The literal is split before "d" because a hex escape takes in every hex digit that follows,
    // and "d" is one. The explicit length is needed as the bytes contain zeros, where a plain C
    // string would end.
    const QByteArray origin("\x01u\x00\x01" "d\x00\x01\x02", 8);
    QTest::newRow("as written") << QByteArray() << QByteArray() << false;
    QTest::newRow("a kind beyond the units") << QByteArray() << QByteArray() << true;
    QTest::newRow("a unit twice") << QByteArray("\x01" "c\x00", 3) << QByteArray("\x01" "a\x00", 3) << false;
    // "d" is none of the other units, so this row is about the missing line end and not about a
    // unit that comes twice.
    QTest::newRow("no line end first") << QByteArray("\x04\x01\x0a", 3) << QByteArray("\x04\x01" "d", 3) << false;
    QTest::newRow("an empty unit") << QByteArray("\x01" "c\x00", 3) << QByteArray("\x00" "c\x00", 3) << false;
    QTest::newRow("more units than bytes") << QByteArray("\x02\x04\x01\x0a", 4) << QByteArray("\x02\x7f\x01\x0a", 4) << false;
    // Four bytes longer than what it replaces, so the part's length has to be written anew.
    QTest::newRow("a version beyond 32 bits") << origin << QByteArray("\x01u\x00\x01" "d\x00\x80\x80\x80\x80\x10\x02", 12) << false;
    QTest::newRow("no units") << QByteArray("\x02\x04\x01\x0a", 4) << QByteArray("\x02\x00\x01\x0a", 4) << false;
}

// The units' part is read trusting nothing: each unit once, the line end
// first, every kind a unit.
void tst_WideModelFile::unitsPartRefused()
{
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    QFETCH(bool, unknownKind);
    const std::unique_ptr<WideModel> model =
        learnedUnits(2, {{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}}, unknownKind);
    QByteArray bytes = encodeWideModelFile(*model, WideModelFileSources());
    if (!from.isEmpty()) {
        // Searched from the end, where the units' part lies, since the same few bytes may also
        // occur earlier in the file. The check on `at` stops the test if the encoding no longer
        // contains them.
        const qsizetype at = bytes.lastIndexOf(from);
        QVERIFY(at > 0);
        bytes = withCrc(bytes.left(at) + to + bytes.mid(at + from.size()));
        // The part's length, which comes before the part's 8 bytes of origin.
        const qsizetype part = bytes.indexOf(QByteArray("\x01u\x00\x01" "d\x00", 6)) - 8;
        // The part runs from after its 8-byte length to the CRC, hence the size less 4, less the
        // start, less 8. With a right length the refusal comes from the changed content and not
        // from a part that seems too long or too short.
        put(bytes, int(part), quint64(bytes.size() - 4 - part - 8), 8);
        // Made last, because the length just written is among the bytes the CRC covers.
        bytes = withCrc(bytes);
    }
    const bool refused = unknownKind || !from.isEmpty();
    for (bool stream : {false, true}) {
        std::unique_ptr<WideModel> read;
        WideModelFileSources sources;
        MemoryDevice device(bytes, 1 << 20, stream);
        const WideModelFileFault f = readWideModelFile(device, kBound, &read, &sources);
        QCOMPARE(f.kind != WideModelFileFault::Kind::None, refused);
        QCOMPARE(bool(read), !refused);
    }
}

// A file of version 1 (four parts, no characters kept) is read: the same
// model, every source listed numbered but keeping no character, marked as
// keeping none of them, written back as version 2 with that mark.
void tst_WideModelFile::versionOneReadWithoutKeptCharacters()
{
    const QStringList texts{wordText(30, 4), wordText(20, 6)};
    const std::unique_ptr<WideModel> model = learned(3, texts);
    QByteArray bytes = encodeWideModelFile(*model, entriesOf(texts));
    // Version 2's last part dropped: its length (8 bytes) and its bytes.
    const KeptText &kept = model->keptText();
    // Works out the size of the last part: one byte ahead of the sources, then for each source its
    // length in one, two or three bytes, and two bytes a UTF-16 unit. A source of 500 units takes
    // 2 + 1000 bytes. If the encoding of this part changes, this sum has to follow, or the cut
    // below falls in the wrong place.
    qsizetype keptBytes = 1;
    for (int k = 0; k < kept.sourceCount(); ++k)
        keptBytes += kept.source(k).size() < 128 ? 1 : kept.source(k).size() < 16384 ? 2 : 3;
    keptBytes += 2 * kept.size();
    // Cuts off the CRC, the part and its length, then adds four zero bytes as the place that
    // withCrc() fills. Offset 12 is then set to version 1 and offset 24 to four parts, so that the
    // header agrees with what is left.
    QByteArray one = bytes.first(bytes.size() - 4 - keptBytes - 8) + QByteArray(4, '\0');
    put(one, 12, 1, 4);
    put(one, 24, 4, 4);
    one = withCrc(one);
    std::unique_ptr<WideModel> read;
    WideModelFileSources sources;
    QCOMPARE(readWideModelFile(one, kBound, &read, &sources).text(), QString());
    QVERIFY(read);
    // Its sources numbered, keeping nothing, and the model says so, in
    // the file of version 2 it is written to as well.
    QVERIFY(read->keptMissing());
    QCOMPARE(read->keptText().sourceCount(), 2);
    QVERIFY(read->keptText().empty());
    QCOMPARE(read->stateCount(), model->stateCount());
    QCOMPARE(read->total(), model->total());
    const QByteArray two = encodeWideModelFile(*read, sources);
    QCOMPARE(fieldAt(two, 12), kWideModelFileVersion);
    std::unique_ptr<WideModel> again;
    QCOMPARE(readWideModelFile(two, kBound, &again, &sources).text(), QString());
    QVERIFY(again->keptMissing());
    // Written, read and written again, the bytes stay the same, so the mark for missing characters
    // is carried by the file and not just by the model in memory.
    QCOMPARE(encodeWideModelFile(*again, sources), two);
    QVERIFY(!model->keptMissing());
    // A flag it does not know is refused.
    QByteArray flagged = bytes;
    // Set in a copy, so that the last check starts from bytes whose flags are unchanged.
    put(flagged, 20, 4, 4);
    QCOMPARE(readWideModelFile(withCrc(flagged), kBound, &read, &sources).kind, WideModelFileFault::Kind::Malformed);
    // Five parts in version 1 are refused.
    put(bytes, 12, 1, 4);
    // Only the version differs from the file as encoded, and the CRC is right, which leaves the
    // five parts as the thing that does not fit.
    QCOMPARE(readWideModelFile(withCrc(bytes), kBound, &read, &sources).kind, WideModelFileFault::Kind::Malformed);
}

QTEST_GUILESS_MAIN(tst_WideModelFile)
#include "tst_widemodelfile.moc"
