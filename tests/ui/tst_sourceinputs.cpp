// The source commands of the main window: the file command, the clipboard
// command, dropping on the source list, the initialise command and the
// settings command's opening.
#include "mainwindowfixture.h"

#include "dialogs/frmoption.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenu>
#include <QFileInfo>
#include <QMimeData>
#include <QStandardPaths>
#include <QUrl>

namespace {

// The label a clipboard source gets in the list. It begins with the dot, so a test puts only the
// number in front: " 1" + kClipEntry has the same shape as the " 1. " + path of a file source.
const QString kClipEntry = QStringLiteral(". <ｸﾘｯﾌﾟﾎﾞｰﾄﾞから>");

// Sets an environment variable for one test and puts it back.
class ScopedEnv {
public:
    // Members are initialised in the order they are declared, and before the body runs, so old_
    // and had_ both see the variable as it was before qputenv. had_ is needed beside old_ because
    // qgetenv gives an empty array for an unset variable and for an empty one alike.
    ScopedEnv(const char *name, const QByteArray &value) : name_(name), old_(qgetenv(name)), had_(qEnvironmentVariableIsSet(name))
    {
        qputenv(name, value);
    }
    // Runs on every way out of the test function, including the early return of a failed QVERIFY
    // or QCOMPARE, so the value does not leak into later tests. A variable that was not set is
    // removed again rather than left empty.
    ~ScopedEnv()
    {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }

private:
    // Only the pointer is kept, and the destructor reads it again, so the name must outlive the
    // object. A string literal does.
    const char *name_;
    QByteArray old_;
    bool had_;
};

// A dragging program: it offers `offered` and proposes `proposed` (the keys
// held during the drag choose it, as an editor's drag of its selection
// proposes Move), and notes what the target told it at the enter, the move
// and the drop (IgnoreAction for a refusal). An editor deletes the dragged
// text when the drop says Move.
struct DragSource {
    Qt::DropActions offered = Qt::CopyAction;
    Qt::DropAction proposed = Qt::CopyAction;
    // Gains one entry per event, as does proposals, so a single dragOnto leaves three in each.
    // Neither list is cleared: use a fresh DragSource when comparing against exactly three.
    QList<Qt::DropAction> told;
    QList<Qt::DropAction> proposals;   // what each event proposed

    // Sends enter, move and drop straight to the target, one after the other, before returning.
    // The later events are sent even if an earlier one was refused, so a target that refuses has
    // to do so three times. The caller keeps ownership of data, to which the events hold only a
    // pointer.
    void dragOnto(QWidget *target, QMimeData &data)
    {
        // The event constructors take no proposed action; Qt works it out from the held keys and
        // the offered actions. Shift gives Move, Alt gives Link and Control gives Copy, provided
        // that action is among those offered.
        const Qt::KeyboardModifiers keys = proposed == Qt::MoveAction   ? Qt::ShiftModifier
                                           : proposed == Qt::LinkAction ? Qt::AltModifier
                                                                        : Qt::ControlModifier;
        auto send = [&](QDropEvent &event) {
            proposals.append(event.proposedAction());
            QCoreApplication::sendEvent(target, &event);
            // Read after sendEvent, when the target has answered. An ignored event still carries a
            // drop action, so the accepted flag decides first and a refusal is noted as
            // IgnoreAction.
            told.append(event.isAccepted() ? event.dropAction() : Qt::IgnoreAction);
        };
        const QPoint at(5, 5);
        QDragEnterEvent enter(at, offered, &data, Qt::LeftButton, keys);
        send(enter);
        QDragMoveEvent move(at, offered, &data, Qt::LeftButton, keys);
        send(move);
        QDropEvent drop(at, offered, &data, Qt::LeftButton, keys);
        send(drop);
    }
};

} // namespace

