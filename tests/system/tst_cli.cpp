/*
 * Runs the built tobelu-cli as a child process and compares its exit status, standard output and
 * standard error with literal expectations or with results worked out here. Before each row init()
 * makes a fresh temporary folder with two small sources. Most tests then describe the streams,
 * locale and limits in an Io, hand it to runCli() and check the Run that comes back. Tests that
 * need a shell, a terminal, closed descriptors or another user start a QProcess themselves, with
 * the environment from environmentFor(). The _data slots hold the tables, where "%1" usually
 * stands for a path known only at run time. Some tests also learn the same text into a ModelStore
 * in this process, to check the program's random output against the transitions it may use.
 */
#include "common/codepage.h"
#include "common/messages.h"
#include "common/version.h"
#include "model/modelstore.h"
#include "model/statelookup.h"
#include "sources/sourceencoding.h"

#include "support/archivemaker.h"
#include "support/bashcompletion.h"
#include "support/fixtures.h"
#include "support/manualpages.h"
#include "support/modelfilefields.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <set>
#include <QTest>

#include <zlib.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <langinfo.h>
#include <optional>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// The whole second line of a Japanese usage error, prefix and line feed included, so it is
// appended to message() as it stands. It follows errors in how the options were given; failures of
// a source or of the output end with their own line alone.
const QString kSeeHelp = QStringLiteral("tobelu-cli: 詳しくは 'tobelu-cli --help' を実行して下さい。\n");

// Where the program's standard streams go.
struct Io {
    // Being optional keeps "no input given" apart from "empty input given": an empty QByteArray
    // still opens a pipe and closes it at once. When this is set, runCli() does not look at
    // inputFile.
    std::optional<QByteArray> input;  // standard input; the null device when not given
    QString inputFile;                // or standard input from this file
    QString outputFile;               // standard output into this file
    // With this set both streams come back in Run::out and Run::err stays empty. It is the way to
    // check that a report stands after the text, which two separate pipes cannot show.
    bool merged = false;              // standard error into standard output, in the order written
    QString workingDirectory;
    QString locale = QStringLiteral("ja_JP.UTF-8");  // LC_ALL
    // A priority list such as "de:ja:en". environmentFor() removes an inherited LANGUAGE first, so
    // an empty value here really leaves the variable unset, whatever the developer's own session
    // has.
    QString language;                                // LANGUAGE, unset when empty
    QString mecabrc;                                 // MECABRC, MeCab's configuration file, when given
    // The most address space the program may take, so that a run that
    // would take memory without bound aborts instead; 0 for no limit.
    // A sanitizer reserves more than any such limit: it is then not set.
    rlim_t memoryLimit = 0;
};

// What one run left behind. The status stays -1 when the program did not exit by itself, for
// example after an abort, so it equals none of the statuses 0, 1 and 2 that the rows expect. The
// bytes of standard error are kept beside the decoded text because decoding as UTF-8 would lose
// the messages of a run in an EUC-JP locale.
struct Run {
    int status = -1;
    QString out;
    QString err;
    QByteArray errBytes;
};

// The system's description of errno `error` in `locale`, as the program
// shows it there.
QString systemCause(int error, const char *locale = "ja_JP.UTF-8")
{
    // This has to come before newlocale(), which finds the locales made for the tests through
    // LOCPATH. It changes the environment of the test process itself and stays set afterwards;
    // environmentFor() gives the child the same folder, so both sides read the same translations.
    qputenv("LOCPATH", TOBELU_LOCALE_DIR);
    const locale_t l = ::newlocale(LC_ALL_MASK, locale, locale_t(nullptr));
    // newlocale() returns null for a locale that was not built. Ending the whole test program here
    // is clearer than comparing messages with a text in some other language.
    if (!l)
        qFatal("locale %s is missing", locale);
    // strerror_l() answers in the character set of the locale, for instance EUC-JP, so the decoder
    // is chosen by the name that the locale itself gives for its set. The result is Unicode and
    // can be joined with the other expected words.
    QStringDecoder decode(::nl_langinfo_l(CODESET, l));
    // The bytes are copied and decoded before freelocale(), since the string from strerror_l() may
    // belong to the locale object and must not be read after it is gone.
    const QString text = decode(QByteArray(::strerror_l(error, l)));
    ::freelocale(l);
    return text;
}

// Copies the folder `from` with its subfolders to `to`, readable by every user.
bool copyReadableByAll(const QString &from, const QString &to)
{
    // Mode 0644 for the files. The owner keeps the right to write so that the copy can still be
    // handled by whoever made it; group and others only read.
    const auto readable = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                          | QFileDevice::ReadOther;
    // mkpath() also succeeds for a folder that exists already, which lets the caller pass a folder
    // below a QTemporaryDir without making it first.
    if (!QDir().mkpath(to))
        return false;
    // Without QDir::Hidden the listing leaves out names that begin with a dot, so those are not
    // copied. Folders are copied by calling this function again, and the first failure ends the
    // whole copy with false.
    for (const QFileInfo &entry : QDir(from).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString target = to + QLatin1Char('/') + entry.fileName();
        // QFile::copy() does not overwrite, so a second copy into the same place returns false.
        // The permissions are set after the copy because the new file takes over those of its
        // original, which may shut out other users.
        const bool copied = entry.isDir() ? copyReadableByAll(entry.filePath(), target)
                                          : QFile::copy(entry.filePath(), target) && QFile::setPermissions(target, readable);
        if (!copied)
            return false;
    }
    // The folder gets 0755, the files' bits plus execute for everyone: without execute on a folder
    // another user cannot open the files in it, however readable they are.
    return QFile::setPermissions(to, readable | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther);
}

// The width of `line` on a terminal: two columns for a wide East Asian
// character, one for the others.
int terminalColumns(const QString &line)
{
    // Adds up the columns by fixed ranges of UTF-16 units. "あa" gives 2 + 1 = 3. Half-width
    // katakana such as U+FF71 lies past U+FF60 and counts 1. A character beyond the basic plane is
    // two units outside all the ranges, so it comes to 1 + 1 = 2.
    int columns = 0;
    for (QChar ch : line) {
        const ushort u = ch.unicode();
        const bool wide = (u >= 0x1100 && u <= 0x115F) || (u >= 0x2E80 && u <= 0x303E) || (u >= 0x3041 && u <= 0x33FF)
                          || (u >= 0x3400 && u <= 0x4DBF) || (u >= 0x4E00 && u <= 0x9FFF) || (u >= 0xAC00 && u <= 0xD7A3)
                          || (u >= 0xF900 && u <= 0xFAFF) || (u >= 0xFE30 && u <= 0xFE4F) || (u >= 0xFF00 && u <= 0xFF60)
                          || (u >= 0xFFE0 && u <= 0xFFE6);
        columns += wide ? 2 : 1;
    }
    return columns;
}

// The environment of a run in `locale`, with the locales the tests made.
QProcessEnvironment environmentFor(const QString &locale, const QString &language = QString())
{
    // Starts from the environment of the test run, so that PATH and the like reach the program,
    // and then replaces what decides language and character set. A variable not named here is
    // inherited.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // LC_ALL outranks LANG and the single LC_ variables, but not LANGUAGE, which can change the
    // language of messages even under LC_ALL. A value left over from the developer's session would
    // make the Japanese expectations fail, so it goes out with the others.
    for (const char *name : {"LANG", "LANGUAGE", "LC_MESSAGES", "LC_CTYPE"})
        env.remove(QLatin1String(name));
    env.insert(QStringLiteral("LC_ALL"), locale);
    env.insert(QStringLiteral("LOCPATH"), QStringLiteral(TOBELU_LOCALE_DIR));
    if (!language.isEmpty())
        env.insert(QStringLiteral("LANGUAGE"), language);
    return env;
}

// Runs the program once to its end and returns what it left. Everything about the environment and
// the streams must be set before start(); input is written after it. The function does not judge
// the result: a crash comes back as status -1 and an error as its status, for the test to compare.
// Only a run that cannot start or does not end stops the tests.
Run runCli(const QStringList &arguments, const Io &io = {})
{
    QProcess p;
    p.setProgram(QStringLiteral(TOBELU_CLI_PATH));
    p.setArguments(arguments);
    QProcessEnvironment env = environmentFor(io.locale, io.language);
    // Set only when a row gives it; otherwise a MECABRC in the inherited environment stays in
    // force, and MeCab finds its dictionary as it does outside the tests.
    if (!io.mecabrc.isEmpty())
        env.insert(QStringLiteral("MECABRC"), io.mecabrc);
    p.setProcessEnvironment(env);
    // The null device gives the end of input at once. A program started without a source file
    // reads standard input when that is no terminal, so a run must have an input that ends.
    if (!io.input)
        p.setStandardInputFile(io.inputFile.isEmpty() ? QProcess::nullDevice() : io.inputFile);
    if (!io.outputFile.isEmpty())
        p.setStandardOutputFile(io.outputFile);
    if (io.merged)
        p.setProcessChannelMode(QProcess::MergedChannels);
    if (!io.workingDirectory.isEmpty())
        p.setWorkingDirectory(io.workingDirectory);
    // TOBELU_SANITIZED is used here as a value and further down in an #if, so the build has to
    // define it as 0 or 1 in both kinds of build.
    if (io.memoryLimit > 0 && !TOBELU_SANITIZED) {
        const rlim_t limit = io.memoryLimit;
        // The modifier runs in the child between fork and exec, so the limit binds the program and
        // not the test process. Only calls allowed after a fork may stand here; setrlimit() is one
        // plain system call. The limit is captured by value and set as both soft and hard bound,
        // and it stays in force across exec.
        p.setChildProcessModifier([limit] {
            const rlimit bound{limit, limit};
            ::setrlimit(RLIMIT_AS, &bound);
        });
    }
    p.start();
    // QProcess buffers what is written and sends it while waiting, so input of any size is fine
    // here. Closing the channel takes effect once the buffer is empty and gives the program its
    // end of input; without it a run that reads "-" would wait until the time runs out.
    if (io.input) {
        p.write(*io.input);
        p.closeWriteChannel();
    }
    // Sixty seconds at most. The wait also drains both output pipes, so a run with much output is
    // not blocked by a full pipe. False also comes back when the program could not be started, and
    // qFatal() then ends all the tests, not only this row.
    if (!p.waitForFinished(60000))
        qFatal("tobelu-cli did not finish");
    // Reading empties the buffer of the process, so the bytes are taken once and both forms of
    // standard error in the result are made from them.
    const QByteArray err = p.readAllStandardError();
    // exitCode() means something only after a normal exit, hence the test of exitStatus() first.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(err), err};
}

// Arguments with "%1" standing for `path`.
QStringList withPath(QStringList arguments, const QString &path)
{
    // The list is taken by value, so the row's own arguments stay untouched. The replacement works
    // inside an argument too, and in as many places as "%1" stands: {"%1", "-", "%1"} names the
    // same file twice.
    for (QString &arg : arguments)
        arg.replace(QStringLiteral("%1"), path);
    return arguments;
}

// The form shared by the program's lines on standard error: its name, the text and one line feed.
// Expectations of several lines are made by joining such calls, in the order in which the lines
// must come.
QString message(const QString &text)
{
    return QStringLiteral("tobelu-cli: ") + text + QLatin1Char('\n');
}

// The line of --stats that names the encoding a source was read in.
QString encodingLine(const QString &name, const char *encoding = "cp932")
{
    // The default is the name under which plain ASCII is reported, as well as real code page 932,
    // so the sources ab.txt and kana.txt both need no second argument. The words are Japanese; a
    // run in English needs its own expectation.
    return message(name + QStringLiteral(": 文字コード ") + QLatin1String(encoding) + QStringLiteral(" で読みました。"));
}

// Standard error without the lines of --stats that name encodings.
QString withoutEncodingLines(QString err)
{
    // The pattern covers the Japanese and the English line and takes the line feed with it, so
    // nothing is left behind, not even a blank line. With MultilineOption "^" matches at the start
    // of each line. Tests use this where the encodings are beside the point; tests about encodings
    // compare the whole of standard error instead.
    static const QRegularExpression line(QStringLiteral("^tobelu-cli: .*: (文字コード [a-z0-9-]+ で読みました。|read as [a-z0-9-]+)\n"),
                                         QRegularExpression::MultilineOption);
    return err.remove(line);
}

// The files of a collection: a path under the test's folder and its bytes;
// bytes "->target" make a symbolic link to target instead.
using Tree = QList<QPair<QString, QByteArray>>;

// Writes the entries in the order given, making the parent folders first, so "f/a/z.txt" needs no
// entries for "f" and "f/a". A failed QVERIFY returns from this helper only: the row counts as
// failed, but the calling test runs on.
void writeTree(TempFiles &files, const Tree &tree)
{
    for (const auto &[name, bytes] : tree) {
        const QString path = files.path(name);
        QDir().mkpath(QFileInfo(path).path());
        // {"w/b.txt", "->nowhere"} makes the link w/b.txt to "nowhere". The target is stored as
        // written, so a relative one is looked up from the folder of the link. File contents that
        // begin with these two characters cannot be written through a Tree.
        if (bytes.startsWith("->"))
            QVERIFY(QFile::link(QString::fromUtf8(bytes.mid(2)), path));
        else
            files.write(name, bytes);
    }
}

// The sources that --stats lists ("entry" of each " N. entry" line), with
// `folder` and its slash taken from their starts.
QStringList listedSources(const QString &out, const QString &folder)
{
    // Matches the numbered lines of the listing only. The preview below each begins with an
    // ideographic space, not with an ASCII blank and a number, so it is passed over.
    static const QRegularExpression entry(QStringLiteral("^ \\d+\\. (.*)$"), QRegularExpression::MultilineOption);
    QStringList listed;
    for (const QRegularExpressionMatch &m : entry.globalMatch(out))
        listed << (m.captured(1).startsWith(folder + u'/') ? m.captured(1).mid(folder.size() + 1) : m.captured(1));
    return listed;
}

} // namespace

using ArchiveMaker::Form;
// Lets a Tree be a column of a test table, which stores its cells by metatype. It must stand at
// global scope, outside the unnamed namespace, because it specialises a template of Qt.
Q_DECLARE_METATYPE(Tree)

class tst_Cli : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs the slots in the order declared here. A slot whose name ends in _data is not a
    // test: it fills the table for the slot of the same name. init() is special too and is called
    // before each row, so a test may change its files without disturbing the next one.
    void init();
    void statsOfTwoSources();
    void sameSeedSameText();
    void lineEnds_data();
    void lineEnds();
    void viewState();
    void standardInput_data();
    void standardInput();
    void standardInputJudgedLikeAFile();
    void sourcesAsTheyCome_data();
    void sourcesAsTheyCome();
    void refusedOnATerminal_data();
    void refusedOnATerminal();
    void sourceFailures_data();
    void sourceFailures();
    void deniedSourceNamesTheCause();
    void fileNameInAnotherEncoding();
    void nothingLearned_data();
    void nothingLearned();
    void inputInPieces_data();
    void inputInPieces();
    void limitOverrunIsOneLine();
    void collections_data();
    void collections();
    void hostileCollections_data();
    void hostileCollections();
    void memoryLimitBoundsAMember_data();
    void memoryLimitBoundsAMember();
    void limitStopsTheCollection();
    void capsOfTheStoreNamed_data();
    void capsOfTheStoreNamed();
    void walkFailureAfterTheText();
    void controlCharactersEscapedInMessages();
    void controlCharactersEscapedInTheListing_data();
    void controlCharactersEscapedInTheListing();
    void limitsClampedWithMessages_data();
    void limitsClampedWithMessages();
    void outputFailures_data();
    void outputFailures();
    void closedPipeEndsQuietly_data();
    void closedPipeEndsQuietly();
    void help();
    void version();
    void usageErrors_data();
    void usageErrors();
    void acceptedForms_data();
    void acceptedForms();
    void helpAndManualPagesNameTheSameOptions();
    void completion_data();
    void completion();
    void helpFitsAndPointsToTheManual_data();
    void helpFitsAndPointsToTheManual();
    void languageOfTheLocale_data();
    void languageOfTheLocale();
    void charsetOfTheLocale();
    void systemCausesInTheLocale_data();
    void systemCausesInTheLocale();
    void namesQuoted_data();
    void namesQuoted();
    void closedStandardDescriptors_data();
    void closedStandardDescriptors();
    void seedLineMakesTheRunAgain();
    void continueFromText_data();
    void continueFromText();
    void continueFromUnknownState();
    void copiesLine_data();
    void copiesLine();
    void sentences_data();
    void sentences();
    void sentencesThatCannotBeMade();
    void sentencesBeginAcrossTheText_data();
    void sentencesBeginAcrossTheText();
    void memoryRunningOutIsOneLine_data();
    void memoryRunningOutIsOneLine();
    void modelSavedAndLoaded();
    void modelFileFaults_data();
    void modelFileFaults();
    void noLimitsLearnsPastTheLimits();
    void noLimitsReadsSourcesAsTheStore_data();
    void noLimitsReadsSourcesAsTheStore();
    void noLimitsMemoryBoundKeepsWhatWasLearned();
    void noLimitsViewAndStart_data();
    void noLimitsViewAndStart();
    void noLimitsSameSeedSameText();
    void morphemes_data();
    void morphemes();
    void noLimitsOptionsAsTheStore_data();
    void noLimitsOptionsAsTheStore();
    void noLimitsModelFile_data();
    void noLimitsModelFile();
    void morphemeModelFile_data();
    void morphemeModelFile();

private:
    // Owns the temporary folder of the current row. Assigning a new one in init() destroys the
    // folder of the row before, so a path kept from an earlier row is no longer valid.
    std::unique_ptr<TempFiles> files_;
    // The path of a source with two letters and no line end. From it the walk has only one
    // possible text, which is why so many tests can name their output exactly without a seed.
    QString ab_;
    // The path of a source in code page 932 in which one pair of characters is followed by two
    // different ones, so that counts, shares and random choices have something to show.
    QString kana_;
};

// Called by Qt Test before each row. kana.txt holds two lines that both begin with あい, the first
// going on with う and the second with え; viewState() relies on exactly that.
void tst_Cli::init()
{
    files_ = std::make_unique<TempFiles>();
    ab_ = files_->write(QStringLiteral("ab.txt"), "ab");
    kana_ = files_->write(QStringLiteral("kana.txt"), Cp932::encode(QStringLiteral("あいう\r\nあいえ")));
}

// The numbers can be checked by hand. "ab" is learned as a, b and a closing line feed, 3
// characters; kana.txt gives 3 + 1 + 3 + 1 = 8, its CR LF counting once, so 11 in all. The kinds
// are a, b, あ, い, う, え and the line feed, 7. At order 2 "ab" has 4 states, the start among them,
// and kana.txt adds 6 more, which makes 10.
void tst_Cli::statsOfTwoSources()
{
    const Run r = runCli({QStringLiteral("--stats"), ab_, kana_});
    QCOMPARE(r.status, 0);
    // The line with the seed comes after the statistics and differs from run to run, as no seed is
    // given here. Taking only what stands before its first words leaves a fixed text to compare.
    QCOMPARE(r.out.section(QStringLiteral("乱数の種 ="), 0, 0),
             QStringLiteral(" 1. %1\n　.....ab\n 2. %2\n　.....あいうあいえ\n"
                            "次数 =2　文字種類数 =7  状態数 =10  延べ文字数 =11\n")
                 .arg(ab_, kana_));
    QCOMPARE(r.err, encodingLine(ab_) + encodingLine(kana_));
}

// Order 1 over kana.txt offers real choices, so equal output shows that the seed alone decides the
// text. The length is the default of 1000, counted before the line feed that ends the output.
void tst_Cli::sameSeedSameText()
{
    const QStringList args{QStringLiteral("--seed"), QStringLiteral("7"), QStringLiteral("-n"), QStringLiteral("1"), kana_};
    const Run first = runCli(args);
    QCOMPARE(first.status, 0);
    // Every drawn line break is one LF, and one LF follows the text.
    QCOMPARE(first.out.size(), 1000 + 1);
    QVERIFY(first.out.endsWith(QLatin1Char('\n')));
    QVERIFY(!first.out.contains(QLatin1Char('\r')));
    QCOMPARE(runCli(args).out, first.out);
    // With --crlf the draws are the same but nothing is added after the text. The expected output
    // is therefore the first one without its final line feed, with each line feed inside it
    // written as CR LF.
    const Run crlf = runCli(QStringList(args) << QStringLiteral("--crlf"));
    QCOMPARE(crlf.out, first.out.chopped(1).replace(QStringLiteral("\n"), QStringLiteral("\r\n")));
}

