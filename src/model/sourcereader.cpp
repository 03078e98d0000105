#include "model/sourcereader.h"

#include "common/codepage.h"
#include "common/messages.h"
#include "common/numbertext.h"
#include "model/modelstore.h"

#include <QFile>

#include <cstring>
#include <limits>

namespace {

constexpr qsizetype kBufferSize = qsizetype(1) << 18;
// How far an all-ASCII beginning is read on to find the file's encoding.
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

const QByteArray kUtf8Bom("\xEF\xBB\xBF", 3);

bool hasNonAscii(QByteArrayView bytes, qsizetype *at)
{
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (static_cast<unsigned char>(bytes[i]) >= 0x80) {
            *at = i;
            return true;
        }
    }
    return false;
}

// Reads the file through a buffer and keeps the read position.
class Reader {
public:
    explicit Reader(QFile &file) : file_(file) { buffer_.reserve(kBufferSize + kLineLookahead); }

    // Reads more bytes behind those not yet used; false when none came.
    bool refill()
    {
        if (eof_)
            return false;
        buffer_.remove(0, pos_);
        pos_ = 0;
        const qsizetype old = buffer_.size();
        buffer_.resize(old + kBufferSize);
        const qint64 got = file_.read(buffer_.data() + old, kBufferSize);
        buffer_.resize(old + std::max<qint64>(got, 0));
        if (got < 0) {
            error_ = true;
            eof_ = true;
        } else if (got == 0) {
            eof_ = true;
        }
        return got > 0;
    }

    // The test for the end: nothing left in the buffer and nothing more in the file.
    bool atEnd() const { return pos_ >= buffer_.size() && (eof_ || file_.atEnd()); }

    qsizetype available() const { return buffer_.size() - pos_; }
    const char *data() const { return buffer_.constData() + pos_; }
    void skip(qsizetype n) { pos_ += n; }
    bool eof() const { return eof_; }
    bool failed() const { return error_; }
    // The position in the file of the next byte to be used.
    qint64 position() const { return file_.pos() - (buffer_.size() - pos_); }

private:
    QFile &file_;
    QByteArray buffer_;
    qsizetype pos_ = 0;
    bool eof_ = false;
    bool error_ = false;
};

SourceEncoding detectEncoding(QFile &file, Reader &reader)
{
    const QByteArrayView head(reader.data(), reader.available());
    if (head.startsWith(kUtf8Bom))
        return SourceEncoding::Utf8;
    qsizetype at = 0;
    if (hasNonAscii(head, &at))
        return isValidUtf8(head.sliced(at), !reader.eof()) ? SourceEncoding::Utf8 : SourceEncoding::Cp932;
    if (reader.eof() || file.isSequential())
        return SourceEncoding::Cp932;
    // All ASCII so far: look on for the first other byte, then come back.
    const qint64 resume = file.pos();
    SourceEncoding found = SourceEncoding::Cp932;
    while (file.pos() < kDetectionReach) {
        const QByteArray chunk = file.read(kBufferSize);
        if (chunk.isEmpty())
            break;
        if (hasNonAscii(chunk, &at)) {
            found = isValidUtf8(QByteArrayView(chunk).sliced(at), !file.atEnd()) ? SourceEncoding::Utf8
                                                                               : SourceEncoding::Cp932;
            break;
        }
    }
    file.seek(resume);
    return found;
}

class Learner {
public:
    Learner(ModelStore &model, QFile &file, LearnProgress *progress, SourceEncoding encoding, LearnResult &result)
        : model_(model), file_(file), reader_(file), progress_(progress), encoding_(encoding), result_(result)
    {
    }

