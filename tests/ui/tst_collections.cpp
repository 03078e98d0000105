// The window learning collections: a folder through its command, dropped or
// named on the command line, an archive through the file command; one long
// operation for the whole collection, its cancel, the limits and the memory
// bound that stop it, and the summary of the sources skipped.
#include "mainwindowfixture.h"

#include "common/messages.h"
#include "sources/sourcefault.h"
#include "support/archivemaker.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QUrl>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Lines enough for several progress points in each source.
QString lines(const QString &word, int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += QStringLiteral("%1は%2番目の行です。\n").arg(word).arg(i % 9);
    return text;
}

// A folder of sources in code page 932 under `root` ("a/b.txt" makes the
// folder a), and the paths in the order in which they are learned.
struct Folder {
    QString root;
    QStringList learned;   // the paths of the sources learned, in order

    QString write(const QString &name, const QByteArray &bytes) const
    {
        const QString path = root + u'/' + name;
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }
};

// a-b.txt after everything in a/, .hidden passed over, a .gz that holds no
// archive skipped with its cause.
Folder mixedFolder(TempFiles &files)
{
    Folder folder{files.path(QStringLiteral("works")), {}};
    const QString second = folder.write(QStringLiteral("a/2.txt"), Cp932::encode(QStringLiteral("にばんめ\n")));
    const QString first = folder.write(QStringLiteral("a/1.txt"), Cp932::encode(QStringLiteral("いちばんめ\n")));
    const QString last = folder.write(QStringLiteral("a-b.txt"), Cp932::encode(QStringLiteral("さいご")));
    folder.write(QStringLiteral(".hidden.txt"), Cp932::encode(QStringLiteral("かくれ")));
    folder.write(QStringLiteral("a/3.txt.gz"),
                 ArchiveMaker::make(ArchiveMaker::Form::GzipOnly, {{"3.txt", QByteArrayLiteral("three")}}));
    folder.learned = {first, second, last};
    return folder;
}

// The summary after a collection with the sources skipped.
QString summary(int count, const QStringList &causesAndEntries)
{
    return QStringLiteral("読み込めなかった元文章が %1 個あります。").arg(count) + kCrLf + causesAndEntries.join(kCrLf);
}

// What the window shows after learning `paths` one by one with ReadSource,
// and the model it then holds.
struct OneByOne {
    QStringList entries;
    QStringList transitions;
    QString info;
};

OneByOne oneByOne(const QStringList &paths)
{
    MainWindowFixture g;
    for (const QString &path : paths)
        g.w->ReadSource(path);
    return {g.entries(), transitions(g.w->model()), g.w->model().infoText()};
}

// The percentage the progress dialog shows, or -1.
int shownPercent(const frmMain &w)
{
    const auto *wait = w.findChild<frmWait *>();
    const auto *label = wait ? wait->findChild<QLabel *>(QStringLiteral("lblPercent")) : nullptr;
    bool ok = false;
    const int percent = label ? label->text().remove(u'%').trimmed().toInt(&ok) : -1;
    return ok ? percent : -1;
}

} // namespace

class tst_Collections : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void folderCommandIsAfterTheFileCommand();
    void folderLearnedAsFilesOneByOne_data();
    void folderLearnedAsFilesOneByOne();
    void archiveThroughFileCommand_data();
    void archiveThroughFileCommand();
    void summaryNamesTheFirstFew();
    void emptyFolderSaysSo();
    void oneProgressOverTheCollection();
    void cancelEndsTheCollection();
    void limitStopsTheCollection();
    void countLimitStopsTheCollection();
    void memoryBoundStopsTheCollection();

private:
    std::unique_ptr<MainWindowFixture> f;
};

void tst_Collections::init()
{
    f = std::make_unique<MainWindowFixture>();
}

void tst_Collections::cleanup()
{
    f.reset();
}

