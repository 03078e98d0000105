/*
 * Tests frmView, a dialog that looks up a state of the model, a run of as many characters as the
 * model's order, and lists the characters that followed it with count and percentage. The lookup
 * tests take the same path: set up the ModelStore, teach it a short text with learnText, build the
 * dialog on it, type a state key by key, then compare what the dialog shows. A click on a listed
 * character moves on to the next state. Each test gets a fresh store from init, and the model is
 * filled before the dialog is built.
 */
#include "dialogs/frmview.h"
#include "model/modelstore.h"
#include "support/fixtures.h"
#include "support/windowchecks.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

#include <memory>

using Rows = QList<QStringList>;

class tst_FrmView : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void opening_data();
    void opening();
    void typingAtOrder3_data();
    void typingAtOrder3();
    void rowsSortedByCount();
    void manyRowsKeepTheTopInSight();
    void walk_data();
    void walk();
    void blankAndMarkSameRows_data();
    void blankAndMarkSameRows();
    void statesWithoutRows_data();
    void statesWithoutRows();
    void clicksElsewhereDoNothing_data();
    void clicksElsewhereDoNothing();
    void enterAndEscapeDoNotClose_data();
    void enterAndEscapeDoNotClose();
    void closing_data();
    void closing();

private:
    static QLineEdit *field(frmView &dlg) { return dlg.findChild<QLineEdit *>("txtStatue"); }
    static QTableWidget *grid(frmView &dlg) { return dlg.findChild<QTableWidget *>("grdView"); }
    static QString countLine(frmView &dlg) { return dlg.findChild<QLabel *>("lblStaCount")->text(); }
    static Rows rows(frmView &dlg);
    static void type(QLineEdit *edit, const QString &text);
    static void clickCell(QTableWidget *table, int row, int column);

    std::unique_ptr<ModelStore> model_;
    std::unique_ptr<TempFiles> files_;
};

// Returns the grid as text, one list of cells per row, with a missing item read as an empty
// string. A grid with no rows gives an empty list, which differs from the opening state of one row
// with three empty cells; the tests rely on that difference.
Rows tst_FrmView::rows(frmView &dlg)
{
    const QTableWidget *table = grid(dlg);
    Rows result;
    for (int r = 0; r < table->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < table->columnCount(); ++c)
            cells.append(table->item(r, c) ? table->item(r, c)->text() : QString());
        result.append(cells);
    }
    return result;
}

