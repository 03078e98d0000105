/*
 * Checks the text encoders and the file writers against real files, devices, permission bits, a
 * full disk, racing threads and killed processes. Cases where permission bits must count start
 * this same program again under another user id, with one test function and row as the argument;
 * the child then runs the same body and takes the other branch because its user id is not 0. A
 * prepared path travels to the child through an environment variable, which also tells that body
 * to skip its set-up. Whether a file was replaced or written in place is told from its inode
 * number, and most of the file cases also look for leftovers beside it.
 */
#include "common/messages.h"
#include "common/terminaltext.h"
#include "common/textfile.h"
#include "support/fixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Bounds each single wait on a child, for its end or for its next output, to one minute, so that a
// hung child fails the row.
constexpr int kChildMilliseconds = 60000;
// The same id twice: as text for the options of setpriv, and below as a number for chown. They
// must agree, or the child would not own the file prepared for it.
constexpr const char *kNobody = "65534";
constexpr uid_t kNobodyId = 65534;
// Where the row run as the user nobody finds the file that was made for it.
constexpr const char *kPreparedFile = "TOBELU_TEST_PREPARED_FILE";

// Gives 0 where the path cannot be looked up. Comparing the number before and after a save shows
// how it was done: writing in place keeps the inode, renaming another file over the name changes
// it.
ino_t inodeOf(const QString &path)
{
    struct stat st = {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// Starts the current row of the current test function in a copy of this
// program, kept in `dir`, as the user nobody for whom permission bits count,
// with `setpriv`. False where the copy could not be made.
bool startRowAsUnprivilegedUser(QProcess &child, const QTemporaryDir &dir, const QString &setpriv)
{
    // The build folder may be closed to other users: the copy is not.
    const QFileDevice::Permissions open = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                          | QFileDevice::ReadOther | QFileDevice::ExeOther;
    const QString copy = dir.filePath(QStringLiteral("tst_textfile"));
    // QTemporaryDir makes its folder for the owner alone, so it is opened before the copy goes in.
    // Others get read and execute but not write: enough to enter the folder and run the program.
    if (!dir.isValid() || !QFile::setPermissions(dir.path(), open)
        || !QFile::copy(QCoreApplication::applicationFilePath(), copy) || !QFile::setPermissions(copy, open))
        return false;

    // Qt Test takes "function:row" as an argument and runs just that row, for example
    // "twoSavesAtOnce:in_place".
    const QString row = QStringLiteral("%1:%2").arg(QLatin1String(QTest::currentTestFunction()),
                                                    QLatin1String(QTest::currentDataTag()));
    // Starts from this process's own environment, so a prepared path set with qputenv before the
    // call reaches the child.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The inherited values may name folders that the other user cannot enter or write to.
    env.insert(QStringLiteral("TMPDIR"), QStringLiteral("/tmp"));
    env.insert(QStringLiteral("HOME"), QStringLiteral("/tmp"));
    // Leaks are looked for in this run; the files it names may be closed to the other user.
    env.remove(QStringLiteral("LSAN_OPTIONS"));
    // Options are separated by colons and a later one wins, so the addition goes last:
    // "abort_on_error=1" becomes "abort_on_error=1:detect_leaks=0".
    const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
    env.insert(QStringLiteral("ASAN_OPTIONS"), asan.isEmpty() ? QStringLiteral("detect_leaks=0") : asan + QStringLiteral(":detect_leaks=0"));
    child.setProcessEnvironment(env);
    child.setWorkingDirectory(dir.path());
    // Clearing the groups matters as much as the ids: a supplementary group kept from root could
    // still open files by their group bits. The "--" ends setpriv's own options, so that the rest
    // is taken as program and argument.
    child.start(setpriv, {QStringLiteral("--reuid=%1").arg(QLatin1String(kNobody)),
                          QStringLiteral("--regid=%1").arg(QLatin1String(kNobody)), QStringLiteral("--clear-groups"),
                          QStringLiteral("--"), copy, row});
    // True says only that the start was asked for. A setpriv that cannot run shows up in the
    // caller's first wait.
    return true;
}

// Runs the current row of the current test function as the user nobody
// and checks that it passed there.
void runRowAsUnprivilegedUser()
{
    // QSKIP and QVERIFY return from this helper alone, not from the test function that called it,
    // so callers must themselves leave out the part meant for the child.
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    if (setpriv.isEmpty())
        QSKIP("setpriv is not installed: cannot run as an unprivileged user");
    // Declared before the process, so it is destroyed after it: the child is gone before the
    // folder with its program is removed.
    QTemporaryDir dir;
    QProcess child;
    QVERIFY(startRowAsUnprivilegedUser(child, dir, setpriv));
    QVERIFY(child.waitForFinished(kChildMilliseconds));
    const QString out = QString::fromLocal8Bit(child.readAllStandardOutput() + child.readAllStandardError());
    // Both channels are joined above so that a failure here prints what the child itself reported.
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, qPrintable(out));
    // Exit code 0 is not enough, since a skipped row or an empty selection can end with it too.
    // The child must have printed the line for this very row, with the spacing of Qt Test's plain
    // text output, for example "PASS   : tst_TextFile::twoSavesAtOnce(in_place)".
    QVERIFY2(out.contains(QStringLiteral("PASS   : tst_TextFile::%1(%2)")
                              .arg(QLatin1String(QTest::currentTestFunction()), QLatin1String(QTest::currentDataTag()))),
             qPrintable(out));
}

// A small file system mounted at a folder for as long as it lives.
class SmallFileSystem {
public:
    explicit SmallFileSystem(const QString &folder) : folder_(QFile::encodeName(folder))
    {
        // With mode 0755 the top folder belongs to root and others may only enter and read it, so
        // another user can write to a file of his own there but create none beside it.
        mounted_ = ::mount("tmpfs", folder_.constData(), "tmpfs", 0, "size=64k,mode=0755") == 0;
        // errno is taken at once, before another call can change it.
        error_ = mounted_ ? 0 : errno;
    }
    // Detaching takes the mount out of the tree even while something still uses it, so the folder
    // beneath can then be removed. Nothing is unmounted where the mount failed.
    ~SmallFileSystem()
    {
        if (mounted_)
            ::umount2(folder_.constData(), MNT_DETACH);
    }
    // A copy would unmount the same folder a second time.
    SmallFileSystem(const SmallFileSystem &) = delete;
    SmallFileSystem &operator=(const SmallFileSystem &) = delete;
    bool mounted() const { return mounted_; }
    int error() const { return error_; }

private:
    QByteArray folder_;
    bool mounted_ = false;
    int error_ = 0;
};

// A file that cannot be opened reads as empty. Callers compare with content that is not empty or
// check the size, so such a file still fails them.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The class name is also spelled out in the PASS line that runRowAsUnprivilegedUser() looks for;
// renaming one without the other fails the rows run by a child.
class tst_TextFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void encoding_data();
    void encoding();
    void writes_data();
    void writes();
    void deviceIsWrittenInPlace();
    void failedWriteKeepsWhatWasThere_data();
    void failedWriteKeepsWhatWasThere();
    void folderPermissions_data();
    void folderPermissions();
    void smallFileSystem_data();
    void smallFileSystem();
    void twoSavesAtOnce_data();
    void twoSavesAtOnce();
    void killedDuringSavesInPlace_data();
    void killedDuringSavesInPlace();
};

