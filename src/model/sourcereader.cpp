#include "model/sourcereader.h"

#include "common/codepage.h"
#include "common/messages.h"
#include "common/numbertext.h"
#include "model/modelstore.h"

#include <QFile>

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

namespace {

constexpr qsizetype kBufferSize = qsizetype(1) << 18;
// How much of a source is judged to find its encoding.
constexpr qint64 kDetectionReach = qint64(16) << 20;
// At the start of a line at least this many bytes are in the buffer (or the
// rest of the file), so that the preview sees the line's first characters
// even when learning stops within them.
constexpr qsizetype kLineLookahead = 1024;
constexpr int kPreviewStored = 100;
constexpr int kPreviewShown = 80;
constexpr qint64 kBlockBytes = 128;
constexpr qint64 kBlocksPerProgressPoint = 5;
constexpr qint64 kPercentPerBlock = 12800;
// How many decoded characters are learned together at most, when nothing
// asks for them sooner.
constexpr qsizetype kPendingChars = qsizetype(1) << 16;

bool hasNonAscii(QByteArrayView bytes)
{
    return std::any_of(bytes.begin(), bytes.end(), [](char b) { return static_cast<unsigned char>(b) >= 0x80; });
}

// Reads the device through a buffer and keeps the read position.
class Reader {
public:
    explicit Reader(QIODevice &device) : device_(device) { buffer_.reserve(kBufferSize + kLineLookahead); }

    // Reads more bytes behind those not yet used; false when none came.
    bool refill()
    {
        if (eof_)
            return false;
        buffer_.remove(0, pos_);
        pos_ = 0;
        const qsizetype old = buffer_.size();
        buffer_.resize(old + kBufferSize);
        const qint64 got = device_.read(buffer_.data() + old, kBufferSize);
        buffer_.resize(old + std::max<qint64>(got, 0));
        if (got < 0) {
            error_ = true;
            eof_ = true;
        } else if (got == 0) {
            eof_ = true;
        } else {
            bytesRead_ += got;
        }
        return got > 0;
    }

    // Reads until at least `n` bytes are unused or the device has no more.
    void fill(qsizetype n)
    {
        while (available() < n && refill()) {
        }
    }

    // The test for the end: nothing left in the buffer, and the device says
    // it has nothing more. A read may still find no more bytes where the
    // test said there were some (a file cut short while it is read).
    bool atEnd() const { return pos_ >= buffer_.size() && device_.atEnd(); }

    qsizetype available() const { return buffer_.size() - pos_; }
    const char *data() const { return buffer_.constData() + pos_; }
    void skip(qsizetype n) { pos_ += n; }
    bool eof() const { return eof_; }
    bool failed() const { return error_; }
    // The position in the device of the next byte to be used.
    qint64 position() const { return bytesRead_ - (buffer_.size() - pos_); }

private:
    QIODevice &device_;
    QByteArray buffer_;
    qsizetype pos_ = 0;
    qint64 bytesRead_ = 0;
    bool eof_ = false;
    bool error_ = false;
};

// Judges bytes fed in order, up to the reach: whether they are well-formed
// UTF-8 and hold a byte above 0x7F. A sequence cut off by the end of one
// feed is carried into the next.
class Utf8Judge {
public:
    // Feeds the next bytes; those beyond the reach are not judged.
    void feed(QByteArrayView bytes)
    {
        if (invalid_ || fed_ >= kDetectionReach)
            return;
        bytes = bytes.first(std::min<qint64>(bytes.size(), kDetectionReach - fed_));
        fed_ += bytes.size();
        QByteArray joined;
        if (!carry_.isEmpty()) {
            joined = carry_;
            joined.append(bytes);
            bytes = joined;
        }
        bool cutOff = false;
        const qsizetype wellFormed = utf8WellFormedLength(bytes, &cutOff);
        nonAscii_ = nonAscii_ || hasNonAscii(bytes.first(wellFormed));
        if (wellFormed < bytes.size() && !cutOff)
            invalid_ = true;
        else
            carry_ = bytes.sliced(wellFormed).toByteArray();
    }

    // True when no more bytes can change the verdict.
    bool decided() const { return invalid_ || fed_ >= kDetectionReach; }

