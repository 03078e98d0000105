// The window learning a collection beside the core learning the same
// Collection with LearnSource, and the source list at the scale of the
// shared corpus (5,870 works, 11,740 entries).
//
// Two folders: the extracted shared corpus (aozora-pd.tar.xz into
// $TOBELU_COLLECTION_FOLDER, by default /tmp/tobelu-bench-aozora, made with
// tar when missing), learned at order 2 with the largest limits until the
// states limit stops it, as it stops the window and the core at the same
// source; and a folder of whole lines from the middle of each of its works
// (about 300 bytes of each), made beside it, which order 1 learns whole: 5,870 sources, where
// what the window adds to each source weighs most. The summary prints the
// window's time over the core's (the target: at most 1.3 times the
// command-line program, which learns as the core does here), and what
// showing and scrolling the full list costs. Beside them the corpus
// folder learned whole by the model without the limits at order 3: the
// window (its batches, on a thread of their own, with the progress dialog)
// against the core reading every source and learning them as one batch,
// as tobelu-cli --no-limits does; then its copies checked in the window
// (元文章と同じ部分を表示(&D), its progress dialog shown) for 32000
// characters generated from it, and 中止 pressed at the check's first
// progress point; and the same folder learned by the model of morphemes at
// order 2, the window against the core's learnMorphemes over every source
// at once, as tobelu-cli --unit=morpheme learns (skipped without MeCab's
// dictionary), with 中止 pressed in its first batch.
//
// Needs a real X server for the window's traffic: bench/window-bench.sh
// bench_window_collection starts Xvfb.

#include "benchsupport.h"
#include "sharedcorpus.h"
#include "learn/sourcereader.h"
#include "model/modelstore.h"
#include "dialogs/frmwait.h"
#include "generate/randomsource.h"
#include "shell/frmmain.h"
#include "silentplatform.h"
#include "sources/collection.h"
#include "sources/folderwalk.h"
#include "morphemes/morphemedictionary.h"
#include "morphemes/morphemelearning.h"
#include "widemodel/widemodel.h"
#include "widemodel/widewalk.h"

#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

constexpr qint64 kMemberBound = qint64(1) << 30;
constexpr int kLimit = 32767;
constexpr qint64 kSliceBytes = 300;
constexpr int kRounds = 3;
constexpr double kTarget = 1.3;

const QString &folderPath()
{
    return bench::sharedFolderPath();
}

QString slicesPath()
{
    return folderPath() + QStringLiteral("-middles");
}

// The extracted corpus and the folder of its slices, made when missing.
bool prepare()
{
    if (!bench::extractSharedCorpus("bench_window_collection"))
        return false;
    if (!QFileInfo::exists(slicesPath())) {
        const QString partial = slicesPath() + QStringLiteral(".part");
        QDir(partial).removeRecursively();
        QDir().mkpath(partial);
        for (const WalkedFile &file : walkFolder(folderPath())) {
            QFile in(file.path);
            if (!in.open(QIODevice::ReadOnly))
                return false;
            // From the middle of the work, whole lines: body text, which
            // order 1 learns for every work without reaching a limit.
            in.seek(in.size() / 2);
            QByteArray slice = in.read(kSliceBytes);
            const qsizetype start = slice.indexOf('\n') + 1;
            const qsizetype end = slice.lastIndexOf('\n');
            slice = end >= start ? slice.mid(start, end + 1 - start) : QByteArray();
            QFile out(partial + u'/' + QFileInfo(file.path).fileName());
            if (!out.open(QIODevice::WriteOnly) || out.write(slice) != slice.size())
                return false;
        }
        if (!QDir().rename(partial, slicesPath()))
            return false;
    }
    return true;
}

struct Case {
    QString path;
    int order;
};

Case corpusCase()
{
    return {folderPath(), 2};
}

Case slicesCase()
{
    return {slicesPath(), 1};
}

void resetModel(ModelStore &model, int order)
{
    model.setOrderAndLimits(order, kLimit, kLimit);
    model.InitSource();
}

// The core over the Collection, stopping where the window stops; the
// sources learned. `reporter`: progress points with nobody behind them.
int coreLearn(ModelStore &model, const Case &c, ProgressReporter *reporter = nullptr)
{
    resetModel(model, c.order);
    Collection collection(c.path, kMemberBound);
    int learned = 0;
    while (collection.next()) {
        QIODevice *device = collection.device();
        if (!device)
            continue;
        const LearnResult result = LearnSource(model, *device, collection.current().entry, reporter);
        if (result.recorded())
            ++learned;
        if (result.outcome == LearnResult::Outcome::LimitOverrun || result.outcome == LearnResult::Outcome::CountLimit
            || result.outcome == LearnResult::Outcome::Failed)
            break;
    }
    return learned;
}