void tst_TextFile::encoding_data()
{
    // The two UTF-16 halves of U+1F600: taken in order they make one character, while either alone
    // is not valid text.
    const QString high(QChar(0xD83D));
    const QString low(QChar(0xDE00));
    QTest::addColumn<TextEncoding>("encoding");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    // Held apart from the next column because text can be encoded without a replacement and still
    // read back as something else, as the wave dash row shows.
    QTest::addColumn<bool>("representable");
    QTest::addColumn<bool>("readsBack");   // the bytes read back as the text itself
    const TextEncoding cp932 = TextEncoding::Cp932;
    QTest::newRow("cp932_empty") << cp932 << QString() << QByteArray() << true << true;
    QTest::newRow("cp932_line_ends_as_they_stand") << cp932 << QStringLiteral("a\r\nb\nc\r") << QByteArray("a\r\nb\nc\r") << true << true;
    // Two bytes each for the kana and the kanji, one byte for the half-width kana: five bytes for
    // three characters.
    QTest::newRow("cp932_kana_and_kanji") << cp932 << QStringLiteral("あ漢ｱ") << QByteArray("\x82\xa0\x8a\xbf\xb1") << true << true;
    QTest::newRow("cp932_accent_becomes_question_mark") << cp932 << QStringLiteral("café") << QByteArray("caf?") << false << false;
    // Written with the code of the full-width form, which is what it reads back as.
    QTest::newRow("cp932_wave_dash_as_full_width_tilde") << cp932 << QStringLiteral("〜") << QByteArray("\x81\x60") << true
                                                         << false;
    // The emoji takes two UTF-16 units and each is replaced by itself, hence two marks for one
    // visible character.
    QTest::newRow("cp932_emoji_is_two_question_marks") << cp932 << QStringLiteral("a😀") << QByteArray("a??") << false << false;

    const TextEncoding utf8 = TextEncoding::Utf8;
    QTest::newRow("utf8_empty_no_mark") << utf8 << QString() << QByteArray() << true << true;
    QTest::newRow("utf8_accent_hangul_emoji_crlf")
        << utf8 << QStringLiteral("é\r\n한😀") << QByteArray("\xc3\xa9\r\n\xed\x95\x9c\xf0\x9f\x98\x80") << true << true;
    // A half without its partner is written as U+FFFD, the bytes EF BF BD, and the text then
    // counts as not representable.
    QTest::newRow("utf8_lone_high_half_at_end") << utf8 << QStringLiteral("a") + high << QByteArray("a\xef\xbf\xbd") << false << false;
    // The literal is split because a hex escape takes in all hex digits that follow: "\xbda" would
    // be read as one escape.
    QTest::newRow("utf8_lone_low_half_at_start") << utf8 << low + QStringLiteral("a") << QByteArray("\xef\xbf\xbd" "a") << false << false;
    QTest::newRow("utf8_halves_in_wrong_order") << utf8 << low + high << QByteArray("\xef\xbf\xbd\xef\xbf\xbd") << false << false;
    // The first half has no partner and becomes U+FFFD; the second joins the low half after it and
    // comes out as the four bytes of the emoji.
    QTest::newRow("utf8_pair_after_a_lone_half") << utf8 << high + high + low
                                                 << QByteArray("\xef\xbf\xbd\xf0\x9f\x98\x80") << false << false;

    const TextEncoding bom = TextEncoding::Utf8WithBom;
    // Empty text still gets the three bytes of the mark, unlike plain UTF-8, which gives no bytes.
    QTest::newRow("utf8_bom_empty_is_the_mark") << bom << QString() << QByteArray("\xef\xbb\xbf") << true << true;
    QTest::newRow("utf8_bom_text") << bom << QStringLiteral("é\r\n") << QByteArray("\xef\xbb\xbf\xc3\xa9\r\n") << true << true;
}