    // A sequence cut off by the end of the data or by the reach counts as
    // well-formed.
    SourceEncoding verdict() const
    {
        return !invalid_ && (nonAscii_ || !carry_.isEmpty()) ? SourceEncoding::Utf8 : SourceEncoding::Cp932;
    }

private:
    QByteArray carry_;
    qint64 fed_ = 0;
    bool nonAscii_ = false;
    bool invalid_ = false;
};

// UTF-8 when the data starts with its byte-order mark, or when its first
// 16 MB are well-formed UTF-8 and hold a byte above 0x7F; code page 932
// otherwise. A device that can seek is read on and set back; from a
// sequential one the bytes judged are kept in the reader's buffer.
SourceEncoding detectEncoding(Reader &reader, QIODevice &device)
{
    if (QByteArrayView(reader.data(), reader.available()).startsWith(kUtf8Bom))
        return SourceEncoding::Utf8;
    Utf8Judge judge;
    judge.feed(QByteArrayView(reader.data(), reader.available()));
    if (judge.decided() || reader.eof())
        return judge.verdict();
    if (!device.isSequential()) {
        const qint64 resume = device.pos();
        QByteArray chunk;
        while (!judge.decided()) {
            chunk = device.read(kBufferSize);
            if (chunk.isEmpty())
                break;
            judge.feed(chunk);
        }
        device.seek(resume);
        return judge.verdict();
    }
    while (!judge.decided() && !reader.eof()) {
        const qsizetype judged = reader.available();
        reader.refill();
        judge.feed(QByteArrayView(reader.data(), reader.available()).sliced(judged));
    }
    return judge.verdict();
}

class Learner {
public:
    Learner(ModelStore &model, QIODevice &device, ProgressReporter *progress, SourceEncoding encoding, LearnResult &result)
        : model_(model), device_(device), reader_(device), progress_(progress), encoding_(encoding), result_(result)
    {
    }

    void run()
    {
        reader_.fill(kUtf8Bom.size());
        if (encoding_ == SourceEncoding::Auto)
            encoding_ = detectEncoding(reader_, device_);
        result_.encoding = encoding_;
        // Later reads are checked line by line; a source whose first read
        // failed would otherwise pass for an empty one.
        if (reader_.failed() && reader_.available() == 0) {
            readFailed();
            return;
        }
        if (encoding_ == SourceEncoding::Utf8 && QByteArrayView(reader_.data(), reader_.available()).startsWith(kUtf8Bom))
            reader_.skip(kUtf8Bom.size());

        cursor_ = model_.startCursor();
        if (progress_)
            progress_->started();
        model_.gCancel = false;

        const qint64 length = device_.size();
        bool stopped = false;
        while (!model_.gCancel) {
            if (reader_.atEnd())
                break;
            if (!readLine()) {
                stopped = true;
                break;
            }
            const qint64 position = reader_.position();
            if ((position / kBlockBytes) % kBlocksPerProgressPoint == 1 && progress_) {
                if (!learnPending()) {
                    stopped = true;
                    break;
                }
                progress_->setPercent(learnPercent(position, length));
                progress_->processEvents();
                if (progress_->cancelRequested())
                    model_.gCancel = true;
            }
        }
        if (!stopped && !learnPending())
            stopped = true;
        if (!stopped) {
            if (model_.gCancel && !reader_.atEnd())
                result_.outcome = LearnResult::Outcome::Cancelled;
            flush();
        }
    }

private:
    // The decoded characters wait in `pending_`, line ends as line feeds,
    // and are learned together: at a progress point, when enough have come,
    // and before anything else ends the source. A line is counted in gTotal
    // once all of its characters were learned, even when its line feed is
    // refused, and the preview ends with the line in which learning stopped.
    struct PendingLine {
        qsizetype lineFeedAt;     // where the line's line feed is in pending_
        qint64 length;            // the line's characters, pieces learned before included
        qsizetype previewLength;  // the preview's length once the line was read
    };

    // Learns the pending characters; false when learning has to stop (the
    // outcome is set).
    bool learnPending()
    {
        if (pending_.isEmpty())
            return true;
        ModelStore::CountResult stop = ModelStore::CountResult::Counted;
        const qsizetype learned = model_.learnText(pending_, cursor_, &stop);
        model_.keptText().append(QStringView(pending_).first(learned));
        const bool all = learned == pending_.size();
        for (const PendingLine &line : lines_) {
            if (learned < line.lineFeedAt) {
                result_.preview.truncate(line.previewLength);
                break;
            }
            model_.gTotal += line.length + 1;
            if (learned == line.lineFeedAt) {
                result_.preview.truncate(line.previewLength);
                break;
            }
        }
        pending_.clear();
        lines_.clear();
        return all || counted(stop);
    }

    bool counted(ModelStore::CountResult r)
    {
        switch (r) {
        case ModelStore::CountResult::Counted:
            return true;
        case ModelStore::CountResult::LimitOverrun:
            result_.outcome = LearnResult::Outcome::LimitOverrun;
            return false;
        case ModelStore::CountResult::CountLimit:
            result_.outcome = LearnResult::Outcome::CountLimit;
            return false;
        case ModelStore::CountResult::OutOfMemory:
            result_.outcome = LearnResult::Outcome::Failed;
            result_.failure = Messages::kOutOfMemory;
            return false;
        }
        return false;
    }

