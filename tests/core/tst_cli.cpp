/*
 * Runs the command line program as a child process and checks its exit status, output and error
 * text. init() writes new source files before each test, and runCli() starts the program, waits
 * for it and decodes both streams as UTF-8. The tests expect status 0 for success, also with a
 * limit message, 1 when a source cannot be opened and 2 for wrong usage.
 */
#include "common/codepage.h"

#include "support/fixtures.h"

#include <QProcess>
#include <QTest>

namespace {

struct Run {
    int status = -1;
    QString out;
    QString err;
};

Run runCli(const QStringList &arguments)
{
    QProcess p;
    p.setProgram(QStringLiteral(TOBELU_CLI_PATH));
    p.setArguments(arguments);
    // With the null device as input, a read ends at once instead of waiting for a terminal.
    p.setStandardInputFile(QProcess::nullDevice());
    p.start();
    // Also false when the program could not be started. qFatal() then ends the whole test program,
    // as no result could be compared.
    if (!p.waitForFinished(60000))
        qFatal("tobelu-cli did not finish");
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

} // namespace

class tst_Cli : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void statsOfTwoSources();
    void sameSeedSameText();
    void lineBreaksAndLength();
    void viewState();
    void failingSourceOthersLearned();
    void limitOverrunStaysListed();
    void limitsClampedWithMessages();
    void usageErrors_data();
    void usageErrors();

private:
    std::unique_ptr<TempFiles> files_;
    QString ab_;
    QString kana_;
};

void tst_Cli::init()
{
    files_ = std::make_unique<TempFiles>();
    ab_ = files_->write(QStringLiteral("ab.txt"), "ab");
    kana_ = files_->write(QStringLiteral("kana.txt"), Cp932::encode(QStringLiteral("あいう\r\nあいえ")));
}

void tst_Cli::statsOfTwoSources()
{
    const Run r = runCli({QStringLiteral("--stats"), ab_, kana_});
    QCOMPARE(r.status, 0);
    // A line end counts as one character, CR LF included, and each source gets one at its end: 3
    // for "ab" and 8 for the kana file make 11. The seven kinds are a, b, あ, い, う, え and the line
    // feed.
    QCOMPARE(r.out, QStringLiteral(" 1. %1\n　.....ab\n 2. %2\n　.....あいうあいえ\n"
                                   "次数 =2　文字種類数 =7  状態数 =10  延べ文字数 =11\n")
                        .arg(ab_, kana_));
    QCOMPARE(r.err, QString());
}

void tst_Cli::sameSeedSameText()
{
    const QStringList args{QStringLiteral("--seed"), QStringLiteral("7"), QStringLiteral("-n"), QStringLiteral("1"), kana_};
    const Run first = runCli(args);
    QCOMPARE(first.status, 0);
    // A line break is one of the 1000 characters made but is printed as CR LF, two characters, so
    // the number of breaks is added.
    QCOMPARE(first.out.size(), 1000 + first.out.count(QStringLiteral("\r\n")));
    QCOMPARE(runCli(args).out, first.out);
}

void tst_Cli::lineBreaksAndLength()
{
    // Breaks left out of the output still use up the length: five letters and four line feeds make
    // the nine.
    const Run r = runCli({QStringLiteral("-l"), QStringLiteral("9"), QStringLiteral("--no-line-breaks"), ab_});
    QCOMPARE(r.status, 0);
    // a, b, LF, LF in turn: 9 steps end with a.
    QCOMPARE(r.out, QStringLiteral("ababa"));
}

void tst_Cli::viewState()
{
    const Run r = runCli({QStringLiteral("--view"), QStringLiteral("あい"), kana_});
    QCOMPARE(r.status, 0);
    // "あい" stands once before う and once before え, so each follows in half of the cases.
    QCOMPARE(r.out, QStringLiteral("\"あい\"の登場回数 = 2\nう\t1\t50.00\nえ\t1\t50.00\n"));
    // The program receives "(\n)" with a backslash and the letter n, its spelling of a line feed
    // inside a state.
    const Run marks = runCli({QStringLiteral("--view"), QStringLiteral("う(\\n)"), kana_});
    QCOMPARE(marks.out, QStringLiteral("\"う(\\n)\"の登場回数 = 1\nあ\t1\t100.00\n"));
}

void tst_Cli::failingSourceOthersLearned()
{
    const QString missing = files_->path(QStringLiteral("missing.txt"));
    const Run r = runCli({QStringLiteral("--stats"), missing, ab_, files_->path(QString())});
    QCOMPARE(r.status, 1);
    // The missing file and the folder itself fail, one message each. The readable source is still
    // learned and is numbered 1, so failed ones take no number.
    QCOMPARE(r.err.count(QStringLiteral("このファイルは開けません。")), 2);
    QVERIFY(r.err.contains(missing));
    QVERIFY(r.out.startsWith(QStringLiteral(" 1. ") + ab_));
}

void tst_Cli::limitOverrunStaysListed()
{
    const QString path = files_->write(QStringLiteral("long.txt"), "abcdefghijkl");
    const Run r = runCli({QStringLiteral("--stats"), QStringLiteral("--states-limit"), QStringLiteral("10"), path});
    QCOMPARE(r.status, 0);
    QVERIFY(r.err.contains(QStringLiteral("設定の上限をオーバーしました。\n読み込みを中止します。")));
    QVERIFY(r.out.startsWith(QStringLiteral(" 1. ") + path));
    // The state that goes over the limit of 10 is still counted, hence 11.
    QVERIFY(r.out.contains(QStringLiteral("状態数 =11")));
}

void tst_Cli::limitsClampedWithMessages()
{
    const Run r = runCli({QStringLiteral("--stats"), QStringLiteral("--kinds-limit"), QStringLiteral("40000"),
                          QStringLiteral("--states-limit"), QStringLiteral("9.6"), ab_});
    // Limits out of range give a message and the run goes on, unlike a wrong length or order,
    // which ends with status 2.
    QCOMPARE(r.status, 0);
    QCOMPARE(r.err, QStringLiteral("文字種類数上限は最大で 32767 までです。\n状態数上限は最小で 10 までです。\n"));
}

void tst_Cli::usageErrors_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    QTest::newRow("length_0") << QStringList{QStringLiteral("-l"), QStringLiteral("0")}
                              << QStringLiteral("作成する文字数は　1~32000　の範囲で指定して下さい。");
    QTest::newRow("length_32001") << QStringList{QStringLiteral("--length"), QStringLiteral("32001")}
                                  << QStringLiteral("作成する文字数は　1~32000　の範囲で指定して下さい。");
    QTest::newRow("order_9") << QStringList{QStringLiteral("-n"), QStringLiteral("9")}
                             << QStringLiteral("次数は 1 から 8 の範囲で指定して下さい。");
    QTest::newRow("bad_encoding") << QStringList{QStringLiteral("--encoding"), QStringLiteral("latin1")}
                                  << QStringLiteral("文字コードは");
    QTest::newRow("view_wrong_length") << QStringList{QStringLiteral("--view"), QStringLiteral("abc")}
                                       << QStringLiteral("状態は 2 文字で指定して下さい。");
}

void tst_Cli::usageErrors()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    // A readable source is added, so the status can come from the option alone.
    const Run r = runCli(args << ab_);
    QCOMPARE(r.status, 2);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    QCOMPARE(runCli({}).status, 2);
}

QTEST_GUILESS_MAIN(tst_Cli)
#include "tst_cli.moc"
