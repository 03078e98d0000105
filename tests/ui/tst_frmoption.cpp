/*
 * Drives the options dialog as a user would and checks what reaches the model: the order, the two
 * limits, the tables and the messages. A test sets up the model with resetModel, builds frmOption
 * on the shared model_ and platform_, works its widgets, then reads the result from the model
 * fields and the messages recorded by the fake platform. The dialog takes its starting texts from
 * the model when it is built, so the model has to be set up first. Data functions supply rows of
 * input and expected values to the test of the same name.
 */
#include "common/messages.h"
#include "dialogs/frmoption.h"
#include "model/modelstore.h"
#include "support/fakeplatform.h"
#include "support/windowchecks.h"
#include "support/fixtures.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>

// Qt Test finds the private slots through the meta-object and runs them in the order declared. A
// slot whose name ends in _data isn't run as a test; it fills the table for the slot named before
// the suffix. init and cleanup surround every row, not just every function.
class tst_FrmOption : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void opening_data();
    void opening();
    // Shares the rows of opening, so any limits added there are also checked for surviving an
    // unchanged OK. The two text columns go unused in that test.
    void okUnchangedKeepsValues_data() { opening_data(); }
    void okUnchangedKeepsValues();
    void limitRule_data();
    void limitRule();
    void bothOutOfRange_data();
    void bothOutOfRange();
    void enterInComboPressesOk();
    void typedLimitStaysAsTyped_data();
    void typedLimitStaysAsTyped();
    void orderChange_data();
    void orderChange();
    void closingWithoutOkChangesNothing_data();
    void closingWithoutOkChangesNothing();
    void allocationFailure();
    void accessKeysAndTooltips();
    void warningFitsItsBox();

private:
    // findChild returns null when no child has that type and object name, and callers use the
    // result directly, so the names here must match those set in the dialog.
    static QComboBox *combo(frmOption &dlg, const char *name) { return dlg.findChild<QComboBox *>(name); }
    // The index counts from 0 while the order counts from 1: optDim0 stands for order 1 and
    // optDim7 for order 8. Callers therefore pass dim - 1, or expect button + 1 in the model.
    static QRadioButton *order(frmOption &dlg, int i)
    {
        return dlg.findChild<QRadioButton *>(QStringLiteral("optDim%1").arg(i));
    }
    // click() runs the connected slots before it returns, and works on a dialog that was never
    // shown, so a test can check the model on the next line.
    static void pressOk(frmOption &dlg) { dlg.findChild<QPushButton *>("cmdOK")->click(); }

    std::unique_ptr<ModelStore> model_;
    std::unique_ptr<FakePlatform> platform_;
    std::unique_ptr<TempFiles> files_;
};

void tst_FrmOption::init()
{
    // Fresh objects for each row keep limits, learned counts and recorded messages from leaking
    // into the next one. With no further arguments resetModel leaves order 2, 1200 for gStringMax
    // and 10000 for gStatueMax, which later tests rely on as literals.
    model_ = std::make_unique<ModelStore>();
    platform_ = std::make_unique<FakePlatform>();
    files_ = std::make_unique<TempFiles>();
    resetModel(*model_);
}

void tst_FrmOption::cleanup()
{
    verifyNoWindowLeftVisible();
}

void tst_FrmOption::opening_data()
{
    QTest::addColumn<int>("dim");
    QTest::addColumn<int>("stringMax");
    QTest::addColumn<int>("statueMax");
    QTest::addColumn<QString>("stringText");
    QTest::addColumn<QString>("statueText");

    // The expected texts carry a leading space before the number. Since an unchanged OK must give
    // back the same limits, the dialog has to accept that space when it reads the text.
    QTest::newRow("startup_2_1200_10000") << 2 << 1200 << 10000 << " 1200" << " 10000";
    QTest::newRow("lowest_1_10_10") << 1 << 10 << 10 << " 10" << " 10";
    QTest::newRow("highest_8_32767_32767") << 8 << 32767 << 32767 << " 32767" << " 32767";
    QTest::newRow("fallback_5_200_60") << 5 << 200 << 60 << " 200" << " 60";
}