// Drives the main window through its buttons, menu items and drops, with a fake platform in place
// of real dialogs, message boxes and clipboard. A test first queues the answers or sets the
// clipboard on f->platform, then triggers the command, then compares the list rows, the recorded
// messages and the model. A learned source takes two rows in the list, its numbered name and then
// its text, which is why the tests expect a count of 2 for one source.
class tst_SourceInputs : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void fileCommandRemembersName();
    void fileCommandCancel();
    void clipboardRoundTrip_data();
    void clipboardRoundTrip();
    void emptyClipboard();
    void clipboardFileFallsBackToCache();
    void clipboardFileNowhere();
    void drop_data();
    void drop();
    void droppedTextKeepsWhatCodePage932CannotHold();
    void dropIsTakenAsCopy_data();
    void dropIsTakenAsCopy();
    void aozoraNotationCheckItem();
    void aozoraNotationTookMost_data();
    void aozoraNotationTookMost();
    void initialiseQuestion_data();
    void initialiseQuestion();
    void settingsCommand_data();
    void settingsCommand();

private:
    // Built anew by init() and destroyed by cleanup() around each test function and each data row,
    // so no sources, messages or queued answers carry over.
    std::unique_ptr<MainWindowFixture> f;
};

void tst_SourceInputs::init()
{
    f = std::make_unique<MainWindowFixture>();
}

void tst_SourceInputs::cleanup()
{
    // The fixture goes first, so that its own window is gone when the check for visible windows
    // runs.
    f.reset();
    verifyNoWindowLeftVisible();
}

void tst_SourceInputs::fileCommandRemembersName()
{
    const QString path = f->source(QStringLiteral("one.txt"), QStringLiteral("ab"));
    // Only one result is queued. The first click uses it up, and the second finds the queue empty,
    // which counts as cancelling the dialog.
    f->platform.openResults.enqueue(path);
    f->button("cmdRead")->click();
    QCOMPARE(f->entries().value(0), QStringLiteral(" 1. ") + path);
    QVERIFY(!f->w->model().gClipRead);

    f->button("cmdRead")->click();   // cancelled
    // The name handed to the dialog at each opening: nothing the first time, then the path chosen
    // before.
    QCOMPARE(f->platform.openDialogNames, QStringList({QString(), path}));
    QCOMPARE(f->list()->count(), 2);
}

// With no result queued the dialog is cancelled at once. The window must come out of it usable:
// nothing listed, no message, and the list still enabled.
void tst_SourceInputs::fileCommandCancel()
{
    f->button("cmdRead")->click();
    QCOMPARE(f->platform.openDialogNames.size(), 1);
    QVERIFY(f->platform.messages.isEmpty());
    QCOMPARE(f->list()->count(), 0);
    QVERIFY(!f->w->model().gClipRead);
    QVERIFY(f->list()->isEnabled());
}

void tst_SourceInputs::clipboardRoundTrip_data()
{
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QByteArray>("written");  // the temporary file
    QTest::addColumn<QString>("learnedAs");   // the text the model ends up learning
    QTest::newRow("one_character_no_line_end")
        << QStringLiteral("あ") << QByteArray("\x82\xa0\r\n") << QStringLiteral("あ\r\n");
    // The bare line feed inside the text is left alone; only the end gets the added \r\n.
    QTest::newRow("lines") << QStringLiteral("ab\ncd") << QByteArray("ab\ncd\r\n") << QStringLiteral("ab\ncd\r\n");
    QTest::newRow("kana_and_symbols_stay_code_page_932")
        << QStringLiteral("ｱ①～") << QByteArray("\xb1\x87\x40\x81\x60\r\n") << QStringLiteral("ｱ①～\r\n");
    // One character outside code page 932 moves the whole file to UTF-8 with a byte order mark.
    // The literal is split after \xbf because c, a and f are hexadecimal digits, which the escape
    // would otherwise swallow.
    QTest::newRow("accent_kept_in_utf8_with_bom")
        << QStringLiteral("café") << QByteArray("\xef\xbb\xbf" "caf\xc3\xa9\r\n") << QStringLiteral("café\r\n");
    QTest::newRow("hangul_and_emoji_kept_in_utf8_with_bom")
        << QStringLiteral("한😀あ") << QByteArray("\xef\xbb\xbf\xed\x95\x9c\xf0\x9f\x98\x80\xe3\x81\x82\r\n")
        << QStringLiteral("한😀あ\r\n");
    // Code page 932 writes these with the codes of their full-width forms,
    // which read back as those forms: they too go through in UTF-8.
    QTest::newRow("wave_dash_and_minus_sign_kept_in_utf8_with_bom")
        << QStringLiteral("明日〜明後日は−5℃") << QByteArray("\xef\xbb\xbf") + QStringLiteral("明日〜明後日は−5℃\r\n").toUtf8()
        << QStringLiteral("明日〜明後日は−5℃\r\n");
}

