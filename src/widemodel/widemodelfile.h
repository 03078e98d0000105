#pragma once

#include "common/modelfilekind.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <memory>

class QIODevice;
class WideModel;

// The model file of the wide model: the magic of kinded model files, the
// kind 2 and the version 2 after it (a file of version 1, which keeps no
// characters learned, is read too), then its lists packed (the layout is in
// doc/model-file.md). Each reader refuses the other's files with one message
// naming the kind (OtherKind here, ModelFileFault::Kind::OtherKind there).

// What the file keeps beside the model: the source list's entries as shown.
struct WideModelFileSources {
    QStringList entries;
};

// Why a file was refused.
struct WideModelFileFault {
    enum class Kind {
        None,
        OpenFailed,    // the file could not be read; `detail` is the system's reason
        NotOurs,       // no model file of this program
        OtherKind,     // `value`: a model file of another kind of model (kModelFileKindLimited)
        UnknownKind,   // `value`: a kind of model this program does not know
        NewerVersion,  // `value`: a later format of the wide model's file
        CutShort,      // the file ends before its content does
        BadCrc,        // the CRC-32 at its end does not match its content
        BadOrder,      // `value`: an order outside 1 to 8
        IndexOutside,  // `value`: a kind outside the kinds list
        CountTooLarge, // `value`: a count above 2^32 - 1
        Malformed,     // any other break of the format; `detail` says which
        OutOfMemory,   // the model does not fit in the memory bound or in memory
    };
    Kind kind = Kind::None;
    qint64 value = 0;
    QString detail;

    // The fault as the user is told it, one line; `translate`, when given,
    // gives each message of Messages in the user's language.
    QString text(QString (*translate)(const QString &) = nullptr) const;
};

// The version of the wide model's file this program writes and the newest it reads.
constexpr quint32 kWideModelFileVersion = 2;

// The file of `model`, with `sources` (the source list's entries).
QByteArray encodeWideModelFile(const WideModel &model, const WideModelFileSources &sources);

// Writes it to `path` through the safe replace of text files, never in
// place. False, with `*error` saying why, when it could not be written.
bool saveWideModelFile(const QString &path, const WideModel &model, const WideModelFileSources &sources,
                       QString *error = nullptr);

// Reads a wide model file from `bytes`, trusting nothing in it: on success
// `*model` is the model it holds, with `memoryBound` as its bound, and
// `*sources` what it keeps beside; otherwise neither is changed and the
// fault says why. Every allocation is bounded by `memoryBound` (beyond it:
// OutOfMemory) and by what the counts and the bytes allow.
WideModelFileFault readWideModelFile(QByteArrayView bytes, qint64 memoryBound, std::unique_ptr<WideModel> *model,
                                 WideModelFileSources *sources);

// The same from `device`, open for reading: the header first, then each
// part's length and what it asks for, never past what the device holds
// (a stream is read in pieces as its bytes come) nor past `memoryBound`.
WideModelFileFault readWideModelFile(QIODevice &device, qint64 memoryBound, std::unique_ptr<WideModel> *model,
                                 WideModelFileSources *sources);
