#pragma once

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

// What learning reports while it runs. The window shows the progress dialog
// on started() and serves its events in processEvents(); the cancel button
// sets the model's gCancel, which learning tests before every line.
class LearnProgress {
public:
    virtual ~LearnProgress() = default;
    // The file is open and learning begins.
    virtual void started() {}
    // At a progress point: the part of the file read, in percent (may pass
    // 100 when the file grows while it is read).
    virtual void setPercent(int percent) { Q_UNUSED(percent); }
    // Right after setPercent(): let the user interface run.
    virtual void processEvents() {}
};

struct LearnResult {
    enum class Outcome {
        Completed,     // read to its end and flushed
        Cancelled,     // stopped by the user before a line; flushed
        EndOfFile,     // a read found the end unexpectedly; not flushed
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

// Learns the file at `path` into `model`, line by line: every character of
// every line, a line feed for every line end (CR LF, CR or LF; the last line
// needs none), and after the last line N - 1 further line feeds, which lead
// back to the start state. Every source starts in the start state.
//
// On every outcome but OpenFailed and Failed, gReadCount grows by 1 and the
// result carries the list entries (" N. path", or " N. <ｸﾘｯﾌﾟﾎﾞｰﾄﾞから>"
// when gClipRead was set, which is then cleared, and "　....." with the
// preview). On Failed, what was learned stays in the model and the source is
// not numbered. Progress is reported after a line when the read position in
// 128-byte blocks, divided by 5, leaves 1.
LearnResult LearnSource(ModelStore &model, const QString &path, LearnProgress *progress = nullptr,
                        SourceEncoding encoding = SourceEncoding::Auto);

// The same for a source that is already open for reading, a file or a
// sequential device such as standard input, listed as `name`; closes it.
LearnResult LearnSource(ModelStore &model, QIODevice &source, const QString &name, LearnProgress *progress = nullptr,
                        SourceEncoding encoding = SourceEncoding::Auto);

// The list entries for source number `number`.
QString sourceFirstEntry(int number, const QString &path, bool fromClipboard);
QString sourceSecondEntry(const QString &preview);

// The percentage shown at a progress point: the 128-byte block number times
// 12800 divided by the file length, in whole numbers.
int learnPercent(qint64 position, qint64 length);