void tst_SourceInputs::clipboardRoundTrip()
{
    QFETCH(QString, clipboard);
    QFETCH(QByteArray, written);
    QFETCH(QString, learnedAs);

    f->platform.clipboard = clipboard;
    f->button("cmdClipBoard")->click();

    const QString temp = QDir(f->platform.folder).filePath(QStringLiteral("cliptmp.txt"));
    QCOMPARE(f->files.read(QStringLiteral("program/cliptmp.txt")), written);
    // The second row shows the text with its line ends taken out, so "ab\ncd\r\n" appears as
    // "abcd".
    QCOMPARE(f->entries(), QStringList({QStringLiteral(" 1") + kClipEntry,
                                        QStringLiteral("　.....") + QString(learnedAs).remove(QLatin1Char('\n')).remove(QLatin1Char('\r'))}));
    QVERIFY(!f->w->model().gClipRead);
    QVERIFY(f->platform.openDialogNames.isEmpty());

    // The same model as from a file holding that text.
    ModelStore direct;
    resetModel(direct);
    // The comparison text is written as UTF-8 and the encoding is named outright, so the expected
    // model does not depend on recognising an encoding.
    LearnSource(direct, f->files.write(QStringLiteral("direct.txt"), learnedAs.toUtf8()), nullptr, SourceEncoding::Utf8);
    const ModelStore &m = f->w->model();
    QCOMPARE(m.gStatueList(), direct.gStatueList());
    QCOMPARE(m.gStringList(), direct.gStringList());
    QCOMPARE(m.gTotal, direct.gTotal);
    // States are numbered from 1, so the loop includes stateCount() itself.
    for (int s = 1; s <= direct.stateCount(); ++s)
        QCOMPARE(m.gStaCount(s), direct.gStaCount(s));
    QVERIFY(QFileInfo::exists(temp));
}

void tst_SourceInputs::emptyClipboard()
{
    f->button("cmdClipBoard")->click();
    QCOMPARE(f->platform.messageTexts(), QStringList{QStringLiteral("ｸﾘｯﾌﾟﾎﾞｰﾄﾞの内容が有効ではありません。")});
    QCOMPARE(f->platform.messages.at(0).icon, Platform::Icon::Stop);
    QCOMPARE(f->list()->count(), 0);
    // Nothing may be written for an empty clipboard, not even an empty temporary file.
    QVERIFY(!QFileInfo::exists(QDir(f->platform.folder).filePath(QStringLiteral("cliptmp.txt"))));
}

void tst_SourceInputs::clipboardFileFallsBackToCache()
{
    // Test mode points QStandardPaths at separate test folders, so the fallback does not write
    // into the user's real cache. The program folder set below does not exist, which forces the
    // fallback.
    QStandardPaths::setTestModeEnabled(true);
    f->platform.folder = f->files.path(QStringLiteral("not/there"));
    f->platform.clipboard = QStringLiteral("xy");
    f->button("cmdClipBoard")->click();
    // Switched off before the first check, because a failed check returns from the function and
    // would leave test mode on for the following tests.
    QStandardPaths::setTestModeEnabled(false);

    QVERIFY(f->platform.messages.isEmpty());
    QCOMPARE(f->entries().value(0), QStringLiteral(" 1") + kClipEntry);
    QCOMPARE(f->w->model().gTotal, 2 + 1);
}

