// How much it costs the main window to add a run's text to its pane: 32000
// generated characters at the default limits, appended to a pane that
// already holds about a million characters, beside the same text appended
// to an empty pane. The summary prints the ratio (target at most 2).
//
// Runs without a display (QT_QPA_PLATFORM=offscreen unless set otherwise).

#include "generate/generator.h"
#include "generate/randomsource.h"
#include "learn/sourcereader.h"
#include "shell/frmmain.h"
#include "silentplatform.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <random>

namespace {

constexpr int kLength = 32000;
constexpr qsizetype kFullPaneCharacters = 1000000;
constexpr int kSummaryRuns = 15;
constexpr double kTarget = 2.0;

// Japanese-like text: sentences of kana and a few kanji, in lines.
QString sourceText()
{
    const QString kana = QStringLiteral("あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよらりるれろわをん");
    const QString kanji = QStringLiteral("日本語文章作成時間天気今明晴雨");
    std::mt19937 random(12345);
    QString text;
    for (int line = 0; line < 3000; ++line) {
        const int length = 20 + int(random() % 40);
        for (int i = 0; i < length; ++i) {
            const unsigned pick = random() % 10;
            text += pick < 2 ? kanji.at(random() % kanji.size()) : kana.at(random() % kana.size());
            if (random() % 15 == 0)
                text += QStringLiteral("。");
        }
        text += QLatin1Char('\n');
    }
    return text;
}

// One window with a model learned at the default limits, and the text of
// one run of kLength characters.
struct Setup {
    SilentPlatform platform;
    std::unique_ptr<frmMain> window;
    QString output;
    QString filler;

    Setup()
    {
        window = std::make_unique<frmMain>(platform);
        window->show();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("source.txt"));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(sourceText().toUtf8());
        file.close();
        window->ReadSource(path);
        SeededRandom random(42);
        output = Generate(window->model(), kLength, true, random).output;
        while (filler.size() < kFullPaneCharacters)
            filler += output;
        filler.truncate(kFullPaneCharacters);
    }

    QPlainTextEdit *pane() const { return window->findChild<QPlainTextEdit *>(QStringLiteral("rtxtMain")); }

    void fillPane(bool full)
    {
        pane()->clear();
        if (full)
            window->appendToPane(filler);
        QCoreApplication::processEvents();
    }

    // The timed part: the window's append and the events it leaves behind.
    void append()
    {
        window->appendToPane(output);
        QCoreApplication::processEvents();
    }

    // Takes the appended text out again, so that every run starts alike.
    void removeAppended(qsizetype before)
    {
        QTextCursor cursor(pane()->document());
        cursor.setPosition(int(before));
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        pane()->document()->clearUndoRedoStacks();
        QCoreApplication::processEvents();
    }

    qsizetype paneLength() const { return pane()->document()->characterCount() - 1; }
};

// Made on first use, gone before the application object.
std::unique_ptr<Setup> gSetup;

Setup &setup()
{
    if (!gSetup)
        gSetup = std::make_unique<Setup>();
    return *gSetup;
}

void appendBenchmark(benchmark::State &state, bool full)
{
    Setup &s = setup();
    s.fillPane(full);
    const qsizetype before = s.paneLength();
    for (auto _ : state) {
        s.append();
        state.PauseTiming();
        s.removeAppended(before);
        state.ResumeTiming();
    }
    state.counters["pane_chars"] = double(before);
    state.counters["appended_chars"] = double(s.output.size());
}

void BM_AppendToEmptyPane(benchmark::State &state)
{
    appendBenchmark(state, false);
}
BENCHMARK(BM_AppendToEmptyPane)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_AppendToFullPane(benchmark::State &state)
{
    appendBenchmark(state, true);
}
BENCHMARK(BM_AppendToFullPane)->Unit(benchmark::kMillisecond)->Iterations(20);

double secondsOf(Setup &s)
{
    const auto start = std::chrono::steady_clock::now();
    s.append();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Both appends side by side, interleaved; the fastest run of each counts.
void printSummary()
{
    Setup &s = setup();
    double empty = 1e300;
    double full = 1e300;
    qsizetype fullLength = 0;
    for (int run = 0; run < kSummaryRuns; ++run) {
        s.fillPane(false);
        empty = std::min(empty, secondsOf(s));
        s.fillPane(true);
        fullLength = s.paneLength();
        full = std::min(full, secondsOf(s));
    }
    s.fillPane(false);
    const double ratio = full / empty;
    std::printf("\nSummary: %lld characters of one run (%d steps at order 2, limits 1200 and 10000)\n",
                static_cast<long long>(s.output.size()), kLength);
    std::printf("  append to an empty pane: %.2f ms; to a pane of %lld characters: %.2f ms (fastest of %d each)\n",
                empty * 1e3, static_cast<long long>(fullLength), full * 1e3, kSummaryRuns);
    std::printf("  full / empty: %.2f (target at most %.0f): %s\n", ratio, kTarget, ratio <= kTarget ? "met" : "NOT MET");
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printSummary();
    gSetup.reset();
    return 0;
}
