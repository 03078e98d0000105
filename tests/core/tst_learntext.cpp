#include "generate/generator.h"
#include "generate/randomsource.h"
#include "model/modelstore.h"

#include "support/fixtures.h"

#include <QRandomGenerator>
#include <QTest>

// ModelStore::learnText() against learning one character at a time by the
// learning step (the key's state looked up in the states list and added when
// new, the character looked up in the kinds list and added when new, the
// transition counted, the key moved on by the character), with every state
// looked up afresh: the two models must be the same after every text, they
// must refuse the same character for the same reason, and a walk over them
// must give the same text.
class tst_LearnText : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sameAsStepByStep_data();
    void sameAsStepByStep();
};

namespace {

// Learns `text` from `key` by the learning step; returns how many
// characters were counted, with `*stop` the reason the next one was refused.
qsizetype learnStepByStep(ModelStore &model, QStringView text, PackedKey &key, ModelStore::CountResult *stop)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        int s = model.findPackedKey(key);
        if (s == 0)
            s = model.addPackedKey(key);
        int c = model.FindString(ch);
        if (c == 0)
            c = model.AddString(ch);
        const ModelStore::CountResult result = model.countTransition(s, c);
        if (result != ModelStore::CountResult::Counted) {
            *stop = result;
            return i;
        }
        key = model.nextPackedKey(key, ch);
    }
    return text.size();
}

// What differs between two models: the lists, every state's count and
// every counted cell.
QString difference(const ModelStore &a, const ModelStore &b)
{
    if (a.gStatueList() != b.gStatueList())
        return QStringLiteral("the states lists differ");
    if (a.gStringList() != b.gStringList())
        return QStringLiteral("the kinds lists differ");
    if (a.cellBytes() != b.cellBytes())
        return QStringLiteral("%1 cells against %2").arg(a.cellBytes()).arg(b.cellBytes());
    for (int s = 0; s <= a.stateCount() + 1; ++s) {
        if (a.gStaCount(s) != b.gStaCount(s))
            return QStringLiteral("state %1 counts %2 against %3").arg(s).arg(a.gStaCount(s)).arg(b.gStaCount(s));
        const ModelStore::CellSpan rowA = a.rowCells(s);
        const ModelStore::CellSpan rowB = b.rowCells(s);
        if (!std::equal(rowA.begin(), rowA.end(), rowB.begin(), rowB.end(),
                        [](const auto &x, const auto &y) { return x.column == y.column && x.count == y.count; }))
            return QStringLiteral("row %1 differs").arg(s);
    }
    return {};
}

enum class TextKind { Letters, LettersAndChr1, TwoLetters, Japanese };

// A text of `length` characters: a few letters with blanks and line feeds,
// the same with Chr(1) among them, two letters alone (whose counts soon
// reach 32767 at low orders), or kana and kanji of many kinds.
QString makeText(QRandomGenerator &rng, TextKind kind, int length)
{
    QString text;
    text.reserve(length);
    for (int i = 0; i < length; ++i) {
        const int pick = int(rng.bounded(100));
        switch (kind) {
        case TextKind::Letters:
        case TextKind::LettersAndChr1:
            if (kind == TextKind::LettersAndChr1 && pick < 5)
                text += QChar(u'\x01');
            else if (pick < 15)
                text += QLatin1Char(' ');
            else if (pick < 20)
                text += QLatin1Char('\n');
            else
                text += QChar(u'a' + rng.bounded(4));
            break;
        case TextKind::TwoLetters:
            text += pick < 50 ? QLatin1Char('a') : QLatin1Char('b');
            break;
        case TextKind::Japanese:
            text += pick < 10 ? QChar(u'\n') : QChar(char16_t(0x3041 + rng.bounded(pick < 60 ? 40 : 3000)));
            break;
        }
    }
    return text;
}

} // namespace

