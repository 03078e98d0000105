#pragma once

#include "common/progressreporter.h"
#include "sources/sourceencoding.h"

#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

class ModelStore;
class QIODevice;

// What is taken out of a source's text before it is learned.
enum class SourceFilter {
    None,
    AozoraNotation, // the notation of Aozora Bunko's files (see AozoraFilter)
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
    // The encoding the file was read in: never Auto or Utf16. A source
    // judged while its bytes so far are all below 0x80 is Cp932.
    SourceEncoding encoding = SourceEncoding::Cp932;
    // Whether a character learned or read was NUL (U+0000).
    bool heldNul = false;
    // How many bytes could not be read (they became U+FFFD).
    qint64 replacedBytes = 0;
    // With SourceFilter::AozoraNotation: the characters read (a line end
    // counting one), how many of them the notation took out, and whether
    // it took most of them (AozoraFilter::tookMost()).
    qint64 notationRead = 0;
    qint64 notationTakenOut = 0;
    bool notationTookMost = false;

    // Whether the source was numbered and gets its two list entries.
    bool recorded() const { return outcome != Outcome::OpenFailed && outcome != Outcome::Failed; }
};

// Learns the source read from `device` into `model`, line by line: every
// character of every line, a line feed for every line end (CR LF, CR or LF;
// the last line needs none, and bytes after the last line end that give no
// character, such as an escape sequence alone, are no line), and after the last line N - 1 further line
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
//
// The encoding: with Auto, a byte-order mark (UTF-8, UTF-16 in either byte
// order) names it and is not learned; without one, the bytes are learned
// as they come while they are below 0x80, and the encoding is judged
// (EncodingJudge) from the first byte that is not, or from the first escape
// byte, on until the bytes decide, at most 16 MB; a NUL byte within the
// first 1 KB has the source judged from its start, where it may be UTF-16.
// A device that can seek is read on for that and set back; from a
// sequential one the bytes judged are kept.
// With `filter`, the text is learned without what the filter takes out, as
// it streams in; gTotal and the preview count what is learned.
LearnResult LearnSource(ModelStore &model, QIODevice &device, const QString &path,
                        ProgressReporter *progress = nullptr, SourceEncoding encoding = SourceEncoding::Auto,
                        SourceFilter filter = SourceFilter::None);

// Reads the source from `device` as LearnSource does (the same encoding,
// the same filter, the same line ends as line feeds, a line feed after the
// last line) and appends its characters to `text` instead of learning
// them; the result says what LearnSource says of it, but it is not
// numbered and has no list entries (the preview is there). The outcome is
// Completed, EndOfFile, Failed (what was read before a failure stays in
// `text`) or, with `progress`, which hears of it as of learning, Cancelled
// (the lines before the cancel stay). Memory that runs out throws
// std::bad_alloc.
LearnResult DecodeSource(QIODevice &device, QString *text, SourceEncoding encoding = SourceEncoding::Auto,
                         SourceFilter filter = SourceFilter::None, ProgressReporter *progress = nullptr);

// Opens the file at `path` and learns it as the device form does; OpenFailed
// when it cannot be opened, with nothing changed.
LearnResult LearnSource(ModelStore &model, const QString &path, ProgressReporter *progress = nullptr,
                        SourceEncoding encoding = SourceEncoding::Auto, SourceFilter filter = SourceFilter::None);

// Whether a source whose bytes are `bytes`, all of them, gives no character
// when it is learned in `encoding`: no bytes, a byte-order mark that is not
// learned, escape sequences of ISO-2022-JP and nothing else.
bool sourceHoldsNoCharacter(QByteArrayView bytes, SourceEncoding encoding);

// The list entries for source number `number`.
QString sourceFirstEntry(int number, const QString &path, bool fromClipboard);
QString sourceSecondEntry(const QString &preview);

// The percentage shown at a progress point: the 128-byte block number times
// 12800 divided by the file length, in whole numbers.
int learnPercent(qint64 position, qint64 length);
