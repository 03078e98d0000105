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
};

namespace {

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
    QRandomGenerator random(seed);
    QString text;
    for (int s = 0; s < sentences; ++s) {
        const int n = 3 + int(random.bounded(12));
        for (int w = 0; w < n; ++w)
            text += words[int(random.bounded(words.size()))];
        text += s % 7 == 6 ? QStringLiteral("。\n") : QStringLiteral("。");
    }
    return text;
}

std::unique_ptr<WideModel> learned(int order, const QStringList &texts)
{
    auto model = std::make_unique<WideModel>(order, kBound);
    std::vector<QStringView> views(texts.begin(), texts.end());
    model->learn(views, 1);
    return model;
}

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
    const qsizetype n = bytes.size() - 4;
    const quint32 crc = quint32(crc32(0L, reinterpret_cast<const Bytef *>(bytes.constData()), uInt(n)));
    for (int i = 0; i < 4; ++i)
        bytes[n + i] = char(crc >> (8 * i));
    return bytes;
}

void put(QByteArray &bytes, int at, quint64 value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes[at + i] = char(value >> (8 * i));
}

quint32 fieldAt(const QByteArray &bytes, int at)
{
    quint32 v = 0;
    for (int i = 0; i < 4; ++i)
        v |= quint32(uchar(bytes[at + i])) << (8 * i);
    return v;
}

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

} // namespace

void tst_WideModelFile::writtenExactlyBack_data()
{
    QTest::addColumn<int>("order");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("nothing learned") << 2 << QStringList();
    QTest::newRow("one character") << 1 << QStringList{QStringLiteral("a")};
    for (int order : {1, 2, 3, 4, 7, 8})
        QTest::addRow("words, order %d", order) << order << QStringList{wordText(60, 1), wordText(40, 2)};
    QTest::newRow("line ends, surrogates, unpaired ones") << 3
        << QStringList{QStringLiteral("a\r\nb\rc\n\n😀😀x") + QChar(0xD800) + QStringLiteral("y") + QChar(0xDC00), QStringLiteral("\n\n\n")};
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
        MemoryDevice device(bytes, way == 2 ? 7 : 1 << 20, way == 2);
        const WideModelFileFault f = way == 0 ? readWideModelFile(bytes, kBound, &read, &readSources)
                                          : readWideModelFile(device, kBound, &read, &readSources);
        QCOMPARE(f.text(), QString());
        QVERIFY(read);
        QCOMPARE(read->invariantViolation(), QString());
        compareModels(*read, *model);
        QCOMPARE(readSources.entries, sources.entries);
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
    const QStringList texts{wordText(8, 3)};
    const QByteArray bytes = encodeWideModelFile(*learned(3, texts), entriesOf(texts));
    for (qsizetype n = 0; n < bytes.size(); ++n) {
        std::unique_ptr<WideModel> read;
        WideModelFileSources sources;
        MemoryDevice device(bytes.first(n), 5, stream);
        const WideModelFileFault f = readWideModelFile(device, kBound, &read, &sources);
        QVERIFY2(f.kind == (n == 0 ? WideModelFileFault::Kind::NotOurs : WideModelFileFault::Kind::CutShort),
                 qPrintable(QStringLiteral("%1 bytes: %2").arg(n).arg(f.text())));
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
    QTest::newRow("kinds: every code point") << 44 << 4 << quint64(0x110000);
    QTest::newRow("kinds: beyond the code points") << 44 << 4 << quint64(0x110001);
    QTest::newRow("states: 2^32 - 2") << 48 << 4 << quint64(0xFFFFFFFEu);
    QTest::newRow("cells: 2^40") << 56 << 8 << (quint64(1) << 40);
    QTest::newRow("cells: 2^64 - 1") << 56 << 8 << ~quint64(0);
    QTest::newRow("entries: 2^32 - 1") << 64 << 4 << quint64(0xFFFFFFFFu);
    QTest::newRow("kinds part: 2^62 bytes") << 68 << 8 << (quint64(1) << 62);
    QTest::newRow("kinds part: 2^64 - 1 bytes") << 68 << 8 << ~quint64(0);
    QTest::newRow("order 9") << 16 << 4 << quint64(9);
    QTest::newRow("a flag") << 20 << 4 << quint64(2);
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
    put(unknown, 8, 3, 4);
    QCOMPARE(readWideModelFile(unknown, kBound, &read, &wideSources).text(),
             QStringLiteral("種類 3 の学習データです。この版の Tobelu では開けません。"));
    QCOMPARE(readModelFile(unknown, &into, &sources).kind, ModelFileFault::Kind::UnknownKind);
    QByteArray later = wide;
    put(later, 12, kWideModelFileVersion + 1, 4);
    QCOMPARE(readWideModelFile(later, kBound, &read, &wideSources).kind, WideModelFileFault::Kind::NewerVersion);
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
    const qint64 kept = 2 * qint64(model->keptText().size());
    const double perCell = double(encodeWideModelFile(*model, none).size() - kept) / double(model->cellCount());
    qInfo("%llu cells, %.2f bytes a cell", quint64(model->cellCount()), perCell);
    QVERIFY2(perCell <= 4.0, qPrintable(QString::number(perCell)));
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
    qsizetype keptBytes = 1;
    for (int k = 0; k < kept.sourceCount(); ++k)
        keptBytes += kept.source(k).size() < 128 ? 1 : kept.source(k).size() < 16384 ? 2 : 3;
    keptBytes += 2 * kept.size();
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
    QCOMPARE(encodeWideModelFile(*again, sources), two);
    QVERIFY(!model->keptMissing());
    // A flag it does not know is refused.
    QByteArray flagged = bytes;
    put(flagged, 20, 2, 4);
    QCOMPARE(readWideModelFile(withCrc(flagged), kBound, &read, &sources).kind, WideModelFileFault::Kind::Malformed);
    // Five parts in version 1 are refused.
    put(bytes, 12, 1, 4);
    QCOMPARE(readWideModelFile(withCrc(bytes), kBound, &read, &sources).kind, WideModelFileFault::Kind::Malformed);
}

QTEST_GUILESS_MAIN(tst_WideModelFile)
#include "tst_widemodelfile.moc"
