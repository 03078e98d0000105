// tobelu-cli: learns text files or standard input into the model and writes
// generated text, the statistics or a state's successors, without a window.

#include "cli/arguments.h"
#include "cli/clitexts.h"
#include "cli/standardstreams.h"
#include "cli/usage.h"
#include "common/commandlinelanguage.h"
#include "common/messages.h"
#include "common/terminaltext.h"
#include "common/numbertext.h"
#include "common/version.h"
#include "generate/generator.h"
#include "generate/randomsource.h"
#include "generate/sentences.h"
#include "common/modelfilekind.h"
#include "copies/copycheck.h"
#include "copies/copyindex.h"
#include "copies/copyindexcache.h"
#include "sources/archivereader.h"
#include "sources/collection.h"
#include "sources/encodingjudge.h"
#include "model/modelfile.h"
#include "model/modelstore.h"
#include "learn/sourcereader.h"
#include "model/statelookup.h"
#include "morphemes/morphemedictionary.h"
#include "morphemes/morphemelearning.h"
#include "widemodel/widemodel.h"
#include "widemodel/widemodelfile.h"
#include "widemodel/widewalk.h"

#include <QCoreApplication>
#include <QFile>
#include <QTranslator>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <new>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

int usageError(const QString &text)
{
    printMessage(text);
    printMessage(CliTexts::text(CliTexts::kSeeHelp));
    return kExitUsage;
}

QString systemText(int error)
{
    return TerminalText::systemError(error);
}

QString withCause(const QString &message, const QString &cause)
{
    return CliTexts::text(CliTexts::kWithCause).arg(message, cause);
}

// A message of the core in the user's language; a failure text made of a
// message and a cause in brackets has its message part translated.
QString coreText(const QString &text)
{
    for (const QString &message : {Messages::kReadError, Messages::kOutOfMemory, Messages::kNoNewFileInFolder}) {
        const QString rest = text.mid(message.size());
        if (!text.startsWith(message))
            continue;
        if (rest.startsWith(QLatin1Char('(')) && rest.endsWith(QLatin1Char(')')))
            return withCause(CliTexts::shared(message), rest.mid(1).chopped(1));
        return CliTexts::shared(message) + rest;
    }
    return text;
}

// A line of the walk's failure report in the user's language: its message,
// or its label, translated.
QString failureLine(const QString &line)
{
    for (const QString &message : {Messages::kGenerateFailed1, Messages::kGenerateFailed2}) {
        if (line == message)
            return CliTexts::shared(message);
    }
    for (const QString &label : {Messages::kErrorMessageLabel, Messages::kErrorCharLabel, Messages::kErrorStateLabel}) {
        if (line.startsWith(label)) {
            const QString rest = line.mid(label.size());
            return CliTexts::shared(label) + (rest == Messages::kSubscriptOutOfRange ? CliTexts::shared(rest) : rest);
        }
    }
    return line;
}

// The line after a limit overrun's message that names the limit reached
// and the option that raises it; empty when neither list went past its limit.
QString limitReachedLine(const ModelStore &model)
{
    constexpr int kMost = ModelStore::kLimitHighest;
    if (model.stateCount() > model.gStatueMax) {
        return model.gStatueMax < kMost ? CliTexts::text(CliTexts::kStatesLimitReached).arg(model.gStatueMax).arg(kMost)
                                        : CliTexts::text(CliTexts::kStatesLimitAtMost).arg(kMost);
    }
    if (model.kindCount() > model.gStringMax) {
        return model.gStringMax < kMost ? CliTexts::text(CliTexts::kKindsLimitReached).arg(model.gStringMax).arg(kMost)
                                        : CliTexts::text(CliTexts::kKindsLimitAtMost).arg(kMost);
    }
    return QString();
}

// The limit that the settings dialog's rule makes of `text`, with the
// dialog's message when the rule had to clamp it.
std::int16_t clampedLimit(const QString &text, Messages::Limit limit)
{
    const LimitReading r = readLimit(text, ModelStore::kLimitLowest, ModelStore::kLimitHighest);
    if (r.clamp != LimitReading::Clamp::None)
        printMessage(Messages::limitClamped(limit, r, CliTexts::shared));
    return std::int16_t(r.value);
}

// Why a source could not be opened, from its errno, as a message says it.
QString openFailureCause(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return CliTexts::text(CliTexts::kMissing);
    case EISDIR:
        return CliTexts::text(CliTexts::kFolder);
    case EACCES:
    case EPERM:
        return CliTexts::text(CliTexts::kDenied);
    default:
        return systemText(error);
    }
}

// The descriptor to read the source `path` from: standard input for "-",
// otherwise the file, opened for reading. On failure reports it under
// `name` with its cause and returns -1. A folder is a failure too, unless
// `folder` is given: then a folder named (not standard input) sets it,
// unreported, and gives -1.
int openSource(const QByteArray &path, const QString &name, bool *folder = nullptr)
{
    const bool standardInput = path == CliTexts::kStandardInputName.toLatin1();
    int fd = -1;
    int error = ENOENT;
    if (standardInput && standardDescriptorWasClosed(STDIN_FILENO)) {
        error = EBADF;
    } else if (standardInput) {
        fd = STDIN_FILENO;
    } else if (!path.isEmpty()) {
        fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
        error = errno;
    }
    struct stat info = {};
    if (fd >= 0 && ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        if (!standardInput)
            ::close(fd);
        if (folder && !standardInput) {
            *folder = true;
            return -1;
        }
        error = EISDIR;
    } else if (fd >= 0) {
        return fd;
    }
    printMessage(name + QStringLiteral(": ") + withCause(CliTexts::shared(Messages::kOpenFailed), openFailureCause(error)));
    return -1;
}