void tst_Cli::lineEnds_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("out");
    // From "ab" the walk draws a, b, LF, LF in turn.
    QTest::newRow("lf_then_one_final_lf") << QStringList{"-l", "9", "%1"} << QStringLiteral("ab\n\nab\n\na\n");
    // The nine draws are a, b, LF, LF, a, b, LF, LF, a. Here each LF is written as CR LF and the
    // output stops at the last letter; in the row above the same nine draws are followed by one
    // LF.
    QTest::newRow("crlf_nothing_after") << QStringList{"-l", "9", "--crlf", "%1"}
                                        << QStringLiteral("ab\r\n\r\nab\r\n\r\na");
    // Three draws give "ab" and a line feed. The text already ends in a break, and the closing
    // line feed still follows, so the output ends in two.
    QTest::newRow("text_ending_in_a_break_keeps_it") << QStringList{"-l", "3", "%1"} << QStringLiteral("ab\n\n");
    // --no-line-breaks leaves the breaks out of the output but not out of the count: of the nine
    // draws four are line feeds, and the five letters "ababa" remain.
    QTest::newRow("no_line_breaks_final_lf") << QStringList{"-l", "9", "--no-line-breaks", "%1"}
                                             << QStringLiteral("ababa\n");
    QTest::newRow("no_line_breaks_crlf") << QStringList{"-l", "9", "--no-line-breaks", "--crlf", "%1"}
                                         << QStringLiteral("ababa");
    // --crlf reaches the listing and the statistics as well as the text. The seed is given so that
    // no seed line follows.
    QTest::newRow("stats_lines_crlf") << QStringList{"--stats", "--seed=1", "--crlf", "%1"}
                                      << QStringLiteral(" 1. %1\r\n　.....ab\r\n"
                                                        "次数 =2　文字種類数 =3  状態数 =4  延べ文字数 =3\r\n");
}

void tst_Cli::lineEnds()
{
    QFETCH(QStringList, args);
    QFETCH(QString, out);
    const Run r = runCli(withPath(args, ab_));
    QCOMPARE(r.status, 0);
    QCOMPARE(r.out, out.arg(ab_));
    QCOMPARE(withoutEncodingLines(r.err), QString());

    // An empty text is not followed by a line end.
    const QString breaks = files_->write(QStringLiteral("breaks.txt"), "\n\n");
    // The source holds nothing but line feeds, so all five draws are breaks and all are left out.
    // The text is then empty and not even the closing line feed is written.
    const Run nothing = runCli({QStringLiteral("-l"), QStringLiteral("5"), QStringLiteral("--no-line-breaks"), breaks});
    QCOMPARE(nothing.status, 0);
    QCOMPARE(nothing.out, QString());
}

void tst_Cli::viewState()
{
    // あい comes twice, once before う and once before え: the count is 2 and each successor has 1 of
    // 2, 50.00 percent. The columns are separated by tabs.
    const Run r = runCli({QStringLiteral("--view"), QStringLiteral("あい"), kana_});
    QCOMPARE(r.status, 0);
    QCOMPARE(r.out, QStringLiteral("\"あい\"の登場回数 = 2\nう\t1\t50.00\nえ\t1\t50.00\n"));
    // A line feed inside a state is typed as "(\n)", five characters of notation less the quotes
    // of the source code standing for one character of the state. う stands before the line end
    // once, and the next line begins with あ.
    const Run marks = runCli({QStringLiteral("--view"), QStringLiteral("う(\\n)"), kana_});
    QCOMPARE(marks.out, QStringLiteral("\"う(\\n)\"の登場回数 = 1\nあ\t1\t100.00\n"));
}

void tst_Cli::standardInput_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    // What "ab" gives at order 2: a, b and the closing line feed are 3 characters of 3 kinds; the
    // states are LF LF, LF a, a b and b LF.
    const QString info = QStringLiteral("次数 =2　文字種類数 =3  状態数 =4  延べ文字数 =3\n");
    QTest::newRow("dash") << QStringList{"--stats", "--seed=1", "-"} << QStringLiteral(" 1. -\n　.....ab\n") + info << QString();
    QTest::newRow("no_file_and_not_a_terminal")
        << QStringList{"--stats", "--seed=1"} << QStringLiteral(" 1. -\n　.....ab\n") + info << QString();
    // The same text learned three times. The characters add up to 3 x 3 = 9, while kinds and
    // states stay at 3 and 4 since nothing new is met.
    QTest::newRow("dash_between_files")
        << QStringList{"--stats", "--seed=1", "%1", "-", "%1"}
        << QStringLiteral(" 1. %1\n　.....ab\n 2. -\n　.....ab\n 3. %1\n　.....ab\n"
                          "次数 =2　文字種類数 =3  状態数 =4  延べ文字数 =9\n")
        << QString();
    // Read to its end by the first: the second holds nothing, is not learned
    // and makes the status 1.
    QTest::newRow("second_dash_finds_it_read")
        << QStringList{"--stats", "--seed=1", "-", "-"} << QStringLiteral(" 1. -\n　.....ab\n") + info
        << message(QStringLiteral("-: 元文章に文字がありません。"));
    // "--" ends the options but does not make a file name of a lone dash; it still means standard
    // input.
    QTest::newRow("dash_after_double_dash") << QStringList{"--stats", "--seed=1", "--", "-"}
                                            << QStringLiteral(" 1. -\n　.....ab\n") + info << QString();
}

void tst_Cli::standardInput()
{
    QFETCH(QStringList, args);
    QFETCH(QString, out);
    QFETCH(QString, err);
    Io io;
    io.input = QByteArray("ab");
    const Run r = runCli(withPath(args, ab_), io);
    QCOMPARE(withoutEncodingLines(r.err), err);
    // The status follows from the err column: a row that expects a message has a source that could
    // not be learned, and that makes the status 1 even though the other sources are listed.
    QCOMPARE(r.status, err.isEmpty() ? 0 : 1);
    QCOMPARE(r.out, out.arg(ab_));
}

void tst_Cli::standardInputJudgedLikeAFile()
{
    // The first character outside ASCII lies far beyond the first read: a
    // file is judged UTF-8 by it, and so must standard input be.
    QByteArray bytes;
    // About 15800 lines of some 25 bytes. Each pair of letters in the phrase comes once to a line,
    // so its count stays below 32767, where the store would stop reading before the end that this
    // test is about.
    for (int i = 0; bytes.size() < 400000; ++i)
        bytes += QByteArray::number(i) + " the quick brown fox\n";
    bytes += QStringLiteral("あいう").toUtf8();
    const QString path = files_->write(QStringLiteral("late-utf8.txt"), bytes);
    const QStringList args{QStringLiteral("--stats"), QStringLiteral("--seed=1"), QStringLiteral("--view"), QStringLiteral("あい")};
    const Run asFile = runCli(QStringList(args) << path);
    Io io;
    io.input = bytes;
    const Run asInput = runCli(args, io);
    QCOMPARE(asInput.status, 0);
    // あい followed by う can only be found if the last nine bytes were read as UTF-8. Had the input
    // been judged by its ASCII beginning alone, other characters would stand there.
    QVERIFY2(asInput.out.contains(QStringLiteral("\"あい\"の登場回数 = 1\nう\t1\t100.00\n")), qPrintable(asInput.out));
    // Apart from the name, "-" against the path, the listing, statistics and view must be the same
    // by both ways of reading. The seed is given because its line would differ otherwise.
    QCOMPARE(asInput.out, QString(asFile.out).replace(path, QStringLiteral("-")));
}

void tst_Cli::sourcesAsTheyCome_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("preview");
    QTest::addColumn<QString>("err");
    const QString text = QStringLiteral("吾輩は猫である。名前はまだ無い。");
    QStringEncoder euc("EUC-JP");
    QStringEncoder utf16("UTF-16LE");
    // Each row gives the bytes, the characters they should become and the whole of standard error,
    // including the line that names the encoding found.
    QTest::newRow("euc_jp_judged") << QStringList{"--stats", "-"} << QByteArray(euc.encode(text)) << text
                                   << encodingLine(QStringLiteral("-"), "euc-jp");
    // The option says only "utf-16" and the bytes have no mark; the message names the byte order
    // that was settled on, little endian.
    QTest::newRow("utf16_without_mark_given") << QStringList{"--stats", "--encoding=utf-16", "-"}
                                              << QByteArray(utf16.encode(text)) << text
                                              << encodingLine(QStringLiteral("-"), "utf-16le");
    // As many NUL bytes at even offsets as at odd ones: not UTF-16.
    QTest::newRow("nul_said_once") << QStringList{"--stats", "-"} << QByteArray("a\0\0b", 4)
                                   << QStringLiteral("a") + QChar(0) + QChar(0) + QStringLiteral("b")
                                   << encodingLine(QStringLiteral("-"))
                                          + message(QStringLiteral("-: NUL 文字を含むファイルです (そのまま学習しました)。"));
    // Without a mark, by the NUL byte of its line end.
    QTest::newRow("utf16_judged_without_mark") << QStringList{"--stats", "-"}
                                               << QByteArray(utf16.encode(text + QStringLiteral("\n"))) << text
                                               << encodingLine(QStringLiteral("-"), "utf-16le");
    // Three pairs of bytes that give no character. The preview shows one U+FFFD for each pair, 3
    // in all, while the message counts bytes, 3 x 2 = 6.
    QTest::newRow("unreadable_euc_jp_bytes_counted")
        << QStringList{"--stats", "--encoding=euc-jp", "-"} << QByteArray("\xA9\xA1\xA9\xA2\xA9\xA3")
        << QStringLiteral("\uFFFD\uFFFD\uFFFD")
        << encodingLine(QStringLiteral("-"), "euc-jp")
               + message(QStringLiteral("-: 読めないバイトが 6 個ありました (U+FFFD として学習しました)。"));
    // The literal is split before the b because "b" is a hexadecimal digit and would otherwise be
    // read as part of the escape \xFE. Here each of the two bad bytes gives a U+FFFD of its own,
    // so bytes and characters are both 2.
    QTest::newRow("unreadable_bytes_counted") << QStringList{"--stats", "--encoding=utf-8", "-"} << QByteArray("a\xFF\xFE" "b")
                                              << QStringLiteral("a\uFFFD\uFFFDb")
                                              << encodingLine(QStringLiteral("-"), "utf-8")
                                                     + message(QStringLiteral("-: 読めないバイトが 2 個ありました (U+FFFD として学習しました)。"));
    // 54 characters read (line ends counted), 17 learned: 37 taken out with
    // the blank line before the colophon.
    QTest::newRow("aozora_notation_taken_out")
        << QStringList{"--stats", "--aozora", "-"}
        << QStringLiteral("吾輩《わがはい》は［＃「吾輩」に傍点］猫である。名前《なまえ》はまだ無い。\n［＃改ページ］\n"
                          "\n底本：「猫」\n").toUtf8()
        << text
        << encodingLine(QStringLiteral("-"), "utf-8")
               + message(QStringLiteral("-: 元文章の 54 文字のうち 37 文字を青空文庫の注記として除きました。"));
}

// Feeds the bytes by standard input and checks three things: the messages, the preview and the
// statistics. For the last it runs the program again on the expected characters in UTF-8, so the
// table needs no numbers of its own.
void tst_Cli::sourcesAsTheyCome()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, input);
    QFETCH(QString, preview);
    QFETCH(QString, err);
    Io io;
    io.input = input;
    const Run r = runCli(args, io);
    QCOMPARE(r.status, 0);
    QCOMPARE(r.err, err);
    // The listing writes a NUL escaped.
    const QString listed = QString(preview).replace(QChar(0), QStringLiteral("\\000"));
    QVERIFY2(r.out.startsWith(QStringLiteral(" 1. -\n　.....") + listed + QLatin1Char('\n')), qPrintable(r.out));
    // The same characters from UTF-8 make the same statistics line.
    QString plain = preview;
    // The preview does not show the source's line end, so it is put back for the second run where
    // the input ends in a line feed byte.
    if (input.endsWith('\n'))
        plain += QLatin1Char('\n');
    Io same;
    same.input = plain.toUtf8();
    const Run u = runCli({QStringLiteral("--stats"), QStringLiteral("--encoding=utf-8")}, same);
    // Section 2 is the third line of output, after the source's name and its preview: the
    // statistics. The line after it holds the seed and is left out, as the two runs draw different
    // ones.
    QCOMPARE(r.out.section(QLatin1Char('\n'), 2, 2), u.out.section(QLatin1Char('\n'), 2, 2));
}

void tst_Cli::refusedOnATerminal_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("text");
    // Naming no file is an error only when standard input is a terminal. With a pipe or the null
    // device the same command reads standard input, as the row no_file_and_not_a_terminal shows.
    QTest::newRow("no_file") << QString() << QStringLiteral("元文章のファイルを指定して下さい。");
    // A model file is no text for a person.
    QTest::newRow("model_to_a_terminal") << QStringLiteral(" --save-model - /dev/null")
                                         << QStringLiteral("学習データは端末には書き出しません (--save-model -)。");
}

void tst_Cli::refusedOnATerminal()
{
    QFETCH(QString, command);
    QFETCH(QString, text);
    const QString script = QStandardPaths::findExecutable(QStringLiteral("script"));
    // Without script(1) there is no terminal to offer, and running the program on a pipe would
    // test something else, so the row is skipped.
    if (script.isEmpty())
        QSKIP("script(1) is not installed");
    // script gives the program a terminal for its standard streams and
    // passes on its exit status.
    QProcess p;
    p.setProcessEnvironment(environmentFor(QStringLiteral("ja_JP.UTF-8")));
    p.setProgram(script);
    // script takes one command line for a shell, so the row's arguments are joined to the path as
    // text and bring their own leading blank. The last argument is the file script records to,
    // here thrown away.
    p.setArguments({QStringLiteral("-qec"), QStringLiteral(TOBELU_CLI_PATH) + command, QStringLiteral("/dev/null")});
    p.setStandardInputFile(QProcess::nullDevice());
    p.start();
    QVERIFY(p.waitForFinished(60000));
    // A terminal turns each line feed written to it into CR LF, which is undone before comparing.
    // Standard output and standard error of the program arrive mixed in one stream here.
    const QString shown = QString::fromUtf8(p.readAllStandardOutput()).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QCOMPARE(p.exitCode(), 2);
    QCOMPARE(shown, message(text) + kSeeHelp);
}

// Each row names a source that cannot be learned and the words that follow its name in the
// message. The causes a user often meets have words of the program's own; others are given in the
// words of the system.
void tst_Cli::sourceFailures_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    const QString cannotOpen = QStringLiteral("このファイルは開けません。");
    QTest::newRow("missing") << QStringLiteral("missing.txt") << cannotOpen + QStringLiteral("(ファイルがありません)");
    QTest::newRow("folder_holding_no_file") << QStringLiteral("folder") << QStringLiteral("フォルダに元文章のファイルがありません。");
    QTest::newRow("empty_name") << QString() << cannotOpen + QStringLiteral("(ファイルがありません)");
    // A path that goes through an ordinary file as if it were a folder. It is told in the same
    // words as a missing file.
    QTest::newRow("under_a_file") << QStringLiteral("ab.txt/x") << cannotOpen + QStringLiteral("(ファイルがありません)");
    // The test makes a link that points to itself, and opening it fails with ELOOP. The expected
    // words come from systemCause(), so they follow the C library's translation instead of being
    // written down here.
    QTest::newRow("other_cause_system_text") << QStringLiteral("loop") << cannotOpen + QLatin1Char('(')
                                                                              + systemCause(ELOOP) + QLatin1Char(')');
    QTest::newRow("standard_input_folder") << QStringLiteral("-") << cannotOpen + QStringLiteral("(フォルダです)");
    QTest::newRow("empty") << QStringLiteral("empty.txt") << QStringLiteral("元文章に文字がありません。");
    // On Linux this file can be opened but a read at its start fails with EIO. It stands for a
    // source that opens well and fails only while being read, which has a message of its own.
    QTest::newRow("read_error") << QStringLiteral("/proc/self/mem")
                                << Messages::kReadError + QLatin1Char('(') + systemCause(EIO) + QLatin1Char(')');
}

// Names the bad source first and ab.txt after it. The status must be 1, but the second source is
// still learned and listed.
void tst_Cli::sourceFailures()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    files_->write(QStringLiteral("empty.txt"), QByteArray());
    QVERIFY(QDir(files_->path(QString())).mkdir(QStringLiteral("folder")));
    // The link is made with its own path as its target, so following it does not end; the system
    // gives up with ELOOP.
    QVERIFY(QFile::link(files_->path(QStringLiteral("loop")), files_->path(QStringLiteral("loop"))));
    // An empty name, an absolute path and "-" go to the program unchanged. The other names are
    // made paths in the temporary folder, where the files were just made or are missing on
    // purpose.
    const bool asIs = name.isEmpty() || name.startsWith(QLatin1Char('/')) || name == QLatin1String("-");
    const QString path = asIs ? name : files_->path(name);
    Io io;
    io.inputFile = files_->path(QStringLiteral("folder"));  // read only by "-"

    const Run r = runCli({QStringLiteral("--stats"), path, ab_}, io);
    QCOMPARE(r.status, 1);
    // An empty name is shown as a pair of quotes, so the message does not begin with a bare colon.
    QCOMPARE(withoutEncodingLines(r.err), message((path.isEmpty() ? QStringLiteral("''") : path) + QStringLiteral(": ") + text));
    // ab.txt has the number 1 although it was named second: a source that failed takes no number
    // in the listing.
    QVERIFY2(r.out.startsWith(QStringLiteral(" 1. ") + ab_ + QLatin1Char('\n')), qPrintable(r.out));
}

// Runs the program on a file that nobody may read. Under an ordinary user that is done directly;
// under root the program is started as another user through setpriv, with a copy of the locale
// that this user can read. Both ways must end in the same message and in status 1.
void tst_Cli::deniedSourceNamesTheCause()
{
    const QString path = files_->write(QStringLiteral("secret.txt"), "ab");
    // An empty set of permissions, mode 000: even the owner may not read the file. The folder is
    // still the owner's, so it can be removed afterwards.
    QVERIFY(QFile::setPermissions(path, QFileDevice::Permissions()));
    QProcess p;
    QProcessEnvironment env = environmentFor(QStringLiteral("ja_JP.UTF-8"));
    // Declared outside the branch that fills it because QTemporaryDir deletes its folder when it
    // goes out of scope; the copied locale must be there until the program has finished.
    QTemporaryDir locales;
    if (::geteuid() == 0) {
        // Permissions do not stop root: run as nobody, who cannot even
        // look into the temporary folder.
        const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
        if (setpriv.isEmpty())
            QSKIP("running as root without setpriv(1)");
        // Nor perhaps into the build folder, where the locales are made:
        // nobody reads a copy of the one it runs in.
        QVERIFY(locales.isValid());
        QVERIFY(copyReadableByAll(QStringLiteral(TOBELU_LOCALE_DIR "/ja_JP.UTF-8"),
                                  locales.filePath(QStringLiteral("ja_JP.UTF-8"))));
        // QTemporaryDir makes its folder for the owner alone. Others need read and execute on it,
        // or the readable copy inside could not be reached.
        QVERIFY(QFile::setPermissions(locales.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                          | QFileDevice::ExeOwner | QFileDevice::ReadOther
                                                          | QFileDevice::ExeOther));
        env.insert(QStringLiteral("LOCPATH"), locales.path());
        p.setProgram(setpriv);
        // setpriv changes user and group, drops the supplementary groups and then becomes the
        // program, so the exit status seen below is the program's own.
        p.setArguments({QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                        QStringLiteral("--clear-groups"), QStringLiteral(TOBELU_CLI_PATH), path});
    } else {
        p.setProgram(QStringLiteral(TOBELU_CLI_PATH));
        p.setArguments({path});
    }
    // Set only after the branches above, since LOCPATH may have been replaced by the folder of the
    // copy.
    p.setProcessEnvironment(env);
    p.setStandardInputFile(QProcess::nullDevice());
    p.start();
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(QString::fromUtf8(p.readAllStandardError()),
             message(path + QStringLiteral(": このファイルは開けません。(読み取りが許可されていません)")));
    QCOMPARE(p.exitCode(), 1);
    QCOMPARE(p.readAllStandardOutput(), QByteArray());
}

// Checks a name whose bytes are not valid in the locale, from the shell's argument to the file
// that is opened and to the message. The source must be learned like any other.
void tst_Cli::fileNameInAnotherEncoding()
{
    const QString bash = QStandardPaths::findExecutable(QStringLiteral("bash"));
    if (bash.isEmpty())
        QSKIP("bash is not installed");
    // A name in code page 932 ("あ.txt"), as files unpacked from a Windows
    // archive often have; it is not valid UTF-8. The shell passes its bytes
    // on as they are.
    QVERIFY(QDir(files_->path(QString())).mkdir(QStringLiteral("sjis")));
    const QByteArray folder = QFile::encodeName(files_->path(QStringLiteral("sjis")));
    // The bytes are put together without QString, which holds Unicode and could not give back a
    // name that is no valid UTF-8. For the same reason the file is written with fopen().
    const QByteArray file = folder + "/\x82\xa0.txt";
    FILE *out = std::fopen(file.constData(), "wb");
    QVERIFY(out);
    std::fputs("ab", out);
    std::fclose(out);

    QProcess p;
    p.setProcessEnvironment(environmentFor(QStringLiteral("ja_JP.UTF-8")));
    p.setProgram(bash);
    p.setArguments({QStringLiteral("-c"), QStringLiteral("cd \"$1\" && exec \"$0\" --stats ./*.txt"),
                    QStringLiteral(TOBELU_CLI_PATH), files_->path(QStringLiteral("sjis"))});
    p.setStandardInputFile(QProcess::nullDevice());
    p.start();
    QVERIFY(p.waitForFinished(60000));
    // The bytes 0x82 and 0xA0 come out as octal escapes, \202 and \240, in the shell's $'...'
    // quoting, between ordinary quoted pieces for the parts that can be printed.
    QCOMPARE(QString::fromUtf8(p.readAllStandardError()), encodingLine(QStringLiteral("'./'$'\\202\\240''.txt'")));
    QCOMPARE(p.exitCode(), 0);
    const QString shown = QString::fromUtf8(p.readAllStandardOutput());
    // Only the beginning of the name and the preview are compared, because the bytes in between
    // have no sure form once the output is decoded as UTF-8.
    QVERIFY2(shown.startsWith(QStringLiteral(" 1. ./")) && shown.contains(QStringLiteral("\n　.....ab\n")),
             qPrintable(shown));
}

