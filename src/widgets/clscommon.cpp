/*
 * Builds folder paths with one closing separator, trims texts, and checks a document's folder and
 * existence before asking the platform to open it, so that each kind of failure gets its own code.
 */
#include "widgets/clscommon.h"

#include "widgets/platform.h"

#include <QDir>
#include <QFileInfo>

clsCommon::clsCommon(Platform &platform)
    : platform_(platform)
{
}

QString clsCommon::GetPath() const
{
    // cleanPath folds doubled separators and drops a final one (but keeps
    // the root "/"), so that ChkPathBS leaves exactly one at the end.
    return ChkPathBS(QDir::cleanPath(platform_.programFolder()));
}

QString clsCommon::ChkPathBS(const QString &vPath)
{
    if (vPath.endsWith(kSeparator))
        return vPath;
    return vPath + kSeparator;
}

QString clsCommon::GetWindowsDir()
{
    return QString();
}

QString clsCommon::VBHTTrim(const QString &Incoming)
{
    // The cut comes before the trimming, so blanks just before the NUL go too: " a ", NUL, "b"
    // gives "a".
    const qsizetype nul = Incoming.indexOf(QChar(u'\0'));
    const QString text = nul < 0 ? Incoming : Incoming.left(nul);
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin) == u' ')
        ++begin;
    while (end > begin && text.at(end - 1) == u' ')
        --end;
    return text.mid(begin, end - begin);
}

int clsCommon::ShellExe(QWidget *vActiveFormHwnd, const QString &vPath, int vCmd)
{
    Q_UNUSED(vActiveFormHwnd);
    Q_UNUSED(vCmd);
    if (vPath.isEmpty())
        return kShellFileNotFound;
    const QFileInfo document(vPath);
    // The folder is tested before the document: a missing folder makes the document missing as
    // well, and the other order would report only that.
    if (!QFileInfo(document.absolutePath()).isDir())
        return kShellPathNotFound;
    if (!document.exists())
        return kShellFileNotFound;
    return platform_.openDocument(vPath) ? kShellOpened : kShellNoAssociation;
}