// Whether `source` ends before its first character: it has no byte, or
// only the byte-order mark that an editor writes into an "empty" file, when
// that mark is not learned in `encoding` (in code page 932 the bytes of
// UTF-8's mark are characters), or only escape sequences of ISO-2022-JP
// (sourceHoldsNoCharacter). Reads no further than its first 64 bytes,
// which stay to be read.
bool holdsNoCharacter(QIODevice &source, SourceEncoding encoding)
{
    // A member of an archive is in memory, and never fails to read.
    const auto *file = qobject_cast<const QFileDevice *>(&source);
    const auto failed = [file] { return file && file->error() != QFileDevice::NoError; };
    constexpr qint64 kLook = 64;
    QByteArray head = source.peek(kLook);
    // A pipe may give less than asked: look again until the bytes stop
    // coming (the end) or there are enough.
    for (QByteArray more; head.size() < kLook && !failed(); head = more) {
        more = source.peek(kLook);
        if (more.size() == head.size())
            break;
    }
    if (failed())
        return false;  // learning reports the read error
    return head.size() < kLook && sourceHoldsNoCharacter(head, encoding);
}

// Thrown when memory ran out and the user was told: the run ends with
// status 1.
struct MemoryReported {};

// The sources of a run of the model without the limits, read and decoded
// to be learned together as one batch, with what the source list and the
// messages need of each.
struct WideBatch {
    std::vector<QString> texts;
    QStringList files;    // as the list shows them
    QStringList names;    // quoted, as messages name them
    QStringList previews;
};

// How learning a source ended for the run.
enum class Learned {
    Yes,     // learned and listed
    No,      // not learned, or failed: the run's status is 1
    Stopped, // learned up to a limit, which stops a collection
};

// Learns the source read from `source` (open, at its start), listed as
// `file` and named `name` in messages, and reports what went wrong; with
// `wide`, reads it into that batch instead, to be learned later.
// Memory that runs out while it learns ends the run (MemoryReported).
Learned learnDevice(ModelStore &model, QIODevice &source, const QString &file, const QString &name,
                    const CliOptions &options, QStringList &entries, QStringList &names, WideBatch *wide)
{
    // A source without a single character teaches nothing: it is not
    // learned, so that an empty input never makes up text.
    if (holdsNoCharacter(source, options.encoding)) {
        printMessage(name + QStringLiteral(": ") + CliTexts::text(CliTexts::kEmptySource));
        return Learned::No;
    }
    const QString prefix = name + QStringLiteral(": ");
    LearnResult r;
    QString text;
    try {
        const SourceFilter filter = options.aozora ? SourceFilter::AozoraNotation : SourceFilter::None;
        r = wide ? DecodeSource(source, &text, options.encoding, filter)
                 : LearnSource(model, source, file, nullptr, options.encoding, filter);
    } catch (const std::bad_alloc &) {
        printMessage(prefix + CliTexts::shared(Messages::kOutOfMemory));
        throw MemoryReported();
    }
    if (r.outcome != LearnResult::Outcome::Failed && options.stats)
        printMessage(prefix + CliTexts::text(CliTexts::kEncodingRead).arg(sourceEncodingName(r.encoding)));
    if (r.outcome != LearnResult::Outcome::Failed && options.stats && options.aozora)
        printMessage(prefix + CliTexts::text(CliTexts::kNotationTakenOut).arg(r.notationTakenOut).arg(r.notationRead));
    if (r.heldNul && r.replacedBytes > 0)
        printMessage(prefix + CliTexts::text(CliTexts::kNulAndReplaced).arg(r.replacedBytes));
    else if (r.heldNul)
        printMessage(prefix + CliTexts::text(CliTexts::kNul));
    else if (r.replacedBytes > 0)
        printMessage(prefix + CliTexts::text(CliTexts::kReplaced).arg(r.replacedBytes));
    bool stopped = false;
    switch (r.outcome) {
    case LearnResult::Outcome::LimitOverrun: {
        printMessage(name + QStringLiteral(": ") + CliTexts::shared(Messages::kLimitOverrun));
        const QString reached = limitReachedLine(model);
        if (!reached.isEmpty())
            printMessage(reached);
        stopped = true;
        break;
    }
    case LearnResult::Outcome::CountLimit:
        printMessage(name + QStringLiteral(": ") + CliTexts::shared(Messages::kCountLimit).arg(ModelStore::kCountMax));
        stopped = true;
        break;
    case LearnResult::Outcome::Failed:
        printMessage(name + QStringLiteral(": ") + coreText(r.failure));
        break;
    default:
        break;
    }
    if (!r.recorded())
        return Learned::No;
    if (wide) {
        wide->texts.push_back(std::move(text));
        wide->files << file;
        wide->names << name;
        wide->previews << r.preview;
        return Learned::Yes;
    }
    entries << r.firstEntry << r.secondEntry;
    names << name;
    return stopped ? Learned::Stopped : Learned::Yes;
}

// The most bytes one member of an archive may hold: read whole into
// memory, it is refused past --memory-limit when given, else past a
// gibibyte or half of the machine's memory, whichever is less.
qint64 memberBound(const CliOptions &options)
{
    if (options.memoryLimit)
        return *options.memoryLimit;
    constexpr qint64 kGibibyte = qint64(1) << 30;
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || pageSize <= 0)
        return kGibibyte;
    return std::min(kGibibyte, qint64(pages) / 2 * pageSize);
}

// The line of a source of a folder or an archive that was skipped: its
// cause, with the system's or libarchive's words where they say more.
QString skippedText(const CollectionSource &source)
{
    const QString text = CliTexts::shared(sourceFaultText(source.fault));
    switch (source.fault) {
    case SourceFault::OpenFailed:
    case SourceFault::FolderOpenFailed: {
        // Why, as for a file named: the same causes in the same words.
        const QByteArray path = QFile::encodeName(source.entry);
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
        const int error = errno;
        if (fd >= 0) {
            ::close(fd);
            return source.detail.isEmpty() ? text : withCause(text, source.detail);
        }
        return withCause(text, openFailureCause(error));
    }
    case SourceFault::Damaged:
        return source.detail.isEmpty() ? text : withCause(text, source.detail);
    default:
        return text;
    }
}

