// The window on the model without the limits: the choice in 設定(O), the
// settings dialog's limits shown off, learning (with its bound and its
// cancel), generating, the viewer, the pane's menu and the model file.
#include "mainwindowfixture.h"

#include "common/messages.h"
#include "common/modelfilekind.h"
#include "common/numbertext.h"
#include "dialogs/frmoption.h"
#include "dialogs/frmview.h"
#include "shell/sourcelistbox.h"
#include "support/archivemaker.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QTableWidget>

namespace {

// The tests compare whole message texts, so the line break inside counts as much as the words. It
// is asked when a learned model is about to be emptied, both by the model choice and by opening a
// model file.
const QString kInitQuestion = QStringLiteral("読み込んだテキストを初期化します。\r\nよろしいですか？");
// The fake platform is told which entry of the pane's menu to choose by its text, so the mnemonic
// in brackets is part of the match.
const QString kShowState = QStringLiteral("この位置の状態を表示(&V)");
const QString kContinueHere = QStringLiteral("この位置から続けて作成(&G)");
// Object names of the two menu actions. The same strings are what the window stores under the
// settings key mnuModel, so renaming an action also changes what a later start can read back.
const QString kLimited = QStringLiteral("mnuModelLimited");
const QString kWide = QStringLiteral("mnuModelWide");

// `count` characters of a few hundred kinds in an order of no pattern, in
// lines of 60: many states at order 2.
QString varied(int count, std::uint64_t seed)
{
    // The same seed gives the same text on each run, so a failure can be repeated. Characters run
    // from U+4E00 to U+4F8F, one UTF-16 unit each.
    SeededRandom random(seed);
    QString text;
    for (int i = 0; i < count; ++i) {
        // The remainder is 0 to 399, so at most 400 kinds occur. At order 2 that allows up to
        // 160000 pairs, which is what makes the model grow with nearly each character.
        text += QChar(char16_t(0x4E00 + random.nextBits() % 400));
        if (i % 60 == 59)
            text += QStringLiteral("\r\n");
    }
    return text;
}

} // namespace

// Qt Test runs each private slot as a test, once for each row of the slot of the same name with
// _data added, so such a pair has to be renamed together. init and cleanup surround each row, so
// rows share no window.
class tst_WideModelWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void choiceStartsLimitedAndIsRemembered();
    void changingEmptiesAfterTheQuestion_data();
    void changingEmptiesAfterTheQuestion();
    void settingsShowTheLimitsOff_data();
    void settingsShowTheLimitsOff();
    void statisticsLineKeepsLargeCountsWhole_data();
    void statisticsLineKeepsLargeCountsWhole();
    void learnsGeneratesAndViews();
    void everyInputLearnsIntoIt_data();
    void everyInputLearnsIntoIt();
    void paneMenuOnCodePoints();
    void modelFileOfEitherKindChoosesItsModel();
    void memoryBoundStopsWithOneMessage_data();
    void memoryBoundStopsWithOneMessage();
    void cancelStopsTheBatch();
    void openFailureToldAsForTheStore_data();
    void openFailureToldAsForTheStore();
    void notationLossToldAsForTheStore();

private:
    void chooseWide()
    {
        // Each caller does this before anything is learned, so no question comes up and no answer
        // has to be queued.
        f->action(kWide)->trigger();
        QVERIFY(f->w->models().isWide());
    }

    // Holds the window and its fake platform for one row; init builds it anew and cleanup destroys
    // it.
    std::unique_ptr<MainWindowFixture> f;
};

void tst_WideModelWindow::init()
{
    f = std::make_unique<MainWindowFixture>();
}

void tst_WideModelWindow::cleanup()
{
    // The window has to be gone before the check below, since a test may have shown it, as the one
    // on the statistics line does.
    f.reset();
    verifyNoWindowLeftVisible();
}

