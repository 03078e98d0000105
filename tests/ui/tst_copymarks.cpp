// The marks of the runs that the pane copied from the sources, and the
// message that reports them, on either model: every case runs on the store
// of the 16-bit limits and on the model without them, with the same
// sources, the same text in the pane and the same marks.
#include "mainwindowfixture.h"

#include "common/filefields.h"
#include "common/messages.h"
#include "shell/copymarks.h"
#include "widgets/windowmodel.h"

#include <QAccessible>
#include <QPalette>
#include <QRegularExpression>

namespace {

// Marks as start and length.
using Marks = QList<QPair<int, int>>;

const QString kFox = QStringLiteral("the quick brown fox jumps over the lazy dog");
const QString kCat = QStringLiteral("吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。");
const QString kTwoLines = QStringLiteral("春の朝、川のほとりを歩いていると、\n小さな舟が流れてきた。");

} // namespace

class tst_CopyMarks : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase_data();
    void init();
    void cleanup();

    void marksWhereTheRunsAre_data();
    void marksWhereTheRunsAre();
    void marksGoWithTheTextOrTheModel_data();
    void marksGoWithTheTextOrTheModel();
    void copiesFollowTheModel_data();
    void copiesFollowTheModel();
    void marksAreReadableInLightAndDark_data();
    void marksAreReadableInLightAndDark();
    void marksGoWithWhatIsTypedNextToThem_data();
    void marksGoWithWhatIsTypedNextToThem();
    void noUndoBringsMarksBack_data();
    void noUndoBringsMarksBack();
    void marksOfAWalkAreTheStores();
    void longCheckShowsProgressAndCancels();
    void checkNotMadeSaysSo();

private:
    static bool wide()
    {
        QFETCH_GLOBAL(bool, wide);
        return wide;
    }
    // Saves the window's model with its source list.
    void saveModel(const QString &path)
    {
        QString error;
        QVERIFY2(f->w->models().save(path, f->entries(), &error, nullptr), qPrintable(error));
    }
    // Chooses 元文章と同じ部分を表示(&D).
    void showCopies() { f->action(QStringLiteral("mnuShowCopies"))->trigger(); }
    // The marks as a screen reader finds them: the runs of the pane's text
    // whose attributes name a background colour, each checked to be the
    // marks' colour.
    Marks marks() const { return marksOf(*f); }
    static Marks marksOf(const MainWindowFixture &window)
    {
        QAccessibleTextInterface *text = QAccessible::queryAccessibleInterface(window.pane())->textInterface();
        const QString colour = CopyMarks::background(window.pane()->palette()).name();
        static const QRegularExpression background(QStringLiteral("background-color:rgb\\((\\d+),(\\d+),(\\d+)\\)"));
        Marks found;
        for (int offset = 0; offset < text->characterCount();) {
            int start = 0;
            int end = 0;
            const QRegularExpressionMatch m = background.match(text->attributes(offset, &start, &end));
            if (m.hasMatch()) {
                // A background of another colour shows as a mark at -1.
                if (QColor(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()).name() != colour)
                    found.append({-1, offset});
                // A mark that goes on over a line end is one mark.
                else if (!found.isEmpty() && found.last().first + found.last().second == start)
                    found.last().second = end - found.last().first;
                else
                    found.append({start, end - start});
            }
            offset = std::max(end, offset + 1);
        }
        return found;
    }
    std::unique_ptr<MainWindowFixture> f;
};

void tst_CopyMarks::initTestCase_data()
{
    QTest::addColumn<bool>("wide");
    QTest::newRow("limited") << false;
    QTest::newRow("wide") << true;
}

void tst_CopyMarks::init()
{
    f = std::make_unique<MainWindowFixture>();
    if (wide()) {
        f->action(QStringLiteral("mnuModelWide"))->trigger();
        QVERIFY(f->w->models().isWide());
    }
    f->learn(kFox);
    f->learn(kCat);
}

// The fixture has to go first, because its window would count as left visible.
void tst_CopyMarks::cleanup()
{
    f.reset();
    verifyNoWindowLeftVisible();
}

