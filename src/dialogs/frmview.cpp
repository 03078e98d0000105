/*
 * Shows, for a state typed into a field, how often it occurred and which marks follow it, and lets
 * the user walk on by clicking a mark. Both public constructors reduce their model to two
 * functions, a lookup and a next-state text, so the rest does not depend on the kind of model. The
 * field's text drives the display: a change of it runs showState(), and walkFrom() only sets that
 * text, so typing, clicking and the initial state take the same path.
 */
#include "dialogs/frmview.h"

#include "model/modelstore.h"
#include "model/statelookup.h"
#include "widgets/windowmodel.h"
#include "widgets/twips.h"
#include "widgets/uifonts.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace {

const QString kCaption = QStringLiteral("状態遷移ﾋﾞｭｰｱ");
const QString kStateLabel = QStringLiteral("状態(%1文字)");
const QString kMorphemeStateLabel = QStringLiteral("状態(%1形態素)");
const QString kCountLabel = QStringLiteral("登場回数:");
const QString kGridLabel = QStringLiteral("次に来る文字と確率:");
const QString kOkText = QStringLiteral("OK");
const QStringList kHeaders = {QStringLiteral("次の文字"), QStringLiteral("回数"), QStringLiteral("確率(%)")};
const QString kMorphemeGridLabel = QStringLiteral("次に来る形態素と確率:");
const QString kMorphemeHeader = QStringLiteral("次の形態素");

constexpr int kGridFontPoints = 9;
constexpr int kLabelGapPixels = 2;

// Client area and controls, in twips.
constexpr int kClientWidth = 4740;
constexpr int kClientHeight = 5610;
// The columns add up to 1100 + 2 * 960 = 3020 of the grid's 3315 twips, which leaves 295 for the
// scroll bar and the frame.
constexpr int kMarkColumnWidth = 1100;
constexpr int kNumberColumnWidth = 960; // the three columns fit beside the scroll bar
constexpr int kRowHeight = 240;

enum Column { MarkColumn = 0, CountColumn = 1, PercentColumn = 2, ColumnCount = 3 };

QLabel *makeLabel(QWidget *parent, const char *name, const QString &text, int left, int top)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    Twips::place(label, left, top);
    return label;
}

QTableWidgetItem *makeCell(const QString &text, Qt::Alignment alignment)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setTextAlignment(alignment);
    return item;
}

} // namespace

// The two functions hold the model by reference, so it must outlive the dialog.
frmView::frmView(const ModelStore &model, QWidget *parent, const QString &state)
    : frmView(
          model.gDim, false, [&model](const QString &typed) { return LookupState(model, typed); },
          [&model](const QString &typed, const QString &mark) { return NextStateText(model, typed, mark); }, parent,
          state)
{
}

frmView::frmView(const WindowModel &model, QWidget *parent, const QString &state)
    : frmView(
          model.order(), model.ofMorphemes(), [&model](const QString &typed) { return model.lookupState(typed); },
          [&model](const QString &typed, const QString &mark) { return model.nextStateText(typed, mark); }, parent,
          state)
{
}

