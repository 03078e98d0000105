#pragma once

#include <QByteArray>
#include <QIODevice>

#include <algorithm>
#include <cstring>

// A device that reads from memory, at most `bytesPerRead` bytes a read, so
// that a reader meets lines and byte sequences cut at any place. It can
// pass for a sequential device, which cannot seek.
class MemoryDevice : public QIODevice {
public:
    MemoryDevice(QByteArray data, qint64 bytesPerRead, bool sequential = false)
        : data_(std::move(data)), bytesPerRead_(bytesPerRead), sequential_(sequential)
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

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

protected:
    qint64 readData(char *to, qint64 maxSize) override
    {
        const qint64 n = std::min({maxSize, bytesPerRead_, data_.size() - offset_});
        std::memcpy(to, data_.constData() + offset_, size_t(n));
        offset_ += n;
        return n;
    }

    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray data_;
    qint64 bytesPerRead_;
    bool sequential_;
    qint64 offset_ = 0;
};
