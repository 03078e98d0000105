#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

// A model file written field by field, the way the format's description
// lays it out, independently of the program's writer. Its default is the
// model of the one source "ab" at order 1.
struct FileFields {
    struct Row {
        quint32 state;
        quint32 total;
        QList<std::pair<quint32, quint32>> cells; // column, count
    };

    QByteArray magic = QByteArray("\x89TBM\r\n\x1a\n", 8);
    quint32 version = 1;
    quint32 unit = 1;
    quint32 order = 1;
    quint32 startOrder = 1;
    quint32 statesLimit = 10000;
    quint32 kindsLimit = 1200;
    quint64 total = 3;
    quint32 readCount = 1;
    quint32 flags = 0;
    QString kinds = QStringLiteral("\nab");
    QStringList keys{QStringLiteral("a"), QStringLiteral("b")};
    QList<Row> rows{{1, 1, {{2, 1}}}, {2, 1, {{3, 1}}}, {3, 1, {{1, 1}}}};
    QStringList entries{QStringLiteral(" 1. ab.txt"), QStringLiteral("　.....ab")};
    QStringList kept{QStringLiteral("ab\n")};
    std::optional<quint32> kindsCount;       // in place of the number of kinds
    std::optional<quint32> keysCount;        // in place of the number of keys
    std::optional<quint32> rowsCount;        // in place of the number of rows
    std::optional<quint32> firstEntryLength; // in place of the first entry's length
    QByteArray after;                 // bytes after the content, before the CRC

    static void u32(QByteArray &b, quint32 v)
    {
        for (int i = 0; i < 4; ++i)
            b += char(v >> (8 * i));
    }
    static void units(QByteArray &b, const QString &text)
    {
        for (QChar ch : text) {
            b += char(ch.unicode() & 0xFF);
            b += char(ch.unicode() >> 8);
        }
    }
    static void texts(QByteArray &b, const QStringList &list, std::optional<quint32> firstLength = {})
    {
        u32(b, quint32(list.size()));
        for (const QString &t : list) {
            u32(b, firstLength && &t == &list.front() ? *firstLength : quint32(t.size()));
            units(b, t);
        }
    }

    // The bytes of the magic and the fixed fields after it.
    static constexpr qsizetype kHeaderBytes = 48;

    QByteArray bytes() const
    {
        QByteArray b = magic;
        for (quint32 v : {version, unit, order, startOrder, statesLimit, kindsLimit})
            u32(b, v);
        u32(b, quint32(total));
        u32(b, quint32(total >> 32));
        u32(b, readCount);
        u32(b, flags);
        u32(b, kindsCount.value_or(quint32(kinds.size())));
        units(b, kinds);
        u32(b, keysCount.value_or(quint32(keys.size())));
        for (const QString &key : keys)
            units(b, key);
        u32(b, rowsCount.value_or(quint32(rows.size())));
        for (const Row &row : rows) {
            u32(b, row.state);
            u32(b, row.total);
            u32(b, quint32(row.cells.size()));
            for (const auto &[column, count] : row.cells) {
                u32(b, column);
                u32(b, count);
            }
        }
        texts(b, entries, firstEntryLength);
        texts(b, kept);
        b += after;
        u32(b, crc32Of(b));
        return b;
    }

    // The CRC-32 of zlib (the polynomial of ISO 3309), bit by bit.
    static quint32 crc32Of(const QByteArray &b)
    {
        quint32 crc = 0xFFFFFFFFu;
        for (char c : b) {
            crc ^= quint8(c);
            for (int k = 0; k < 8; ++k)
                crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
        return ~crc;
    }
};