// Types `text` one character at a time, as key presses.
void tst_FrmView::type(QLineEdit *edit, const QString &text)
{
    // The field changes once per character, so the dialog sees each prefix: あいう passes through あ
    // and あい first.
    for (QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

// Clicks the middle of a cell. The mouse event goes to the viewport, since visualRect is in
// viewport coordinates. The cell has to be scrolled into view, or the click would land outside; a
// failed check here returns from this helper, not from the calling test.
void tst_FrmView::clickCell(QTableWidget *table, int row, int column)
{
    const QRect cell = table->visualRect(table->model()->index(row, column));
    QVERIFY(table->viewport()->rect().contains(cell.center()));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
}

void tst_FrmView::init()
{
    model_ = std::make_unique<ModelStore>();
    files_ = std::make_unique<TempFiles>();
    // Tests that do not reset the model again work with these defaults, under which a state is two
    // characters long, as in あい.
    resetModel(*model_);
}

void tst_FrmView::cleanup()
{
    verifyNoWindowLeftVisible();
}

void tst_FrmView::opening_data()
{
    QTest::addColumn<int>("dim");
    QTest::addColumn<QString>("caption");

    QTest::newRow("order_1") << 1 << "状態(1文字)";
    QTest::newRow("order_2") << 2 << "状態(2文字)";
    QTest::newRow("order_8") << 8 << "状態(8文字)";
}

void tst_FrmView::opening()
{
    QFETCH(int, dim);
    QFETCH(QString, caption);
    // The caption counts the characters of a state, so the order has to be set before the dialog
    // is built.
    resetModel(*model_, dim);

    frmView dlg(*model_);
    dlg.show();
    QCOMPARE(dlg.findChild<QLabel *>("lblStatue")->text(), caption);
    QCOMPARE(countLine(dlg), QStringLiteral("登場回数:"));
    QCOMPARE(field(dlg)->text(), QString());
    QCOMPARE(dlg.focusWidget(), field(dlg));
    QCOMPARE(rows(dlg), (Rows{{QString(), QString(), QString()}}));

    const QTableWidget *table = grid(dlg);
    QVERIFY(table->horizontalHeader()->isVisible());
    QCOMPARE(table->horizontalHeaderItem(0)->text(), QStringLiteral("次の文字"));
    QCOMPARE(table->horizontalHeaderItem(1)->text(), QStringLiteral("回数"));
    QCOMPARE(table->horizontalHeaderItem(2)->text(), QStringLiteral("確率(%)"));
    QCOMPARE(table->font().families().first(), QStringLiteral("ＭＳ Ｐゴシック"));
    QCOMPARE(table->font().pointSize(), 9);
}

// The learned text あいうえ holds あいう once, followed once by え: 1 of 1 is 100.00. Shorter input leaves
// the opening row in place, and a fourth character stays in the field without replacing the lookup
// of the first three.
void tst_FrmView::typingAtOrder3_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("line");
    QTest::addColumn<Rows>("expected");

    const Rows opening{{QString(), QString(), QString()}};
    const QString found = QStringLiteral("\"あいう\"の登場回数 = 1");
    const Rows successors{{QStringLiteral("え"), QStringLiteral("1"), QStringLiteral("100.00")}};
    QTest::newRow("first_char_nothing") << "あ" << "登場回数:" << opening;
    QTest::newRow("second_char_nothing") << "あい" << "登場回数:" << opening;
    QTest::newRow("third_char_looks_up") << "あいう" << found << successors;
    QTest::newRow("fourth_char_keeps_lookup") << "あいうえ" << found << successors;
}

void tst_FrmView::typingAtOrder3()
{
    QFETCH(QString, typed);
    QFETCH(QString, line);
    QFETCH(Rows, expected);
    resetModel(*model_, 3);
    QCOMPARE(learnText(*model_, *files_, QStringLiteral("あいうえ")).outcome, LearnResult::Outcome::Completed);

    frmView dlg(*model_);
    dlg.show();
    type(field(dlg), typed);

    QCOMPARE(field(dlg)->text(), typed);
    QCOMPARE(countLine(dlg), line);
    QCOMPARE(rows(dlg), expected);
}

void tst_FrmView::rowsSortedByCount()
{
    // After "a" come b twice and c ten times: as texts "2" would sort above "10".
    resetModel(*model_, 1);
    QCOMPARE(learnText(*model_, *files_, QStringLiteral("ab\nab\n") + QStringLiteral("ac\n").repeated(10)).outcome,
             LearnResult::Outcome::Completed);

    frmView dlg(*model_);
    dlg.show();
    type(field(dlg), QStringLiteral("a"));

    QCOMPARE(countLine(dlg), QStringLiteral("\"a\"の登場回数 = 12"));
    // a is followed 12 times in all: 10 / 12 gives 83.33 and 2 / 12 gives 16.67. The text teaches
    // b first, so c on top comes from the sorting.
    QCOMPARE(rows(dlg), (Rows{{"c", "10", "83.33"}, {"b", "2", "16.67"}}));
    const QTableWidget *table = grid(dlg);
    QCOMPARE(table->currentRow(), 1);
    QCOMPARE(table->currentColumn(), 1);
    for (int r = 0; r < table->rowCount(); ++r) {
        for (int c = 0; c < table->columnCount(); ++c)
            QVERIFY(!(table->item(r, c)->flags() & Qt::ItemIsEditable));
    }
    QCOMPARE(Qt::Alignment(table->item(0, 0)->textAlignment()), Qt::AlignLeft | Qt::AlignVCenter);
}

void tst_FrmView::manyRowsKeepTheTopInSight()
{
    // "a" is followed by b three times and by forty other characters once.
    resetModel(*model_, 1);
    QString source = QStringLiteral("ab\nab\nab\n");
    for (char16_t ch = u'あ'; ch < u'あ' + 40; ++ch)
        source += QLatin1Char('a') + QChar(ch) + QLatin1Char('\n');
    QCOMPARE(learnText(*model_, *files_, source).outcome, LearnResult::Outcome::Completed);

    frmView dlg(*model_);
    dlg.show();
    type(field(dlg), QStringLiteral("a"));
    // Once the grid has laid the rows out it can scroll; the second lookup
    // must not leave it scrolled down to the current cell.
    QCoreApplication::processEvents();
    // Emptying the field first makes the second a a fresh lookup; typed after the first one, it
    // would be a surplus character for order 1.
    field(dlg)->clear();
    type(field(dlg), QStringLiteral("a"));
    QCoreApplication::processEvents();

    const QTableWidget *table = grid(dlg);
    QCOMPARE(table->rowCount(), 41);
    QCOMPARE(table->item(0, 0)->text(), QStringLiteral("b"));
    QCOMPARE(table->currentRow(), 40);
    QCOMPARE(table->currentColumn(), 1);
    QCOMPARE(table->rowAt(0), 0); // the first row is at the top of the view
}

// A click drops the first character of the state and appends the clicked one. At order 2, あい with
// a click on the line feed becomes い and line feed, which あ follows once in the source. At order 1
// nothing of the old state remains, so a click on b gives b alone. Its successor is a line feed
// although the source ab does not end with one.
void tst_FrmView::walk_data()
{
    QTest::addColumn<int>("dim");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("clicked");
    QTest::addColumn<QString>("reached");
    QTest::addColumn<Rows>("expected");

    QTest::newRow("line_feed_row_from_ai_to_i_lf")
        << 2 << "あい\nあいう" << "あい" << "(\\n)" << "い(\\n)" << Rows{{"あ", "1", "100.00"}};
    QTest::newRow("blank_reached_shown_as_mark")
        << 2 << "ab c" << "ab" << "(半SP)" << "b(半SP)" << Rows{{"c", "1", "100.00"}};
    QTest::newRow("order_1_clicked_char_alone")
        << 1 << "ab" << "a" << "b" << "b" << Rows{{"(\\n)", "1", "100.00"}};
}

void tst_FrmView::walk()
{
    QFETCH(int, dim);
    QFETCH(QString, source);
    QFETCH(QString, typed);
    QFETCH(QString, clicked);
    QFETCH(QString, reached);
    QFETCH(Rows, expected);
    resetModel(*model_, dim);
    QCOMPARE(learnText(*model_, *files_, source).outcome, LearnResult::Outcome::Completed);

    frmView dlg(*model_);
    dlg.show();
    type(field(dlg), typed);
    int row = -1;
    for (int r = 0; r < grid(dlg)->rowCount(); ++r) {
        if (grid(dlg)->item(r, 0)->text() == clicked)
            row = r;
    }
    // Without a match row is still -1, which would give clickCell an invalid index.
    QVERIFY2(row >= 0, "no row shows the character to click");
    clickCell(grid(dlg), row, 0);

    QCOMPARE(field(dlg)->text(), reached);
    QCOMPARE(countLine(dlg), QStringLiteral("\"%1\"の登場回数 = 1").arg(reached));
    QCOMPARE(rows(dlg), expected);
}

// A blank can be typed as itself or as the five-character mark (半SP), which counts as one
// character of the state. Typed key by key, the mark passes through a(, itself two characters
// long, before it is complete.
void tst_FrmView::blankAndMarkSameRows_data()
{
    QTest::addColumn<QString>("typed");

    QTest::newRow("blank_typed") << "a ";
    QTest::newRow("mark_typed") << "a(半SP)";
}

void tst_FrmView::blankAndMarkSameRows()
{
    QFETCH(QString, typed);
    QCOMPARE(learnText(*model_, *files_, QStringLiteral("a b\na c")).outcome, LearnResult::Outcome::Completed);

    frmView dlg(*model_);
    dlg.show();
    type(field(dlg), typed);

    // The count line repeats the state as it was typed, so it differs between the two data rows
    // while the grid does not. The state a and blank occurs twice, once before b and once before
    // c: 1 of 2 is 50.00.
    QCOMPARE(countLine(dlg), QStringLiteral("\"%1\"の登場回数 = 2").arg(typed));
    // Equal counts stand in the order in which the characters first appeared.
    QCOMPARE(rows(dlg), (Rows{{"b", "1", "50.00"}, {"c", "1", "50.00"}}));
}

// Three ways to a count of 0 and an empty grid. FindStatue gives 0 for the unknown state and a
// position for the others. For abc at order 2 the states are two line feeds (1), line feed and a
// (2), ab (3); with abcd, bc comes fourth, one past a states limit of 3.
void tst_FrmView::statesWithoutRows_data()
{
    QTest::addColumn<int>("statueMax");
    QTest::addColumn<int>("stringMax");
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("index"); // FindStatue of the typed state

    QTest::newRow("unknown_state") << 10000 << 1200 << "abc" << int(LearnResult::Outcome::Completed) << "zz" << 0;
    // The third kind c does not fit: the state ab was added, its count never.
    QTest::newRow("known_state_stopped_by_kinds_limit")
        << 10000 << 3 << "abc" << int(LearnResult::Outcome::LimitOverrun) << "ab" << 3;
    // The fourth state bc does not fit the tables but stays in the states list.
    QTest::newRow("state_beyond_states_limit")
        << 3 << 1200 << "abcd" << int(LearnResult::Outcome::LimitOverrun) << "bc" << 4;
}

void tst_FrmView::statesWithoutRows()
{
    QFETCH(int, statueMax);
    QFETCH(int, stringMax);
    QFETCH(QString, source);
    QFETCH(int, outcome);
    QFETCH(QString, typed);
    QFETCH(int, index);
    resetModel(*model_, 2, statueMax, stringMax);
    QCOMPARE(int(learnText(*model_, *files_, source).outcome), outcome);
    QCOMPARE(model_->FindStatue(typed), index);

    frmView dlg(*model_);
    dlg.show();
    // A state with rows first, so that cutting them back shows.
    field(dlg)->setText(QStringLiteral("(\\n)(\\n)"));
    // Learning starts from a state of line feeds, so the first character of the source, a in each
    // data row, follows two of them.
    QCOMPARE(rows(dlg), (Rows{{"a", "1", "100.00"}}));
    field(dlg)->clear();
    type(field(dlg), typed);

    QCOMPARE(countLine(dlg), QStringLiteral("\"%1\"の登場回数 = 0").arg(typed));
    QCOMPARE(rows(dlg), Rows());
}

// あい is followed by a line feed and by う, so the grid has rows 0 and 1 after a lookup. Without
// one, あ alone is too short for a state, and the click hits the blank opening row. For the header
// case row is not used.
void tst_FrmView::clicksElsewhereDoNothing_data()
{
    QTest::addColumn<bool>("lookUpFirst");
    QTest::addColumn<bool>("onHeader");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");

    QTest::newRow("count_column") << true << false << 0 << 1;
    QTest::newRow("percent_column") << true << false << 1 << 2;
    QTest::newRow("header_of_column_0") << true << true << 0 << 0;
    QTest::newRow("empty_row_before_lookup") << false << false << 0 << 0;
}

void tst_FrmView::clicksElsewhereDoNothing()
{
    QFETCH(bool, lookUpFirst);
    QFETCH(bool, onHeader);
    QFETCH(int, row);
    QFETCH(int, column);
    QCOMPARE(learnText(*model_, *files_, QStringLiteral("あい\nあいう")).outcome, LearnResult::Outcome::Completed);

    frmView dlg(*model_);
    dlg.show();
    type(field(dlg), lookUpFirst ? QStringLiteral("あい") : QStringLiteral("あ"));
    const QString before = field(dlg)->text();
    const Rows shown = rows(dlg);

    QTableWidget *table = grid(dlg);
    if (onHeader) {
        QHeaderView *header = table->horizontalHeader();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
    } else {
        clickCell(table, row, column);
    }

    QCOMPARE(field(dlg)->text(), before);
    QCOMPARE(rows(dlg), shown);
}

// QDialog by itself rejects on Escape and clicks its default button on Enter, and a focused push
// button may take Return as well, so each kind of widget is tried.
void tst_FrmView::enterAndEscapeDoNotClose_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("key");

    QTest::newRow("return_in_text_box") << "txtStatue" << int(Qt::Key_Return);
    QTest::newRow("keypad_enter_in_text_box") << "txtStatue" << int(Qt::Key_Enter);
    QTest::newRow("escape_in_text_box") << "txtStatue" << int(Qt::Key_Escape);
    QTest::newRow("return_on_ok_button") << "cmdOK" << int(Qt::Key_Return);
    QTest::newRow("escape_on_ok_button") << "cmdOK" << int(Qt::Key_Escape);
    QTest::newRow("escape_in_grid") << "grdView" << int(Qt::Key_Escape);
}

void tst_FrmView::enterAndEscapeDoNotClose()
{
    QFETCH(QString, target);
    QFETCH(int, key);

    frmView dlg(*model_);
    QSignalSpy finished(&dlg, &QDialog::finished);
    dlg.show();
    QWidget *widget = dlg.findChild<QWidget *>(target);
    widget->setFocus();
    QTest::keyClick(widget, Qt::Key(key));

    QVERIFY(dlg.isVisible());
    QCOMPARE(finished.count(), 0);
    dlg.close();
}

void tst_FrmView::closing_data()
{
    QTest::addColumn<bool>("byButton");

    QTest::newRow("ok_button") << true;
    QTest::newRow("close_box") << false;
}

void tst_FrmView::closing()
{
    QFETCH(bool, byButton);

    frmView dlg(*model_);
    QSignalSpy finished(&dlg, &QDialog::finished);
    dlg.show();
    if (byButton)
        dlg.findChild<QPushButton *>("cmdOK")->click();
    else
        dlg.close();

    QVERIFY(!dlg.isVisible());
    // Exactly one: neither way of closing may report the end twice.
    QCOMPARE(finished.count(), 1);
}

QTEST_MAIN(tst_FrmView)
#include "tst_frmview.moc"
