#include "cli/standardstreams.h"

#include "cli/clitexts.h"
#include "common/messages.h"

#include <cerrno>
#include <unistd.h>

bool OutputStream::flush()
{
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
    return Messages::withLineFeeds(text).remove(QLatin1Char('\n'));
}

void printMessage(const QString &text)
{
    static OutputStream errors(STDERR_FILENO);
    errors.write(CliTexts::kProgram + QStringLiteral(": ") + oneLine(text) + QLatin1Char('\n'));
    errors.flush();
}
