#include "mainwindowfixture.h"

#include "common/messages.h"
#include "shell/mainlayout.h"
#include "widgets/twips.h"

#include <QActionGroup>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>

namespace {

// The exact text of lblInfo with no source, at order 2. The blanks are part of the comparison: one
// full-width blank after the order, two narrow ones between the others. A change of the default
// order or of the label's spacing has to be made here too.
const QString kInfoAfterReset = QStringLiteral("次数 =2　文字種類数 =1  状態数 =1  延べ文字数 =0");
// Enabled whenever the window is not locked.
const QStringList kAlwaysOn =
    commandNames(CommandGroup::Free) + QStringList{QStringLiteral("cboLen"), QStringLiteral("chkNoneRet")};

// About 20 KB of text: learning reaches several progress points.
QString longText()
{
    // Each line has 21 characters, a digit and a line end, so the text is 400 x 23 = 9200
    // characters. The digit runs from 0 to 6, which leaves seven different lines: the text is long
    // enough for progress points but adds few distinct states, so it stays well away from the
    // state limit.
    QString text;
    for (int i = 0; i < 400; ++i)
        text += QStringLiteral("今日は良い天気です。明日も晴れるでしょう。%1\n").arg(i % 7);
    return text;
}

} // namespace

// Qt Test runs the private slots as tests in the order they are declared, with init and cleanup
// around each data row. A data function is found by its name, the test's name plus _data, so
// tabLeavesThePane_data may stand apart from its test.
class tst_FrmMain : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void startUp();
    void toolbarShowsEveryCommandsPictureAndTip();
    void everyCommandCanBeStarted();
    void startUpWithoutMemoryForTheTables();
    void commandGroupsFollowEveryMoment();
    void lockDuringLearningKeepsToolbarButtons();
    void readSourceListsEntriesAndTooltip();
    void limitMessageWhileProgressDialogOpen_data();
    void limitMessageWhileProgressDialogOpen();
    void openFailure_data();
    void openFailure();
    void failedLearningLeavesWindowUnlocked();
    void cancelLearningKeepsSourceAndGivesFocusBack();
    void commandLine_data();
    void commandLine();
    void commandLineShowsWindowBeforeLearning();
    void dispatch_data();
    void dispatch();
    void popupMenuOnRightRelease();
    void enterInLengthBoxRuns();
    void enterPressesTheFocusedButton_data();
    void enterPressesTheFocusedButton();
    void f1OpensHelpUnlessLocked();
    void tabLeavesThePane_data();
    void accessKeys_data();
    void accessKeys();
    void shiftF10OpensTheFocusedControlsMenu();
    void tabLeavesThePane();
    void resizeLaysOutFromClientArea();
    void closeDuringRun_data();
    void closeDuringRun();

private:
    // Owns the window of the running row. It is replaced in init and dropped in cleanup, so no
    // pointer to a control may be kept from one test to the next.
    std::unique_ptr<MainWindowFixture> f;
};

void tst_FrmMain::init()
{
    f = std::make_unique<MainWindowFixture>();
}