void tst_SourceInputs::clipboardFileNowhere()
{
    // Neither the program folder nor a cache folder below a file can be written.
    const QString file = f->files.write(QStringLiteral("plain"), "x");
    // One regular file stands in for both folders, and nothing can be created below a file
    // whatever rights the user has. The variable counts only while test mode is off, since
    // QStandardPaths ignores it in test mode. The object lives to the end of the function, so the
    // click below still sees it.
    ScopedEnv cache("XDG_CACHE_HOME", file.toLocal8Bit());
    f->platform.folder = file;
    f->platform.clipboard = QStringLiteral("xy");
    f->button("cmdClipBoard")->click();

    QCOMPARE(f->platform.messages.size(), 1);
    QCOMPARE(f->platform.messages.at(0).icon, Platform::Icon::Stop);
    QVERIFY(f->platform.messages.at(0).text.contains(QStringLiteral("一時ファイル")));
    QCOMPARE(f->list()->count(), 0);
    QCOMPARE(f->w->model().gReadCount, 0);
    QVERIFY(!f->w->model().gClipRead);
}

void tst_SourceInputs::drop_data()
{
    QTest::addColumn<bool>("withText");
    QTest::addColumn<bool>("textNamesTheFiles");
    QTest::addColumn<bool>("secondMissing");
    QTest::addColumn<QStringList>("firstEntries");

    QTest::newRow("text_and_three_files") << true << false << false
                                          << QStringList{" 1" + kClipEntry, " 2. f1.txt", " 3. f2.txt", " 4. f3.txt"};
    QTest::newRow("files_only") << false << false << false << QStringList{" 1. f1.txt", " 2. f2.txt", " 3. f3.txt"};
    QTest::newRow("text_naming_the_files_is_not_a_source")
        << true << true << false << QStringList{" 1. f1.txt", " 2. f2.txt", " 3. f3.txt"};
    // Numbers go to the sources that load, not to the files dropped: with f2.txt missing, f3.txt
    // becomes 2.
    QTest::newRow("missing_file_the_rest_load") << false << false << true << QStringList{" 1. f1.txt", " 2. f3.txt"};
}

void tst_SourceInputs::drop()
{
    QFETCH(bool, withText);
    QFETCH(bool, textNamesTheFiles);
    QFETCH(bool, secondMissing);
    QFETCH(QStringList, firstEntries);

    QList<QUrl> urls;
    QStringList names;
    for (int i = 1; i <= 3; ++i) {
        const QString name = QStringLiteral("f%1.txt").arg(i);
        // The missing file gets a path but is never written. The others contain their own name as
        // text.
        const QString path = (secondMissing && i == 2) ? f->files.path(name) : f->source(name, name);
        urls.append(QUrl::fromLocalFile(path));
        names.append(path);
    }
    QMimeData data;
    data.setUrls(urls);
    if (withText)
        data.setText(textNamesTheFiles ? names.join(QLatin1Char('\n')) : QStringLiteral("dropped text"));

    DragSource source;
    source.dragOnto(f->list()->viewport(), data);
    QCOMPARE(source.told, QList<Qt::DropAction>(3, Qt::CopyAction));
    // The drop handler has returned by now with nothing listed; the learning waits for the event
    // loop, which processEvents below runs. Without that call the later checks would find an empty
    // list.
    QCOMPARE(f->list()->count(), 0);   // learning starts once the drop has ended
    QCoreApplication::processEvents();

    QStringList shown;
    // Steps by two to take the name row of each source and skip its text row. The folder is cut
    // out, leaving " 1. f1.txt" to compare.
    for (int i = 0; i < f->list()->count(); i += 2)
        shown.append(f->list()->item(i)->text().replace(f->files.path(QString()) + QLatin1Char('/'), QString()));
    QCOMPARE(shown, firstEntries);
    QCOMPARE(f->platform.messages.size(), secondMissing ? 1 : 0);
    if (withText && !textNamesTheFiles) {
        // Dropped text ends up on the clipboard and is listed as a clipboard source, ahead of the
        // files dropped with it.
        QCOMPARE(f->platform.clipboard, QStringLiteral("dropped text"));
        QVERIFY(f->entries().contains(QStringLiteral("　.....dropped text")));
    }
}

