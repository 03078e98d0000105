// The window on the model of morphemes: the choice in 設定(O) and where it
// is not offered, learning (with its cancel), generating within a length
// in characters, the viewer with a state's units apart, the pane's menu and
// the model file, with the dictionary that split it missing or another.
// The tests that split need MeCab's dictionary and skip without it.
#include "mainwindowfixture.h"

#include "common/messages.h"
#include "dialogs/frmview.h"
#include "morphemes/morphemedictionary.h"
#include "widemodel/widemodelfile.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QTableWidget>

namespace {

// The tests compare this with the whole list of messages shown, so the text and its \r\n must
// match exactly.
const QString kInitQuestion = QStringLiteral("読み込んだテキストを初期化します。\r\nよろしいですか？");
const QString kShowState = QStringLiteral("この位置の状態を表示(&V)");
const QString kContinueHere = QStringLiteral("この位置から続けて作成(&G)");
// These three names serve twice: they are passed to action() to reach the menu item, and they are
// the values expected under mnuModel in the settings. Changing one changes both uses.
const QString kLimited = QStringLiteral("mnuModelLimited");
const QString kWide = QStringLiteral("mnuModelWide");
const QString kMorpheme = QStringLiteral("mnuModelMorpheme");
const QString kNoDictionary =
    QStringLiteral("MeCab の辞書がありません。Debian のパッケージ mecab-ipadic-utf8 を入れて下さい。");
// Two sentences of five morphemes each, MeCab's split: 私|は|猫|です|。
const QString kCats = QStringLiteral("私は猫です。\r\n私は犬です。");

// Builds the expected statistics line from the model's own counts, so a test checks the wording
// and the choice of figures while the counts are checked apart. The one full-width space and the
// pairs of plain spaces are part of the compared text.
QString morphemeInfo(const WideModel &m)
{
    return QStringLiteral("次数 =%1　形態素種類数 =%2  状態数 =%3  延べ形態素数 =%4")
        .arg(m.order())
        .arg(m.kindCount())
        .arg(m.stateCount())
        .arg(qulonglong(m.total()));
}

// Text that is the same for the same seed. Each character is one of 80 from U+3042 to U+3091, and
// a line end follows every 60th, so 2000 characters give 33 line ends and a string of 2066 UTF-16
// units.
QString varied(int count, std::uint64_t seed)
{
    SeededRandom random(seed);
    QString text;
    for (int i = 0; i < count; ++i) {
        text += QChar(char16_t(0x3042 + random.nextBits() % 80));
        if (i % 60 == 59)
            text += QStringLiteral("\r\n");
    }
    return text;
}

// MECABRC naming a configuration file that is not there: MeCab finds no
// dictionary, as where mecab-ipadic-utf8 is not installed.
class NoDictionary {
public:
    // The initializers read the variable before the body overwrites it. Whether it was set is kept
    // apart from its value, because a variable set to nothing and an unset one must be restored
    // differently.
    NoDictionary() : old_(qgetenv("MECABRC")), had_(qEnvironmentVariableIsSet("MECABRC"))
    {
        qputenv("MECABRC", "/nonexistent/mecabrc");
    }
    // Puts the environment back for the tests that follow in this process. An object declared
    // after the guard is destroyed before this runs, so a window made under it spends its whole
    // life without the dictionary.
    ~NoDictionary()
    {
        if (had_)
            qputenv("MECABRC", old_);
        else
            qunsetenv("MECABRC");
    }

private:
    QByteArray old_;
    bool had_;
};

QString fieldText(const frmView &view)
{
    return view.findChild<QLineEdit *>(QStringLiteral("txtStatue"))->text();
}

QString countLine(const frmView &view)
{
    return view.findChild<QLabel *>(QStringLiteral("lblStaCount"))->text();
}

// A row whose cell holds no item still gives an entry, a null string, so the result has as many
// entries as the grid has rows. The three_units case relies on this: one row without text is not
// the same as no rows.
QStringList gridColumn(const frmView &view, int column)
{
    const auto *grid = view.findChild<QTableWidget *>(QStringLiteral("grdView"));
    QStringList texts;
    for (int row = 0; row < grid->rowCount(); ++row)
        texts << (grid->item(row, column) ? grid->item(row, column)->text() : QString());
    return texts;
}

} // namespace

