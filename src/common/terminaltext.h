#pragma once

#include <QByteArray>
#include <QString>

// Text as the user's locale wants it on a terminal: in the locale's
// character set, with names quoted as coreutils quote them. Needs the
// locale set from the environment (QCoreApplication does it).
namespace TerminalText {

// `text` in the locale's character set; a character the set lacks is
// written as "?".
QByteArray encode(const QString &text);

// Bytes in the locale's character set as text.
QString decode(const QByteArray &bytes);

// The system's description of errno `error`, in the locale's language.
QString systemError(int error);

// `name` as a message shows it: as it is when every character is printable
// and none means something to the shell; otherwise quoted for the shell,
// with every character that is not printable written as $'\n' or $'\033'
// outside the quotes, so that a name is never empty on the screen and
// never sends a control character to the terminal. "" for the empty name.
QString quotedName(const QByteArray &name);

// `text` with every control character written as a C escape ("\n",
// "\033"): for a value shown inside the quotes of a message.
QString escapedControls(const QString &text);

} // namespace TerminalText
