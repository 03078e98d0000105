// The marks of the runs that the pane copied from the sources, and the
// message that reports them.
#include "mainwindowfixture.h"

#include "model/modelfile.h"
#include "shell/copymarks.h"

#include <QPalette>

namespace {

// Marks as start and length.
using Marks = QList<QPair<int, int>>;

const QString kFox = QStringLiteral("the quick brown fox jumps over the lazy dog");
const QString kCat = QStringLiteral("吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。");

} // namespace

class tst_CopyMarks : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void marksWhereTheRunsAre_data();
    void marksWhereTheRunsAre();
    void marksGoWithTheTextOrTheModel_data();
    void marksGoWithTheTextOrTheModel();
    void marksAreReadableInLightAndDark_data();
    void marksAreReadableInLightAndDark();

private:
    // Chooses 元文章と同じ部分を表示(&D).
    void showCopies() { f->action(QStringLiteral("mnuShowCopies"))->trigger(); }
    Marks marks() const
    {
        Marks found;
        for (const QTextEdit::ExtraSelection &s : f->pane()->extraSelections())
            found.append({s.cursor.selectionStart(), s.cursor.selectionEnd() - s.cursor.selectionStart()});
        return found;
    }

    std::unique_ptr<MainWindowFixture> f;
};

void tst_CopyMarks::init()
{
    f = std::make_unique<MainWindowFixture>();
    f->learn(kFox);
    f->learn(kCat);
}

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
    for (const QTextEdit::ExtraSelection &s : f->pane()->extraSelections())
        QCOMPARE(s.format.background().color(), CopyMarks::background(f->pane()->palette()));
}

void tst_CopyMarks::marksGoWithTheTextOrTheModel_data()
{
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
        QVERIFY(saveModelFile(path, f->w->model(), ModelFileSources{f->entries()}));
        f->w->OpenModel(path);
        QCOMPARE(f->w->model().gReadCount, 2);
    } else if (command == QLatin1String("type")) {
        QTest::keyClick(f->pane(), Qt::Key_Z);
    } else {
        f->button(command)->click();
    }
    QVERIFY(marks().isEmpty());
}

void tst_CopyMarks::marksAreReadableInLightAndDark_data()
{
    QTest::addColumn<QColor>("base");
    QTest::addColumn<QColor>("text");
    QTest::addColumn<QColor>("highlight");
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
    QVERIFY(mark != base);
    // The text keeps its colour; the mark stays on the base's side of it.
    QVERIFY2(qAbs(mark.lightness() - text.lightness()) >= 100,
             qPrintable(QStringLiteral("%1 against %2").arg(mark.name(), text.name())));
}

QTEST_MAIN(tst_CopyMarks)
#include "tst_copymarks.moc"