void tst_WideModelWindow::choiceStartsLimitedAndIsRemembered()
{
    QVERIFY(f->action(kLimited)->isChecked());
    QVERIFY(!f->action(kWide)->isChecked());
    QVERIFY(!f->w->models().isWide());

    // Nothing learned: nothing asked.
    chooseWide();
    QCOMPARE(f->platform.messageTexts(), QStringList());
    QVERIFY(f->action(kWide)->isChecked());
    // The wide model begins at order 2 without a visit to the settings dialog.
    QCOMPARE(f->w->models().wide()->order(), 2);

    // The next window starts with it.
    FakePlatform platform;
    // This window has a platform of its own and shares nothing with the first one but the stored
    // settings, so the wide choice can have reached it only through them.
    frmMain next(platform);
    QVERIFY(next.findChild<QAction *>(kWide)->isChecked());
    QVERIFY(next.models().isWide());

    f->action(kLimited)->trigger();
    QVERIFY(!f->w->models().isWide());
    // Built after the first window went back to the limited model, while the second is still on
    // the wide one: the last choice made is the one a new window reads.
    frmMain third(platform);
    QVERIFY(!third.models().isWide());
}

void tst_WideModelWindow::changingEmptiesAfterTheQuestion_data()
{
    QTest::addColumn<bool>("fromWide");
    QTest::addColumn<bool>("yes");
    QTest::newRow("limited_to_wide_yes") << false << true;
    QTest::newRow("limited_to_wide_no") << false << false;
    QTest::newRow("wide_to_limited_yes") << true << true;
    QTest::newRow("wide_to_limited_no") << true << false;
}

void tst_WideModelWindow::changingEmptiesAfterTheQuestion()
{
    QFETCH(bool, fromWide);
    QFETCH(bool, yes);
    if (fromWide)
        chooseWide();
    f->learn(QStringLiteral("abcabd"));
    QVERIFY(f->w->models().learned());
    // Queued ahead of the trigger, because the question is asked and answered while trigger()
    // runs.
    f->platform.answers.enqueue(yes ? Platform::Answer::Yes : Platform::Answer::No);
    f->action(fromWide ? kLimited : kWide)->trigger();

    QCOMPARE(f->platform.messageTexts(), QStringList{kInitQuestion});
    // Yes changes the model and No keeps it, so the outcome is wide when exactly one of the two
    // flags is set. From limited with Yes, false != true gives wide; from wide with Yes, true !=
    // true gives limited.
    const bool wideNow = fromWide != yes;
    QCOMPARE(f->w->models().isWide(), wideNow);
    QVERIFY(f->action(wideNow ? kWide : kLimited)->isChecked());
    QVERIFY(!f->action(wideNow ? kLimited : kWide)->isChecked());
    QCOMPARE(f->w->models().learned(), !yes);
    // A learned source takes two lines of the list, its numbered name and the beginning of its
    // text. After No both stay; after Yes the list is empty.
    QCOMPARE(f->list()->count(), yes ? 0 : 2);
    // Generating and initializing need a learned model, so both buttons follow the answer
    // together.
    QCOMPARE(namesWithState(*f->w, {QStringLiteral("cmdRun"), QStringLiteral("cmdInit")}, true).size(), yes ? 0 : 2);
    QCOMPARE(f->control<QLabel>(QStringLiteral("lblInfo"))->text(), f->w->models().infoText());
    const QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("tobelu"), QStringLiteral("tobelu"));
    // The stored value is the checked action's object name. After No it has to name the model that
    // stayed, not the one that was asked for.
    QCOMPARE(settings.value(QStringLiteral("mnuModel")).toString(), wideNow ? kWide : kLimited);
}

void tst_WideModelWindow::settingsShowTheLimitsOff_data()
{
    QTest::addColumn<bool>("wide");
    QTest::newRow("limited") << false;
    QTest::newRow("wide") << true;
}

