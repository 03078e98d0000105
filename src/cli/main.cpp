// tobelu-cli: learns text files or standard input into the model and writes
// generated text, the statistics or a state's successors, without a window.

#include "cli/arguments.h"
#include "cli/clitexts.h"
#include "cli/standardstreams.h"
#include "common/messages.h"
#include "common/numbertext.h"
#include "common/version.h"
#include "generate/generator.h"
#include "generate/randomsource.h"
#include "model/modelstore.h"
#include "model/sourcereader.h"
#include "model/statelookup.h"

#include <QCoreApplication>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

int usageError(const QString &text)
{
    printMessage(text);
    printMessage(CliTexts::kSeeHelp);
    return kExitUsage;
}

QString systemText(int error)
{
    return qt_error_string(error);
}

// The limit that the settings dialog's rule makes of `text`, with the
// dialog's message when the rule had to clamp it.
std::int16_t clampedLimit(const QString &text, Messages::Limit limit)
{
    const LimitReading r = readLimit(text);
    if (r.clamp != LimitReading::Clamp::None)
        printMessage(Messages::limitClamped(limit, r.clamp));
    return std::int16_t(r.value);
}

// The descriptor to read the source `path` from: standard input for "-",
// otherwise the file, opened for reading. On failure reports it under
// `name` with its cause and returns -1. A folder is a failure too.
int openSource(const QByteArray &path, const QString &name)
{
    const bool standardInput = path == CliTexts::kStandardInputName.toLatin1();
    int fd = -1;
    int error = ENOENT;
    if (standardInput) {
        fd = STDIN_FILENO;
    } else if (!path.isEmpty()) {
        fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
        error = errno;
    }
    struct stat info = {};
    if (fd >= 0 && ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        if (!standardInput)
            ::close(fd);
        error = EISDIR;
    } else if (fd >= 0) {
        return fd;
    }
    QString cause;
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        cause = CliTexts::kMissing;
        break;
    case EISDIR:
        cause = CliTexts::kFolder;
        break;
    case EACCES:
    case EPERM:
        cause = CliTexts::kDenied;
        break;
    default:
        cause = systemText(error);
        break;
    }
    printMessage(name + QStringLiteral(": ") + Messages::kOpenFailed + QLatin1Char('(') + cause + QLatin1Char(')'));
    return -1;
}

// Learns one source and reports what went wrong; false when it failed.
// `path` is the name as the system gave it, which need not be valid in the
// locale's encoding: it is opened as it is and shown decoded.
bool learn(ModelStore &model, const QByteArray &path, SourceEncoding encoding, QStringList &entries)
{
    const QString file = QFile::decodeName(path);
    const int fd = openSource(path, file);
    if (fd < 0)
        return false;
    QFile source;
    source.open(fd, QIODevice::ReadOnly,
                file == CliTexts::kStandardInputName ? QFileDevice::DontCloseHandle : QFileDevice::AutoCloseHandle);
    // A source without a single byte teaches nothing: it is not learned,
    // so that an empty input never makes up text.
    if (source.peek(1).isEmpty() && source.atEnd() && source.error() == QFileDevice::NoError) {
        printMessage(file + QStringLiteral(": ") + CliTexts::kEmptySource);
        return false;
    }
    const LearnResult r = LearnSource(model, source, file, nullptr, encoding);
    switch (r.outcome) {
    case LearnResult::Outcome::LimitOverrun:
        printMessage(file + QStringLiteral(": ") + Messages::kLimitOverrun);
        break;
    case LearnResult::Outcome::CountLimit:
        printMessage(file + QStringLiteral(": ") + Messages::kCountLimit);
        break;
    case LearnResult::Outcome::Failed:
        printMessage(file + QStringLiteral(": ") + r.failure);
        break;
    default:
        break;
    }
    if (!r.recorded())
        return false;
    entries << r.firstEntry << r.secondEntry;
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    OutputStream out(STDOUT_FILENO);
    // Every exit after writing goes through here: a failed write is a
    // failure, except that a reader who has closed the pipe hears nothing.
    auto finish = [&out](int status) {
        if (out.flush())
            return status;
        if (out.error() != EPIPE)
            printMessage(Messages::kStdoutWriteFailed + QLatin1Char('(') + systemText(out.error()) + QLatin1Char(')'));
        return kExitFailed;
    };

    // The arguments as bytes: a file's name is opened as the system gave it.
    QList<QByteArray> arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QByteArray(argv[i]);
    const ParsedArguments parsed = parseArguments(arguments);
    switch (parsed.action) {
    case ParsedArguments::Action::Help:
        out.write(CliTexts::kHelp);
        return finish(kExitOk);
    case ParsedArguments::Action::Version:
        out.write(CliTexts::kProgram + QLatin1Char(' ') + Version::kText + QLatin1Char('\n'));
        return finish(kExitOk);
    case ParsedArguments::Action::BadUsage:
        return usageError(parsed.error);
    case ParsedArguments::Action::Run:
        break;
    }
    const CliOptions &options = parsed.options;
    QList<QByteArray> files = options.files;
    if (files.isEmpty()) {
        if (::isatty(STDIN_FILENO))
            return usageError(CliTexts::kNoFile);
        files << CliTexts::kStandardInputName.toLatin1();
    }

    ModelStore model;
    const int kindsLimit =
        options.kindsLimit ? clampedLimit(*options.kindsLimit, Messages::Limit::Kinds) : model.gStringMax;
    const int statesLimit =
        options.statesLimit ? clampedLimit(*options.statesLimit, Messages::Limit::States) : model.gStatueMax;
    if (model.setOrderAndLimits(options.order, statesLimit, kindsLimit) == ModelStore::TableResult::OutOfMemory)
        printMessage(Messages::kOutOfMemory);
    model.InitSource();

    int status = kExitOk;
    QStringList entries;
    for (const QByteArray &file : std::as_const(files)) {
        if (!learn(model, file, options.encoding, entries))
            status = kExitFailed;
    }
    if (model.gReadCount == 0)
        return kExitFailed;

    const QString lineEnd = options.crlf ? QStringLiteral("\r\n") : QStringLiteral("\n");
    if (options.stats) {
        for (const QString &entry : std::as_const(entries))
            out.write(entry + lineEnd);
        out.write(model.infoText() + lineEnd);
    }
    if (options.view) {
        const StateLookup lookup = LookupState(model, *options.view);
        if (!lookup.matched) {
            out.flush();
            return usageError(CliTexts::kStateLength.arg(model.gDim));
        }
        out.write(lookup.countLine + lineEnd);
        for (const StateRow &row : lookup.rows)
            out.write(row.mark + QLatin1Char('\t') + row.countText + QLatin1Char('\t') + row.percentText + lineEnd);
    }
    if (options.generates()) {
        std::unique_ptr<RandomSource> random =
            options.seed ? std::make_unique<SeededRandom>(*options.seed) : std::make_unique<SeededRandom>();
        const GenerateResult result = Generate(model, options.length, options.lineBreaks, *random);
        // The walk writes CR LF, as the window's pane holds the text.
        if (options.crlf) {
            out.write(result.output);
        } else if (!result.output.isEmpty()) {
            QString text = result.output;
            text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            out.write(text + QLatin1Char('\n'));
        }
        if (result.failed) {
            status = finish(kExitFailed);
            for (const QString &line : generateFailureLines(result, CharToDisp)) {
                if (!line.isEmpty())
                    printMessage(line);
            }
            return status;
        }
    }
    return finish(status);
}