// Dropped text reaches the same temporary file as the clipboard command, so it must follow the
// same rule: ï and 한 do not fit code page 932, and the file turns to UTF-8 with a byte order mark.
void tst_SourceInputs::droppedTextKeepsWhatCodePage932CannotHold()
{
    QMimeData data;
    data.setText(QStringLiteral("naïve 한"));
    DragSource().dragOnto(f->list()->viewport(), data);
    QCoreApplication::processEvents();

    QCOMPARE(f->files.read(QStringLiteral("program/cliptmp.txt")),
             QByteArray("\xef\xbb\xbfna\xc3\xafve \xed\x95\x9c\r\n"));
    QCOMPARE(f->entries(), QStringList({QStringLiteral(" 1") + kClipEntry, QStringLiteral("　.....naïve 한")}));
    QVERIFY(f->platform.messages.isEmpty());
}

// Text dragged from an editor that would delete it on a Move: the list says
// Copy at every step whatever the editor proposes, and refuses a drag that
// cannot be copied, learning nothing from it.
void tst_SourceInputs::dropIsTakenAsCopy_data()
{
    QTest::addColumn<int>("offered");
    QTest::addColumn<int>("proposed");
    QTest::addColumn<bool>("learned");

    QTest::newRow("copy_or_move_move_proposed") << int(Qt::CopyAction | Qt::MoveAction) << int(Qt::MoveAction) << true;
    QTest::newRow("copy_or_move_copy_proposed") << int(Qt::CopyAction | Qt::MoveAction) << int(Qt::CopyAction) << true;
    QTest::newRow("copy_or_link_link_proposed") << int(Qt::CopyAction | Qt::LinkAction) << int(Qt::LinkAction) << true;
    // Copy is not among the offered actions here, so answering Copy is impossible and refusing is
    // the only way to keep the editor's text.
    QTest::newRow("move_only_refused") << int(Qt::MoveAction) << int(Qt::MoveAction) << false;
}

void tst_SourceInputs::dropIsTakenAsCopy()
{
    QFETCH(int, offered);
    QFETCH(int, proposed);
    QFETCH(bool, learned);

    QMimeData data;
    data.setText(QStringLiteral("ten chars!"));
    DragSource source;
    source.offered = Qt::DropActions(offered);
    source.proposed = Qt::DropAction(proposed);
    source.dragOnto(f->list()->viewport(), data);
    QCoreApplication::processEvents();

    // Checks the test's own footing first: if the held keys did not produce the intended proposal,
    // the row would not be testing the case it is named after.
    QCOMPARE(source.proposals, QList<Qt::DropAction>(3, Qt::DropAction(proposed)));
    QCOMPARE(source.told, QList<Qt::DropAction>(3, learned ? Qt::CopyAction : Qt::IgnoreAction));
    QCOMPARE(f->w->model().gReadCount, learned ? 1 : 0);
}

void tst_SourceInputs::aozoraNotationCheckItem()
{
    // The last item of 元文章(U), behind a separator, off at first.
    QMenu *menu = f->control<QMenu>(QStringLiteral("mnuRSourceS"));
    const QList<QAction *> items = menu->actions();
    QAction *item = f->action(QStringLiteral("mnuSourceS8"));
    QCOMPARE(items.last(), item);
    QVERIFY(items.at(items.size() - 2)->isSeparator());
    QCOMPARE(item->text(), QStringLiteral("青空文庫の注記を除く(&N)"));
    QVERIFY(item->isCheckable());
    QVERIFY(!item->isChecked());

    const QString path = f->source(QStringLiteral("aozora.txt"),
                                   QStringLiteral("吾輩《わがはい》は猫である。［＃「猫」に傍点］\n\n底本：「吾輩は猫である」\n"));
    // Each call adds another source and returns the last row, which is the text of the source just
    // dropped. The same file can therefore be read with the item off and then on.
    const auto dropFile = [&] {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        DragSource().dragOnto(f->list()->viewport(), data);
        QCoreApplication::processEvents();
        return f->entries().constLast();
    };
    QCOMPARE(dropFile(), QStringLiteral("　.....吾輩《わがはい》は猫である。［＃「猫」に傍点］底本：「吾輩は猫である」"));

    item->trigger();
    QVERIFY(item->isChecked());
    // With the item on, the reading in 《》, the note in ［＃］ and the colophon from 底本 onwards are
    // all gone from the shown text.
    QCOMPARE(dropFile(), QStringLiteral("　.....吾輩は猫である。"));
    // The window has by now learned the file twice, first whole and then stripped. The expected
    // figures come from a plain model that learns both texts in the same order.
    QCOMPARE(f->w->model().infoText(), [] {
        ModelStore plain;
        resetModel(plain);
        TempFiles files;
        learnText(plain, files, QStringLiteral("吾輩《わがはい》は猫である。［＃「猫」に傍点］\n\n底本：「吾輩は猫である」\n"));
        // The blank line before the colophon goes with it.
        learnText(plain, files, QStringLiteral("吾輩は猫である。\n"));
        return plain.infoText();
    }());

    // Remembered by the next window, and off again once turned off.
    const QString config = f->files.path(QStringLiteral("config"));
    // The first window is still open here, and this one is when the third is made, so the setting
    // has to be stored when the item is toggled rather than when a window closes.
    MainWindowFixture next(config);
    QVERIFY(next.action(QStringLiteral("mnuSourceS8"))->isChecked());
    next.action(QStringLiteral("mnuSourceS8"))->trigger();
    MainWindowFixture third(config);
    QVERIFY(!third.action(QStringLiteral("mnuSourceS8"))->isChecked());
}

