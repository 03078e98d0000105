#pragma once

#include <QString>

#include <optional>

class QAction;
class QDialog;
class QMenu;
class QPoint;
class QWidget;

// Every service of the desktop that shows something to the user or asks
// him: message boxes, the open and save dialogs, modal dialogs, the
// clipboard and opening a document through the desktop. The program uses
// QtPlatform; tests use a scripted fake that records every call.
class Platform {
public:
    enum class Icon { Stop, Exclamation, Question, Information };
    enum class Buttons { Ok, OkCancel, YesNo };
    enum class Answer { Ok, Cancel, Yes, No };
    // The entries of the save dialog's file-type list, in its order.
    enum class SaveType { Text, AllFiles, Utf8Text };
    struct SaveTarget {
        QString path;
        SaveType type = SaveType::Text;
    };

    virtual ~Platform() = default;

    // A modal message box captioned with the program title "Tobelu".
    // Closing the box without a button answers Cancel or No.
    virtual Answer message(QWidget *parent, const QString &text, Icon icon, Buttons buttons = Buttons::Ok,
                           Answer defaultAnswer = Answer::Ok) = 0;

    // The open dialog with the file-type list (text files first, selected),
    // starting with `fileName`. The chosen full path, or nothing when the
    // user cancelled.
    virtual std::optional<QString> getOpenFileName(QWidget *parent, const QString &fileName) = 0;

    // The save dialog, which asks before an existing file is replaced; its
    // file-type list is that of the open dialog and then UTF-8 text files,
    // the first entry selected. The chosen full path and entry, or nothing
    // when the user cancelled.
    virtual std::optional<SaveTarget> getSaveFileName(QWidget *parent, const QString &fileName) = 0;

    // The open and save dialogs of model files, whose file-type list is
    // "Tobelu 学習データ (*.tbm)" alone, starting with `fileName`; the save
    // dialog asks before an existing file is replaced and adds ".tbm" to a
    // name without a suffix. The chosen full path, or nothing when the user
    // cancelled.
    virtual std::optional<QString> getOpenModelName(QWidget *parent, const QString &fileName) = 0;
    virtual std::optional<QString> getSaveModelName(QWidget *parent, const QString &fileName) = 0;

    // The folder dialog, which shows folders only, starting in `folder`. The
    // chosen folder's full path, or nothing when the user cancelled.
    virtual std::optional<QString> getExistingFolder(QWidget *parent, const QString &folder) = 0;

    // Shows `dialog` modally and returns its result (QDialog::Accepted or
    // QDialog::Rejected).
    virtual int execDialog(QDialog &dialog) = 0;

    // Pops `menu` up at `globalPosition` and waits until it has closed. The
    // item chosen, or nullptr.
    virtual QAction *execMenu(QMenu &menu, const QPoint &globalPosition) = 0;

    // The clipboard's text; empty when it holds none.
    virtual QString clipboardText() = 0;
    virtual void setClipboardText(const QString &text) = 0;

    // Asks the desktop to open the document at `path` with its associated
    // program; false when it refused or its opener failed.
    virtual bool openDocument(const QString &path) = 0;

    // The folder that holds the program file, without a final separator.
    virtual QString programFolder() = 0;
};
