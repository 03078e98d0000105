#include "support/fakeplatform.h"

#include <QDialog>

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

std::optional<QString> FakePlatform::getSaveFileName(QWidget *, const QString &fileName)
{
    saveDialogNames.append(fileName);
    return saveResults.isEmpty() ? std::nullopt : saveResults.dequeue();
}

int FakePlatform::execDialog(QDialog &dialog)
{
    dialogsShown.append(dialog.objectName());
    if (dialogScripts.isEmpty()) {
        dialog.reject();
    } else {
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
