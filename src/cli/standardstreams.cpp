/*
 * Text gathers in a stream's buffer and leaves only on flush(), which repeats the system's write
 * until the buffer is out or an error sticks. holdStandardDescriptors() records the closed
 * descriptors in gClosed, which flush() asks through standardDescriptorWasClosed(). printMessage()
 * sends its text down the same path to standard error.
 */
#include "cli/standardstreams.h"

#include "cli/clitexts.h"
#include "common/messages.h"
#include "common/terminaltext.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

bool gClosed[3] = {false, false, false};

} // namespace

void holdStandardDescriptors()
{
    for (int fd = 0; fd < 3; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        // The lowest free number: this one, as those below it are open.
        const int held = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        gClosed[fd] = true;
        if (held >= 0 && held != fd)
            ::close(held);
    }
}

bool standardDescriptorWasClosed(int fd)
{
    return fd >= 0 && fd < 3 && gClosed[fd];
}

void OutputStream::writeForTerminal(const QString &text)
{
    pending_ += TerminalText::encode(text);
}

bool OutputStream::flush()
{
    // Otherwise the bytes would go to the null device held in its place and count as written.
    if (error_ == 0 && !pending_.isEmpty() && standardDescriptorWasClosed(fd_))
        error_ = EBADF;
    const char *data = pending_.constData();
    qsizetype left = error_ == 0 ? pending_.size() : 0;
    while (left > 0) {
        const ssize_t written = ::write(fd_, data, size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            error_ = errno;
            break;
        }
        data += written;
        left -= written;
    }
    pending_.clear();
    return error_ == 0;
}

QString oneLine(const QString &text)
{
    // Japanese runs its sentences on; other languages keep a blank between.
    const QString lines = Messages::withLineFeeds(text);
    QString out;
    // A break after a character below U+3000 becomes a blank, except at either end: "a", a break
    // and "b" give "a b".
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines.at(i) != QLatin1Char('\n'))
            out += lines.at(i);
        else if (i > 0 && lines.at(i - 1).unicode() < 0x3000 && i + 1 < lines.size())
            out += QLatin1Char(' ');
    }
    return out;
}

void printMessage(const QString &text)
{
    static OutputStream errors(STDERR_FILENO);
    // The closing line feed is added after the escaping, so that it stays a real one.
    errors.writeForTerminal(CliTexts::kProgram + QStringLiteral(": ") + TerminalText::escapedControls(oneLine(text))
                            + QLatin1Char('\n'));
    errors.flush();
}