void tst_TextFile::encoding()
{
    QFETCH(TextEncoding, encoding);
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, representable);
    QFETCH(bool, readsBack);
    QCOMPARE(encodeText(text, encoding), bytes);
    QCOMPARE(canEncodeText(text, encoding), representable);
    QCOMPARE(readsBackAsItself(text, encoding), readsBack);
}

void tst_TextFile::writes_data()
{
    QTest::addColumn<QByteArray>("before");   // null: no file there yet
    QTest::newRow("new_file") << QByteArray();
    QTest::newRow("replaces_a_longer_file") << QByteArray("an older and longer content");
    // QByteArray("") is empty but not null, which is how the test tells this row from the one
    // without a file.
    QTest::newRow("replaces_an_empty_file") << QByteArray("");
}

void tst_TextFile::writes()
{
    QFETCH(QByteArray, before);
    TempFiles files;
    const QString path = before.isNull() ? files.path(QStringLiteral("out.txt"))
                                         : files.write(QStringLiteral("out.txt"), before);
    QString error;
    // Four bytes are written, 82 A0 0D 0A. In the row with the older content of 27 bytes, a tail
    // left over from it would show in the comparison.
    QVERIFY(writeTextFile(path, QStringLiteral("あ\r\n"), TextEncoding::Cp932, &error));
    QVERIFY(error.isEmpty());
    QCOMPARE(files.read(QStringLiteral("out.txt")), QByteArray("\x82\xa0\r\n"));
    // Nothing is left beside it.
    QCOMPARE(QDir(files.path(QString())).entryList(QDir::Files), QStringList{QStringLiteral("out.txt")});
}

