#pragma once

#include <QDialog>

#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;

// The progress dialog of the long operations (learning a source and
// generating text): a message, the percentage as text and as a bar, and
// "中止", which emits cancelClicked(). The running operation creates it,
// shows it modeless, feeds it and destroys it; the dialog has no close box
// and Esc does not close it.
//
// Controls (objectName): lblMes, lblPercent, pbrPercent, cmdCancel.
class frmWait : public QDialog {
    Q_OBJECT

public:
    // The caption is the main window's caption at this moment; the dialog is
    // centred on the main window.
    explicit frmWait(QWidget *mainWindow);

    void SetText(const QString &text);
    // Caps `percent` at 100 (also in the caller's variable), shows it as
    // " N %" at once (painting only when the text changes) and moves the bar.
    void SetPercent(int &percent);

public Q_SLOTS:
    void reject() override;

Q_SIGNALS:
    // "中止" was clicked; the dialog stays open.
    void cancelClicked();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QLabel *lblMes;
    QLabel *lblPercent;
    QProgressBar *pbrPercent;
    std::optional<int> shownPercent_;   // none before the first SetPercent
    QPushButton *cmdCancel;
};
