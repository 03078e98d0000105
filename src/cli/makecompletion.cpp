// Writes the bash completion of tobelu-cli, made from its option table, to
// standard output; the build installs it where bash-completion looks.

#include "cli/optiontable.h"

#include <QStringList>

#include <cstdio>

int main()
{
    QStringList words;
    QStringList noWords;  // options whose value has no fixed words
    QString valueCases;
    for (const CliOptionTable::Option &option : CliOptionTable::options()) {
        const QString longName = QStringLiteral("--") + QLatin1String(option.longName);
        words << (option.takesValue() ? longName + QLatin1Char('=') : longName);
        QString names = longName;
        if (option.shortName)
            names += QStringLiteral("|-") + QLatin1Char(option.shortName);
        if (!option.takesValue())
            continue;
        if (option.completion && QLatin1String(option.completion) == QLatin1String(CliOptionTable::kCompleteFiles))
            valueCases += QStringLiteral("    %1)\n        _filedir\n        return\n        ;;\n").arg(names);
        else if (option.completion)
            valueCases += QStringLiteral("    %1)\n        COMPREPLY=($(compgen -W '%2' -- \"$cur\"))\n        return\n        ;;\n")
                              .arg(names, QLatin1String(option.completion));
        else
            noWords << names;
    }
    for (const CliOptionTable::Option &option : CliOptionTable::options()) {
        if (option.shortName)
            words << QStringLiteral("-") + QLatin1Char(option.shortName);
    }
    if (!noWords.isEmpty())
        valueCases += QStringLiteral("    %1)\n        return\n        ;;\n").arg(noWords.join(QLatin1Char('|')));

    const QString script = QStringLiteral(
        "# bash completion for tobelu-cli                         -*- shell-script -*-\n"
        "# Made by the build from the option table of tobelu-cli; do not edit.\n"
        "\n"
        "_tobelu_cli()\n"
        "{\n"
        "    local cur prev words cword split\n"
        "    _init_completion -s || return\n"
        "\n"
        "    local i\n"
        "    for ((i = 1; i < cword; i++)); do\n"
        "        if [[ ${words[i]} == -- ]]; then\n"
        "            _filedir\n"
        "            return\n"
        "        fi\n"
        "    done\n"
        "\n"
        "    case $prev in\n"
        "%1"
        "    esac\n"
        "    $split && return\n"
        "\n"
        "    if [[ $cur == -* ]]; then\n"
        "        COMPREPLY=($(compgen -W '%2' -- \"$cur\"))\n"
        "        [[ ${COMPREPLY-} == *= ]] && compopt -o nospace\n"
        "        return\n"
        "    fi\n"
        "    _filedir\n"
        "} &&\n"
        "    complete -F _tobelu_cli tobelu-cli\n")
                               .arg(valueCases, words.join(QLatin1Char(' ')));
    const QByteArray bytes = script.toUtf8();
    return std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) == size_t(bytes.size())
                   && std::fflush(stdout) == 0
               ? 0
               : 1;
}
