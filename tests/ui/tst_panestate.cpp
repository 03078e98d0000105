// The generated-text pane's context menu: the toolkit's edit menu, an item that
// opens the viewer at the state that ends at the cursor and one that goes on
// generating from there.
#include "mainwindowfixture.h"

#include "common/messages.h"
#include "model/statelookup.h"

#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTableWidget>

namespace {

// The labels must match the menu's action texts character for character, mnemonic included,
// because they serve both as the expected entries and as the choice handed to the fixture's
// platform.
const QString kShowState = QStringLiteral("この位置の状態を表示(&V)");
const QString kContinueHere = QStringLiteral("この位置から続けて作成(&G)");

} // namespace

// Every test works on a fresh main window whose platform object records menus, dialogs and
// messages and answers them from queues. A test therefore fills the queues first, then opens the
// menu, then reads what was recorded.
class tst_PaneState : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs these two around each data row, not just around each function, so no model,
    // pane text or queued answer passes from one row to the next.
    void init();
    void cleanup();

    void menuIsTheEditMenuAndTwoItems();
    // A function ending in _data only fills the table for the test of the same name; Qt Test does
    // not run it as a test.
    void enabledOnlyWithModelAndCharacterBefore_data();
    void enabledOnlyWithModelAndCharacterBefore();
    void stateAtCursor_data();
    void stateAtCursor();
    void viewerWalksOnFromThere();
    void rightClickTakesThePointClicked_data();
    void rightClickTakesThePointClicked();
    void continueFromThePoint_data();
    void continueFromThePoint();
    void continueFromAnUnknownState();
    void continueChecksTheLength();

private:
    // Opens the pane's context menu as the keyboard does, with the cursor at
    // `position`, choosing `choice` (nothing when empty).
    void openMenu(int position, const QString &choice = QString())
    {
        // textCursor() returns a copy, so moving it has no effect on the pane until it is set
        // back.
        QTextCursor cursor = f->pane()->textCursor();
        cursor.setPosition(position);
        f->pane()->setTextCursor(cursor);
        if (!choice.isEmpty())
            f->platform.menuChoices.enqueue(choice);
        // The point stays the same whatever `position` is. stateAtCursor relies on this: with the
        // cursor in the second line, the state must come from the cursor and not from a point near
        // the top.
        Q_EMIT f->pane()->customContextMenuRequested(QPoint(5, 5));
    }

    // Held by pointer so that cleanup() can destroy the window at a definite moment, before it
    // looks for windows left over.
    std::unique_ptr<MainWindowFixture> f;
};

void tst_PaneState::init()
{
    f = std::make_unique<MainWindowFixture>();
}

void tst_PaneState::cleanup()
{
    // The order matters: rightClickTakesThePointClicked shows the main window, which would be
    // found as still visible if the fixture were alive during the check.
    f.reset();
    verifyNoWindowLeftVisible();
}

void tst_PaneState::menuIsTheEditMenuAndTwoItems()
{
    f->learn(QStringLiteral("ab"));
    f->pane()->setPlainText(QStringLiteral("ab"));
    openMenu(1);

    // The toolkit's own edit menu, unchanged, then a separator and the two items.
    const std::unique_ptr<QMenu> standard(f->pane()->createStandardContextMenu());
    // The expected list is built from a second standard menu, which the caller owns, instead of
    // fixed texts, so it follows whatever entries the toolkit offers. Separators are written as
    // "-", the form in which the platform records them.
    QStringList expected;
    const QList<QAction *> actions = standard->actions();
    for (const QAction *action : actions)
        expected.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    // Guards the comparison below against an empty or unexpected standard menu, which would
    // otherwise agree with itself.
    QVERIFY(expected.contains(QStringLiteral("&Copy\tCtrl+C")));
    expected << QStringLiteral("-") << kShowState << kContinueHere;
    // Comparing the whole record also proves that exactly one menu was shown.
    QCOMPARE(f->platform.menusShown, QList<QStringList>{expected});
    // Nothing was chosen: no viewer.
    QVERIFY(f->platform.dialogsShown.isEmpty());
}

void tst_PaneState::enabledOnlyWithModelAndCharacterBefore_data()
{
    QTest::addColumn<bool>("learned");
    QTest::addColumn<int>("position");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("model_and_character_before") << true << 1 << true;
    // At position 0 no character precedes the cursor, so there is no state to show even though a
    // model exists.
    QTest::newRow("cursor_at_the_start") << true << 0 << false;
    QTest::newRow("no_model") << false << 1 << false;
}