// Each data row gets a new window from init(), and cleanup() takes it down. The one thing carried
// from test to test is whether the dictionary could be opened, found once at the start.
class tst_MorphemeWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void notOfferedWithoutTheDictionary();
    void changingEmptiesAfterTheQuestion_data();
    void changingEmptiesAfterTheQuestion();
    void learnsAndGeneratesWithinTheLength_data();
    void learnsAndGeneratesWithinTheLength();
    void viewerShowsTheUnitsApart_data();
    void viewerShowsTheUnitsApart();
    void paneMenuInUnits();
    void modelFileOpensAndLearnsOn();
    void otherSplitIsNotLearnedInto_data();
    void otherSplitIsNotLearnedInto();
    void cancelStopsTheSplit();

private:
    // Called while nothing is learned, so the change raises no question and needs no queued
    // answer. QVERIFY returns from this helper alone: after a failure the calling test still runs
    // on, already marked as failed.
    void chooseMorphemes()
    {
        f->action(kMorpheme)->trigger();
        QVERIFY(f->w->models().ofMorphemes());
    }

    std::unique_ptr<MainWindowFixture> f;
    // Set once in initTestCase(). init() reads it to skip, and notOfferedWithoutTheDictionary()
    // reads it as the expected state of the menu item.
    bool dictionary_ = false;
};

// Tries the dictionary before a test can hide it through MECABRC. What was opened is dropped at
// once, for the answer is all that is kept.
void tst_MorphemeWindow::initTestCase()
{
    dictionary_ = MorphemeDictionary::open(QString()) != nullptr;
}

void tst_MorphemeWindow::init()
{
    // The name is wrapped in a QByteArray so that != compares characters and not two pointers. The
    // test excepted here suits both kinds of machine, since it hides the dictionary itself. A skip
    // leaves before the fixture is made, so f stays null.
    if (!dictionary_ && QByteArray(QTest::currentTestFunction()) != "notOfferedWithoutTheDictionary")
        QSKIP(qPrintable(QStringLiteral("MeCab's dictionary (%1) is missing").arg(kMorphemeDictionaryPackage)));
    f = std::make_unique<MainWindowFixture>();
}

void tst_MorphemeWindow::cleanup()
{
    // The window has to be gone before the check for visible windows, or it could be counted as
    // one left behind. After a skip f is null and the reset does nothing.
    f.reset();
    verifyNoWindowLeftVisible();
}

// Without the dictionary the item is off, its tips name the package, and a
// choice of it remembered from before gives the limits, still remembered.
void tst_MorphemeWindow::notOfferedWithoutTheDictionary()
{
    QAction *item = f->action(kMorpheme);
    // The expectation follows the machine: with a dictionary the item is on and has no status tip,
    // without one it is off and has a tip.
    QCOMPARE(item->isEnabled(), dictionary_);
    QCOMPARE(item->statusTip().isEmpty(), dictionary_);
    QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("tobelu"), QStringLiteral("tobelu"))
        .setValue(QStringLiteral("mnuModel"), kMorpheme);

    // The guard must come before g, because the second window has to be built with the dictionary
    // already out of reach.
    const NoDictionary none;
    MainWindowFixture g(f->files.path(QStringLiteral("config")));
    item = g.action(kMorpheme);
    QVERIFY(!item->isEnabled());
    QCOMPARE(item->toolTip(), kNoDictionary);
    QCOMPARE(item->statusTip(), kNoDictionary);
    QVERIFY(g.action(kLimited)->isChecked());
    QVERIFY(!g.w->models().isWide());
    // Falling back to the limits is silent: the remembered choice that cannot be honoured raises
    // no message at startup.
    QCOMPARE(g.platform.messageTexts(), QStringList());
    // Shown again after a long operation turned the menus back on, it is off.
    g.learn(QStringLiteral("abc"));
    Q_EMIT g.control<QMenu>(QStringLiteral("mnuOption"))->aboutToShow();
    QVERIFY(!item->isEnabled());
    QCOMPARE(QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("tobelu"), QStringLiteral("tobelu"))
                 .value(QStringLiteral("mnuModel"))
                 .toString(),
             kMorpheme);
}