void tst_WideModelWindow::settingsShowTheLimitsOff()
{
    QFETCH(bool, wide);
    if (wide)
        chooseWide();
    // Where the controls stand with the limits in force.
    QHash<QString, QRect> places;
    {
        // A dialog built on the limited store serves as the yardstick in both rows. The inner
        // block destroys it before the window opens its own.
        frmOption reference(f->w->model(), f->platform);
        for (QWidget *child : reference.findChildren<QWidget *>()) {
            if (!child->objectName().isEmpty())
                places.insert(child->objectName(), child->geometry());
        }
    }
    const QStringList limits{QStringLiteral("lblStatic1"), QStringLiteral("lblStatic2"), QStringLiteral("cboString"),
                             QStringLiteral("cboStatue")};
    QStringList on;
    QStringList moved;
    // The script runs inside the click on cmdOption below. It gathers what it sees in lists
    // instead of comparing there, because QCOMPARE in a lambda would leave the lambda alone and
    // not the test.
    f->platform.dialogScripts.enqueue([&](QDialog &dialog) {
        for (const QString &name : limits) {
            if (dialog.findChild<QWidget *>(name)->isEnabled())
                on << name;
        }
        for (QWidget *child : dialog.findChildren<QWidget *>()) {
            // A name missing from the reference yields a null rectangle, so a named control that
            // only the window's dialog has is reported as moved too.
            if (!child->objectName().isEmpty() && places.value(child->objectName()) != child->geometry())
                moved << child->objectName();
        }
        // The third choice stands for order 3; OK then closes the dialog and lets cmdOption's
        // click return.
        dialog.findChild<QRadioButton *>(QStringLiteral("optDim2"))->setChecked(true);
        dialog.findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
    });
    f->button(QStringLiteral("cmdOption"))->click();

    // The names were gathered in the order of `limits`, so the limited row can compare with that
    // list directly.
    QCOMPARE(on, wide ? QStringList() : limits);
    QCOMPARE(moved, QStringList());
    // The order goes to whichever model is in use. The wide row also asks the wide model itself,
    // so that a value kept only beside it would not pass.
    QCOMPARE(f->w->models().order(), 3);
    if (wide)
        QCOMPARE(f->w->models().wide()->order(), 3);
    QVERIFY(f->control<QLabel>(QStringLiteral("lblInfo"))->text().startsWith(QStringLiteral("次数 =3")));
    // The limits stay as they were.
    QCOMPARE(f->w->model().gStatueMax, 10000);
    QCOMPARE(f->w->model().gStringMax, 1200);
}

void tst_WideModelWindow::statisticsLineKeepsLargeCountsWhole_data()
{
    QTest::addColumn<QString>("line");
    QTest::newRow("small") << modelInfoText(2, 22, 26, 26);
    QTest::newRow("eight_digits") << modelInfoText(3, 7789, 12345678, 70123456);
    QTest::newRow("nine_digits") << modelInfoText(8, 1114111, 987654321, 987654321);
    // Written out because its wording is about morphemes. Its total has ten digits, one more than
    // the row above, and no longer fits in 32 bits.
    QTest::newRow("morphemes") << QStringLiteral("次数 =8　形態素種類数 =1114111  状態数 =987654321  延べ形態素数 =9876543210");
}

// The line of the largest models the wide model makes, whole and clear of
// the panel beside it, which stays where it is.
void tst_WideModelWindow::statisticsLineKeepsLargeCountsWhole()
{
    QFETCH(QString, line);
    chooseWide();
    f->w->show();
    // The label's width and the panel's place are measured on a window that is really on screen,
    // with its layout done.
    QVERIFY(QTest::qWaitForWindowExposed(f->w.get()));
    auto *panel = f->control<QWidget>(QStringLiteral("picStatic1"));
    const QRect panelPlace = panel->geometry();
    auto *info = f->control<QLabel>(QStringLiteral("lblInfo"));
    f->w->showInfoText(line);
    QCOMPARE(info->text(), line);
    // The label is at least as wide as its text asks for, so nothing is cut off at the end.
    QVERIFY(info->width() >= info->sizeHint().width());
    // right() is the last pixel column inside the label, so touching is allowed and overlap is
    // not: a label at 10 with width 90 ends at 99 and passes beside a panel at 100.
    QVERIFY2(info->geometry().right() < panel->x(),
             qPrintable(QStringLiteral("%1 >= %2").arg(info->geometry().right()).arg(panel->x())));
    QCOMPARE(panel->geometry(), panelPlace);
    // A short line again has the window's font.
    f->w->showInfoText(modelInfoText(2, 1, 1, 0));
    // A long line may be fitted by a smaller font; this makes sure that the reduction does not
    // stick to the lines after it.
    QCOMPARE(info->font().pointSizeF(), f->w->font().pointSizeF());
}

