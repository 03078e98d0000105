/*
 * Builds editable combo boxes and ties captions to their fields.
 */
#include "widgets/controls.h"

#include "widgets/uifonts.h"

#include <QComboBox>
#include <QLabel>

QComboBox *makeChoiceCombo(QWidget *parent, const char *name, const QStringList &items)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(QLatin1String(name));
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    // Qt gives a combo box its completer when it becomes editable, so this has to come after
    // setEditable.
    combo->setCompleter(nullptr);
    combo->addItems(items);
    return combo;
}

void setCaptionOf(QLabel *label, QWidget *field)
{
    label->setBuddy(field);
    // The name is copied once; a later change of the label's text needs another call.
    field->setAccessibleName(withoutAccessKeys(label->text()));
}
