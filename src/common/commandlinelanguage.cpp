#include "common/commandlinelanguage.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QTranslator>

#include <clocale>
#include <cstdlib>

namespace CommandLineLanguage {

bool japanese()
{
    const char *messages = std::setlocale(LC_MESSAGES, nullptr);
    const QByteArray locale = messages ? QByteArray(messages) : QByteArray("C");
    // In the C locale, LANGUAGE is not looked at.
    if (locale == "C" || locale == "POSIX" || locale.startsWith("C."))
        return false;
    // LANGUAGE lists languages by preference; the first that the programs
    // have decides.
    const QByteArray preferred = qgetenv("LANGUAGE");
    for (const QByteArray &language : preferred.split(':')) {
        if (language.startsWith("ja"))
            return true;
        if (language.startsWith("en"))
            return false;
    }
    return locale.startsWith("ja");
}

QString translationsFolder()
{
    // The programs lie in bin (tobelu-cli) or lib/tobelu (tobelu), in the
    // build tree in src.
    const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    const QDir folder = QFileInfo(program).dir();
    for (const char *up : {"..", "../.."}) {
        const QString candidate =
            QDir::cleanPath(folder.filePath(QLatin1String(up) + QStringLiteral("/share/tobelu/translations")));
        if (QFileInfo(candidate).isDir())
            return candidate;
    }
    return QString();
}

bool load(QTranslator &translator, const QString &program)
{
    if (japanese())
        return true;
    return translator.load(program + QStringLiteral("_en"), translationsFolder());
}

} // namespace CommandLineLanguage
