#pragma once

#include "support/memorydevice.h"

// A memory device that fails at a chosen read, to reach the paths of
// learning that a file on disk seldom takes.
//
// From read number `failAt` (counted from 1) on, a ReadError read fails with
// an error text, and an EndOfFile read gives no more bytes although atEnd()
// still says there are some, as when a file is cut short while it is read.
class FailingDevice : public MemoryDevice {
public:
    enum class Failure { ReadError, EndOfFile };

    FailingDevice(QByteArray data, int failAt, Failure failure, qint64 bytesPerRead, bool sequential = false)
        : MemoryDevice(std::move(data), bytesPerRead, sequential), failAt_(failAt), failure_(failure)
    {
    }

    static constexpr const char *kErrorText = "the device went away";

    // How many reads were made.
    int reads() const { return reads_; }

protected:
    qint64 readData(char *to, qint64 maxSize) override
    {
        ++reads_;
        if (reads_ >= failAt_) {
            if (failure_ == Failure::ReadError) {
                setErrorString(QString::fromLatin1(kErrorText));
                return -1;
            }
            return 0;
        }
        return MemoryDevice::readData(to, maxSize);
    }

private:
    int failAt_;
    Failure failure_;
    int reads_ = 0;
};
