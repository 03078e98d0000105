// Reading collections: every member's bytes of the shared corpus archive
// (aozora-pd.tar.xz, 5,870 works; $TOBELU_COLLECTION_ARCHIVE, by default
// ../shared/corpora/aozora-pd.tar.xz beside the source tree) through Collection, beside
// `xz -dc > /dev/null` of it and beside libarchive alone reading its data
// blocks; and every file's bytes of the same works extracted to a folder
// (made once in $TOBELU_COLLECTION_FOLDER, by default
// /tmp/tobelu-bench-aozora, with tar) beside the same bytes read as one
// file (made beside it) and beside its files read one by one with nothing
// told. Reading only: learning comes later; these are the
// floors the learning of a collection is measured against.

#include "benchsupport.h"
#include "sharedcorpus.h"

#include "sources/collection.h"
#include "sources/folderwalk.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr qint64 kMemberBound = qint64(1) << 30;
constexpr qint64 kBlockBytes = 256 * 1024; // what a reader of sources asks for at a time
constexpr int kSummaryRounds = 3;

const QString &archivePath()
{
    return bench::sharedArchivePath();
}

const QString &folderPath()
{
    return bench::sharedFolderPath();
}

QString oneFilePath()
{
    return folderPath() + QStringLiteral(".txt");
}

// Reads `device` to its end a block at a time; its byte count.
qint64 drain(QIODevice &device)
{
    static std::vector<char> block(kBlockBytes);
    qint64 total = 0;
    for (qint64 n; (n = device.read(block.data(), kBlockBytes)) > 0;)
        total += n;
    return total;
}

// Every source's bytes of the collection at `path`; their count, and the
// sources in `*sources`.
qint64 readCollection(const QString &path, int *sources = nullptr)
{
    Collection collection(path, kMemberBound);
    qint64 total = 0;
    int count = 0;
    while (collection.next()) {
        if (QIODevice *device = collection.device()) {
            total += drain(*device);
            ++count;
        }
    }
    if (sources)
        *sources = count;
    return total;
}

qint64 readLibarchiveAlone()
{
    archive *a = archive_read_new();
    archive_read_support_filter_xz(a);
    archive_read_support_format_tar(a);
    qint64 total = 0;
    if (archive_read_open_filename(a, QFile::encodeName(archivePath()).constData(), kBlockBytes) == ARCHIVE_OK) {
        archive_entry *entry;
        while (archive_read_next_header(a, &entry) == ARCHIVE_OK) {
            const void *block;
            size_t length;
            la_int64_t offset;
            while (archive_read_data_block(a, &block, &length, &offset) == ARCHIVE_OK)
                total += qint64(length);
        }
    }
    archive_read_free(a);
    return total;
}

bool xzAlone()
{
    QProcess xz;
    xz.setStandardOutputFile(QProcess::nullDevice());
    xz.start(QStringLiteral("xz"), {QStringLiteral("-dc"), archivePath()});
    return xz.waitForFinished(-1) && xz.exitStatus() == QProcess::NormalExit && xz.exitCode() == 0;
}

// The folder's files read one by one as plain files, nothing told.
qint64 readFilesAlone()
{
    qint64 total = 0;
    for (const WalkedFile &walked : walkFolder(folderPath())) {
        QFile file(walked.path);
        if (file.open(QIODevice::ReadOnly))
            total += drain(file);
    }
    return total;
}

qint64 readOneFile()
{
    QFile file(oneFilePath());
    return file.open(QIODevice::ReadOnly) ? drain(file) : -1;
}

// Extracts the archive into the folder and writes the one file, when they
// are not there yet.
bool prepare()
{
    if (!QFileInfo::exists(archivePath())) {
        std::fprintf(stderr,
                     "bench_collection: the corpus archive %s is missing (set TOBELU_COLLECTION_ARCHIVE; see "
                     "../shared/corpora/README.md)\n",
                     qPrintable(archivePath()));
        return false;
    }
    if (!bench::extractSharedCorpus("bench_collection"))
        return false;
    if (!QFileInfo::exists(oneFilePath())) {
        QFile out(oneFilePath());
        if (!out.open(QIODevice::WriteOnly))
            return false;
        for (const WalkedFile &file : walkFolder(folderPath())) {
            QFile in(file.path);
            if (!in.open(QIODevice::ReadOnly) || out.write(in.readAll()) < 0)
                return false;
        }
    }
    return true;
}