void tst_PaneState::enabledOnlyWithModelAndCharacterBefore()
{
    QFETCH(bool, learned);
    QFETCH(int, position);
    QFETCH(bool, enabled);

    if (learned)
        f->learn(QStringLiteral("ab"));
    f->pane()->setPlainText(QStringLiteral("ab"));
    // The item is chosen in the disabled rows too, so the last check shows that choosing a
    // disabled item opens no viewer.
    openMenu(position, kShowState);
    const QList<bool> &itemsEnabled = f->platform.menusEnabled.at(0);
    // The two added items close the menu: the viewer's item is second from the end and the
    // continuing item is last. Counting from the end keeps this independent of the length of the
    // edit menu.
    QCOMPARE(itemsEnabled.at(itemsEnabled.size() - 2), enabled);
    // Continuing needs a model only: at the start it continues from the start state.
    QCOMPARE(itemsEnabled.constLast(), learned);
    QCOMPARE(f->platform.dialogsShown, enabled ? QStringList{QStringLiteral("frmView")} : QStringList());
}

void tst_PaneState::stateAtCursor_data()
{
    // The expected state is the last `order` characters before the cursor, where a line break is
    // one character, shown as (\n). In "ab", break, "cd", position 3 is just after the break, so
    // order 3 gives "ab(\n)" and position 4 gives "b(\n)c".
    QTest::addColumn<int>("order");
    QTest::addColumn<int>("position");     // in "ab", line break, "cd"
    QTest::addColumn<QString>("field");    // the viewer's first text
    QTest::addColumn<QString>("countLine");
    QTest::addColumn<QStringList>("marks"); // its following characters

    QTest::newRow("order1_start") << 1 << 1 << "a" << "\"a\"の登場回数 = 1" << QStringList{"b"};
    // The line feed is counted twice in a text with one break: once as the start state, followed
    // by "a", and once after "ab", followed by "c".
    QTest::newRow("order1_after_line_break") << 1 << 3 << "(\\n)" << "\"(\\n)\"の登場回数 = 2"
                                             << QStringList{"a", "c"};
    QTest::newRow("order1_middle") << 1 << 4 << "c" << "\"c\"の登場回数 = 1" << QStringList{"d"};
    // Only one character stands before position 1, so the two missing places of the order 3 state
    // are filled with line feeds on the left.
    QTest::newRow("order3_start_filled_with_line_feeds")
        << 3 << 1 << "(\\n)(\\n)a" << "\"(\\n)(\\n)a\"の登場回数 = 1" << QStringList{"b"};
    QTest::newRow("order3_after_line_break") << 3 << 3 << "ab(\\n)" << "\"ab(\\n)\"の登場回数 = 1" << QStringList{"c"};
    QTest::newRow("order3_middle") << 3 << 4 << "b(\\n)c" << "\"b(\\n)c\"の登場回数 = 1" << QStringList{"d"};
}

void tst_PaneState::stateAtCursor()
{
    QFETCH(int, order);
    QFETCH(int, position);
    QFETCH(QString, field);
    QFETCH(QString, countLine);
    QFETCH(QStringList, marks);

    // The order has to be set before learning, since the learned states have that length.
    resetModel(f->w->model(), order);
    f->learn(QStringLiteral("ab\r\ncd"));
    // The pane holds the text as generated, with CR LF.
    f->w->appendToPane(QStringLiteral("ab\r\ncd"));

    QString shownField;
    QString shownCount;
    QStringList shownMarks;
    // The script runs while the viewer is open, so it copies the texts into locals; the checks
    // come after the menu call has returned.
    f->platform.dialogScripts.enqueue([&](QDialog &dialog) {
        shownField = dialog.findChild<QLineEdit *>(QStringLiteral("txtStatue"))->text();
        shownCount = dialog.findChild<QLabel *>(QStringLiteral("lblStaCount"))->text();
        auto *grid = dialog.findChild<QTableWidget *>(QStringLiteral("grdView"));
        for (int row = 0; row < grid->rowCount(); ++row)
            shownMarks.append(grid->item(row, 0)->text());
    });
    openMenu(position, kShowState);

    QCOMPARE(f->platform.dialogsShown, QStringList{QStringLiteral("frmView")});
    QCOMPARE(shownField, field);
    QCOMPARE(shownCount, countLine);
    // The viewer's row order is not under test, so the marks are sorted to match the tables, which
    // list them in ascending order.
    shownMarks.sort();
    QCOMPARE(shownMarks, marks);
}