void tst_WideModelWindow::learnsGeneratesAndViews()
{
    chooseWide();
    // 𠮷 is one kind and one character of a state.
    const QString text = QStringLiteral("𠮷野家の𠮷野家\r\n𠮷野の家");
    const QString path = utf8Source(f->files, QStringLiteral("wide.txt"), text);
    f->w->ReadSource(path);

    // The sample line runs the two lines of the text together without their line end.
    QCOMPARE(f->entries(), (QStringList{QStringLiteral(" 1. ") + path, QStringLiteral("　.....") + QStringLiteral("𠮷野家の𠮷野家𠮷野の家")}));
    const WideModel &wide = *f->w->models().wide();
    QCOMPARE(wide.kindCount(), 5u); // line feed, 𠮷, 野, 家, の
    // Seven characters, a line end, four characters and a line end make 13. The line break in the
    // file counts once although it is two units, and the end of the source counts as a line end
    // although the file has none there.
    QCOMPARE(wide.total(), 13u);
    QCOMPARE(f->control<QLabel>(QStringLiteral("lblInfo"))->text(),
             modelInfoText(2, wide.kindCount(), wide.stateCount(), 13));
    // The kinds are listed with the line feed first and then, in this text, in the order they
    // first appear.
    QCOMPARE(f->list()->toolTip(), QStringLiteral("\n𠮷野家の"));
    // Every source command, the copies' included.
    QCOMPARE(namesWithState(*f->w, kSourceCommands, false), QStringList());

    f->w->setRandomSource(std::make_unique<SeededRandom>(7));
    f->lengthBox()->setEditText(QStringLiteral("200"));
    f->button(QStringLiteral("cmdRun"))->click();
    const QString made = f->w->paneText(QStringLiteral("\n"));
    QVERIFY(!made.isEmpty());
    // Compared by code points, so a 𠮷 cut in half would show up as a lone surrogate, which is not
    // among the five kinds.
    for (const uint code : made.toUcs4())
        QVERIFY2(QStringLiteral("𠮷野家の\n").toUcs4().contains(code), qPrintable(QString::number(code, 16)));
    QCOMPARE(f->platform.messageTexts(), QStringList());

    // The viewer: a state of two code points, three units.
    frmView view(f->w->models(), nullptr, QStringLiteral("𠮷野"));
    // 𠮷野 is followed by 家 twice and by の once. That gives the count 3, the two rows below and the
    // share 2 / 3 = 66.67.
    QCOMPARE(view.findChild<QLabel *>(QStringLiteral("lblStaCount"))->text(),
             QStringLiteral("\"𠮷野\"の登場回数 = 3"));
    auto *grid = view.findChild<QTableWidget *>(QStringLiteral("grdView"));
    QCOMPARE(grid->rowCount(), 2);
    QCOMPARE(grid->item(0, 0)->text(), QStringLiteral("家"));
    QCOMPARE(grid->item(0, 1)->text(), QStringLiteral("2"));
    QCOMPARE(grid->item(0, 2)->text(), QStringLiteral("66.67"));
    QCOMPARE(grid->item(1, 0)->text(), QStringLiteral("の"));
    // A click on a following character walks on to the state it leads to.
    Q_EMIT grid->cellClicked(0, 0);
    // The state moves on by one character: 𠮷 drops out at the front and 家 joins at the end. 野家
    // occurs twice, once before の and once before the line end.
    QCOMPARE(view.findChild<QLineEdit *>(QStringLiteral("txtStatue"))->text(), QStringLiteral("野家"));
    QCOMPARE(view.findChild<QLabel *>(QStringLiteral("lblStaCount"))->text(), QStringLiteral("\"野家\"の登場回数 = 2"));
}

void tst_WideModelWindow::everyInputLearnsIntoIt_data()
{
    QTest::addColumn<QString>("input");
    QTest::newRow("clipboard") << "clipboard";
    QTest::newRow("drop") << "drop";
    QTest::newRow("command_line") << "command_line";
    QTest::newRow("archive") << "archive";
}

