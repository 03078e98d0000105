#pragma once

#include <QIcon>

// The pictures of the main window's toolbar, 16 x 16, drawn here:
// 1 clear, 2 save, 3 generate, 4 read a file, 5 read the clipboard,
// 6 settings, 7 help. An empty icon for any other number.
QIcon toolbarPicture(int number);