void tst_CopyMarks::marksWhereTheRunsAre_data()
{
    QTest::addColumn<QString>("pane"); // as generated, CR LF for a line end
    QTest::addColumn<Marks>("expected");
    QTest::addColumn<QString>("message");

    // "quick brown fox jumps over" (26) after two characters of its own;
    // the run is shown with its blanks as they are.
    QTest::newRow("one_run") << QStringLiteral("xxquick brown fox jumps overyy") << Marks{{2, 26}}
                             << QStringLiteral("元文章と 20 文字以上同じ部分に色を付けました。\r\n\r\n"
                                               "最も長い部分 (26 文字): quick brown fox jumps over\r\n"
                                               "元文章: 1. %1\r\n"
                                               "20 文字以上同じ部分の割合: 86.7%");
    // A line end counts as one character; the run after it is in source 2.
    QTest::newRow("after_a_line_end")
        << QStringLiteral("ab\r\n名前はまだ無い。どこで生れたかとんと見当がつかぬ。") << Marks{{3, 25}}
        << QStringLiteral("元文章と 20 文字以上同じ部分に色を付けました。\r\n\r\n"
                          "最も長い部分 (25 文字): 名前はまだ無い。どこで生れたかとんと見当がつかぬ。\r\n"
                          "元文章: 2. %2\r\n"
                          "20 文字以上同じ部分の割合: 89.3%");
    // The end of the first source and the start of the second are no run.
    QTest::newRow("across_two_sources") << QStringLiteral("over the lazy dog吾輩は猫である。") << Marks{}
                                        << QStringLiteral("元文章と 20 文字以上同じ部分はありません。\r\n\r\n"
                                                          "最も長い部分 (17 文字): over the lazy dog\r\n"
                                                          "元文章: 1. %1");
    QTest::newRow("empty_pane") << QString() << Marks{} << QStringLiteral("元文章と同じ部分はありません。");
}

void tst_CopyMarks::marksWhereTheRunsAre()
{
    QFETCH(QString, pane);
    QFETCH(Marks, expected);
    QFETCH(QString, message);
    f->w->appendToPane(pane);
    const QString saved = f->w->paneText();
    showCopies();
    QCOMPARE(marks(), expected);
    QCOMPARE(f->platform.messages.size(), 1);
    const QStringList entries = f->entries();
    QCOMPARE(f->platform.messages.at(0).text,
             QString(message)
                 .replace(QStringLiteral("%1"), entries.at(0).mid(4))
                 .replace(QStringLiteral("%2"), entries.at(2).mid(4)));
    QCOMPARE(f->platform.messages.at(0).icon, Platform::Icon::Information);
    // The marks are no part of the text.
    QCOMPARE(f->w->paneText(), saved);
}

void tst_CopyMarks::marksGoWithTheTextOrTheModel_data()
{
    // A name that starts with "cmd" is a button to click; the other three are handled by branches
    // of their own.
    QTest::addColumn<QString>("command");
    QTest::newRow("generating") << "cmdRun";
    QTest::newRow("clearing") << "cmdClear";
    QTest::newRow("initialising") << "cmdInit";
    QTest::newRow("learning_another_source") << "learn";
    QTest::newRow("typing") << "type";
    QTest::newRow("opening_a_model") << "open";
}

void tst_CopyMarks::marksGoWithTheTextOrTheModel()
{
    QFETCH(QString, command);
    f->w->appendToPane(QStringLiteral("xxquick brown fox jumps overyy"));
    showCopies();
    QCOMPARE(marks().size(), 1);
    f->platform.answers.enqueue(Platform::Answer::Yes);
    if (command == QLatin1String("learn")) {
        f->learn(QStringLiteral("more"));
    } else if (command == QLatin1String("open")) {
        const QString path = f->files.path(QStringLiteral("model.tbm"));
        saveModel(path);
        f->w->OpenModel(path);
        QCOMPARE(f->list()->count(), 4);
    } else if (command == QLatin1String("type")) {
        QTest::keyClick(f->pane(), Qt::Key_Z);
    } else {
        f->button(command)->click();
    }
    QVERIFY(marks().isEmpty());
}

