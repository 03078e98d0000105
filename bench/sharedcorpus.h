#pragma once

// The shared corpus of Aozora Bunko works, for the benchmarks of
// collections: the archive and the folder it is extracted into.

#include "common/codepage.h"
#include "sources/aozorafilter.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <cstdio>

#ifndef TOBELU_SHARED_CORPUS_DEFAULT
#define TOBELU_SHARED_CORPUS_DEFAULT "../shared/corpora/aozora-pd.tar.xz"
#endif

namespace bench {

// The value of the environment variable `name`, or `fallback` when unset.
inline QString fromEnvironment(const char *name, const char *fallback)
{
    const QByteArray value = qgetenv(name);
    return QString::fromLocal8Bit(value.isEmpty() ? QByteArray(fallback) : value);
}

// $TOBELU_COLLECTION_ARCHIVE, or aozora-pd.tar.xz of ../shared beside the
// source tree.
inline const QString &sharedArchivePath()
{
    static const QString path = fromEnvironment("TOBELU_COLLECTION_ARCHIVE", TOBELU_SHARED_CORPUS_DEFAULT);
    return path;
}

// $TOBELU_COLLECTION_FOLDER, or /tmp/tobelu-bench-aozora.
inline const QString &sharedFolderPath()
{
    static const QString path = fromEnvironment("TOBELU_COLLECTION_FOLDER", "/tmp/tobelu-bench-aozora");
    return path;
}

// Extracts the archive into the folder when the folder is not there yet;
// false, with a line that begins with `program`, when the archive is missing
// or could not be extracted.
inline bool extractSharedCorpus(const char *program)
{
    if (QFileInfo::exists(sharedFolderPath()))
        return true;
    if (!QFileInfo::exists(sharedArchivePath())) {
        std::fprintf(stderr,
                     "%s: the corpus archive %s is missing (set TOBELU_COLLECTION_ARCHIVE or "
                     "TOBELU_COLLECTION_FOLDER; see ../shared/corpora/README.md)\n",
                     program, qPrintable(sharedArchivePath()));
        return false;
    }
    std::fprintf(stderr, "%s: extracting %s into %s\n", program, qPrintable(sharedArchivePath()),
                 qPrintable(sharedFolderPath()));
    const QString partial = sharedFolderPath() + QStringLiteral(".part");
    QDir(partial).removeRecursively();
    QDir().mkpath(partial);
    const int status = QProcess::execute(QStringLiteral("tar"), {QStringLiteral("-xJf"), sharedArchivePath(),
                                                                 QStringLiteral("-C"), partial});
    return status == 0 && QDir().rename(partial, sharedFolderPath());
}

// The works under `folder` (the extracted corpus), in the order of their
// paths, decoded from code page 932 with Aozora Bunko's notation taken out;
// empty when there is no such folder.
inline QStringList decodedWorks(const QString &folder)
{
    QStringList works;
    if (folder.isEmpty() || !QDir(folder).exists())
        return works;
    QStringList paths;
    QDirIterator it(folder, {QStringLiteral("*.txt")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        paths << it.next();
    paths.sort();
    for (const QString &path : paths) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QString text;
        Cp932::decodeAppend(file.readAll(), text, true);
        works << AozoraFilter::clean(text);
    }
    return works;
}

} // namespace bench
