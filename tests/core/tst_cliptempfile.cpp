/*
 * Checks the choice of folder and the content of the file in three table-driven tests. folders()
 * compares the list of candidate folders, program folder before cache folder. The other two call
 * write() in a temporary folder, then compare the returned path and the bytes on disk; an empty
 * result means that no folder could take the file.
 */
#include "common/cliptempfile.h"
#include "support/fixtures.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

// Where the clipboard's temporary file goes, and what it holds.
class tst_ClipTempFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void folders_data();
    void folders();
    void writesBesideTheProgramOrElseInTheCache_data();
    void writesBesideTheProgramOrElseInTheCache();
    void contentKeepsEveryCharacter_data();
    void contentKeepsEveryCharacter();
};

void tst_ClipTempFile::folders_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("cache");
    QTest::addColumn<QStringList>("expected");

    const QString cache = QStringLiteral("/home/u/.cache/tobelu");
    QTest::newRow("build_folder_then_cache")
        << "/home/u/tobelu/build/src" << cache << QStringList{"/home/u/tobelu/build/src", cache};
    // A program installed under a system folder leaves the cache as the one candidate.
    QTest::newRow("installed_in_usr_only_cache") << "/usr/lib/tobelu" << cache << QStringList{cache};
    QTest::newRow("installed_in_usr_local_only_cache") << "/usr/local/lib/tobelu" << cache << QStringList{cache};
    QTest::newRow("installed_in_opt_only_cache") << "/opt/tobelu" << cache << QStringList{cache};
    // Doubled slashes and "." must not hide that the path lies below /usr.
    QTest::newRow("unclean_usr_path_only_cache") << "/usr//lib/./tobelu/" << cache << QStringList{cache};
    // The match has to end at a folder's name, not inside it: /usrdata is another folder.
    QTest::newRow("name_that_begins_like_usr_is_not_usr")
        << "/usrdata/tobelu" << cache << QStringList{"/usrdata/tobelu", cache};
    QTest::newRow("usr_below_home_is_the_users")
        << "/home/u/usr/lib/tobelu" << cache << QStringList{"/home/u/usr/lib/tobelu", cache};
    // An empty name stands for no folder and is left out of the list, which can so become empty,
    // as in the last row.
    QTest::newRow("no_program_folder") << "" << cache << QStringList{cache};
    QTest::newRow("no_cache_folder") << "/home/u/build" << "" << QStringList{"/home/u/build"};
    QTest::newRow("installed_and_no_cache_nowhere") << "/usr/lib/tobelu" << "" << QStringList{};
}

void tst_ClipTempFile::folders()
{
    QFETCH(QString, program);
    QFETCH(QString, cache);
    QFETCH(QStringList, expected);
    QCOMPARE(ClipTempFile::folders(program, cache), expected);
}

void tst_ClipTempFile::writesBesideTheProgramOrElseInTheCache_data()
{
    QTest::addColumn<QString>("program");   // below the test's folder; "-" a file in place of a folder
    QTest::addColumn<QString>("cache");
    QTest::addColumn<QString>("expected");  // the folder written, "" none

    QTest::newRow("beside_the_program") << "program" << "cache" << "program";
    // The program folder is used as it is found, while a missing cache folder is made with all its
    // parents.
    QTest::newRow("missing_program_folder_is_not_made") << "gone" << "cache" << "cache";
    QTest::newRow("file_for_program_folder") << "-" << "cache" << "cache";
    QTest::newRow("missing_cache_folder_is_made") << "-" << "cache/deep/down" << "cache/deep/down";
    // No folder can be made below a plain file, so both candidates fail.
    QTest::newRow("cache_below_a_file_nowhere") << "-" << "plain/cache" << "";
}

void tst_ClipTempFile::writesBesideTheProgramOrElseInTheCache()
{
    QFETCH(QString, program);
    QFETCH(QString, cache);
    QFETCH(QString, expected);

    TempFiles files;
    files.write(QStringLiteral("plain"), "x");
    // Of the folders named in the rows, this alone is made beforehand. A file found in the cache
    // folder therefore shows that write() made it.
    QVERIFY(QDir().mkpath(files.path(QStringLiteral("program"))));
    const QString programFolder = program == QLatin1String("-") ? files.path(QStringLiteral("plain")) : files.path(program);

    const std::optional<QString> path = ClipTempFile::write(QStringLiteral("ab"), programFolder, files.path(cache));
    // Without a path there is nothing to read, so the row ends here.
    if (expected.isEmpty()) {
        QVERIFY(!path);
        return;
    }
    QVERIFY(path);
    QCOMPARE(*path, QDir(files.path(expected)).filePath(QStringLiteral("cliptmp.txt")));
    QCOMPARE(files.read(expected + QStringLiteral("/cliptmp.txt")), QByteArray("ab\r\n"));
    // Falling back to the cache must not leave the missing program folder behind.
    QVERIFY(!QFileInfo::exists(files.path(QStringLiteral("gone"))));
}

void tst_ClipTempFile::contentKeepsEveryCharacter_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    // The line feed of the text stays as it is; CR LF is added once at the end.
    QTest::newRow("code_page_932") << QStringLiteral("あｱ\n") << QByteArray("\x82\xa0\xb1\n\r\n");
    // One character outside code page 932 turns the whole file to UTF-8. The literal is split
    // because "caf" are hex digits and would be read as part of the escape before them.
    QTest::newRow("utf8_with_bom_for_what_932_cannot_hold")
        << QStringLiteral("café") << QByteArray("\xef\xbb\xbf" "caf\xc3\xa9\r\n");
    // Written as the code of its full-width form, it would read back as that.
    QTest::newRow("utf8_with_bom_for_the_wave_dash")
        << QStringLiteral("〜") << QByteArray("\xef\xbb\xbf\xe3\x80\x9c\r\n");
    QTest::newRow("empty_text_a_line_end") << QString() << QByteArray("\r\n");
}

void tst_ClipTempFile::contentKeepsEveryCharacter()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    TempFiles files;
    // Without a cache folder, the file has to go into the program folder.
    const std::optional<QString> path = ClipTempFile::write(text, files.path(QString()), QString());
    QVERIFY(path);
    QCOMPARE(files.read(QStringLiteral("cliptmp.txt")), bytes);
}

QTEST_GUILESS_MAIN(tst_ClipTempFile)
#include "tst_cliptempfile.moc"
