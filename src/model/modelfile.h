#pragma once

#include "common/modelfilekind.h"
#include "common/progressreporter.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QtGlobal>

class ModelStore;
class QIODevice;

// The model file (.tbm): everything learned, to go on exactly as if its
// sources had just been learned. The format is described in
// doc/model-file.md; this is its one reader and its one writer.

// What the model file keeps beside the model itself.
struct ModelFileSources {
    // The source list's entries as shown, two for every source.
    QStringList entries;
};

// Why a model file was refused. Every fault is found before the model in
// memory is touched.
struct ModelFileFault {
    enum class Kind {
        None,
        OpenFailed,     // the file could not be read; `detail` is the system's reason
        NotOurs,        // no model file of this program
        NewerVersion,   // a later format; `value` is its version
        CutShort,       // the file ends before its content does
        BadCrc,         // the CRC-32 at its end does not match its content
        BadOrder,       // `value`: an order outside 1 to 8
        BadKindsLimit,  // `value`: a limit outside 10 to 32767
        BadStatesLimit,
        StateTwice,     // `value`: the state (1-based, in the file's list) whose key is there already
        KindTwice,      // `value`: the character (1-based) that is there already
        RowSum,         // `value`: the state whose count is not the sum of its row
        CountTooLarge,  // `value`: a count above 32767
        IndexOutside,   // `value`: a state or column outside the lists or the limits
        LengthPastEnd,  // `value`: a length that passes the end of the file
        Malformed,      // any other break of the format; `detail` says which
        NoSource,       // a model of no source: nothing was learned into it
        OutOfMemory,    // the model does not fit
        Cancelled,      // the user stopped the opening
        OtherKind,      // `value`: the file is of the other kind of model (kModelFileKindWide: the magic of kinded files)
        UnknownKind,    // `value`: a kind of model this program does not know
    };
    Kind kind = Kind::None;
    qint64 value = 0;
    QString detail;

    // The fault as the user is told it, one line; `translate`, when given,
    // gives each message of Messages in the user's language.
    QString text(QString (*translate)(const QString &) = nullptr) const;
};

// The first bytes of every model file.
extern const QByteArrayView kModelFileMagic;
// The format version this program writes and the newest it reads.
constexpr quint32 kModelFileVersion = 1;

// The model file of `model`, with `sources`. Reports progress for a large
// model; returns an empty array when the user stopped it.
QByteArray encodeModelFile(const ModelStore &model, const ModelFileSources &sources,
                           ProgressReporter *progress = nullptr);

// Writes the model file of `model` to `path` through the safe replace of
// text files: a failed save leaves an existing file as it was, and a file
// in a folder that takes no new file is never written in place. False when
// it could not be written (`*error` then says why) or the user stopped it
// (`*error` empty).
bool saveModelFile(const QString &path, const ModelStore &model, const ModelFileSources &sources,
                   QString *error = nullptr, ProgressReporter *progress = nullptr);

// Reads a model file from `bytes`, trusting nothing in it. On success the
// model that it holds replaces `*model` (order, limits, lists, counts,
// gTotal, gReadCount, gClipRead), `*sources` receives what it keeps beside,
// and the fault is None. Otherwise neither is changed and the fault says
// why. Never takes memory out of proportion to the size of `bytes`; the
// new model is made under the allocation limit of `*model`.
ModelFileFault readModelFile(QByteArrayView bytes, ModelStore *model, ModelFileSources *sources,
                             ProgressReporter *progress = nullptr);

// Reads a model file from `device`, open for reading, as above: the header
// first, then no more than its lengths ask for and the device holds. A
// device of known size (a file) is never read past its end, and a length
// that passes it is refused before anything is read for it; a stream
// (standard input, a pipe) is read in pieces as its bytes come, so that
// memory grows only with what arrived. A byte after the content is read
// to tell that there is one, no more. OpenFailed when a read fails;
// OutOfMemory when the bytes do not fit.
ModelFileFault readModelFile(QIODevice &device, ModelStore *model, ModelFileSources *sources,
                             ProgressReporter *progress = nullptr);

// Reads the model file at `path` as above; OpenFailed when it cannot be read.
ModelFileFault openModelFile(const QString &path, ModelStore *model, ModelFileSources *sources,
                             ProgressReporter *progress = nullptr);

// True when the file at `path` begins as a model file of either kind does:
// what is given to learn is then opened as a model instead.
bool looksLikeModelFile(const QString &path);
