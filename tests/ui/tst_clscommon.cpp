/*
 * Checks how paths get their final separator, how strings are cut and trimmed, which code comes
 * back from opening a document, and how a chain of links leads to the program's real folder. Each
 * _data slot supplies rows, and the slot of the same name runs once per row. Before each row
 * init() makes a new temporary folder and a new fake platform, so files, links and recorded calls
 * do not carry over. Rows name files relative to that folder: at() makes the paths absolute and
 * makeFile() creates the files.
 */
#include "widgets/clscommon.h"

#include "common/programfolder.h"
#include "support/fakeplatform.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

class tst_ClsCommon : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();

    void chkPathBS_data();
    void chkPathBS();
    void vbhtTrim_data();
    void vbhtTrim();
    void getPath_data();
    void getPath();
    void shellExe_data();
    void shellExe();
    void programFolderOf_data();
    void programFolderOf();

private:
    // Makes `relativePath` (and its folders) below the temporary folder as
    // an empty file.
    QString makeFile(const QString &relativePath);
    // Joins by text alone and resolves nothing, so a ".." or a link in `relativePath` reaches the
    // tested function as written.
    QString at(const QString &relativePath) const { return root_ + QLatin1Char('/') + relativePath; }

    std::unique_ptr<QTemporaryDir> dir_;
    // Canonical and without a final separator, which at() adds. Results are compared as strings,
    // so a root that still held a link would differ from the resolved paths.
    QString root_;
    std::unique_ptr<FakePlatform> platform_;
};

void tst_ClsCommon::init()
{
    // Replacing the previous object deletes its folder, so a row does not see the files and links
    // of the row before.
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    // The temporary folder may itself lie behind a link.
    root_ = QFileInfo(dir_->path()).canonicalFilePath();
    platform_ = std::make_unique<FakePlatform>();
}

// Returns the absolute path, or an empty string when the file cannot be opened. QVERIFY returns
// without a value and so cannot be used here; the callers check the result instead.
QString tst_ClsCommon::makeFile(const QString &relativePath)
{
    const QString path = at(relativePath);
    // QFile::open makes no folders, so they have to exist before the file is opened.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    return path;
}

void tst_ClsCommon::chkPathBS_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::newRow("root_folder_unchanged") << "/" << "/";
    QTest::newRow("folder_gets_separator") << "/opt/tobelu" << "/opt/tobelu/";
    QTest::newRow("final_separator_kept_single") << "/opt/tobelu/" << "/opt/tobelu/";
    QTest::newRow("empty_gives_separator") << "" << "/";
    QTest::newRow("relative_folder") << "help" << "help/";
    QTest::newRow("backslash_is_no_separator") << "C:\\" << "C:\\/";
    QTest::newRow("blank_at_end_is_a_character") << "/opt/a " << "/opt/a /";
}

void tst_ClsCommon::chkPathBS()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(clsCommon::ChkPathBS(path), expected);
}

void tst_ClsCommon::vbhtTrim_data()
{
    QTest::addColumn<QString>("incoming");
    QTest::addColumn<QString>("expected");
    // QStringLiteral takes its length from the literal and keeps the NUL; a plain char literal
    // would end there. The cut leaves "  abc", the trim "abc".
    QTest::newRow("cut_at_nul_then_trimmed") << QStringLiteral("  abc\0xyz") << "abc";
    QTest::newRow("blanks_around_no_nul") << "  abc  " << "abc";
    QTest::newRow("inner_blanks_kept") << " a b " << "a b";
    // The cut has to come before the trim: it leaves " abc ", whose last blank lay in the middle
    // of the incoming string.
    QTest::newRow("blanks_before_nul_trimmed") << QStringLiteral(" abc \0 x") << "abc";
    QTest::newRow("nul_first_gives_empty") << QStringLiteral("\0abc") << "";
    QTest::newRow("only_nuls_gives_empty") << QString(255, QChar(u'\0')) << "";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("blanks_only") << "   " << "";
    QTest::newRow("tab_is_not_a_blank") << "\tabc \t" << "\tabc \t";
    // U+3000 counts as white space for QString::trimmed(), as does the tab of the row above. Both
    // stay here, so that function cannot stand in for the trim.
    QTest::newRow("ideographic_space_kept") << "　abc　" << "　abc　";
}

void tst_ClsCommon::vbhtTrim()
{
    QFETCH(QString, incoming);
    QFETCH(QString, expected);
    QCOMPARE(clsCommon::VBHTTrim(incoming), expected);
}

void tst_ClsCommon::getPath_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("expected");
    QTest::newRow("folder_without_separator") << "/usr/lib/tobelu" << "/usr/lib/tobelu/";
    QTest::newRow("root_folder_single_separator") << "/" << "/";
    QTest::newRow("folder_with_separator") << "/usr/lib/tobelu/" << "/usr/lib/tobelu/";
    QTest::newRow("doubled_separators_folded") << "/usr//lib/tobelu//" << "/usr/lib/tobelu/";
    QTest::newRow("root_written_twice") << "//" << "/";
}