void tst_FrmMain::cleanup()
{
    // A failed check returns from its test at once and may leave a menu open. It is closed while
    // the window it belongs to still exists.
    if (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
    // The window has to be gone before the next line, which would otherwise find the fixture's own
    // window still visible in tests that do not close it.
    f.reset();
    verifyNoWindowLeftVisible();
}

void tst_FrmMain::startUp()
{
    frmMain &w = *f->w;
    QCOMPARE(w.windowTitle(), QStringLiteral("Tobelu"));
    QVERIFY(!w.windowIcon().isNull());
    // namesWithState gives the names that are in the state asked for. An empty list for true
    // therefore means that the whole group is off, and an empty list for false that the whole
    // group is on. The other tests read it the same way.
    QCOMPARE(namesWithState(w, kSourceCommands + kTextCommands, true), QStringList());
    QCOMPARE(namesWithState(w, kAlwaysOn, false), QStringList());
    QCOMPARE(f->lengthBox()->currentText(), QStringLiteral("1000"));
    QCOMPARE(w.makeLen(), 1000);
    QCOMPARE(w.model().gDim, 2);
    QCOMPARE(w.model().gStringMax, 1200);
    QCOMPARE(w.model().gStatueMax, 10000);
    QCOMPARE(f->control<QLabel>("lblInfo")->text(), kInfoAfterReset);
    QCOMPARE(f->control<QLabel>("lblInfo")->toolTip(), QStringLiteral("読み込まれたﾃｷｽﾄﾌｧｲﾙの文字数の合計です"));
    QVERIFY(f->pane()->toPlainText().isEmpty());
    QCOMPARE(f->list()->count(), 0);
    QVERIFY(f->platform.messages.isEmpty());
    // cmdRun is the default button even while it is off for want of a source. enterInLengthBoxRuns
    // and the rows for chkNoneRet and lstRead depend on this.
    QVERIFY(f->button("cmdRun")->isDefault());

    QCOMPARE(f->action("mnuHelp1")->shortcut(), QKeySequence(Qt::Key_F1));
}

void tst_FrmMain::toolbarShowsEveryCommandsPictureAndTip()
{
    frmMain &w = *f->w;
    w.show();
    // isVisible() of a toolbar button is true only once its window is shown, so the checks on the
    // shown widgets below need this wait.
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto *toolbar = f->control<QToolBar>("tbrMain");
    QStringList tips;
    QList<QImage> pictures;
    // Toolbar places count from 1. A place that no row of the command table names is a gap or a
    // separator and must stay blank.
    for (int i = 1; i <= kToolbarButtons; ++i) {
        QAction *button = f->action(QStringLiteral("tbrMainButton%1").arg(i));
        const auto &table = frmMain::commandTable();
        const auto command = std::find_if(table.begin(), table.end(),
                                          [i](const MainCommand &c) { return c.toolbarIndex == i; });
        if (command == table.end()) {
            // A gap or a separator: nothing to see or to point at.
            QVERIFY2(button->icon().isNull(), qPrintable(button->objectName()));
            QVERIFY2(button->toolTip().isEmpty() || button->isSeparator(), qPrintable(button->objectName()));
            continue;
        }
        QCOMPARE(button->toolTip(), QString::fromUtf8(command->tip));
        QVERIFY2(!button->toolTip().isEmpty(), qPrintable(button->objectName()));
        // The action and the button made for it are separate objects. Both are checked, since the
        // user points at the button while the table's tip is set on the action.
        QWidget *shown = toolbar->widgetForAction(button);
        QVERIFY2(shown && shown->isVisible(), qPrintable(button->objectName()));
        QCOMPARE(shown->toolTip(), button->toolTip());
        QVERIFY2(!button->icon().isNull(), qPrintable(button->objectName()));
        tips.append(button->toolTip());
        // The pictures are compared pixel by pixel at 16 x 16, so two icons made from different
        // sources still count as the same if they look alike.
        pictures.append(button->icon().pixmap(16, 16).toImage());
    }
    // No two buttons look or read the same.
    for (int a = 0; a < pictures.size(); ++a) {
        // Starting b after a compares each pair once and never a picture with itself. The lists
        // run in step: tips.at(a) belongs to pictures.at(a), because both are appended in the same
        // pass.
        for (int b = a + 1; b < pictures.size(); ++b) {
            QVERIFY2(pictures.at(a) != pictures.at(b), qPrintable(tips.at(a) + QLatin1String(" / ") + tips.at(b)));
            QVERIFY2(tips.at(a) != tips.at(b), qPrintable(tips.at(a)));
        }
    }
    w.close();
}

void tst_FrmMain::commandGroupsFollowEveryMoment()
{
    frmMain &w = *f->w;
    f->learn(QStringLiteral("ab"));
    // The closing unlock enables every control; toolbar buttons 1 and 2 keep their state.
    QCOMPARE(namesWithState(w, kSourceCommands, false), QStringList());
    // kTextCommands also holds toolbar names. With those taken out, the rest is what the closing
    // unlock has switched on although the pane is still empty.
    QStringList textOutsideToolbar = kTextCommands;
    textOutsideToolbar.removeIf([](const QString &name) { return name.startsWith(QLatin1String("tbrMainButton")); });
    QCOMPARE(namesWithState(w, kTextCommands, true), textOutsideToolbar);

    // The change of the text brings the group into line again: the two toolbar buttons that the
    // unlock left off come on as well.
    f->pane()->insertPlainText(QStringLiteral("x"));
    QCOMPARE(namesWithState(w, kTextCommands, false), QStringList());

    // The question comes up inside the click, so its answer must already be waiting. Initialising
    // forgets the sources but leaves the pane's text, which is why the text commands stay on
    // afterwards.
    f->platform.answers.enqueue(Platform::Answer::Yes);
    f->button("cmdInit")->click();
    QCOMPARE(namesWithState(w, kSourceCommands, true), QStringList());
    QCOMPARE(namesWithState(w, kTextCommands, false), QStringList());
    QCOMPARE(f->control<QLabel>("lblInfo")->text(), kInfoAfterReset);
    QVERIFY(f->list()->toolTip().isEmpty());

    f->button("cmdClear")->click();
    QVERIFY(f->pane()->toPlainText().isEmpty());
    QCOMPARE(namesWithState(w, kTextCommands, true), QStringList());
    QCOMPARE(namesWithState(w, kAlwaysOn, false), QStringList());
}

void tst_FrmMain::lockDuringLearningKeepsToolbarButtons()
{
    frmMain &w = *f->w;
    f->learn(QStringLiteral("ab"));
    // Clearing gives the toolbar buttons a mixed state that the lock could disturb. If all of them
    // were on, a lock that wrongly switched them off and on again would go unnoticed at the end.
    f->button("cmdClear")->click();   // toolbar buttons 1 and 2 off, 3 on
    QStringList lockedButOn;
    int points = 0;
    // The hook collects names instead of checking each one, because a failed QVERIFY in a lambda
    // leaves the lambda and not the test. The collected list is compared after ReadSource has
    // returned.
    w.setProgressHook([&] {
        ++points;
        const QStringList all = kAlwaysOn + kSourceCommands + kTextCommands;
        for (const QString &name : all) {
            // The lock switches off the toolbar as a whole, and the buttons' actions keep their
            // own state. They are therefore left out here, and the toolbar itself is checked after
            // the loop.
            if (name.startsWith(QLatin1String("tbrMainButton")))
                continue;
            if (isOn(w, name))
                lockedButOn.append(name);
        }
        if (f->control<QToolBar>("tbrMain")->isEnabled())
            lockedButOn.append(QStringLiteral("tbrMain"));
        // An action's isEnabled() does not take in the state of the toolbar that shows it, so
        // button 3 still reads as on inside a locked toolbar, and button 1 as off from the
        // clearing above.
        QVERIFY(!f->action("tbrMainButton1")->isEnabled());
        QVERIFY(f->action("tbrMainButton3")->isEnabled());
        QVERIFY(f->action("tbrMainButton5")->isEnabled());
    });
    w.ReadSource(f->source(QStringLiteral("long.txt"), longText()));
    // Without this, a text too short to reach a progress point would leave lockedButOn empty and
    // the next check would pass without having looked at anything.
    QVERIFY(points > 0);
    QCOMPARE(lockedButOn, QStringList());
    QCOMPARE(namesWithState(w, kAlwaysOn + kSourceCommands, false), QStringList());
    QVERIFY(!f->action("tbrMainButton1")->isEnabled());
    QVERIFY(!f->action("tbrMainButton2")->isEnabled());
    QVERIFY(!w.findChild<frmWait *>());
}

void tst_FrmMain::readSourceListsEntriesAndTooltip()
{
    frmMain &w = *f->w;
    const QString first = f->source(QStringLiteral("a b.txt"), QStringLiteral("ab"));
    // 120 characters, more than the 80 that an entry shows, so that the second source tests the
    // cut.
    const QString second = f->source(QStringLiteral("second.txt"), QString(120, QLatin1Char('x')));
    w.ReadSource(first);
    w.ReadSource(second);
    // Each source takes two rows of the list: its number and path, then the beginning of its text.
    // Other tests count on this, reading 2 rows as one source, 4 as two, and stepping through the
    // list by 2.
    QCOMPARE(f->entries(), QStringList({QStringLiteral(" 1. ") + first, QStringLiteral("　.....ab"),
                                        QStringLiteral(" 2. ") + second,
                                        QStringLiteral("　.....") + QString(80, QLatin1Char('x'))}));
    // The tooltip shows the different characters learned, each one once: x stands there a single
    // time although it was read 120 times.
    QCOMPARE(f->list()->toolTip(), QStringLiteral("\nabx"));
    QCOMPARE(w.model().gReadCount, 2);
    QCOMPARE(f->control<QLabel>("lblInfo")->text(), w.model().infoText());
    QVERIFY(f->platform.messages.isEmpty());
    QVERIFY(!w.findChild<frmWait *>());
}

void tst_FrmMain::limitMessageWhileProgressDialogOpen_data()
{
    QTest::addColumn<int>("statueMax");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");

    // The 14 different letters need more than the 10 states allowed, so the limit is met inside
    // the text and not at its end.
    QTest::newRow("eleventh_state_over_limit_10") << 10 << QStringLiteral("abcdefghijklmn") << Messages::kLimitOverrun;
    // 32767 is the largest signed 16-bit number. A text of 32770 equal characters repeats a single
    // transition often enough to bring its count there, while the state limit of 10000 stays far
    // off.
    QTest::newRow("count_reaches_32767") << 10000 << QString(32770, QLatin1Char('a')) << Messages::kCountLimit.arg(32767);
}

void tst_FrmMain::limitMessageWhileProgressDialogOpen()
{
    QFETCH(int, statueMax);
    QFETCH(QString, text);
    QFETCH(QString, message);

    frmMain &w = *f->w;
    // The order and the string limit are passed back as they are, so that just the state limit
    // varies between rows. InitSource follows before anything is learned, so the model starts
    // afresh under the new limit.
    w.model().setOrderAndLimits(w.model().gDim, statueMax, w.model().gStringMax);
    w.InitSource();
    f->learn(text);
    QCOMPARE(f->platform.messageTexts(), QStringList{message});
    QCOMPARE(f->platform.messages.at(0).icon, Platform::Icon::Exclamation);
    // The platform notes the state of the window at the moment a message appears. After learn has
    // returned the progress dialog is gone, so this can be checked from the record alone.
    QVERIFY(f->platform.moments.at(0).waitVisible);
    // Listed and enabled like a complete source.
    QCOMPARE(f->list()->count(), 2);
    QVERIFY(f->entries().at(0).startsWith(QStringLiteral(" 1. ")));
    QCOMPARE(namesWithState(w, kSourceCommands, false), QStringList());
    QCOMPARE(f->control<QLabel>("lblInfo")->text(), w.model().infoText());
    QVERIFY(!w.findChild<frmWait *>());
}

void tst_FrmMain::openFailure_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("missing_file") << QStringLiteral("missing.txt");
    QTest::newRow("folder") << QStringLiteral("folder");
    QTest::newRow("empty_path") << QString();
}

