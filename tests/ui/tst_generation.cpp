// The run command, the generated-text pane and the save command of the main window.
#include "mainwindowfixture.h"

#include "common/messages.h"

#include <QFileInfo>

// Every test drives the real window through the fixture: it queues the answers that dialogs and
// messages will need, types a length or fills the pane, clicks a button and then compares the
// pane, the saved file and the messages the fixture's platform recorded. The answers have to be
// queued before the click, because the whole command, dialogs included, runs inside click().
class tst_Generation : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void lengthRange_data();
    void lengthRange();
    void lengthFromTextAndList_data();
    void lengthFromTextAndList();
    void percentValues_data();
    void percentValues();
    void cancelAfterStep41Gives81Steps();
    void failureReportOrder1EmptySource();
    void lineBreaksOnAndOffWalkAlike();
    void twoRunsAppended();
    void commandStatesDuringAndAfterRun();
    void savedLineBreakIsCrLf();
    void saveCancelWritesNothing();
    void failedSaveLeavesFileUntouched_data();
    void failedSaveLeavesFileUntouched();
    void unrepresentableCharacterQuestion_data();
    void unrepresentableCharacterQuestion();
    void utf8SaveRoundTrip_data();
    void utf8SaveRoundTrip();
    void utf8SaveFailureIsReported();

private:
    // Returns when the run is over, so callers compare the pane straight afterwards. A progress
    // hook or random source has to be set before this call.
    void run(const QString &length)
    {
        f->lengthBox()->setEditText(length);
        f->button("cmdRun")->click();
    }
    // A source whose walk repeats one character: with the last column drawn
    // every step writes 'a'.
    void learnRepeatingA()
    {
        // One character for each step makes the size of the pane a count of the steps, which the
        // length, cancel and append tests rely on.
        f->learn(QStringLiteral("aaaaaaaaaa"));
        f->w->setRandomSource(std::make_unique<ConstantRandom>(0.999f));
    }

    // Made anew for each test, so no text, learned source or queued answer passes from one data
    // row to the next.
    std::unique_ptr<MainWindowFixture> f;
};

void tst_Generation::init()
{
    f = std::make_unique<MainWindowFixture>();
}

void tst_Generation::cleanup()
{
    // The window has to be destroyed first, otherwise the check below would find it still visible.
    f.reset();
    verifyNoWindowLeftVisible();
}

void tst_Generation::lengthRange_data()
{
    QTest::addColumn<QString>("length");
    QTest::addColumn<bool>("runs");
    // The rows sit on both sides of each limit: 0 and 32001 are refused, 1 and 32000 run. Letters
    // give no number and are refused with the same message.
    QTest::newRow("0_warns") << "0" << false;
    QTest::newRow("1_runs") << "1" << true;
    QTest::newRow("32000_runs") << "32000" << true;
    QTest::newRow("32001_warns") << "32001" << false;
    QTest::newRow("letters_warn") << "abc" << false;
}

void tst_Generation::lengthRange()
{
    QFETCH(QString, length);
    QFETCH(bool, runs);

    learnRepeatingA();
    bool waitShown = false;
    // The hook is called from the progress points of a run, so the flag stays false when the
    // length is refused before the run starts.
    f->w->setProgressHook([&] { waitShown = true; });
    run(length);
    // A refused length leaves the pane empty, so 32001 expects 0 characters here, not 32001.
    QCOMPARE(f->pane()->toPlainText().size(), runs ? length.toInt() : 0);
    QCOMPARE(waitShown, runs);
    if (runs) {
        QVERIFY(f->platform.messages.isEmpty());
    } else {
        QCOMPARE(f->platform.messageTexts(),
                 QStringList{QStringLiteral("作成する文字数は　1~32000　の範囲で指定して下さい。")});
        QCOMPARE(f->platform.messages.at(0).icon, Platform::Icon::Exclamation);
        // The refusal comes before the window is locked, unlike the failure report of a run that
        // has already started.
        QVERIFY(!f->platform.moments.at(0).locked);
    }
}

void tst_Generation::lengthFromTextAndList_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("length");
    // The number at the start counts and the letters after it are ignored.
    QTest::newRow("1000abc") << "1000abc" << 1000;
    // A half goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Plain rounding up would give
    // 3 for the first.
    QTest::newRow("2.5_to_even") << "2.5" << 2;
    QTest::newRow("3.5_to_even") << "3.5" << 4;
    QTest::newRow("1_000_blank_skipped") << "1 000" << 1000;
    QTest::newRow("empty") << "" << 0;
}

