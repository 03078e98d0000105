/*
 * Builds the --help and --version texts as strings. The help goes through the option table row by
 * row, and entry() sets each row in two columns, with the wording taken from CliTexts.
 */
#include "cli/usage.h"

#include "cli/clitexts.h"
#include "cli/optiontable.h"
#include "common/messages.h"
#include "common/version.h"

#include <QStringList>

namespace {

constexpr int kHelpColumn = 25;

QString entry(const QString &left, const QString &help)
{
    QString out;
    const QStringList lines = help.split(QLatin1Char('\n'));
    QString first = left;
    // A left part of 23 characters still leaves two spaces before the help; from 24 on it takes a
    // line of its own and the help starts on the next, behind 25 spaces.
    if (first.size() >= kHelpColumn - 1) {
        out += first + QLatin1Char('\n');
        first.clear();
    }
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString lead = i == 0 && !first.isEmpty() ? first : QString();
        out += lead.leftJustified(kHelpColumn, QLatin1Char(' ')) + lines.at(i) + QLatin1Char('\n');
    }
    return out;
}

} // namespace

namespace CliUsage {

QString helpText()
{
    QString out = CliTexts::text(CliTexts::kUsageHead) + QLatin1Char('\n');
    for (const CliOptionTable::Option &option : CliOptionTable::options()) {
        // Six spaces, as wide as a short option with its comma, keep the long names in line.
        QString left = option.shortName ? QStringLiteral("  -%1, ").arg(QLatin1Char(option.shortName))
                                        : QStringLiteral("      ");
        left += QStringLiteral("--") + QLatin1String(option.longName);
        if (option.takesValue())
            left += QLatin1Char('=') + QLatin1String(option.valueName);
        QString help = CliTexts::text(option.help);
        // Each arg() fills the lowest-numbered marker left, so helpNumbers must follow the order
        // of %1, %2.
        for (const int number : option.helpNumbers)
            help = help.arg(number);
        out += entry(left, help);
    }
    out += entry(QStringLiteral("  --"), CliTexts::text(CliTexts::kEndOfOptions));
    return out + QLatin1Char('\n') + CliTexts::text(CliTexts::kUsageTail);
}

QString versionText()
{
    QString number = Version::kText;
    number.remove(QStringLiteral("Ver"));
    return CliTexts::kProgram + QStringLiteral(" (Tobelu) ") + number + QLatin1Char('\n')
           + CliTexts::shared(Messages::kVersionTail);
}

} // namespace CliUsage