// The copies shown again after the model changed are those of the model
// as it is now, not of the one they were first found in.
void tst_CopyMarks::copiesFollowTheModel_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<Marks>("before");
    QTest::addColumn<Marks>("after");
    const Marks fox{{2, 26}};
    const Marks leaves{{31, 37}};
    QTest::newRow("learning_another_source") << "learn" << fox << Marks{{2, 26}, {31, 37}};
    QTest::newRow("initialising_then_learning") << "init" << fox << leaves;
    QTest::newRow("opening_a_model") << "open" << Marks{{2, 26}, {31, 37}} << fox;
}

void tst_CopyMarks::copiesFollowTheModel()
{
    QFETCH(QString, change);
    QFETCH(Marks, before);
    QFETCH(Marks, after);
    const QString leaves = QStringLiteral("vivid green leaves over quiet streams");
    const QString modelPath = f->files.path(QStringLiteral("model.tbm"));
    if (change == QLatin1String("open")) {
        saveModel(modelPath);
        f->learn(leaves);
    }
    const QString pane = QStringLiteral("xxquick brown fox jumps overyy|") + leaves;
    f->w->appendToPane(pane);
    showCopies();
    QCOMPARE(marks(), before);
    if (change == QLatin1String("learn")) {
        f->learn(leaves);
    } else if (change == QLatin1String("init")) {
        f->platform.answers.enqueue(Platform::Answer::Yes);
        f->button(QStringLiteral("cmdInit"))->click();
        f->learn(leaves);
    } else {
        // The characters learned come back with the model file.
        f->w->OpenModel(modelPath);
        QCOMPARE(f->list()->count(), 4);
        QCOMPARE(f->w->models().isWide(), wide());
    }
    QCOMPARE(f->w->paneText(), pane);
    showCopies();
    QCOMPARE(marks(), after);
}

void tst_CopyMarks::marksAreReadableInLightAndDark_data()
{
    QTest::addColumn<QColor>("base");
    QTest::addColumn<QColor>("text");
    QTest::addColumn<QColor>("highlight");
    // Lightness runs from 0 to 255. Against black text the mark needs at least 100; against the
    // dark row's text, at 230, it may have at most 130.
    QTest::newRow("light") << QColor(Qt::white) << QColor(Qt::black) << QColor(48, 140, 198);
    QTest::newRow("dark") << QColor(30, 30, 30) << QColor(230, 230, 230) << QColor(42, 130, 218);
}

void tst_CopyMarks::marksAreReadableInLightAndDark()
{
    QFETCH(QColor, base);
    QFETCH(QColor, text);
    QFETCH(QColor, highlight);
    QPalette palette;
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Highlight, highlight);
    const QColor mark = CopyMarks::background(palette);
    // A mark in the base colour would not be seen.
    QVERIFY(mark != base);
    // The text keeps its colour; the mark stays on the base's side of it.
    QVERIFY2(qAbs(mark.lightness() - text.lightness()) >= 100,
             qPrintable(QStringLiteral("%1 against %2").arg(mark.name(), text.name())));
}

// What is typed or inserted beside a mark takes the mark's format at first;
// the change of the text then takes every mark off, that too, and a marked
// line end (the format of the line after it) too.
void tst_CopyMarks::marksGoWithWhatIsTypedNextToThem_data()
{
    QTest::addColumn<QString>("pane");
    QTest::addColumn<int>("at"); // where the text cursor stands; -1 selects 5 to 12, -2 the end
    QTest::addColumn<QString>("typed"); // typed there, or "generate" for text added at the end
    const QString fox = QStringLiteral("xxquick brown fox jumps over"); // marked from 2 to its end
    QTest::newRow("typed_after_the_mark") << fox << 28 << "z";
    QTest::newRow("typed_inside_the_mark") << fox << 10 << "z";
    QTest::newRow("typed_over_a_selection") << fox << -1 << "z";
    QTest::newRow("generated_after_the_mark") << fox << 28 << "generate";
    QTest::newRow("mark_over_a_line_end")
        << QString(kTwoLines).replace(QStringLiteral("\n"), QStringLiteral("\r\n")) + QStringLiteral("\r\n\r\n") << -2
        << "z";
}