void tst_TextFile::deviceIsWrittenInPlace()
{
    QString error;
    QVERIFY(writeFileBytes(QStringLiteral("/dev/null"), "text", &error));
    // Had a new file been renamed over the device, the path would now be a regular file.
    QVERIFY(!QFileInfo(QStringLiteral("/dev/null")).isFile());
}

void tst_TextFile::failedWriteKeepsWhatWasThere_data()
{
    QTest::addColumn<QString>("target");
    // Names are taken inside the temporary folder unless they start with "/", which leaves the
    // device path as it is.
    QTest::newRow("folder_in_place_of_file") << "folder";
    QTest::newRow("folder_missing") << "missing/out.txt";
    // The file exists, but no temporary file can be made beside it: its
    // name is as long as a name can be.
    QTest::newRow("existing_file_no_room_for_temporary") << QString(255, QLatin1Char('n'));
    // This device can be opened for writing but fails each write with "no space left", so the
    // error comes after the open.
    QTest::newRow("device_full") << "/dev/full";
}

void tst_TextFile::failedWriteKeepsWhatWasThere()
{
    QFETCH(QString, target);
    TempFiles files;
    const QString path = target.startsWith(QLatin1Char('/')) ? target : files.path(target);
    if (target == QLatin1String("folder"))
        QVERIFY(QDir().mkpath(path));
    // The row is known by its first letter alone: another target starting with "n" would also get
    // a file with old content.
    const bool existing = target.startsWith(QLatin1Char('n'));
    if (existing)
        files.write(target, "old");

    QString error;
    QVERIFY(!writeFileBytes(path, "new", &error));
    QVERIFY(!error.isEmpty());
    if (existing)
        QCOMPARE(files.read(target), QByteArray("old"));
    if (target == QLatin1String("folder"))
        QVERIFY(QFileInfo(path).isDir());
    if (target == QLatin1String("/dev/full"))
        QVERIFY(!QFileInfo(path).isFile());   // still the device
    // Checked in all rows, but it matters for the missing folder: a failed save must not have
    // created it.
    QVERIFY(!QFileInfo::exists(files.path(QStringLiteral("missing"))));
}

void tst_TextFile::folderPermissions_data()
{
    QTest::addColumn<bool>("folderWritable");
    QTest::addColumn<bool>("fileWritable");
    QTest::addColumn<bool>("written");
    // Means that the inode stayed the same. It is therefore also true where the save fails and the
    // old file is left alone.
    QTest::addColumn<bool>("inPlace");
    QTest::addColumn<InPlace>("whereNoNewFile");

    const InPlace keeping = InPlace::KeepingOld;
    QTest::newRow("writable_folder_file_replaced_whole") << true << true << true << false << keeping;
    QTest::newRow("read_only_folder_file_written_in_place") << false << true << true << true << keeping;
    QTest::newRow("read_only_folder_and_file_fail_and_keep") << false << false << false << true << keeping;
    QTest::newRow("read_only_folder_in_place_refused") << false << true << false << true << InPlace::Refused;
}

