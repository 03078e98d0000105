#pragma once

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>

#include <optional>

// Runs the bash completion function `function` of the completion file
// `file`, with bash-completion's own functions loaded, on the command line
// `line` with the cursor at its end, as bash would split it (blanks between
// words, "=" a word of its own), in the folder `folder`. The words offered,
// sorted; nothing when bash or bash-completion is missing.
inline std::optional<QStringList> bashCompletion(const QString &file, const QString &function, const QString &line,
                                                 const QString &folder = QDir::currentPath())
{
    const QString library = QStringLiteral("/usr/share/bash-completion/bash_completion");
    if (!QFileInfo::exists(library))
        return std::nullopt;
    const char script[] = R"(
source "$0"
source "$1"
line=$2
COMP_LINE=$line
COMP_POINT=${#line}
read -ra COMP_WORDS <<<"${line//=/ = }"
[[ $line == *' ' ]] && COMP_WORDS+=('')
COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
"$3" 2>/dev/null
[ ${#COMPREPLY[@]} -gt 0 ] && printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort
exit 0
)";
    QProcess p;
    p.setWorkingDirectory(folder);
    p.start(QStringLiteral("bash"), {QStringLiteral("-c"), QString::fromLatin1(script), library, file, line, function});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}
