#pragma once

// Helpers shared by the engine benchmarks: the corpus, its lines decoded the
// way learning decodes them, a dense count table as the plain store of the
// counts, the resident memory, and timing.

#include "common/codepage.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <utility>

#ifndef TOBELU_BENCH_CORPUS_DEFAULT
#define TOBELU_BENCH_CORPUS_DEFAULT "bench/corpus/ja-1mb.txt"
#endif

namespace bench {

// The corpus: $TOBELU_CORPUS, or bench/corpus/ja-1mb.txt of the source tree.
inline QString corpusPath()
{
    const char *env = std::getenv("TOBELU_CORPUS");
    return QString::fromLocal8Bit(env && *env ? env : TOBELU_BENCH_CORPUS_DEFAULT);
}

// Ends the program with a clear message when the corpus is missing.
inline void requireCorpus()
{
    const QString path = corpusPath();
    const QFileInfo info(path);
    if (!info.isFile() || info.size() == 0) {
        std::fprintf(stderr,
                     "error: the benchmark corpus %s is missing or empty.\n"
                     "Make it with bench/make-corpus.sh, or point TOBELU_CORPUS at a text file in code page 932.\n",
                     qPrintable(path));
        std::exit(2);
    }
}

inline qint64 corpusBytes()
{
    return QFileInfo(corpusPath()).size();
}

// Reads the file and hands every line, decoded from code page 932 by
// `decode` (bytes, the text to append to), to `line` (which returns false
// to stop). Lines end at CR LF, CR or LF; the line end is not part of the
// line and the last line needs none: the same lines that learning reads.
// Returns false when the file cannot be read.
template <typename LineFn, typename DecodeFn>
bool forEachLine(const QString &path, LineFn &&line, DecodeFn &&decode)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray data = file.readAll();
    const char *p = data.constData();
    const qsizetype n = data.size();
    QString text;
    qsizetype i = 0;
    while (i < n) {
        qsizetype end = i;
        while (end < n && p[end] != '\r' && p[end] != '\n')
            ++end;
        text.clear();
        decode(QByteArrayView(p + i, end - i), text);
        if (!line(std::as_const(text)))
            return true;
        if (end < n)
            end += (p[end] == '\r' && end + 1 < n && p[end + 1] == '\n') ? 2 : 1;
        i = end;
    }
    return true;
}

// The same with the program's decoder.
template <typename LineFn>
bool forEachLine(const QString &path, LineFn &&line)
{
    return forEachLine(path, std::forward<LineFn>(line),
                       [](QByteArrayView bytes, QString &text) { Cp932::decodeAppend(bytes, text, true); });
}

// A dense table of 16-bit counts, (rows) x (columns) cells, zero-filled
// lazily by the system: a page is taken only when it is first written.
class DenseCounts {
public:
    DenseCounts(int maxRow, int maxColumn)
        : columns_(std::size_t(maxColumn) + 1)
        , rows_(std::size_t(maxRow) + 1)
        , cells_(static_cast<std::int16_t *>(std::calloc(rows_ * columns_, sizeof(std::int16_t))))
        , rowTotals_(static_cast<std::int16_t *>(std::calloc(rows_, sizeof(std::int16_t))))
    {
        if (!cells_ || !rowTotals_) {
            std::fprintf(stderr, "error: cannot allocate a dense table of %zu x %zu cells\n", rows_, columns_);
            std::exit(3);
        }
    }
    ~DenseCounts()
    {
        std::free(cells_);
        std::free(rowTotals_);
    }
    DenseCounts(const DenseCounts &) = delete;
    DenseCounts &operator=(const DenseCounts &) = delete;

    std::int16_t &cell(int s, int c) { return cells_[std::size_t(s) * columns_ + std::size_t(c)]; }
    std::int16_t cell(int s, int c) const { return cells_[std::size_t(s) * columns_ + std::size_t(c)]; }
    std::int16_t &rowTotal(int s) { return rowTotals_[s]; }
    std::int16_t rowTotal(int s) const { return rowTotals_[s]; }
    std::size_t rows() const { return rows_; }
    std::size_t columns() const { return columns_; }

private:
    std::size_t columns_;
    std::size_t rows_;
    std::int16_t *cells_;
    std::int16_t *rowTotals_;
};

// VmRSS of this process in KiB, from /proc/self/status; -1 when unknown.
inline long residentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return -1;
}

// The peak resident memory of this process (VmHWM) in KiB, since it began
// or since the peak was last reset; -1 when unknown.
inline long peakKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return -1;
}

// Seconds taken by one call of `work`.
template <typename Work>
double secondsOf(Work &&work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Removes `flag` from the command line; true when it was there.
inline bool takeFlag(int &argc, char **argv, const char *flag)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], flag) == 0) {
            std::copy(argv + i + 1, argv + argc, argv + i);
            --argc;
            return true;
        }
    }
    return false;
}

// True when the command line only asks for the list of benchmarks.
inline bool listingOnly(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--benchmark_list_tests" || arg == "--benchmark_list_tests=true")
            return true;
    }
    return false;
}

inline const char *verdict(bool met)
{
    return met ? "met" : "MISSED";
}

} // namespace bench