// Learns every source of the folder or archive at `path` (named `name`)
// in turn, and reports each one skipped with its cause; false when one was
// skipped or failed, or when it held none. A limit reached stops it.
bool learnCollection(ModelStore &model, const QByteArray &path, const QString &name, bool folder,
                     const CliOptions &options, QStringList &entries, QStringList &names, WideBatch *wide)
{
    Collection collection(QFile::decodeName(path), memberBound(options));
    bool learnedAll = true;
    bool any = false;
    while (collection.next()) {
        any = true;
        const CollectionSource &source = collection.current();
        const QString sourceName = TerminalText::quotedName(QFile::encodeName(source.entry));
        QIODevice *device = collection.device();
        if (!device) {
            printMessage(sourceName + QStringLiteral(": ") + skippedText(source));
            learnedAll = false;
            continue;
        }
        const Learned learned = learnDevice(model, *device, source.entry, sourceName, options, entries, names, wide);
        if (learned == Learned::No)
            learnedAll = false;
        if (learned == Learned::Stopped)
            break;
    }
    if (!any) {
        printMessage(name + QStringLiteral(": ")
                     + CliTexts::text(folder ? CliTexts::kFolderHoldsNoFile : CliTexts::kArchiveHoldsNoFile));
        return false;
    }
    return learnedAll;
}

// Learns one source, or every source of a folder or an archive, and
// reports what went wrong; false when one failed. Memory that runs out
// while it learns ends the run (MemoryReported). `path` is the name as the
// system gave it, which need not be valid in the locale's encoding: a file
// is opened as it is, listed decoded and quoted in messages. With `wide`,
// the sources are read into that batch instead.
bool learn(ModelStore &model, const QByteArray &path, const CliOptions &options, QStringList &entries,
           QStringList &names, WideBatch *wide)
{
    const QString file = QFile::decodeName(path);
    const QString name = TerminalText::quotedName(path);
    bool folder = false;
    const int fd = openSource(path, name, &folder);
    if (folder)
        return learnCollection(model, path, name, true, options, entries, names, wide);
    if (fd < 0)
        return false;
    const bool standardInput = file == CliTexts::kStandardInputName;
    QFile source;
    source.open(fd, QIODevice::ReadOnly, standardInput ? QFileDevice::DontCloseHandle : QFileDevice::AutoCloseHandle);
    // A file named that is an archive, known by its contents, is learned
    // member by member; one compressed without an archive inside is
    // refused. Standard input, a pipe and a file of no size (such as those
    // of /proc) are read as they are.
    struct stat info = {};
    if (!standardInput && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
        ArchiveReader::Kind kind = ArchiveReader::Kind::NotArchive;
        if (ArchiveReader::open(source, &kind) || kind != ArchiveReader::Kind::NotArchive) {
            source.close();
            return learnCollection(model, path, name, false, options, entries, names, wide);
        }
    }
    return learnDevice(model, source, file, name, options, entries, names, wide) != Learned::No;
}

// The names of the sources of a model file's entries, as messages quote
// them: the first entry of a source is " N. " and its name.
QStringList namesOfEntries(const QStringList &entries)
{
    QStringList names;
    for (qsizetype i = 0; i < entries.size(); i += 2) {
        const QString &first = entries.at(i);
        const qsizetype dot = first.indexOf(QStringLiteral(". "));
        names << TerminalText::quotedName(QFile::encodeName(dot < 0 ? first : first.mid(dot + 2)));
    }
    return names;
}

// Opens the model file `path` ("-": standard input) into `file`, named
// `*name` in messages; false, reported, when it cannot.
bool openModelFile(const QString &path, QFile &file, QString *name)
{
    const QByteArray bytesOfPath = QFile::encodeName(path);
    *name = TerminalText::quotedName(bytesOfPath);
    const int fd = openSource(bytesOfPath, *name);
    if (fd < 0)
        return false;
    file.open(fd, QIODevice::ReadOnly,
              path == CliTexts::kStandardInputName ? QFileDevice::DontCloseHandle : QFileDevice::AutoCloseHandle);
    return true;
}

// Whether the model file open in `file` says it is of the model without
// the limits: its first bytes, peeked (a pipe's as they come), so that
// either reader reads it from its start.
bool isWideModelFile(QFile &file)
{
    const qint64 look = kindedModelMagic().size() + 4;
    QByteArray head = file.peek(look);
    for (QByteArray more; head.size() < look; head = more) {
        more = file.peek(look);
        if (more.size() == head.size())
            break;
    }
    return head.startsWith(kindedModelMagic()) && head.size() == look && modelFileKind(head) == kModelFileKindWide;
}

// Reports what went wrong in reading the model file named `name`, as
// `fault` says; true when nothing did.
template <typename Fault>
bool modelFileRead(const Fault &fault, const QString &name)
{
    if (fault.kind == Fault::Kind::OpenFailed) {
        printMessage(name + QStringLiteral(": ") + withCause(CliTexts::shared(Messages::kReadError), fault.detail));
        return false;
    }
    if (fault.kind != Fault::Kind::None) {
        printMessage(name + QStringLiteral(": ") + fault.text(CliTexts::shared));
        return false;
    }
    return true;
}