    // Decodes `bytes` onto the pending characters; returns how many bytes
    // were used.
    qsizetype decode(QByteArrayView bytes, bool final)
    {
        return encoding_ == SourceEncoding::Utf8 ? utf8DecodeAppend(bytes, pending_, final)
                                                 : Cp932::decodeAppend(bytes, pending_, final);
    }

    // Reads one line and its line end onto the pending characters; false
    // when learning stops.
    bool readLine()
    {
        reader_.fill(kLineLookahead);
        if (reader_.failed())
            return learnPending() && readFailed();
        if (reader_.available() == 0) {
            // The test said there was more, but the read found the end.
            if (learnPending())
                result_.outcome = LearnResult::Outcome::EndOfFile;
            return false;
        }

        const bool previewOpen = result_.preview.size() < kPreviewStored;
        for (;;) {
            const char *data = reader_.data();
            const qsizetype n = reader_.available();
            qsizetype end = 0;
            while (end < n && data[end] != '\r' && data[end] != '\n')
                ++end;
            const bool lineEnds = end < n;
            const qsizetype before = pending_.size();
            const qsizetype used = decode(QByteArrayView(data, end), lineEnds || reader_.eof());
            if (previewOpen && result_.preview.size() < kPreviewStored)
                result_.preview += QStringView(pending_).sliced(before).left(kPreviewStored - result_.preview.size());
            lineLength_ += pending_.size() - before;
            reader_.skip(used);
            if (lineEnds) {
                const bool cr = *reader_.data() == '\r';
                reader_.skip(1);
                if (cr) {
                    if (reader_.available() == 0)
                        reader_.refill();
                    if (reader_.available() > 0 && *reader_.data() == '\n')
                        reader_.skip(1);
                }
                break;
            }
            if (reader_.eof())
                break;
            if (pending_.size() >= kPendingChars && !learnPending())
                return false;
            reader_.refill();
            if (reader_.failed())
                return learnPending() && readFailed();
        }
        lines_.push_back(PendingLine{pending_.size(), lineLength_, result_.preview.size()});
        pending_ += ModelStore::kLineFeed;
        lineLength_ = 0;
        return pending_.size() < kPendingChars || learnPending();
    }

    bool readFailed()
    {
        result_.outcome = LearnResult::Outcome::Failed;
        result_.failure = Messages::kReadError + QStringLiteral("(") + device_.errorString() + QStringLiteral(")");
        return false;
    }

    // N - 1 further line feeds, back to the start state. The line feed is
    // always character 1.
    void flush()
    {
        const QString lineFeeds(model_.gDim - 1, ModelStore::kLineFeed);
        ModelStore::CountResult stop = ModelStore::CountResult::Counted;
        if (model_.learnText(lineFeeds, cursor_, &stop) < lineFeeds.size())
            counted(stop);
    }

    ModelStore &model_;
    QIODevice &device_;
    Reader reader_;
    ProgressReporter *progress_;
    SourceEncoding encoding_;
    LearnResult &result_;
    LearnCursor cursor_;
    QString pending_;
    std::vector<PendingLine> lines_;
    qint64 lineLength_ = 0; // characters of the line being read so far
};

} // namespace

int learnPercent(qint64 position, qint64 length)
{
    if (length <= 0)
        return 0;
    const qint64 percent = position / kBlockBytes * kPercentPerBlock / length;
    return int(std::min<qint64>(percent, std::numeric_limits<int>::max()));
}

QString sourceFirstEntry(int number, const QString &path, bool fromClipboard)
{
    return signedNumberText(number) + (fromClipboard ? QStringLiteral(". <ｸﾘｯﾌﾟﾎﾞｰﾄﾞから>") : QStringLiteral(". ") + path);
}

QString sourceSecondEntry(const QString &preview)
{
    return QStringLiteral("　.....") + preview.left(kPreviewShown);
}

LearnResult LearnSource(ModelStore &model, QIODevice &device, const QString &path, ProgressReporter *progress,
                        SourceEncoding encoding)
{
    LearnResult result;
    model.keptText().openSource();
    Learner(model, device, progress, encoding, result).run();
    device.close();
    if (!result.recorded()) {
        model.keptText().dropSource();
        return result;
    }
    model.keptText().closeSource();

    ++model.gReadCount;
    result.firstEntry = sourceFirstEntry(model.gReadCount, path, model.gClipRead);
    model.gClipRead = false;
    result.secondEntry = sourceSecondEntry(result.preview);
    return result;
}

LearnResult LearnSource(ModelStore &model, const QString &path, ProgressReporter *progress, SourceEncoding encoding)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        LearnResult result;
        result.outcome = LearnResult::Outcome::OpenFailed;
        result.failure = file.errorString();
        return result;
    }
    return LearnSource(model, file, path, progress, encoding);
}