void tst_FrmOption::opening()
{
    QFETCH(int, dim);
    QFETCH(int, stringMax);
    QFETCH(int, statueMax);
    QFETCH(QString, stringText);
    QFETCH(QString, statueText);
    // resetModel takes the statue limit before the string limit, the reverse of the column order.
    // Both are plain numbers, so a swap would compile and show up only as wrong values.
    resetModel(*model_, dim, statueMax, stringMax);

    frmOption dlg(*model_, *platform_);
    QCOMPARE(combo(dlg, "cboString")->currentText(), stringText);
    QCOMPARE(combo(dlg, "cboStatue")->currentText(), statueText);
    for (int i = 0; i < 8; ++i)
        QCOMPARE(order(dlg, i)->isChecked(), i + 1 == dim);

    // The focus starts on the selected order, so that Space keeps it.
    dlg.show();
    // Focus is reported only for the active window, so the test waits for activation before it
    // asks for the focus widget.
    dlg.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    QCOMPARE(QApplication::focusWidget(), order(dlg, dim - 1));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QVERIFY(order(dlg, dim - 1)->isChecked());
    dlg.reject();
}

void tst_FrmOption::okUnchangedKeepsValues()
{
    QFETCH(int, dim);
    QFETCH(int, stringMax);
    QFETCH(int, statueMax);
    resetModel(*model_, dim, statueMax, stringMax);
    QCOMPARE(learnText(*model_, *files_, QStringLiteral("ab")).outcome, LearnResult::Outcome::Completed);
    // Proves that there is something to lose: without a count above zero here, the zero expected
    // after OK would say nothing about the tables being rebuilt.
    QVERIFY(model_->gStaCount(1) > 0);

    frmOption dlg(*model_, *platform_);
    QSignalSpy accepted(&dlg, &QDialog::accepted);
    pressOk(dlg);

    QCOMPARE(accepted.count(), 1);
    QCOMPARE(platform_->messageTexts(), QStringList());
    QCOMPARE(int(model_->gDim), dim);
    QCOMPARE(int(model_->gStringMax), stringMax);
    QCOMPARE(int(model_->gStatueMax), statueMax);
    // The tables were made afresh: the learned counts are gone.
    QVERIFY(model_->tablesMade());
    QCOMPARE(model_->gStaCount(1), 0);
}

void tst_FrmOption::limitRule_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");
    QTest::addColumn<QString>("message");

    struct Case {
        const char *tag;
        const char *text;
        int expected;
        int clamp; // 0 none, 1 too large, -1 too small
    };
    // The range is tested on the number as typed and only then rounded. So 32767.4 is reported as
    // too large although it would round to 32767, and 9.6 as too small although it would round to
    // 10. Halves go to the even neighbour: 10.5 gives 10, 11.5 gives 12. Text that is empty, has
    // letters or holds a thousands separator ends at the lower limit with the message for too
    // small.
    const Case cases[] = {
        {"32767_taken", "32767", 32767, 0},
        {"32768_upper", "32768", 32767, 1},
        {"32767.4_upper_before_rounding", "32767.4", 32767, 1},
        {"10_taken", "10", 10, 0},
        {"9.6_lower_before_rounding", "9.6", 10, -1},
        {"10.5_even_down", "10.5", 10, 0},
        {"11.5_even_up", "11.5", 12, 0},
        {"list_entry_500", "500", 500, 0},
        {"empty_lower", "", 10, -1},
        {"letters_lower", "abc", 10, -1},
        {"thousands_separator_lower", "1,000", 10, -1},
        {"negative_lower", "-5", 10, -1},
    };
    // Runs the twelve cases against both boxes, 24 rows in all, because the rule is the same and
    // only the message wording differs. The tag gets a prefix to keep row names distinct, as in
    // kinds_10_taken and states_10_taken.
    for (const char *field : {"cboString", "cboStatue"}) {
        const bool kinds = QByteArray(field) == "cboString";
        for (const Case &c : cases) {
            const QString message = c.clamp == 0 ? QString()
                                    : c.clamp > 0 ? (kinds ? Messages::kKindsTooLarge : Messages::kStatesTooLarge).arg(32767)
                                                  : (kinds ? Messages::kKindsTooSmall : Messages::kStatesTooSmall).arg(10);
            QTest::addRow("%s_%s", kinds ? "kinds" : "states", c.tag)
                << QString::fromLatin1(field) << QString::fromLatin1(c.text) << c.expected << message;
        }
    }
}