void tst_CopyMarks::marksGoWithWhatIsTypedNextToThem()
{
    QFETCH(QString, pane);
    QFETCH(int, at);
    QFETCH(QString, typed);
    f->learn(kTwoLines);
    f->w->appendToPane(pane);
    showCopies();
    QVERIFY(!marks().isEmpty());
    QTextCursor cursor = f->pane()->textCursor();
    if (at == -2) {
        cursor.movePosition(QTextCursor::End);
    } else if (at == -1) {
        cursor.setPosition(5);
        cursor.setPosition(12, QTextCursor::KeepAnchor);
    } else {
        cursor.setPosition(at);
    }
    f->pane()->setTextCursor(cursor);
    const bool generate = typed == QLatin1String("generate");
    if (generate)
        f->w->appendToPane(QStringLiteral("ここから先"));
    else
        QTest::keyClicks(f->pane(), typed);
    QCOMPARE(marks(), Marks{});
    QVERIFY(f->w->paneText().contains(generate ? QStringLiteral("ここから先") : typed));
}

// While marks stand the pane keeps no undo history; after they go it keeps
// one again, from there.
void tst_CopyMarks::noUndoBringsMarksBack_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("typing") << "type";
    QTest::newRow("generating") << "cmdRun";
    QTest::newRow("clearing") << "cmdClear";
    QTest::newRow("learning_another_source") << "learn";
}

void tst_CopyMarks::noUndoBringsMarksBack()
{
    QFETCH(QString, change);
    QTextDocument *document = f->pane()->document();
    f->w->appendToPane(QStringLiteral("xxquick brown fox jumps overyy"));
    showCopies();
    QCOMPARE(marks().size(), 1);
    QVERIFY(!document->isUndoAvailable());
    // An undo asked for now changes nothing.
    document->undo();
    QCOMPARE(f->w->paneText(), QStringLiteral("xxquick brown fox jumps overyy"));
    QCOMPARE(marks().size(), 1);

    // The text cursor inside the mark, where it takes the mark's format.
    QTextCursor cursor = f->pane()->textCursor();
    cursor.setPosition(10);
    f->pane()->setTextCursor(cursor);
    if (change == QLatin1String("type")) {
        QTest::keyClick(f->pane(), Qt::Key_Z);
    } else if (change == QLatin1String("learn")) {
        f->learn(QStringLiteral("more"));
    } else {
        f->platform.answers.enqueue(Platform::Answer::Yes);
        f->button(change)->click();
    }
    QCOMPARE(marks(), Marks{});
    const QString changed = f->w->paneText();
    // What is typed next takes no mark, and the history starts again: the
    // edits from here can be undone, back to the text as the change left
    // it, and undoing them brings back no mark.
    QTest::keyClicks(f->pane(), QStringLiteral("ab"));
    f->w->appendToPane(QStringLiteral("quick brown fox jumps over"));
    QCOMPARE(marks(), Marks{});
    QVERIFY(document->isUndoAvailable());
    while (document->isUndoAvailable())
        document->undo();
    QCOMPARE(f->w->paneText(), changed);
    QCOMPARE(marks(), Marks{});
}