struct Window {
    SilentPlatform platform;
    std::unique_ptr<frmMain> window;

    Window()
    {
        window = std::make_unique<frmMain>(platform);
        window->show();
        QCoreApplication::processEvents();
    }

    int learn(const Case &c)
    {
        window->models().select(WindowModel::Kind::Limited);
        resetModel(window->model(), c.order);
        window->InitSource();
        QCoreApplication::processEvents();
        window->LearnPath(c.path);
        QCoreApplication::processEvents();
        return window->model().gReadCount;
    }

    // The corpus by the model without the limits (of characters, or of
    // morphemes); the units learned.
    quint64 learnWide(const Case &c, WindowModel::Kind kind = WindowModel::Kind::Wide)
    {
        window->model().setOrderAndLimits(c.order, kLimit, kLimit);
        window->models().choose(kind);
        window->InitSource();
        QCoreApplication::processEvents();
        window->LearnPath(c.path);
        QCoreApplication::processEvents();
        return window->models().wide()->total();
    }

    // The same, with 中止 pressed in the first batch, once it is being
    // learned: the time from the press until the window is idle again.
    double cancelWide(const Case &c, WindowModel::Kind kind = WindowModel::Kind::Wide)
    {
        window->model().setOrderAndLimits(c.order, kLimit, kLimit);
        window->models().choose(kind);
        window->InitSource();
        QCoreApplication::processEvents();
        bool read = false;
        bool pressed = false;
        QElapsedTimer sincePress;
        window->setProgressHook([&] {
            read = read || window->models().batchSources() > 0;
            if (read && !pressed && window->models().batchSources() == 0) {
                pressed = true;
                sincePress.start();
                window->findChild<frmWait *>()->findChild<QPushButton *>(QStringLiteral("cmdCancel"))->click();
            }
        });
        window->LearnPath(c.path);
        const double seconds = pressed ? double(sincePress.nsecsElapsed()) * 1e-9 : -1;
        window->setProgressHook(nullptr);
        return seconds;
    }

    // The copies of 32000 characters generated from the wide model
    // learned, through 元文章と同じ部分を表示(&D): the seconds of the whole
    // check, or with `cancel` from 中止 (pressed at the first progress
    // point) until the window is idle again; -1 when the dialog never came.
    double checkCopies(bool cancel)
    {
        window->findChild<QAction *>(QStringLiteral("mnuMakes3"))->trigger(); // the pane emptied
        SeededRandom random(20261224);
        window->appendToPane(wideGenerate(*window->models().wide(), 32000, true, random).output);
        QCoreApplication::processEvents();
        bool dialog = false;
        QElapsedTimer sincePress;
        window->setProgressHook([&] {
            if (dialog)
                return;
            dialog = true;
            if (cancel) {
                sincePress.start();
                window->findChild<frmWait *>()->findChild<QPushButton *>(QStringLiteral("cmdCancel"))->click();
            }
        });
        QElapsedTimer whole;
        whole.start();
        window->findChild<QAction *>(QStringLiteral("mnuShowCopies"))->trigger();
        const double seconds = !dialog ? -1 : double((cancel ? sincePress : whole).nsecsElapsed()) * 1e-9;
        window->setProgressHook(nullptr);
        return seconds;
    }

    QListWidget *list() const { return window->findChild<QListWidget *>(QStringLiteral("lstRead")); }
};

Case wideCase()
{
    return {folderPath(), 3};
}

// The core as tobelu-cli --no-limits learns: every source read, then one
// batch; the characters learned.
quint64 coreLearnWide(const Case &c)
{
    Collection collection(c.path, kMemberBound);
    std::vector<QString> texts;
    while (collection.next()) {
        if (QIODevice *device = collection.device()) {
            texts.emplace_back();
            DecodeSource(*device, &texts.back());
        }
    }
    std::vector<QStringView> views(texts.begin(), texts.end());
    WideModel model(c.order);
    model.learn(views);
    return model.total();
}

Case morphemeCase()
{
    return {folderPath(), 2};
}

// The core as tobelu-cli --unit=morpheme learns: every source read, then
// learnMorphemes over them all; the units learned.
quint64 coreLearnMorphemes(const Case &c, const MorphemeDictionary &dictionary)
{
    Collection collection(c.path, kMemberBound);
    std::vector<QString> texts;
    while (collection.next()) {
        if (QIODevice *device = collection.device()) {
            texts.emplace_back();
            DecodeSource(*device, &texts.back());
        }
    }
    std::vector<QStringView> views(texts.begin(), texts.end());
    const std::unique_ptr<WideModel> model = makeMorphemeModel(c.order, dictionary);
    learnMorphemes(*model, dictionary, views);
    return model->total();
}