void tst_SourceInputs::aozoraNotationTookMost_data()
{
    QTest::addColumn<bool>("itemOn");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("said");
    const QString legend = QStringLiteral(
        "-------------------------------------------------------\n"
        "【テキスト中に現れる記号について】\n《》：ルビ\n"
        "-------------------------------------------------------\n");
    const QString closing = QStringLiteral("このファイルは、インターネットの図書館、青空文庫で作られました。\n");
    // Builds a whole work: title and author, the legend between its two rules, the body, then the
    // colophon and the closing line.
    const auto work = [&](const QString &body) {
        return QStringLiteral("題\n作者\n") + legend + body + QStringLiteral("\n\n底本：「題」\n入力：誰か\n") + closing;
    };
    // In each line the reading takes 6 of 16 characters, line feed included, so well under half of
    // the body is removed.
    const QString longBody = QStringLiteral("　吾輩《わがはい》は猫である。\n").repeated(2000);
    // Everything after a colophon that stands near the start.
    const QString colophonFirst = QStringLiteral("本文。\n底本：「猫」\n") + QStringLiteral("入力：誰か。\n").repeated(3000);
    // Of 21011 characters, only the first line's 4 come before the colophon: 7 for the 底本 line and
    // 3000 times 7 follow. The loss is about 99.98%, and the message must say 99%, not round up to
    // 100%.
    QTest::newRow("loss_said") << true << colophonFirst
                               << QStringLiteral("青空文庫の注記として、この元文章の文字の 99% を除きました。");
    QTest::newRow("loss_unsaid_with_the_item_off") << false << colophonFirst << QString();
    QTest::newRow("long_work_unsaid") << true << work(longBody) << QString();
    // Here legend and colophon outweigh the single line of body, so most of the text is removed as
    // well, yet no message is expected. A high share alone must not trigger it.
    QTest::newRow("short_work_unsaid") << true << work(QStringLiteral("　一行。")) << QString();
    // Three works end to end, so two colophons stand in the middle of the text with further titles
    // and bodies after them.
    QTest::newRow("joined_works_unsaid") << true << work(longBody) + work(longBody) + work(QStringLiteral("　一行。"))
                                         << QString();
}

void tst_SourceInputs::aozoraNotationTookMost()
{
    QFETCH(bool, itemOn);
    QFETCH(QString, text);
    QFETCH(QString, said);
    if (itemOn)
        f->action(QStringLiteral("mnuSourceS8"))->trigger();
    f->learn(text);
    QCOMPARE(f->w->model().gReadCount, 1);
    // Compares the whole list of messages, so a second message fails the test just as a missing
    // one does.
    QCOMPARE(f->platform.messageTexts(), said.isEmpty() ? QStringList() : QStringList{said});
    if (!said.isEmpty())
        QCOMPARE(f->platform.messages.at(0).icon, Platform::Icon::Information);
    // Said once, after the source was listed, over the unlocked window.
    QCOMPARE(f->list()->count(), 2);
    QVERIFY(f->button("cmdRead")->isEnabled());
}

