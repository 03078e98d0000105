#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The version dialog: the program picture, the program title taken from the
// main window's caption, the version, an author line and the freeware
// note; "了解" closes it. It is made afresh for every opening:
//
//     frmVersion dlg(this, this);
//     platform.execDialog(dlg);
class frmVersion : public QDialog {
    Q_OBJECT

public:
    explicit frmVersion(QWidget *mainWindow, QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void loadTitle();

    QWidget *mainWindow_;
    QLabel *Image1;
    QLabel *lblAppTitle;
    QLabel *lblVersion;
    QLabel *lblAuthor;
    QLabel *lblInfo;
    QPushButton *cmdOK;
};
