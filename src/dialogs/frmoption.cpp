/*
 * Builds a fixed-size dialog for the model's order and its two limits, and writes them back on OK.
 * The constructor lays out the controls, then fillFromModel() copies the model's values into them;
 * from there on the edits live in the controls alone, so Cancel has nothing to undo. OK runs
 * applySettings(), which reads both limits through readLimitField(), closes the dialog and only
 * then hands all three values to the model in one call.
 */
#include "dialogs/frmoption.h"

#include "common/messages.h"
#include "common/numbertext.h"
#include "model/modelstore.h"
#include "widgets/controls.h"
#include "widgets/platform.h"
#include "widgets/twips.h"
#include "widgets/uifonts.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace {

const QString kCaption = QStringLiteral("設定");
const QString kFrameText = QStringLiteral("次数(&D)");
const QString kOrderTip = QStringLiteral(
    "次数を大きくするほど、作成文章の文字のつながりが元文章に忠実になります。和文では２～４次、欧文では４～６次が適当でしょう。");
const QString kOrderText = QStringLiteral("%1次");
const QString kKindsLabel = QStringLiteral("文字種類数上限(&A):");
const QString kStatesLabel = QStringLiteral("状態数上限(&S):");
const QString kWarning = QStringLiteral(
    "注意：状態数と文字種類数の上限を大きくしすぎると、メモリを大量に消費し、動作に支障が出る場合があります。");
const QString kOkText = QStringLiteral("OK");
const QString kCancelText = QStringLiteral("ｷｬﾝｾﾙ(&C)");

// Ready choices only: fillFromModel() writes the value in force as edit text, so it need not be
// one of these.
const QStringList kKindsList = {
    QStringLiteral("35"),   QStringLiteral("60"),   QStringLiteral("200"),  QStringLiteral("500"),
    QStringLiteral("750"),  QStringLiteral("1000"), QStringLiteral("1500"), QStringLiteral("2000"),
    QStringLiteral("3000"), QStringLiteral("4000"), QStringLiteral("5000"), QStringLiteral("7500"),
    QStringLiteral("10000"),
};
const QStringList kStatesList = {
    QStringLiteral("35"),   QStringLiteral("60"),    QStringLiteral("200"),   QStringLiteral("500"),
    QStringLiteral("1000"), QStringLiteral("2000"),  QStringLiteral("5000"),  QStringLiteral("7500"),
    QStringLiteral("10000"), QStringLiteral("15000"), QStringLiteral("20000"), QStringLiteral("32767"),
};

// Client area and controls, in twips.
constexpr int kClientWidth = 5670;
constexpr int kClientHeight = 2445;
constexpr int kOrderButtonWidth = 975;
constexpr int kOrderButtonHeight = 375;
// Indexed by column and row for button i: i = 5 gives column 5 / 4 = 1 and row 5 % 4 = 1, so the
// button for order 6 stands at 1080, 720 inside the frame.
constexpr int kOrderColumnLeft[] = {240, 1080};
constexpr int kOrderRowTop[] = {240, 720, 1200, 1680};
constexpr int kOrdersPerColumn = 4;

QLabel *makeLabel(QWidget *parent, const char *name, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

} // namespace