void tst_SourceInputs::initialiseQuestion_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("yes_forgets_sources") << true;
    QTest::newRow("no_changes_nothing") << false;
}

void tst_SourceInputs::initialiseQuestion()
{
    QFETCH(bool, yes);

    f->learn(QStringLiteral("ab"));
    f->pane()->setPlainText(QStringLiteral("kept"));
    const QString info = f->control<QLabel>("lblInfo")->text();
    // Queued before the click, because the question is asked and answered while click() is still
    // running.
    f->platform.answers.enqueue(yes ? Platform::Answer::Yes : Platform::Answer::No);
    f->button("cmdInit")->click();

    QCOMPARE(f->platform.messageTexts(), QStringList{QStringLiteral("読み込んだテキストを初期化します。\r\nよろしいですか？")});
    const FakePlatform::Message &m = f->platform.messages.at(0);
    QCOMPARE(m.icon, Platform::Icon::Question);
    QCOMPARE(m.buttons, Platform::Buttons::YesNo);
    QCOMPARE(m.defaultAnswer, Platform::Answer::Yes);
    QCOMPARE(f->list()->count(), yes ? 0 : 2);
    QCOMPARE(f->w->model().gReadCount, yes ? 0 : 1);
    // Getting the full list back means that every source command is in the expected state: true
    // after No, false after Yes.
    QCOMPARE(namesWithState(*f->w, kSourceCommands, !yes), kSourceCommands);
    // Text in the pane is not a source and must survive either answer.
    QCOMPARE(f->pane()->toPlainText(), QStringLiteral("kept"));
    if (!yes)
        QCOMPARE(f->control<QLabel>("lblInfo")->text(), info);
}

void tst_SourceInputs::settingsCommand_data()
{
    QTest::addColumn<bool>("withSource");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("opened");

    // No question is asked in this row, so the queued answer goes unused.
    QTest::newRow("no_sources_no_question") << false << int(Platform::Answer::Ok) << true;
    QTest::newRow("sources_ok_forgets_then_opens") << true << int(Platform::Answer::Ok) << true;
    QTest::newRow("sources_cancel_changes_nothing") << true << int(Platform::Answer::Cancel) << false;
}

void tst_SourceInputs::settingsCommand()
{
    QFETCH(bool, withSource);
    QFETCH(int, answer);
    QFETCH(bool, opened);

    if (withSource)
        f->learn(QStringLiteral("ab"));
    f->platform.answers.enqueue(Platform::Answer(answer));
    // A list count cannot be -1, so the comparison with 0 further down also proves that the dialog
    // script ran.
    int sourcesWhenOpen = -1;
    // The script captures local variables by reference and runs inside the click below, while they
    // still exist. It must close the dialog itself, or the click would not return.
    f->platform.dialogScripts.enqueue([&](QDialog &dialog) {
        sourcesWhenOpen = f->list()->count();
        dialog.reject();
    });
    f->button("cmdOption")->click();

    if (withSource) {
        QCOMPARE(f->platform.messageTexts(),
                 QStringList{QStringLiteral("設定を行う前に、読み込まれたテキストを初期化します。\rよろしいですか？")});
        QCOMPARE(f->platform.messages.at(0).buttons, Platform::Buttons::OkCancel);
        QCOMPARE(f->platform.messages.at(0).icon, Platform::Icon::Question);
        QCOMPARE(f->platform.messages.at(0).defaultAnswer, Platform::Answer::Ok);
    } else {
        QVERIFY(f->platform.messages.isEmpty());
    }
    QCOMPARE(f->platform.dialogsShown, opened ? QStringList{"frmOption"} : QStringList());
    if (opened)
        QCOMPARE(sourcesWhenOpen, 0);
    // The sources stay forgotten although the dialog was rejected: the answer to the question
    // decides, not how the dialog ends.
    QCOMPARE(f->list()->count(), opened ? 0 : 2);
    QCOMPARE(f->w->model().gReadCount, opened ? 0 : 1);
    QCOMPARE(f->control<QLabel>("lblInfo")->text(), f->w->model().infoText());
}

QTEST_MAIN(tst_SourceInputs)
#include "tst_sourceinputs.moc"