void tst_MorphemeWindow::changingEmptiesAfterTheQuestion_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<bool>("yes");
    QTest::newRow("limited_to_morpheme_yes") << kLimited << kMorpheme << true;
    QTest::newRow("limited_to_morpheme_no") << kLimited << kMorpheme << false;
    QTest::newRow("wide_to_morpheme_yes") << kWide << kMorpheme << true;
    QTest::newRow("morpheme_to_wide_yes") << kMorpheme << kWide << true;
    QTest::newRow("morpheme_to_limited_no") << kMorpheme << kLimited << false;
}

void tst_MorphemeWindow::changingEmptiesAfterTheQuestion()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(bool, yes);
    // Nothing is learned yet, so this first choice asks nothing. The later check for exactly one
    // question would fail if it did.
    f->action(from)->trigger();
    f->learn(QStringLiteral("私は猫です。"));
    QVERIFY(f->w->models().learned());
    f->platform.answers.enqueue(yes ? Platform::Answer::Yes : Platform::Answer::No);
    f->action(to)->trigger();

    QCOMPARE(f->platform.messageTexts(), QStringList{kInitQuestion});
    const QString now = yes ? to : from;
    QVERIFY(f->action(now)->isChecked());
    QCOMPARE(f->w->models().ofMorphemes(), now == kMorpheme);
    // Yes empties the model and No keeps it, so learned is the opposite of the answer.
    QCOMPARE(f->w->models().learned(), !yes);
    // One source takes two lines in the list, its numbered name and the beginning of its text,
    // hence 2 when it is kept.
    QCOMPARE(f->list()->count(), yes ? 0 : 2);
    QCOMPARE(f->control<QLabel>(QStringLiteral("lblInfo"))->text(), f->w->models().infoText());
    QCOMPARE(QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("tobelu"), QStringLiteral("tobelu"))
                 .value(QStringLiteral("mnuModel"))
                 .toString(),
             now);
    // The next window starts with it.
    FakePlatform platform;
    // Built while the first window still exists, so the choice must have been stored when it was
    // made, not when that window closes.
    frmMain next(platform);
    QCOMPARE(next.models().ofMorphemes(), now == kMorpheme);
}

void tst_MorphemeWindow::learnsAndGeneratesWithinTheLength_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("lineBreaks");
    QTest::addColumn<QStringList>("made");
    // 私 は 猫|犬 です: です would pass 3 and 4.
    QTest::newRow("three") << 3 << true << QStringList{QStringLiteral("私は猫"), QStringLiteral("私は犬")};
    QTest::newRow("four") << 4 << true << QStringList{QStringLiteral("私は猫"), QStringLiteral("私は犬")};
    // An exact fit: 私, は and 猫 take one character each and です two, 5 in all. The 。 would be the
    // sixth.
    QTest::newRow("five") << 5 << true << QStringList{QStringLiteral("私は猫です"), QStringLiteral("私は犬です")};
    // A line end is a character whether written or not.
    QTest::newRow("seven") << 7 << true << QStringList{QStringLiteral("私は猫です。\r\n"), QStringLiteral("私は犬です。\r\n")};
    // The same seven characters are counted as in the row above, but the pane receives six,
    // because the line end is used up without being written.
    QTest::newRow("seven_unbroken") << 7 << false << QStringList{QStringLiteral("私は猫です。"), QStringLiteral("私は犬です。")};
}

