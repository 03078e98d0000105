// What the main window's long operations cost beyond the core's work: the
// window learning a file of 48 MB that reaches no limit (order 2,
// limits 1200 and 10000), with its lock, progress dialog and event rounds,
// beside LearnSource of the same file with no one to report to; and the
// window generating 32000 characters into its empty pane beside Generate
// alone. The summary prints both ratios (target at most 1.3).
//
// Needs a real X server: offscreen hides the traffic with the server that
// the progress dialog causes. bench/window-bench.sh starts Xvfb and runs
// this with the xcb platform.

#include "common/codepage.h"
#include "generate/generator.h"
#include "generate/randomsource.h"
#include "model/modelstore.h"
#include "learn/sourcereader.h"
#include "shell/frmmain.h"
#include "silentplatform.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>

namespace {

constexpr qsizetype kSourceBytes = 48 * 1000 * 1000;
constexpr int kLength = 32000;
constexpr int kLearnRuns = 11;
constexpr int kGenerateRuns = 30;
constexpr double kTarget = 1.3;

// Lines of kana in code page 932: 46 kinds and about 2000 states at order
// 2, well within the start-up limits.
QByteArray sourceBytes()
{
    const QString kana = QStringLiteral("あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよらりるれろわをん");
    std::mt19937 random(12345);
    QByteArray bytes;
    while (bytes.size() < kSourceBytes) {
        QString line;
        const int length = 20 + int(random() % 40);
        for (int i = 0; i < length; ++i)
            line += kana.at(qsizetype(random() % unsigned(kana.size())));
        bytes += Cp932::encode(line + QStringLiteral("\r\n"));
    }
    return bytes;
}

struct Setup {
    QTemporaryDir dir;
    QString path;
    QString onePath;   // one line: what learning costs the window besides the work
    SilentPlatform platform;
    std::unique_ptr<frmMain> window;
    ModelStore core;

    Setup()
    {
        path = dir.filePath(QStringLiteral("source.txt"));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(sourceBytes());
        file.close();
        onePath = dir.filePath(QStringLiteral("one.txt"));
        QFile one(onePath);
        one.open(QIODevice::WriteOnly);
        one.write(Cp932::encode(QStringLiteral("あいう\r\n")));
        one.close();
        window = std::make_unique<frmMain>(platform);
        window->show();
        QCoreApplication::processEvents();
        core.setOrderAndLimits(2, 10000, 1200);
        core.InitSource();
    }

    // The window's file command from the point where the file is known.
    void windowLearn(bool oneLine = false)
    {
        window->InitSource();
        QCoreApplication::processEvents();
        window->ReadSource(oneLine ? onePath : path);
        QCoreApplication::processEvents();
    }

    // `reporter`: the core's progress points with nobody behind them.
    void coreLearn(ProgressReporter *reporter = nullptr)
    {
        core.InitSource();
        const LearnResult result = LearnSource(core, path, reporter);
        if (result.outcome != LearnResult::Outcome::Completed)
            std::fprintf(stderr, "warning: the core did not learn the whole source\n");
    }

    // 文章作成(M) with `length` in the length box, into an empty pane.
    void windowGenerate(int length = kLength)
    {
        window->findChild<QComboBox *>(QStringLiteral("cboLen"))->setEditText(QString::number(length));
        window->findChild<QPushButton *>(QStringLiteral("cmdRun"))->click();
        QCoreApplication::processEvents();
    }

    void clearPane()
    {
        window->findChild<QPushButton *>(QStringLiteral("cmdClear"))->click();
        QCoreApplication::processEvents();
    }

    QString coreGenerate()
    {
        SeededRandom random(42);
        QString output = Generate(core, kLength, true, random).output;
        benchmark::DoNotOptimize(output);
        return output;
    }

    // The pane's part of generating: the text of one run added to it.
    void appendToPane(const QString &text)
    {
        window->appendToPane(text);
        QCoreApplication::processEvents();
    }