    void run()
    {
        reader_.refill();
        if (encoding_ == SourceEncoding::Auto)
            encoding_ = detectEncoding(file_, reader_);
        result_.encoding = encoding_;
        if (encoding_ == SourceEncoding::Utf8 && QByteArrayView(reader_.data(), reader_.available()).startsWith(kUtf8Bom))
            reader_.skip(kUtf8Bom.size());

        key_ = model_.startPackedKey();
        state_ = 0;
        leadsTo_ = nullptr;
        if (progress_)
            progress_->started();
        model_.gCancel = false;

        const qint64 length = file_.size();
        bool stopped = false;
        while (!model_.gCancel) {
            if (reader_.atEnd())
                break;
            if (!learnLine()) {
                stopped = true;
                break;
            }
            const qint64 position = reader_.position();
            if ((position / kBlockBytes) % kBlocksPerProgressPoint == 1 && progress_) {
                progress_->setPercent(learnPercent(position, length));
                progress_->processEvents();
            }
        }
        if (!stopped) {
            if (model_.gCancel && !reader_.atEnd())
                result_.outcome = LearnResult::Outcome::Cancelled;
            flush();
        }
    }

private:
    // Learns one character; false when learning has to stop (the outcome is
    // set). The state of the current key is known from the transition that
    // led to it once learning has found it; otherwise it is looked up (or
    // added) and remembered in that transition.
    bool step(QChar ch)
    {
        if (state_ == 0) {
            state_ = model_.findStatue(key_);
            if (state_ == 0)
                state_ = model_.addStatue(key_);
            if (leadsTo_)
                *leadsTo_ = std::uint16_t(state_);
        }
        int c = model_.findString(ch);
        if (c == 0)
            c = model_.AddString(ch);
        if (!counted(model_.countTransition(state_, c, &leadsTo_)))
            return false;
        key_ = model_.nextPackedKey(key_, ch);
        state_ = *leadsTo_;
        return true;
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

    qsizetype decode(QByteArrayView bytes, bool final)
    {
        chunk_.clear();
        return encoding_ == SourceEncoding::Utf8 ? utf8DecodeAppend(bytes, chunk_, final)
                                                 : Cp932::decodeAppend(bytes, chunk_, final);
    }

    // Reads and learns one line and its line end; false when learning stops.
    bool learnLine()
    {
        if (reader_.available() < kLineLookahead)
            reader_.refill();
        if (reader_.failed())
            return readFailed();
        if (reader_.available() == 0) {
            // The test said there was more, but the read found the end.
            result_.outcome = LearnResult::Outcome::EndOfFile;
            return false;
        }

        const bool previewOpen = result_.preview.size() < kPreviewStored;
        qint64 lineLength = 0;
        for (;;) {
            const char *data = reader_.data();
            const qsizetype n = reader_.available();
            qsizetype end = 0;
            while (end < n && data[end] != '\r' && data[end] != '\n')
                ++end;
            const bool lineEnds = end < n;
            const qsizetype used = decode(QByteArrayView(data, end), lineEnds || reader_.eof());
            if (previewOpen && result_.preview.size() < kPreviewStored)
                result_.preview += QStringView(chunk_).left(kPreviewStored - result_.preview.size());
            for (QChar ch : std::as_const(chunk_)) {
                if (!step(ch))
                    return false;
            }
            lineLength += chunk_.size();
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
            reader_.refill();
            if (reader_.failed())
                return readFailed();
        }
        model_.gTotal += lineLength + 1;
        return step(ModelStore::kLineFeed);
    }

    bool readFailed()
    {
        result_.outcome = LearnResult::Outcome::Failed;
        result_.failure = Messages::kReadError + QStringLiteral("(") + file_.errorString() + QStringLiteral(")");
        return false;
    }

    // N - 1 further line feeds, back to the start state. The line feed is
    // always character 1.
    void flush()
    {
        for (int i = 1; i < model_.gDim; ++i) {
            if (!step(ModelStore::kLineFeed))
                return;
        }
    }

    ModelStore &model_;
    QFile &file_;
    Reader reader_;
    LearnProgress *progress_;
    SourceEncoding encoding_;
    LearnResult &result_;
    PackedKey key_ = 0;
    int state_ = 0;                       // the state of key_, 0 while not known
    std::uint16_t *leadsTo_ = nullptr;    // where the last transition keeps the state it leads to
    QString chunk_;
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

LearnResult LearnSource(ModelStore &model, const QString &path, LearnProgress *progress, SourceEncoding encoding)
{
    LearnResult result;
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        result.outcome = LearnResult::Outcome::OpenFailed;
        result.failure = file.errorString();
        return result;
    }

    Learner(model, file, progress, encoding, result).run();
    file.close();
    if (!result.recorded())
        return result;

    ++model.gReadCount;
    result.firstEntry = sourceFirstEntry(model.gReadCount, path, model.gClipRead);
    model.gClipRead = false;
    result.secondEntry = sourceSecondEntry(result.preview);
    return result;
}