void tst_Generation::lengthFromTextAndList()
{
    QFETCH(QString, text);
    QFETCH(int, length);

    QComboBox *box = f->lengthBox();
    box->setEditText(text);
    QCOMPARE(f->w->makeLen(), length);

    // Choosing from the list sets the length at once.
    box->setCurrentIndex(-1);
    QCOMPARE(box->itemText(6), QStringLiteral("10000"));
    // Qt does not emit textActivated when the index is set from code, so the signal that a user's
    // choice would send is emitted by hand below.
    box->setCurrentIndex(6);
    Q_EMIT box->textActivated(box->itemText(6));
    QCOMPARE(f->w->makeLen(), 10000);
}

void tst_Generation::percentValues_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<QList<int>>("expected");   // for 1000 and 32000: count and last value only

    // The percent is shown after steps 1, 41, 81 and so on, as an even number. Of 300 steps, step
    // 41 is 13.7 percent and shows 14, step 81 is exactly 27 percent and shows 28, and the last
    // point, step 281, is 93.7 percent and shows 94.
    QTest::newRow("300") << 300 << QList<int>{0, 14, 28, 40, 54, 68, 80, 94};
    // Points 40 steps apart from 1 to 961 make 960 / 40 + 1 = 25 values; 961 of 1000 is 96.1
    // percent and shows 96.
    QTest::newRow("1000_last_96_at_step_961") << 1000 << QList<int>{25, 96};
    QTest::newRow("32000_last_100_at_step_31961") << 32000 << QList<int>{800, 100};
    QTest::newRow("1_gives_100") << 1 << QList<int>{100};
}

void tst_Generation::percentValues()
{
    QFETCH(int, length);
    QFETCH(QList<int>, expected);

    learnRepeatingA();
    QList<int> shown;
    f->w->setProgressHook([&] {
        const QString text = f->w->findChild<frmWait *>()->findChild<QLabel *>("lblPercent")->text();
        // The dialog still holds its starting text at the point before step 1, which is no
        // computed value and is left out.
        if (text != QLatin1String("000%")) {
            QVERIFY2(text.startsWith(QLatin1Char(' ')) && text.endsWith(QLatin1String(" %")), qPrintable(text));
            // Drops the leading blank and the closing " %": " 14 %" has 5 characters, so 2 are
            // taken from position 1, giving 14.
            shown.append(text.mid(1, text.size() - 3).toInt());
        }
    });
    run(QString::number(length));
    // The short runs compare each value. The long ones are reduced to the count and the last
    // value, such as 25 and 96 for 1000 steps.
    if (length == 300 || length == 1)
        QCOMPARE(shown, expected);
    else
        QCOMPARE((QList<int>{int(shown.size()), shown.value(shown.size() - 1)}), expected);
}

void tst_Generation::cancelAfterStep41Gives81Steps()
{
    learnRepeatingA();
    // Counts the calls of the hook, so that the click falls on a known step.
    int points = 0;
    f->w->setProgressHook([&] {
        // 1: before step 1; 2: after step 1; 3: after step 41.
        if (++points == 3)
            QTest::mouseClick(f->w->findChild<frmWait *>()->findChild<QPushButton *>("cmdCancel"), Qt::LeftButton);
    });
    run(QStringLiteral("1000"));
    // The click after step 41 takes effect at the next progress point, 40 steps later, so 41 + 40
    // = 81 characters were made. They are kept in the pane, not thrown away.
    QCOMPARE(f->pane()->toPlainText(), QString(81, QLatin1Char('a')));
    // Cancelling is the user's own choice and brings up no message; the wait dialog is gone and
    // the window is unlocked again.
    QVERIFY(f->platform.messages.isEmpty());
    QVERIFY(!f->w->findChild<frmWait *>());
    QVERIFY(f->list()->isEnabled());
}