void tst_ClsCommon::getPath()
{
    QFETCH(QString, folder);
    QFETCH(QString, expected);
    platform_->folder = folder;
    QCOMPARE(clsCommon(*platform_).GetPath(), expected);
}

void tst_ClsCommon::shellExe_data()
{
    QTest::addColumn<QString>("existing");   // file to make, empty for none
    QTest::addColumn<QString>("document");
    QTest::addColumn<bool>("desktopOpens");
    QTest::addColumn<int>("expected");
    QTest::addColumn<bool>("asked");          // whether the desktop was asked

    QTest::newRow("opened_code_above_32") << "help/index.htm" << "help/index.htm" << true
                                          << clsCommon::kShellOpened << true;
    QTest::newRow("desktop_refuses_code_31") << "help/index.htm" << "help/index.htm" << false
                                             << clsCommon::kShellNoAssociation << true;
    QTest::newRow("missing_document_code_2") << "help/other.htm" << "help/index.htm" << true
                                             << clsCommon::kShellFileNotFound << false;
    QTest::newRow("missing_folder_code_3") << "" << "help/index.htm" << true << clsCommon::kShellPathNotFound
                                           << false;
    // "help" is made as a file here, so the path of the document has no folder and gives the
    // folder code, not the file code.
    QTest::newRow("file_in_place_of_folder_code_3") << "help" << "help/index.htm" << true
                                                    << clsCommon::kShellPathNotFound << false;
    // The link exists but its target does not. Its folder, the temporary one, does exist, so the
    // code is 2 and not 3.
    QTest::newRow("broken_link_code_2") << "" << "dangling.htm" << true << clsCommon::kShellFileNotFound << false;
}

void tst_ClsCommon::shellExe()
{
    QFETCH(QString, existing);
    QFETCH(QString, document);
    QFETCH(bool, desktopOpens);
    QFETCH(int, expected);
    QFETCH(bool, asked);

    if (!existing.isEmpty())
        QVERIFY(!makeFile(existing).isEmpty());
    // The first argument is the target. A link can be made to a target that does not exist, and
    // "nowhere" is not created.
    QVERIFY(QFile::link(at(QStringLiteral("nowhere")), at(QStringLiteral("dangling.htm"))));
    platform_->openDocumentResult = desktopOpens;

    const QString path = at(document);
    const int code = clsCommon(*platform_).ShellExe(nullptr, path, 0);

    QCOMPARE(code, expected);
    // Callers tell success by a code above kShellErrorMax, so both sides must agree: true for the
    // opened row, false for the others.
    QCOMPARE(code > clsCommon::kShellErrorMax, expected == clsCommon::kShellOpened);
    QCOMPARE(platform_->openedDocuments, asked ? QStringList{path} : QStringList{});
}

void tst_ClsCommon::programFolderOf_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("expected");
    QTest::newRow("real_file") << "lib/tobelu/tobelu" << "lib/tobelu";
    QTest::newRow("link_in_bin") << "bin/tobelu" << "lib/tobelu";
    QTest::newRow("link_to_link") << "link-to-bin-link" << "lib/tobelu";
    QTest::newRow("through_linked_folder") << "opt/tobelu" << "lib/tobelu";
    QTest::newRow("dot_dot_in_path") << "bin/../lib/tobelu/tobelu" << "lib/tobelu";
    // A missing file has no canonical path, so the folder must come from the absolute path: "gone"
    // below the root.
    QTest::newRow("missing_file_made_absolute") << "gone/tobelu" << "gone";
}

void tst_ClsCommon::programFolderOf()
{
    QFETCH(QString, program);
    QFETCH(QString, expected);

    // The installed layout: the program and its help folder in lib/tobelu,
    // a link to the program in bin, and links to those links.
    QVERIFY(!makeFile(QStringLiteral("lib/tobelu/tobelu")).isEmpty());
    QVERIFY(!makeFile(QStringLiteral("lib/tobelu/help/index.htm")).isEmpty());
    QVERIFY(QDir(root_).mkpath(QStringLiteral("bin")));
    // A relative target is resolved from the folder of the link: from bin, "../lib/tobelu/tobelu"
    // leads to lib/tobelu/tobelu.
    QVERIFY(QFile::link(QStringLiteral("../lib/tobelu/tobelu"), at(QStringLiteral("bin/tobelu"))));
    QVERIFY(QFile::link(QStringLiteral("bin/tobelu"), at(QStringLiteral("link-to-bin-link"))));
    QVERIFY(QFile::link(QStringLiteral("lib/tobelu"), at(QStringLiteral("opt"))));

    // The qualifier is needed: inside the class the plain name means the test slot.
    const QString folder = ::programFolderOf(at(program));
    QCOMPARE(folder, at(expected));
    platform_->folder = folder;
    // The help file must be reachable from the folder found. The row with the missing file has no
    // help folder beside it and is left out.
    if (QFileInfo::exists(at(program)))
        QVERIFY(QFileInfo::exists(clsCommon(*platform_).GetPath() + QStringLiteral("help/index.htm")));
}

QTEST_GUILESS_MAIN(tst_ClsCommon)
#include "tst_clscommon.moc"