void tst_LearnText::sameAsStepByStep_data()
{
    QTest::addColumn<int>("order");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("statueMax");
    QTest::addColumn<int>("stringMax");
    QTest::addColumn<qint64>("allocationLimit");
    QTest::addColumn<int>("earlierOrder"); // the order of the start record, when not the order learned
    QTest::addColumn<bool>("longPieces");  // pieces long enough for the counting thread

    struct Kind {
        const char *name;
        TextKind kind;
        int length;
    };
    const Kind kinds[] = {
        {"letters", TextKind::Letters, 6000},
        {"letters_chr1", TextKind::LettersAndChr1, 6000},
        {"two_letters_to_the_count_limit", TextKind::TwoLetters, 70000},
        {"japanese", TextKind::Japanese, 20000},
    };
    struct Limits {
        const char *name;
        int states;
        int kinds;
        qint64 allocation;
    };
    const Limits limits[] = {
        {"large", 32767, 32767, -1},
        {"few_states", 300, 32767, -1},
        {"few_kinds", 32767, 3, -1},
        {"few_cells", 32767, 32767, 700 * ModelStore::kBytesPerCell},
    };
    for (int order = 1; order <= 8; ++order) {
        for (const Kind &kind : kinds) {
            for (const Limits &limit : limits) {
                const QByteArray tag = "order" + QByteArray::number(order) + "_" + kind.name + "_" + limit.name;
                QTest::newRow(tag.constData()) << order << int(kind.kind) << kind.length << limit.states
                                               << limit.kinds << limit.allocation << 0 << false;
            }
        }
        // The settings dialog forgets the sources, then sets the order: the
        // start record of the order before stays in the list.
        for (int earlier : {1, 8}) {
            const QByteArray tag = "order" + QByteArray::number(order) + "_after_start_record_of_order_"
                                   + QByteArray::number(earlier);
            QTest::newRow(tag.constData()) << order << int(TextKind::LettersAndChr1) << 6000 << 32767 << 32767
                                           << qint64(-1) << earlier << false;
        }
    }
    // Runs of tens of thousands of characters, which a second thread counts
    // while they are planned: ended by the count limit, the states limit, a
    // cell beyond the allocation limit, or by nothing.
    const Kind longKinds[] = {
        {"japanese", TextKind::Japanese, 240000},
        {"two_letters_to_the_count_limit", TextKind::TwoLetters, 240000},
    };
    const Limits longLimits[] = {
        {"large", 32767, 32767, -1},
        {"few_states", 3000, 32767, -1},
        {"cells", 32767, 32767, 60000 * ModelStore::kBytesPerCell},
    };
    for (int order = 1; order <= 4; ++order) {
        for (const Kind &kind : longKinds) {
            for (const Limits &limit : longLimits) {
                const QByteArray tag =
                    "order" + QByteArray::number(order) + "_long_pieces_" + kind.name + "_" + limit.name;
                QTest::newRow(tag.constData()) << order << int(kind.kind) << kind.length << limit.states
                                               << limit.kinds << limit.allocation << 0 << true;
            }
        }
    }
}

void tst_LearnText::sameAsStepByStep()
{
    QFETCH(int, order);
    QFETCH(int, kind);
    QFETCH(int, length);
    QFETCH(int, statueMax);
    QFETCH(int, stringMax);
    QFETCH(qint64, allocationLimit);
    QFETCH(int, earlierOrder);
    QFETCH(bool, longPieces);
    QRandomGenerator rng(quint32(order * 131 + kind * 17 + statueMax + stringMax));

    ModelStore fast;
    ModelStore plain;
    for (ModelStore *model : {&fast, &plain}) {
        resetModel(*model, earlierOrder ? earlierOrder : order, statueMax, stringMax);
        model->setAllocationLimit(allocationLimit);
    }
    if (earlierOrder) {
        for (ModelStore *model : {&fast, &plain}) {
            model->setOrderAndLimits(order, model->gStatueMax, model->gStringMax);
        }
    }

    // Three sources, each from the start key, handed over in pieces of
    // every size so that runs start and end anywhere.
    for (int source = 0; source < 3; ++source) {
        const QString text = makeText(rng, TextKind(kind), length / 3);
        LearnCursor cursor = fast.startCursor();
        PackedKey key = plain.startPackedKey();
        qsizetype at = 0;
        bool stopped = false;
        while (at < text.size() && !stopped) {
            const int longest = longPieces ? 100000 : rng.bounded(2) ? 9000 : 40;
            const qsizetype piece = std::min<qsizetype>(text.size() - at, 1 + rng.bounded(longest));
            ModelStore::CountResult fastStop = ModelStore::CountResult::Counted;
            ModelStore::CountResult plainStop = ModelStore::CountResult::Counted;
            const qsizetype fastCounted = fast.learnText(QStringView(text).sliced(at, piece), cursor, &fastStop);
            const qsizetype plainCounted = learnStepByStep(plain, QStringView(text).sliced(at, piece), key, &plainStop);
            QCOMPARE(fastCounted, plainCounted);
            QCOMPARE(int(fastStop), int(plainStop));
            QVERIFY(cursor.key == key);
            stopped = fastCounted < piece;
            at += piece;
        }
        const QString differs = difference(fast, plain);
        QVERIFY2(differs.isEmpty(), qPrintable(differs + QStringLiteral(" after source %1").arg(source + 1)));
        QCOMPARE(fast.invariantViolation(), QString());
    }

    // The memories of the states that transitions lead to must be right:
    // the walk follows them.
    SeededRandom forFast(7);
    SeededRandom forPlain(7);
    const GenerateResult walkFast = Generate(fast, 3000, true, forFast);
    const GenerateResult walkPlain = Generate(plain, 3000, true, forPlain);
    QCOMPARE(walkFast.output, walkPlain.output);
    QCOMPARE(walkFast.failed, walkPlain.failed);
}

QTEST_GUILESS_MAIN(tst_LearnText)
#include "tst_learntext.moc"