void tst_Collections::folderCommandIsAfterTheFileCommand()
{
    QStringList items;
    for (QAction *a : f->control<QMenu>(QStringLiteral("mnuRSourceS"))->actions())
        items << (a->isSeparator() ? QStringLiteral("-") : a->text());
    QCOMPARE(items, (QStringList{"ﾌｧｲﾙから読み込み(&A)", "フォルダから(&F)...", "ｸﾘｯﾌﾟﾎﾞｰﾄﾞから読み込み(&B)", "-",
                                 "初期化(&I)", "-", "状態遷移ﾋﾞｭｰｱ(&V)", "-", "青空文庫の注記を除く(&N)"}));
    // Usable before any source, as the file command is.
    QVERIFY(f->action(QStringLiteral("mnuSourceFolder"))->isEnabled());

    // Cancelled: nothing; the next dialog starts in the folder chosen last.
    f->action(QStringLiteral("mnuSourceFolder"))->trigger();
    const QString folder = f->files.path(QStringLiteral("empty"));
    QDir().mkpath(folder);
    f->platform.folderResults.enqueue(folder);
    f->action(QStringLiteral("mnuSourceFolder"))->trigger();
    f->action(QStringLiteral("mnuSourceFolder"))->trigger();
    QCOMPARE(f->platform.folderDialogNames, (QStringList{QString(), QString(), folder}));
}

void tst_Collections::folderLearnedAsFilesOneByOne_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("folder_command") << "command";
    QTest::newRow("drop") << "drop";
    QTest::newRow("command_line") << "command line";
    QTest::newRow("file_command") << "file";   // a folder typed in the open dialog
}

void tst_Collections::folderLearnedAsFilesOneByOne()
{
    QFETCH(QString, way);
    f->learn(QStringLiteral("前からある元文章"));
    const QString before = f->entries().at(0).mid(4);
    const Folder folder = mixedFolder(f->files);
    if (way == QLatin1String("command")) {
        f->platform.folderResults.enqueue(folder.root);
        f->action(QStringLiteral("mnuSourceFolder"))->trigger();
    } else if (way == QLatin1String("drop")) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(folder.root)});
        const QPoint at(5, 5);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(f->list()->viewport(), &enter);
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(f->list()->viewport(), &drop);
        QCoreApplication::processEvents();
    } else if (way == QLatin1String("command line")) {
        f->w->LoadCommandLine({folder.root});
    } else {
        f->platform.openResults.enqueue(folder.root);
        f->button(QStringLiteral("cmdRead"))->click();
    }

    // Numbered on from the source before, each as ReadSource lists a file.
    const OneByOne expected = oneByOne(QStringList{before} + folder.learned);
    QCOMPARE(f->entries(), expected.entries);
    QCOMPARE(f->entries().at(2), QStringLiteral(" 2. ") + folder.root + QStringLiteral("/a/1.txt"));
    QCOMPARE(transitions(f->w->model()), expected.transitions);
    QCOMPARE(f->control<QLabel>(QStringLiteral("lblInfo"))->text(), expected.info);
    QCOMPARE(f->list()->toolTip(), f->w->model().gStringList());
    // One summary, after the progress dialog has closed.
    QCOMPARE(f->platform.messageTexts(),
             QStringList{summary(1, {Messages::kCompressedNotArchive, folder.root + QStringLiteral("/a/3.txt.gz")})});
    QCOMPARE(f->platform.messages.at(0).icon, Platform::Icon::Exclamation);
    QCOMPARE(f->platform.moments.at(0).locked, false);
    QCOMPARE(f->platform.moments.at(0).waitVisible, false);
    QVERIFY(!f->w->isBusy());
    QCOMPARE(namesWithState(*f->w, kSourceCommands, false), QStringList());
}

void tst_Collections::archiveThroughFileCommand_data()
{
    QTest::addColumn<int>("form");
    QTest::newRow("zip") << int(ArchiveMaker::Form::Zip);
    QTest::newRow("tar.xz") << int(ArchiveMaker::Form::TarXz);
    QTest::newRow("7z") << int(ArchiveMaker::Form::SevenZip);
}

void tst_Collections::archiveThroughFileCommand()
{
    QFETCH(int, form);
    const QByteArray ruby = Cp932::encode(lines(QStringLiteral("ルビ"), 30));
    const QByteArray second = QStringLiteral("ＵＴＦ－８の作品\n").toUtf8();
    const QString path = f->files.write(
        QStringLiteral("works.bin"),
        ArchiveMaker::make(ArchiveMaker::Form(form),
                           {{"55217_ruby_49075.txt", ruby}, {"sub", {}, true}, {"sub/second.txt", second}}));
    f->platform.openResults.enqueue(path);
    f->button(QStringLiteral("cmdRead"))->click();

    // Each member a source of its own, its encoding judged on its own.
    const OneByOne expected =
        oneByOne({f->files.write(QStringLiteral("m1"), ruby), f->files.write(QStringLiteral("m2"), second)});
    QStringList entries = expected.entries;
    entries[0] = QStringLiteral(" 1. ") + path + QStringLiteral(":55217_ruby_49075.txt");
    entries[2] = QStringLiteral(" 2. ") + path + QStringLiteral(":sub/second.txt");
    QCOMPARE(f->entries(), entries);
    QCOMPARE(transitions(f->w->model()), expected.transitions);
    QCOMPARE(f->platform.messageTexts(), QStringList());
    // The file command's dialog starts with the archive next time.
    f->button(QStringLiteral("cmdRead"))->click();
    QCOMPARE(f->platform.openDialogNames.last(), path);
}

