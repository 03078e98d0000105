/*
 * Stands in for the user and the desktop so that window code runs unattended: every override
 * returns at once with a fixed or caller-supplied result, and no state is kept between calls.
 */
#pragma once

// The platform of the window benchmarks: it answers nothing and shows
// nothing, as the benchmarks ask for no message and no dialog.
#include "widgets/platform.h"

#include <QDialog>

#include <optional>

class SilentPlatform : public Platform {
public:
    // The caller's own default decides which branch it takes next.
    Answer message(QWidget *, const QString &, Icon, Buttons, Answer defaultAnswer) override { return defaultAnswer; }
    std::optional<QString> getOpenFileName(QWidget *, const QString &) override { return std::nullopt; }
    std::optional<SaveTarget> getSaveFileName(QWidget *, const QString &) override { return std::nullopt; }
    std::optional<QString> getOpenModelName(QWidget *, const QString &) override { return std::nullopt; }
    std::optional<QString> getSaveModelName(QWidget *, const QString &) override { return std::nullopt; }
    std::optional<QString> getExistingFolder(QWidget *, const QString &) override { return std::nullopt; }
    // The dialog is never run, so this is QDialog::Rejected (0) unless a result was set on it
    // beforehand.
    int execDialog(QDialog &dialog) override { return dialog.result(); }
    QAction *execMenu(QMenu &, const QPoint &) override { return nullptr; }
    QString clipboardText() override { return {}; }
    // The text is dropped, so clipboardText() stays empty even after a copy.
    void setClipboardText(const QString &) override {}
    bool openDocument(const QString &) override { return false; }
    QString programFolder() override { return {}; }
};