void tst_MorphemeWindow::learnsAndGeneratesWithinTheLength()
{
    QFETCH(int, length);
    QFETCH(bool, lineBreaks);
    QFETCH(QStringList, made);
    chooseMorphemes();
    const QString path = utf8Source(f->files, QStringLiteral("cats.txt"), kCats);
    f->w->ReadSource(path);

    QCOMPARE(f->platform.messageTexts(), QStringList());
    // The second entry runs both sentences together: the line end between them is left out of the
    // preview.
    QCOMPARE(f->entries(), (QStringList{QStringLiteral(" 1. ") + path, QStringLiteral("　.....私は猫です。私は犬です。")}));
    const WideModel &model = *f->w->models().wide();
    QCOMPARE(model.kindCount(), 7u); // the line end, 私 は 猫 です 。 犬
    // Ten morphemes and two line ends. The text has no line end after its second sentence, yet one
    // is counted there.
    QCOMPARE(model.total(), 12u);
    QCOMPARE(f->control<QLabel>(QStringLiteral("lblInfo"))->text(), morphemeInfo(model));
    // The line end comes first, then the units in the order they were met. 犬 is last because it
    // first appears in the second sentence.
    QCOMPARE(f->list()->toolTip(), QStringLiteral("(\\n) | 私 | は | 猫 | です | 。 | 犬"));
    // Every source command is on, the copies' check too: the model keeps
    // its units' characters.
    QCOMPARE(namesWithState(*f->w, kSourceCommands, false), QStringList());

    // After 私|は the source goes on once with 猫 and once with 犬, so a seed may lead to either and
    // both results are accepted. The pane is emptied each time, or the text of the previous seed
    // would be compared too.
    for (std::uint64_t seed = 1; seed <= 4; ++seed) {
        f->pane()->clear();
        f->w->setRandomSource(std::make_unique<SeededRandom>(seed));
        f->lengthBox()->setEditText(QString::number(length));
        // The box turns line breaks off, so it takes the opposite of the column.
        f->control<QCheckBox>(QStringLiteral("chkNoneRet"))->setChecked(!lineBreaks);
        f->button(QStringLiteral("cmdRun"))->click();
        QVERIFY2(made.contains(f->w->paneText()), qPrintable(f->w->paneText()));
    }
    QCOMPARE(f->platform.messageTexts(), QStringList());
}

void tst_MorphemeWindow::viewerShowsTheUnitsApart_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("next");
    QTest::addColumn<QString>("walked"); // the field after a click on the first next unit
    // The typed text has no separators and must be split first. 私は occurs in both sentences,
    // giving 2. Walking drops the first unit and adds the clicked one: 私 | は and 猫 become は | 猫.
    QTest::newRow("split_by_mecab") << QStringLiteral("私は") << QStringLiteral("\"私 | は\"の登場回数 = 2")
                                    << QStringList{QStringLiteral("猫"), QStringLiteral("犬")} << QStringLiteral("は | 猫");
    QTest::newRow("typed_apart") << QStringLiteral("犬 | です") << QStringLiteral("\"犬 | です\"の登場回数 = 1")
                                 << QStringList{QStringLiteral("。")} << QStringLiteral("です | 。");
    // The source's last line end too.
    QTest::newRow("line_end") << QStringLiteral("。(\\n)") << QStringLiteral("\"。 | (\\n)\"の登場回数 = 2")
                              << QStringList{QStringLiteral("(\\n)"), QStringLiteral("私")}
                              << QStringLiteral("(\\n) | (\\n)");
    // Both units are known, but 猫 is not followed by は in the source. A state of the right size
    // that was not met gives a count of 0 and no rows, unlike the wrong size below, which leaves
    // the view as it was.
    QTest::newRow("unknown") << QStringLiteral("猫は") << QStringLiteral("\"猫 | は\"の登場回数 = 0") << QStringList()
                             << QString();
    // Three morphemes are no state of two: what was shown stays.
    QTest::newRow("three_units") << QStringLiteral("私は猫") << QStringLiteral("登場回数:") << QStringList{QString()}
                                 << QString();
}