// A walk of the store, with its many runs, is marked on the wide model of
// the same sources as on the store, and reported the same.
void tst_CopyMarks::marksOfAWalkAreTheStores()
{
    if (!wide())
        QSKIP("the store's walk is compared on the wide model");
    MainWindowFixture store;
    const QString more = QStringLiteral("山の上に小さな家があり、そこには年老いた猟師が一人で住んでいた。"
                                        "猟師は毎朝、谷へ下りて水を汲み、夕方には薪を背負って帰ってきた。");
    for (const QString &source : {kFox, kCat, kTwoLines, more}) {
        if (source != kFox && source != kCat)
            f->learn(source);
        store.learn(source);
    }
    store.w->setRandomSource(std::make_unique<SeededRandom>(7));
    store.lengthBox()->setEditText(QStringLiteral("2000"));
    store.button(QStringLiteral("cmdRun"))->click();
    f->w->appendToPane(store.w->paneText());
    QCOMPARE(f->w->paneText(), store.w->paneText());
    store.action(QStringLiteral("mnuShowCopies"))->trigger();
    showCopies();
    QVERIFY(marksOf(store).size() > 3);
    QCOMPARE(marks(), marksOf(store));
    // The same message but for where the sources are.
    auto message = [](const MainWindowFixture &window) {
        QString text = window.platform.messageTexts().value(0);
        const QStringList entries = window.entries();
        for (int i = 0; i < entries.size(); i += 2)
            text.replace(entries.at(i).mid(4), QStringLiteral("source"));
        return text;
    };
    QVERIFY(message(store).startsWith(QStringLiteral("元文章と 20 文字以上同じ部分に色を付けました。")));
    QCOMPARE(message(*f), message(store));
}

// The wide model's check of many kept characters runs as a long operation:
// the progress dialog, the same marks as a quick check, and a cancel that
// leaves no marks (those before it included) and says nothing.
void tst_CopyMarks::longCheckShowsProgressAndCancels()
{
    if (!wide())
        QSKIP("the store's index is made at once");
    QString many;
    while (many.size() < WindowModel::kCopiesShownFrom)
        many += kCat + QLatin1Char('\n');
    f->learn(many);
    QVERIFY(f->w->models().wide()->keptText().size() >= WindowModel::kCopiesShownFrom);
    f->w->appendToPane(QStringLiteral("xxquick brown fox jumps overyy"));
    int points = 0;
    bool cancel = false;
    f->w->setProgressHook([&] {
        ++points;
        auto *wait = f->w->findChild<frmWait *>();
        QVERIFY(wait && wait->isVisible());
        if (cancel)
            QTest::mouseClick(wait->findChild<QPushButton *>(QStringLiteral("cmdCancel")), Qt::LeftButton);
    });
    showCopies();
    QVERIFY(points > 0);
    QCOMPARE(marks(), (Marks{{2, 26}}));
    QCOMPARE(f->platform.messages.size(), 1);
    QVERIFY(f->platform.messages.at(0).text.startsWith(QStringLiteral("元文章と 20 文字以上同じ部分に色を付けました。")));

    points = 0;
    cancel = true;
    showCopies();
    QVERIFY(points > 0);
    QCOMPARE(marks(), Marks{});
    QCOMPARE(f->platform.messages.size(), 1);
    QVERIFY(!f->w->isBusy());
    QVERIFY(f->list()->isEnabled());
}

// A wide model whose file keeps no characters of its sources (as one of an
// earlier version) cannot be checked: one message says so, never that
// nothing was copied, and no mark stands.
void tst_CopyMarks::checkNotMadeSaysSo()
{
    if (!wide())
        QSKIP("the store always keeps its characters");
    const QString path = f->files.path(QStringLiteral("model.tbm"));
    saveModel(path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    bytes[20] = char(bytes[20] | 1); // the flag of characters not kept
    const quint32 crc = crc32Of(QByteArrayView(bytes).first(bytes.size() - 4));
    for (int i = 0; i < 4; ++i)
        bytes[bytes.size() - 4 + i] = char(crc >> (8 * i));
    QVERIFY(file.seek(0));
    QCOMPARE(file.write(bytes), bytes.size());
    file.close();
    f->w->appendToPane(QStringLiteral("xxquick brown fox jumps overyy"));
    showCopies();
    QCOMPARE(marks().size(), 1);
    f->w->OpenModel(path);
    QVERIFY(f->w->models().wide()->keptMissing());
    QCOMPARE(f->list()->count(), 4);
    showCopies();
    QCOMPARE(marks(), Marks{});
    QCOMPARE(f->platform.messageTexts().last(), Messages::kCopiesNotKept);
    QCOMPARE(f->platform.messages.size(), 2);
    QCOMPARE(f->platform.messages.last().icon, Platform::Icon::Exclamation);
}

QTEST_MAIN(tst_CopyMarks)
#include "tst_copymarks.moc"