frmOption::frmOption(ModelStore &model, Platform &platform, QWidget *parent, bool limitsInForce)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , model_(model)
    , platform_(platform)
{
    setObjectName(QStringLiteral("frmOption"));
    setWindowTitle(kCaption);
    setFont(windowFont());
    setFixedSize(Twips::size(this, kClientWidth, kClientHeight));

    fraDim = new QGroupBox(kFrameText, this);
    fraDim->setObjectName(QStringLiteral("fraDim"));
    Twips::place(fraDim, 120, 120, 2175, 2175);
    fraDim->setToolTip(kOrderTip);
    for (int i = 0; i < int(optDim.size()); ++i) {
        // Sharing fraDim as parent makes the radio buttons exclude one another; button i stands
        // for order i + 1, which fillFromModel() and applySettings() rely on.
        auto *button = new QRadioButton(kOrderText.arg(i + 1), fraDim);
        button->setObjectName(QStringLiteral("optDim%1").arg(i));
        Twips::place(button, kOrderColumnLeft[i / kOrdersPerColumn], kOrderRowTop[i % kOrdersPerColumn],
                     kOrderButtonWidth, kOrderButtonHeight);
        button->setToolTip(kOrderTip);
        optDim[std::size_t(i)] = button;
    }

    lblStatic2 = makeLabel(this, "lblStatic2", kKindsLabel);
    Twips::place(lblStatic2, 2520, 240);
    cboString = makeChoiceCombo(this, "cboString", kKindsList);
    Twips::place(cboString, 2520, 495, 1215, 300);
    setCaptionOf(lblStatic2, cboString);

    lblStatic1 = makeLabel(this, "lblStatic1", kStatesLabel);
    Twips::place(lblStatic1, 4200, 240);
    cboStatue = makeChoiceCombo(this, "cboStatue", kStatesList);
    Twips::place(cboStatue, 4200, 480, 1215, 300);
    setCaptionOf(lblStatic1, cboStatue);

    lblStatic0 = makeLabel(this, "lblStatic0", kWarning);
    lblStatic0->setWordWrap(true);
    lblStatic0->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Twips::place(lblStatic0, 2520, 900, 2940, 660);
    shrinkToBox(lblStatic0);

    cmdOK = new QPushButton(kOkText, this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    Twips::place(cmdOK, 2760, 1800, 1335, 495);
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(kCancelText, this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    Twips::place(cmdCancel, 4200, 1800, 1335, 495);

    connect(cmdOK, &QPushButton::clicked, this, &frmOption::applySettings);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    fillFromModel();
    // The casts give the list one element type, without which it could not be deduced. Disabled
    // fields keep their filled text, so applySettings() still reads the limits from them.
    for (QWidget *limit : {static_cast<QWidget *>(lblStatic2), static_cast<QWidget *>(cboString),
                           static_cast<QWidget *>(lblStatic1), static_cast<QWidget *>(cboStatue)})
        limit->setEnabled(limitsInForce);
}

void frmOption::fillFromModel()
{
    // An order outside 1 to 8 checks no button; applySettings() then passes the model's own order
    // on.
    for (int i = 0; i < int(optDim.size()); ++i) {
        QRadioButton *button = optDim[std::size_t(i)];
        button->setChecked(i + 1 == model_.gDim);
        // The dialog opens with the focus on the order in force.
        if (button->isChecked())
            button->setFocus(Qt::OtherFocusReason);
    }
    cboString->setEditText(signedNumberText(model_.gStringMax));
    cboStatue->setEditText(signedNumberText(model_.gStatueMax));
}

// Reads one limit by the limit rule; a clamped value is told to the user
// before it is taken.
int frmOption::readLimitField(const QComboBox *field, Messages::Limit limit)
{
    // The value returned is the one after clamping: with a range of 10 to 32767, an entry of 40000
    // is reported and comes back as 32767. An empty message means that there is nothing to tell.
    const LimitReading reading = readLimit(field->currentText(), ModelStore::kLimitLowest, ModelStore::kLimitHighest);
    const QString clamped = Messages::limitClamped(limit, reading);
    if (!clamped.isEmpty())
        platform_.message(this, clamped, Platform::Icon::Exclamation);
    return reading.value;
}

void frmOption::applySettings()
{
    int order = model_.gDim;
    for (int i = 0; i < int(optDim.size()); ++i) {
        if (optDim[std::size_t(i)]->isChecked())
            order = i + 1;
    }
    // Both limits are read while the dialog is still open, since a clamping message takes it as
    // parent; the kinds are told first, then the states. setOrderAndLimits() below takes them the
    // other way round, states before kinds, and as both are int a swap would compile unnoticed.
    const int stringMax = readLimitField(cboString, Messages::Limit::Kinds);
    const int statueMax = readLimitField(cboStatue, Messages::Limit::States);
    // Closing comes before the tables are made, so a shortage of memory is told over the parent
    // window, this dialog being hidden by then.
    accept();

    // The model has fallen back to its small limits by itself; the next
    // opening shows them.
    if (model_.setOrderAndLimits(order, statueMax, stringMax) == ModelStore::TableResult::OutOfMemory)
        platform_.message(parentWidget(), Messages::kOutOfMemory, Platform::Icon::Stop);
}