void tst_Cli::nothingLearned_data()
{
    QTest::addColumn<QStringList>("args");
    // The number of lines on standard error, one for each source that gave nothing. Rows with
    // --stats expect no more than that, so a source without characters gets no line about its
    // encoding.
    QTest::addColumn<int>("messages");
    QTest::newRow("missing") << QStringList{"missing.txt"} << 1;
    QTest::newRow("missing_and_empty_folder_stats") << QStringList{"--stats", "missing.txt", "nothing"} << 2;
    QTest::newRow("view") << QStringList{"--view", "ab", "missing.txt"} << 1;
    QTest::newRow("length") << QStringList{"-l", "10", "missing.txt"} << 1;
    // An empty input makes up no text, at any order.
    QTest::newRow("empty_standard_input") << QStringList{} << 1;
    QTest::newRow("empty_standard_input_order_1") << QStringList{"-n", "1"} << 1;
    QTest::newRow("empty_file_order_8") << QStringList{"-n", "8", "empty.txt"} << 1;
    QTest::newRow("empty_file_and_dash_stats") << QStringList{"--stats", "empty.txt", "-"} << 2;
    // An "empty" file that an editor saved as UTF-8.
    QTest::newRow("byte_order_mark_alone") << QStringList{"bom.txt"} << 1;
    QTest::newRow("byte_order_mark_alone_utf8") << QStringList{"--encoding=utf-8", "bom.txt"} << 1;
    // ISO-2022-JP's escape sequences, which give no character.
    QTest::newRow("escape_sequence_alone") << QStringList{"-l", "5", "escape.txt"} << 1;
}

// With nothing learned there is no text, no listing and no view, whatever was asked for, and the
// status is 1. The program runs inside the temporary folder, so the rows can use plain names.
void tst_Cli::nothingLearned()
{
    QFETCH(QStringList, args);
    QFETCH(int, messages);
    files_->write(QStringLiteral("empty.txt"), QByteArray());
    files_->write(QStringLiteral("bom.txt"), "\xEF\xBB\xBF");
    files_->write(QStringLiteral("escape.txt"), "\x1B$B");
    QVERIFY(QDir(files_->path(QString())).mkdir(QStringLiteral("nothing")));
    Io io;
    io.workingDirectory = files_->path(QString());
    const Run r = runCli(args, io);
    QCOMPARE(r.status, 1);
    QCOMPARE(r.out, QString());
    // Counting the prefixes and the line feeds separately makes sure that each message is exactly
    // one line: a message broken in two would give more line feeds than prefixes.
    QCOMPARE(r.err.count(QStringLiteral("tobelu-cli: ")), messages);
    QCOMPARE(r.err.count(QLatin1Char('\n')), messages);
}

void tst_Cli::inputInPieces_data()
{
    // The blanks in a row divide it into pieces, each sent by its own printf with a pause after
    // it. "\357 \273\277" is one byte order mark arriving in two parts, which a reader must not
    // judge by its first byte.
    QTest::addColumn<QString>("pieces");  // printf(1) formats, sent a moment apart
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("list");
    QTest::newRow("byte_order_mark_in_two") << "\\357 \\273\\277" << "auto" << 1 << QString();
    QTest::newRow("byte_order_mark_then_text") << "\\357\\273\\277 ab" << "auto" << 0 << " 1. -\n　.....ab\n";
    // The same three bytes as a byte order mark, but with the encoding given as code page 932 they
    // are characters, so something is learned. The empty list column means that the listing is not
    // compared.
    QTest::newRow("code_page_932_characters") << "\\357\\273\\277" << "cp932" << 0 << QString();
    QTest::newRow("escape_sequence_in_two") << "\\033$ B" << "auto" << 1 << QString();
    // The escape sequence switches to two-byte characters and comes alone; the two bytes $ and "
    // that follow after the pause are あ in that set.
    QTest::newRow("escape_sequence_then_text") << "\\033$B $\"" << "auto" << 0 << " 1. -\n　.....あ\n";
}

void tst_Cli::inputInPieces()
{
    QFETCH(QString, pieces);
    QFETCH(QString, encoding);
    QFETCH(int, status);
    QFETCH(QString, list);
    const QString bash = QStandardPaths::findExecutable(QStringLiteral("bash"));
    if (bash.isEmpty())
        QSKIP("bash is not installed");
    QProcess p;
    p.setProcessEnvironment(environmentFor(QStringLiteral("ja_JP.UTF-8")));
    p.setProgram(bash);
    // $1 is left unquoted in the for loop so that the shell splits it at the blanks. The exit
    // status of a pipeline is that of its last command, here the program.
    p.setArguments({QStringLiteral("-c"),
                    QStringLiteral("for piece in $1; do printf \"$piece\"; sleep 0.2; done | \"$0\" --stats --encoding=\"$2\""),
                    QStringLiteral(TOBELU_CLI_PATH), pieces, encoding});
    p.start();
    QVERIFY(p.waitForFinished(60000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    QCOMPARE(p.exitCode(), status);
    // Only the rows without a character have a message to compare. An empty list in the table
    // passes the last check below, since each text starts with the empty one.
    if (status == 1)
        QCOMPARE(QString::fromUtf8(p.readAllStandardError()), message(QStringLiteral("-: 元文章に文字がありません。")));
    QVERIFY2(out.startsWith(list), qPrintable(out));
}

void tst_Cli::limitOverrunIsOneLine()
{
    const QString path = files_->write(QStringLiteral("long.txt"), "abcdefghijkl");
    const Run r = runCli({QStringLiteral("--stats"), QStringLiteral("--states-limit"), QStringLiteral("10"), path});
    QCOMPARE(r.status, 0);
    // The limit reached and the option that raises it.
    QCOMPARE(withoutEncodingLines(r.err), message(path + QStringLiteral(": 設定の上限をオーバーしました。読み込みを中止します。"))
                        + message(QStringLiteral("状態数上限 10 に達しました。--states-limit で 32767 まで上げられます。")));
    QVERIFY(r.out.startsWith(QStringLiteral(" 1. ") + path));
    // One more than the limit: the ten states allowed and the eleventh, whose arrival stopped the
    // reading, is counted too. What was learned up to there stays usable, so the source is listed
    // and the status is 0.
    QVERIFY(r.out.contains(QStringLiteral("状態数 =11")));
}

void tst_Cli::collections_data()
{
    QTest::addColumn<Tree>("tree");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QStringList>("listed"); // each "entry encoding"

    // Each member judged on its own: one in code page 932, one in UTF-8.
    const QByteArray cp932 = Cp932::encode(QStringLiteral("あいう\r\n"));
    const QByteArray utf8 = QStringLiteral("かきく\n").toUtf8();
    // A file at the top, a folder entry of its own and a file inside that folder. The folder entry
    // must not show up as a source, and the two files differ in encoding so that a judgement made
    // once for the whole archive would be seen.
    const QList<ArchiveMaker::Member> two{{"a.txt", cp932}, {"dir", {}, true}, {"dir/b.txt", utf8}};
    const QStringList members{"w:a.txt cp932", "w:dir/b.txt utf-8"};
    const std::pair<const char *, Form> forms[] = {{"zip", Form::Zip},       {"tar", Form::Tar},
                                                   {"tar_gz", Form::TarGz},  {"tar_bz2", Form::TarBz2},
                                                   {"tar_xz", Form::TarXz},  {"tar_zst", Form::TarZst},
                                                   {"7z", Form::SevenZip}};
    // The file is named "w" in each row, without an ending, so the kind of archive has to be found
    // from its content.
    for (const auto &[tag, form] : forms)
        QTest::newRow(tag) << Tree{{"w", ArchiveMaker::make(form, two)}} << QStringLiteral("w") << members;
    // Everything in "f/a" before "f/a-b.txt" beside it; hidden files and
    // folders skipped; an archive in the folder learned member by member.
    QTest::newRow("folder") << Tree{{"f/b.txt", utf8},
                                    {"f/a-b.txt", cp932},
                                    {"f/a/z.txt", cp932},
                                    {"f/.hidden.txt", cp932},
                                    {"f/.git/c.txt", cp932},
                                    {"f/c.zip", ArchiveMaker::make(Form::Zip, {{"m.txt", utf8}})}}
                            << QStringLiteral("f")
                            << QStringList{"f/a/z.txt cp932", "f/a-b.txt cp932", "f/b.txt utf-8", "f/c.zip:m.txt utf-8"};
    QTest::newRow("folder_named_with_a_slash")
        << Tree{{"f/a.txt", cp932}} << QStringLiteral("f/") << QStringList{"f/a.txt cp932"};
    // Names are joined by a colon at each step inwards: w, then in.zip, then a.txt. The members of
    // the inner archive come where that archive stands, before c.txt.
    QTest::newRow("archive_in_an_archive")
        << Tree{{"w", ArchiveMaker::make(Form::TarXz, {{"in.zip", ArchiveMaker::make(Form::Zip, two)}, {"c.txt", utf8}})}}
        << QStringLiteral("w") << QStringList{"w:in.zip:a.txt cp932", "w:in.zip:dir/b.txt utf-8", "w:c.txt utf-8"};
}

// A folder or an archive named is learned source by source, each listed by
// --stats with its encoding, as if each had been named; the sources named
// after it follow.
void tst_Cli::collections()
{
    // Builds the expected encodings and the expected listing from the same column, one line of
    // each for an entry, and then adds ab.txt, which was named after the collection and must come
    // last in both.
    QFETCH(Tree, tree);
    QFETCH(QString, source);
    QFETCH(QStringList, listed);
    writeTree(*files_, tree);
    const QString root = files_->path(QString());
    const Run r = runCli({QStringLiteral("--stats"), QStringLiteral("--seed=1"), files_->path(source), ab_});
    QCOMPARE(r.status, 0);
    QString err;
    QStringList entries;
    for (const QString &line : listed) {
        const QString entry = line.section(u' ', 0, 0);
        entries << entry;
        // The part before the first blank is the entry, the rest its encoding. The temporary byte
        // array lives until the end of the whole expression, so the pointer into it is valid
        // during the call.
        err += encodingLine(files_->path(entry), line.section(u' ', 1).toLatin1().constData());
    }
    QCOMPARE(listedSources(r.out, root), entries << QStringLiteral("ab.txt"));
    QCOMPARE(r.err, err + encodingLine(ab_));
}

void tst_Cli::hostileCollections_data()
{
    QTest::addColumn<Tree>("tree");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QStringList>("lines"); // the start of each line on standard error, %1 the folder

    // The bad member is put between two good ones in most rows, so a listing with both a.txt and
    // c.txt shows that reading went on after the fault.
    const QList<ArchiveMaker::Member> three{{"a.txt", "a1\n"}, {"b.txt", QByteArray(400, 'b')}, {"c.txt", "c1\n"}};
    const QStringList ac{"w:a.txt", "w:c.txt"};
    // Member 1, counted from 0, is b.txt. It is stored without compression, so the change falls on
    // its plain bytes and leaves the archive's structure as it was.
    QTest::newRow("damaged_member") << Tree{{"w", ArchiveMaker::withDataFlipped(ArchiveMaker::make(Form::ZipStored, three), 1)}}
                                    << ac << QStringList{"%1/w:b.txt: 書庫が壊れているため、読めません。"};
    // Only the first 100 bytes of the archive are kept. Nothing inside can be listed then, so the
    // message names the archive and not a member.
    QTest::newRow("damaged_from_the_start") << Tree{{"w", ArchiveMaker::make(Form::SevenZip, three).left(100)}}
                                            << QStringList{} << QStringList{"%1/w: 書庫が壊れているため、読めません。"};
    QTest::newRow("encrypted_member")
        << Tree{{"w", ArchiveMaker::make(Form::Tar, {{"a.txt", "a1\n"},
                                                     {"s.zip", ArchiveMaker::make(Form::Zip, {{"s.txt", "secret"}}, "password")},
                                                     {"c.txt", "c1\n"}})}}
        << ac << QStringList{"%1/w:s.zip:s.txt: 暗号化されているため、読めません。"};
    // b.txt holds 400 bytes and the archive states 4000. The member is refused for the difference
    // and nothing of it is learned.
    QTest::newRow("stated_size_a_lie") << Tree{{"w", ArchiveMaker::withStatedSize(ArchiveMaker::make(Form::ZipStored, three), 1, 4000)}}
                                       << ac << QStringList{"%1/w:b.txt: 書庫に記された大きさと中身の大きさが違うため、読めません。"};
    // Three gibibytes stated: refused before a byte of it is read.
    QTest::newRow("past_the_member_bound")
        << Tree{{"w", ArchiveMaker::withStatedSize(ArchiveMaker::make(Form::Zip, three), 1, 0xC0000000u)}} << ac
        << QStringList{"%1/w:b.txt: 展開するとメモリの上限を超えるため、読めません。"};
    // Two names in one archive, each refused with the same words. The second is shown quoted
    // because it holds an escape character, which must not reach the terminal as it is.
    QTest::newRow("names_that_climb_or_hold_controls")
        << Tree{{"w", ArchiveMaker::make(Form::Tar, {{"a.txt", "a1\n"}, {"../up.txt", "u"}, {"ctl\x1b[2J.txt", "e"}, {"c.txt", "c1\n"}})}}
        << ac
        << QStringList{"%1/w:../up.txt: 名前に制御文字か \"../\" があるため、読めません。",
                       "'%1/w:ctl'$'\\033''[2J.txt': 名前に制御文字か \"../\" があるため、読めません。"};
    QTest::newRow("compressed_not_an_archive") << Tree{{"w", ArchiveMaker::make(Form::GzipOnly, {{"t.txt", "text"}})}}
                                               << QStringList{}
                                               << QStringList{"%1/w: 圧縮されたファイルですが、中身が書庫ではないため、読めません。"};
    // w is the first archive, m.zip the second and d.tar the third. Two levels are opened, as the
    // row archive_in_an_archive shows, and the third is named and skipped.
    QTest::newRow("archive_three_deep")
        << Tree{{"w", ArchiveMaker::make(Form::Tar, {{"a.txt", "a1\n"},
                                                     {"m.zip", ArchiveMaker::make(Form::Zip, {{"d.tar", ArchiveMaker::make(Form::Tar, three)}})},
                                                     {"c.txt", "c1\n"}})}}
        << ac << QStringList{"%1/w:m.zip:d.tar: 書庫の中の書庫の中にある書庫は開きません。"};
    QTest::newRow("broken_link_in_a_folder") << Tree{{"w/a.txt", "a1\n"}, {"w/b.txt", "->nowhere"}, {"w/c.txt", "c1\n"}}
                                             << QStringList{"w/a.txt", "w/c.txt"}
                                             << QStringList{"%1/w/b.txt: このファイルは開けません。(ファイルがありません)"};
    // The only file begins with a dot and is passed over, so the folder counts as holding no
    // source. That is an error here, because the folder was named by the user.
    QTest::newRow("empty_folder") << Tree{{"w/.hidden", "h"}} << QStringList{}
                                  << QStringList{"%1/w: フォルダに元文章のファイルがありません。"};
}

// Each source of a folder or an archive that cannot be read is one line
// with its cause, and makes the status 1; the others are learned, and so
// are the sources named after it. Nothing is written to disk.
void tst_Cli::hostileCollections()
{
    QFETCH(Tree, tree);
    QFETCH(QStringList, listed);
    QFETCH(QStringList, lines);
    writeTree(*files_, tree);
    const QString root = files_->path(QString());
    // Taken before the run and compared after it, with hidden names and, by QDir::System, broken
    // links included. An archive unpacked into the folder would change the list.
    const QStringList before = QDir(root).entryList(QDir::AllEntries | QDir::Hidden | QDir::System);
    const Run r = runCli({QStringLiteral("--stats"), QStringLiteral("--seed=1"), files_->path(QStringLiteral("w")), ab_});
    QCOMPARE(r.status, 1);
    QCOMPARE(listedSources(r.out, root), listed << QStringLiteral("ab.txt"));
    const QStringList err = withoutEncodingLines(r.err).split(u'\n', Qt::SkipEmptyParts);
    // The sizes are compared first so that the loop below can use one index for both lists. Only
    // the start of each line is checked, which leaves room for a detail after the cause.
    QCOMPARE(err.size(), lines.size());
    for (qsizetype i = 0; i < err.size(); ++i)
        QVERIFY2(err.at(i).startsWith(QStringLiteral("tobelu-cli: ") + lines.at(i).arg(root)), qPrintable(err.at(i)));
    QCOMPARE(QDir(root).entryList(QDir::AllEntries | QDir::Hidden | QDir::System), before);
}

void tst_Cli::memoryLimitBoundsAMember_data()
{
    QTest::addColumn<QString>("limit");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QString>("err");
    // The same archive with two bounds: the member is 3 MiB, so 1M refuses it and 4M lets it in.
    // The members before and after it are learned either way.
    QTest::newRow("past_the_limit") << QStringLiteral("--memory-limit=1M") << QStringList{"w:a.txt", "w:c.txt"}
                                    << QStringLiteral("%1/w:big.txt: 展開するとメモリの上限を超えるため、読めません。");
    QTest::newRow("within_the_limit") << QStringLiteral("--memory-limit=4M")
                                      << QStringList{"w:a.txt", "w:big.txt", "w:c.txt"} << QString();
}

// --memory-limit bounds what one member of an archive may inflate to (a
// member of 3 MiB that compresses to a few kilobytes): past it the member
// is one line and skipped, and the others are learned.
void tst_Cli::memoryLimitBoundsAMember()
{
    QFETCH(QString, limit);
    QFETCH(QStringList, listed);
    QFETCH(QString, err);
    QByteArray big;
    // The lines come to about 790 thousand bytes and repeat after 97, so they compress well.
    // leftJustified() then fills up with x to exactly 3 x 2^20 = 3145728 bytes.
    for (int i = 0; i < 100000; ++i)
        big += "line " + QByteArray::number(i % 97) + "\n";
    big = big.leftJustified(3 << 20, 'x');
    writeTree(*files_, {{"w", ArchiveMaker::make(Form::Zip, {{"a.txt", "a1\n"}, {"big.txt", big}, {"c.txt", "c1\n"}})}});
    const QString root = files_->path(QString());
    // --memory-limit is accepted only together with --no-limits, and without the store's limits
    // the long run of x does not stop the learning either.
    const Run r = runCli({QStringLiteral("--stats"), QStringLiteral("--seed=1"), QStringLiteral("--no-limits"), limit,
                          files_->path(QStringLiteral("w"))});
    QCOMPARE(r.status, err.isEmpty() ? 0 : 1);
    QCOMPARE(listedSources(r.out, root), listed);
    QCOMPARE(withoutEncodingLines(r.err), err.isEmpty() ? QString() : message(err.arg(root)));
}

// A limit reached stops a folder as it stops one source: the limit's lines
// as for a file, the status 0, the files after it not learned.
void tst_Cli::limitStopsTheCollection()
{
    writeTree(*files_, {{"f/1.txt", "abcdefghijkl"}, {"f/2.txt", "mnopqrstuvwx"}});
    const Run r = runCli({QStringLiteral("--stats"), QStringLiteral("--states-limit=10"), files_->path(QStringLiteral("f"))});
    QCOMPARE(r.status, 0);
    const QString first = files_->path(QStringLiteral("f/1.txt"));
    QCOMPARE(withoutEncodingLines(r.err), message(first + QStringLiteral(": 設定の上限をオーバーしました。読み込みを中止します。"))
                        + message(QStringLiteral("状態数上限 10 に達しました。--states-limit で 32767 まで上げられます。")));
    // The file in which the limit was reached is still listed, as its beginning was learned; the
    // second file is not mentioned at all, neither in the listing nor in a message.
    QCOMPARE(listedSources(r.out, files_->path(QString())), QStringList{"f/1.txt"});
}

// Where learning stops at a cap of the store, the message names it.
void tst_Cli::capsOfTheStoreNamed_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("err");
    // Letters of eight kinds at random: more states of order 8 than
    // the largest limit.
    QByteArray letters;
    // A fixed seed gives the same letters on each run. Eight kinds make 8^8 = 16777216 possible
    // states of order 8, so nearly each of the 40000 positions brings a new one and the 32767
    // allowed are used up well before the end.
    QRandomGenerator random(7);
    for (int i = 0; i < 40000; ++i)
        letters += char('a' + random.bounded(8));
    QTest::newRow("states_limit_at_its_largest")
        << QStringList{"-n", "8", "--states-limit=32767"} << letters << QString()
        << message(QStringLiteral("-: 設定の上限をオーバーしました。読み込みを中止します。"))
               + message(QStringLiteral("状態数上限の最大 32767 に達しました。次数を小さくすると状態が減ります。"));
    QString kanji;
    // 33000 different characters in a row, from U+4E00 to U+CEE7. That is more than 32767 and ends
    // before the surrogates at U+D800, so each QChar is a character of its own.
    for (char16_t c = 0x4E00; kanji.size() < 33000; ++c)
        kanji += QChar(c);
    QTest::newRow("kinds_limit_at_its_largest")
        << QStringList{"-n", "1", "--states-limit=32767", "--kinds-limit=32767"} << kanji.toUtf8() << QString()
        << message(QStringLiteral("-: 設定の上限をオーバーしました。読み込みを中止します。"))
               + message(QStringLiteral("文字種類数上限の最大 32767 に達しました。"));
    // At order 1 the state "a" is followed by another a 32769 times, past the largest count. There
    // is no option that raises this cap, so the message names none and is a single line.
    QTest::newRow("count_at_its_largest") << QStringList{"-n", "1"} << QByteArray(32770, 'a') << QString()
                                          << message(QStringLiteral("-: 出現回数が上限の 32767 に達しました。読み込みを中止します。"));
    QTest::newRow("count_at_its_largest_in_english")
        << QStringList{"-n", "1"} << QByteArray(32770, 'a') << QStringLiteral("en")
        << message(QStringLiteral("-: a count reached its limit of 32767; reading stops"));
}

void tst_Cli::capsOfTheStoreNamed()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, text);
    QFETCH(QString, language);
    QFETCH(QString, err);
    Io io;
    io.input = text;
    io.language = language;
    // Reaching a cap is not a failure: the status is 0 and what was learned before it is kept.
    const Run r = runCli(args + QStringList{QStringLiteral("--stats")}, io);
    QCOMPARE(r.status, 0);
    QCOMPARE(withoutEncodingLines(r.err), err);
}

