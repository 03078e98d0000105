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
    QQueue<SaveType> saveTypes;    // the entry chosen with each saved path; Text when none is queued
    QStringList openDialogNames;   // the file name each open dialog started with
    QStringList saveDialogNames;
    // The model files' dialogs, likewise.
    QQueue<std::optional<QString>> openModelResults;
    QQueue<std::optional<QString>> saveModelResults;
    QStringList openModelDialogNames;
    QStringList saveModelDialogNames;
    // The folder dialog, likewise: the folder chosen, or none to cancel,
    // and the folder each started in.
    QQueue<std::optional<QString>> folderResults;
    QStringList folderDialogNames;

    // Each runs against the dialog in place of the user, then the dialog's
    // result is returned.
    QQueue<std::function<void(QDialog &)>> dialogScripts;
    QStringList dialogsShown;      // objectName of each modal dialog

    // Each pop-up menu as shown: an item's text (with its "&"), "-" for a
    // separator; and whether each was enabled.
    QList<QStringList> menusShown;
    QList<QList<bool>> menusEnabled;
    // The text of the item to choose in each menu; an empty text, a text
    // that no enabled item has, or none queued closes it without a choice.
    QQueue<QString> menuChoices;

    QString clipboard;
    QStringList openedDocuments;
    bool openDocumentResult = true;
    QString folder;

    Answer message(QWidget *parent, const QString &text, Icon icon, Buttons buttons,
                   Answer defaultAnswer) override;
    std::optional<QString> getOpenFileName(QWidget *parent, const QString &fileName) override;
    std::optional<SaveTarget> getSaveFileName(QWidget *parent, const QString &fileName) override;
    std::optional<QString> getOpenModelName(QWidget *parent, const QString &fileName) override;
    std::optional<QString> getSaveModelName(QWidget *parent, const QString &fileName) override;
    std::optional<QString> getExistingFolder(QWidget *parent, const QString &folder) override;
    int execDialog(QDialog &dialog) override;
    QAction *execMenu(QMenu &menu, const QPoint &globalPosition) override;
    QString clipboardText() override { return clipboard; }
    void setClipboardText(const QString &text) override { clipboard = text; }
    bool openDocument(const QString &path) override;
    QString programFolder() override { return folder; }

    QStringList messageTexts() const;
};
