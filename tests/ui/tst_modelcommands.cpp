// The model file commands of the main window: the two items of ﾌｧｲﾙ(F),
// the question before what was learned is replaced, a refused file, and
// model files given on the command line or dropped on the source list.
#include "mainwindowfixture.h"

#include "common/messages.h"
#include "dialogs/frmoption.h"
#include "model/modelfile.h"
#include "shell/sourcelistbox.h"
#include "support/modelfilefields.h"

#include <QMenu>
#include <QMenuBar>
#include <QRandomGenerator>

namespace {

// Expected whenever a model file is about to replace something learned.
const QString kInitQuestion = QStringLiteral("読み込んだテキストを初期化します。\r\nよろしいですか？");

// Gives the entries in menu order, with "-" for a separator, so one comparison covers texts, order
// and grouping.
QStringList menuItems(const frmMain &w, const char *menu)
{
    QStringList items;
    for (QAction *a : w.menuBar()->findChild<QMenu *>(QLatin1String(menu))->actions())
        items << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return items;
}

// The text that the window generates with the same numbers.
QString generated(MainWindowFixture &f)
{
    // A new source on each call starts the numbers from the beginning, so two windows give the
    // same text when their models are the same.
    f.w->setRandomSource(std::make_unique<ScriptedRandom>(QList<float>{0.1f, 0.7f, 0.3f, 0.9f, 0.5f, 0.2f}));
    f.lengthBox()->setEditText(QStringLiteral("200"));
    f.button(QStringLiteral("cmdRun"))->click();
    return f.pane()->toPlainText();
}

} // namespace

class tst_ModelCommands : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void fileMenuHoldsTheItems();
    void savedModelOpensAsLearned();
    void openingAsksWhenSomethingIsLearned_data();
    void openingAsksWhenSomethingIsLearned();
    void refusedFileChangesNothing_data();
    void refusedFileChangesNothing();
    void saveThatFailsIsReported();
    void largeModelLocksTheWindow();
    void stoppedOpeningAsksNothing();
    void givenModelFilesAreOpened();

private:
    // Learns two sources in the window at order 3 and saves them.
    QString saveTwoSources();

    std::unique_ptr<MainWindowFixture> f;
};

void tst_ModelCommands::init()
{
    f = std::make_unique<MainWindowFixture>();
}

void tst_ModelCommands::cleanup()
{
    // Destroys the window before looking for visible ones.
    f.reset();
    verifyNoWindowLeftVisible();
}

QString tst_ModelCommands::saveTwoSources()
{
    // Sets the order to 3 and the two limits to 500 and 300, values that
    // savedModelOpensAsLearned() later looks for in the window that opened the file.
    f->w->model().setOrderAndLimits(3, 500, 300);
    f->w->InitSource();
    // The control character in the middle checks that the file format carries more than printable
    // text.
    f->learn(QStringLiteral("いろはにほへと\nちりぬるを\x01わかよたれそ\n"));
    // The second source comes from the clipboard, so the file also has to keep an entry that has
    // no path.
    f->platform.clipboard = QStringLiteral("つねならむ うゐのおくやま");
    f->button(QStringLiteral("cmdClipBoard"))->click();
    const QString path = f->files.path(QStringLiteral("two.tbm"));
    // Queued before the trigger, since the save dialog takes its result while the command runs.
    f->platform.saveModelResults.enqueue(path);
    f->action(QStringLiteral("mnuSaveModel"))->trigger();
    return path;
}

void tst_ModelCommands::fileMenuHoldsTheItems()
{
    QCOMPARE(menuItems(*f->w, "mnuFile"), QStringList({QStringLiteral("学習データを開く(&L)..."),
                                                        QStringLiteral("学習データを保存(&D)..."), QStringLiteral("-"),
                                                        QStringLiteral("終了(&X)")}));
    // Saving needs something learned; opening does not.
    QVERIFY(f->action(QStringLiteral("mnuOpenModel"))->isEnabled());
    QVERIFY(!f->action(QStringLiteral("mnuSaveModel"))->isEnabled());
    f->learn(QStringLiteral("ab"));
    QVERIFY(f->action(QStringLiteral("mnuSaveModel"))->isEnabled());
    // Forgetting the sources must turn the command off again, not just leave it off at the start.
    f->w->InitSource();
    QVERIFY(!f->action(QStringLiteral("mnuSaveModel"))->isEnabled());
}

