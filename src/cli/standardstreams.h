#pragma once

#include <QByteArray>
#include <QString>

// Standard output and standard error of tobelu-cli, written straight to
// their descriptors so that every failed write is seen.
class OutputStream {
public:
    explicit OutputStream(int fd) : fd_(fd) {}

    // Collects `text`, encoded as UTF-8: the generated text and the lists.
    void write(const QString &text) { pending_ += text.toUtf8(); }
    // Collects `bytes` as they are: a model file.
    void writeBytes(const QByteArray &bytes) { pending_ += bytes; }
    // Collects `text` in the locale's character set: what a person reads.
    void writeForTerminal(const QString &text);

    // Writes everything collected; false when a write failed, and from then
    // on nothing more is written. error() gives the failure's errno. A
    // descriptor that was closed when the program started fails with
    // EBADF, as it would have had it stayed closed.
    bool flush();
    int error() const { return error_; }

private:
    int fd_;
    int error_ = 0;
    QByteArray pending_;
};

// Opens the null device on each of the descriptors 0, 1 and 2 that is
// closed, before anything else opens a file that would take its number;
// remembers which were closed. Call first thing in main().
void holdStandardDescriptors();

// Whether descriptor `fd` (0, 1 or 2) was closed when the program started.
bool standardDescriptorWasClosed(int fd);

// Prints `text` on standard error as one line: "tobelu-cli: ", the text
// with its line breaks taken out and every other control character written
// as a C escape ("\033"), a line feed; in the locale's character set.
void printMessage(const QString &text);

// `text` with its line breaks (CR LF, CR or LF) taken out: the sentences
// of a message that a message box shows on lines of their own, run on.
QString oneLine(const QString &text);