void tst_TextFile::folderPermissions()
{
    QFETCH(bool, folderWritable);
    QFETCH(bool, fileWritable);
    QFETCH(bool, written);
    QFETCH(bool, inPlace);
    QFETCH(InPlace, whereNoNewFile);
    // Root passes over permission bits, so a row with something closed would prove nothing here.
    // The child has another user id, falls through this test and runs the rest.
    if (::geteuid() == 0 && !(folderWritable && fileWritable)) {
        runRowAsUnprivilegedUser();
        return;
    }

    TempFiles files;
    const QString folder = files.path(QStringLiteral("folder"));
    QVERIFY(QDir().mkpath(folder));
    const QString path = files.write(QStringLiteral("folder/saved.txt"), "an older and longer content");
    const ino_t before = inodeOf(path);
    const QFileDevice::Permissions all = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    QVERIFY(QFile::setPermissions(path, fileWritable ? QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                     : QFileDevice::ReadOwner));
    // Execute stays, so that the file inside can still be reached; without write no name can be
    // added to the folder or replaced in it. This comes after the file was made for the same
    // reason.
    QVERIFY(QFile::setPermissions(folder, folderWritable ? all : QFileDevice::ReadOwner | QFileDevice::ExeOwner));

    QString error;
    const bool ok = writeFileBytes(path, "new", &error, whereNoNewFile);
    // Done before the checks, because a failing one returns at once.
    QFile::setPermissions(folder, all);   // so that the folder can be removed

    QCOMPARE(ok, written);
    QCOMPARE(error.isEmpty(), written);
    if (whereNoNewFile == InPlace::Refused)
        QCOMPARE(error, Messages::kNoNewFileInFolder);
    QCOMPARE(files.read(QStringLiteral("folder/saved.txt")), written ? QByteArray("new") : QByteArray("an older and longer content"));
    QCOMPARE(inodeOf(path) == before, inPlace);
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("saved.txt")});
}

void tst_TextFile::smallFileSystem_data()
{
    QTest::addColumn<bool>("folderWritable");   // false: as nobody, in a folder of root's
    // 81 KiB exceeds the file system even by itself, while 40 KiB fits beside the old 4 KiB: 44 of
    // 64.
    QTest::addColumn<int>("newSize");           // the file system holds 64 KiB
    QTest::addColumn<bool>("written");

    QTest::newRow("replaced_larger_than_the_room_keeps_old") << true << 81 * 1024 << false;
    QTest::newRow("in_place_larger_than_the_room_keeps_old") << false << 81 * 1024 << false;
    QTest::newRow("in_place_within_the_room") << false << 40 * 1024 << true;
}