// Each way in reads its sources into a batch of the wide model and lists
// them as the store's sources are listed.
void tst_WideModelWindow::everyInputLearnsIntoIt()
{
    QFETCH(QString, input);
    chooseWide();
    const QString text = QStringLiteral("𠮷野家の牛丼");
    const QString path = utf8Source(f->files, QStringLiteral("in.txt"), text);
    QStringList firstEntries;
    if (input == QLatin1String("clipboard")) {
        f->platform.clipboard = text;
        f->button(QStringLiteral("cmdClipBoard"))->click();
        firstEntries << QStringLiteral(" 1. <ｸﾘｯﾌﾟﾎﾞｰﾄﾞから>");
    } else if (input == QLatin1String("drop")) {
        // The same path twice is two sources: each is numbered and learned, and neither is dropped
        // as a duplicate.
        Q_EMIT static_cast<SourceListBox *>(f->list())->sourcesDropped(DroppedSources{QString(), {path, path}});
        firstEntries << QStringLiteral(" 1. ") + path << QStringLiteral(" 2. ") + path;
    } else if (input == QLatin1String("command_line")) {
        f->w->LoadCommandLine({path});
        firstEntries << QStringLiteral(" 1. ") + path;
    } else {
        // The entries start with the UTF-8 byte order mark. They are listed as the archive's path,
        // a colon and the entry's name, in the archive's order.
        const QString zip = f->files.write(
            QStringLiteral("in.zip"),
            ArchiveMaker::make(ArchiveMaker::Form::Zip,
                               {{"a.txt", "\xEF\xBB\xBF" + text.toUtf8()}, {"b.txt", "\xEF\xBB\xBF" + text.toUtf8()}}));
        f->w->LearnPath(zip);
        firstEntries << QStringLiteral(" 1. ") + zip + QStringLiteral(":a.txt") << QStringLiteral(" 2. ") + zip + QStringLiteral(":b.txt");
    }
    QCOMPARE(f->platform.messageTexts(), QStringList());
    QStringList shown;
    // Lines come in pairs, so the even ones are the sources' names and the odd ones their text.
    for (qsizetype i = 0; i < f->entries().size(); i += 2)
        shown << f->entries().at(i);
    QCOMPARE(shown, firstEntries);
    QCOMPARE(f->entries().at(1), QStringLiteral("　.....") + text);
    // Seven for each source: 7 for the clipboard and the command line, 14 for the drop and the
    // archive. 𠮷 counts once although it is two units.
    QCOMPARE(f->w->models().wide()->total(), quint64(7 * firstEntries.size())); // six characters and a line end
    // The limited store has to stay untouched while the wide model is in use.
    QCOMPARE(f->w->model().gReadCount, 0);
}

void tst_WideModelWindow::paneMenuOnCodePoints()
{
    chooseWide();
    f->w->ReadSource(utf8Source(f->files, QStringLiteral("menu.txt"), QStringLiteral("ab𠮷c")));
    f->w->appendToPane(QStringLiteral("ab𠮷"));
    QTextCursor cursor = f->pane()->textCursor();
    // Positions in the document are UTF-16 units: a and b take one each and 𠮷 two, which makes 4.
    // textCursor() returns a copy, so the moved cursor has to be set back into the pane.
    cursor.setPosition(4); // after 𠮷, two units
    f->pane()->setTextCursor(cursor);

    QString field;
    f->platform.dialogScripts.enqueue(
        [&](QDialog &dialog) { field = dialog.findChild<QLineEdit *>(QStringLiteral("txtStatue"))->text(); });
    f->platform.menuChoices.enqueue(kShowState);
    Q_EMIT f->pane()->customContextMenuRequested(QPoint(5, 5));
    // Two code points before the cursor, three units. Counting units instead would give 𠮷 alone.
    QCOMPARE(field, QStringLiteral("b𠮷"));

    // From there the only way on is c.
    f->lengthBox()->setEditText(QStringLiteral("1"));
    f->platform.menuChoices.enqueue(kContinueHere);
    Q_EMIT f->pane()->customContextMenuRequested(QPoint(5, 5));
    // A length of 1 adds one character, and b𠮷 was followed by c alone, so the result does not
    // hang on the random source.
    QCOMPARE(f->w->paneText(), QStringLiteral("ab𠮷c"));
    QCOMPARE(f->platform.messageTexts(), QStringList());
}

