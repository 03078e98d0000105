/*
 * Gives tests a temporary folder for their files, a model that can be reset and taught from a
 * string, and slow but plain searches to hold results against. learnText sends its text through
 * TempFiles and LearnSource, so a test's string takes the same way into the model as a file does.
 * The listing and the searches change nothing in the model or the sources.
 */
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
    model.setOrderAndLimits(dim, statueMax, stringMax);
    model.InitSource();
}

LearnResult learnText(ModelStore &model, TempFiles &files, const QString &text)
{
    // The number grows over the whole test program, so a second text learned in the same folder
    // gets a new file.
    static int serial = 0;
    const QString p = files.write(QStringLiteral("source%1.txt").arg(++serial), Cp932::encode(text));
    return LearnSource(model, p, nullptr, SourceEncoding::Cp932);
}

#include "model/statelookup.h"


QStringList transitions(const ModelStore &model)
{
    QStringList out;
    const int n = model.gDim;
    for (int s = 1; s <= model.stateCount(); ++s) {
        // A record is the key and one separator: at order 2, state 3 begins at position 6.
        const QString key = model.gStatueList().mid(qsizetype(s - 1) * (n + 1), n);
        for (const ModelStore::Cell &cell : model.rowCells(s)) {
            out << CharToDisp(key) + QLatin1Char('>') + CharToDisp(QString(model.gStringList().at(cell.column - 1)))
                       + QLatin1Char('=') + QString::number(cell.count);
        }
    }
    return out;
}

qsizetype plainCopyAt(const QStringList &sources, QStringView text, qsizetype position)
{
    qsizetype best = 0;
    for (const QString &s : sources) {
        for (qsizetype o = 0; o < s.size(); ++o) {
            qsizetype d = 0;
            while (position + d < text.size() && o + d < s.size() && text.at(position + d) == s.at(o + d))
                ++d;
            best = std::max(best, d);
        }
    }
    return best;
}

qsizetype plainLongestCopy(const QStringList &sources, QStringView text)
{
    qsizetype best = 0;
    for (qsizetype i = 0; i < text.size(); ++i)
        best = std::max(best, plainCopyAt(sources, text, i));
    return best;
}

bool walksLearnedTransitions(const ModelStore &model, QString key, QStringView text)
{
    for (QChar ch : text) {
        // The key moves on only after its state, the kind and their count were all found; an empty
        // text passes.
        const int s = model.FindStatue(key);
        const int c = model.FindString(ch);
        if (s == 0 || c == 0 || model.gTrans(s, c) == 0)
            return false;
        key = model.NextKey(key, ch);
    }
    return true;
}
