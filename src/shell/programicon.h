#pragma once

#include <QIcon>
#include <QPixmap>

// The program's icon, drawn at every size the desktop asks for; its
// pictures lie in the resources under ":/programicon/tobelu-<size>.png"
// (16, 22, 24, 32, 48, 64, 128 and 256 pixels).
QIcon programIcon();

// The program picture of the version dialog, 32 x 32 pixels.
QPixmap programPicture();