void tst_FrmMain::openFailure()
{
    QFETCH(QString, name);
    frmMain &w = *f->w;
    w.ReadSource(f->source(QStringLiteral("first.txt"), QStringLiteral("ab")));
    // Kept to show that a failed opening leaves the model alone: the transitions must be the same
    // after it as before it.
    const QStringList learned = transitions(w.model());
    QDir().mkpath(f->files.path(QStringLiteral("folder")));
    // Drops what was recorded so far, so that moments.at(0) below is the moment of the failure
    // message.
    f->platform.moments.clear();

    // An empty name has to reach ReadSource as an empty path. Passed through files.path it would
    // no longer be empty, and the row would test something else.
    const QString path = name.isEmpty() ? QString() : f->files.path(name);
    w.ReadSource(path);
    QCOMPARE(f->platform.messageTexts(), QStringList{QStringLiteral("このファイルは開けません。\r\n") + path});
    QCOMPARE(f->platform.messages.at(0).icon, Platform::Icon::Stop);
    // The message comes while the window is neither locked nor showing the progress dialog, unlike
    // the limit messages, which appear with the dialog still open.
    QVERIFY(!f->platform.moments.at(0).locked);
    QVERIFY(!f->platform.moments.at(0).waitVisible);
    // What was learned before stays, listed.
    QCOMPARE(f->list()->count(), 2);
    QCOMPARE(w.model().gReadCount, 1);
    QCOMPARE(transitions(w.model()), learned);
    QCOMPARE(namesWithState(w, kSourceCommands, false), QStringList());
}

void tst_FrmMain::everyCommandCanBeStarted()
{
    // Each command has a control in the window, in the place its row names;
    // no two rows claim one control, and no toolbar place is both a
    // command and a spacer.
    frmMain &w = *f->w;
    QStringList claimed;
    for (const MainCommand &c : frmMain::commandTable()) {
        QStringList controls;
        if (c.button) {
            auto *button = f->button(QLatin1String(c.button));
            // The row's panel number picks the frame that must hold the button: panel 0 means
            // picStatic0. A button put in the wrong frame would still work when clicked, so its
            // parent is checked.
            QCOMPARE(button->parentWidget(), f->control(QStringLiteral("picStatic%1").arg(c.panel)));
            controls.append(button->objectName());
        }
        if (c.menuItem) {
            QAction *item = f->action(QLatin1String(c.menuItem));
            auto *menu = w.findChild<QMenu *>(QLatin1String(c.menu));
            QVERIFY2(menu && menu->actions().contains(item), c.menuItem);
            QVERIFY2(w.menuBar()->actions().contains(menu->menuAction()), c.menu);
            controls.append(item->objectName());
        }
        if (c.toolbarIndex > 0) {
            QVERIFY2(c.toolbarIndex <= kToolbarButtons, c.tip);
            for (const ToolbarSpacer &s : frmMain::toolbarSpacers())
                QVERIFY2(s.index != c.toolbarIndex, c.tip);
            controls.append(QStringLiteral("tbrMainButton%1").arg(c.toolbarIndex));
        }
        QVERIFY(!controls.isEmpty());
        for (const QString &name : std::as_const(controls)) {
            // The claimed names run over the whole table, so a second row that names the same
            // button, menu item or toolbar place fails here.
            QVERIFY2(!claimed.contains(name), qPrintable(name));
            claimed.append(name);
        }
    }
    // The items of one choice group are one exclusive group of menu items,
    // one of them checked.
    QHash<QString, QActionGroup *> groups;
    for (const MainCommand &c : frmMain::commandTable()) {
        if (!c.choiceGroup)
            continue;
        QVERIFY2(c.menuItem, c.choiceGroup);
        QActionGroup *group = f->action(QLatin1String(c.menuItem))->actionGroup();
        QVERIFY2(group && group->isExclusive(), c.menuItem);
        // The first item of a choice group finds no entry, so value() returns the default, its own
        // group, and the check passes. Later items are compared with the group that the first one
        // stored.
        QVERIFY2(groups.value(QLatin1String(c.choiceGroup), group) == group, c.menuItem);
        groups.insert(QLatin1String(c.choiceGroup), group);
    }
    for (QActionGroup *group : std::as_const(groups))
        QVERIFY(group->checkedAction());
}