void tst_FrmOption::limitRule()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(int, expected);
    QFETCH(QString, message);
    const bool kinds = field == QLatin1String("cboString");

    frmOption dlg(*model_, *platform_);
    combo(dlg, qPrintable(field))->setEditText(text);
    pressOk(dlg);

    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    // The limit under test is picked by field: cboString feeds gStringMax and cboStatue feeds
    // gStatueMax.
    QCOMPARE(int(kinds ? model_->gStringMax : model_->gStatueMax), expected);
    // The other field, left as it was filled in, keeps its value.
    QCOMPARE(int(kinds ? model_->gStatueMax : model_->gStringMax), kinds ? 10000 : 1200);
    if (message.isEmpty()) {
        QCOMPARE(platform_->messageTexts(), QStringList());
    } else {
        QCOMPARE(platform_->messageTexts(), QStringList{message});
        QCOMPARE(platform_->messages.first().icon, Platform::Icon::Exclamation);
        QCOMPARE(platform_->messages.first().buttons, Platform::Buttons::Ok);
    }
}

void tst_FrmOption::bothOutOfRange_data()
{
    QTest::addColumn<QString>("stringText");
    QTest::addColumn<QString>("statueText");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<int>("stringMax");
    QTest::addColumn<int>("statueMax");

    // One press of OK has to report both boxes, the kinds message first whichever way each value
    // is out of range. Comparing whole lists checks the order as well as the count.
    QTest::newRow("kinds_large_states_small")
        << "40000" << "5" << QStringList{Messages::kKindsTooLarge.arg(32767), Messages::kStatesTooSmall.arg(10)} << 32767 << 10;
    QTest::newRow("kinds_small_states_large")
        << "x" << "99999" << QStringList{Messages::kKindsTooSmall.arg(10), Messages::kStatesTooLarge.arg(32767)} << 10 << 32767;
}

void tst_FrmOption::bothOutOfRange()
{
    QFETCH(QString, stringText);
    QFETCH(QString, statueText);
    QFETCH(QStringList, messages);
    QFETCH(int, stringMax);
    QFETCH(int, statueMax);

    frmOption dlg(*model_, *platform_);
    // The dialog is shown so that its being hidden after OK proves it closed; out-of-range values
    // are corrected and accepted rather than keeping it open.
    dlg.show();
    combo(dlg, "cboString")->setEditText(stringText);
    combo(dlg, "cboStatue")->setEditText(statueText);
    pressOk(dlg);

    QCOMPARE(platform_->messageTexts(), messages);
    QVERIFY(!dlg.isVisible());
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(int(model_->gStringMax), stringMax);
    QCOMPARE(int(model_->gStatueMax), statueMax);
    QVERIFY(model_->tablesMade());
}

void tst_FrmOption::enterInComboPressesOk()
{
    frmOption dlg(*model_, *platform_);
    dlg.show();
    QComboBox *kinds = combo(dlg, "cboString");
    // Taken before typing, because an editable combo box can insert the entered text as a new item
    // on Return, depending on its insert policy.
    const int listed = kinds->count();
    kinds->setEditText(QStringLiteral("500"));
    QTest::keyClick(kinds->lineEdit(), Qt::Key_Return);

    QVERIFY(!dlg.isVisible());
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(int(model_->gStringMax), 500);
    QCOMPARE(kinds->count(), listed); // the typed text is not added to the list
}