void tst_MorphemeWindow::viewerShowsTheUnitsApart()
{
    QFETCH(QString, typed);
    QFETCH(QString, line);
    QFETCH(QStringList, next);
    QFETCH(QString, walked);
    chooseMorphemes();
    f->w->ReadSource(utf8Source(f->files, QStringLiteral("cats.txt"), kCats));

    // The viewer is made directly on the window's models, with the typed text as its starting
    // state, so neither the menu nor a dialog script is involved.
    frmView view(f->w->models(), nullptr, typed);
    const auto *label = view.findChild<QLabel *>(QStringLiteral("lblStatue"));
    QCOMPARE(label->text(), QStringLiteral("状態(2形態素)"));
    // Whole, and clear of the field.
    QVERIFY(label->width() >= label->sizeHint().width());
    QVERIFY(label->geometry().right() < view.findChild<QLineEdit *>(QStringLiteral("txtStatue"))->x());
    QCOMPARE(view.findChild<QTableWidget *>(QStringLiteral("grdView"))->horizontalHeaderItem(0)->text(),
             QStringLiteral("次の形態素"));
    QCOMPARE(countLine(view), line);
    QCOMPARE(gridColumn(view, 0), next);
    // An empty column means that the case has no following unit to click.
    if (walked.isEmpty())
        return;
    // A click on a following unit walks on: the field holds the units apart.
    Q_EMIT view.findChild<QTableWidget *>(QStringLiteral("grdView"))->cellClicked(0, 0);
    QCOMPARE(fieldText(view), walked);
    // Compares only the quoted state at the start of the line, the 2 being its quotation marks,
    // and leaves the count open. For は | 猫, five characters long, the first seven are compared.
    QCOMPARE(countLine(view).left(walked.size() + 2), QStringLiteral("\"%1\"").arg(walked));
}

void tst_MorphemeWindow::paneMenuInUnits()
{
    chooseMorphemes();
    f->w->ReadSource(utf8Source(f->files, QStringLiteral("cats.txt"), kCats));
    f->w->appendToPane(QStringLiteral("私は猫です"));
    // textCursor() returns a copy, so moving it has no effect on the pane until it is set back.
    const auto at = [&](int position) {
        QTextCursor cursor = f->pane()->textCursor();
        cursor.setPosition(position);
        f->pane()->setTextCursor(cursor);
    };
    QString field;
    // The script reads the field while the dialog is open. It has to be queued before the menu is
    // requested, since the request runs through the menu choice and the dialog before it returns.
    f->platform.dialogScripts.enqueue([&](QDialog &dialog) { field = dialog.findChild<QLineEdit *>(QStringLiteral("txtStatue"))->text(); });
    at(2);
    f->platform.menuChoices.enqueue(kShowState);
    // The signal is sent by hand in place of a right click. The point is the same in every request
    // here while the results differ, so it is the text cursor that decides the state.
    Q_EMIT f->pane()->customContextMenuRequested(QPoint(5, 5));
    QCOMPARE(field, QStringLiteral("私 | は"));
    // After the first morpheme the state begins with the line end before the text.
    f->platform.dialogScripts.enqueue([&](QDialog &dialog) { field = dialog.findChild<QLineEdit *>(QStringLiteral("txtStatue"))->text(); });
    at(1);
    f->platform.menuChoices.enqueue(kShowState);
    Q_EMIT f->pane()->customContextMenuRequested(QPoint(5, 5));
    QCOMPARE(field, QStringLiteral("(\\n) | 私"));

    // From 私|は, two characters: 猫 or 犬, not です after it.
    at(2);
    // 猫 or 犬 uses one of the two characters and です would make three, so one unit is added. It goes
    // in at the cursor and the old 猫です stays behind it: 私は and 猫 and 猫です.
    f->lengthBox()->setEditText(QStringLiteral("2"));
    f->platform.menuChoices.enqueue(kContinueHere);
    Q_EMIT f->pane()->customContextMenuRequested(QPoint(5, 5));
    QVERIFY2(QStringList({QStringLiteral("私は猫猫です"), QStringLiteral("私は犬猫です")}).contains(f->w->paneText()),
             qPrintable(f->w->paneText()));
    QCOMPARE(f->platform.messageTexts(), QStringList());

    // Inside a morpheme: MeCab splits what is before the point, a state never met.
    f->pane()->clear();
    // The step before changed the text, so it is laid out anew for the next position to mean what
    // it says.
    f->w->appendToPane(QStringLiteral("私は猫です"));
    at(4);
    f->platform.menuChoices.enqueue(kContinueHere);
    Q_EMIT f->pane()->customContextMenuRequested(QPoint(5, 5));
    // The cursor stands after 私は猫で, whose last two units are 猫 and で. The source has です and not で
    // there, so the start is refused and the pane must stay unchanged.
    QCOMPARE(f->platform.messageTexts(), QStringList{Messages::kUnknownStartState.arg(QStringLiteral("猫 | で"))});
    QCOMPARE(f->w->paneText(), QStringLiteral("私は猫です"));
}