void tst_FrmMain::startUpWithoutMemoryForTheTables()
{
    // The start-up tables take about 24 MB: allow one.
    WatchingPlatform platform;
    // Builds a second window with an allocation limit of 1 << 20 = 1048576 bytes. The fixture's
    // own window takes no part; f just writes the source file. The platform is declared first so
    // that it outlives the window that refers to it.
    frmMain w(platform, nullptr, 1 << 20);

    // One message; the reset that follows makes the small tables.
    QCOMPARE(platform.messageTexts(), QStringList{Messages::kOutOfMemory});
    QCOMPARE(platform.messages.at(0).icon, Platform::Icon::Stop);
    QCOMPARE(w.model().gStatueMax, std::int16_t(60));
    QCOMPARE(w.model().gStringMax, std::int16_t(200));
    QVERIFY(w.model().tablesMade());
    const QString path = f->source(QStringLiteral("small.txt"), QStringLiteral("ab"));
    w.ReadSource(path);
    QCOMPARE(w.findChild<QListWidget *>(QStringLiteral("lstRead"))->count(), 2);
    // Still the one message from the start: the small tables are enough to learn a short source
    // without a further complaint.
    QCOMPARE(platform.messages.size(), 1);
}

void tst_FrmMain::failedLearningLeavesWindowUnlocked()
{
    frmMain &w = *f->w;
    // Leaves room for two cells, fewer than the six characters of the source need, so the memory
    // runs out while learning and not while opening the file.
    w.model().setAllocationLimit(2 * ModelStore::kBytesPerCell);
    const QString path = f->source(QStringLiteral("big.txt"), QStringLiteral("abcdef"));
    w.ReadSource(path);

    QCOMPARE(f->platform.messages.size(), 1);
    const FakePlatform::Message &m = f->platform.messages.at(0);
    QCOMPARE(m.icon, Platform::Icon::Stop);
    QVERIFY2(m.text.startsWith(Messages::kLearnFailed + QStringLiteral("\r\n") + path + QStringLiteral("\r\n")),
             qPrintable(m.text));
    QVERIFY(m.text.endsWith(Messages::kOutOfMemory));
    QVERIFY(!w.findChild<frmWait *>());
    // A source whose learning failed is neither listed nor counted. One that was cut short by a
    // limit or cancelled is, as the tests of those cases show.
    QCOMPARE(f->list()->count(), 0);
    QCOMPARE(w.model().gReadCount, 0);
    QVERIFY(!w.isBusy());
    QCOMPARE(namesWithState(w, kAlwaysOn, false), QStringList());
    // No source is listed, so the commands that need one stay off.
    QCOMPARE(namesWithState(w, kSourceCommands, true), QStringList());
    QCOMPARE(f->control<QLabel>("lblInfo")->text(), w.model().infoText());
}

void tst_FrmMain::cancelLearningKeepsSourceAndGivesFocusBack()
{
    frmMain &w = *f->w;
    w.show();
    f->lengthBox()->setFocus();
    QWidget *focused = w.focusWidget();
    int points = 0;
    w.setProgressHook([&] {
        // Cancel is clicked at the first point alone. That points is still 1 afterwards shows that
        // the run stopped before it reached another progress point.
        if (++points == 1)
            QTest::mouseClick(w.findChild<frmWait *>()->findChild<QPushButton *>("cmdCancel"), Qt::LeftButton);
    });
    const QString path = f->source(QStringLiteral("long.txt"), longText());
    w.ReadSource(path);
    QCOMPARE(points, 1);
    QCOMPARE(f->entries().value(0), QStringLiteral(" 1. ") + path);
    QCOMPARE(w.model().gReadCount, 1);
    // What was read up to the cancel stays in the model, and the source is listed as usual. The
    // total below the text's length proves that the run really broke off.
    QVERIFY(w.model().gTotal < longText().size());
    // The window locks its controls while learning, which takes the focus from the length box. It
    // must be given back to the same widget when the lock ends.
    QCOMPARE(w.focusWidget(), focused);
    QCOMPARE(namesWithState(w, kSourceCommands, false), QStringList());
    w.close();
}

void tst_FrmMain::commandLine_data()
{
    QTest::addColumn<QStringList>("names");      // files made before the start; "" an empty argument, "-" a missing file
    QTest::addColumn<QStringList>("firstEntries");
    QTest::addColumn<int>("failures");

    QTest::newRow("two_paths") << QStringList{"one.txt", "two.txt"} << QStringList{" 1. one.txt", " 2. two.txt"} << 0;
    QTest::newRow("path_with_blank_is_one_path")
        << QStringList{"with blank.txt"} << QStringList{" 1. with blank.txt"} << 0;
    QTest::newRow("empty_argument_fails_alone")
        << QStringList{"one.txt", "", "two.txt"} << QStringList{" 1. one.txt", " 2. two.txt"} << 1;
    // A file that cannot be opened uses up no number, so two.txt becomes source 1 and not 2. The
    // same holds for the empty argument in the row above.
    QTest::newRow("missing_file_others_load")
        << QStringList{"-", "two.txt"} << QStringList{" 1. two.txt"} << 1;
}