frmView::frmView(int order, bool morphemes, Lookup lookup, NextText nextText, QWidget *parent, const QString &state)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint)
    , lookup_(std::move(lookup))
    , nextText_(std::move(nextText))
{
    setObjectName(QStringLiteral("frmView"));
    setWindowTitle(kCaption);
    setFont(windowFont());
    setFixedSize(Twips::size(this, kClientWidth, kClientHeight));

    lblStatue = makeLabel(this, "lblStatue", (morphemes ? kMorphemeStateLabel : kStateLabel).arg(order), 120, 180);
    txtStatue = new QLineEdit(this);
    txtStatue->setObjectName(QStringLiteral("txtStatue"));
    Twips::place(txtStatue, 1080, 120, 2175, 315);
    txtStatue->setAccessibleName(lblStatue->text());
    // The longer name of the unit keeps to the room before the field.
    if (morphemes)
        shrinkToWidth(lblStatue, txtStatue->x() - lblStatue->x() - kLabelGapPixels);
    lblStaCount = makeLabel(this, "lblStaCount", kCountLabel, 120, 600);
    // It quotes what the user typed, which is never markup.
    lblStaCount->setTextFormat(Qt::PlainText);
    Label2 = makeLabel(this, "Label2", morphemes ? kMorphemeGridLabel : kGridLabel, 120, 960);

    // The one row made here has no items, so item() returns null for it until a lookup fills the
    // grid.
    grdView = new QTableWidget(1, ColumnCount, this);
    grdView->setObjectName(QStringLiteral("grdView"));
    Twips::place(grdView, 60, 1200, 3315, 4335);
    grdView->setFont(japaneseFont(kGridFontPoints));
    grdView->setAccessibleName(Label2->text());
    QStringList headers = kHeaders;
    if (morphemes)
        headers[MarkColumn] = kMorphemeHeader;
    grdView->setHorizontalHeaderLabels(headers);
    grdView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdView->setSelectionMode(QAbstractItemView::SingleSelection);
    grdView->setSelectionBehavior(QAbstractItemView::SelectItems);
    grdView->setWordWrap(false);
    grdView->verticalHeader()->hide();
    // The height in twips may come out smaller than the font needs, so the font's height plus 4
    // pixels is the least a row gets.
    grdView->verticalHeader()->setDefaultSectionSize(
        qMax(Twips::toPixelsY(this, kRowHeight), grdView->fontMetrics().height() + 4));
    QHeaderView *header = grdView->horizontalHeader();
    header->setSectionsClickable(false);
    header->setHighlightSections(false);
    // Resizes all three columns, so it must come before the mark column is given its own width.
    header->setDefaultSectionSize(Twips::toPixelsX(this, kNumberColumnWidth));
    grdView->setColumnWidth(MarkColumn, Twips::toPixelsX(this, kMarkColumnWidth));

    cmdOK = new QPushButton(kOkText, this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    Twips::place(cmdOK, 3480, 5040, 1215, 495);
    // Neither default nor auto-default: Enter must not close the viewer.
    cmdOK->setAutoDefault(false);
    cmdOK->setDefault(false);

    // Connected before the text is set below, so that the initial state is looked up as if typed.
    // An empty state changes nothing in the new field, sends no signal and leaves the blank row.
    connect(txtStatue, &QLineEdit::textChanged, this, &frmView::showState);
    connect(grdView, &QTableWidget::cellClicked, this, &frmView::walkFrom);
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);

    txtStatue->setText(state);
    txtStatue->setFocus();
}

void frmView::keyPressEvent(QKeyEvent *event)
{
    // Esc does not close the viewer.
    if (event->matches(QKeySequence::Cancel)) {
        // Accepted and not passed on: QDialog::keyPressEvent() would reject the dialog on this
        // key.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmView::showState(const QString &typed)
{
    const StateLookup lookup = lookup_(typed);
    if (!lookup.matched)
        return; // still being typed: keep what is shown

    lblStaCount->setText(lookup.countLine);
    // No layout manages the label, so it must be resized to the new text or a longer line would be
    // cut off.
    lblStaCount->adjustSize();

    // clearContents() deletes the old items but keeps the headers. A match without followers
    // leaves the grid with no rows.
    grdView->clearContents();
    grdView->setRowCount(int(lookup.rows.size()));
    const Qt::Alignment numberAlignment = Qt::AlignRight | Qt::AlignVCenter;
    for (int row = 0; row < int(lookup.rows.size()); ++row) {
        const StateRow &next = lookup.rows.at(row);
        grdView->setItem(row, MarkColumn, makeCell(next.mark, Qt::AlignLeft | Qt::AlignVCenter));
        grdView->setItem(row, CountColumn, makeCell(next.countText, numberAlignment));
        grdView->setItem(row, PercentColumn, makeCell(next.percentText, numberAlignment));
    }
    if (!lookup.rows.isEmpty()) {
        // Making the last row current scrolls the grid down to it, so scrollToTop() has to come
        // after.
        grdView->setCurrentCell(int(lookup.rows.size()) - 1, CountColumn);
        grdView->scrollToTop(); // the most frequent characters stay in sight
    }
}

void frmView::walkFrom(int row, int column)
{
    if (column != MarkColumn)
        return;
    const QTableWidgetItem *item = grdView->item(row, MarkColumn);
    // The empty row shown before the first lookup leads nowhere.
    if (!item || item->text().isEmpty())
        return;
    // Both texts are copies taken before setText(), which runs showState() at once; a match there
    // deletes the clicked item with the old rows. If the next state equals the text already in the
    // field, no signal follows and the grid stays as it is.
    txtStatue->setText(nextText_(txtStatue->text(), item->text()));
}