void tst_PaneState::viewerWalksOnFromThere()
{
    resetModel(f->w->model(), 2);
    f->learn(QStringLiteral("abc"));
    f->pane()->setPlainText(QStringLiteral("ab"));
    QString walkedTo;
    // A failing QCOMPARE in here leaves only the lambda. The test is still marked as failed, but
    // the outer function runs on.
    f->platform.dialogScripts.enqueue([&](QDialog &dialog) {
        auto *grid = dialog.findChild<QTableWidget *>(QStringLiteral("grdView"));
        QCOMPARE(grid->item(0, 0)->text(), QStringLiteral("c"));
        // Clicking the following character drops the oldest one and appends the clicked one: "ab"
        // with "c" becomes "bc".
        Q_EMIT grid->cellClicked(0, 0);
        walkedTo = dialog.findChild<QLineEdit *>(QStringLiteral("txtStatue"))->text();
    });
    openMenu(2, kShowState);
    QCOMPARE(walkedTo, QStringLiteral("bc"));
    // Each opening is a fresh viewer with only its first text given.
    f->platform.dialogScripts.enqueue([&](QDialog &dialog) {
        walkedTo = dialog.findChild<QLineEdit *>(QStringLiteral("txtStatue"))->text();
    });
    openMenu(1, kShowState);
    QCOMPARE(walkedTo, QStringLiteral("(\\n)a"));
}

void tst_PaneState::rightClickTakesThePointClicked_data()
{
    // Cursor and click differ in each row, so a menu that used the text cursor would show another
    // state or, in the last row, enable an item that must be disabled.
    QTest::addColumn<int>("order");
    QTest::addColumn<int>("cursor");   // in "ab", line break, "cd"
    QTest::addColumn<int>("clicked");
    QTest::addColumn<QString>("field"); // empty: the item is disabled

    QTest::newRow("cursor_at_start_click_in_second_line") << 1 << 0 << 4 << "c";
    QTest::newRow("cursor_at_end_click_after_line_break") << 3 << 5 << 3 << "ab(\\n)";
    QTest::newRow("cursor_at_end_click_before_first_character") << 2 << 5 << 0 << "";
}

void tst_PaneState::rightClickTakesThePointClicked()
{
    QFETCH(int, order);
    QFETCH(int, cursor);
    QFETCH(int, clicked);
    QFETCH(QString, field);

    resetModel(f->w->model(), order);
    f->learn(QStringLiteral("ab\r\ncd"));
    f->w->appendToPane(QStringLiteral("ab\r\ncd"));
    // The window must be really shown here, because the click point is worked out from the
    // laid-out text.
    f->w->show();
    QVERIFY(QTest::qWaitForWindowExposed(f->w.get()));
    QPlainTextEdit *pane = f->pane();
    QTextCursor caret = pane->textCursor();
    caret.setPosition(cursor);
    pane->setTextCursor(caret);

    QString shownField;
    // Queued for the disabled row as well. There the viewer does not open, the script does not run
    // and shownField stays empty, which equals that row's `field`.
    f->platform.dialogScripts.enqueue([&](QDialog &dialog) {
        shownField = dialog.findChild<QLineEdit *>(QStringLiteral("txtStatue"))->text();
    });
    f->platform.menuChoices.enqueue(kShowState);
    // A separate cursor on the same document finds the place to click without moving the pane's
    // own one, whose position is checked at the end.
    QTextCursor at(pane->document());
    at.setPosition(clicked);
    // cursorRect() is in viewport coordinates, so the event goes to the viewport and not to the
    // pane itself.
    const QPoint point = pane->cursorRect(at).center();
    QContextMenuEvent click(QContextMenuEvent::Mouse, point, pane->viewport()->mapToGlobal(point));
    QCoreApplication::sendEvent(pane->viewport(), &click);

    QCOMPARE(f->platform.menusShown.size(), 1);
    QCOMPARE(f->platform.menusEnabled.at(0).at(f->platform.menusEnabled.at(0).size() - 2), !field.isEmpty());
    QCOMPARE(shownField, field);
    // The text cursor stays where it was.
    QCOMPARE(pane->textCursor().position(), cursor);
}

