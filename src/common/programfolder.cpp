/*
 * Resolves the file before taking its folder; canonicalFilePath() is empty for a missing file.
 */
#include "common/programfolder.h"

#include <QFileInfo>

QString programFolderOf(const QString &programFile)
{
    const QFileInfo file(programFile);
    const QString real = file.canonicalFilePath();
    return QFileInfo(real.isEmpty() ? file.absoluteFilePath() : real).absolutePath();
}