void tst_FrmMain::commandLine()
{
    QFETCH(QStringList, names);
    QFETCH(QStringList, firstEntries);
    QFETCH(int, failures);

    QStringList paths;
    // A file gets its own name as its text, so no source is empty. An empty name is passed on as
    // an empty path and a dash as a path where no file was made.
    for (const QString &name : names) {
        if (name.isEmpty())
            paths.append(QString());
        else if (name == QLatin1String("-"))
            paths.append(f->files.path(QStringLiteral("missing.txt")));
        else
            paths.append(f->source(name, name));
    }
    frmMain &w = *f->w;
    w.LoadCommandLine(paths);
    QVERIFY(w.isVisible());

    QStringList shown;
    // Takes every second row, the ones with number and path, and cuts the test folder out of them
    // so that the expected entries can be written as plain file names.
    for (int i = 0; i < f->list()->count(); i += 2)
        shown.append(f->list()->item(i)->text().replace(f->files.path(QString()) + QLatin1Char('/'), QString()));
    QCOMPARE(shown, firstEntries);
    QCOMPARE(f->platform.messages.size(), failures);
    for (const FakePlatform::Message &m : std::as_const(f->platform.messages))
        QVERIFY(m.text.startsWith(QStringLiteral("このファイルは開けません。\r\n")));
    w.close();
}

void tst_FrmMain::commandLineShowsWindowBeforeLearning()
{
    frmMain &w = *f->w;
    QList<bool> visible;
    // The visibility is noted at each progress point, since after the call the window is visible
    // in either order of showing and learning. The check for a non-empty list makes sure that a
    // point was reached.
    w.setProgressHook([&] { visible.append(w.isVisible()); });
    w.LoadCommandLine({f->source(QStringLiteral("long.txt"), longText())});
    QVERIFY(!visible.isEmpty());
    QVERIFY(!visible.contains(false));
    w.close();
}

void tst_FrmMain::dispatch_data()
{
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<QString>("effect");

    // Each row names an action and the one effect that it may have. The effect nothing matches no
    // branch in dispatch, so those rows expect every recorder to stay empty.
    QTest::newRow("toolbar_1_clear") << "tbrMainButton1" << "cleared";
    QTest::newRow("toolbar_2_save") << "tbrMainButton2" << "save dialog";
    QTest::newRow("toolbar_3_run") << "tbrMainButton3" << "generated";
    QTest::newRow("toolbar_4_nothing") << "tbrMainButton4" << "nothing";
    QTest::newRow("toolbar_5_file") << "tbrMainButton5" << "open dialog";
    QTest::newRow("toolbar_6_clipboard") << "tbrMainButton6" << "clipboard message";
    QTest::newRow("toolbar_7_nothing") << "tbrMainButton7" << "nothing";
    QTest::newRow("toolbar_8_settings") << "tbrMainButton8" << "settings question";
    QTest::newRow("toolbar_9_nothing") << "tbrMainButton9" << "nothing";
    QTest::newRow("toolbar_10_help") << "tbrMainButton10" << "help";
    QTest::newRow("menu_make") << "mnuMakes1" << "generated";
    QTest::newRow("menu_clear") << "mnuMakes3" << "cleared";
    QTest::newRow("menu_save") << "mnuMakes4" << "save dialog";
    QTest::newRow("menu_file") << "mnuSourceS1" << "open dialog";
    QTest::newRow("menu_clipboard") << "mnuSourceS2" << "clipboard message";
    QTest::newRow("menu_initialise") << "mnuSourceS4" << "initialise question";
    QTest::newRow("menu_viewer") << "mnuSourceS6" << "dialog frmView";
    QTest::newRow("menu_settings") << "mnuOptionS" << "settings question";
    QTest::newRow("menu_contents") << "mnuHelp1" << "help";
    QTest::newRow("menu_version") << "mnuHelp3" << "dialog frmVersion";
    QTest::newRow("menu_end") << "mnuEnd" << "closed";
}

void tst_FrmMain::dispatch()
{
    QFETCH(QString, trigger);
    QFETCH(QString, effect);

    frmMain &w = *f->w;
    w.show();
    // A learned source and some text in the pane switch both command groups on; an action that is
    // off would ignore trigger() and have no effect to check.
    f->learn(QStringLiteral("ab"));
    f->pane()->setPlainText(QStringLiteral("text"));
    // With No as the answer, the settings and initialise commands stop at their question. That is
    // why their effect here is the question and not a dialog or an emptied list.
    f->platform.answers.enqueue(Platform::Answer::No);   // whatever is asked is declined
    QDir(f->platform.folder).mkpath(QStringLiteral("help"));
    f->files.write(QStringLiteral("program/help/index.htm"), "<html></html>");

    f->action(trigger)->trigger();

    const FakePlatform &p = f->platform;
    const QString text = f->pane()->toPlainText();
    // Each comparison works both ways: the effect must appear in its own row and must be absent
    // from the others. A command wired to two actions fails as surely as one wired to none.
    // Generated text is recognised by its length, since the pane starts with the 4 characters of
    // "text".
    QCOMPARE(text.isEmpty(), effect == "cleared");
    QCOMPARE(text.size() > 4, effect == "generated");
    QCOMPARE(p.saveDialogNames.size(), effect == "save dialog" ? 1 : 0);
    QCOMPARE(p.openDialogNames.size(), effect == "open dialog" ? 1 : 0);
    QCOMPARE(p.openedDocuments.size(), effect == "help" ? 1 : 0);
    if (effect == "help")
        QVERIFY(p.openedDocuments.at(0).endsWith(QStringLiteral("help/index.htm")));
    QStringList dialogs;
    // "dialog " has 7 characters, so mid(7) turns "dialog frmView" into "frmView", the name under
    // which the platform records the dialog.
    if (effect.startsWith(QLatin1String("dialog ")))
        dialogs.append(effect.mid(7));
    QCOMPARE(p.dialogsShown, dialogs);
    QString asked;
    if (effect == "clipboard message")
        asked = QStringLiteral("ｸﾘｯﾌﾟﾎﾞｰﾄﾞの内容が有効ではありません。");
    else if (effect == "settings question")
        asked = QStringLiteral("設定を行う前に、読み込まれたテキストを初期化します。\rよろしいですか？");
    else if (effect == "initialise question")
        asked = QStringLiteral("読み込んだテキストを初期化します。\r\nよろしいですか？");
    QCOMPARE(p.messageTexts(), asked.isEmpty() ? QStringList() : QStringList{asked});
    QCOMPARE(w.isVisible(), effect != "closed");
    w.close();
}