// A save that the file system has no room for names the cause and leaves
// the old file whole, also where it is written in place.
void tst_TextFile::smallFileSystem()
{
    QFETCH(bool, folderWritable);
    QFETCH(int, newSize);
    QFETCH(bool, written);
    const QByteArray old(4096, 'o');
    const QByteArray bytes(newSize, 'n');
    // Set only in the child, which then skips the set-up below and goes straight to the save.
    QString path = qEnvironmentVariable(kPreparedFile);
    // The order of these two matters: the file system is destroyed first and unmounted, and only
    // then is the folder it was mounted on removed.
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<SmallFileSystem> fs;
    if (path.isEmpty()) {
        if (::geteuid() != 0)
            QSKIP("mounting a small file system needs root");
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        // Open to nobody on the way to the file.
        QVERIFY(QFile::setPermissions(dir->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                       | QFileDevice::ReadOther | QFileDevice::ExeOther));
        fs = std::make_unique<SmallFileSystem>(dir->path());
        if (!fs->mounted())
            QSKIP(qPrintable(QStringLiteral("cannot mount a small file system: ") + QString::fromLocal8Bit(std::strerror(fs->error()))));
        path = dir->filePath(QStringLiteral("saved.txt"));
        // Made after the mount, so it lies on the small file system and not in the folder hidden
        // beneath it.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(old) == old.size());
        file.close();
        // The child may write to the file as its owner, but the folder stays root's, which leaves
        // it writing in place as the only way.
        QCOMPARE(::chown(QFile::encodeName(path).constData(), kNobodyId, kNobodyId), 0);
        if (!folderWritable) {
            // Must be set before the child starts and taken away after it: a later row in this
            // process would otherwise take the path for its own and skip its set-up.
            qputenv(kPreparedFile, QFile::encodeName(path));
            runRowAsUnprivilegedUser();
            qunsetenv(kPreparedFile);
            // Looks at the file again from outside, after the child has ended.
            QCOMPARE(readAll(path), written ? bytes : old);
            return;
        }
    }

    // Reached by root in the row with a writable folder, and by the child in the other two.
    QString error;
    QCOMPARE(writeFileBytes(path, bytes, &error), written);
    QCOMPARE(readAll(path), written ? bytes : old);
    QCOMPARE(error, written ? QString() : TerminalText::systemError(ENOSPC));
    QCOMPARE(QDir(QFileInfo(path).path()).entryList(QDir::Files), QStringList{QStringLiteral("saved.txt")});
}

void tst_TextFile::twoSavesAtOnce_data()
{
    QTest::addColumn<bool>("folderWritable");
    QTest::newRow("replaced") << true;
    QTest::newRow("in_place") << false;
}

// Two saves of one file at once leave one of the two contents whole, and
// the one that stands was reported written.
void tst_TextFile::twoSavesAtOnce()
{
    QFETCH(bool, folderWritable);
    if (::geteuid() == 0 && !folderWritable) {
        runRowAsUnprivilegedUser();
        return;
    }
    // The two rarely meet at the moment that matters: many rounds, small files.
    constexpr int kRounds = 200;
    TempFiles files;
    const QString folder = files.path(QStringLiteral("folder"));
    QVERIFY(QDir().mkpath(folder));
    const QString path = files.write(QStringLiteral("folder/saved.txt"), "old");
    const QFileDevice::Permissions all = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    QVERIFY(QFile::setPermissions(folder, folderWritable ? all : QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    // Different letters and lengths make a mixture visible: the shorter written over the longer
    // without a cut would leave 32 KiB of b followed by 32 KiB of a, which equals neither.
    const QByteArray longer(64 * 1024, 'a');
    const QByteArray shorter(32 * 1024, 'b');
    for (int round = 0; round < kRounds; ++round) {
        // Both threads count themselves in and spin until the count is 2, so that the saves begin
        // as close together as possible whichever thread was started first.
        std::atomic<int> ready{0};
        // Which of the two starts first changes from round to round.
        const QByteArray *contents[2] = {&longer, &shorter};
        if (round % 2 == 1)
            std::swap(contents[0], contents[1]);
        // Each thread writes its own element and both are read after the joins, so no lock is
        // needed.
        bool written[2] = {};
        const auto save = [&](int i) {
            ++ready;
            while (ready.load() < 2) {
            }
            written[i] = writeFileBytes(path, *contents[i]);
        };
        std::thread first(save, 0);
        std::thread second(save, 1);
        first.join();
        second.join();
        const QByteArray now = files.read(QStringLiteral("folder/saved.txt"));
        if (now != longer && now != shorter) {
            QFile::setPermissions(folder, all);
            QFAIL(qPrintable(QStringLiteral("round %1: a mixed file of %2 bytes").arg(round).arg(now.size())));
        }
        // Finds the save whose content stands and asks for its result. In round 1 contents[0] is
        // the shorter one, so a file of b's requires written[0]. The other save may have reported
        // either result.
        QVERIFY(written[now == *contents[0] ? 0 : 1]);
    }
    QFile::setPermissions(folder, all);   // so that the folder can be removed
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("saved.txt")});
}

