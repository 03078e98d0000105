#pragma once

#include <QString>

class Platform;
class QWidget;

// The folder of the help pages below the program folder.
inline const QString kHelpFolder = QStringLiteral("help/");

// Opens the help page `documentName` ("index.htm" for the contents) from
// the help folder beside the program, through the desktop. When that fails
// it shows "ヘルプを表示できません。" and the code of the failure, with the
// stop icon, owned by `owner`; the program goes on.
void ShowHelp(Platform &platform, QWidget *owner, const QString &documentName);
