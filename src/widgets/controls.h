#pragma once

#include <QStringList>

class QComboBox;
class QLabel;
class QWidget;

// An editable combo box of fixed choices: what the user types is read as
// typed, never added to the list and never completed into a listed value
// ("20" stays 20, not a listed 200).
QComboBox *makeChoiceCombo(QWidget *parent, const char *name, const QStringList &items);

// Makes `label` the caption of `field`: its access key moves the focus to
// the field, and a screen reader names the field by the caption, which
// also covers the platforms that would name a combo box by its text.
void setCaptionOf(QLabel *label, QWidget *field);
