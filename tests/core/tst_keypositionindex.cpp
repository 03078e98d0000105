#include "model/keypositionindex.h"

#include <QRandomGenerator>
#include <QTest>

// The index of a states list's keys against its rule: the position of a key
// is where a plain search of the list from its start first finds it, for
// keys of every content, after every append and after a rebuild.
class tst_KeyPositionIndex : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void firstOccurrenceAsASearchFinds_data();
    void firstOccurrenceAsASearchFinds();
};

namespace {

// Few characters, Chr(1) and the line end among them, so that keys recur
// and stretch across records.
const QChar kAlphabet[] = {u'a', u'b', u'\n', u'\x01'};

QString keyOfNumber(quint32 n, int length)
{
    QString key;
    for (int i = 0; i < length; ++i, n /= 4)
        key += kAlphabet[n % 4];
    return key;
}

// Every key of `length` characters over the alphabet (4^length of them).
QStringList allKeys(int length)
{
    QStringList keys;
    quint32 count = 1;
    for (int i = 0; i < length; ++i)
        count *= 4;
    for (quint32 n = 0; n < count; ++n)
        keys += keyOfNumber(n, length);
    return keys;
}

int searchedPosition(const QString &list, const QString &key)
{
    return int(list.indexOf(key) + 1);
}

} // namespace

void tst_KeyPositionIndex::firstOccurrenceAsASearchFinds_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("plainOnly");
    QTest::addColumn<int>("recordLength"); // 0: records of every length
    for (int length : {1, 2, 3, 5}) {
        for (bool plainOnly : {false, true}) {
            QTest::addRow("length_%d_%s_same_order", length, plainOnly ? "plain" : "all")
                << length << plainOnly << length;
            QTest::addRow("length_%d_%s_other_orders", length, plainOnly ? "plain" : "all")
                << length << plainOnly << 0;
        }
    }
}

void tst_KeyPositionIndex::firstOccurrenceAsASearchFinds()
{
    QFETCH(int, length);
    QFETCH(bool, plainOnly);
    QFETCH(int, recordLength);
    QRandomGenerator random(quint32(length * 7 + (plainOnly ? 1 : 0) + recordLength * 31));
    QStringList keys = allKeys(length);
    if (plainOnly)
        keys.removeIf([](const QString &key) { return key.contains(QChar(u'\x01')); });

    KeyPositionIndex index(plainOnly);
    QString list;
    QCOMPARE(index.length(), 0);
    index.rebuild(list, length);
    QCOMPARE(index.length(), length);
    // Grows past the first table's size, so that growing is checked too.
    for (int record = 0; record < 1500; ++record) {
        const int n = recordLength > 0 ? recordLength : 1 + int(random.bounded(8));
        for (int i = 0; i < n; ++i)
            list += kAlphabet[random.bounded(3)]; // a key holds no Chr(1) ...
        list += QChar(u'\x01');                   // ... each record ends with one
        index.extend(list);
        if (record % 97 != 0 && record != 1499)
            continue;
        for (const QString &key : keys) {
            const PackedKey packed = packedkey::packAt(key.constData(), length);
            QCOMPARE(index.firstPosition(list, packed), searchedPosition(list, key));
        }
    }

    KeyPositionIndex rebuilt(plainOnly);
    rebuilt.rebuild(list, length);
    for (const QString &key : keys)
        QCOMPARE(rebuilt.firstPosition(list, packedkey::packAt(key.constData(), length)),
                 searchedPosition(list, key));

    index.reset();
    QCOMPARE(index.length(), 0);
    QCOMPARE(index.firstPosition(list, packedkey::packAt(list.constData(), length)), 0);
}

QTEST_APPLESS_MAIN(tst_KeyPositionIndex)
#include "tst_keypositionindex.moc"
