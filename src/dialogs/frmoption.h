#pragma once

#include "common/messages.h"

#include <QDialog>

#include <array>

class ModelStore;
class Platform;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

// The settings dialog: the order and the two limits of the model.
//
// It shows the values in force when it is made. OK stores the order and
// the limits (clamping a limit out of 10 to 32767 with a message through
// the platform), closes the dialog and has the model make its tables
// afresh; Cancel, Esc and the close box change nothing. Forgetting the
// sources before it opens and refreshing the statistics line after it has
// closed are the caller's.
class frmOption : public QDialog {
    Q_OBJECT

public:
    // With `limitsInForce` false (the model without the limits is
    // chosen), the two limit fields and their captions are shown disabled
    // and the limits stay as they are.
    frmOption(ModelStore &model, Platform &platform, QWidget *parent = nullptr, bool limitsInForce = true);

private:
    void fillFromModel();
    void applySettings();
    int readLimitField(const QComboBox *field, Messages::Limit limit);

    ModelStore &model_;
    Platform &platform_;

    QGroupBox *fraDim = nullptr;
    std::array<QRadioButton *, 8> optDim{};
    QLabel *lblStatic2 = nullptr;
    QComboBox *cboString = nullptr;
    QLabel *lblStatic1 = nullptr;
    QComboBox *cboStatue = nullptr;
    QLabel *lblStatic0 = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;
};
