#pragma once

#include "widgets/platform.h"

#include <QList>
#include <QQueue>
#include <QString>

#include <functional>
#include <optional>

// The scripted platform of the window tests: answers are queued before a
// command runs, and every call is recorded. A message box with no answer
// queued takes its default; an open or save dialog with none is cancelled;
// a modal dialog with no script queued is rejected.
class FakePlatform : public Platform {
public:
    struct Message {
        QString text;
        Icon icon;
        Buttons buttons;
        Answer defaultAnswer;
    };

    QList<Message> messages;
    QQueue<Answer> answers;

    QQueue<std::optional<QString>> openResults;
    QQueue<std::optional<QString>> saveResults;
    QStringList openDialogNames;   // the file name each open dialog started with
    QStringList saveDialogNames;

    // Each runs against the dialog in place of the user, then the dialog's
    // result is returned.
    QQueue<std::function<void(QDialog &)>> dialogScripts;
    QStringList dialogsShown;      // objectName of each modal dialog

    QString clipboard;
    QStringList openedDocuments;
    bool openDocumentResult = true;
    QString folder;

    Answer message(QWidget *parent, const QString &text, Icon icon, Buttons buttons,
                   Answer defaultAnswer) override;
    std::optional<QString> getOpenFileName(QWidget *parent, const QString &fileName) override;
    std::optional<QString> getSaveFileName(QWidget *parent, const QString &fileName) override;
    int execDialog(QDialog &dialog) override;
    QString clipboardText() override { return clipboard; }
    void setClipboardText(const QString &text) override { clipboard = text; }
    bool openDocument(const QString &path) override;
    QString programFolder() override { return folder; }

    QStringList messageTexts() const;
};