void tst_WideModelWindow::modelFileOfEitherKindChoosesItsModel()
{
    const QString limitedPath = f->files.path(QStringLiteral("limited.tbm"));
    const QString widePath = f->files.path(QStringLiteral("wide.tbm"));
    f->learn(QStringLiteral("xyzxy"));
    // Taken now, because changing to the wide model below empties the list.
    const QStringList limitedEntries = f->entries();
    f->platform.saveModelResults.enqueue(limitedPath);
    f->action(QStringLiteral("mnuSaveModel"))->trigger();

    f->action(kWide)->trigger(); // the question's default: Yes
    f->w->ReadSource(utf8Source(f->files, QStringLiteral("w.txt"), QStringLiteral("a𠮷ba𠮷c\r\nb")));
    const QStringList wideEntries = f->entries();
    const QString wideInfo = f->w->models().infoText();
    f->platform.saveModelResults.enqueue(widePath);
    f->action(QStringLiteral("mnuSaveModel"))->trigger();
    // The kind is told from the file's content; both files have the same extension.
    QCOMPARE(modelFileKind(f->files.read(QStringLiteral("wide.tbm"))), kModelFileKindWide);
    QCOMPARE(modelFileKind(f->files.read(QStringLiteral("limited.tbm"))), kModelFileKindLimited);

    // A window of the limited model opens the wide file as the wide model.
    MainWindowFixture g;
    g.platform.openModelResults.enqueue(widePath);
    g.action(QStringLiteral("mnuOpenModel"))->trigger();
    // Nothing was learned in this window yet, so opening changes the model without asking.
    QCOMPARE(g.platform.messageTexts(), QStringList());
    QVERIFY(g.w->models().isWide());
    QVERIFY(g.action(kWide)->isChecked());
    QCOMPARE(g.entries(), wideEntries);
    QCOMPARE(g.w->models().infoText(), wideInfo);
    // Beyond the same list and statistics, the loaded model has to hold together inside, since
    // learning goes on in it next.
    QCOMPARE(g.w->models().wide()->invariantViolation(), QString());
    // It learns on: the next source is number 2.
    g.learn(QStringLiteral("c"));
    QCOMPARE(g.entries().at(2).left(4), QStringLiteral(" 2. "));

    // And the limited file back as the limited model, after the question.
    g.platform.openModelResults.enqueue(limitedPath);
    g.action(QStringLiteral("mnuOpenModel"))->trigger();
    // One message in all: the earlier opening asked nothing, and this one replaces a learned
    // model.
    QCOMPARE(g.platform.messageTexts(), QStringList{kInitQuestion});
    QVERIFY(!g.w->models().isWide());
    QVERIFY(g.action(kLimited)->isChecked());
    QCOMPARE(g.entries(), limitedEntries);
    QCOMPARE(g.w->model().gReadCount, 1);
}

void tst_WideModelWindow::memoryBoundStopsWithOneMessage_data()
{
    QTest::addColumn<qint64>("room");
    QTest::newRow("room_for_some") << qint64(64 << 10);
    QTest::newRow("no_room") << qint64(0);
}

// The bound a little above the empty model: learning stops with one
// message naming the bound; what was learned stays, and the source is
// listed when any of it was learned.
void tst_WideModelWindow::memoryBoundStopsWithOneMessage()
{
    QFETCH(qint64, room);
    chooseWide();
    // The empty model's size rounded up to whole 1024 bytes, plus the room. With 5000 bytes in
    // use, 6023 / 1024 is 5, so the bound is 5120, or 70656 with 64 KiB of room. Measuring first
    // keeps the test free of a fixed size for the empty model.
    const qint64 bound = (f->w->models().wide()->bytes() + 1023) / 1024 * 1024 + room;
    f->w->models().setMemoryBound(bound);
    f->w->InitSource();
    const QString path = utf8Source(f->files, QStringLiteral("big.txt"), varied(200000, 1));
    f->w->ReadSource(path);

    QCOMPARE(f->platform.messageTexts(), QStringList{Messages::kMemoryBoundReached.arg(memorySizeText(bound))});
    QCOMPARE(f->platform.messages.at(0).icon, Platform::Icon::Exclamation);
    const WideModel &wide = *f->w->models().wide();
    // With room, part of the source is learned and its two lines are listed. Without room nothing
    // is learned, and an unlearned source must not be listed.
    QCOMPARE(f->list()->count(), room > 0 ? 2 : 0);
    QCOMPARE(f->w->models().learned(), room > 0);
    QCOMPARE(wide.total() > 0, room > 0);
    // Proves that learning stopped early: the text has 200000 characters even before its line ends
    // are counted.
    QVERIFY(wide.total() < 200000);
    QVERIFY(wide.bytes() <= bound);
    // The stop comes in the middle of a source, so the model has to be consistent at that point as
    // well as under its bound.
    QCOMPARE(wide.invariantViolation(), QString());
    QVERIFY(!f->w->isBusy());
}

