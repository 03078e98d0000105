/*
 * Picks the message for a clamped limit and brings the line ends of messages to line feeds.
 */
#include "common/messages.h"

QString Messages::limitClamped(Limit limit, LimitReading::Clamp clamp)
{
    switch (clamp) {
    case LimitReading::Clamp::TooLarge:
        return limit == Limit::Kinds ? kKindsTooLarge : kStatesTooLarge;
    case LimitReading::Clamp::TooSmall:
        return limit == Limit::Kinds ? kKindsTooSmall : kStatesTooSmall;
    case LimitReading::Clamp::None:
        break;
    }
    return QString();
}

QString Messages::withLineFeeds(const QString &text)
{
    QString shown = text;
    // Pairs go first; otherwise each CR LF would end up as two line feeds.
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}