// A second window opens the file: the statistics line, the source list, its
// tooltip, the enabled commands, the settings and the generated text are as
// in the window that learned the sources.
void tst_ModelCommands::savedModelOpensAsLearned()
{
    const QString path = saveTwoSources();
    QVERIFY(f->platform.messages.isEmpty());
    // The first dialog has no earlier choice to offer, so it starts with an empty name.
    QCOMPARE(f->platform.saveModelDialogNames, QStringList{QString()});
    QVERIFY(looksLikeModelFile(path));

    MainWindowFixture other;
    other.platform.openModelResults.enqueue(path);
    other.action(QStringLiteral("mnuOpenModel"))->trigger();
    QVERIFY(other.platform.messages.isEmpty());
    QCOMPARE(other.platform.openModelDialogNames, QStringList{QString()});
    QCOMPARE(other.entries(), f->entries());
    QCOMPARE(other.entries().value(2), QStringLiteral(" 2. <ｸﾘｯﾌﾟﾎﾞｰﾄﾞから>"));
    QCOMPARE(other.control<QLabel>(QStringLiteral("lblInfo"))->text(), f->control<QLabel>(QStringLiteral("lblInfo"))->text());
    QCOMPARE(other.list()->toolTip(), f->w->model().gStringList());
    QCOMPARE(namesWithState(*other.w, kSourceCommands, true), kSourceCommands);
    // Equal text from equal random numbers shows that the learned contents match, which the list
    // and the statistics line alone could not.
    QCOMPARE(generated(other), generated(*f));

    QString shownLimits;
    other.platform.answers.enqueue(Platform::Answer::Ok);
    // The script runs while the options dialog is open, the one time its boxes can be read.
    other.platform.dialogScripts.enqueue([&](QDialog &dialog) {
        shownLimits = dialog.findChild<QComboBox *>(QStringLiteral("cboString"))->currentText() + QLatin1Char('/')
                      + dialog.findChild<QComboBox *>(QStringLiteral("cboStatue"))->currentText();
    });
    other.button(QStringLiteral("cmdOption"))->click();
    // The limits appear padded to four characters, the 300 in cboString and the 500 in cboStatue.
    QCOMPARE(shownLimits, QStringLiteral(" 300/ 500"));
    QCOMPARE(other.w->model().gDim, 3);

    // The next dialog of model files starts with the name last chosen.
    other.platform.openModelResults.enqueue(std::nullopt);
    other.action(QStringLiteral("mnuOpenModel"))->trigger();
    QCOMPARE(other.platform.openModelDialogNames.value(1), path);
}

// The question comes after the file was chosen and read, only when it can
// replace what is learned: a cancelled dialog, a refused file and the
// answer No leave the model and the list as they were.
void tst_ModelCommands::openingAsksWhenSomethingIsLearned_data()
{
    QTest::addColumn<bool>("learned");
    QTest::addColumn<QString>("file"); // "model", "damaged", or "none" (the dialog cancelled)
    QTest::addColumn<bool>("dropped"); // dropped on the list, not chosen in the dialog
    QTest::addColumn<bool>("yes");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("opened");
    QTest::newRow("nothing_learned_asks_nothing") << false << "model" << false << true << false << true;
    QTest::newRow("learned_yes_opens") << true << "model" << false << true << true << true;
    QTest::newRow("learned_no_changes_nothing") << true << "model" << false << false << true << false;
    QTest::newRow("learned_cancelled_asks_nothing") << true << "none" << false << true << false << false;
    QTest::newRow("learned_damaged_asks_nothing") << true << "damaged" << false << true << false << false;
    QTest::newRow("nothing_learned_damaged") << false << "damaged" << false << true << false << false;
    QTest::newRow("dropped_yes_opens") << true << "model" << true << true << true << true;
    QTest::newRow("dropped_no_changes_nothing") << true << "model" << true << false << true << false;
    QTest::newRow("dropped_damaged_asks_nothing") << true << "damaged" << true << true << false << false;
}