void tst_Generation::failureReportOrder1EmptySource()
{
    frmMain &w = *f->w;
    // Only the order changes; both limits are passed back as they are. With order 1 and an empty
    // source the run fails, whereas order 2 draws line breaks, as savedLineBreakIsCrLf() shows.
    w.model().setOrderAndLimits(1, w.model().gStatueMax, w.model().gStringMax);
    w.InitSource();
    f->learn(QString());
    // Text that was there before the run, to show that a failed run neither clears nor extends it.
    f->pane()->setPlainText(QStringLiteral("before"));
    run(QStringLiteral("10"));

    // The character in the report is blank with code 0 and the state after the last colon is
    // empty.
    const QString report = QStringLiteral(
        "申し訳ありません。文章作成時にエラーが発生してしまいました。\n"
        "文章作成を中止します。\n"
        "\n"
        "ｴﾗｰﾒｯｾｰｼﾞ : ") + Messages::kSubscriptOutOfRange + QStringLiteral("\n"
        "ｴﾗｰ発生時文字 :  [AsciiCode 0]\n"
        "ｴﾗｰ発生時状態 : ");
    QCOMPARE(f->platform.messageTexts(), QStringList{report});
    QCOMPARE(f->platform.messages.at(0).icon, Platform::Icon::Information);
    // The report appears while the window is still locked and the wait dialog still visible. Both
    // are undone only after it is answered, which the last lines of the test check.
    QVERIFY(f->platform.moments.at(0).locked);
    QVERIFY(f->platform.moments.at(0).waitVisible);
    QCOMPARE(f->pane()->toPlainText(), QStringLiteral("before"));
    QVERIFY(f->list()->isEnabled());
    QVERIFY(!w.findChild<frmWait *>());
}

void tst_Generation::lineBreaksOnAndOffWalkAlike()
{
    frmMain &w = *f->w;
    f->learn(QStringLiteral("あいう\nいうえ\nうえお\n"));
    // Both runs need the same numbers, so an equal seed is set before each; going on with the
    // first source would give the second run other draws.
    w.setRandomSource(std::make_unique<SeededRandom>(7));
    run(QStringLiteral("500"));
    const QString withBreaks = w.paneText();
    // Without a break in the first text the comparison at the end would prove nothing about
    // leaving breaks out.
    QVERIFY(withBreaks.contains(QStringLiteral("\r\n")));

    // Runs append to the pane, so the first text has to go before the second is made.
    f->button("cmdClear")->click();
    f->control<QCheckBox>("chkNoneRet")->setChecked(true);
    w.setRandomSource(std::make_unique<SeededRandom>(7));
    run(QStringLiteral("500"));
    const QString withoutBreaks = w.paneText();
    QVERIFY(!withoutBreaks.contains(QLatin1Char('\n')));
    // The option drops breaks from the output but they still use up their steps, so the second
    // text is shorter than the first by exactly its breaks. The copy is needed because remove()
    // changes the string it is called on.
    QCOMPARE(withoutBreaks, QString(withBreaks).remove(QStringLiteral("\r\n")));
}

void tst_Generation::twoRunsAppended()
{
    learnRepeatingA();
    f->pane()->setPlainText(QStringLiteral("x\ny"));
    run(QStringLiteral("3"));
    run(QStringLiteral("2"));
    // Three and two characters follow the text already there without a separator, and paneText()
    // gives the pane's "\n" as "\r\n".
    QCOMPARE(f->w->paneText(), QStringLiteral("x\r\nyaaaaa"));
}

void tst_Generation::commandStatesDuringAndAfterRun()
{
    frmMain &w = *f->w;
    learnRepeatingA();
    QStringList onWhileLocked;
    QList<bool> toolbarTextButtons;
    w.setProgressHook([&] {
        for (const QString &name : kSourceCommands + kTextCommands) {
            // Toolbar buttons are skipped because the lock turns off the toolbar as a whole and
            // leaves the buttons' own state alone. They are looked at separately below.
            if (!name.startsWith(QLatin1String("tbrMainButton")) && isOn(w, name))
                onWhileLocked.append(name);
        }
        toolbarTextButtons.append(f->action("tbrMainButton1")->isEnabled());
        toolbarTextButtons.append(f->control<QToolBar>("tbrMain")->isEnabled());
    });
    run(QStringLiteral("100"));
    QCOMPARE(onWhileLocked, QStringList());
    // Shows that the hook was called at all; two empty lists would otherwise pass both checks.
    QVERIFY(!toolbarTextButtons.isEmpty());
    QVERIFY(!toolbarTextButtons.contains(true));   // button 1 kept off, toolbar off
    // The text arrived: every text command is on.
    QCOMPARE(namesWithState(w, kSourceCommands + kTextCommands, false), QStringList());
}