std::unique_ptr<Window> gWindow;
std::unique_ptr<ModelStore> gCore;

Window &window()
{
    if (!gWindow)
        gWindow = std::make_unique<Window>();
    return *gWindow;
}

ModelStore &core()
{
    if (!gCore)
        gCore = std::make_unique<ModelStore>();
    return *gCore;
}

void BM_WindowCorpus(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(window().learn(corpusCase()));
}
BENCHMARK(BM_WindowCorpus)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_CoreCorpus(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(coreLearn(core(), corpusCase()));
}
BENCHMARK(BM_CoreCorpus)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_WindowSlices(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(window().learn(slicesCase()));
}
BENCHMARK(BM_WindowSlices)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_CoreSlices(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(coreLearn(core(), slicesCase()));
}
BENCHMARK(BM_CoreSlices)->Unit(benchmark::kMillisecond)->Iterations(2);

// The full list shown from its top, then scrolled page by page to its end;
// the pages in `*pages`.
double scrollList(int *pages)
{
    QListWidget *list = window().list();
    return bench::secondsOf([list, pages] {
        list->scrollToTop();
        QCoreApplication::processEvents();
        QScrollBar *bar = list->verticalScrollBar();
        *pages = 0;
        while (bar->value() < bar->maximum()) {
            bar->setValue(bar->value() + bar->pageStep());
            list->viewport()->repaint();
            ++*pages;
        }
        QCoreApplication::processEvents();
    });
}

// The list's entries taken out and added again at once, then shown: what
// listing a whole collection at its end costs.
double relist()
{
    QListWidget *list = window().list();
    QStringList entries;
    for (int i = 0; i < list->count(); ++i)
        entries << list->item(i)->text();
    list->clear();
    QCoreApplication::processEvents();
    return bench::secondsOf([list, &entries] {
        list->addItems(entries);
        QCoreApplication::processEvents();
    });
}

