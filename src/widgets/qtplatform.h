#pragma once

#include "widgets/platform.h"

#include <QFileDialog>
#include <QStringList>

// The desktop services of the program, through Qt: QMessageBox, QFileDialog,
// QClipboard and QDesktopServices.
//
// A document is opened by the desktop's opener, xdg-open, whose exit status
// tells whether it could show it: the opener ends at once on a desktop that
// hands the document on, and fails at once when nothing can show it. An
// opener still running after `openerWaitMs` shows the document itself (a
// viewer it started in the foreground) and is left running. Without
// xdg-open, Qt's own search for a browser answers.
class QtPlatform : public Platform {
public:
    static constexpr int kOpenerWaitMs = 3000;

    explicit QtPlatform(int openerWaitMs = kOpenerWaitMs) : openerWaitMs_(openerWaitMs) {}

    Answer message(QWidget *parent, const QString &text, Icon icon, Buttons buttons = Buttons::Ok,
                   Answer defaultAnswer = Answer::Ok) override;
    std::optional<QString> getOpenFileName(QWidget *parent, const QString &fileName) override;
    std::optional<SaveTarget> getSaveFileName(QWidget *parent, const QString &fileName) override;
    std::optional<QString> getOpenModelName(QWidget *parent, const QString &fileName) override;
    std::optional<QString> getSaveModelName(QWidget *parent, const QString &fileName) override;
    std::optional<QString> getExistingFolder(QWidget *parent, const QString &folder) override;
    int execDialog(QDialog &dialog) override;
    QAction *execMenu(QMenu &menu, const QPoint &globalPosition) override;
    QString clipboardText() override;
    void setClipboardText(const QString &text) override;
    bool openDocument(const QString &path) override;
    QString programFolder() override;

private:
    int openerWaitMs_;
};

// The file-type list of the open dialog, as label and pattern pairs
// separated by "|".
extern const QString kFileTypeList;
// The save dialog's: the same, then UTF-8 text files (Platform::SaveType).
extern const QString kSaveFileTypeList;
// The model files' dialogs': model files alone.
extern const QString kModelFileTypeList;
// The folder dialog's title.
extern const QString kFolderDialogTitle;

// Sets up the open or save dialog: `fileTypeList` with its first entry
// selected, starting with `fileName`. Either takes any name; the save
// dialog asks before an existing file is replaced.
void setUpFileDialog(QFileDialog &dialog, QFileDialog::AcceptMode mode, const QString &fileTypeList,
                     const QString &fileName);

// Turns a "label|pattern|label|pattern" list into QFileDialog name filters,
// in the same order. The pattern "*.*" stands for every file, also those
// without a dot in their name, and becomes "*".
QStringList qtNameFilters(const QString &fileTypeList);

// The index of the entry of `fileTypeList` that a file dialog reports as
// `selected`: its name filter, or its label alone where the dialog hides
// the patterns. 0 when none matches.
int qtNameFilterIndex(const QString &fileTypeList, const QString &selected);
