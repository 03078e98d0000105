#pragma once

#include "widgets/platform.h"

#include <QStringList>

// The desktop services of the program, through Qt: QMessageBox, QFileDialog,
// QClipboard and QDesktopServices.
class QtPlatform : public Platform {
public:
    Answer message(QWidget *parent, const QString &text, Icon icon, Buttons buttons = Buttons::Ok,
                   Answer defaultAnswer = Answer::Ok) override;
    std::optional<QString> getOpenFileName(QWidget *parent, const QString &fileName) override;
    std::optional<QString> getSaveFileName(QWidget *parent, const QString &fileName) override;
    int execDialog(QDialog &dialog) override;
    QString clipboardText() override;
    void setClipboardText(const QString &text) override;
    bool openDocument(const QString &path) override;
    QString programFolder() override;
};

// The file-type list of the open and save dialogs, as label and pattern
// pairs separated by "|".
extern const QString kFileTypeList;

// Turns a "label|pattern|label|pattern" list into QFileDialog name filters,
// in the same order. The pattern "*.*" stands for every file, also those
// without a dot in their name, and becomes "*".
QStringList qtNameFilters(const QString &fileTypeList);
