#pragma once

#include <QByteArray>
#include <QString>

// Standard output and standard error of tobelu-cli, written straight to
// their descriptors so that every failed write is seen.
class OutputStream {
public:
    explicit OutputStream(int fd) : fd_(fd) {}

    // Collects `text`, encoded as UTF-8.
    void write(const QString &text) { pending_ += text.toUtf8(); }

    // Writes everything collected; false when a write failed, and from then
    // on nothing more is written. error() gives the failure's errno.
    bool flush();
    int error() const { return error_; }

private:
    int fd_;
    int error_ = 0;
    QByteArray pending_;
};

// Prints `text` on standard error as one line: "tobelu-cli: ", the text
// with its line breaks taken out, a line feed.
void printMessage(const QString &text);

// `text` with its line breaks (CR LF, CR or LF) taken out: the sentences
// of a message that a message box shows on lines of their own, run on.
QString oneLine(const QString &text);