void tst_FrmMain::popupMenuOnRightRelease()
{
    frmMain &w = *f->w;
    w.show();
    QWidget *viewport = f->list()->viewport();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(10, 10));
    QVERIFY(!QApplication::activePopupWidget());

    // The right button is released without a press before it, which shows that the menu hangs on
    // the release.
    QTest::mouseRelease(viewport, Qt::RightButton, {}, QPoint(10, 10));
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    QVERIFY(menu);
    QCOMPARE(menu->objectName(), QStringLiteral("mnuRSourceS"));
    QCOMPARE(menu->title(), QStringLiteral("元文章(&U)"));
    // The items as in the menu bar: initialise and the viewer are off before a source.
    QVERIFY(f->action("mnuSourceS1")->isEnabled());
    QVERIFY(!f->action("mnuSourceS4")->isEnabled());
    QVERIFY(!f->action("mnuSourceS6")->isEnabled());
    // An open popup takes the mouse for itself, so it has to be closed before the release over the
    // pane is tried.
    menu->close();

    // The pane opens no menu of the program's own.
    QTest::mouseRelease(f->pane()->viewport(), Qt::RightButton, {}, QPoint(10, 10));
    QWidget *popup = QApplication::activePopupWidget();
    QVERIFY(!popup || popup->objectName() != QStringLiteral("mnuRSourceS"));
    w.close();
}

void tst_FrmMain::enterInLengthBoxRuns()
{
    frmMain &w = *f->w;
    w.show();
    f->lengthBox()->setFocus();
    QTest::keyClick(f->lengthBox(), Qt::Key_Return);
    QVERIFY(f->pane()->toPlainText().isEmpty());   // no source: cmdRun is off

    f->learn(QStringLiteral("ab"));
    // "20" begins the listed "200": it stays as typed, and the first Enter runs.
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QLineEdit *edit = f->lengthBox()->lineEdit();
    f->lengthBox()->setFocus();
    // The box starts at "1000". Selecting it lets the typed digits replace it; otherwise they
    // would be added to it.
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("20"));
    QCOMPARE(f->lengthBox()->currentText(), QStringLiteral("20"));
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(w.makeLen(), 20);
    QVERIFY(!f->pane()->toPlainText().isEmpty());
    QCOMPARE(f->lengthBox()->count(), 7);   // the typed length is not added to the list
    w.close();
}

void tst_FrmMain::enterPressesTheFocusedButton_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("effect");

    // The pane starts with "x", one source is learned and the clipboard holds "cd", so each button
    // in these rows is on and has something to work with.
    QTest::newRow("cmdClipBoard") << "cmdClipBoard" << int(Qt::Key_Return) << "learned";
    QTest::newRow("cmdRead") << "cmdRead" << int(Qt::Key_Return) << "open dialog";
    QTest::newRow("cmdInit") << "cmdInit" << int(Qt::Key_Return) << "question";
    QTest::newRow("cmdOption") << "cmdOption" << int(Qt::Key_Return) << "settings";
    QTest::newRow("cmdClear") << "cmdClear" << int(Qt::Key_Return) << "cleared";
    QTest::newRow("cmdSave") << "cmdSave" << int(Qt::Key_Return) << "save dialog";
    QTest::newRow("cmdRun") << "cmdRun" << int(Qt::Key_Return) << "generated";
    QTest::newRow("keypad_enter_on_cmdRead") << "cmdRead" << int(Qt::Key_Enter) << "open dialog";
    // Elsewhere the default button answers.
    QTest::newRow("chkNoneRet_default_runs") << "chkNoneRet" << int(Qt::Key_Return) << "generated";
    QTest::newRow("lstRead_default_runs") << "lstRead" << int(Qt::Key_Return) << "generated";
    QTest::newRow("keypad_enter_in_cboLen_runs") << "cboLen" << int(Qt::Key_Enter) << "generated";
}

void tst_FrmMain::enterPressesTheFocusedButton()
{
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(QString, effect);

    frmMain &w = *f->w;
    f->learn(QStringLiteral("ab"));
    f->pane()->setPlainText(QStringLiteral("x"));
    f->platform.clipboard = QStringLiteral("cd");
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QWidget *target = f->control(focus);
    target->setFocus();
    QCOMPARE(QApplication::focusWidget(), target);
    // The Enter key of the keypad arrives as Key_Enter together with the keypad modifier, and the
    // simulated press has to look the same.
    const Qt::KeyboardModifiers keypad = key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), keypad);

    const QString pane = f->pane()->toPlainText();
    // Sorts the pane into one of three words: still "x" is unchanged, empty is cleared, anything
    // else is generated. Rows with another effect, such as a dialog, must leave it unchanged,
    // which also shows that the default button did not run beside the focused one.
    QCOMPARE(pane == QLatin1String("x") ? QStringLiteral("unchanged") : pane.isEmpty() ? QStringLiteral("cleared")
                                                                                       : QStringLiteral("generated"),
             effect == QLatin1String("generated") || effect == QLatin1String("cleared") ? effect
                                                                                         : QStringLiteral("unchanged"));
    // The question of cmdInit and the one before the settings are answered
    // with their default: both forget the sources.
    const bool forgets = effect == QLatin1String("question") || effect == QLatin1String("settings");
    // At two rows a source, learning the clipboard beside the first source gives 4, forgetting the
    // sources gives 0, and the other effects leave 2.
    QCOMPARE(f->list()->count(), effect == QLatin1String("learned") ? 4 : forgets ? 0 : 2);
    QCOMPARE(f->platform.openDialogNames.size(), effect == QLatin1String("open dialog") ? 1 : 0);
    QCOMPARE(f->platform.saveDialogNames.size(), effect == QLatin1String("save dialog") ? 1 : 0);
    QCOMPARE(f->platform.dialogsShown, effect == QLatin1String("settings") ? QStringList{"frmOption"} : QStringList());
    QCOMPARE(f->platform.messages.size(), forgets ? 1 : 0);
    w.close();
}

