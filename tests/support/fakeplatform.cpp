/*
 * Stands in for the user by answering message boxes, file dialogs, menus and modal dialogs at
 * once, without showing them or waiting for input. Each kind of question takes the head of its own
 * queue, so entries must be queued in the order the command will ask. Menus and dialogs also act
 * before returning: the chosen action is triggered, or the script is run on the dialog.
 */
#include "support/fakeplatform.h"

#include <QAction>
#include <QDialog>
#include <QMenu>

Platform::Answer FakePlatform::message(QWidget *, const QString &text, Icon icon, Buttons buttons,
                                       Answer defaultAnswer)
{
    messages.append({text, icon, buttons, defaultAnswer});
    return answers.isEmpty() ? defaultAnswer : answers.dequeue();
}

std::optional<QString> FakePlatform::getOpenFileName(QWidget *, const QString &fileName)
{
    openDialogNames.append(fileName);
    return openResults.isEmpty() ? std::nullopt : openResults.dequeue();
}

std::optional<QString> FakePlatform::getExistingFolder(QWidget *, const QString &folder)
{
    folderDialogNames.append(folder);
    return folderResults.isEmpty() ? std::nullopt : folderResults.dequeue();
}

std::optional<Platform::SaveTarget> FakePlatform::getSaveFileName(QWidget *, const QString &fileName)
{
    saveDialogNames.append(fileName);
    const std::optional<QString> path = saveResults.isEmpty() ? std::nullopt : saveResults.dequeue();
    // Taken even when the path is a cancel, so the two queues stay in step: with paths {none, "a"}
    // and two types queued, "a" gets the second type.
    const SaveType type = saveTypes.isEmpty() ? SaveType::Text : saveTypes.dequeue();
    if (!path)
        return std::nullopt;
    return SaveTarget{*path, type};
}

std::optional<QString> FakePlatform::getOpenModelName(QWidget *, const QString &fileName)
{
    openModelDialogNames.append(fileName);
    return openModelResults.isEmpty() ? std::nullopt : openModelResults.dequeue();
}

std::optional<QString> FakePlatform::getSaveModelName(QWidget *, const QString &fileName)
{
    saveModelDialogNames.append(fileName);
    return saveModelResults.isEmpty() ? std::nullopt : saveModelResults.dequeue();
}

QAction *FakePlatform::execMenu(QMenu &menu, const QPoint &)
{
    QStringList texts;
    QList<bool> enabled;
    QAction *chosen = nullptr;
    const QString choice = menuChoices.isEmpty() ? QString() : menuChoices.dequeue();
    const QList<QAction *> actions = menu.actions();
    for (QAction *action : actions) {
        texts.append(action->isSeparator() ? QStringLiteral("-") : action->text());
        enabled.append(action->isEnabled());
        // The text must match exactly, "&" included; of several enabled items with the same text,
        // the last wins.
        if (!choice.isEmpty() && action->text() == choice && action->isEnabled())
            chosen = action;
    }
    // Recorded before the trigger, which may change the items or open another menu.
    menusShown.append(texts);
    menusEnabled.append(enabled);
    if (chosen)
        chosen->trigger();
    return chosen;
}

int FakePlatform::execDialog(QDialog &dialog)
{
    dialogsShown.append(dialog.objectName());
    if (dialogScripts.isEmpty()) {
        dialog.reject();
    } else {
        // A script that neither accepts nor rejects thus counts as a cancel, whatever result the
        // dialog held before.
        dialog.setResult(QDialog::Rejected);
        dialogScripts.dequeue()(dialog);
    }
    return dialog.result();
}

bool FakePlatform::openDocument(const QString &path)
{
    openedDocuments.append(path);
    return openDocumentResult;
}

QStringList FakePlatform::messageTexts() const
{
    QStringList texts;
    for (const Message &m : messages)
        texts.append(m.text);
    return texts;
}