void tst_Collections::summaryNamesTheFirstFew()
{
    const Folder folder{f->files.path(QStringLiteral("many")), {}};
    const QByteArray gzip = ArchiveMaker::make(ArchiveMaker::Form::GzipOnly, {{"x.txt", QByteArrayLiteral("x")}});
    QStringList shown;
    for (int i = 1; i <= 7; ++i) {
        const QString path = folder.write(QStringLiteral("%1.gz").arg(i), gzip);
        if (i <= 5)
            shown << Messages::kCompressedNotArchive << path;
    }
    // A damaged archive among them, and a good file after it.
    const QString good = folder.write(QStringLiteral("9.txt"), Cp932::encode(QStringLiteral("よい")));
    QByteArray zip = ArchiveMaker::make(ArchiveMaker::Form::ZipStored, {{"z.txt", QByteArray(200, 'z')}});
    zip[100] = 'y';
    folder.write(QStringLiteral("8.zip"), zip);
    f->w->LearnPath(folder.root);

    QCOMPARE(f->entries().value(0), QStringLiteral(" 1. ") + good);
    QCOMPARE(f->entries().size(), 2);
    QCOMPARE(f->platform.messages.size(), 1);
    QCOMPARE(f->platform.messageTexts().at(0), summary(8, shown) + kCrLf + QStringLiteral("ほかに 3 個あります。"));
}

void tst_Collections::emptyFolderSaysSo()
{
    const QString folder = f->files.path(QStringLiteral("empty"));
    QDir().mkpath(folder + QStringLiteral("/sub"));
    f->w->LearnPath(folder);
    QCOMPARE(f->platform.messageTexts(), QStringList{QStringLiteral("読み込める元文章がありません。") + kCrLf + folder});
    QCOMPARE(f->platform.messages.at(0).icon, Platform::Icon::Information);
    QCOMPARE(f->list()->count(), 0);
    QCOMPARE(namesWithState(*f->w, kSourceCommands, true), QStringList());
}

void tst_Collections::oneProgressOverTheCollection()
{
    // Four sources of about the same size: one dialog whose percentage runs
    // up over all of them, never back to the start of a source.
    Folder folder{f->files.path(QStringLiteral("four")), {}};
    for (int i = 0; i < 4; ++i)
        folder.write(QStringLiteral("%1.txt").arg(i), Cp932::encode(lines(QString::number(i), 60)));
    const frmWait *dialog = nullptr;
    bool oneDialog = true;
    QList<int> percents;
    f->w->setProgressHook([&] {
        const auto *wait = f->w->findChild<frmWait *>();
        oneDialog = oneDialog && wait && (!dialog || wait == dialog);
        dialog = wait;
        percents << shownPercent(*f->w);
    });
    f->w->LearnPath(folder.root);

    QCOMPARE(f->w->model().gReadCount, 4);
    QVERIFY(oneDialog);
    QVERIFY2(percents.size() > 8, qPrintable(QString::number(percents.size())));
    QList<int> sorted = percents;
    std::sort(sorted.begin(), sorted.end());
    QCOMPARE(percents, sorted);
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    QVERIFY2(sorted.size() >= 4 && sorted.first() <= 25 && sorted.last() == 100,
             qPrintable(QStringLiteral("%1 values, %2 to %3").arg(sorted.size()).arg(sorted.first()).arg(sorted.last())));
}

void tst_Collections::cancelEndsTheCollection()
{
    Folder folder{f->files.path(QStringLiteral("four")), {}};
    for (int i = 0; i < 4; ++i)
        folder.learned << folder.write(QStringLiteral("%1.txt").arg(i), Cp932::encode(lines(QString::number(i), 60)));
    // 中止 in the second source: the first point after the first source
    // has been listed is the one between the two.
    int points = 0;
    f->w->setProgressHook([&] {
        if (f->w->model().gReadCount == 1 && ++points == 2)
            clickCancel(*f->w);
    });
    f->w->LearnPath(folder.root);

    // The first whole, the second up to the line where it stopped, both
    // listed; no other read, nothing to say.
    QCOMPARE(f->w->model().gReadCount, 2);
    QCOMPARE(f->list()->count(), 4);
    QCOMPARE(f->entries().at(2), QStringLiteral(" 2. ") + folder.learned.at(1));
    QVERIFY(f->w->model().gTotal < 2 * lines(QStringLiteral("0"), 60).size());
    QCOMPARE(f->platform.messageTexts(), QStringList());
    QVERIFY(!f->w->isBusy());
    QCOMPARE(namesWithState(*f->w, kSourceCommands, false), QStringList());
}