// Saved and opened in a window of the limited model: the model of
// morphemes, chosen, which learns on.
void tst_MorphemeWindow::modelFileOpensAndLearnsOn()
{
    chooseMorphemes();
    f->w->ReadSource(utf8Source(f->files, QStringLiteral("cats.txt"), kCats));
    const QString path = f->files.path(QStringLiteral("cats.tbm"));
    f->platform.saveModelResults.enqueue(path);
    f->action(QStringLiteral("mnuSaveModel"))->trigger();
    QCOMPARE(f->platform.messageTexts(), QStringList());

    // A separate window, so what it shows after opening can only have come from the file.
    MainWindowFixture g;
    g.platform.openModelResults.enqueue(path);
    g.action(QStringLiteral("mnuOpenModel"))->trigger();
    QCOMPARE(g.platform.messageTexts(), QStringList());
    QVERIFY(g.action(kMorpheme)->isChecked());
    QVERIFY(g.w->models().ofMorphemes());
    QCOMPARE(g.entries(), f->entries());
    QCOMPARE(g.w->models().infoText(), f->w->models().infoText());
    QCOMPARE(g.w->models().wide()->invariantViolation(), QString());
    g.w->ReadSource(utf8Source(g.files, QStringLiteral("more.txt"), QStringLiteral("私は鳥です。")));
    QCOMPARE(g.platform.messageTexts(), QStringList());
    // Index 2 because the opened source fills the first two entries. The numbering goes on from
    // the file's source and does not start again at 1.
    QCOMPARE(g.entries().at(2).left(4), QStringLiteral(" 2. "));
    // 鳥 is the one new unit, so the seven kinds from the file become eight.
    QCOMPARE(g.w->models().wide()->kindCount(), 8u);
}

void tst_MorphemeWindow::otherSplitIsNotLearnedInto_data()
{
    QTest::addColumn<bool>("missing");
    QTest::newRow("other_dictionary") << false;
    QTest::newRow("dictionary_missing") << true;
}

// A file of morphemes that another dictionary split (or this one, missing
// here): one message on opening, then the same refusal for a source, and
// nothing learned; the walk still goes.
void tst_MorphemeWindow::otherSplitIsNotLearnedInto()
{
    QFETCH(bool, missing);
    // Opened before the guard hides the dictionary, because its name and version are needed for
    // the file and for the expected message in both cases.
    const std::unique_ptr<MorphemeDictionary> here = MorphemeDictionary::open(QString());
    WideUnits::Origin origin = here->origin();
    if (!missing) {
        // Only the recorded name and version are changed. The units themselves are ordinary, so a
        // refusal can come from nothing but the origin.
        origin.dictionary = QStringLiteral("unidic");
        origin.version = 7;
    }
    auto model = std::make_unique<WideModel>(2);
    model->setUnits(std::make_unique<WideUnits>(origin));
    // Each unit is registered and its code stored as one char32_t, so the text 犬です becomes a
    // string of two codes. The views passed to learnUnits() point into this string, which
    // therefore has to outlive the call.
    std::u32string codes;
    for (const QString &unit : {QStringLiteral("犬"), QStringLiteral("です")})
        codes += char32_t(model->units()->findOrAdd(unit));
    model->learnUnits({std::u32string_view(codes)});
    // Taken before the file is opened, to show later that the refused source added nothing.
    const std::uint64_t total = model->total();
    const QString path = f->files.path(QStringLiteral("other.tbm"));
    QVERIFY(saveWideModelFile(path, *model, WideModelFileSources{{QStringLiteral(" 1. a"), QStringLiteral("　.....犬です")}}));

    // The guard is built in place inside the optional and not copied. A temporary copy would
    // restore MECABRC when destroyed, before the window below is made.
    const std::optional<NoDictionary> none = missing ? std::make_optional<NoDictionary>() : std::nullopt;
    MainWindowFixture g;
    g.platform.openModelResults.enqueue(path);
    g.action(QStringLiteral("mnuOpenModel"))->trigger();
    // The missing case names the dictionary recorded in the file. The other case names both, the
    // file's and the one installed here.
    const QString said =
        missing ? QStringLiteral("この学習データは MeCab の辞書 %1 (版 %2) で形態素に分けたものですが、その辞書がありません。\r\n"
                                 "文章の作成はできますが、続けて読み込むことはできません。")
                      .arg(origin.dictionary)
                      .arg(origin.version)
                : QStringLiteral("この学習データは MeCab の辞書 unidic (版 7) で形態素に分けたもので、今の辞書 %1 (版 %2) とは異なります。\r\n"
                                 "文章の作成はできますが、続けて読み込むことはできません。")
                      .arg(here->origin().dictionary)
                      .arg(here->origin().version);
    QCOMPARE(g.platform.messageTexts(), QStringList{said});
    QVERIFY(g.w->models().ofMorphemes());
    QVERIFY(g.action(kMorpheme)->isChecked());

    g.w->ReadSource(utf8Source(g.files, QStringLiteral("more.txt"), QStringLiteral("犬です")));
    // The text is the same as on opening, and it appears once more for the refused source.
    QCOMPARE(g.platform.messageTexts(), (QStringList{said, said}));
    QCOMPARE(g.entries().size(), 2);
    QCOMPARE(g.w->models().wide()->total(), total);

    g.lengthBox()->setEditText(QStringLiteral("3"));
    g.button(QStringLiteral("cmdRun"))->click();
    // 犬 and です make exactly the three characters asked for, and the model knows no other start, so
    // no random source has to be set.
    QCOMPARE(g.w->paneText(), QStringLiteral("犬です"));

    // Emptied, it is a model of this dictionary, or the limits without one.
    g.button(QStringLiteral("cmdInit"))->click();
    QCOMPARE(g.w->models().ofMorphemes(), !missing);
    QVERIFY(g.action(missing ? kLimited : kMorpheme)->isChecked());
    // Clears the two refusals, so that the last check sees only what learning after the reset
    // says.
    g.platform.messages.clear();
    // The same words that were refused above are now accepted, by a model of morphemes or, without
    // a dictionary, by the limited one.
    g.w->ReadSource(utf8Source(g.files, QStringLiteral("again.txt"), QStringLiteral("犬です")));
    QCOMPARE(g.platform.messageTexts(), QStringList());
    QCOMPARE(g.entries().size(), 2);
}

