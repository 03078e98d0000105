#pragma once

#include "common/progressreporter.h"

#include <QString>
#include <QtGlobal>

class ModelStore;
class QIODevice;

// How the bytes of a source file become characters.
enum class SourceEncoding {
    Auto,   // UTF-8 when the file starts with its byte-order mark, or when its
            // first 16 MB are well-formed UTF-8 and hold non-ASCII bytes; code
            // page 932 otherwise
    Cp932,
    Utf8,
};

struct LearnResult {
    enum class Outcome {
        Completed,     // read to its end and flushed
        Cancelled,     // stopped by the user before a line; flushed
        EndOfFile,     // a read found the end although the test before it said otherwise; not flushed
        LimitOverrun,  // a state or kind beyond the limits; not flushed
        CountLimit,    // a count reached 32767; not flushed
        OpenFailed,    // nothing changed
        Failed,        // out of memory or a read error; see `failure`
    };

    Outcome outcome = Outcome::Completed;
    // The first lines of the source run together, at most 100 characters
    // (the list shows 80 of them).
    QString preview;
    // The two entries of the source list, when the source was recorded.
    QString firstEntry;
    QString secondEntry;
    // For Failed: what went wrong.
    QString failure;
    // The encoding the file was read in.
    SourceEncoding encoding = SourceEncoding::Cp932;

    // Whether the source was numbered and gets its two list entries.
    bool recorded() const { return outcome != Outcome::OpenFailed && outcome != Outcome::Failed; }
};

// Learns the source read from `device` into `model`, line by line: every
// character of every line, a line feed for every line end (CR LF, CR or LF;
// the last line needs none), and after the last line N - 1 further line
// feeds, which lead back to the start state. Every source starts in the
// start state. `device` must be open for reading: a file or a sequential
// device such as standard input. It is read from where it stands to its end
// and closed. `path` names the source in its list entry.
//
// On every outcome but OpenFailed and Failed, gReadCount grows by 1 and the
// result carries the list entries (" N. path", or " N. <ｸﾘｯﾌﾟﾎﾞｰﾄﾞから>"
// when gClipRead was set, which is then cleared, and "　....." with the
// preview). A read that fails gives Failed, with the device's error text;
// a read that finds no more bytes although atEnd() said there were gives
// EndOfFile. On Failed, what was learned stays in the model and the source
// is not numbered. Progress is reported after a line when the read position
// in 128-byte blocks, divided by 5, leaves 1. The characters counted (line
// ends as line feeds, the closing line feeds not included) are kept as the
// model's next source in keptText(); a Failed source keeps none.
LearnResult LearnSource(ModelStore &model, QIODevice &device, const QString &path,
                        ProgressReporter *progress = nullptr, SourceEncoding encoding = SourceEncoding::Auto);

// Opens the file at `path` and learns it as the device form does; OpenFailed
// when it cannot be opened, with nothing changed.
LearnResult LearnSource(ModelStore &model, const QString &path, ProgressReporter *progress = nullptr,
                        SourceEncoding encoding = SourceEncoding::Auto);

// The list entries for source number `number`.
QString sourceFirstEntry(int number, const QString &path, bool fromClipboard);
QString sourceSecondEntry(const QString &preview);

// The percentage shown at a progress point: the 128-byte block number times
// 12800 divided by the file length, in whole numbers.
int learnPercent(qint64 position, qint64 length);