    void prepareGeneration()
    {
        windowLearn();
        coreLearn();
        clearPane();
    }
};

std::unique_ptr<Setup> gSetup;

Setup &setup()
{
    if (!gSetup)
        gSetup = std::make_unique<Setup>();
    return *gSetup;
}

double seconds(const std::function<void()> &work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_WindowLearn(benchmark::State &state)
{
    Setup &s = setup();
    for (auto _ : state)
        s.windowLearn();
    state.SetBytesProcessed(state.iterations() * kSourceBytes);
}
BENCHMARK(BM_WindowLearn)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CoreLearn(benchmark::State &state)
{
    Setup &s = setup();
    for (auto _ : state)
        s.coreLearn();
    state.SetBytesProcessed(state.iterations() * kSourceBytes);
}
BENCHMARK(BM_CoreLearn)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_WindowGenerate(benchmark::State &state)
{
    Setup &s = setup();
    s.prepareGeneration();
    for (auto _ : state) {
        s.windowGenerate();
        state.PauseTiming();
        s.clearPane();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_WindowGenerate)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_CoreGenerate(benchmark::State &state)
{
    Setup &s = setup();
    s.prepareGeneration();
    for (auto _ : state)
        s.coreGenerate();
}
BENCHMARK(BM_CoreGenerate)->Unit(benchmark::kMillisecond)->Iterations(20);

// Window and core side by side, interleaved; the fastest run of each counts.
void printSummary()
{
    Setup &s = setup();
    double windowLearn = 1e300;
    double coreLearn = 1e300;
    double corePoints = 1e300;
    double windowOneLine = 1e300;
    ProgressReporter silent;
    for (int run = 0; run < kLearnRuns; ++run) {
        windowOneLine = std::min(windowOneLine, seconds([&s] { s.windowLearn(true); }));
        windowLearn = std::min(windowLearn, seconds([&s] { s.windowLearn(); }));
        coreLearn = std::min(coreLearn, seconds([&s] { s.coreLearn(); }));
        corePoints = std::min(corePoints, seconds([&s, &silent] { s.coreLearn(&silent); }));
    }
    s.prepareGeneration();
    double windowGenerate = 1e300;
    double coreGenerate = 1e300;
    double paneAppend = 1e300;
    double windowOneCharacter = 1e300;
    const QString output = s.coreGenerate();
    for (int run = 0; run < kGenerateRuns; ++run) {
        windowOneCharacter = std::min(windowOneCharacter, seconds([&s] { s.windowGenerate(1); }));
        s.clearPane();
        windowGenerate = std::min(windowGenerate, seconds([&s] { s.windowGenerate(); }));
        s.clearPane();
        coreGenerate = std::min(coreGenerate, seconds([&s] { s.coreGenerate(); }));
        paneAppend = std::min(paneAppend, seconds([&s, &output] { s.appendToPane(output); }));
        s.clearPane();
    }
    const double learnRatio = windowLearn / coreLearn;
    const double generateRatio = windowGenerate / coreGenerate;
    std::printf("\nSummary (platform %s; fastest of %d runs for learning, %d for generating, interleaved)\n",
                qPrintable(QGuiApplication::platformName()), kLearnRuns, kGenerateRuns);
    std::printf("  learning %lld bytes: window %.1f ms, core %.1f ms, window / core %.2f (target at most %.1f): %s\n",
                static_cast<long long>(kSourceBytes), windowLearn * 1e3, coreLearn * 1e3, learnRatio, kTarget,
                learnRatio <= kTarget ? "met" : "NOT MET");
    std::printf("    the core with its progress points and nobody behind them: %.1f ms (%.2f of the core alone)\n",
                corePoints * 1e3, corePoints / coreLearn);
    std::printf("    the window learning one line (lock, dialog, list, statistics): %.1f ms\n", windowOneLine * 1e3);
    std::printf("    window / core with its progress points: %.2f\n", windowLearn / corePoints);
    std::printf("  generating %d characters: window %.2f ms, core %.2f ms, window / core %.2f (target at most %.1f): %s\n",
                kLength, windowGenerate * 1e3, coreGenerate * 1e3, generateRatio, kTarget,
                generateRatio <= kTarget ? "met" : "NOT MET");
    std::printf("    adding the run's text to the empty pane alone: %.2f ms; window less the pane, / core: %.2f\n",
                paneAppend * 1e3, (windowGenerate - paneAppend) / coreGenerate);
    std::printf("    the window generating one character (lock and unlock, dialog): %.2f ms\n", windowOneCharacter * 1e3);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        std::fprintf(stderr, "warning: platform %s, not xcb: the X traffic is not measured (run bench/window-bench.sh)\n",
                     qPrintable(QGuiApplication::platformName()));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printSummary();
    gSetup.reset();
    return 0;
}