void BM_ArchiveCollection(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(readCollection(archivePath()));
}
BENCHMARK(BM_ArchiveCollection)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_LibarchiveAlone(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(readLibarchiveAlone());
}
BENCHMARK(BM_LibarchiveAlone)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_XzAlone(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(xzAlone());
}
BENCHMARK(BM_XzAlone)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_FolderCollection(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(readCollection(folderPath()));
}
BENCHMARK(BM_FolderCollection)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FilesAlone(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(readFilesAlone());
}
BENCHMARK(BM_FilesAlone)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_OneFile(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(readOneFile());
}
BENCHMARK(BM_OneFile)->Unit(benchmark::kMillisecond)->Iterations(3);

void printSummary()
{
    int archiveSources = 0;
    int folderSources = 0;
    const qint64 archiveBytes = readCollection(archivePath(), &archiveSources);
    const qint64 folderBytes = readCollection(folderPath(), &folderSources);
    std::printf("\nThe archive: %d sources, %lld bytes; the folder: %d sources, %lld bytes; the one file: %lld bytes\n",
                archiveSources, archiveBytes, folderSources, folderBytes, readOneFile());
    double archive = 1e9, alone = 1e9, xz = 1e9, folder = 1e9, files = 1e9, one = 1e9;
    for (int round = 0; round < kSummaryRounds; ++round) {
        archive = std::min(archive, bench::secondsOf([] { readCollection(archivePath()); }));
        alone = std::min(alone, bench::secondsOf([] { readLibarchiveAlone(); }));
        xz = std::min(xz, bench::secondsOf([] { xzAlone(); }));
        folder = std::min(folder, bench::secondsOf([] { readCollection(folderPath()); }));
        files = std::min(files, bench::secondsOf([] { readFilesAlone(); }));
        one = std::min(one, bench::secondsOf([] { readOneFile(); }));
    }
    std::printf("\nFastest of %d interleaved rounds:\n", kSummaryRounds);
    std::printf("  Collection over the tar.xz, every member read:  %9.1f ms\n", archive * 1e3);
    std::printf("  libarchive alone, every data block:             %9.1f ms\n", alone * 1e3);
    std::printf("  xz -dc > /dev/null:                             %9.1f ms\n", xz * 1e3);
    std::printf("  Collection over the folder, every file read:    %9.1f ms\n", folder * 1e3);
    std::printf("  the folder's files read plainly, one by one:    %9.1f ms\n", files * 1e3);
    std::printf("  the same bytes as one file:                     %9.1f ms\n", one * 1e3);
    std::printf("\nRatios (reading only; the targets concern learning):\n");
    std::printf("  the archive read / xz -dc:                      %.3f\n", archive / xz);
    std::printf("  the archive read / libarchive alone:            %.3f\n", archive / alone);
    std::printf("  the folder read / one file:                     %.3f\n", folder / one);
    std::printf("  the folder read / its files read plainly:       %.3f\n", folder / files);
    std::printf("  the folder read, per file beyond one file:      %.1f us\n", (folder - one) / folderSources * 1e6);
}

} // namespace

int main(int argc, char **argv)
{
    const bool noSummary = bench::takeFlag(argc, argv, "--no-summary");
    const bool summaryOnly = bench::takeFlag(argc, argv, "--summary-only");
    const bool listing = bench::listingOnly(argc, argv);
    if (!listing && !prepare())
        return 1;
    benchmark::Initialize(&argc, argv);
    if (!summaryOnly)
        benchmark::RunSpecifiedBenchmarks();
    if (!noSummary && !listing)
        printSummary();
    benchmark::Shutdown();
    return 0;
}
