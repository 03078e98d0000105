#pragma once

#include <QFont>

class QLabel;
class QString;

// "ＭＳ Ｐゴシック" at `pointSize`, falling back to an installed Japanese
// sans-serif font where it is missing.
QFont japaneseFont(double pointSize, bool bold = false);

// The font of every window and of the controls that name no font of their
// own: the Japanese font at 9 points.
QFont windowFont();

// A caption as it is shown and read out: without the "&" that marks an
// access key ("&&" stands for one "&").
QString withoutAccessKeys(const QString &caption);

// The places of the windows were laid out for a compact font, and a wider
// one must not cut a text off. These make a label's font smaller, in half
// points down to 7 points, until its text fits.

// A self-sizing label: until its text is no wider than `width` pixels; the
// label is then sized to its text.
void shrinkToWidth(QLabel *label, int width);

// A word-wrapped label of fixed size: until its wrapped text is no higher
// than the label.
void shrinkToBox(QLabel *label);
