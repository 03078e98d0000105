#pragma once

#include <QString>

// What tobelu-cli --help and --version print, in the user's language.
namespace CliUsage {

// The usage: its head, one entry per row of the option table (the option
// and its value in a column of 25, its help lines beside it), the end of
// the options, its tail.
QString helpText();

// The GNU form: "tobelu-cli (Tobelu) 1.20", then copyright and licence.
QString versionText();

} // namespace CliUsage