void tst_PaneState::continueFromThePoint_data()
{
    QTest::addColumn<int>("order");
    QTest::addColumn<int>("position"); // in "ab", line break, "cd"
    QTest::addColumn<bool>("noLineBreaks");
    QTest::newRow("order1_middle_of_a_line") << 1 << 1 << false;
    QTest::newRow("order1_at_the_start") << 1 << 0 << false;
    QTest::newRow("order3_after_a_line_end") << 3 << 3 << false;
    QTest::newRow("order3_middle_of_a_line") << 3 << 4 << false;
    QTest::newRow("order3_at_the_end") << 3 << 5 << false;
    QTest::newRow("order3_at_the_start_no_line_breaks") << 3 << 0 << true;
}

void tst_PaneState::continueFromThePoint()
{
    QFETCH(int, order);
    QFETCH(int, position);
    QFETCH(bool, noLineBreaks);

    resetModel(f->w->model(), order);
    // The text offers real choices: "ab" and a line break are followed once by "c" and once by
    // "d", so an order 3 walk can branch.
    f->learn(QStringLiteral("ab\r\ncd\r\nbcab\r\nda"));
    f->w->appendToPane(QStringLiteral("ab\r\ncd"));
    f->lengthBox()->setEditText(QStringLiteral("50"));
    f->control<QCheckBox>(QStringLiteral("chkNoneRet"))->setChecked(noLineBreaks);
    // With "\n" as the line end a break is one character, so `position` can index this string
    // directly; CR LF would shift every place after the first break.
    const QString before = f->w->paneText(QStringLiteral("\n"));
    openMenu(position, kContinueHere);

    QVERIFY(f->platform.messages.isEmpty());
    const QString after = f->w->paneText(QStringLiteral("\n"));
    // The text after the point stays after what was inserted.
    QVERIFY(after.startsWith(before.left(position)));
    QVERIFY(after.endsWith(before.mid(position)));
    // The growth of the text is the length of the insertion. With 5 characters before, 55 after
    // and position 1, these are the 50 characters from index 1.
    const QString inserted = after.mid(position, after.size() - before.size());
    if (noLineBreaks)
        QVERIFY(!inserted.contains(QLatin1Char('\n')));
    else
        QCOMPARE(inserted.size(), 50);
    // Every step follows a transition learned from the state at the point;
    // a line feed left out still moved the walk, so it is checked on the
    // characters written only when every line feed was written.
    if (!noLineBreaks)
        QVERIFY(walksLearnedTransitions(f->w->model(), stateEndingText(before.left(position), order), inserted));
    // It ran as the run command runs: the window is unlocked again.
    QVERIFY(f->list()->isEnabled());
    QVERIFY(f->button(QStringLiteral("cmdRun"))->isEnabled());
}

void tst_PaneState::continueFromAnUnknownState()
{
    // With order 2 the state before position 3 of "x\nb" is "\nb". Learning "ab" never produces
    // it, as its "b" follows "a". The item is still enabled, because it needs only a model, so the
    // refusal comes as a message and the pane stays unchanged.
    resetModel(f->w->model(), 2);
    f->learn(QStringLiteral("ab"));
    f->pane()->setPlainText(QStringLiteral("x\nb"));
    openMenu(3, kContinueHere);
    QCOMPARE(f->platform.messages.size(), 1);
    QCOMPARE(f->platform.messages.at(0).text,
             QStringLiteral("状態 \"(\\n)b\" は読み込まれた元文章にないため、続けて作成できません。"));
    QCOMPARE(f->platform.messages.at(0).icon, Platform::Icon::Exclamation);
    QCOMPARE(f->pane()->toPlainText(), QStringLiteral("x\nb"));
}

void tst_PaneState::continueChecksTheLength()
{
    f->learn(QStringLiteral("ab"));
    f->pane()->setPlainText(QStringLiteral("ab"));
    // A length outside the allowed range must be refused before anything is inserted, which the
    // unchanged pane text shows.
    f->lengthBox()->setEditText(QStringLiteral("32001"));
    openMenu(1, kContinueHere);
    QCOMPARE(f->platform.messages.size(), 1);
    QCOMPARE(f->platform.messages.at(0).text, Messages::kLengthRange);
    QCOMPARE(f->pane()->toPlainText(), QStringLiteral("ab"));
}

QTEST_MAIN(tst_PaneState)
#include "tst_panestate.moc"