void printSummary()
{
    double windowCorpus = 1e300, coreCorpus = 1e300, pointsCorpus = 1e300;
    double windowSlices = 1e300, coreSlices = 1e300, pointsSlices = 1e300;
    double windowWide = 1e300, coreWide = 1e300;
    quint64 windowWideTotal = 0, coreWideTotal = 0;
    double cancelFastest = 1e300, cancelSlowest = 0;
    double copiesFastest = 1e300, copiesCancelFastest = 1e300, copiesCancelSlowest = 0;
    int wideEntries = 0;
    const std::unique_ptr<MorphemeDictionary> dictionary = MorphemeDictionary::open(QString());
    double windowMorphemes = 1e300, coreMorphemes = 1e300;
    quint64 windowMorphemeTotal = 0, coreMorphemeTotal = 0;
    double morphemeCancelFastest = 1e300, morphemeCancelSlowest = 0;
    int corpusSources = 0, slicesSources = 0, coreCorpusSources = 0;
    ProgressReporter silent;
    for (int round = 0; round < kRounds; ++round) {
        windowCorpus = std::min(windowCorpus, bench::secondsOf([&] { corpusSources = window().learn(corpusCase()); }));
        coreCorpus = std::min(coreCorpus, bench::secondsOf([&] { coreCorpusSources = coreLearn(core(), corpusCase()); }));
        pointsCorpus = std::min(pointsCorpus, bench::secondsOf([&] { coreLearn(core(), corpusCase(), &silent); }));
        windowWide = std::min(windowWide, bench::secondsOf([&] { windowWideTotal = window().learnWide(wideCase()); }));
        wideEntries = window().list()->count();
        copiesFastest = std::min(copiesFastest, window().checkCopies(false));
        const double copiesCancel = window().checkCopies(true);
        copiesCancelFastest = std::min(copiesCancelFastest, copiesCancel);
        copiesCancelSlowest = std::max(copiesCancelSlowest, copiesCancel);
        const double cancel = window().cancelWide(wideCase());
        cancelFastest = std::min(cancelFastest, cancel);
        cancelSlowest = std::max(cancelSlowest, cancel);
        coreWide = std::min(coreWide, bench::secondsOf([&] { coreWideTotal = coreLearnWide(wideCase()); }));
        if (dictionary) {
            windowMorphemes = std::min(windowMorphemes, bench::secondsOf([&] {
                windowMorphemeTotal = window().learnWide(morphemeCase(), WindowModel::Kind::Morpheme);
            }));
            const double cancelled = window().cancelWide(morphemeCase(), WindowModel::Kind::Morpheme);
            morphemeCancelFastest = std::min(morphemeCancelFastest, cancelled);
            morphemeCancelSlowest = std::max(morphemeCancelSlowest, cancelled);
            window().window->InitSource();
            coreMorphemes = std::min(coreMorphemes, bench::secondsOf([&] {
                coreMorphemeTotal = coreLearnMorphemes(morphemeCase(), *dictionary);
            }));
        }
        windowSlices = std::min(windowSlices, bench::secondsOf([&] { slicesSources = window().learn(slicesCase()); }));
        coreSlices = std::min(coreSlices, bench::secondsOf([&] { coreLearn(core(), slicesCase()); }));
        pointsSlices = std::min(pointsSlices, bench::secondsOf([&] { coreLearn(core(), slicesCase(), &silent); }));
    }
    const int entries = window().list()->count();
    double scroll = 1e300;
    double listing = 1e300;
    int pages = 0;
    for (int round = 0; round < kRounds; ++round) {
        listing = std::min(listing, relist());
        scroll = std::min(scroll, scrollList(&pages));
    }

    std::printf("\nSummary (platform %s; fastest of %d interleaved rounds)\n",
                qPrintable(QGuiApplication::platformName()), kRounds);
    std::printf("  the corpus folder at order 2, limits %d, until the states limit: %d sources (the core %d)\n", kLimit,
                corpusSources, coreCorpusSources);
    std::printf("    window %.1f ms, core %.1f ms, core with progress points %.1f ms\n", windowCorpus * 1e3,
                coreCorpus * 1e3, pointsCorpus * 1e3);
    std::printf("    window / core %.3f (target at most %.1f): %s; window / core with points %.3f\n",
                windowCorpus / coreCorpus, kTarget, windowCorpus / coreCorpus <= kTarget ? "met" : "NOT MET",
                windowCorpus / pointsCorpus);
    std::printf("  the slices folder at order 1, learned whole: %d sources\n", slicesSources);
    std::printf("    window %.1f ms, core %.1f ms, core with progress points %.1f ms\n", windowSlices * 1e3,
                coreSlices * 1e3, pointsSlices * 1e3);
    std::printf("    window / core %.3f (target at most %.1f): %s; window / core with points %.3f\n",
                windowSlices / coreSlices, kTarget, windowSlices / coreSlices <= kTarget ? "met" : "NOT MET",
                windowSlices / pointsSlices);
    std::printf("    the window beyond the core, per source: %.1f us\n",
                (windowSlices - coreSlices) / std::max(slicesSources, 1) * 1e6);
    std::printf("  the corpus folder whole, without the limits, at order 3: %llu characters (the core %llu), %d entries\n",
                static_cast<unsigned long long>(windowWideTotal), static_cast<unsigned long long>(coreWideTotal),
                wideEntries);
    std::printf("    window %.1f ms, core %.1f ms; window / core %.3f (target at most %.1f): %s\n", windowWide * 1e3,
                coreWide * 1e3, windowWide / coreWide, kTarget, windowWide / coreWide <= kTarget ? "met" : "NOT MET");
    std::printf("    中止 in the first batch: idle again %.1f to %.1f ms after the press (target at most 50)\n",
                cancelFastest * 1e3, cancelSlowest * 1e3);
    std::printf("    its copies of 32000 characters in the window, with the progress dialog: %.1f ms (-1: no dialog);"
                " 中止 at the first progress point: idle again %.1f to %.1f ms after the press\n",
                copiesFastest * 1e3, copiesCancelFastest * 1e3, copiesCancelSlowest * 1e3);
    if (dictionary) {
        std::printf("  the corpus folder whole, morphemes at order 2: %llu units (the core %llu)\n",
                    static_cast<unsigned long long>(windowMorphemeTotal),
                    static_cast<unsigned long long>(coreMorphemeTotal));
        std::printf("    window %.1f ms, core %.1f ms; window / core %.3f (target at most %.1f): %s\n",
                    windowMorphemes * 1e3, coreMorphemes * 1e3, windowMorphemes / coreMorphemes, kTarget,
                    windowMorphemes / coreMorphemes <= kTarget ? "met" : "NOT MET");
        std::printf("    中止 in the first batch: idle again %.1f to %.1f ms after the press (target at most 50)\n",
                    morphemeCancelFastest * 1e3, morphemeCancelSlowest * 1e3);
    } else {
        std::printf("  morphemes skipped: MeCab's dictionary (%s) is missing\n", kMorphemeDictionaryPackage);
    }
    std::printf("  the source list of %d entries: added at once and shown %.1f ms; scrolled to its end, %d pages,"
                " %.1f ms (%.2f ms a page)\n",
                entries, listing * 1e3, pages, scroll * 1e3, scroll / std::max(pages, 1) * 1e3);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        std::fprintf(stderr, "warning: platform %s, not xcb: the X traffic is not measured (run bench/window-bench.sh)\n",
                     qPrintable(QGuiApplication::platformName()));
    if (!prepare())
        return 2;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printSummary();
    gWindow.reset();
    return 0;
}