void tst_Cli::walkFailureAfterTheText()
{
    // Ten states take the walk to "x" after a line break; the eleventh,
    // (LF, x), overran the limit and has no row.
    Io io;
    // The ten states are LF LF, LF a, the seven pairs from ab to gh, and h LF. The walk follows
    // them for "abcdefgh", the line feed and x, ten characters of the fifty asked for, and then
    // stands in a state with no successors.
    io.input = QByteArray("abcdefgh\nx");
    io.merged = true;
    const Run r = runCli({QStringLiteral("--states-limit=10"), QStringLiteral("-l"), QStringLiteral("50")}, io);
    QCOMPARE(r.status, 1);
    // The order matters here: first the two lines about the limit, then the text made so far with
    // a line feed to close it, and only then the report. 120 is the code of x, and the state is
    // written with its line feed as "(\n)".
    QCOMPARE(r.out, message(QStringLiteral("-: 設定の上限をオーバーしました。読み込みを中止します。"))
                        + message(QStringLiteral("状態数上限 10 に達しました。--states-limit で 32767 まで上げられます。"))
                        + QStringLiteral("abcdefgh\nx\n")
                        + message(QStringLiteral("申し訳ありません。文章作成時にエラーが発生してしまいました。"))
                        + message(QStringLiteral("文章作成を中止します。"))
                        + message(QStringLiteral("ｴﾗｰﾒｯｾｰｼﾞ : インデックスが有効範囲にありません。"))
                        + message(QStringLiteral("ｴﾗｰ発生時文字 : x [AsciiCode 120]"))
                        + message(QStringLiteral("ｴﾗｰ発生時状態 : (\\n)x")));

}

void tst_Cli::controlCharactersEscapedInMessages()
{
    // The walk fails in the state that ends in a NUL: its report names the
    // character escaped, never as the byte itself.
    Io io;
    // The length is given because the NUL would end the literal otherwise: 8 letters, CR, LF and
    // the NUL are 11 bytes. The CR LF counts as one line end, so the states run as in the test
    // before, with NUL in the place of x.
    io.input = QByteArray("abcdefgh\r\n\0", 11);
    const Run r = runCli({QStringLiteral("--states-limit=10"), QStringLiteral("-l"), QStringLiteral("50")}, io);
    QCOMPARE(r.status, 1);
    QVERIFY2(!r.err.contains(QChar(0)), qPrintable(r.err));
    QVERIFY2(r.err.contains(QStringLiteral(": \\000 [AsciiCode 0]\n")), qPrintable(r.err));
    QVERIFY2(r.err.contains(QStringLiteral(": (\\n)\\000\n")), qPrintable(r.err));
    QVERIFY(r.err.startsWith(message(QStringLiteral("-: NUL 文字を含むファイルです (そのまま学習しました)。"))));
}

void tst_Cli::controlCharactersEscapedInTheListing_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("source_learned") << "source";
    QTest::newRow("model_file_loaded") << "model";
}

// A source, or a model file from elsewhere, that sets the terminal's title
// and clears it: --stats and --view write its names and characters escaped.
void tst_Cli::controlCharactersEscapedInTheListing()
{
    QFETCH(QString, how);
    // The same bytes serve as the content and, after "name", as part of the file's name, so one
    // run covers both places where they could be written out.
    const QByteArray hostile("\x1b]0;owned\x07\x1b[2J");
    const QString source = files_->write(QString::fromLatin1("name" + hostile), hostile);
    const QString model = files_->path(QStringLiteral("m.tbm"));
    // The model is saved with -l0, which makes no text. The second run then knows the name and the
    // characters from the model file alone and does not open the source.
    if (how == QLatin1String("model"))
        QCOMPARE(runCli({QStringLiteral("--save-model"), model, QStringLiteral("-l0"), source}).status, 0);
    const QStringList learned = how == QLatin1String("model") ? QStringList{QStringLiteral("--load-model"), model}
                                                               : QStringList{source};
    const Run stats = runCli(learned + QStringList{QStringLiteral("--stats"), QStringLiteral("--seed=1")});
    QCOMPARE(stats.status, 0);
    const QString escaped = QStringLiteral("\\033]0;owned\\a\\033[2J");
    // Sections 0 and 1 are the numbered name and the preview. ESC is written as \033 and BEL as
    // \a; the printable characters between them stay as they are.
    QCOMPARE(stats.out.section(QLatin1Char('\n'), 0, 1),
             QStringLiteral(" 1. ") + files_->path(QStringLiteral("name")) + escaped + QStringLiteral("\n　.....") + escaped);
    // The state is a line feed, typed as "(\n)", and ESC itself, the first character of the
    // source. It occurs once at the start of the text, and ] follows it.
    const Run view = runCli(learned + QStringList{QStringLiteral("--view"), QStringLiteral("(\\n)") + QChar(0x1b)});
    QCOMPARE(view.status, 0);
    QCOMPARE(view.out, QStringLiteral("\"(\\n)\\033\"の登場回数 = 1\n]\t1\t100.00\n"));
    for (const QString &out : {stats.out, view.out}) {
        // A check over the whole of both outputs: below U+0020 only the line feed and the tab are
        // allowed, the tab because it separates the columns of --view.
        for (QChar ch : out)
            QVERIFY2(ch.unicode() >= 0x20 || ch == QLatin1Char('\n') || ch == QLatin1Char('\t'), qPrintable(out));
    }
}

// A limit that is a whole number but out of range is moved to the nearest end with a message, and
// the run goes on with status 0. A limit that is no whole number is a usage error instead; see
// usageErrors_data().
void tst_Cli::limitsClampedWithMessages_data()
{
    QTest::addColumn<QString>("kinds");
    QTest::addColumn<QString>("states");
    QTest::addColumn<QString>("err");
    QTest::newRow("both_out_kinds_first") << "40000" << "5"
                                          << message(Messages::kKindsTooLarge.arg(32767)) + message(Messages::kStatesTooSmall.arg(10));
    // Twenty nines do not fit into 64 bits. The number must still be taken as too large and not as
    // malformed.
    QTest::newRow("far_beyond_every_number") << "99999999999999999999" << "32767" << message(Messages::kKindsTooLarge.arg(32767));
    QTest::newRow("negative") << "10" << "-3" << message(Messages::kStatesTooSmall.arg(10));
    QTest::newRow("ends_of_the_range_taken") << "10" << "32767" << QString();
}

void tst_Cli::limitsClampedWithMessages()
{
    QFETCH(QString, kinds);
    QFETCH(QString, states);
    QFETCH(QString, err);
    const Run r = runCli({QStringLiteral("--stats"), QStringLiteral("--kinds-limit"), kinds,
                          QStringLiteral("--states-limit"), states, ab_});
    QCOMPARE(r.status, 0);
    QCOMPARE(withoutEncodingLines(r.err), err);
}

void tst_Cli::outputFailures_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("text") << QStringList{"-l", "5", "%1"};
    QTest::newRow("stats") << QStringList{"--stats", "%1"};
    QTest::newRow("help") << QStringList{"--help"};
    QTest::newRow("version") << QStringList{"--version"};
}

void tst_Cli::outputFailures()
{
    QFETCH(QStringList, args);
    Io io;
    // On Linux each write to /dev/full fails with ENOSPC. A program that did not check its writes,
    // or the last flush of its buffer, would end with 0 here.
    io.outputFile = QStringLiteral("/dev/full");
    const Run r = runCli(withPath(args, ab_), io);
    QCOMPARE(r.status, 1);
    QCOMPARE(withoutEncodingLines(r.err), message(QStringLiteral("標準出力に書き出せません。(") + systemCause(ENOSPC) + QLatin1Char(')')));
}

void tst_Cli::closedPipeEndsQuietly_data()
{
    QTest::addColumn<QString>("pipeSignal");
    QTest::addColumn<int>("status");
    // A shell reports a command ended by a signal as 128 plus the number of the signal.
    QTest::newRow("signal_ends_it") << QStringLiteral("default") << 128 + SIGPIPE;
    // With the signal ignored the write itself fails instead. The program then ends with 1 but,
    // unlike for other failures of output, says nothing.
    QTest::newRow("signal_ignored") << QStringLiteral("ignored") << 1;
}

void tst_Cli::closedPipeEndsQuietly()
{
    QFETCH(QString, pipeSignal);
    QFETCH(int, status);
    const QString bash = QStandardPaths::findExecutable(QStringLiteral("bash"));
    if (bash.isEmpty())
        QSKIP("bash is not installed");
    // About 90 kB of kanji, more than a pipe holds, into a reader that
    // takes ten bytes.
    const QString kanji = files_->write(QStringLiteral("kanji.txt"),
                                        QStringLiteral("一二三四五六七八九十百千万億兆京垓秭穣溝澗正載極"
                                                       "東西南北春夏秋冬朝昼夕夜山川海空雨雪風雲花鳥").toUtf8());
    // The program is $0, the source $1, the signal mode $2 and the file for errors $3. A signal
    // ignored by trap '' stays ignored in the commands the shell starts. PIPESTATUS is asked
    // because the plain status would be that of head.
    const char script[] = R"(
[ "$2" = ignored ] && trap '' PIPE
"$0" -l 32000 --no-line-breaks "$1" 2>"$3" | head -c 10 >/dev/null
echo "${PIPESTATUS[0]}"
)";
    const QString errors = files_->path(QStringLiteral("errors"));
    QProcess p;
    p.setProcessEnvironment(environmentFor(QStringLiteral("ja_JP.UTF-8")));
    p.setProgram(bash);
    p.setArguments({QStringLiteral("-c"), QString::fromLatin1(script), QStringLiteral(TOBELU_CLI_PATH), kanji,
                    pipeSignal, errors});
    p.start();
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(QString::fromLatin1(p.readAllStandardOutput()).trimmed().toInt(), status);
    QCOMPARE(files_->read(QStringLiteral("errors")), QByteArray());
}

// Holds the help text to the ranges and defaults that the options have, and to the exit statuses.
// The ranges stand here as literals, so changing a limit means changing both the help and this
// test.
void tst_Cli::help()
{
    const Run r = runCli({QStringLiteral("--help")});
    QCOMPARE(r.status, 0);
    QCOMPARE(r.err, QString());
    QVERIFY(r.out.startsWith(QStringLiteral("使い方: tobelu-cli [オプション]... [ファイル]...\n")));
    QVERIFY(r.out.endsWith(QLatin1Char('\n')));
    // The program's own text: not Qt's, nor its options, nor the path of the program.
    for (const char *foreign : {"Usage", "help-all", "Displays", "-h,", "qmljsdebugger", "/"})
        QVERIFY2(!r.out.contains(QLatin1String(foreign)), foreign);
    const QStringList lines = r.out.split(QLatin1Char('\n'));
    // Returns the first line that holds the option's spelling, or an empty string, on which the
    // contains() checks below fail.
    auto lineOf = [&lines](const QString &option) {
        for (const QString &line : lines) {
            if (line.contains(option))
                return line;
        }
        return QString();
    };
    QVERIFY(lineOf(QStringLiteral("-n, --order=N")).contains(QStringLiteral("1～8、既定 2")));
    QVERIFY(lineOf(QStringLiteral("--kinds-limit=K")).contains(QStringLiteral("10～32767、既定 1200")));
    QVERIFY(lineOf(QStringLiteral("--states-limit=S")).contains(QStringLiteral("10～32767、既定 10000")));
    QVERIFY(lineOf(QStringLiteral("-l, --length=L")).contains(QStringLiteral("1～32000、既定 1000")));
    QVERIFY(lineOf(QStringLiteral("--encoding=ENC")).contains(QStringLiteral("既定 auto")));
    // The --encoding row names each encoding by the name that it is shown by.
    const qsizetype encodingRow = r.out.indexOf(QStringLiteral("--encoding=ENC"));
    // The description of --encoding runs over several lines, so the text is taken from the option
    // up to the next line that begins with a long option at the usual indent.
    const QString encodingHelp =
        r.out.mid(encodingRow, r.out.indexOf(QStringLiteral("\n      --"), encodingRow) - encodingRow);
    for (const QString &name : sourceEncodingNames()) {
        // The name must stand between a blank or line start and a comma or line end. Otherwise
        // "utf-16" would be found inside "utf-16le" and its absence would not be noticed.
        const QRegularExpression named(QStringLiteral("(^|\\s)%1(,|$)").arg(QRegularExpression::escape(name)),
                                       QRegularExpression::MultilineOption);
        // Aliases are skipped: a name counts only if looking it up and asking for the shown name
        // gives the same name back.
        if (sourceEncodingName(*sourceEncodingNamed(name)) == name)
            QVERIFY2(encodingHelp.contains(named), qPrintable(name));
    }
    // The options with a bound at both ends name both.
    QVERIFY(lineOf(QStringLiteral("--tries=T")).contains(QStringLiteral("1～1000000000、既定 10")));
    QVERIFY(r.out.contains(QStringLiteral("(0～1000000000、--sentences と)")));
    QVERIFY(r.out.contains(QStringLiteral("(1～1000000000、既定 20)")));
    QVERIFY(r.out.contains(QStringLiteral("終了ステータス:\n  0  ")));
    QVERIFY(r.out.contains(QStringLiteral("\n  1  ")));
    QVERIFY(r.out.contains(QStringLiteral("\n  2  使い方の誤り\n")));
}

void tst_Cli::version()
{
    // The GNU form: name and version, then copyright and licence.
    Io english;
    english.locale = QStringLiteral("C");
    const Run r = runCli({QStringLiteral("--version")}, english);
    QCOMPARE(r.status, 0);
    // The version text of the library begins with "Ver", which the line of --version does not
    // show; the rest of the expected output is compared to the letter.
    QCOMPARE(r.out, QStringLiteral("tobelu-cli (Tobelu) ") + QString(Version::kText).remove(QStringLiteral("Ver"))
                        + QStringLiteral("\nCopyright (C) 2026 Tobelu developers\n"
                                         "License MIT <https://opensource.org/licenses/MIT>.\n"
                                         "This is free software: you are free to change and redistribute it.\n"
                                         "There is NO WARRANTY, to the extent permitted by law.\n"));
    QCOMPARE(r.err, QString());
    // Acted on where it stands: a bad option before it is reported instead.
    QCOMPARE(runCli({QStringLiteral("--bogus"), QStringLiteral("--version")}).status, 2);
    QCOMPARE(runCli({QStringLiteral("--version"), QStringLiteral("--bogus")}).status, 0);
}

