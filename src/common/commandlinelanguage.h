#pragma once

#include <QString>

class QTranslator;

// The language of what the programs print on a terminal (usage, version,
// tobelu-cli's messages): Japanese where the user's messages locale is
// Japanese, English otherwise. The texts are written in Japanese in the
// code and translated into English by Qt's translation files,
// "<program>_en.qm" in share/tobelu/translations beside the programs' bin
// or lib folder (or in the build tree's share/tobelu/translations). The
// windows never use it: they speak Japanese.
namespace CommandLineLanguage {

// Whether the messages locale (LANGUAGE, then LC_ALL, LC_MESSAGES, LANG, as
// GNU gettext takes them) asks for Japanese. Needs the locale set from the
// environment.
bool japanese();

// Loads the English translation of `program` into `translator` unless the
// user reads Japanese; false when it was wanted but not found.
bool load(QTranslator &translator, const QString &program);

// The folder that holds the translation files.
QString translationsFolder();

} // namespace CommandLineLanguage
