#pragma once

#include <QString>

// The folder that holds the program file `programFile`, with every symbolic
// link on the way resolved, so that a program started through a link in a
// bin folder finds the files that lie beside its real file. Without a
// final "/" except for the root folder. A path that does not exist is only
// made absolute.
QString programFolderOf(const QString &programFile);
