#pragma once

#include <QFont>

// "ＭＳ Ｐゴシック" at `pointSize`, falling back to an installed Japanese
// sans-serif font where it is missing.
QFont japaneseFont(double pointSize, bool bold = false);