void tst_FrmOption::typedLimitStaysAsTyped_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("kinds");
    QTest::addColumn<int>("states");

    // Each typed text begins a listed one ("200", "500", "1000").
    QTest::newRow("kinds_20_not_200") << "cboString" << "20" << 20 << 10000;
    QTest::newRow("states_50_not_500") << "cboStatue" << "50" << 1200 << 50;
    QTest::newRow("states_100_not_1000") << "cboStatue" << "100" << 1200 << 100;
}

void tst_FrmOption::typedLimitStaysAsTyped()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(int, kinds);
    QFETCH(int, states);

    frmOption dlg(*model_, *platform_);
    dlg.show();
    dlg.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    QComboBox *box = dlg.findChild<QComboBox *>(field);
    box->setFocus();
    // Selecting everything first makes the typed keys replace the text already in the box instead
    // of being added to it. Real key presses are needed here, as setEditText would not go through
    // completion.
    box->lineEdit()->selectAll();
    QTest::keyClicks(box->lineEdit(), typed);
    QCOMPARE(box->currentText(), typed);
    // Inline completion would turn 20 into 200 with the last 0 selected, and Enter would then
    // store 200. An empty selection shows that no such tail was added.
    QCOMPARE(box->lineEdit()->selectedText(), QString());
    // One Enter presses OK with the text as typed.
    QTest::keyClick(box->lineEdit(), Qt::Key_Return);
    QVERIFY(!dlg.isVisible());
    QCOMPARE(int(model_->gStringMax), kinds);
    QCOMPARE(int(model_->gStatueMax), states);
    QVERIFY(platform_->messages.isEmpty());
}

void tst_FrmOption::orderChange_data()
{
    QTest::addColumn<int>("oldDim");
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("stateCount");

    // The sources were forgotten with the old order; OK keeps that start record.
    QTest::newRow("2_to_5_start_record_of_2_counts_0") << 2 << 4 << 0;
    QTest::newRow("2_to_1_start_record_of_2_counts_1") << 2 << 0 << 1;
    QTest::newRow("8_to_3_start_record_of_8_counts_2") << 8 << 2 << 2;
}

void tst_FrmOption::orderChange()
{
    QFETCH(int, oldDim);
    QFETCH(int, button);
    QFETCH(int, stateCount);
    resetModel(*model_, oldDim);

    frmOption dlg(*model_, *platform_);
    order(dlg, button)->click();
    QVERIFY(!order(dlg, oldDim - 1)->isChecked());
    pressOk(dlg);

    QCOMPARE(int(model_->gDim), button + 1);
    // The start record is as many line feeds as the old order, then the record end. Its length
    // still follows oldDim after OK, while gDim already holds the new order.
    QCOMPARE(model_->gStatueList(), QString(oldDim, ModelStore::kLineFeed) + ModelStore::kRecordEnd);
    QCOMPARE(model_->stateCount(), stateCount);
    QCOMPARE(platform_->messageTexts(), QStringList());
}

void tst_FrmOption::closingWithoutOkChangesNothing_data()
{
    QTest::addColumn<QString>("how");

    QTest::newRow("cancel_button") << "cancel";
    QTest::newRow("escape_key") << "escape";
    QTest::newRow("close_box") << "close";
}