void tst_ModelCommands::openingAsksWhenSomethingIsLearned()
{
    QFETCH(bool, learned);
    QFETCH(QString, file);
    QFETCH(bool, dropped);
    QFETCH(bool, yes);
    QFETCH(bool, asked);
    QFETCH(bool, opened);
    QString path = saveTwoSources();
    const QStringList saved = f->entries();
    if (file == QLatin1String("damaged")) {
        QFile whole(path);
        QVERIFY(whole.open(QIODevice::ReadOnly));
        path = f->files.write(QStringLiteral("damaged.tbm"), whole.readAll().chopped(7));
    }
    f->w->InitSource();
    if (learned)
        f->learn(QStringLiteral("xyz"));
    const QStringList before = f->entries();
    const QString info = f->control<QLabel>(QStringLiteral("lblInfo"))->text();
    f->platform.messages.clear();
    f->platform.answers.enqueue(yes ? Platform::Answer::Yes : Platform::Answer::No);
    if (dropped) {
        auto *list = qobject_cast<SourceListBox *>(f->list());
        QVERIFY(list);
        Q_EMIT list->sourcesDropped(DroppedSources{QString(), {path}});
    } else {
        f->platform.openModelResults.enqueue(file == QLatin1String("none") ? std::nullopt : std::optional(path));
        f->action(QStringLiteral("mnuOpenModel"))->trigger();
        QCOMPARE(f->platform.openModelDialogNames.size(), 1);
    }

    // A damaged file is refused in one message, whatever its fault.
    const bool damaged = file == QLatin1String("damaged");
    QCOMPARE(f->platform.messages.size(), (asked ? 1 : 0) + (damaged ? 1 : 0));
    if (damaged) {
        QVERIFY(f->platform.messageTexts().last().startsWith(Messages::kModelOpenFailed + QStringLiteral("\r\n") + path
                                                              + QStringLiteral("\r\n")));
        QCOMPARE(f->platform.messages.last().icon, Platform::Icon::Stop);
    }
    if (asked) {
        QCOMPARE(f->platform.messageTexts().first(), kInitQuestion);
        QCOMPARE(f->platform.messages.first().icon, Platform::Icon::Question);
        QCOMPARE(f->platform.messages.first().buttons, Platform::Buttons::YesNo);
        QCOMPARE(f->platform.messages.first().defaultAnswer, Platform::Answer::Yes);
    }
    QCOMPARE(f->entries(), opened ? saved : before);
    if (!opened)
        QCOMPARE(f->control<QLabel>(QStringLiteral("lblInfo"))->text(), info);
}

void tst_ModelCommands::refusedFileChangesNothing_data()
{
    QTest::addColumn<QByteArray>("content"); // null: no file
    QTest::addColumn<QString>("fault");      // empty: the system's, ending as a sentence
    QTest::newRow("not_ours") << QByteArray("not a model") << Messages::kModelNotOurs;
    QTest::newRow("missing") << QByteArray() << QString();
    // A model of no source would only put nothing learned in place of what is.
    FileFields noSource;
    noSource.readCount = 0;
    noSource.entries.clear();
    noSource.kept.clear();
    QTest::newRow("no_source") << noSource.bytes() << Messages::kModelNoSource;
}

void tst_ModelCommands::refusedFileChangesNothing()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, fault);
    f->learn(QStringLiteral("abc"));
    const QString info = f->control<QLabel>(QStringLiteral("lblInfo"))->text();
    const QStringList entries = f->entries();
    const QString path = content.isNull() ? f->files.path(QStringLiteral("missing.tbm"))
                                          : f->files.write(QStringLiteral("text.tbm"), content);
    f->platform.openModelResults.enqueue(path);
    f->action(QStringLiteral("mnuOpenModel"))->trigger();

    // No question: the file cannot replace what is learned.
    const QString head = Messages::kModelOpenFailed + QStringLiteral("\r\n") + path + QStringLiteral("\r\n");
    QCOMPARE(f->platform.messages.size(), 1);
    const QString shown = f->platform.messageTexts().value(0);
    if (fault.isEmpty()) {
        QVERIFY2(shown.startsWith(head) && shown.size() > head.size() + 1, qPrintable(shown));
        // Every line of the message ends as a sentence, the system's cause too.
        QVERIFY2(shown.endsWith(QStringLiteral("。")) && !shown.endsWith(QStringLiteral("。。")), qPrintable(shown));
    } else {
        QCOMPARE(shown, head + fault);
    }
    QCOMPARE(f->platform.messages.value(0).icon, Platform::Icon::Stop);
    QCOMPARE(f->control<QLabel>(QStringLiteral("lblInfo"))->text(), info);
    QCOMPARE(f->entries(), entries);
    QVERIFY(f->list()->isEnabled());
    QCOMPARE(namesWithState(*f->w, kSourceCommands, true), kSourceCommands);
}

void tst_ModelCommands::saveThatFailsIsReported()
{
    f->learn(QStringLiteral("abc"));
    // The folders of this path are never made, so the file cannot be created.
    const QString path = f->files.path(QStringLiteral("no/such/folder/m.tbm"));
    f->platform.saveModelResults.enqueue(path);
    f->action(QStringLiteral("mnuSaveModel"))->trigger();
    QCOMPARE(f->platform.messages.size(), 1);
    // The reason after the path is left open; only the heading and the path are fixed.
    QVERIFY(f->platform.messageTexts().first().startsWith(Messages::kModelSaveFailed + QStringLiteral("\r\n") + path
                                                           + QStringLiteral("\r\n")));
    QVERIFY(f->list()->isEnabled());

    // Cancelling the dialog does nothing.
    f->action(QStringLiteral("mnuSaveModel"))->trigger();
    QCOMPARE(f->platform.messages.size(), 1);
}

