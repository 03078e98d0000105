#pragma once

#include <QByteArray>
#include <QIODevice>

#include <algorithm>
#include <cstring>

// A device that reads from memory and can fail at a chosen read, to reach
// the paths of learning that a file on disk seldom takes. It can pass for a
// sequential device, which cannot seek.
//
// Each read gives at most `bytesPerRead` bytes. From read number `failAt`
// (counted from 1; 0 for never) on, a ReadError read fails with an error
// text, and an EndOfFile read gives no more bytes although atEnd() still
// says there are some, as when a file is cut short while it is read.
class FailingDevice : public QIODevice {
public:
    enum class Failure { ReadError, EndOfFile };

    FailingDevice(QByteArray data, int failAt, Failure failure, qint64 bytesPerRead, bool sequential = false)
        : data_(std::move(data)), failAt_(failAt), failure_(failure), bytesPerRead_(bytesPerRead), sequential_(sequential)
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

    static constexpr const char *kErrorText = "the device went away";

    bool isSequential() const override { return sequential_; }
    qint64 size() const override { return data_.size(); }
    bool atEnd() const override { return offset_ >= data_.size(); }
    qint64 bytesAvailable() const override { return data_.size() - offset_; }
    bool seek(qint64 position) override
    {
        if (sequential_)
            return false;
        offset_ = std::clamp<qint64>(position, 0, data_.size());
        return QIODevice::seek(offset_);
    }
    // How many reads were made.
    int reads() const { return reads_; }

protected:
    qint64 readData(char *to, qint64 maxSize) override
    {
        ++reads_;
        if (failAt_ > 0 && reads_ >= failAt_) {
            if (failure_ == Failure::ReadError) {
                setErrorString(QString::fromLatin1(kErrorText));
                return -1;
            }
            return 0;
        }
        const qint64 n = std::min({maxSize, bytesPerRead_, data_.size() - offset_});
        std::memcpy(to, data_.constData() + offset_, size_t(n));
        offset_ += n;
        return n;
    }

    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray data_;
    int failAt_;
    Failure failure_;
    qint64 bytesPerRead_;
    bool sequential_;
    qint64 offset_ = 0;
    int reads_ = 0;
};