// Writes a model file to `path` by `saveFile(QString *error)`, or its bytes,
// `encode()`, to standard output for "-" (whose failure the end of the run
// reports); reports what went wrong and returns false when it cannot.
template <typename Encode, typename SaveFile>
bool modelFileSaved(const QString &path, OutputStream &out, Encode encode, SaveFile saveFile)
{
    QString error;
    if (path == CliTexts::kStandardInputName) {
        try {
            out.writeBytes(encode());
            out.flush();
            return true;
        } catch (const std::bad_alloc &) {
            error = CliTexts::shared(Messages::kOutOfMemory);
        }
    } else if (saveFile(&error)) {
        return true;
    }
    printMessage(TerminalText::quotedName(QFile::encodeName(path)) + QStringLiteral(": ")
                 + withCause(CliTexts::shared(Messages::kModelSaveFailed), coreText(error)));
    return false;
}

// Reads the model file open in `file` (named `name`) into `model`, with
// the source list's entries and the names of its sources as messages quote
// them; reports what went wrong and returns false when it cannot.
bool loadModel(ModelStore &model, QFile &file, const QString &name, QStringList &entries, QStringList &names)
{
    ModelFileSources sources;
    if (!modelFileRead(readModelFile(file, &model, &sources), name))
        return false;
    entries = sources.entries;
    names = namesOfEntries(entries);
    return true;
}

// Saves the model to `path`, or to standard output for "-".
bool saveModel(const ModelStore &model, const QString &path, const QStringList &entries, OutputStream &out)
{
    const ModelFileSources sources{entries};
    return modelFileSaved(
        path, out, [&] { return encodeModelFile(model, sources); },
        [&](QString *error) { return saveModelFile(path, model, sources, error); });
}

// Reads the model file open in `file` (named `name`) into a model without
// the limits bounded by `memoryBound`, as loadModel() reads the store's; a
// file of the store's kind is refused as of the other kind.
bool loadWideModel(std::unique_ptr<WideModel> &wide, QFile &file, const QString &name, qint64 memoryBound,
                   QStringList &entries, QStringList &names)
{
    WideModelFileSources sources;
    if (!modelFileRead(readWideModelFile(file, memoryBound, &wide, &sources), name))
        return false;
    entries = sources.entries;
    names = namesOfEntries(entries);
    return true;
}

// Saves the model without the limits to `path`, or to standard output for
// "-", as saveModel() saves the store.
bool saveWideModel(const WideModel &model, const QString &path, const QStringList &entries, OutputStream &out)
{
    const WideModelFileSources sources{entries};
    return modelFileSaved(
        path, out, [&] { return encodeWideModelFile(model, sources); },
        [&](QString *error) { return saveWideModelFile(path, model, sources, error); });
}

// The state that the text `before` ends in for the model without the
// limits: its last `order` code points, with line feeds in place of those
// before its start.
QString wideStateEndingText(const QString &before, int order)
{
    std::u32string codes(std::size_t(order), U'\n');
    const QList<uint> text = before.toUcs4();
    const qsizetype take = std::min<qsizetype>(order, text.size());
    for (qsizetype i = 0; i < take; ++i)
        codes[std::size_t(order - take + i)] = char32_t(text.at(text.size() - take + i));
    return wideText(codes);
}