// 中止 while MeCab splits the batch: nothing of it is learned or numbered.
void tst_MorphemeWindow::cancelStopsTheSplit()
{
    chooseMorphemes();
    const QString folder = f->files.path(QStringLiteral("two"));
    QDir().mkpath(folder);
    // The first file is made very large so that splitting takes long enough to reach a progress
    // point where the cancel can be pressed.
    utf8Source(f->files, QStringLiteral("two/1.txt"), varied(3000000, 2));
    utf8Source(f->files, QStringLiteral("two/2.txt"), varied(2000, 3));
    bool bothRead = false;
    bool cancelled = false;
    // The number of waiting sources is 0 before reading and again once the batch is taken for
    // splitting. bothRead tells the two apart: the click waits until 2 was seen and then 0.
    // cancelled keeps it to a single click.
    f->w->setProgressHook([&] {
        bothRead = bothRead || f->w->models().batchSources() == 2;
        if (bothRead && !cancelled && f->w->models().batchSources() == 0) {
            cancelled = true;
            QTest::mouseClick(f->w->findChild<frmWait *>()->findChild<QPushButton *>(QStringLiteral("cmdCancel")),
                              Qt::LeftButton);
        }
    });
    f->w->LearnPath(folder);

    // Without this the checks below could pass or fail for another reason, such as the splitting
    // ending before a progress point was reached.
    QVERIFY(cancelled);
    QCOMPARE(f->list()->count(), 0);
    QVERIFY(!f->w->models().learned());
    QCOMPARE(f->w->models().wide()->total(), 0u);
    // The one unit left is the line end, which a model of morphemes holds from the start. Units
    // found during the stopped split must not remain.
    QCOMPARE(f->w->models().wide()->units()->size(), 1u);
    QCOMPARE(f->w->models().wide()->invariantViolation(), QString());
    QCOMPARE(f->platform.messageTexts(), QStringList());
    QVERIFY(!f->w->isBusy());
}

QTEST_MAIN(tst_MorphemeWindow)
#include "tst_morphemewindow.moc"