void tst_Generation::savedLineBreakIsCrLf()
{
    // Order 2 with only an empty source: every step draws a line break.
    f->learn(QString());
    run(QStringLiteral("2"));
    // The typed characters have to come after the two generated breaks, wherever the run left the
    // cursor.
    f->pane()->moveCursor(QTextCursor::End);
    f->pane()->insertPlainText(QStringLiteral("あa"));
    const QString path = f->files.path(QStringLiteral("saved.txt"));
    f->platform.saveResults.enqueue(path);
    f->button("cmdSave")->click();
    // Two steps give two breaks, and the kana is written as its two Shift-JIS bytes. The literal
    // is split before "a" because a is a hex digit and would be read as part of the escape.
    QCOMPARE(f->files.read(QStringLiteral("saved.txt")), QByteArray("\r\n\r\n\x82\xa0" "a"));
    QVERIFY(f->platform.messages.isEmpty());
}

void tst_Generation::saveCancelWritesNothing()
{
    f->platform.openResults.enqueue(f->source(QStringLiteral("chosen.txt"), QStringLiteral("ab")));
    f->button("cmdRead")->click();
    f->pane()->setPlainText(QStringLiteral("text"));
    // No save result is queued, which stands for a cancelled dialog.
    f->button("cmdSave")->click();
    // The save dialog starts with an empty name, not the one chosen to read.
    QCOMPARE(f->platform.saveDialogNames, QStringList{QString()});
    QVERIFY(f->platform.messages.isEmpty());
    QCOMPARE(QDir(f->files.path(QString())).entryList(QDir::Files), QStringList{"chosen.txt"});
}

void tst_Generation::failedSaveLeavesFileUntouched_data()
{
    QTest::addColumn<QString>("target");
    QTest::newRow("folder_in_place_of_file") << "folder";
    QTest::newRow("folder_missing") << "missing/saved.txt";
    // The target exists, but no temporary file can be made beside it: its
    // name is as long as a name can be.
    QTest::newRow("existing_file_no_room_for_temporary") << QString(255, QLatin1Char('n'));
    QTest::newRow("device_full") << "/dev/full";
}

void tst_Generation::failedSaveLeavesFileUntouched()
{
    QFETCH(QString, target);

    // A target that begins with a slash is used as it is; the others are placed in the fixture's
    // folder.
    const QString path = target.startsWith(QLatin1Char('/')) ? target : f->files.path(target);
    if (target == QLatin1String("folder"))
        QDir().mkpath(path);
    // Of the targets only the long name begins with n, so this picks out the row whose file must
    // exist with known content beforehand.
    const bool existing = target.startsWith(QLatin1Char('n'));
    if (existing)
        f->files.write(target, "old");
    f->pane()->setPlainText(QStringLiteral("new text"));
    f->platform.saveResults.enqueue(path);
    f->button("cmdSave")->click();

    QCOMPARE(f->platform.messages.size(), 1);
    QCOMPARE(f->platform.messages.at(0).icon, Platform::Icon::Stop);
    // Only the start is compared, since the text after the path depends on the cause of the
    // failure.
    QVERIFY(f->platform.messages.at(0).text.startsWith(QStringLiteral("文章を保存できませんでした。\r\n") + path));
    if (existing)
        QCOMPARE(f->files.read(target), QByteArray("old"));
    // Replacing the target by renaming a finished file over it would leave an ordinary file where
    // the device was.
    if (target == QLatin1String("/dev/full"))
        QVERIFY(!QFileInfo(path).isFile());   // still the device
    QCOMPARE(f->pane()->toPlainText(), QStringLiteral("new text"));
}

void tst_Generation::unrepresentableCharacterQuestion_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QByteArray>("written");   // empty: nothing written
    QTest::newRow("cancel_writes_nothing") << int(Platform::Answer::Cancel) << QByteArray();
    // The accented letter has no code in the Japanese text format, so the last character becomes a
    // question mark and the file has 4 bytes.
    QTest::newRow("ok_writes_question_mark") << int(Platform::Answer::Ok) << QByteArray("caf?");
}

void tst_Generation::unrepresentableCharacterQuestion()
{
    QFETCH(int, answer);
    QFETCH(QByteArray, written);

    f->pane()->setPlainText(QStringLiteral("café"));
    f->platform.saveResults.enqueue(f->files.path(QStringLiteral("saved.txt")));
    f->platform.answers.enqueue(Platform::Answer(answer));
    f->button("cmdSave")->click();
    QCOMPARE(f->platform.messages.size(), 1);
    QCOMPARE(f->platform.messages.at(0).buttons, Platform::Buttons::OkCancel);
    // It tells the user about the entry that keeps every character.
    QVERIFY(f->platform.messages.at(0).text.contains(QStringLiteral("「UTF-8 ﾃｷｽﾄ ﾌｧｲﾙ (*.txt)」")));
    // An empty array can mean "no file" here because neither row expects an empty file.
    QCOMPARE(QFileInfo::exists(f->files.path(QStringLiteral("saved.txt"))), !written.isEmpty());
    if (!written.isEmpty())
        QCOMPARE(f->files.read(QStringLiteral("saved.txt")), written);
}