// `text` with every CR LF and bare CR as one line feed.
QString lineFeedsOnly(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

// Every exit after writing goes through here: a failed write is a
// failure, except that a reader who has closed the pipe hears nothing.
int finishWriting(OutputStream &out, int status)
{
    if (out.flush())
        return status;
    if (out.error() != EPIPE)
        printMessage(withCause(CliTexts::shared(Messages::kStdoutWriteFailed), systemText(out.error())));
    return kExitFailed;
}

// The usage error of options that the program cannot run with here, if
// any: a model file for standard output that is a terminal, or no source
// named while standard input is a terminal.
std::optional<int> refusedUsage(const CliOptions &options)
{
    // A model file is no text for a person: it is not written to a terminal.
    if (options.savesModelToStandardOutput() && ::isatty(STDOUT_FILENO))
        return usageError(CliTexts::text(CliTexts::kModelToTerminal));
    // Without a source named or a model file, standard input is the source.
    if (options.files.isEmpty() && !options.loadModel && ::isatty(STDIN_FILENO))
        return usageError(CliTexts::text(CliTexts::kNoFile));
    return std::nullopt;
}

// One run on options that parsed, in its steps: the model made or opened,
// the sources learned, the model saved, the statistics and a state's
// successors written, then sentences or text, with the line on their
// copies. Holds what the steps share: the model, the source list's
// entries, the sources' names, the copies' index and the status so far.
class CliRun {
public:
    CliRun(const CliOptions &options, OutputStream &out)
        : options_(options), out_(out), lineEnd_(options.crlf ? QStringLiteral("\r\n") : QStringLiteral("\n"))
    {
    }

    // Runs the steps in order; returns the exit status.
    int exec();

private:
    bool makeOrLoadModel();
    std::optional<int> openDictionary(bool wanted);
    WideModel::LearnResult learnMorphemeSources(const std::vector<QStringView> &sources, bool *unitsFull);
    std::optional<int> writeMorphemeView();
    int writeMorphemeText();
    int writeWalk(const QString &start, const WideWalkResult &result);
    bool loadEitherModel(bool keeping, qint64 memoryBound);
    bool morphemesAlike(const QString &name);
    void learnSources();
    void learnWide(WideBatch &batch);
    void writeStats();
    std::optional<int> writeView();
    std::optional<int> writeWideView();
    int writeSentences();
    int writeText();
    int writeWideText();
    bool reportCopies(const QString &text);
    // Whether the copies can be checked: false where sources were learned
    // but their characters are not kept (a wide model's file of version 1).
    bool copiesCheckable() const { return !wide_ || !wide_->keptMissing(); }
    int reportFailure(const GenerateResult &result);
    int finish(int status) { return finishWriting(out_, status); }

    const CliOptions &options_;
    OutputStream &out_;
    const QString lineEnd_;
    ModelStore model_;
    // The model without the limits, with --no-limits.
    std::unique_ptr<WideModel> wide_;
    // With --unit=morpheme, what splits the text (the model's units).
    std::unique_ptr<MorphemeDictionary> dictionary_;
    QStringList entries_;
    QStringList names_; // of the sources learned, in order
    CopyIndexCache copies_;
    quint64 seed_ = 0;
    int status_ = kExitOk;
};

int CliRun::exec()
{
    if (const std::optional<int> refused = openDictionary(options_.morphemes))
        return *refused;
    if (!makeOrLoadModel())
        return status_ != kExitOk ? status_ : kExitFailed;
    learnSources();
    // Nothing learned, nothing to write: each failure has been told.
    if (wide_ ? entries_.isEmpty() : model_.gReadCount == 0)
        return kExitFailed;
    if (options_.saveModel
        && !(wide_ ? saveWideModel(*wide_, *options_.saveModel, entries_, out_)
                   : saveModel(model_, *options_.saveModel, entries_, out_)))
        status_ = kExitFailed;
    // A run without --seed draws one, which --stats names so that the run
    // can be made again.
    seed_ = options_.seed ? *options_.seed : SeededRandom::clockSeed();
    if (options_.stats)
        writeStats();
    if (options_.view) {
        if (const std::optional<int> refused = dictionary_ ? writeMorphemeView() : wide_ ? writeWideView() : writeView())
            return *refused;
    }
    if (options_.sentences)
        return writeSentences();
    if (options_.generates())
        return dictionary_ ? writeMorphemeText() : wide_ ? writeWideText() : writeText();
    return finish(status_);
}

// The model file given, or a new model of the order and limits given; false
// when the model file cannot be opened.
bool CliRun::makeOrLoadModel()
{
    // The learned characters serve only the copies and the model file.
    const bool keeping = options_.copies || options_.maxCopy || options_.saveModel;
    const qint64 memoryBound = options_.memoryLimit.value_or(defaultMemoryBound());
    if (options_.loadModel)
        return loadEitherModel(keeping, memoryBound);
    if (dictionary_) {
        wide_ = makeMorphemeModel(options_.order, *dictionary_, memoryBound);
        wide_->setKeeping(keeping);
        return true;
    }
    if (options_.noLimits) {
        wide_ = std::make_unique<WideModel>(options_.order, memoryBound);
        wide_->setKeeping(keeping);
        return true;
    }
    model_.keptText().setKeeping(keeping);
    const int kindsLimit =
        options_.kindsLimit ? clampedLimit(*options_.kindsLimit, Messages::Limit::Kinds) : model_.gStringMax;
    const int statesLimit =
        options_.statesLimit ? clampedLimit(*options_.statesLimit, Messages::Limit::States) : model_.gStatueMax;
    if (model_.setOrderAndLimits(options_.order, statesLimit, kindsLimit) == ModelStore::TableResult::OutOfMemory)
        printMessage(CliTexts::shared(Messages::kOutOfMemory));
    model_.InitSource();
    return true;
}

// The model file given: of the model without the limits when the file
// says so (--no-limits is then implied) or when --no-limits was given (a
// file of the store's kind is then refused as of the other kind), else of
// the store; false when it cannot be opened.
bool CliRun::loadEitherModel(bool keeping, qint64 memoryBound)
{
    QFile file;
    QString name;
    if (!openModelFile(*options_.loadModel, file, &name))
        return false;
    if (options_.noLimits || isWideModelFile(file)) {
        if (!loadWideModel(wide_, file, name, memoryBound, entries_, names_))
            return false;
        wide_->setKeeping(keeping);
        return morphemesAlike(name);
    }
    model_.keptText().setKeeping(keeping);
    return loadModel(model_, file, name, entries_, names_);
}

// Whether the model opened from the file `name` and the run's unit agree: a
// model of morphemes implies --unit=morpheme and must have been split with
// the dictionary opened (MeCab's own, or the one --dictionary names), so
// that it is never learned further, nor its states typed, with another
// split; a model of characters is not one of morphemes.
bool CliRun::morphemesAlike(const QString &name)
{
    if (wide_->units() && !dictionary_) {
        if (const std::optional<int> refused = openDictionary(true)) {
            status_ = *refused;
            return false;
        }
    }
    if (!wide_->units() && dictionary_) {
        printMessage(name + QStringLiteral(": ") + CliTexts::text(CliTexts::kModelNotOfMorphemes));
        return false;
    }
    if (dictionary_ && !splitsAlike(*wide_, *dictionary_)) {
        const WideUnits::Origin &made = wide_->units()->origin();
        const WideUnits::Origin &given = dictionary_->origin();
        printMessage(name + QStringLiteral(": ")
                     + CliTexts::text(CliTexts::kOtherDictionary)
                           .arg(made.dictionary, QString::number(made.version), given.dictionary,
                                QString::number(given.version)));
        return false;
    }
    return true;
}

// Learns every source named in turn, or standard input when none is named
// and no model file was opened; a source that fails fails the run.
void CliRun::learnSources()
{
    QList<QByteArray> files = options_.files;
    // With a model file, the sources are those named, if any.
    if (files.isEmpty() && !options_.loadModel)
        files << CliTexts::kStandardInputName.toLatin1();
    WideBatch batch;
    for (const QByteArray &file : std::as_const(files)) {
        if (!learn(model_, file, options_, entries_, names_, wide_ ? &batch : nullptr))
            status_ = kExitFailed;
    }
    if (wide_)
        learnWide(batch);
}

// Learns the sources read for the model without the limits as one batch,
// and lists those learned; a bound reached is told after the name of the
// source in which learning stopped, as a limit is, and keeps what was
// learned before it.
void CliRun::learnWide(WideBatch &batch)
{
    std::vector<QStringView> sources(batch.texts.begin(), batch.texts.end());
    WideModel::LearnResult r;
    bool unitsFull = false;
    try {
        r = dictionary_ ? learnMorphemeSources(sources, &unitsFull) : wide_->learn(sources);
    } catch (const std::bad_alloc &) {
        printMessage(CliTexts::shared(Messages::kOutOfMemory));
        throw MemoryReported();
    }
    std::size_t listed = r.sourcesCompleted;
    // Sources of a model file opened come first in the list.
    const int before = int(entries_.size() / 2);
    if ((r.outcome != WideModel::LearnResult::Outcome::Completed || unitsFull) && listed < sources.size()) {
        const QString prefix = batch.names.at(qsizetype(listed)) + QStringLiteral(": ");
        if (unitsFull)
            printMessage(prefix + CliTexts::text(CliTexts::kUnitsFull).arg(WideUnits::kMax));
        else if (r.outcome == WideModel::LearnResult::Outcome::MemoryBound)
            printMessage(prefix + CliTexts::text(CliTexts::kMemoryBoundReached).arg(memorySizeText(wide_->memoryBound())));
        else
            printMessage(prefix + CliTexts::shared(Messages::kCountLimit).arg(wide_->countMax()));
        // The source in which learning stopped is listed, as a source in
        // which a limit was reached is.
        ++listed;
    }
    for (std::size_t i = 0; i < listed; ++i) {
        const qsizetype at = qsizetype(i);
        entries_ << sourceFirstEntry(before + int(i + 1), batch.files.at(at), false)
                 << sourceSecondEntry(batch.previews.at(at));
        names_ << batch.names.at(at);
    }
    sources.clear();
    batch = WideBatch();
}

// The source list's entries and the statistics line, then the seed's line
// when the run drew its seed.
void CliRun::writeStats()
{
    // A name or a preview may hold control characters (a model file
    // from elsewhere); they reach the terminal escaped.
    for (const QString &entry : std::as_const(entries_))
        out_.write(TerminalText::escapedControls(entry) + lineEnd_);
    // In the language of the seed's line.
    if (wide_) {
        out_.write(CliTexts::text(wide_->units() ? CliTexts::kMorphemeStatsLine : CliTexts::kStatsLine)
                       .arg(wide_->order())
                       .arg(wide_->kindCount())
                       .arg(wide_->stateCount())
                       .arg(qulonglong(wide_->total()))
                   + lineEnd_);
    } else {
        out_.write(CliTexts::text(CliTexts::kStatsLine)
                       .arg(model_.gDim)
                       .arg(model_.kindCount())
                       .arg(model_.stateCount())
                       .arg(model_.gTotal)
                   + lineEnd_);
    }
    if (!options_.seed)
        out_.write(CliTexts::text(CliTexts::kSeedLine).arg(seed_) + lineEnd_);
}

// The successors of the state that --view names; the usage error, after
// what was written so far, when its length is not the order.
std::optional<int> CliRun::writeView()
{
    const StateLookup lookup = LookupState(model_, *options_.view);
    if (!lookup.matched) {
        out_.flush();
        return usageError(CliTexts::text(CliTexts::kStateLength).arg(model_.gDim));
    }
    out_.write(TerminalText::escapedControls(lookup.countLine) + lineEnd_);
    for (const StateRow &row : lookup.rows)
        out_.write(TerminalText::escapedControls(row.mark) + QLatin1Char('\t') + row.countText + QLatin1Char('\t')
                   + row.percentText + lineEnd_);
    return std::nullopt;
}

// The successors of the state that --view names in the model without the
// limits, as the viewer lists them: the count line, then a row each,
// largest count first, equal counts in the order first met; the usage
// error, as writeView() gives it, when its length in code points is not
// the order (known here for a model file).
std::optional<int> CliRun::writeWideView()
{
    const QString state = DispToChar(*options_.view);
    if (state.toUcs4().size() != wide_->order()) {
        out_.flush();
        return usageError(CliTexts::text(CliTexts::kStateLength).arg(wide_->order()));
    }
    const std::uint32_t index = wide_->stateOf(QStringView(state));
    const std::uint64_t occurrences = index == WideModel::kNone ? 0 : wide_->occurrences(index);
    out_.write(TerminalText::escapedControls(QLatin1Char('"') + *options_.view + QLatin1Char('"')
                                             + QStringLiteral("の登場回数 =") + signedNumberText(qint64(occurrences)))
               + lineEnd_);
    std::vector<WideModel::Next> next = wide_->nextOf(index);
    std::stable_sort(next.begin(), next.end(),
                     [](const WideModel::Next &a, const WideModel::Next &b) { return a.count > b.count; });
    for (const WideModel::Next &cell : next) {
        const char32_t code = cell.code;
        out_.write(TerminalText::escapedControls(CharToDisp(wideText(std::u32string_view(&code, 1))))
                   + QLatin1Char('\t') + formatNumber(double(cell.count)) + QLatin1Char('\t')
                   + formatNumber(double(cell.count) / double(occurrences) * 100.0, 2) + lineEnd_);
    }
    return std::nullopt;
}

// --sentences: the sentences, a line each, then their copies with
// --copies; returns the exit status.
int CliRun::writeSentences()
{
    SeededRandom random(seed_);
    SentenceRules rules;
    rules.count = *options_.sentences;
    rules.maxLength = options_.length;
    rules.maxCopy = options_.maxCopy.value_or(-1);
    rules.tries = options_.tries.value_or(rules.tries);
    SentencesResult result;
    if (options_.maxCopy && !copiesCheckable()) {
        printMessage(CliTexts::shared(Messages::kCopiesNotKept));
        return finish(kExitFailed);
    }
    try {
        result = wide_ ? GenerateSentences(*wide_, rules, random) : GenerateSentences(model_, rules, random, copies_);
    } catch (const std::bad_alloc &) {
        // --max-copy looks for copies in every sentence drawn.
        printMessage(options_.maxCopy ? CliTexts::shared(Messages::kCopiesOutOfMemory)
                                      : CliTexts::shared(Messages::kOutOfMemory));
        return finish(kExitFailed);
    }
    for (const QString &sentence : result.sentences)
        out_.write(sentence + lineEnd_);
    if (options_.copies && out_.flush() && !reportCopies(result.sentences.join(QLatin1Char('\n'))))
        status_ = kExitFailed;
    if (result.failed)
        return reportFailure(result.failure);
    if (result.skipped > 0) {
        printMessage(CliTexts::text(CliTexts::kSentencesSkipped).arg(result.skipped).arg(rules.tries));
        status_ = kExitFailed;
    }
    return finish(status_);
}

// The generated text, after the --start text it continues, then its
// copies with --copies; returns the exit status.
int CliRun::writeText()
{
    SeededRandom random(seed_);
    // The text to continue, line ends as line feeds; the walk starts in
    // the state of its last N characters.
    const QString start = options_.start ? lineFeedsOnly(*options_.start) : QString();
    GenerateResult result;
    if (options_.start) {
        const QString key = stateEndingText(start, model_.gDim);
        result = Generate(model_, key, options_.length, options_.lineBreaks, random);
        if (result.unknownStart) {
            printMessage(CliTexts::shared(Messages::kUnknownStartState).arg(CharToDisp(key)));
            return finish(kExitFailed);
        }
    } else {
        result = Generate(model_, options_.length, options_.lineBreaks, random);
    }
    // The walk writes CR LF, as the window's pane holds the text.
    const QString text = start + lineFeedsOnly(result.output);
    if (options_.crlf) {
        QString crlf = start;
        crlf.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
        out_.write(crlf + result.output);
    } else if (!text.isEmpty()) {
        out_.write(text + QLatin1Char('\n'));
    }
    if (options_.copies && out_.flush() && !reportCopies(text))
        status_ = kExitFailed;
    if (result.failed)
        return reportFailure(result);
    return finish(status_);
}

// The generated text of the model without the limits, after the --start
// text it continues, as writeText() writes it; returns the exit status.
int CliRun::writeWideText()
{
    SeededRandom random(seed_);
    const QString start = options_.start ? lineFeedsOnly(*options_.start) : QString();
    WideWalkResult result;
    if (options_.start) {
        const QString key = wideStateEndingText(start, wide_->order());
        result = wideGenerate(*wide_, options_.length, options_.lineBreaks, random, key);
        if (result.unknownStart) {
            printMessage(CliTexts::shared(Messages::kUnknownStartState).arg(CharToDisp(key)));
            return finish(kExitFailed);
        }
    } else {
        result = wideGenerate(*wide_, options_.length, options_.lineBreaks, random);
    }
    return writeWalk(start, result);
}

// Writes the text of a walk of the model without the limits after the
// --start text it continues, and the copies' line with --copies; a dead
// end (where learning stopped at a bound, before the source's closing line
// feeds) is told after it. Returns the exit status.
int CliRun::writeWalk(const QString &start, const WideWalkResult &result)
{
    const QString text = start + lineFeedsOnly(result.output);
    if (options_.crlf) {
        QString crlf = start;
        crlf.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
        out_.write(crlf + result.output);
    } else if (!text.isEmpty()) {
        out_.write(text + QLatin1Char('\n'));
    }
    if (options_.copies && out_.flush() && !reportCopies(text))
        status_ = kExitFailed;
    if (result.failed) {
        const int failed = finish(kExitFailed);
        printMessage(CliTexts::shared(Messages::kGenerateFailed1));
        printMessage(CliTexts::shared(Messages::kGenerateFailed2));
        return failed;
    }
    return finish(status_);
}

// When `wanted` (--unit=morpheme, or a model file of morphemes), the
// dictionary that splits the text: MeCab's own, or the one --dictionary
// names; the usage error when there is none.
std::optional<int> CliRun::openDictionary(bool wanted)
{
    if (!wanted)
        return std::nullopt;
    QString error;
    dictionary_ = MorphemeDictionary::open(options_.dictionary.value_or(QString()), &error);
    if (dictionary_)
        return std::nullopt;
    if (options_.dictionary)
        printMessage(TerminalText::quotedName(QFile::encodeName(*options_.dictionary)) + QStringLiteral(": ")
                     + CliTexts::text(CliTexts::kDictionaryFailed).arg(error));
    else
        printMessage(CliTexts::text(CliTexts::kNoDictionary).arg(QLatin1String(kMorphemeDictionaryPackage)));
    return kExitUsage;
}

// The sources split into morphemes and learned; `*unitsFull` tells that the
// units' table filled.
WideModel::LearnResult CliRun::learnMorphemeSources(const std::vector<QStringView> &sources, bool *unitsFull)
{
    const MorphemeLearnResult r = learnMorphemes(*wide_, *dictionary_, sources);
    *unitsFull = r.unitsFull;
    return r.learned;
}

// The codes of `units` in the model, or nothing when one is none of its units.
std::optional<std::u32string> unitCodes(const WideModel &model, const QStringList &units)
{
    std::u32string codes;
    for (const QString &unit : units) {
        const std::uint32_t code = model.units()->find(unit);
        if (code == WideUnits::kNone)
            return std::nullopt;
        codes += char32_t(code);
    }
    return codes;
}

// --view for morphemes: the typed state split as the sources are, which
// must give N units; then as writeWideView() writes it, each next unit a row.
std::optional<int> CliRun::writeMorphemeView()
{
    const QStringList units = morphemeUnits(*dictionary_, DispToChar(*options_.view));
    if (units.size() != wide_->order()) {
        out_.flush();
        return usageError(CliTexts::text(CliTexts::kStateMorphemes).arg(wide_->order()));
    }
    const std::optional<std::u32string> codes = unitCodes(*wide_, units);
    const std::uint32_t index = codes ? wide_->stateOf(std::u32string_view(*codes)) : WideModel::kNone;
    const std::uint64_t occurrences = index == WideModel::kNone ? 0 : wide_->occurrences(index);
    out_.write(TerminalText::escapedControls(QLatin1Char('"') + *options_.view + QLatin1Char('"')
                                             + QStringLiteral("の登場回数 =") + signedNumberText(qint64(occurrences)))
               + lineEnd_);
    std::vector<WideModel::Next> next = wide_->nextOf(index);
    std::stable_sort(next.begin(), next.end(),
                     [](const WideModel::Next &a, const WideModel::Next &b) { return a.count > b.count; });
    for (const WideModel::Next &cell : next) {
        out_.write(TerminalText::escapedControls(CharToDisp(wide_->units()->surface(cell.code))) + QLatin1Char('\t')
                   + formatNumber(double(cell.count)) + QLatin1Char('\t')
                   + formatNumber(double(cell.count) / double(occurrences) * 100.0, 2) + lineEnd_);
    }
    return std::nullopt;
}

// The text of a model of morphemes, after the --start text it continues
// (split as the sources are, its last N units the state to start from),
// written by writeWalk(); returns the exit status.
int CliRun::writeMorphemeText()
{
    SeededRandom random(seed_);
    const QString start = options_.start ? lineFeedsOnly(*options_.start) : QString();
    std::uint32_t state = 0;
    if (options_.start) {
        const QStringList units = morphemeUnits(*dictionary_, start);
        if (units.size() < wide_->order()) {
            out_.flush();
            return usageError(CliTexts::text(CliTexts::kStartMorphemes).arg(wide_->order()));
        }
        const QStringList key = units.mid(units.size() - wide_->order());
        const std::optional<std::u32string> codes = unitCodes(*wide_, key);
        state = codes ? wide_->stateOf(std::u32string_view(*codes)) : WideModel::kNone;
        if (state == WideModel::kNone) {
            printMessage(CliTexts::shared(Messages::kUnknownStartState).arg(CharToDisp(key.join(QString()))));
            return finish(kExitFailed);
        }
    }
    const WideWalkResult result = wideGenerateUnits(*wide_, options_.length, options_.lineBreaks, random, state);
    return writeWalk(start, result);
}

// The line on the copied runs of `text` (line ends as line feeds), naming
// the source as names_ holds it, quoted as messages quote names; false,
// with a message, when memory runs out for the index or the matches.
bool CliRun::reportCopies(const QString &text)
{
    // Without an index, for either model: a suffix automaton of the text
    // read through the kept characters is faster than making the index
    // for one text (bench_copies).
    if (!copiesCheckable()) {
        printMessage(CliTexts::shared(Messages::kCopiesNotKept));
        return false;
    }
    const CopyCheck check = checkCopies(text, wide_ ? wide_->keptText() : model_.keptText());
    if (check.outcome != CopyCheck::Outcome::Checked) {
        printMessage(CliTexts::shared(Messages::kCopiesOutOfMemory));
        return false;
    }
    const CopyMatches &matches = check.matches;
    const CopyRun longest = matches.longest();
    const QString name = longest.source >= 0 && longest.source < names_.size() ? names_.at(longest.source)
                                                                                 : QStringLiteral("''");
    printMessage(CliTexts::text(CliTexts::kCopies)
                     .arg(longest.length)
                     .arg(longest.start)
                     .arg(name)
                     .arg(matches.sharePercent(options_.copyMin), 0, 'f', 1));
    return true;
}

// The walk's failure, after what was written; returns the exit status.
int CliRun::reportFailure(const GenerateResult &result)
{
    const int failed = finish(kExitFailed);
    for (const QString &line : generateFailureLines(result, CharToDisp)) {
        if (!line.isEmpty())
            printMessage(failureLine(line));
    }
    return failed;
}

// The program after its set-up; `out` is standard output.
int run(int argc, char *argv[], OutputStream &out)
{
    // The arguments as bytes: a file's name is opened as the system gave it.
    QList<QByteArray> arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QByteArray(argv[i]);
    const ParsedArguments parsed = parseArguments(arguments);
    switch (parsed.action) {
    case ParsedArguments::Action::Help:
        out.writeForTerminal(CliUsage::helpText());
        return finishWriting(out, kExitOk);
    case ParsedArguments::Action::Version:
        out.writeForTerminal(CliUsage::versionText());
        return finishWriting(out, kExitOk);
    case ParsedArguments::Action::BadUsage:
        return usageError(parsed.error);
    case ParsedArguments::Action::Run:
        break;
    }
    if (const std::optional<int> refused = refusedUsage(parsed.options))
        return *refused;
    return CliRun(parsed.options, out).exec();
}

} // namespace

int main(int argc, char *argv[])
{
    holdStandardDescriptors();
    QCoreApplication app(argc, argv);
    QTranslator translation;
    if (CommandLineLanguage::load(translation, CliTexts::kProgram))
        QCoreApplication::installTranslator(&translation);
    OutputStream out(STDOUT_FILENO);
    // Memory that runs out anywhere ends the run with one line, after what
    // was written so far.
    try {
        return run(argc, argv, out);
    } catch (const MemoryReported &) {
        out.flush();
        return kExitFailed;
    } catch (const std::bad_alloc &) {
        out.flush();
        printMessage(CliTexts::shared(Messages::kOutOfMemory));
        return kExitFailed;
    }
}
