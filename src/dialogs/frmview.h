#pragma once

#include "model/statelookup.h"

#include <QDialog>

#include <functional>

class ModelStore;
class WindowModel;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

// The state-transition viewer: the user types a state of the order's
// length and sees how often it occurred and which characters (or
// morphemes, in a model of them) followed it,
// the most frequent first; a click on a following character walks to the
// state it leads to. It only reads the model, through LookupState() and
// NextStateText(). Enter and Esc do not close it; OK and the close box do.
class frmView : public QDialog {
    Q_OBJECT

public:
    // `state`, when given, is the field's first text (visible-mark form),
    // looked up at once.
    explicit frmView(const ModelStore &model, QWidget *parent = nullptr, const QString &state = QString());
    // The same over the model the window chose.
    explicit frmView(const WindowModel &model, QWidget *parent = nullptr, const QString &state = QString());

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    using Lookup = std::function<StateLookup(const QString &typed)>;
    using NextText = std::function<QString(const QString &typed, const QString &mark)>;
    frmView(int order, bool morphemes, Lookup lookup, NextText nextText, QWidget *parent, const QString &state);

    void showState(const QString &typed);
    void walkFrom(int row, int column);

    Lookup lookup_;
    NextText nextText_;

    QLabel *lblStatue = nullptr;
    QLineEdit *txtStatue = nullptr;
    QLabel *lblStaCount = nullptr;
    QLabel *Label2 = nullptr;
    QTableWidget *grdView = nullptr;
    QPushButton *cmdOK = nullptr;
};
