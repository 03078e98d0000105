#pragma once

#include "model/modelfile.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <memory>

class QIODevice;
class WideModel;

// The model file of the wide model: the same magic as the store's model
// file, version 2 and the kind field 2 after it, then its lists packed (the
// layout is in doc/model-file.md). Each reader refuses the other's files
// with one message naming the kind (ModelFileFault::Kind::OtherKind).

// The file of `model`, with `sources` (the source list's entries).
QByteArray encodeWideModelFile(const WideModel &model, const ModelFileSources &sources);

// Writes it to `path` through the safe replace of text files, never in
// place. False, with `*error` saying why, when it could not be written.
bool saveWideModelFile(const QString &path, const WideModel &model, const ModelFileSources &sources,
                       QString *error = nullptr);

// Reads a wide model file from `bytes`, trusting nothing in it: on success
// `*model` is the model it holds, with `memoryBound` as its bound, and
// `*sources` what it keeps beside; otherwise neither is changed and the
// fault says why. Every allocation is bounded by `memoryBound` (beyond it:
// OutOfMemory) and by what the counts and the bytes allow.
ModelFileFault readWideModelFile(QByteArrayView bytes, qint64 memoryBound, std::unique_ptr<WideModel> *model,
                                 ModelFileSources *sources);

// The same from `device`, open for reading: the header first, then each
// part's length and what it asks for, never past what the device holds
// (a stream is read in pieces as its bytes come) nor past `memoryBound`.
ModelFileFault readWideModelFile(QIODevice &device, qint64 memoryBound, std::unique_ptr<WideModel> *model,
                                 ModelFileSources *sources);