// Each row is a command line and the one line that must explain it. Values are quoted in the
// message after the option as the user spelled it, "-l" or "--length", while the explanation is
// the same for both.
void tst_Cli::usageErrors_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("first");
    const QString length = QStringLiteral("作成する文字数は　1~32000　の範囲で指定して下さい。");
    const QString order = QStringLiteral("次数は 1 から 8 の範囲の整数で指定して下さい。");
    const QString limit = QStringLiteral("上限は整数で指定して下さい。");
    const QString seed = QStringLiteral("乱数の種は 0 から 18446744073709551615 までの整数で指定して下さい。");
    QTest::newRow("unknown_long") << QStringList{"--bogus"} << QStringLiteral("'--bogus' というオプションはありません。");
    QTest::newRow("unknown_long_with_value") << QStringList{"--bogus=1"}
                                             << QStringLiteral("'--bogus' というオプションはありません。");
    QTest::newRow("unknown_short") << QStringList{"-x"} << QStringLiteral("'-x' というオプションはありません。");
    QTest::newRow("qt_option_unknown") << QStringList{"--help-all"}
                                       << QStringLiteral("'--help-all' というオプションはありません。");
    QTest::newRow("value_missing") << QStringList{"%1", "--length"} << QStringLiteral("オプション '--length' には値が必要です。");
    QTest::newRow("short_value_missing") << QStringList{"%1", "-n"} << QStringLiteral("オプション '-n' には値が必要です。");
    QTest::newRow("value_to_a_switch") << QStringList{"--stats=yes"} << QStringLiteral("オプション '--stats' は値をとりません。");
    QTest::newRow("length_0") << QStringList{"-l", "0"} << QStringLiteral("-l '0': ") + length;
    const QString modelHasItsOrder = QStringLiteral("--load-model と -n、--kinds-limit、--states-limit は同時に指定できません。");
    QTest::newRow("load_model_with_order") << QStringList{"--load-model", "m.tbm", "-n", "3"} << modelHasItsOrder;
    QTest::newRow("load_model_with_a_limit") << QStringList{"--states-limit=50", "--load-model=m.tbm"} << modelHasItsOrder;
    // A length of 0 is accepted where only a model is to be saved, as other tests do. Together
    // with --sentences a text is asked for, and 0 is out of range again.
    QTest::newRow("length_0_with_sentences") << QStringList{"--save-model", "m.tbm", "-l", "0", "--sentences", "2"}
                                             << QStringLiteral("-l '0': ") + length;
    const QString modelToOutput = QStringLiteral(
        "--save-model - は学習データを標準出力に書くため、-l、--sentences、--start、--stats、--view と同時に指定できません。");
    QTest::newRow("model_to_output_with_a_length") << QStringList{"--save-model", "-", "-l", "5"} << modelToOutput;
    QTest::newRow("model_to_output_with_sentences") << QStringList{"--save-model=-", "--sentences", "2"} << modelToOutput;
    QTest::newRow("model_to_output_with_start") << QStringList{"--start=a", "--save-model=-"} << modelToOutput;
    QTest::newRow("model_to_output_with_stats") << QStringList{"--save-model=-", "--stats"} << modelToOutput;
    QTest::newRow("model_to_output_with_view") << QStringList{"--save-model=-", "--view", "ab"} << modelToOutput;
    QTest::newRow("length_32001") << QStringList{"--length", "32001"} << QStringLiteral("--length '32001': ") + length;
    QTest::newRow("length_trailing_letters") << QStringList{"-l", "1000abc"} << QStringLiteral("-l '1000abc': ") + length;
    QTest::newRow("length_joined_fraction") << QStringList{"-l2.5"} << QStringLiteral("-l '2.5': ") + length;
    QTest::newRow("length_empty") << QStringList{"--length="} << QStringLiteral("--length '': ") + length;
    QTest::newRow("length_blank_inside") << QStringList{"-l", "1 000"} << QStringLiteral("-l '1 000': ") + length;
    QTest::newRow("order_9") << QStringList{"-n", "9"} << QStringLiteral("-n '9': ") + order;
    QTest::newRow("order_fraction") << QStringList{"-n", "2.5"} << QStringLiteral("-n '2.5': ") + order;
    QTest::newRow("order_0") << QStringList{"--order=0"} << QStringLiteral("--order '0': ") + order;
    QTest::newRow("limit_fraction") << QStringList{"--states-limit", "9.6"} << QStringLiteral("--states-limit '9.6': ") + limit;
    QTest::newRow("limit_grouped") << QStringList{"--kinds-limit=1,000"} << QStringLiteral("--kinds-limit '1,000': ") + limit;
    QTest::newRow("limit_letters") << QStringList{"--kinds-limit", "many"} << QStringLiteral("--kinds-limit 'many': ") + limit;
    QTest::newRow("seed_negative") << QStringList{"--seed=-1"} << QStringLiteral("--seed '-1': ") + seed;
    // 2^64, one more than the largest seed. It must be refused and not wrapped round to 0.
    QTest::newRow("seed_beyond_64_bits") << QStringList{"--seed", "18446744073709551616"}
                                         << QStringLiteral("--seed '18446744073709551616': ") + seed;
    QTest::newRow("bad_encoding") << QStringList{"--encoding", "latin1"}
                                  << QStringLiteral("--encoding 'latin1': 文字コードは auto, cp932, utf-8, euc-jp, iso-2022-jp, utf-16, "
                                                    "utf-16le, utf-16be のいずれかで指定して下さい。");
    // The number of characters asked for is the order, 2 by default. The row with -n 3 after
    // --view shows that the order is the one in force after all options are read.
    QTest::newRow("view_wrong_length") << QStringList{"--view", "abc"} << QStringLiteral("状態は 2 文字で指定して下さい。");
    // Found before any source is read: no statistics are written first.
    QTest::newRow("view_wrong_length_before_stats") << QStringList{"--stats", "--view", "abc"}
                                                    << QStringLiteral("状態は 2 文字で指定して下さい。");
    QTest::newRow("view_length_of_the_last_order") << QStringList{"--view", "ab", "-n", "3"}
                                                   << QStringLiteral("状態は 3 文字で指定して下さい。");
    // An option may be shortened as long as only one begins that way. The candidates are listed in
    // the program's order, so adding an option that begins with "s" changes this row.
    QTest::newRow("ambiguous_prefix") << QStringList{"--s"}
                                      << QStringLiteral("オプション '--s' はあいまいです。候補: --states-limit --seed --stats --start --sentences --save-model");
    QTest::newRow("prefix_of_a_switch_with_value") << QStringList{"--no-line=1"}
                                                   << QStringLiteral("オプション '--no-line-breaks' は値をとりません。");
    QTest::newRow("control_character_escaped") << QStringList{"--order", "\x1b[2J"}
                                               << QStringLiteral("--order '\\033[2J': ") + order;
    QTest::newRow("sentences_0") << QStringList{"--sentences", "0"}
                                 << QStringLiteral("--sentences '0': 文の数は 1 から 32000 の範囲の整数で指定して下さい。");
    const QString maxCopy = QStringLiteral("同じでよい長さは 0 から 1000000000 の範囲の整数で指定して下さい。");
    const QString tries = QStringLiteral("試す回数は 1 から 1000000000 の範囲の整数で指定して下さい。");
    const QString copyMin = QStringLiteral("割合に数える長さは 1 から 1000000000 の範囲の整数で指定して下さい。");
    QTest::newRow("max_copy_negative") << QStringList{"--sentences=1", "--max-copy=-1"}
                                       << QStringLiteral("--max-copy '-1': ") + maxCopy;
    QTest::newRow("max_copy_past_its_bound") << QStringList{"--sentences=1", "--max-copy=1000000001"}
                                             << QStringLiteral("--max-copy '1000000001': ") + maxCopy;
    QTest::newRow("tries_0") << QStringList{"--sentences=1", "--tries", "0"} << QStringLiteral("--tries '0': ") + tries;
    QTest::newRow("tries_past_its_bound") << QStringList{"--sentences=1", "--tries", "1000000001"}
                                          << QStringLiteral("--tries '1000000001': ") + tries;
    QTest::newRow("copy_min_0") << QStringList{"--copy-min=0"} << QStringLiteral("--copy-min '0': ") + copyMin;
    QTest::newRow("copy_min_past_its_bound") << QStringList{"--copies", "--copy-min=99999999999"}
                                             << QStringLiteral("--copy-min '99999999999': ") + copyMin;
    // An option that does nothing without another is refused in one line
    // that names both, wherever they stand.
    QTest::newRow("start_with_sentences") << QStringList{"--start=a", "--sentences=2"}
                                          << QStringLiteral("--start と --sentences は同時に指定できません。");
    QTest::newRow("no_line_breaks_with_sentences") << QStringList{"--sentences=2", "--no-line-breaks"}
                                                   << QStringLiteral("--no-line-breaks と --sentences は同時に指定できません。");
    QTest::newRow("max_copy_alone") << QStringList{"--max-copy=3"}
                                    << QStringLiteral("--max-copy は --sentences と共に指定して下さい。");
    // The option is given shortened, and the message names it in full.
    QTest::newRow("tries_alone_shortened") << QStringList{"--tri=3"}
                                           << QStringLiteral("--tries は --sentences と共に指定して下さい。");
    QTest::newRow("copy_min_without_copies") << QStringList{"--copy-min=5", "-l", "9"}
                                             << QStringLiteral("--copy-min は --copies と共に指定して下さい。");
    QTest::newRow("start_with_stats_alone") << QStringList{"--stats", "--start=a"}
                                            << QStringLiteral("--start は文章を作成するときに指定して下さい (--stats では作成しません)。");
    QTest::newRow("copies_with_view_alone") << QStringList{"--copies", "--view=ab"}
                                            << QStringLiteral("--copies は文章を作成するときに指定して下さい (--view では作成しません)。");
    QTest::newRow("no_line_breaks_without_text") << QStringList{"--no-line-breaks", "--save-model=m.tbm", "-l", "0"}
                                                 << QStringLiteral("--no-line-breaks は文章を作成するときに指定して下さい (-l 0 では作成しません)。");
    QTest::newRow("seed_with_view_alone") << QStringList{"--view=ab", "--seed=3"}
                                          << QStringLiteral("--seed は文章を作成するときか --stats と共に指定して下さい。");
    QTest::newRow("crlf_without_output") << QStringList{"--crlf", "--save-model=m.tbm", "--length=0"}
                                         << QStringLiteral("--crlf は文章、--stats、--view のいずれかと共に指定して下さい。");
    QTest::newRow("encoding_without_a_source") << QStringList{"--load-model=m.tbm", "--encoding=utf-8", "--stats"}
                                               << QStringLiteral("--encoding は学習する元文章のファイルと共に指定して下さい。");
    QTest::newRow("aozora_without_a_source") << QStringList{"--aozora", "--load-model=m.tbm"}
                                             << QStringLiteral("--aozora は学習する元文章のファイルと共に指定して下さい。");
    // Both options lack their partner, and only the first is told: a usage error is one line and
    // the hint to --help.
    QTest::newRow("first_of_two_told") << QStringList{"--copy-min=5", "--tries=2"}
                                       << QStringLiteral("--copy-min は --copies と共に指定して下さい。");
    // The model without the limits.
    QTest::newRow("no_limits_with_states_limit") << QStringList{"--no-limits", "--states-limit=50"}
                                                 << QStringLiteral("--states-limit と --no-limits は同時に指定できません。");
    QTest::newRow("no_limits_with_kinds_limit") << QStringList{"--kinds-limit=50", "--no-limits"}
                                                << QStringLiteral("--kinds-limit と --no-limits は同時に指定できません。");
    QTest::newRow("memory_limit_without_no_limits") << QStringList{"--memory-limit=1G"}
                                                    << QStringLiteral("--memory-limit は --no-limits と共に指定して下さい。");
    const QString size = QStringLiteral("メモリの上限は 1 以上の整数 (K、M、G を付けられる) で指定して下さい。");
    // Zero, a sign, a wrong unit, a unit without a number, a fraction, and a size past 64 bits:
    // 99999999999 x 2^30 is about 1.07 x 10^20, while 2^64 is about 1.8 x 10^19.
    for (const char *bad : {"0", "-5M", "12X", "G", "1.5G", "99999999999G"})
        QTest::addRow("memory_limit_%s", bad) << QStringList{"--no-limits", QStringLiteral("--memory-limit=") + bad}
                                              << QStringLiteral("--memory-limit '%1': ").arg(bad) + size;
    // With --no-limits a character beyond the basic plane counts as one, so this state has 3
    // characters where the order asks for 2.
    QTest::newRow("no_limits_view_of_code_points") << QStringList{"--no-limits", "--view=a𠀋b"}
                                                   << QStringLiteral("状態は 2 文字で指定して下さい。");
}

void tst_Cli::usageErrors()
{
    QFETCH(QStringList, args);
    QFETCH(QString, first);
    // A source is named, except where the row is about naming none.
    if (!args.contains(QStringLiteral("%1")) && !QByteArray(QTest::currentDataTag()).contains("without_a_source"))
        args << QStringLiteral("%1");
    const Run r = runCli(withPath(args, ab_));
    // Status 2 and an empty standard output in each row: the command line is judged before
    // anything is read or written, so a row with --stats writes no part of a listing either.
    QCOMPARE(r.status, 2);
    QCOMPARE(r.err, message(first) + kSeeHelp);
    QCOMPARE(r.out, QString());
}

// Different spellings of one command, order 2 and length 3 on a source "ab". They must all write
// the same text, so the table needs no column for the output.
void tst_Cli::acceptedForms_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("long_with_equals") << QStringList{"--length=3", "ab.txt"};
    QTest::newRow("long_then_value") << QStringList{"--length", "3", "ab.txt"};
    QTest::newRow("short_joined") << QStringList{"-l3", "ab.txt"};
    QTest::newRow("short_then_value") << QStringList{"-l", "3", "ab.txt"};
    QTest::newRow("plus_sign") << QStringList{"-l", "+3", "ab.txt"};
    QTest::newRow("options_after_files") << QStringList{"ab.txt", "-l", "3"};
    // Both -l and the order are given twice, the order once by its short and once by its long
    // name. The later value counts in each case, across the two spellings.
    QTest::newRow("last_value_wins") << QStringList{"-l", "9", "-n", "5", "ab.txt", "-l", "3", "--order=2"};
    QTest::newRow("double_dash_ends_options") << QStringList{"-l", "3", "--", "-ab.txt"};
    QTest::newRow("encoding_alias") << QStringList{"--encoding=Windows-31J", "-l", "3", "ab.txt"};
    QTest::newRow("unique_prefix_with_equals") << QStringList{"--len=3", "ab.txt"};
    QTest::newRow("unique_prefix_then_value") << QStringList{"--leng", "3", "ab.txt"};
    QTest::newRow("plus_sign_on_every_number") << QStringList{"--seed=+5", "-n", "+2", "-l", "+3", "ab.txt"};
}

void tst_Cli::acceptedForms()
{
    QFETCH(QStringList, args);
    // A file whose name begins with a dash can be named only after "--"; without that it would be
    // read as options.
    files_->write(QStringLiteral("-ab.txt"), "ab");
    Io io;
    io.workingDirectory = files_->path(QString());
    const Run r = runCli(args, io);
    QCOMPARE(r.err, QString());
    QCOMPARE(r.status, 0);
    // The draws a, b and LF, then the closing line feed. Without --stats no encoding is reported,
    // which is why standard error must be wholly empty.
    QCOMPARE(r.out, QStringLiteral("ab\n\n"));
}

// Collects the options named by --help, by both manual pages and by the shell completion, and
// requires the same set in all. An option added in one place only is named in the failure, with
// the side on which it stands.
void tst_Cli::helpAndManualPagesNameTheSameOptions()
{
    const QSet<QString> help = optionsNamed(runCli({QStringLiteral("--help")}).out);
    QVERIFY(help.contains(QStringLiteral("--crlf")));
    QVERIFY(help.contains(QStringLiteral("-n")));
    // subtract() changes the set it is called on, so copies are made first; both sets are needed
    // again for the next page.
    auto differences = [&help](const QSet<QString> &named) {
        return QStringLiteral("only there: %1; only in --help: %2")
            .arg(QStringList(QSet<QString>(named).subtract(help).values()).join(' '),
                 QStringList(QSet<QString>(help).subtract(named).values()).join(' '));
    };
    for (const char *page : {"/tobelu-cli.1", "/ja/tobelu-cli.1"}) {
        const QString text = manualPageText(QStringLiteral(TOBELU_MAN_DIR) + QLatin1String(page));
        QVERIFY2(!text.isEmpty(), page);
        const QSet<QString> named = optionsNamed(text);
        QVERIFY2(named == help, qPrintable(QLatin1String(page) + QStringLiteral(": ") + differences(named)));
    }
    // The completion offers every option after "-", and those alone.
    const std::optional<QStringList> offered =
        bashCompletion(QStringLiteral(TOBELU_COMPLETION_DIR "/tobelu-cli"), QStringLiteral("_tobelu_cli"),
                       QStringLiteral("tobelu-cli -"));
    if (!offered)
        QSKIP("bash-completion is not installed");
    QSet<QString> completed;
    // The completion marks an option that takes a value by a "=" at its end. The other lists are
    // compared by the bare name, so the sign is removed.
    for (QString word : *offered)
        completed.insert(word.remove(QLatin1Char('=')));
    // "--" ends the options; --help names it, the completion need not.
    completed.insert(QStringLiteral("--"));
    QSet<QString> inHelp = help;
    inHelp.insert(QStringLiteral("--"));
    QVERIFY2(completed == inHelp, qPrintable(QStringLiteral("completion: ") + differences(completed)));
}

void tst_Cli::completion_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("offered");
    // Options that take a value are offered with "=", a switch such as --stats without it.
    QTest::newRow("long_option_prefix") << "tobelu-cli --st" << QStringList{"--start=", "--states-limit=", "--stats"};
    QTest::newRow("switch_whole") << "tobelu-cli --cr" << QStringList{"--crlf"};
    QTest::newRow("fixed_values_after_blank")
        << "tobelu-cli --encoding "
        << QStringList{"auto",     "cp932",   "euc-jp",  "eucjp",   "iso-2022-jp", "iso2022jp",
                       "shift_jis", "sjis",   "utf-16",  "utf-16be", "utf-16le",   "utf-8",
                       "utf16",    "utf16be", "utf16le", "utf8",    "windows-31j"};
    QTest::newRow("fixed_values_after_equals")
        << "tobelu-cli --encoding=u"
        << QStringList{"utf-16", "utf-16be", "utf-16le", "utf-8", "utf16", "utf16be", "utf16le", "utf8"};
    // The word being completed belongs to the last -n; the earlier "-n 4" is a finished option
    // with its value and does not matter.
    QTest::newRow("short_option_values") << "tobelu-cli -n 4 -n " << QStringList{"1", "2", "3", "4", "5", "6", "7", "8"};
    // For a free number or a state nothing is offered, not even file names, which would be wrong
    // there.
    QTest::newRow("number_offers_nothing") << "tobelu-cli --length " << QStringList{};
    QTest::newRow("state_offers_nothing") << "tobelu-cli --view=" << QStringList{};
    QTest::newRow("files_elsewhere") << "tobelu-cli -n 3 k" << QStringList{"kana.txt"};
    // After "--" a dash begins a file name, so the file is offered and no option is.
    QTest::newRow("files_after_double_dash") << "tobelu-cli -- -" << QStringList{"-ab.txt"};
}

void tst_Cli::completion()
{
    QFETCH(QString, line);
    QFETCH(QStringList, offered);
    files_->write(QStringLiteral("-ab.txt"), "ab");
    const std::optional<QStringList> got = bashCompletion(QStringLiteral(TOBELU_COMPLETION_DIR "/tobelu-cli"),
                                                          QStringLiteral("_tobelu_cli"), line, files_->path(QString()));
    if (!got)
        QSKIP("bash-completion is not installed");
    QCOMPARE(*got, offered);
}

void tst_Cli::helpFitsAndPointsToTheManual_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("manual");
    QTest::newRow("japanese") << "ja_JP.UTF-8" << QStringLiteral("詳しくは man tobelu-cli を参照して下さい。\n");
    QTest::newRow("english") << "C.UTF-8" << QStringLiteral("Full documentation: man tobelu-cli\n");
}

void tst_Cli::helpFitsAndPointsToTheManual()
{
    QFETCH(QString, locale);
    QFETCH(QString, manual);
    Io io;
    io.locale = locale;
    const Run r = runCli({QStringLiteral("--help")}, io);
    QCOMPARE(r.status, 0);
    QVERIFY2(r.out.endsWith(QLatin1Char('\n') + manual), qPrintable(r.out));
    // An 80-column terminal shows every line whole.
    for (const QString &line : r.out.split(QLatin1Char('\n')))
        QVERIFY2(terminalColumns(line) <= 80, qPrintable(line));
}

// LANGUAGE is honoured only when the locale is not C or C.UTF-8; this is how gettext treats it. In
// other locales its entries are tried in turn.
void tst_Cli::languageOfTheLocale_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("japanese");
    QTest::newRow("c") << "C" << QString() << false;
    QTest::newRow("c_utf8") << "C.UTF-8" << QString() << false;
    QTest::newRow("c_utf8_language_unheard") << "C.UTF-8" << "ja" << false;
    QTest::newRow("en_us") << "en_US.UTF-8" << QString() << false;
    // The list is tried from the left. No German is available, so the second entry decides and the
    // messages are Japanese, although the locale is English.
    QTest::newRow("en_us_language_ja") << "en_US.UTF-8" << "de:ja:en" << true;
    QTest::newRow("ja_jp") << "ja_JP.UTF-8" << QString() << true;
    QTest::newRow("ja_jp_language_en") << "ja_JP.UTF-8" << "en_GB:ja" << false;
}

// Goes through the places where words are chosen: a source error, a limit reached, the statistics
// with the seed, a usage error and the help. Each must be in the language that the row expects, so
// a message missed in the translation shows up here.
void tst_Cli::languageOfTheLocale()
{
    QFETCH(QString, locale);
    QFETCH(QString, language);
    QFETCH(bool, japanese);
    Io io;
    io.locale = locale;
    io.language = language;
    io.workingDirectory = files_->path(QString());
    files_->write(QStringLiteral("long.txt"), "abcdefghijkl");

    const Run missing = runCli({QStringLiteral("missing.txt")}, io);
    QCOMPARE(missing.status, 1);
    QCOMPARE(missing.err, japanese ? message(QStringLiteral("missing.txt: このファイルは開けません。(ファイルがありません)"))
                                   : message(QStringLiteral("missing.txt: cannot open the file (No such file or directory)")));

    const Run overrun = runCli({QStringLiteral("--states-limit=10"), QStringLiteral("--stats"), QStringLiteral("long.txt")}, io);
    QCOMPARE(withoutEncodingLines(overrun.err),
             japanese ? message(QStringLiteral("long.txt: 設定の上限をオーバーしました。読み込みを中止します。"))
                            + message(QStringLiteral("状態数上限 10 に達しました。--states-limit で 32767 まで上げられます。"))
                      : message(QStringLiteral("long.txt: a limit of the settings was exceeded; reading stops"))
                            + message(QStringLiteral("the states limit of 10 was reached; --states-limit raises it up to 32767")));
    // The statistics line and the seed's line beside it in one language.
    const QStringList lines = runCli({QStringLiteral("--stats"), QStringLiteral("long.txt")}, io).out.split(QLatin1Char('\n'));
    // Name, preview, statistics, seed, and the empty piece after the last line feed.
    QCOMPARE(lines.size(), 5);
    // Twelve letters and the closing line feed are 13 characters of 13 kinds. The states are the
    // start, LF a, the eleven pairs from ab to kl, and l LF, 14 in all.
    QCOMPARE(lines.at(2), japanese ? QStringLiteral("次数 =2　文字種類数 =13  状態数 =14  延べ文字数 =13")
                                   : QStringLiteral("order =2  character kinds =13  states =14  characters learned =13"));
    QVERIFY2(lines.at(3).startsWith(japanese ? QStringLiteral("乱数の種 =") : QStringLiteral("seed =")), qPrintable(lines.at(3)));

    const Run usage = runCli({QStringLiteral("-n"), QStringLiteral("9"), QStringLiteral("long.txt")}, io);
    QCOMPARE(usage.status, 2);
    QCOMPARE(usage.err, japanese ? message(QStringLiteral("-n '9': 次数は 1 から 8 の範囲の整数で指定して下さい。")) + kSeeHelp
                                 : message(QStringLiteral("-n '9': the order must be a whole number from 1 to 8"))
                                       + message(QStringLiteral("Try 'tobelu-cli --help' for more information.")));

    const Run help = runCli({QStringLiteral("--help")}, io);
    QVERIFY(help.out.startsWith(japanese ? QStringLiteral("使い方: tobelu-cli [オプション]... [ファイル]...\n")
                                         : QStringLiteral("Usage: tobelu-cli [OPTION]... [FILE]...\n")));
}

void tst_Cli::charsetOfTheLocale()
{
    // Messages, usage and the system's causes in the locale's character
    // set; the text and the lists stay UTF-8.
    Io io;
    io.locale = QStringLiteral("ja_JP.EUC-JP");
    QVERIFY(QFile::link(files_->path(QStringLiteral("loop")), files_->path(QStringLiteral("loop"))));
    const Run r = runCli({QStringLiteral("--stats"), files_->path(QStringLiteral("loop")), ab_}, io);
    QCOMPARE(r.status, 1);
    QStringEncoder eucJp("EUC-JP");
    // The expected text is encoded to EUC-JP and compared byte by byte. The decoded Run::err would
    // not do, since it assumes UTF-8.
    const QByteArray expected = eucJp(message(files_->path(QStringLiteral("loop"))
                                              + QStringLiteral(": このファイルは開けません。(")
                                              + systemCause(ELOOP, "ja_JP.EUC-JP") + QLatin1Char(')'))
                                        + encodingLine(ab_));
    QCOMPARE(r.errBytes, expected);
    // Guards the test itself: if the locale had no translation of this cause, both texts would be
    // the same English one and the comparison above would show little.
    QVERIFY(systemCause(ELOOP, "ja_JP.EUC-JP") != systemCause(ELOOP, "C"));
    QVERIFY2(r.out.startsWith(QStringLiteral(" 1. ") + ab_ + QStringLiteral("\n　.....ab\n")), qPrintable(r.out));
}

void tst_Cli::systemCausesInTheLocale_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("file");
    // Chooses between two ways to fail: the model cannot be written to a full device, or a source
    // fails while it is being read.
    QTest::addColumn<bool>("save");   // saves the model there; otherwise learns it
    QTest::addColumn<int>("cause");
    for (const char *locale : {"ja_JP.UTF-8", "ja_JP.EUC-JP"}) {
        QTest::addRow("save_full_%s", locale) << locale << "/dev/full" << true << ENOSPC;
        QTest::addRow("read_error_%s", locale) << locale << "/proc/self/mem" << false << EIO;
    }
}

