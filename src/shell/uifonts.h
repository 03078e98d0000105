#pragma once

#include <QFont>

// "ＭＳ Ｐゴシック" at `pointSize`, falling back to an installed Japanese
// sans-serif font where it is missing.
QFont japaneseFont(double pointSize, bool bold = false);

class QLabel;

// Makes a self-sizing label's font smaller, in half points down to 7
// points, until its text is no wider than `width` pixels: the places of the
// windows were laid out for a compact font, and a wider one must not cut
// the text off.
void shrinkToWidth(QLabel *label, int width);