void tst_FrmOption::closingWithoutOkChangesNothing()
{
    QFETCH(QString, how);
    QCOMPARE(learnText(*model_, *files_, QStringLiteral("ab")).outcome, LearnResult::Outcome::Completed);
    const int startCount = model_->gStaCount(1);
    QVERIFY(startCount > 0);

    frmOption dlg(*model_, *platform_);
    dlg.show();
    // Every input differs from the model, and both limits are out of range, so a close path that
    // ran the OK code would change values and also raise messages.
    order(dlg, 7)->click();
    combo(dlg, "cboString")->setEditText(QStringLiteral("5"));
    combo(dlg, "cboStatue")->setEditText(QStringLiteral("99999"));
    if (how == QLatin1String("cancel"))
        dlg.findChild<QPushButton *>("cmdCancel")->click();
    else if (how == QLatin1String("escape"))
        QTest::keyClick(combo(dlg, "cboStatue")->lineEdit(), Qt::Key_Escape);
    else
        dlg.close();

    QVERIFY(!dlg.isVisible());
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
    QCOMPARE(platform_->messageTexts(), QStringList());
    QCOMPARE(int(model_->gDim), 2);
    QCOMPARE(int(model_->gStringMax), 1200);
    QCOMPARE(int(model_->gStatueMax), 10000);
    QCOMPARE(model_->gStaCount(1), startCount); // the tables were left alone
}

void tst_FrmOption::allocationFailure()
{
    // Enough for the fallback tables of 61 x 201 cells, too little for the start-up limits.
    model_->setAllocationLimit(100000);

    {
        frmOption dlg(*model_, *platform_);
        pressOk(dlg);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
    }
    QCOMPARE(platform_->messageTexts(), QStringList{Messages::kOutOfMemory});
    QCOMPARE(platform_->messages.first().icon, Platform::Icon::Stop);
    QCOMPARE(platform_->messages.first().buttons, Platform::Buttons::Ok);
    QCOMPARE(int(model_->gStatueMax), 60);
    QCOMPARE(int(model_->gStringMax), 200);
    // After the failure the fallback limits are stored but no tables exist, even though the dialog
    // was accepted. Code that follows OK can't take accepted to mean that tables are ready.
    QVERIFY(!model_->tablesMade());

    // The next settings command forgets the sources, which makes the fallback tables.
    QCOMPARE(model_->InitSource(), ModelStore::TableResult::Made);
    frmOption next(*model_, *platform_);
    QCOMPARE(combo(next, "cboString")->currentText(), QStringLiteral(" 200"));
    QCOMPARE(combo(next, "cboStatue")->currentText(), QStringLiteral(" 60"));
}

void tst_FrmOption::accessKeysAndTooltips()
{
    frmOption dlg(*model_, *platform_);
    // A label's access key moves the focus to its buddy, so each label must point at its own box.
    QCOMPARE(dlg.findChild<QLabel *>("lblStatic2")->buddy(), combo(dlg, "cboString"));
    QCOMPARE(dlg.findChild<QLabel *>("lblStatic1")->buddy(), combo(dlg, "cboStatue"));

    const QString tip = dlg.findChild<QGroupBox *>("fraDim")->toolTip();
    QVERIFY(tip.startsWith(QStringLiteral("次数を大きくするほど")));
    for (int i = 0; i < 8; ++i) {
        QCOMPARE(order(dlg, i)->toolTip(), tip);
        // Radio buttons exclude each other only among those with the same parent, so all eight
        // must sit directly in the group box.
        QCOMPARE(order(dlg, i)->parentWidget(), dlg.findChild<QGroupBox *>("fraDim"));
    }
}

void tst_FrmOption::warningFitsItsBox()
{
    frmOption dlg(*model_, *platform_);
    const QLabel *warning = dlg.findChild<QLabel *>("lblStatic0");
    QVERIFY(warning->wordWrap());
    // heightForWidth gives the height the wrapped text needs at the label's present width;
    // anything above the actual height would be cut off.
    QVERIFY(warning->heightForWidth(warning->width()) <= warning->height());
    QVERIFY(!warning->geometry().intersects(dlg.findChild<QPushButton *>("cmdOK")->geometry()));
}

// Supplies main with a QApplication, which widgets need. The moc output is included below because
// the Q_OBJECT class is defined in a source file, not a header.
QTEST_MAIN(tst_FrmOption)
#include "tst_frmoption.moc"
