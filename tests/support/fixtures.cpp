#include "support/fixtures.h"

#include "common/codepage.h"
#include "model/modelstore.h"

#include <QFile>
#include <QTest>

TempFiles::TempFiles()
{
    QVERIFY2(dir_.isValid(), "cannot make a temporary folder");
}

QString TempFiles::write(const QString &name, const QByteArray &bytes)
{
    const QString p = path(name);
    QFile f(p);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(p));
    f.write(bytes);
    return p;
}

QString TempFiles::path(const QString &name) const
{
    return dir_.filePath(name);
}

QByteArray TempFiles::read(const QString &name) const
{
    QFile f(path(name));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

void resetModel(ModelStore &model, int dim, int statueMax, int stringMax)
{
    model.gDim = std::int16_t(dim);
    model.gStatueMax = std::int16_t(statueMax);
    model.gStringMax = std::int16_t(stringMax);
    model.InitSource();
}

LearnResult learnText(ModelStore &model, TempFiles &files, const QString &text)
{
    static int serial = 0;
    const QString p = files.write(QStringLiteral("source%1.txt").arg(++serial), Cp932::encode(text));
    return LearnSource(model, p, nullptr, SourceEncoding::Cp932);
}

#include "model/statelookup.h"

#include <QSet>

QStringList transitions(const ModelStore &model)
{
    QStringList out;
    const int n = model.gDim;
    for (int s = 1; s <= model.stateCount(); ++s) {
        const QString key = model.gStatueList().mid(qsizetype(s - 1) * (n + 1), n);
        for (const ModelStore::Cell &cell : model.rowCells(s)) {
            out << CharToDisp(key) + QLatin1Char('>') + CharToDisp(QString(model.gStringList().at(cell.column - 1)))
                       + QLatin1Char('=') + QString::number(cell.count);
        }
    }
    return out;
}

QString invariantViolation(const ModelStore &model)
{
    QSet<QChar> kinds;
    for (QChar ch : model.gStringList()) {
        if (kinds.contains(ch))
            return QStringLiteral("character %1 twice").arg(ch.unicode());
        kinds.insert(ch);
    }
    const int n = model.gDim;
    QSet<QString> keys;
    const QString &list = model.gStatueList();
    for (qsizetype p = 0; p + n + 1 <= list.size(); p += n + 1) {
        const QString key = list.mid(p, n);
        if (keys.contains(key) && list.mid(p + n, 1) == QStringLiteral("\x01"))
            return QStringLiteral("state key twice at %1").arg(p);
        keys.insert(key);
    }
    for (int s = 0; s <= model.gStatueMax + 1; ++s) {
        qint64 sum = 0;
        for (const ModelStore::Cell &cell : model.rowCells(s)) {
            if (cell.count <= 0 || cell.count > 32767)
                return QStringLiteral("count %1 in state %2").arg(cell.count).arg(s);
            if (cell.column < 1 || cell.column > model.gStringMax || cell.column > model.kindCount())
                return QStringLiteral("column %1 in state %2").arg(cell.column).arg(s);
            sum += cell.count;
        }
        if (sum != model.gStaCount(s))
            return QStringLiteral("row %1 sums to %2, its count is %3").arg(s).arg(sum).arg(model.gStaCount(s));
        if (sum > 0 && (s > model.stateCount() || s > model.gStatueMax))
            return QStringLiteral("counts in state %1 outside the tables").arg(s);
    }
    return {};
}