void tst_FrmMain::f1OpensHelpUnlessLocked()
{
    frmMain &w = *f->w;
    QDir(f->platform.folder).mkpath(QStringLiteral("help"));
    f->files.write(QStringLiteral("program/help/index.htm"), "<html></html>");
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    f->lengthBox()->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    QCOMPARE(f->platform.openedDocuments.size(), 1);

    // From here F1 is sent to the window at each progress point, while it is locked. The count of
    // opened documents must stay at the 1 from the press before.
    w.setProgressHook([&] { QTest::keyClick(&w, Qt::Key_F1); });
    w.ReadSource(f->source(QStringLiteral("long.txt"), longText()));
    QCOMPARE(f->platform.openedDocuments.size(), 1);
    w.close();
}

void tst_FrmMain::tabLeavesThePane_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");

    QTest::newRow("tab") << int(Qt::Key_Tab) << int(Qt::NoModifier);
    // Qt reports Shift+Tab as Key_Backtab with the shift modifier, not as Key_Tab.
    QTest::newRow("shift_tab") << int(Qt::Key_Backtab) << int(Qt::ShiftModifier);
}

// The pane has the focus at start-up: Tab and Shift+Tab leave it and type
// nothing into it.
void tst_FrmMain::tabLeavesThePane()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);

    frmMain &w = *f->w;
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    f->pane()->setFocus();
    QTest::keyClick(f->pane(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));

    QVERIFY(f->pane()->toPlainText().isEmpty());
    // A tab typed into the pane would also have switched the text commands on, so this fails
    // together with the check above if the key were taken as text.
    QCOMPARE(namesWithState(w, kTextCommands, true), QStringList());
    QVERIFY(QApplication::focusWidget());
    QVERIFY(QApplication::focusWidget() != f->pane());
    QCOMPARE(QApplication::focusWidget()->window(), &w);
    w.close();
}

void tst_FrmMain::accessKeys_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("effect");

    // Before any source: 文章作成(M), 初期化(I), 文章ｸﾘｱ(C), 文章保存(S) are off.
    QTest::newRow("pane_alt_m_disabled") << "rtxtMain" << int(Qt::Key_M) << "nothing";
    QTest::newRow("pane_alt_i_disabled") << "rtxtMain" << int(Qt::Key_I) << "nothing";
    QTest::newRow("pane_alt_c_disabled") << "rtxtMain" << int(Qt::Key_C) << "nothing";
    QTest::newRow("pane_alt_s_disabled") << "rtxtMain" << int(Qt::Key_S) << "nothing";
    QTest::newRow("cboLen_alt_i_disabled") << "cboLen" << int(Qt::Key_I) << "nothing";
    QTest::newRow("cboLen_alt_m_disabled") << "cboLen" << int(Qt::Key_M) << "nothing";
    // 設定(O) is a button and a menu title: one press opens the settings.
    QTest::newRow("pane_alt_o_settings") << "rtxtMain" << int(Qt::Key_O) << "settings";
    QTest::newRow("cboLen_alt_o_settings") << "cboLen" << int(Qt::Key_O) << "settings";
    QTest::newRow("lstRead_alt_o_settings") << "lstRead" << int(Qt::Key_O) << "settings";
    // An enabled button keeps its own key.
    QTest::newRow("pane_alt_b_clipboard") << "rtxtMain" << int(Qt::Key_B) << "learned";
}

void tst_FrmMain::accessKeys()
{
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(QString, effect);

    frmMain &w = *f->w;
    f->platform.clipboard = QStringLiteral("cd");
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QWidget *target = f->control(focus);
    target->setFocus();
    // The key goes to the widget that really holds the focus, which need not be the control that
    // was asked to take it.
    QWidget *field = QApplication::focusWidget();
    QTest::keyClick(field, Qt::Key(key), Qt::AltModifier);
    // The toolkit presses a button after a short animation.
    QTRY_COMPARE(f->list()->count(), effect == "learned" ? 2 : 0);

    QVERIFY(f->pane()->toPlainText().isEmpty());
    // The letter of an access key must not end up as text, neither in the pane nor in the length
    // box, even when the button it belongs to is off.
    QCOMPARE(f->lengthBox()->currentText(), QStringLiteral("1000"));
    // The list is compared whole, so a press that opened the settings twice, once for the button
    // and once for the menu title, would fail. No source has been read, so the question that
    // normally comes before the settings does not appear.
    QCOMPARE(f->platform.dialogsShown, effect == "settings" ? QStringList{"frmOption"} : QStringList());
    QVERIFY(f->platform.messages.isEmpty());
    w.close();
}

// Shift+F10 opens the menu of the control that has the focus, as the Menu
// key does: the pane's own menu, and the length box's edit menu.
void tst_FrmMain::shiftF10OpensTheFocusedControlsMenu()
{
    frmMain &w = *f->w;
    f->learn(QStringLiteral("ab"));
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    f->pane()->setPlainText(QStringLiteral("ab"));
    f->pane()->setFocus();
    QTest::keyClick(f->pane(), Qt::Key_F10, Qt::ShiftModifier);
    QCOMPARE(f->platform.menusShown.size(), 1);
    // The program's own two items close the pane's menu. Taking the last two leaves the test
    // independent of how many editing items stand before them.
    QCOMPARE(f->platform.menusShown.at(0).mid(f->platform.menusShown.at(0).size() - 2),
             (QStringList{QStringLiteral("この位置の状態を表示(&V)"), QStringLiteral("この位置から続けて作成(&G)")}));
    QCOMPARE(f->pane()->toPlainText(), QStringLiteral("ab"));

    f->lengthBox()->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F10, Qt::ShiftModifier);
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    QVERIFY(menu);
    menu->close();
    w.close();
}