void tst_Generation::utf8SaveRoundTrip_data()
{
    // The first half of a surrogate pair. Alone it is no character, and UTF-8 has no form for it.
    const QChar highHalf(0xD83D);
    QTest::addColumn<QString>("pane");
    QTest::addColumn<int>("answer");          // to the warning, when one is shown
    QTest::addColumn<bool>("warned");
    QTest::addColumn<QByteArray>("written");  // empty: nothing written
    QTest::newRow("accent_hangul_emoji_kana_no_warning")
        << QStringLiteral("café\n한😀あ") << int(Platform::Answer::Ok) << false
        << QByteArray("caf\xc3\xa9\r\n\xed\x95\x9c\xf0\x9f\x98\x80\xe3\x81\x82");
    // An empty pane still makes a file, of 0 bytes, so this row and the cancelled one expect the
    // same bytes but differ in whether the file exists.
    QTest::newRow("empty_pane_empty_file") << QString() << int(Platform::Answer::Ok) << false << QByteArray();
    // The lone half is written as U+FFFD, the bytes ef bf bd. The literal is split because b is a
    // hex digit too.
    QTest::newRow("half_a_pair_ok_writes_replacement")
        << QStringLiteral("a") + highHalf + QStringLiteral("b") << int(Platform::Answer::Ok) << true
        << QByteArray("a\xef\xbf\xbd" "b");
    QTest::newRow("half_a_pair_cancel_writes_nothing")
        << QStringLiteral("a") + highHalf << int(Platform::Answer::Cancel) << true << QByteArray();
}

void tst_Generation::utf8SaveRoundTrip()
{
    QFETCH(QString, pane);
    QFETCH(int, answer);
    QFETCH(bool, warned);
    QFETCH(QByteArray, written);

    // Any change of the pane enables the save command, also emptying it.
    f->pane()->setPlainText(QStringLiteral("x"));
    f->pane()->setPlainText(pane);
    const QString path = f->files.path(QStringLiteral("saved.txt"));
    f->platform.saveResults.enqueue(path);
    f->platform.saveTypes.enqueue(Platform::SaveType::Utf8Text);
    // Stays unused in the rows without a warning.
    f->platform.answers.enqueue(Platform::Answer(answer));
    f->button("cmdSave")->click();

    QCOMPARE(f->platform.messages.size(), warned ? 1 : 0);
    if (warned) {
        QCOMPARE(f->platform.messages.at(0).icon, Platform::Icon::Exclamation);
        QCOMPARE(f->platform.messages.at(0).buttons, Platform::Buttons::OkCancel);
        QVERIFY(f->platform.messages.at(0).text.contains(QStringLiteral("U+FFFD")));
    }
    // Whether a file is expected follows from the warning and the answer, not from the expected
    // bytes, which are also empty for the saved empty pane.
    const bool saved = !warned || Platform::Answer(answer) == Platform::Answer::Ok;
    QCOMPARE(QFileInfo::exists(path), saved);
    if (!saved)
        return;
    const QByteArray bytes = f->files.read(QStringLiteral("saved.txt"));
    QCOMPARE(bytes, written);
    // The file starts directly with the text, without a byte order mark.
    QVERIFY(!bytes.startsWith("\xef\xbb\xbf"));
    // Read back, it is the pane's text where UTF-8 can hold it.
    if (!warned)
        QCOMPARE(QString::fromUtf8(bytes), f->w->paneText());
}

void tst_Generation::utf8SaveFailureIsReported()
{
    // UTF-8 can hold the accented letter, so no question comes first and the single message is the
    // failure itself.
    f->pane()->setPlainText(QStringLiteral("café"));
    f->platform.saveResults.enqueue(QStringLiteral("/dev/full"));
    f->platform.saveTypes.enqueue(Platform::SaveType::Utf8Text);
    f->button("cmdSave")->click();
    QCOMPARE(f->platform.messages.size(), 1);
    QCOMPARE(f->platform.messages.at(0).icon, Platform::Icon::Stop);
    QVERIFY(f->platform.messages.at(0).text.startsWith(QStringLiteral("文章を保存できませんでした。\r\n/dev/full")));
}

QTEST_MAIN(tst_Generation)
#include "tst_generation.moc"