void tst_WideModelWindow::cancelStopsTheBatch()
{
    chooseWide();
    const QString folder = f->files.path(QStringLiteral("two"));
    QDir().mkpath(folder);
    // Four million characters make the learning long enough to be interrupted; the hook has to be
    // called during it, or `cancelled` stays false and the test fails.
    utf8Source(f->files, QStringLiteral("two/1.txt"), varied(4000000, 2));
    utf8Source(f->files, QStringLiteral("two/2.txt"), varied(2000, 3));
    // 中止 once both are read and the batch is being learned.
    bool bothRead = false;
    bool cancelled = false;
    f->w->setProgressHook([&] {
        // Remembers that the batch once held both sources. The count is also 0 before reading
        // begins, so 0 alone would not tell the learning from the start.
        bothRead = bothRead || f->w->models().batchSources() == 2;
        // A count back at 0 after it was 2 means that the batch has been handed on to learning.
        // The hook is called again afterwards, and `cancelled` keeps it from clicking twice.
        if (bothRead && !cancelled && f->w->models().batchSources() == 0) {
            cancelled = true;
            clickCancel(*f->w);
        }
    });
    f->w->LearnPath(folder);

    QVERIFY(cancelled);
    // Heard in the batch's stretch: nothing of it stays, nothing is said.
    QCOMPARE(f->list()->count(), 0);
    QVERIFY(!f->w->models().learned());
    // Cancelling takes back the whole batch, the part already learned included, unlike the memory
    // bound, which keeps what it had.
    QCOMPARE(f->w->models().wide()->total(), 0u);
    QCOMPARE(f->w->models().wide()->invariantViolation(), QString());
    QCOMPARE(f->platform.messageTexts(), QStringList());
    QVERIFY(!f->w->isBusy());
}

void tst_WideModelWindow::openFailureToldAsForTheStore_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("missing_file") << QStringLiteral("missing.txt");
    QTest::newRow("empty_path") << QString();
}

// A file that cannot be opened gives the store's one message, and what was
// learned before stays.
void tst_WideModelWindow::openFailureToldAsForTheStore()
{
    QFETCH(QString, name);
    chooseWide();
    f->w->ReadSource(utf8Source(f->files, QStringLiteral("first.txt"), QStringLiteral("ab")));
    // The empty name stays an empty path instead of being joined to the test folder, so the
    // message then ends right after its line break.
    const QString path = name.isEmpty() ? QString() : f->files.path(name);
    f->w->ReadSource(path);
    QCOMPARE(f->platform.messageTexts(), QStringList{QStringLiteral("このファイルは開けません。\r\n") + path});
    QCOMPARE(f->platform.messages.at(0).icon, Platform::Icon::Stop);
    QCOMPARE(f->list()->count(), 2);
    // The failed source is not counted, and the two lines in the list belong to first.txt.
    QCOMPARE(f->w->models().wide()->sourcesCompleted(), 1u);
}

// A file of which Aozora Bunko's notation took most is told of in the
// store's words, with its share.
void tst_WideModelWindow::notationLossToldAsForTheStore()
{
    chooseWide();
    f->action(QStringLiteral("mnuSourceS8"))->trigger();
    // One line of text comes before the colophon, which repeats 3000 times. What is taken out is
    // above 99.9 percent whether or not line ends count, and the message still says 99, so the
    // share is not rounded up to 100.
    const QString colophonFirst = QStringLiteral("本文。\n底本：「猫」\n") + QStringLiteral("入力：誰か。\n").repeated(3000);
    f->w->ReadSource(utf8Source(f->files, QStringLiteral("loss.txt"), colophonFirst));
    QCOMPARE(f->platform.messageTexts(),
             QStringList{QStringLiteral("青空文庫の注記として、この元文章の文字の 99% を除きました。")});
    // The message does not stop the learning: the little that remains is learned and listed.
    QCOMPARE(f->list()->count(), 2);
}

// Supplies main() with the application object that widgets need. The moc output is included below
// it because the class with Q_OBJECT is declared in a source file and not in a header.
QTEST_MAIN(tst_WideModelWindow)
#include "tst_widemodelwindow.moc"
