#pragma once

#include <QIcon>
#include <QPixmap>

// The program's icon, the same pictures that are installed for the
// desktop's menu. They lie in the resources as
// ":/programicon/tobelu-<size>.png" (16, 22, 24, 32, 48, 64, 128 and 256
// pixels); icons/make-icons.cpp draws them.
namespace ProgramIcon {

// Every size, for a window's icon.
QIcon icon();

// The program picture of the version dialog, 32 x 32 pixels.
QPixmap picture();

} // namespace ProgramIcon