void tst_FrmMain::resizeLaysOutFromClientArea()
{
    frmMain &w = *f->w;
    w.show();
    w.resize(640, 520);
    QCoreApplication::processEvents();
    // The layout is worked out in twips, 1440 to the inch. At 96 dots per inch a pixel is 15
    // twips, so a width of 640 pixels would go in as 9600.
    const double tx = Twips::perPixelX(&w);
    const double ty = Twips::perPixelY(&w);
    auto *label1 = f->control<QLabel>("lblStatic1");
    auto *label0 = f->control<QLabel>("lblStatic0");
    // The input is measured from the window as it stands after the resize, and the function's
    // result is then turned back into pixels and compared with the pane's real place.
    MainLayoutInput in;
    in.outerWidth = w.width() * tx;
    in.outerHeight = w.height() * ty;
    in.twipsPerPixelX = tx;
    in.twipsPerPixelY = ty;
    in.toolbarHeight = f->control<QToolBar>("tbrMain")->height() * ty;
    in.paneLabelTop = label1->y() * ty;
    in.paneLabelHeight = label1->height() * ty;
    in.listLabelHeight = label0->height() * ty;
    in.listLeft = f->list()->x() * tx;
    in.listHeight = f->list()->height() * ty;
    const std::optional<MainLayout> layout = layoutMainWindow(in);
    // No layout is returned for a window that is too small, so this must hold before the result is
    // used below.
    QVERIFY(layout);
    QCOMPARE(f->pane()->geometry(), QRect(Twips::toPixels(layout->pane.left(), tx), Twips::toPixels(layout->pane.top(), ty),
                                          Twips::toPixels(layout->pane.width(), tx),
                                          Twips::toPixels(layout->pane.height(), ty)));
    // QRect::right() is the last column inside the rectangle, x + width - 1, so a frame that
    // reaches the window's edge ends at width() - 1.
    QCOMPARE(f->control("picStatic0")->geometry().right(), w.width() - 1);
    QCOMPARE(f->list()->width(), f->pane()->width());
    QCOMPARE(f->control<QToolBar>("tbrMain")->width(), w.centralWidget()->width());

    // The controls at the bottom keep their distance from the bottom edge
    // at every size, and the buttons theirs from the right edge.
    auto margins = [&w](const char *name) {
        const QWidget *c = w.findChild<QWidget *>(QLatin1String(name));
        const QPoint at = c->mapTo(&w, QPoint(0, 0));
        // Gives the free space to the right of the control and below it. mapTo is needed because
        // the control may lie in a frame, where its own x and y count from the frame's corner.
        return QPoint(w.width() - at.x() - c->width(), w.height() - at.y() - c->height());
    };
    const QPoint info = margins("lblInfo");
    const QPoint option = margins("cmdOption");
    QVERIFY2(info.y() >= 4 && option.y() >= 4 && option.x() >= 4, qPrintable(QStringLiteral("%1 %2 %3").arg(info.y()).arg(option.x()).arg(option.y())));
    // Grows, shrinks and returns to the first size, so an error that builds up from one resize to
    // the next would show in the last pass.
    for (const QSize size : {QSize(900, 700), QSize(520, 400), QSize(640, 520)}) {
        w.resize(size);
        QCoreApplication::processEvents();
        // Only the distance from the bottom is compared for lblInfo; its right margin may change
        // with the width. cmdOption has to keep both.
        QCOMPARE(margins("lblInfo").y(), info.y());
        QCOMPARE(margins("cmdOption"), option);
    }

    // Too small: every control stays where it was.
    const QRect pane = f->pane()->geometry();
    const QRect list = f->list()->geometry();
    w.resize(100, 520);
    QCoreApplication::processEvents();
    QCOMPARE(f->pane()->geometry(), pane);
    QCOMPARE(f->list()->geometry(), list);
    w.close();
}

void tst_FrmMain::closeDuringRun_data()
{
    QTest::addColumn<bool>("generating");
    QTest::newRow("learning_command_line") << false;
    QTest::newRow("generating") << true;
}

void tst_FrmMain::closeDuringRun()
{
    QFETCH(bool, generating);

    frmMain &w = *f->w;
    const QString longSource = f->source(QStringLiteral("long.txt"), longText());
    const QString second = f->source(QStringLiteral("second.txt"), QStringLiteral("xy"));
    w.show();
    int points = 0;
    auto closeAtFirstPoint = [&] {
        if (++points == 1) {
            // close() is refused while the run is still on the stack, since destroying or hiding
            // the window there would pull it away from under the running code. The request is
            // remembered, and the window is expected to be closed once the run has returned.
            QVERIFY(!w.close());   // not while the run is on the stack
            QVERIFY(w.isBusy());
        }
    };
    if (generating) {
        f->learn(QStringLiteral("ab"));
        f->lengthBox()->setEditText(QStringLiteral("32000"));
        // The hook is set after the learning, so that the generation is what sets it off. The
        // 32000 characters asked for are plenty to reach a progress point, and fewer than 100 in
        // the pane show that the run ended early.
        w.setProgressHook(closeAtFirstPoint);
        f->button("cmdRun")->click();
        QVERIFY(f->pane()->toPlainText().size() < 100);
    } else {
        w.setProgressHook(closeAtFirstPoint);
        w.LoadCommandLine({longSource, second});
        // The first file counts as a source although its learning was broken off, as with a
        // cancel. The close also ends the list of paths, so the second file is never begun.
        QCOMPARE(w.model().gReadCount, 1);   // the second file is not read
    }
    // The window closes by itself when the run has ended, with no second close() from the test, no
    // message and no progress dialog left behind.
    QVERIFY(!w.isVisible());
    QVERIFY(!w.isBusy());
    QVERIFY(!w.findChild<frmWait *>());
    QVERIFY(f->platform.messages.isEmpty());
}

// Makes the application object and runs the slots. The class is declared in this source file and
// not in a header, so its generated meta-object code has to be included below, after the class.
QTEST_MAIN(tst_FrmMain)
#include "tst_frmmain.moc"