void tst_TextFile::killedDuringSavesInPlace_data()
{
    QTest::addColumn<int>("kills");
    QTest::newRow("twenty_kills") << 20;
}

// Saves in place killed at any moment leave no file shorter than both
// contents and no byte that neither holds: the old content is never cut
// away before the new one stands over it.
void tst_TextFile::killedDuringSavesInPlace()
{
    QFETCH(int, kills);
    const QByteArray longer(64 * 1024, 'a');
    const QByteArray shorter(32 * 1024, 'b');
    const QString prepared = qEnvironmentVariable(kPreparedFile);
    // This branch does not return: the child saves over and over until the parent kills it. The
    // file starts with the longer content, so the first save is the shorter one and each later
    // save changes the length.
    if (!prepared.isEmpty()) {
        // As nobody: the two contents in turn until killed.
        for (int i = 0;; ++i) {
            writeFileBytes(prepared, i % 2 == 0 ? shorter : longer);
            if (i == 0) {
                // Sent once, after the first save has returned, and flushed at once: from then on
                // the parent knows that start-up is over and a kill falls among the later saves.
                std::fputs("saving\n", stderr);
                std::fflush(stderr);
            }
        }
    }
    if (::geteuid() != 0)
        QSKIP("the saves are run as nobody in a folder of root's: needs root");
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    if (setpriv.isEmpty())
        QSKIP("setpriv is not installed: cannot run as an unprivileged user");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                  | QFileDevice::ReadOther | QFileDevice::ExeOther));
    const QString path = dir.filePath(QStringLiteral("saved.txt"));
    {
        // The block closes the file, so its content is written out before a child touches it.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(longer) == longer.size());
    }
    QCOMPARE(::chown(QFile::encodeName(path).constData(), kNobodyId, kNobodyId), 0);
    qputenv(kPreparedFile, QFile::encodeName(path));
    // Removes the variable on each way out, also where a check in the loop below returns early.
    const auto unset = qScopeGuard([] { qunsetenv(kPreparedFile); });
    for (int kill = 0; kill < kills; ++kill) {
        // A fresh folder for each round, since the program is copied into it each time; declared
        // before the process so that it outlives it.
        QTemporaryDir copy;
        QProcess child;
        // readAll() and waitForReadyRead() both follow the chosen channel, and the word waited for
        // comes on standard error.
        child.setReadChannel(QProcess::StandardError);
        QVERIFY(startRowAsUnprivilegedUser(child, copy, setpriv));
        // The wait gives false on a time-out or when the child ends, so a child that never gets to
        // saving fails here and does not loop.
        while (!child.readAll().contains("saving"))
            QVERIFY(child.waitForReadyRead(kChildMilliseconds));
        // From 0 to 4999 microseconds, so that the kills fall at different points of a save.
        QThread::usleep(QRandomGenerator::global()->bounded(5000));
        // On Unix this is SIGKILL, which the child cannot catch, so it gets no chance to tidy up.
        // setpriv has by then replaced itself with the program, so the signal hits the saving
        // process itself.
        child.kill();
        // The file is read only once the child has ended, when no write can still be under way.
        QVERIFY(child.waitForFinished(kChildMilliseconds));
        const QByteArray now = readAll(path);
        // A mixture is allowed here, unlike with two saves at once: 16 KiB of b before 48 KiB of a
        // passes, but a file of 20 KiB or one with a zero byte fails. The next round goes on from
        // whatever this one left.
        QVERIFY2(now.size() >= shorter.size() && now.count('a') + now.count('b') == now.size(),
                 qPrintable(QStringLiteral("kill %1: %2 bytes").arg(kill).arg(now.size())));
    }
}

// Creates a QCoreApplication, which needs no display and from which the path of the running
// program is taken for the copy.
QTEST_GUILESS_MAIN(tst_TextFile)
#include "tst_textfile.moc"