// The system's cause of a failed save or read, in the locale's language and
// character set.
void tst_Cli::systemCausesInTheLocale()
{
    QFETCH(QString, locale);
    QFETCH(QString, file);
    QFETCH(bool, save);
    QFETCH(int, cause);
    Io io;
    io.locale = locale;
    const QStringList arguments = save ? QStringList{QStringLiteral("--save-model"), file, QStringLiteral("-l5"), ab_}
                                       : QStringList{file, ab_};
    const Run r = runCli(arguments, io);
    QCOMPARE(r.status, 1);
    const QString failed = save ? QStringLiteral("学習データを保存できませんでした。") : Messages::kReadError;
    // The character set is the part of the locale's name after the dot, so "ja_JP.EUC-JP" gives
    // "EUC-JP" for the encoder.
    const QByteArray charset = locale.section(QLatin1Char('.'), 1).toLatin1();
    QStringEncoder encode(charset.constData());
    const QByteArray line = encode(file + QStringLiteral(": ") + failed + QLatin1Char('(')
                                   + systemCause(cause, qPrintable(locale)) + QStringLiteral(")\n"));
    // Only the line's content after the program's name is searched for, in bytes, because other
    // lines may stand beside it.
    QVERIFY2(r.errBytes.contains(line), r.errBytes.constData());
}

// Names are shown so that they could be pasted back into a shell. The rows go from names left as
// they are, through plain quotes, to bytes written as octal escapes.
void tst_Cli::namesQuoted_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("name");   // printf(1) escapes
    QTest::addColumn<QString>("shown");
    QTest::newRow("plain_as_it_is") << "ja_JP.UTF-8" << "plain-name_1.txt" << "plain-name_1.txt";
    QTest::newRow("japanese_as_it_is") << "ja_JP.UTF-8" << "\\343\\201\\202.txt" << QStringLiteral("あ.txt");
    QTest::newRow("blank") << "ja_JP.UTF-8" << "a b" << "'a b'";
    // A single quote cannot stand inside single quotes, so this name is put in double ones.
    QTest::newRow("single_quote") << "ja_JP.UTF-8" << "it's" << "\"it's\"";
    QTest::newRow("line_feed") << "ja_JP.UTF-8" << "x\\ny" << "'x'$'\\n''y'";
    QTest::newRow("escape_code") << "ja_JP.UTF-8" << "\\033[31mred" << "$'\\033''[31mred'";
    QTest::newRow("not_utf8") << "ja_JP.UTF-8" << "\\202\\240.txt" << "$'\\202\\240''.txt'";
    // The same bytes as in japanese_as_it_is, shown as escapes because in the C locale they are no
    // printable characters.
    QTest::newRow("japanese_in_c_locale") << "C" << "\\343\\201\\202" << "$'\\343\\201\\202'";
}

// No file of these names is made, so each run fails with a message that shows the name. That is
// enough to see how it is quoted.
void tst_Cli::namesQuoted()
{
    QFETCH(QString, locale);
    QFETCH(QString, name);
    QFETCH(QString, shown);
    const QString bash = QStandardPaths::findExecutable(QStringLiteral("bash"));
    if (bash.isEmpty())
        QSKIP("bash is not installed");
    QProcess p;
    p.setProcessEnvironment(environmentFor(locale));
    p.setProgram(bash);
    // The shell turns the escapes into bytes with printf. Command substitution drops line feeds at
    // the end, so a name that ends in one could not be given this way; the row line_feed has its
    // own in the middle.
    p.setArguments({QStringLiteral("-c"), QStringLiteral("cd \"$2\" && exec \"$0\" \"$(printf \"$1\")\""),
                    QStringLiteral(TOBELU_CLI_PATH), name, files_->path(QString())});
    p.setStandardInputFile(QProcess::nullDevice());
    p.start();
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 1);
    const QString cause = locale == QLatin1String("C") ? QStringLiteral("cannot open the file (No such file or directory)")
                                                       : QStringLiteral("このファイルは開けません。(ファイルがありません)");
    const QByteArray err = p.readAllStandardError();
    QCOMPARE(QString::fromUtf8(err), message(shown + QStringLiteral(": ") + cause));
    // Nothing but the line feed at its end is a control character.
    for (char c : err.chopped(1))
        QVERIFY2(uchar(c) >= 0x20 && c != 0x7f, err.constData());
}

void tst_Cli::closedStandardDescriptors_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("err");
    const QString badDescriptor = systemCause(EBADF);
    const QString cannotWrite = QStringLiteral("標準出力に書き出せません。(") + badDescriptor + QLatin1Char(')');
    // Only a few bytes, which would still be in the program's buffer at its end, so the failure
    // must be noticed when the output is closed at the latest.
    QTest::newRow("output_8_bytes") << "\"$0\" -l 8 \"$1\" >&-" << 1 << message(cannotWrite);
    QTest::newRow("output_stats") << "\"$0\" --stats \"$1\" >&-" << 1 << message(cannotWrite);
    QTest::newRow("output_help") << "\"$0\" --help >&-" << 1 << message(cannotWrite);
    // A closed standard output is no fault by itself. Here nothing is to be written, so the only
    // message is the one about the missing source.
    QTest::newRow("output_nothing_to_write") << "\"$0\" \"$1\"/missing >&-" << 1
                                             << QStringLiteral("tobelu-cli: %1/missing: このファイルは開けません。(ファイルがありません)\n");
    // Closed is not the same as empty: no end of input is reached, the descriptor is bad, and the
    // message about "-" gives that cause.
    QTest::newRow("input_no_file") << "\"$0\" --stats <&-" << 1
                                   << message(QStringLiteral("-: このファイルは開けません。(") + badDescriptor + QLatin1Char(')'));
    QTest::newRow("input_dash_then_file") << "\"$0\" -l 3 - \"$1\" <&-" << 1
                                          << message(QStringLiteral("-: このファイルは開けません。(") + badDescriptor + QLatin1Char(')'));
    QTest::newRow("errors_closed") << "\"$0\" \"$1\"/missing 2>&-" << 1 << QString();
    // Nothing can be told to anyone here, and the status alone carries the failure.
    QTest::newRow("all_closed") << "\"$0\" -l 3 \"$1\" <&- >&- 2>&-" << 1 << QString();
}

void tst_Cli::closedStandardDescriptors()
{
    QFETCH(QString, command);
    QFETCH(int, status);
    QFETCH(QString, err);
    const QString bash = QStandardPaths::findExecutable(QStringLiteral("bash"));
    if (bash.isEmpty())
        QSKIP("bash is not installed");
    // The program's standard error, when open, goes into a file of its own.
    const QString errors = files_->path(QStringLiteral("errors"));
    QProcess p;
    p.setProcessEnvironment(environmentFor(QStringLiteral("ja_JP.UTF-8")));
    p.setProgram(bash);
    // Standard error is first led into a file by exec, then the row's own redirections are
    // applied, which may close it again. The second exec replaces the shell, so the exit code is
    // the program's. $1 is the folder for the rows that ask for /missing, else ab.txt.
    p.setArguments({QStringLiteral("-c"), QStringLiteral("exec 2>\"$2\"; exec ") + command, QStringLiteral(TOBELU_CLI_PATH),
                    command.contains(QStringLiteral("/missing")) ? files_->path(QString()) : ab_, errors});
    p.start();
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), status);
    QCOMPARE(withoutEncodingLines(QString::fromUtf8(files_->read(QStringLiteral("errors")))),
             err.contains(QStringLiteral("%1")) ? err.arg(files_->path(QString())) : err);
}

// The seed that --stats names gives the same text again.
void tst_Cli::seedLineMakesTheRunAgain()
{
    // No seed is given, so the program draws one and names it after the statistics. The test reads
    // it from there, gives it back with the same length and source, and must get the same text.
    const Run drawn = runCli({QStringLiteral("--stats"), QStringLiteral("-l"), QStringLiteral("300"), kana_});
    QCOMPARE(drawn.status, 0);
    const qsizetype at = drawn.out.indexOf(QStringLiteral("乱数の種 ="));
    QVERIFY(at > 0);
    const qsizetype lineEnd = drawn.out.indexOf(QLatin1Char('\n'), at);
    const QString line = drawn.out.mid(at, lineEnd - at);
    // The last piece after "=" is the number alone. The text begins right after this line, so the
    // line feed found above divides the two.
    const QString seed = line.section(QLatin1Char('='), -1);
    const QString text = drawn.out.mid(lineEnd + 1);
    const Run again = runCli({QStringLiteral("--seed"), seed, QStringLiteral("-l"), QStringLiteral("300"), kana_});
    QCOMPARE(again.out, text);
    // A given seed is not named again.
    const Run given = runCli({QStringLiteral("--stats"), QStringLiteral("--seed=5"), kana_});
    QVERIFY(!given.out.contains(QStringLiteral("乱数の種")));
}

// The rows differ in where the given text ends: inside a line, after a line end written either
// way, before it has as many characters as the order, and empty, which means the start of a text.
void tst_Cli::continueFromText_data()
{
    QTest::addColumn<int>("order");
    QTest::addColumn<QString>("start");
    QTest::newRow("order_1_mid_line") << 1 << QStringLiteral("Xあい");
    QTest::newRow("order_3_mid_line") << 3 << QStringLiteral("うあいう");
    QTest::newRow("order_3_after_line_end") << 3 << QStringLiteral("あいう\n");
    QTest::newRow("order_3_crlf_is_one_line_end") << 3 << QStringLiteral("あいう\r\n");
    QTest::newRow("order_3_shorter_than_order") << 3 << QStringLiteral("あい");
    QTest::newRow("order_2_empty_is_the_start") << 2 << QString();
}

// The output must be the given text and then 200 drawn characters; the given ones do not count
// towards the length. Which characters are drawn is not fixed here, only that each step is one
// that the source allows.
void tst_Cli::continueFromText()
{
    QFETCH(int, order);
    QFETCH(QString, start);
    const QString source = QStringLiteral("あいう\r\nあいえ\r\nうあいう");
    const QString path = files_->write(QStringLiteral("start.txt"), Cp932::encode(source));
    const Run r = runCli({QStringLiteral("-n"), QString::number(order), QStringLiteral("--seed=3"), QStringLiteral("-l"),
                          QStringLiteral("200"), QStringLiteral("--start"), start, path});
    QCOMPARE(r.err, QString());
    QCOMPARE(r.status, 0);
    QString text = start;
    // A CR LF in the given text is written as a single line feed, like the line ends of the
    // sources, so the expected beginning is changed in the same way.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QVERIFY(r.out.startsWith(text));
    QVERIFY(r.out.endsWith(QLatin1Char('\n')));
    const QString generated = r.out.mid(text.size()).chopped(1);
    QCOMPARE(generated.size(), 200);
    // The walk goes on from the state the text ends in.
    ModelStore model;
    // The same source is learned in this process with the same order. stateEndingText() gives the
    // state that the text ends in, and each drawn character must follow from the state before it.
    resetModel(model, order);
    learnText(model, *files_, source);
    QVERIFY(walksLearnedTransitions(model, stateEndingText(text, order), generated));
}

void tst_Cli::continueFromUnknownState()
{
    // At order 2 the state is the last two characters, the line feed and b. In "ab" a b comes only
    // after a, so there is no such state, and nothing is written, not even the text that was
    // given.
    const Run r = runCli({QStringLiteral("--start"), QStringLiteral("x\nb"), QStringLiteral("-l"), QStringLiteral("5"), ab_});
    QCOMPARE(r.status, 1);
    QCOMPARE(r.out, QString());
    QCOMPARE(r.err, message(QStringLiteral("状態 \"(\\n)b\" は読み込まれた元文章にないため、続けて作成できません。")));
}

void tst_Cli::copiesLine_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("line"); // %1: the first source, %2: the second
    // At order 8 each source is written again as it was learned: its line
    // end, then the seven closing line feeds back to the start.
    QTest::newRow("whole_source_then_line_feeds")
        << QStringList{"-n", "8", "-l", "15", "--copy-min=5", "%1"} << QStringLiteral("abcdefghij\n\n\n\n\n\n")
        << QStringLiteral("最長 11 文字 (出力の 0 文字目から、元文章 %1)、割合 73.3%");
    // The same text with the least length left at 20. The longest run is still reported as 11, but
    // it is too short to count for the share, which is 0.0.
    QTest::newRow("default_least_length_20")
        << QStringList{"-n", "8", "-l", "15", "%1"} << QStringLiteral("abcdefghij\n\n\n\n\n\n")
        << QStringLiteral("最長 11 文字 (出力の 0 文字目から、元文章 %1)、割合 0.0%");
    // The text given to continue is part of the output; from xyz the walk
    // draws only line feeds, which are left out.
    QTest::newRow("run_inside_the_start_text")
        << QStringList{"-n", "3", "-l", "3", "--no-line-breaks", "--start", "zzxyz", "--copy-min=3", "%1", "%2"}
        << QStringLiteral("zzxyz\n") << QStringLiteral("最長 3 文字 (出力の 2 文字目から、元文章 %2)、割合 60.0%");
}

void tst_Cli::copiesLine()
{
    QFETCH(QStringList, args);
    QFETCH(QString, out);
    QFETCH(QString, line);
    const QString first = files_->write(QStringLiteral("letters.txt"), "abcdefghij");
    const QString second = files_->write(QStringLiteral("xyz.txt"), "xyz");
    // An argument is replaced only when it is the whole placeholder. There are two paths here, so
    // withPath() does not serve.
    for (QString &arg : args)
        arg = arg == QLatin1String("%1") ? first : arg == QLatin1String("%2") ? second : arg;
    const Run r = runCli(args << QStringLiteral("--copies"));
    QCOMPARE(r.status, 0);
    QCOMPARE(r.out, out);
    line.replace(QStringLiteral("%1"), first).replace(QStringLiteral("%2"), second);
    // The line goes to standard error, which leaves standard output with the text and nothing
    // else.
    QCOMPARE(r.err, message(QStringLiteral("元文章と同じ部分: ") + line));
}

void tst_Cli::sentences_data()
{
    QTest::addColumn<int>("order");
    QTest::addColumn<QStringList>("rules");
    QTest::addColumn<int>("maxCopy"); // -1: not checked
    QTest::newRow("order_2") << 2 << QStringList{} << -1;
    QTest::newRow("order_2_short") << 2 << QStringList{"-l", "12"} << -1;
    QTest::newRow("order_3_max_copy_8") << 3 << QStringList{"--max-copy", "8", "--tries", "50"} << 8;
    QTest::newRow("order_2_max_copy_8") << 2 << QStringList{"--max-copy=8", "--tries=100"} << 8;
}

// Makes forty sentences from two sources and checks each against a model learned here: its length,
// that it ends where it should, that it begins where a sentence may begin and, where a row sets a
// bound, how much of it copies a source.
void tst_Cli::sentences()
{
    QFETCH(int, order);
    QFETCH(QStringList, rules);
    QFETCH(int, maxCopy);
    const QStringList sources{
        QStringLiteral("吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ！\n何でも薄暗い所で泣いていた"),
        QStringLiteral("猫は何でも見ていた？名前は猫である。\n吾輩はまだ泣いていた。見当がつかぬ所で生れた猫！"),
    };
    QStringList paths;
    ModelStore model;
    resetModel(model, order);
    for (const QString &s : sources) {
        paths << files_->write(QStringLiteral("s%1.txt").arg(paths.size()), s.toUtf8());
        learnText(model, *files_, s);
    }
    const QStringList args = QStringList{QStringLiteral("-n"), QString::number(order), QStringLiteral("--seed=11"),
                                         QStringLiteral("--sentences=40")}
                             + rules + paths;
    const Run r = runCli(args);
    QCOMPARE(r.err, QString());
    QCOMPARE(r.status, 0);
    // Made again from the seed, retries included.
    QCOMPARE(runCli(args).out, r.out);
    QVERIFY(r.out.endsWith(QLatin1Char('\n')));
    const QStringList lines = r.out.chopped(1).split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 40);
    // The texts as the store keeps them, so that the check for copies looks at the same characters
    // as the program does.
    const QStringList kept{model.keptText().source(0).toString(), model.keptText().source(1).toString()};
    QStringList sentenceBeginnings{model.startKey()};
    for (const QString &s : sources) {
        const QString text = model.startKey() + s + QLatin1Char('\n');
        // Collects the states in which a sentence may begin. At order 2 the text "...である。名前..."
        // gives "る。", the two characters that end with the mark. The start key stands before each
        // source, so the first position gives the beginning of the text.
        for (qsizetype i = order; i < text.size(); ++i) {
            if (QStringLiteral("。！？\n").contains(text.at(i - 1)))
                sentenceBeginnings << text.mid(i - order, order);
        }
    }
    // 1000 is the default length; only the row with -l 12 sets another.
    const int maxLength = rules.contains(QStringLiteral("12")) ? 12 : 1000;
    for (const QString &line : lines) {
        QVERIFY(!line.isEmpty());
        QVERIFY(line.size() <= maxLength);
        // Only the last character may end a sentence; without one, the walk
        // drew a line feed there.
        for (QChar ch : line.chopped(1))
            QVERIFY2(!QStringLiteral("。．！？!?｡").contains(ch), qPrintable(line));
        // A sentence that ended at a line end is printed without a mark of its own. The line feed
        // that was drawn there is put back, so that this last step is checked as well.
        const QString walked = QStringLiteral("。！？").contains(line.back()) ? line : line + QLatin1Char('\n');
        // It begins after a sentence end or a line end.
        bool begun = false;
        // The output does not tell from which state a line was begun. It is enough that one of the
        // collected beginnings leads through the whole line by learned steps.
        for (const QString &key : sentenceBeginnings)
            begun = begun || walksLearnedTransitions(model, key, walked);
        QVERIFY2(begun, qPrintable(line));
        if (maxCopy >= 0) {
            QVERIFY2(plainLongestCopy(kept, line) <= maxCopy, qPrintable(line));
            // The bound alone would let a short line of a source pass, for it is a run no longer
            // than 8. Such a line repeated whole is refused as well.
            for (const QString &s : kept)
                QVERIFY2(!s.split(QLatin1Char('\n')).contains(line), qPrintable(line));
        }
    }
}

void tst_Cli::sentencesThatCannotBeMade()
{
    // Every character copies a run of 1, more than 0.
    const Run r = runCli({QStringLiteral("--sentences=3"), QStringLiteral("--max-copy=0"), QStringLiteral("--tries=4"),
                          kana_});
    QCOMPARE(r.status, 1);
    QCOMPARE(r.out, QString());
    // The number in front is that of the sentences still lacking, here all three, and the second
    // is the number of tries. Nothing is written to standard output.
    QCOMPARE(r.err, message(QStringLiteral("3 文は 4 回試しても作成できませんでした。")));
}

void tst_Cli::sentencesBeginAcrossTheText_data()
{
    QTest::addColumn<QStringList>("rules");
    QTest::newRow("order_3") << QStringList{"-n", "3"};
    QTest::newRow("order_2_max_copy") << QStringList{"--max-copy=10", "--tries=50"};
}

// A text without blank lines whose first line is a title: the sentences
// after the first begin with many characters over the seeds, not all with
// the title's, and --max-copy, which refuses the title, still makes them.
void tst_Cli::sentencesBeginAcrossTheText()
{
    QFETCH(QStringList, rules);
    const QString path = files_->write(
        QStringLiteral("novel.txt"),
        QStringLiteral("目次\n"
                       "吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。\n"
                       "何でも薄暗いじめじめした所で泣いていた事だけは記憶している。吾輩はここで始めて人間というものを見た。\n"
                       "しかもあとで聞くとそれは書生という人間中で一番獰悪な種族であったそうだ。\n"
                       "しかしその当時は何という考もなかったから別段恐しいとも思わなかった。\n")
            .toUtf8());
    // The first character of each line except a run's first one, gathered over twenty seeds. If
    // sentences were begun at the title only, this set would hold a single character.
    QSet<QChar> firstCharacters;
    int made = 0;
    for (int seed = 1; seed <= 20; ++seed) {
        const Run r = runCli(QStringList{QStringLiteral("--sentences=4"), QStringLiteral("--seed=%1").arg(seed)} + rules
                             << path);
        // With --max-copy a seed may fail to make all four sentences. That is allowed, as long as
        // the message says so; the total below makes sure that enough come out.
        QVERIFY2(r.status == 0 || r.err.endsWith(QStringLiteral("回試しても作成できませんでした。\n")), qPrintable(r.err));
        const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        made += int(lines.size());
        for (const QString &line : lines.mid(1))
            firstCharacters.insert(line.front());
    }
    // Twenty seeds with four sentences each can give 80; at least 20 have to be made, with at
    // least three different beginnings.
    QVERIFY2(made >= 20, qPrintable(QString::number(made)));
    QVERIFY2(firstCharacters.size() >= 3, qPrintable(QString::number(firstCharacters.size())));
}

void tst_Cli::memoryRunningOutIsOneLine_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("megabytes"); // the address space the program may take
    // Several sizes, so that memory may run out at different points: while learning, while
    // building the index, or not at all. The checks below hold for each of these endings.
    for (int megabytes : {96, 128, 160, 256}) {
        QTest::addRow("copies_%d_mb", megabytes) << QStringList{"-n", "1", "--copies", "-l", "10"} << megabytes;
        QTest::addRow("max_copy_%d_mb", megabytes) << QStringList{"-n", "1", "--sentences=3", "--max-copy=5"} << megabytes;
    }
}