void tst_Collections::limitStopsTheCollection()
{
    QVERIFY(f->w->model().setOrderAndLimits(2, 20, 1200) == ModelStore::TableResult::Made);
    f->w->model().InitSource();
    Folder folder{f->files.path(QStringLiteral("three")), {}};
    const QString first = folder.write(QStringLiteral("1.txt"), Cp932::encode(QStringLiteral("あいうえおかきくけこ")));
    folder.write(QStringLiteral("2.gz"), ArchiveMaker::make(ArchiveMaker::Form::GzipOnly, {{"x", "x"}}));
    const QString overrun = folder.write(QStringLiteral("3.txt"), Cp932::encode(QStringLiteral("さしすせそたちつてとなにぬねの")));
    folder.write(QStringLiteral("4.txt"), Cp932::encode(QStringLiteral("はひふへほ")));
    f->w->LearnPath(folder.root);

    // The source that overran is listed and the collection ends with it;
    // the summary still names what was skipped before.
    QCOMPARE(f->w->model().gReadCount, 2);
    QCOMPARE(f->entries().at(0), QStringLiteral(" 1. ") + first);
    QCOMPARE(f->entries().at(2), QStringLiteral(" 2. ") + overrun);
    QCOMPARE(f->list()->count(), 4);
    QCOMPARE(f->platform.messageTexts(),
             (QStringList{Messages::kLimitOverrun,
                          summary(1, {Messages::kCompressedNotArchive, folder.root + QStringLiteral("/2.gz")})}));
    QCOMPARE(f->platform.messages.at(0).icon, Platform::Icon::Exclamation);
    // The limit's message over the progress dialog, as for one source.
    QCOMPARE(f->platform.moments.at(0).waitVisible, true);
    QCOMPARE(f->platform.moments.at(0).locked, false);
    QCOMPARE(f->control<QLabel>(QStringLiteral("lblInfo"))->text(), f->w->model().infoText());
}

// The count's limit says its number, as for one source.
void tst_Collections::countLimitStopsTheCollection()
{
    Folder folder{f->files.path(QStringLiteral("two")), {}};
    const QString first = folder.write(QStringLiteral("1.txt"), QByteArray(32770, 'a'));
    folder.write(QStringLiteral("2.txt"), Cp932::encode(QStringLiteral("はひふへほ")));
    f->w->LearnPath(folder.root);

    QCOMPARE(f->w->model().gReadCount, 1);
    QCOMPARE(f->entries().at(0), QStringLiteral(" 1. ") + first);
    QCOMPARE(f->platform.messageTexts(), QStringList{Messages::kCountLimit.arg(ModelStore::kCountMax)});
}

void tst_Collections::memoryBoundStopsTheCollection()
{
    f->w->model().setAllocationLimit(2 * ModelStore::kBytesPerCell);
    Folder folder{f->files.path(QStringLiteral("two")), {}};
    const QString first = folder.write(QStringLiteral("1.txt"), Cp932::encode(QStringLiteral("abcdef")));
    folder.write(QStringLiteral("2.txt"), Cp932::encode(QStringLiteral("ghijkl")));
    f->w->LearnPath(folder.root);

    // One message, as for one source, and nothing further read.
    QCOMPARE(f->platform.messageTexts(),
             QStringList{Messages::kLearnFailed + kCrLf + first + kCrLf + Messages::kOutOfMemory});
    QCOMPARE(f->platform.messages.at(0).icon, Platform::Icon::Stop);
    QCOMPARE(f->list()->count(), 0);
    QCOMPARE(f->w->model().gReadCount, 0);
    QVERIFY(!f->w->isBusy());
    QVERIFY(!f->w->findChild<frmWait *>());
    QCOMPARE(namesWithState(*f->w, kSourceCommands, true), QStringList());
}

QTEST_MAIN(tst_Collections)
#include "tst_collections.moc"
