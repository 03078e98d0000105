/*
 * Chooses and fills in the message for a clamped limit, and normalizes the line breaks of
 * messages.
 */
#include "common/messages.h"

QString Messages::limitClamped(Limit limit, const LimitReading &reading, QString (*translate)(const QString &))
{
    if (reading.clamp == LimitReading::Clamp::None)
        return QString();
    const bool large = reading.clamp == LimitReading::Clamp::TooLarge;
    const QString &message = limit == Limit::Kinds ? (large ? kKindsTooLarge : kKindsTooSmall)
                                                   : (large ? kStatesTooLarge : kStatesTooSmall);
    // Translation comes first: the lookup needs the text with %1 still in it.
    return (translate ? translate(message) : message).arg(reading.value);
}

QString Messages::withLineFeeds(const QString &text)
{
    QString shown = text;
    // CR LF must go first, or each would become two line feeds.
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}