// A source of a million characters in sentences, whose index of copied runs takes far
// more than learning it: wherever memory runs out, the program says so in
// one line and ends with status 1, never aborting.
void tst_Cli::memoryRunningOutIsOneLine()
{
    QFETCH(QStringList, args);
    QFETCH(int, megabytes);
#if TOBELU_SANITIZED
    QSKIP("a sanitizer reserves more address space than the limit");
#endif
    QString text;
    quint32 x = 1;
    for (int i = 0; i < 1000000; ++i) {
        x = x * 1103515245u + 12345u;
        // Each fortieth character ends a sentence, 25000 in all, below the largest count of 32767.
        // The others come from 1000 kanji, which keeps the kinds below the default limit of 1200.
        // So no message about a limit is added to the one line that is counted.
        text += i % 40 == 39 ? QChar(u'。') : QChar(0x4E00 + int((x >> 16) % 1000));
    }
    const QString path = files_->write(QStringLiteral("kanji.txt"), text.toUtf8());
    Io io;
    io.memoryLimit = rlim_t(megabytes) << 20;
    const Run r = runCli(args << path, io);
    // An abort or a crash would come back as -1 from runCli() and fail here.
    QVERIFY2(r.status == 0 || r.status == 1, qPrintable(QString::number(r.status) + QLatin1Char(' ') + r.err));
    // Where memory sufficed, --copies writes its line, --max-copy nothing.
    QVERIFY2(r.err.count(QLatin1Char('\n')) == (r.status == 0 && !args.contains(QStringLiteral("--copies")) ? 0 : 1),
             qPrintable(r.err));
    if (r.status == 1) {
        // Two wordings are allowed, for memory that ran out in general and for the index of
        // copies. What stands after the last colon is compared, without the line feed at the end.
        const QStringList memory{QStringLiteral("メモリ不足です。"), QStringLiteral("メモリが足りないため、元文章と同じ部分を調べられません。")};
        QVERIFY2(memory.contains(r.err.section(QStringLiteral(": "), -1).chopped(1)), qPrintable(r.err));
    }
}

// Learning A and saving, then loading and learning B, gives what learning
// A and B gives: the list, the statistics, the text and a state's view.
void tst_Cli::modelSavedAndLoaded()
{
    const QString model = files_->path(QStringLiteral("m.tbm"));
    const QString more = files_->write(QStringLiteral("more.txt"), Cp932::encode(QStringLiteral("あいうえお\r\nいう")));
    // The order and the states limit are given only here. They go into the file with the model,
    // since --load-model refuses to be given either, and the run that learns directly has to
    // repeat them.
    Run saved = runCli({QStringLiteral("-n3"), QStringLiteral("--states-limit=12"), QStringLiteral("--save-model"), model,
                        QStringLiteral("-l"), QStringLiteral("0"), ab_, kana_});
    QCOMPARE(saved.status, 0);
    QCOMPARE(saved.out, QString());
    QVERIFY(QFileInfo(model).size() > 0);

    const QStringList tail{QStringLiteral("--stats"), QStringLiteral("--seed=9"), QStringLiteral("-l"), QStringLiteral("60")};
    const Run loaded = runCli(QStringList{QStringLiteral("--load-model"), model, more} + tail);
    const Run learned = runCli(QStringList{QStringLiteral("-n3"), QStringLiteral("--states-limit=12"), ab_, kana_, more} + tail);
    QCOMPARE(loaded.status, learned.status);
    // The whole output is compared, with listing, statistics and text. The same seed gives the
    // same text only if the loaded model holds its states and successors in a form that leads to
    // the same choices.
    QCOMPARE(loaded.out, learned.out);
    QVERIFY(loaded.out.contains(QStringLiteral(" 3. ") + more));

    // "-" saves to standard output, with no text after it, and loads from
    // standard input.
    Io toOutput;
    toOutput.outputFile = files_->path(QStringLiteral("out.tbm"));
    const Run written = runCli({QStringLiteral("-n3"), QStringLiteral("--states-limit=12"), QStringLiteral("--save-model"),
                                QStringLiteral("-"), ab_, kana_}, toOutput);
    QCOMPARE(written.status, 0);
    QCOMPARE(written.err, saved.err);
    // The bytes are the same whether the model goes to a file or to standard output, so no text or
    // line feed may be mixed in.
    QCOMPARE(files_->read(QStringLiteral("out.tbm")), files_->read(QStringLiteral("m.tbm")));
    Io fromInput;
    fromInput.inputFile = model;
    QCOMPARE(runCli(QStringList{QStringLiteral("--load-model"), QStringLiteral("-"), more} + tail, fromInput).out, learned.out);
    // The file name is cleared and the same bytes are sent through a pipe. A pipe cannot be
    // measured or read twice, so this is a different path from standard input that is a file.
    fromInput.inputFile.clear();
    fromInput.input = files_->read(QStringLiteral("m.tbm"));
    QCOMPARE(runCli(QStringList{QStringLiteral("--load-model=-"), more} + tail, fromInput).out, learned.out);

    // Without a source, the model alone; its order for --view.
    const Run view = runCli({QStringLiteral("--load-model=") + model, QStringLiteral("--view"), QStringLiteral("あいう")});
    const Run viewLearned = runCli({QStringLiteral("-n3"), QStringLiteral("--states-limit=12"), ab_, kana_,
                                    QStringLiteral("--view"), QStringLiteral("あいう")});
    QCOMPARE(view.status, 0);
    QCOMPARE(view.out, viewLearned.out);
    const Run wrongLength = runCli({QStringLiteral("--load-model=") + model, QStringLiteral("--view"), QStringLiteral("あい")});
    QCOMPARE(wrongLength.status, 2);
    QCOMPARE(wrongLength.err, message(QStringLiteral("状態は 3 文字で指定して下さい。")) + kSeeHelp);
}

void tst_Cli::modelFileFaults_data()
{
    QTest::addColumn<QString>("device");     // empty: the file bad.tbm; "-": standard input from bad.tbm
    QTest::addColumn<QByteArray>("content"); // of bad.tbm; empty: no file
    QTest::addColumn<qint64>("sparseSize");  // bad.tbm made this long with a hole after the content; 0: not
    QTest::addColumn<QString>("text");
    const qint64 fourGb = qint64(4) << 30;
    const QString notOurs = QStringLiteral("Tobelu の学習データではありません。");
    const QString listsDisagree =
        QStringLiteral("内容が正しくありません (元文章の数と、元文章の一覧か学習した文字の数が合わない)。");
    // A valid header cut from a small model, for the rows in which the header is right and what
    // follows is not.
    const QByteArray header = FileFields().bytes().left(FileFields::kHeaderBytes);
    FileFields hugeKeys;
    // A count far beyond what the file holds. The program must find the file too short and not set
    // aside memory for that many keys first.
    hugeKeys.keysCount = 0x7FFFFFFF;
    FileFields noSource;
    noSource.readCount = 0;
    noSource.entries.clear();
    noSource.kept.clear();
    FileFields keptWithoutEntries;
    keptWithoutEntries.entries.clear();
    // The number of kept texts does not agree with the empty list of sources, although each of
    // them could be read.
    keptWithoutEntries.kept = QStringList(5000, QString());
    QTest::newRow("missing") << QString() << QByteArray() << qint64(0)
                             << QStringLiteral("このファイルは開けません。(ファイルがありません)");
    QTest::newRow("not_ours") << QString() << QByteArray("ab\r\n") << qint64(0) << notOurs;
    // The length is given because of the NUL at the end. These are the first ten bytes of a model
    // file, so the file is known as one of ours and then found to end too early.
    QTest::newRow("cut_short") << QString() << QByteArray("\x89TBM\r\n\x1a\n\x01\x00", 10) << qint64(0)
                               << QStringLiteral("ファイルが途中で切れています。");
    // A device without end, and large files of another kind: the header is
    // read first, and nothing past what it and the file allow.
    QTest::newRow("dev_zero") << QStringLiteral("/dev/zero") << QByteArray() << qint64(0) << notOurs;
    // Through standard input the size cannot be relied on in the same way as for a named file, so
    // the large cases are tried by both ways.
    QTest::newRow("standard_input_of_zeros") << QStringLiteral("-") << QByteArray("x") << fourGb << notOurs;
    QTest::newRow("sparse_4_gb") << QString() << QByteArray("x") << fourGb << notOurs;
    QTest::newRow("a_header_then_4_gb_of_zeros") << QString() << header << fourGb << listsDisagree;
    QTest::newRow("a_header_then_4_gb_of_zeros_on_standard_input") << QStringLiteral("-") << header << fourGb
                                                                     << listsDisagree;
    QTest::newRow("huge_counts_in_a_short_file") << QString() << hugeKeys.bytes() << qint64(0)
                                                 << QStringLiteral("ファイルが途中で切れています。");
    // A model of no source is refused, not taken for nothing learned.
    QTest::newRow("no_source") << QString() << noSource.bytes() << qint64(0)
                               << QStringLiteral("元文章を一つも読み込んでいない学習データです。");
    QTest::newRow("kept_texts_without_entries") << QString() << keptWithoutEntries.bytes() << qint64(0) << listsDisagree;
}

// A model file that cannot be loaded ends the run with its name and the
// fault, at once and in little memory; a save that fails is told and the
// run goes on, ending with 1.
void tst_Cli::modelFileFaults()
{
    // The row's file must be refused with one line and status 1, with nothing learned from ab.txt,
    // which is named after it. For the plain files a second part follows, about a save that fails.
    QFETCH(QString, device);
    QFETCH(QByteArray, content);
    QFETCH(qint64, sparseSize);
    QFETCH(QString, text);
    QString path = content.isEmpty() ? files_->path(QStringLiteral("bad.tbm")) : files_->write(QStringLiteral("bad.tbm"), content);
    if (sparseSize > 0) {
        // Growing the file by resize() leaves a hole that reads as zeros and takes hardly any
        // space on the disk, so four gibibytes cost nothing.
        QFile sparse(path);
        QVERIFY(sparse.resize(sparseSize));
    }
    Io io;
    // One gibibyte of address space, less than the four of the large files: reading one of them
    // whole would fail and show another message than the expected one.
    io.memoryLimit = rlim_t(1) << 30;
    // Standard input is opened from the file before the path is replaced by the device's name,
    // which for this case is "-" and is the name that the message shows.
    if (device == QLatin1String("-"))
        io.inputFile = path;
    if (!device.isEmpty())
        path = device;
    const Run r = runCli({QStringLiteral("--load-model"), path, ab_}, io);
    QCOMPARE(r.status, 1);
    QCOMPARE(r.out, QString());
    QCOMPARE(r.err, message(path + QStringLiteral(": ") + text));
    if (!device.isEmpty() || sparseSize > 0)
        return;

    const QString folder = files_->path(QStringLiteral("no/such/m.tbm"));
    const Run save = runCli({QStringLiteral("--save-model"), folder, QStringLiteral("-l5"), ab_});
    QCOMPARE(save.status, 1);
    // Five characters and the closing line feed: the text is still made after the save has failed.
    QCOMPARE(save.out.size(), 6);
    // The line feed is cut from the expected line because the cause follows, in words of the
    // system that are not fixed here.
    QVERIFY(save.err.startsWith(message(folder + QStringLiteral(": 学習データを保存できませんでした。(")).chopped(1)));
}

// A text of `length` characters drawn from 300 kanji and one character
// beyond the basic plane, the same every time.
QString manyStatesText(int length)
{
    QString text;
    std::uint32_t x = 12345;
    for (int i = 0; i < length; ++i) {
        // The unsigned product wraps at 2^32, which is well defined, so the sequence is the same
        // on each platform. Of the 301 values picked, 0 to 299 give U+4E00 to U+4F2B and 300 the
        // one character that takes two UTF-16 units.
        x = x * 1103515245u + 12345u;
        const std::uint32_t pick = (x >> 8) % 301;
        if (pick == 300)
            text += QStringLiteral("𠀋");
        else
            text += QChar(char16_t(0x4E00 + pick));
    }
    return text;
}

// The statistics line of --stats.
QString statsLine(int order, qint64 kinds, qint64 states, qint64 characters)
{
    return QStringLiteral("次数 =%1　文字種類数 =%2  状態数 =%3  延べ文字数 =%4").arg(order).arg(kinds).arg(states).arg(characters);
}

// With --no-limits a text of more states than the store can hold is
// learned whole, a character beyond the basic plane one kind, and the walk
// never writes half of one.
void tst_Cli::noLimitsLearnsPastTheLimits()
{
    // The 301 characters can form 301 x 301 = 90601 pairs, and 60000 positions meet far more than
    // 32767 of them. The QVERIFY below makes sure of it, since otherwise the store could have
    // learned the text as well.
    const QString text = manyStatesText(60000);
    // The states at order 2: every pair that a character, the line end or
    // the closing line feed follows (the start state first).
    const QList<uint> codes = (QStringLiteral("\n\n") + text + QStringLiteral("\n")).toUcs4();
    std::set<std::pair<uint, uint>> states;
    std::set<uint> kinds;
    // Counts the expected states without the program: the two line feeds of the start, the text
    // and the closing line feed, taken pair by pair as code points. For "ab" this gives LF LF, LF
    // a, a b and b LF.
    for (qsizetype i = 0; i + 1 < codes.size(); ++i)
        states.insert({codes.at(i), codes.at(i + 1)});
    kinds.insert(codes.begin(), codes.end());
    QVERIFY(states.size() > 32767);
    const QString path = files_->write(QStringLiteral("many.txt"), text.toUtf8());
    const Run r = runCli({QStringLiteral("--no-limits"), QStringLiteral("--stats"), QStringLiteral("--seed=1"), path});
    QCOMPARE(r.status, 0);
    QCOMPARE(r.err, encodingLine(path, "utf-8"));
    QCOMPARE(r.out.section(QLatin1Char('\n'), 2, 2),
             statsLine(2, qint64(kinds.size()), qint64(states.size()), text.toUcs4().size() + 1));

    // Only characters beyond the basic plane: each step writes a whole one
    // (or a line break).
    const QString wide = files_->write(QStringLiteral("wide.txt"), QStringLiteral("𠀋𠀌𠀍𠀋𠀍𠀌").toUtf8());
    const Run walk = runCli({QStringLiteral("--no-limits"), QStringLiteral("-n1"), QStringLiteral("-l40"),
                             QStringLiteral("--seed=4"), wide});
    QCOMPARE(walk.status, 0);
    const QString out = walk.out.chopped(1);
    // The length of 40 is counted in whole characters. A half of a pair would turn into a code
    // below U+20000 and fail in the loop.
    QCOMPARE(out.toUcs4().size(), 40);
    for (const uint code : out.toUcs4())
        QVERIFY2(code >= 0x20000 || code == U'\n', qPrintable(out));
    // Six characters and the closing line feed are 7, of 4 kinds; at order 1 each kind is one
    // state, so the states are 4 as well.
    QCOMPARE(runCli({QStringLiteral("--no-limits"), QStringLiteral("-n1"), QStringLiteral("--stats"), QStringLiteral("--seed=1"), wide})
                 .out.section(QLatin1Char('\n'), 2, 2),
             statsLine(1, 4, 4, 7));
}

void tst_Cli::noLimitsReadsSourcesAsTheStore_data()
{
    QTest::addColumn<Tree>("tree");
    QTest::addColumn<QStringList>("args");
    const QByteArray cp932 = Cp932::encode(QStringLiteral("あいう\r\n"));
    const QByteArray utf8 = QStringLiteral("かきく\n").toUtf8();
    QTest::newRow("folder_archive_and_a_missing_file")
        << Tree{{"f/b.txt", utf8}, {"f/a.txt", cp932}, {"f/c.zip", ArchiveMaker::make(Form::Zip, {{"m.txt", utf8}})}}
        << QStringList{"f", "missing.txt", "f/a.txt"};
    QTest::newRow("aozora_and_an_encoding")
        << Tree{{"a.txt", Cp932::encode(QStringLiteral("吾輩《わがはい》は猫である\r\n"))}, {"e.txt", {}}}
        << QStringList{"--aozora", "--encoding=cp932", "a.txt", "e.txt"};
}

// --no-limits reads the sources named (folders, archives, encodings, the
// notation) as the store does: the same messages, the same source list.
void tst_Cli::noLimitsReadsSourcesAsTheStore()
{
    QFETCH(Tree, tree);
    QFETCH(QStringList, args);
    writeTree(*files_, tree);
    for (QString &arg : args) {
        // Names are made paths in the temporary folder, and arguments that begin with a dash are
        // left as options.
        if (!arg.startsWith(QLatin1Char('-')))
            arg = files_->path(arg);
    }
    args << QStringLiteral("--stats") << QStringLiteral("--seed=1");
    // The run with the store's limits gives the expectation, so the table holds no messages. Both
    // runs must skip and report the same sources.
    const Run store = runCli(args);
    const Run wide = runCli(QStringList(args) << QStringLiteral("--no-limits"));
    QCOMPARE(wide.status, store.status);
    QCOMPARE(wide.err, store.err);
    // Only the part before the statistics is compared, with the numbers and previews of the
    // sources. The texts and counts behind it belong to two kinds of model.
    QCOMPARE(wide.out.section(QStringLiteral("次数 ="), 0, 0), store.out.section(QStringLiteral("次数 ="), 0, 0));
    QVERIFY(wide.out.contains(QStringLiteral("次数 =")));
}

// A memory bound reached stops learning with one line naming it; what was
// learned before stays, listed, and text is made from it.
void tst_Cli::noLimitsMemoryBoundKeepsWhatWasLearned()
{
    // 200000 characters make far more states than one mebibyte can hold, so the bound is reached
    // inside this first source.
    const QString many = files_->write(QStringLiteral("many.txt"), manyStatesText(200000).toUtf8());
    const Run r = runCli({QStringLiteral("--no-limits"), QStringLiteral("--memory-limit=1M"), QStringLiteral("--stats"),
                          QStringLiteral("--seed=1"), QStringLiteral("-l5"), many, ab_});
    QCOMPARE(r.status, 0);
    QCOMPARE(withoutEncodingLines(r.err),
             message(many + QStringLiteral(": メモリの上限 1M に達したため、ここで学習を止めました。--memory-limit で上げられます。")));
    const QStringList lines = r.out.split(QLatin1Char('\n'));
    QCOMPARE(lines.at(0), QStringLiteral(" 1. ") + many);
    // The statistics stand directly after the one source and its preview: ab.txt was named too,
    // but learning had stopped before it.
    QVERIFY2(lines.at(2).startsWith(QStringLiteral("次数 =2")), qPrintable(lines.at(2)));
    // Takes the number between "状態数 =" and the next blank. The exact value depends on how the
    // model uses its memory, so only a wide range is required: something was learned, and not
    // everything.
    const qint64 states = lines.at(2).section(QStringLiteral("状態数 ="), 1).section(QLatin1Char(' '), 0, 0).toLongLong();
    QVERIFY2(states > 1000 && states < 100000, qPrintable(lines.at(2)));
    // With the seed given there is no seed line, so the text follows the statistics at once. Five
    // whole characters show that it can still be made from the part learned.
    QCOMPARE(lines.at(3).toUcs4().size(), 5);
}

void tst_Cli::noLimitsViewAndStart_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    QTest::newRow("view") << QStringList{"--view=あい"} << 0
                          << QStringLiteral("\"あい\"の登場回数 = 2\nう\t1\t50.00\nえ\t1\t50.00\n") << QString();
    // う and 𠀋 are two characters and fit order 2, although they take three UTF-16 units. The line
    // end follows them once.
    QTest::newRow("view_of_a_pair") << QStringList{"--view=う𠀋"} << 0
                                    << QStringLiteral("\"う𠀋\"の登場回数 = 1\n(\\n)\t1\t100.00\n") << QString();
    // Asking for an unknown state is no failure, the answer is a count of 0. Starting from one is
    // a failure, as the last row shows, because no text can be made.
    QTest::newRow("view_unknown") << QStringList{"--view=xx"} << 0 << QStringLiteral("\"xx\"の登場回数 = 0\n")
                                  << QString();
    // The text ends in いう, which 𠀋 alone follows, so the one character drawn is certain. The x
    // before it is written but plays no part in the state.
    QTest::newRow("start") << QStringList{"--start=xいう", "--seed=1", "-l1", "--no-line-breaks"} << 0 << QStringLiteral("xいう𠀋\n")
                           << QString();
    // From う𠀋 the two draws are the line end and あ. With --crlf the break is written as CR LF and
    // nothing follows the text.
    QTest::newRow("start_of_a_pair") << QStringList{"--start=う𠀋", "--seed=1", "-l2", "--crlf"} << 0
                                     << QStringLiteral("う𠀋\r\nあ") << QString();
    QTest::newRow("start_unknown") << QStringList{"--start=zz", "--seed=1", "-l3"} << 1 << QString()
                                   << message(QStringLiteral("状態 \"zz\" は読み込まれた元文章にないため、続けて作成できません。"));
}