// Saving and opening a large model lock the window and show the progress
// dialog while they work.
void tst_ModelCommands::largeModelLocksTheWindow()
{
    f->w->model().setOrderAndLimits(2, 32767, 32767);
    f->w->InitSource();
    // A fixed seed gives the same text, and so the same model, in each run of the test.
    QRandomGenerator rng(5);
    QString text;
    // Each 90th character is a line break, at i = 89, 179 and so on, which gives 1333 lines of 89
    // characters and a shorter rest.
    for (int i = 0; i < 120000; ++i)
        text += i % 90 == 89 ? QChar(u'\n') : QChar(u'あ' + rng.bounded(80));
    f->learn(text);
    QList<bool> locked;
    // Set after learning, so the list holds only the points of saving and opening. An entry is
    // true when the source list is off and the wait dialog exists and is visible.
    f->w->setProgressHook([&] {
        auto *wait = f->w->findChild<frmWait *>();
        locked << (!f->list()->isEnabled() && wait && wait->isVisible());
    });
    const QString path = f->files.path(QStringLiteral("large.tbm"));
    f->platform.saveModelResults.enqueue(path);
    f->action(QStringLiteral("mnuSaveModel"))->trigger();
    // An empty list would pass the next check too, so at least one progress point is required.
    QVERIFY(!locked.isEmpty());
    QVERIFY(!locked.contains(false));
    // Opening has to add entries beyond this count, or its lock would not have been looked at.
    const qsizetype whileSaving = locked.size();

    f->platform.answers.enqueue(Platform::Answer::Yes);
    f->platform.openModelResults.enqueue(path);
    f->action(QStringLiteral("mnuOpenModel"))->trigger();
    QVERIFY(locked.size() > whileSaving);
    QVERIFY(!locked.contains(false));
    QVERIFY(f->list()->isEnabled());
    QVERIFY(!f->w->isBusy());
    // The question is the one message, so both saving and opening went through without a failure.
    QCOMPARE(f->platform.messageTexts(), QStringList{kInitQuestion});
}

// Stopping the reading of a model file asks nothing and changes nothing.
void tst_ModelCommands::stoppedOpeningAsksNothing()
{
    f->w->model().setOrderAndLimits(2, 32767, 32767);
    f->w->InitSource();
    QRandomGenerator rng(7);
    QString text;
    for (int i = 0; i < 120000; ++i)
        text += i % 90 == 89 ? QChar(u'\n') : QChar(u'あ' + rng.bounded(80));
    f->learn(text);
    const QString path = f->files.path(QStringLiteral("large.tbm"));
    f->platform.saveModelResults.enqueue(path);
    f->action(QStringLiteral("mnuSaveModel"))->trigger();
    f->w->InitSource();
    f->learn(QStringLiteral("xyz"));
    const QStringList before = f->entries();
    int points = 0;
    f->w->setProgressHook([&] {
        if (++points == 1)
            QTest::mouseClick(f->w->findChild<frmWait *>()->findChild<QPushButton *>("cmdCancel"), Qt::LeftButton);
    });
    f->platform.openModelResults.enqueue(path);
    f->action(QStringLiteral("mnuOpenModel"))->trigger();
    QVERIFY(points > 0);
    QCOMPARE(f->platform.messageTexts(), QStringList());
    QCOMPARE(f->entries(), before);
    QVERIFY(f->list()->isEnabled());
}

// On the command line and in a drop, a model file is opened, not learned;
// the sources after it are learned into it and numbered after its own.
void tst_ModelCommands::givenModelFilesAreOpened()
{
    const QString path = saveTwoSources();
    const QStringList saved = f->entries();

    MainWindowFixture started;
    const QString text = started.source(QStringLiteral("after.txt"), QStringLiteral("なし"));
    started.w->LoadCommandLine({path, text});
    // The first four entries are those of the model; the text file adds its own at index 4 with
    // number 3, after the model's two sources.
    QCOMPARE(started.entries().mid(0, 4), saved);
    QCOMPARE(started.entries().value(4), QStringLiteral(" 3. ") + text);
    QCOMPARE(started.w->model().gDim, 3);
    QVERIFY(started.platform.messages.isEmpty());

    // Dropped after something was learned, it asks first.
    started.platform.answers.enqueue(Platform::Answer::Yes);
    auto *list = qobject_cast<SourceListBox *>(started.list());
    QVERIFY(list);
    // The signal is emitted directly in place of a real drop, with an empty text and the model
    // file as the one path.
    Q_EMIT list->sourcesDropped(DroppedSources{QString(), {path}});
    QCOMPARE(started.platform.messageTexts(), QStringList{kInitQuestion});
    // The opened model replaces what was there, so the entry of after.txt is gone again.
    QCOMPARE(started.entries(), saved);
}

QTEST_MAIN(tst_ModelCommands)
#include "tst_modelcommands.moc"
