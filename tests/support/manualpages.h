#pragma once

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QString>

// The option names that a usage text or a manual page mentions: "--word"
// and "-x" where x is one letter standing alone, as in "-n 3" or "-l5".
inline QSet<QString> optionsNamed(const QString &text)
{
    static const QRegularExpression option(QStringLiteral("(?<![\\w-])(--[a-z][a-z-]*|-[a-z](?![a-z]))"));
    QSet<QString> names;
    for (const QRegularExpressionMatch &m : option.globalMatch(text))
        names.insert(m.captured(1));
    return names;
}

// The text of a manual page's source with the escapes that can stand
// inside an option's name taken out: "\-" becomes "-", font changes and
// "\%" go. Empty when the page cannot be read.
inline QString manualPageText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(file.readAll());
    static const QRegularExpression fonts(QStringLiteral("\\\\f[BIRP]|\\\\%|\\\\&"));
    text.replace(fonts, QString());
    text.replace(QStringLiteral("\\-"), QStringLiteral("-"));
    return text;
}