// --view and --start on the model without the limits, a pair one character.
void tst_Cli::noLimitsViewAndStart()
{
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(QString, err);
    const QString source = files_->write(QStringLiteral("s.txt"), QStringLiteral("あいう𠀋\nあいえ").toUtf8());
    const Run r = runCli(QStringList{QStringLiteral("--no-limits"), source} << args);
    QCOMPARE(r.status, status);
    QCOMPARE(r.out, out);
    QCOMPARE(withoutEncodingLines(r.err), err);
}

// A seed gives the same text every time; --stats names a seed drawn.
void tst_Cli::noLimitsSameSeedSameText()
{
    const QStringList args{QStringLiteral("--no-limits"), QStringLiteral("--seed=7"), QStringLiteral("-n1"), kana_};
    const Run first = runCli(args);
    QCOMPARE(first.status, 0);
    QCOMPARE(first.out.size(), 1000 + 1);
    QCOMPARE(runCli(args).out, first.out);
    // Guards against a seed that is ignored: equal text for equal seeds would hold then too, but 7
    // and 8 would also give the same.
    QVERIFY(first.out != runCli({QStringLiteral("--no-limits"), QStringLiteral("--seed=8"), QStringLiteral("-n1"), kana_}).out);
    const Run drawn = runCli({QStringLiteral("--no-limits"), QStringLiteral("--stats"), kana_});
    // The seed is the last thing in the output here, because --stats without a length makes no
    // text. trimmed() removes the line feed.
    const QString seed = drawn.out.section(QStringLiteral("乱数の種 ="), 1).trimmed();
    QVERIFY2(!seed.isEmpty(), qPrintable(drawn.out));
    const Run again = runCli({QStringLiteral("--no-limits"), QStringLiteral("--seed=") + seed, QStringLiteral("-l50"), kana_});
    QCOMPARE(again.status, 0);
    QCOMPARE(again.out.size(), 51);
}

void tst_Cli::morphemes_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("mecabrc");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    const QString help = kSeeHelp;
    // 吾輩 は 猫 で ある 。 and the line end, then 吾輩 は 犬 で ある 。
    QTest::newRow("the unit that would pass the length is not written") << QStringList{"--start=吾輩は猫", "-l2"} << QString()
        << 0 << QStringLiteral("吾輩は猫で\n") << QString();
    QTest::newRow("units within the length") << QStringList{"--start=吾輩は猫", "-l3"} << QString() << 0
        << QStringLiteral("吾輩は猫である\n") << QString();
    // で, ある and 。 are 4 characters, and the line end is the fifth. It is written as CR LF but
    // counted once.
    QTest::newRow("the line end counts one") << QStringList{"--start=吾輩は猫", "-l5", "--crlf"} << QString() << 0
        << QStringLiteral("吾輩は猫である。\r\n") << QString();
    QTest::newRow("a dictionary named") << QStringList{"--start=吾輩は猫", "-l3", "--dictionary=/var/lib/mecab/dic/debian"}
        << QString() << 0 << QStringLiteral("吾輩は猫である\n") << QString();
    // Each line has six morphemes and a line end, 2 x 7 = 14. Different ones are 吾輩, は, 猫, 犬, で,
    // ある, 。 and the line end, 8, and at order 1 each is a state.
    QTest::newRow("statistics") << QStringList{"--stats", "-n1", "--seed=1"} << QString() << 0
        << QStringLiteral(" 1. s.txt\n　.....吾輩は猫である。吾輩は犬である。\n"
                          "次数 =1　形態素種類数 =8  状態数 =8  延べ形態素数 =14\n") << QString();
    QTest::newRow("view") << QStringList{"--view=吾輩は"} << QString() << 0
        << QStringLiteral("\"吾輩は\"の登場回数 = 2\n猫\t1\t50.00\n犬\t1\t50.00\n") << QString();
    // The state 。 and line end comes twice: after the first line 吾輩 follows, after the last the
    // closing line feed, so each has half.
    QTest::newRow("view of line ends") << QStringList{"--view=。(\\n)"} << QString() << 0
        << QStringLiteral("\"。(\\n)\"の登場回数 = 2\n(\\n)\t1\t50.00\n吾輩\t1\t50.00\n") << QString();
    QTest::newRow("view of a unit too few") << QStringList{"--view=吾輩"} << QString() << 2 << QString()
        << message(QStringLiteral("状態は 2 個の形態素で指定して下さい。")) + help;
    QTest::newRow("start of a unit too few") << QStringList{"--start=猫"} << QString() << 2 << QString()
        << message(QStringLiteral("続ける文章は 2 個以上の形態素で指定して下さい。")) + help;
    QTest::newRow("start unknown") << QStringList{"--start=猫は"} << QString() << 1 << QString()
        << message(QStringLiteral("状態 \"猫は\" は読み込まれた元文章にないため、続けて作成できません。"));
    // MeCab's configuration is pointed at a file that does not exist. The status is 2, but without
    // the hint to --help, which could not cure a missing dictionary.
    QTest::newRow("no dictionary") << QStringList() << QStringLiteral("/nonexistent/mecabrc") << 2 << QString()
        << message(QStringLiteral("MeCab の辞書がありません。Debian のパッケージ mecab-ipadic-utf8 を入れて下さい。"));
    // Sentences end at a morpheme that ends one, their lengths in characters.
    QTest::newRow("sentences") << QStringList{"--sentences=3", "--seed=1"} << QString() << 0
        << QStringLiteral("吾輩は猫である。\n吾輩は犬である。\n吾輩は犬である。\n") << QString();
    // Both sentences of the source have 8 characters, so with a length of 7 no try can succeed;
    // the row after this one allows 8 and gets its sentence.
    QTest::newRow("sentences longer than the length") << QStringList{"--sentences=2", "--seed=3", "-l7"} << QString() << 1
        << QString() << message(QStringLiteral("2 文は 10 回試しても作成できませんでした。"));
    QTest::newRow("sentences within the length") << QStringList{"--sentences=1", "--seed=3", "-l8"} << QString() << 0
        << QStringLiteral("吾輩は犬である。\n") << QString();
    // Each line made from this source has characters in common with it, so a bound of 0 refuses
    // all ten tries.
    QTest::newRow("sentences of the sources drawn again") << QStringList{"--sentences=2", "--max-copy=0"} << QString() << 1
        << QString() << message(QStringLiteral("2 文は 10 回試しても作成できませんでした。"));
}

// Morphemes as the unit: the text, --start and --view split as the source
// is, the length in characters; the dictionary missing.
void tst_Cli::morphemes()
{
    QFETCH(QStringList, args);
    QFETCH(QString, mecabrc);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(QString, err);
    const QString source = files_->write(QStringLiteral("s.txt"), QStringLiteral("吾輩は猫である。\n吾輩は犬である。").toUtf8());
    Io io;
    io.mecabrc = mecabrc;
    // Running in the folder of the source lets the rows expect the short name s.txt in the
    // listing.
    io.workingDirectory = QFileInfo(source).path();
    // A trial run tells whether the dictionary is there: status 2 means it is not, and the row is
    // skipped. Rows that name a broken configuration are about just that and are not skipped.
    if (mecabrc.isEmpty() && runCli({QStringLiteral("--unit=morpheme"), QStringLiteral("--stats"), source}).status == 2)
        QSKIP("MeCab's dictionary (mecab-ipadic-utf8) is missing");
    const Run r = runCli(QStringList{QStringLiteral("--unit=morpheme"), QStringLiteral("s.txt")} << args, io);
    QCOMPARE(withoutEncodingLines(r.err), err);
    QCOMPARE(r.out, out);
    QCOMPARE(r.status, status);
}

void tst_Cli::noLimitsOptionsAsTheStore_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::newRow("copies") << QStringList{"-l9", "--copies"} << 0;
    QTest::newRow("copies_of_a_start") << QStringList{"--start=xあい", "-l4", "--copies", "--copy-min=2"} << 0;
    QTest::newRow("sentences") << QStringList{"--sentences=3"} << 0;
    QTest::newRow("sentences_and_copies") << QStringList{"--sentences=2", "--copies", "--copy-min=3"} << 0;
    // The only sentence of the source, あい。, has 3 characters and is within the bound of 9. It is
    // refused because it repeats a sentence of the source whole.
    QTest::newRow("max_copy_refuses_a_source_sentence") << QStringList{"--sentences=2", "--max-copy=9"} << 1;
    // The sentence takes 3 characters and the length allows 2, so all three tries fail.
    QTest::newRow("sentences_too_long") << QStringList{"--sentences=1", "-l2", "--tries=3"} << 1;
}

// On a text whose every state has one successor (the walk is the same
// whatever the draw), the model without the limits writes what the store
// writes: the text, the sentences, the copies' line, the sentences that
// could not be made, and the status.
void tst_Cli::noLimitsOptionsAsTheStore()
{
    QFETCH(QStringList, args);
    QFETCH(int, status);
    const QString source = files_->write(QStringLiteral("s.txt"), QStringLiteral("あい。\n").toUtf8());
    args << QStringLiteral("--seed=5") << source;
    const Run store = runCli(args);
    const Run wide = runCli(QStringList(args) << QStringLiteral("--no-limits"));
    // The table's status is checked against the store first, then the other model against the
    // store. A failure thus tells whether the expectation or the agreement of the two is broken.
    QCOMPARE(store.status, status);
    QCOMPARE(wide.status, store.status);
    QCOMPARE(wide.out, store.out);
    QCOMPARE(withoutEncodingLines(wide.err), withoutEncodingLines(store.err));
}

void tst_Cli::noLimitsModelFile_data()
{
    QTest::addColumn<QStringList>("args"); // after --load-model FILE; "V1" for the file of version 1
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    const QString stats = QStringLiteral(" 1. s.txt\n　.....あいう𠀋\n");
    // あ, い, う, 𠀋 and the line end are 5 characters of 5 kinds. The states are the start, LF あ, あい,
    // いう, う𠀋 and 𠀋 LF, 6.
    QTest::newRow("implies_no_limits") << QStringList{"--stats", "--seed=1"} << 0
                                       << stats + QStringLiteral("次数 =2　文字種類数 =5  状態数 =6  延べ文字数 =5\n") << QString();
    // かき adds two kinds, three characters with its line end, and the three states LF か, かき and き
    // LF: 5 + 2 = 7, 6 + 3 = 9 and 5 + 3 = 8. The new source is numbered 2, after the one in the
    // file.
    QTest::newRow("learns_on_numbered_after_its_sources")
        << QStringList{"--stats", "--seed=1", "t.txt"} << 0
        << stats + QStringLiteral(" 2. t.txt\n　.....かき\n次数 =2　文字種類数 =7  状態数 =9  延べ文字数 =8\n") << QString();
    // The output copies the source from its start to its line end. 𠀋 counts as two in this length,
    // so it is 3 + 2 + 1 = 6. The share is 0.0 because the run is shorter than the default least
    // length of 20.
    QTest::newRow("copies_of_what_it_kept") << QStringList{"--start=あい", "-l3", "--copies", "--seed=1"} << 0
                                            << QStringLiteral("あいう𠀋\n\n")
                                            << message(QStringLiteral("元文章と同じ部分: 最長 6 文字 (出力の 0 文字目から、元文章 s.txt)、割合 0.0%"));
    QTest::newRow("view_of_its_order") << QStringList{"--view=あいう"} << 2 << QString()
                                       << message(QStringLiteral("状態は 2 文字で指定して下さい。"))
                                              + message(QStringLiteral("詳しくは 'tobelu-cli --help' を実行して下さい。"));
    QTest::newRow("store_file_refused_with_no_limits") << QStringList{"STORE", "--no-limits", "-l3"} << 1 << QString()
                                                       << message(QStringLiteral("store.tbm: 「文字単位・上限あり」の学習データです。"));
    // The text is still made and written; only the question about copies cannot be answered, which
    // makes the status 1.
    QTest::newRow("version_1_keeps_no_characters") << QStringList{"V1", "-l3", "--copies", "--seed=1"} << 1
                                                   << QStringLiteral("あいう\n")
                                                   << message(QStringLiteral("学習した文字が学習データに残っていないため、元文章と同じ部分を調べられません。"));
    QTest::newRow("version_1_learned_on") << QStringList{"V1", "t.txt", "-l3", "--copies", "--seed=1"} << 1
                                          << QStringLiteral("あいう\n")
                                          << message(QStringLiteral("学習した文字が学習データに残っていないため、元文章と同じ部分を調べられません。"));
    QTest::newRow("version_1_max_copy") << QStringList{"V1", "--sentences=1", "--max-copy=2"} << 1 << QString()
                                        << message(QStringLiteral("学習した文字が学習データに残っていないため、元文章と同じ部分を調べられません。"));
}

// A model file of the model without the limits: saved with --no-limits,
// opened without it, learned on, checked for copies in the characters it
// keeps; one of the store's kind is refused with --no-limits; one of
// version 1, which keeps no characters, is opened but its copies cannot
// be checked (said so, never as no copy).
void tst_Cli::noLimitsModelFile()
{
    // Builds three files from s.txt, one of each kind of model and one rewritten to version 1, and
    // then loads the one that the row asks for. The rows after --load-model do not repeat
    // --no-limits, as the file's kind decides.
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(QString, err);
    files_->write(QStringLiteral("s.txt"), QStringLiteral("あいう𠀋\n").toUtf8());
    files_->write(QStringLiteral("t.txt"), QStringLiteral("かき").toUtf8());
    Io in;
    in.workingDirectory = files_->path(QString());
    QCOMPARE(runCli({QStringLiteral("--no-limits"), QStringLiteral("-l0"), QStringLiteral("--save-model=wide.tbm"),
                     QStringLiteral("s.txt")}, in).status, 0);
    QCOMPARE(runCli({QStringLiteral("-l0"), QStringLiteral("--save-model=store.tbm"), QStringLiteral("s.txt")}, in).status, 0);
    // Version 1: the same file without its last part (the kept characters).
    QFile wide(files_->path(QStringLiteral("wide.tbm")));
    QVERIFY(wide.open(QIODevice::ReadOnly));
    QByteArray v1 = wide.readAll();
    // Tied to the text of s.txt: あ, い and う are one UTF-16 unit each, 𠀋 is two and the line feed
    // one, so 6 units of 2 bytes. Changing the source means changing this number.
    const qsizetype keptPart = 1 + 1 + 2 * 6; // one source of 6 units
    // The first 4 bytes taken off the end are the old checksum; a new one is appended below after
    // the other bytes have been changed.
    v1 = v1.first(v1.size() - 4 - keptPart - 8);
    v1[12] = 1;
    v1[24] = 4;
    // The checksum covers all that stands before it and is stored in the last four bytes, lowest
    // byte first. Without a right one the altered file could be refused as damaged before its
    // version is looked at.
    const quint32 crc = quint32(crc32(0L, reinterpret_cast<const Bytef *>(v1.constData()), uInt(v1.size())));
    for (int i = 0; i < 4; ++i)
        v1 += char(crc >> (8 * i));
    files_->write(QStringLiteral("v1.tbm"), v1);
    QString file = QStringLiteral("wide.tbm");
    // "V1" and "STORE" are marks of the table and no arguments of the program. takeFirst() removes
    // them, so only real arguments are passed on.
    if (!args.isEmpty() && (args.first() == QLatin1String("V1") || args.first() == QLatin1String("STORE")))
        file = args.takeFirst() == QLatin1String("V1") ? QStringLiteral("v1.tbm") : QStringLiteral("store.tbm");
    const Run r = runCli(QStringList{QStringLiteral("--load-model=") + file} << args, in);
    QCOMPARE(r.status, status);
    // A row with --stats gives a seed and has no seed line, and text never holds these words, so
    // the section is the whole output in such cases.
    QCOMPARE(r.out.section(QStringLiteral("乱数の種 ="), 0, 0), out);
    QCOMPARE(withoutEncodingLines(r.err), err);
}

void tst_Cli::morphemeModelFile_data()
{
    QTest::addColumn<QStringList>("args"); // after --load-model
    QTest::addColumn<QString>("mecabrc");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    // 吾輩, は, 猫, で, ある, 。 and the line end are 7 morphemes of 7 kinds. The 8 states are the start,
    // LF 吾輩, the five pairs inside the sentence, and 。 LF.
    QTest::newRow("implies_morphemes") << QStringList{"m.tbm", "--stats", "--seed=1"} << QString() << 0
        << QStringLiteral(" 1. s.txt\n　.....吾輩は猫である。\n次数 =2　形態素種類数 =7  状態数 =8  延べ形態素数 =7\n")
        << QString();
    // The copy is measured in characters and not in morphemes: 吾輩は猫である has 7. It is found in
    // s.txt, whose characters came out of the model file.
    QTest::newRow("learns_on_and_copies_in_characters")
        << QStringList{"m.tbm", "t.txt", "--start=吾輩は猫", "-l3", "--copies", "--seed=1"} << QString() << 0
        << QStringLiteral("吾輩は猫である\n")
        << message(QStringLiteral("元文章と同じ部分: 最長 7 文字 (出力の 0 文字目から、元文章 s.txt)、割合 0.0%"));
    QTest::newRow("characters_refused_as_morphemes") << QStringList{"w.tbm", "--unit=morpheme"} << QString() << 1
        << QString() << message(QStringLiteral("w.tbm: 形態素単位の学習データではありません。"));
    // The expected line names two dictionaries, one of them the installed one, which the table
    // cannot know. "OTHER" tells the test to compare only the beginning.
    QTest::newRow("another_dictionary_refused") << QStringList{"other.tbm", "t.txt"} << QString() << 1 << QString()
        << QStringLiteral("OTHER");
    QTest::newRow("no_dictionary") << QStringList{"m.tbm"} << QStringLiteral("/nonexistent/mecabrc") << 2 << QString()
        << message(QStringLiteral("MeCab の辞書がありません。Debian のパッケージ mecab-ipadic-utf8 を入れて下さい。"));
}

// A model file of morphemes: opened, it is a model of morphemes split by
// the dictionary, learned on and checked for copies in characters; a file
// of characters is no model of morphemes, and one split with another
// dictionary is refused rather than learned on with a second split.
void tst_Cli::morphemeModelFile()
{
    QFETCH(QStringList, args);
    QFETCH(QString, mecabrc);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(QString, err);
    files_->write(QStringLiteral("s.txt"), QStringLiteral("吾輩は猫である。").toUtf8());
    files_->write(QStringLiteral("t.txt"), QStringLiteral("吾輩は犬である。").toUtf8());
    Io in;
    in.workingDirectory = files_->path(QString());
    // Saves the model that the rows load and finds out at the same time whether the dictionary is
    // installed.
    if (runCli({QStringLiteral("--unit=morpheme"), QStringLiteral("-l0"), QStringLiteral("--save-model=m.tbm"),
                QStringLiteral("s.txt")}, in).status == 2)
        QSKIP("MeCab's dictionary (mecab-ipadic-utf8) is missing");
    QCOMPARE(runCli({QStringLiteral("--no-limits"), QStringLiteral("-l0"), QStringLiteral("--save-model=w.tbm"),
                     QStringLiteral("s.txt")}, in).status, 0);
    // The same model split, as its file says, with another dictionary of
    // a name as long.
    QFile made(files_->path(QStringLiteral("m.tbm")));
    QVERIFY(made.open(QIODevice::ReadOnly));
    QByteArray other = made.readAll();
    // The word "morpheme" as UTF-16, low byte first: eight letters, sixteen bytes. The length is
    // given because each second byte is NUL.
    const QByteArray name = QByteArray("m\0o\0r\0p\0h\0e\0m\0e\0", 16);
    // The last occurrence is taken, and one byte after the word, which holds the length of the
    // next name, is stepped over. The index then points at the first letter of the dictionary's
    // name.
    const qsizetype at = other.lastIndexOf(name) + name.size() + 1; // after the dictionary name's length
    // lastIndexOf() gives -1 when the word is not there, and the sum is then exactly name.size().
    // The comparison catches that before a wrong byte is changed.
    QVERIFY(at > name.size());
    // Replaces one byte and keeps the length, so the file stays well formed and differs only in
    // the name of its dictionary.
    other[at] = 'Z';
    // The old checksum goes and a new one is made over the altered bytes. Otherwise the file could
    // be refused as damaged, and the check of the dictionary would not be reached.
    other.chop(4);
    const quint32 crc = quint32(crc32(0L, reinterpret_cast<const Bytef *>(other.constData()), uInt(other.size())));
    for (int i = 0; i < 4; ++i)
        other += char(crc >> (8 * i));
    files_->write(QStringLiteral("other.tbm"), other);
    in.mecabrc = mecabrc;
    // The row's first argument is the model file; it is joined to --load-model and taken off the
    // list before the rest is appended.
    const Run r = runCli(QStringList{QStringLiteral("--load-model=") + args.takeFirst()} << args, in);
    QCOMPARE(r.status, status);
    QCOMPARE(r.out.section(QStringLiteral("乱数の種 ="), 0, 0), out);
    // The Z put into the file above must be named as the dictionary of the model, which shows that
    // the altered byte was the right one.
    if (err == QLatin1String("OTHER"))
        QVERIFY2(withoutEncodingLines(r.err).startsWith(QStringLiteral("tobelu-cli: other.tbm: この学習データの形態素は辞書 Z")), qPrintable(r.err));
    else
        QCOMPARE(withoutEncodingLines(r.err), err);
}

// A main function without a graphical application, so these tests run where there is no display.
QTEST_GUILESS_MAIN(tst_Cli)
#include "tst_cli.moc"
