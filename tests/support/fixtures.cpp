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
