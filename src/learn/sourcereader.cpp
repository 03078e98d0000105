#include "learn/sourcereader.h"

#include "common/codepage.h"
#include "common/messages.h"
#include "common/numbertext.h"
#include "common/terminaltext.h"
#include "sources/aozorafilter.h"
#include "sources/encodingjudge.h"
#include "learn/learningthread.h"
#include "model/modelstore.h"
#include "sources/sourcedecoder.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace {

constexpr qsizetype kBufferSize = qsizetype(1) << 18;
// At the start of a line at least this many bytes are in the buffer (or the
// rest of the file), so that the preview sees the line's first characters
// even when learning stops within them.
constexpr qsizetype kLineLookahead = 1024;
// Enough bytes for the longest escape sequence.
constexpr qsizetype kEscapeLookahead = 8;
constexpr int kPreviewStored = 100;
constexpr int kPreviewShown = 80;
constexpr qint64 kBlockBytes = 128;
constexpr qint64 kBlocksPerProgressPoint = 5;
constexpr qint64 kPercentPerBlock = 12800;
// How many decoded characters are learned together at most, when nothing
// asks for them sooner.
constexpr qsizetype kPendingChars = qsizetype(1) << 16;
// A source of a known size is learned on the learning thread only from this
// many bytes: it then fills several buffers, so that reading and learning
// overlap for most of it.
constexpr qint64 kThreadMinBytes = 4 * kPendingChars;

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
        errno = 0;
        const qint64 got = device_.read(buffer_.data() + old, kBufferSize);
        const int readErrno = errno;
        buffer_.resize(old + std::max<qint64>(got, 0));
        if (got < 0) {
            error_ = true;
            systemError_ = readErrno;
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
    // The errno that the failed read of a file left, or 0.
    int systemError() const { return qobject_cast<const QFileDevice *>(&device_) ? systemError_ : 0; }
    // The position in the device of the next byte to be used.
    qint64 position() const { return bytesRead_ - (buffer_.size() - pos_); }

private:
    QIODevice &device_;
    QByteArray buffer_;
    qsizetype pos_ = 0;
    qint64 bytesRead_ = 0;
    bool eof_ = false;
    bool error_ = false;
    int systemError_ = 0;
};

// The bytes from one point of a source to the judge's reach, read on from
// the reader's buffer as the judge asks for them: from a device that can
// seek by reading on and setting it back, from a sequential one into the
// reader's buffer, where they stay to be learned.
class LookAhead : public EncodingJudge::Bytes {
public:
    LookAhead(Reader &reader, QIODevice &device, qsizetype offset, qint64 length)
        : reader_(reader), device_(device), offset_(offset), length_(length)
    {
        if (!device_.isSequential())
            resume_ = device_.pos();
    }
    ~LookAhead() override { setBack(); }

    QByteArrayView next() override
    {
        if (done_ >= length_)
            return {};
        const qsizetype inBuffer = reader_.available() - offset_;
        if (done_ < inBuffer)
            return take(QByteArrayView(reader_.data() + offset_ + done_, inBuffer - done_));
        if (device_.isSequential()) {
            if (!reader_.refill())
                return {};
            return next();
        }
        chunk_ = device_.read(std::min<qint64>(kBufferSize, length_ - done_));
        readOn_ = true;
        return take(chunk_);
    }

private:
    QByteArrayView take(QByteArrayView bytes)
    {
        bytes = bytes.first(std::min<qint64>(bytes.size(), length_ - done_));
        done_ += bytes.size();
        return bytes;
    }

    void setBack()
    {
        if (readOn_)
            device_.seek(resume_);
        readOn_ = false;
    }

    Reader &reader_;
    QIODevice &device_;
    qsizetype offset_;   // the first byte judged, from the reader's next byte
    qint64 length_;      // how many bytes at most
    qint64 done_ = 0;
    qint64 resume_ = 0;
    bool readOn_ = false;
    QByteArray chunk_;
};

class Learner final : private AozoraFilter::Sink {
public:
    // With `decoded`, the characters are appended there instead of being
    // learned (`model` then only counts them, and gets no closing line feeds).
    Learner(ModelStore &model, QIODevice &device, ProgressReporter *progress, SourceEncoding encoding,
            SourceFilter filter, LearnResult &result, QString *decoded = nullptr)
        : model_(model), device_(device), reader_(device), progress_(progress), encoding_(encoding),
          filtered_(filter == SourceFilter::AozoraNotation), result_(result), decoded_(decoded)
    {
    }

    ~Learner() override
    {
        // Texts are left on the thread only when something was thrown.
        if (learningThread_) {
            dropHandedOver();
            learningThread_->release();
        }
    }
    Learner(const Learner &) = delete;
    Learner &operator=(const Learner &) = delete;

    void run()
    {
        reader_.fill(3);
        qsizetype markLength = 0;
        const SourceEncoding marked = EncodingJudge::marked(QByteArrayView(reader_.data(), reader_.available()), &markLength);
        judgePending_ = encoding_ == SourceEncoding::Auto && marked == SourceEncoding::Auto;
        if (encoding_ == SourceEncoding::Auto)
            encoding_ = marked;
        else if (encoding_ == SourceEncoding::Utf16)
            encoding_ = marked == SourceEncoding::Utf16Be ? SourceEncoding::Utf16Be : SourceEncoding::Utf16Le;
        decoder_ = SourceDecoder(encoding_);
        // A mark is not learned when it is the mark of the encoding read.
        if (marked == decoder_.encoding())
            reader_.skip(markLength);
        result_.encoding = decoder_.encoding();
        // Later reads are checked line by line; a source whose first read
        // failed would otherwise pass for an empty one.
        if (reader_.failed() && reader_.available() == 0) {
            readFailed();
            return;
        }

        cursor_ = model_.startCursor();
        // A source long enough to fill several buffers claims the learning
        // thread now, so that it is ready for the first of them (one of a
        // size not known claims it when its first buffer is full); never
        // where the process has one processor.
        const bool thread = !progress_ && !decoded_ && LearningThread::worthStarting();
        threadTried_ = !thread || !device_.isSequential();
        if (thread && !device_.isSequential() && device_.size() >= kThreadMinBytes)
            learningThread_ = LearningThread::claim();
        if (progress_)
            progress_->started();
        model_.gCancel = false;

        const qint64 length = device_.size();
        bool stopped = false;
        // Progress points still to pass over without the reporter.
        int quietPoints = 0;
        while (!model_.gCancel) {
            if (reader_.atEnd())
                break;
            if (!readLine()) {
                stopped = true;
                break;
            }
            const qint64 position = reader_.position();
            if ((position / kBlockBytes) % kBlocksPerProgressPoint == 1 && progress_) {
                if (quietPoints > 0) {
                    --quietPoints;
                    continue;
                }
                if (!learnPending()) {
                    stopped = true;
                    break;
                }
                progress_->setPercent(learnPercent(position, length));
                progress_->processEvents();
                if (progress_->cancelRequested())
                    model_.gCancel = true;
                else
                    quietPoints = progress_->quietPoints();
            }
        }
        if (!stopped && filtered_)
            filter_.finish(*this);
        if (!stopped && !learnPending())
            stopped = true;
        if (!stopped) {
            if (model_.gCancel && !reader_.atEnd())
                result_.outcome = LearnResult::Outcome::Cancelled;
            flush();
        }
        result_.encoding = stoppedMeanwhile_ ? stoppedEncoding_ : decoder_.encoding();
        result_.replacedBytes = stoppedMeanwhile_ ? stoppedReplaced_ : decoder_.replaced();
        if (filtered_) {
            result_.notationRead = filter_.fedCharacters();
            result_.notationTakenOut = filter_.takenOutCharacters();
            result_.notationTookMost = filter_.tookMost();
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
        if (!takeLearned())
            return false;
        if (pending_.isEmpty())
            return true;
        ModelStore::CountResult stop = ModelStore::CountResult::Counted;
        if (decoded_)
            decoded_->append(pending_);
        const qsizetype learned = decoded_ ? pending_.size() : model_.learnText(pending_, cursor_, &stop);
        const bool goOn = account(pending_, lines_, learned, stop);
        pending_.resize(0);
        lines_.clear();
        return goOn;
    }

    // The same, the pending characters learned by the learning thread while
    // the next ones are read; false when the characters handed over before
    // had to stop learning. Where there is no thread they are learned here.
    bool learnPendingMeanwhile()
    {
        // With a reporter (the window), here: its rounds of events wait for
        // what is pending to be learned, every few milliseconds, so the
        // model would go from one processor's caches to the other's at
        // every round, and the window gained nothing from the thread.
        if (progress_ || pending_.isEmpty())
            return learnPending();
        if (!threadTried_) {
            threadTried_ = true;
            learningThread_ = LearningThread::claim();
        }
        LearningThread *thread = learningThread_;
        if (!thread)
            return learnPending();
        // The new characters go to the thread first, behind those handed
        // over before, so that the thread finds them waiting when it is
        // done with those; then the result of those is taken and accounted
        // for while the thread learns the new ones. What reading has set so
        // far is kept with them, for the case that they stop learning: then
        // what is read after them does not count.
        Learning &next = handedOver_[(firstHandedOver_ + thread->handedOver()) % kHandedOver];
        next.text.swap(pending_);
        next.lines.swap(lines_);
        pending_.resize(0);
        lines_.clear();
        next.previewLength = result_.preview.size();
        next.heldNul = result_.heldNul;
        next.encoding = decoder_.encoding();
        next.replaced = decoder_.replaced();
        thread->learn(model_, next.text, cursor_);
        return thread->handedOver() < kHandedOver || takeOneLearned();
    }

    // Takes back the first of the characters handed over to the learning
    // thread and accounts for them; false when learning has to stop, and
    // then those handed over after them are taken back unlearned.
    bool takeOneLearned()
    {
        Learning &done = handedOver_[firstHandedOver_];
        firstHandedOver_ = (firstHandedOver_ + 1) % kHandedOver;
        ModelStore::CountResult stop = ModelStore::CountResult::Counted;
        const qsizetype learned = learningThread_->result(&stop);
        if (learned < done.text.size()) {
            result_.preview.truncate(done.previewLength);
            result_.heldNul = done.heldNul;
            stoppedEncoding_ = done.encoding;
            stoppedReplaced_ = done.replaced;
            stoppedMeanwhile_ = true;
        }
        const bool goOn = account(done.text, done.lines, learned, stop);
        done.text.resize(0);
        done.lines.clear();
        if (!goOn)
            dropHandedOver();
        return goOn;
    }

    // Takes the results of all the characters handed over to the learning
    // thread, in turn; false when learning has to stop.
    bool takeLearned()
    {
        while (learningThread_ && learningThread_->handedOver() > 0) {
            if (!takeOneLearned())
                return false;
        }
        return true;
    }

    // Takes back what is left on the learning thread without accounting
    // for it (not learned, since learning stopped before it, or learned
    // while something was thrown here).
    void dropHandedOver()
    {
        while (learningThread_->handedOver() > 0) {
            ModelStore::CountResult stop = ModelStore::CountResult::Counted;
            try {
                learningThread_->result(&stop);
            } catch (...) {
            }
            Learning &dropped = handedOver_[firstHandedOver_];
            firstHandedOver_ = (firstHandedOver_ + 1) % kHandedOver;
            dropped.text.resize(0);
            dropped.lines.clear();
        }
    }

    // What learning `learned` of the characters of `text` (with its lines)
    // leaves: the kept text, the total, the preview; false when learning
    // has to stop.
    bool account(const QString &text, const std::vector<PendingLine> &lines, qsizetype learned,
                 ModelStore::CountResult stop)
    {
        model_.keptText().append(QStringView(text).first(learned));
        const bool all = learned == text.size();
        for (const PendingLine &line : lines) {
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

    // While the bytes so far are all below 0x80 (and no escape byte came,
    // which ISO-2022-JP begins with), every candidate but UTF-16 reads them
    // alike: they are learned as code page 932 until the first other byte,
    // from which the encoding is judged. A NUL byte among the first bytes
    // has the source judged from its start, where UTF-16 is possible: the
    // first look sees them all (kLineLookahead).
    void judgeWhenDue()
    {
        static_assert(kLineLookahead >= EncodingJudge::kNulReach);
        const qint64 position = reader_.position();
        const qint64 from = std::max(position, scannedTo_);
        const char *data = reader_.data();
        const qsizetype n = reader_.available();
        if (position == 0 && scannedTo_ == 0
            && std::memchr(data, 0, std::size_t(std::min(n, EncodingJudge::kNulReach)))) {
            judgePending_ = false;
            LookAhead bytes(reader_, device_, 0, EncodingJudge::kReach);
            decoder_ = SourceDecoder(EncodingJudge::judge(bytes, true));
            return;
        }
        qsizetype at = qsizetype(from - position);
        // Eight bytes at a time while none is above 0x7F or an escape.
        constexpr std::uint64_t kHigh = 0x8080808080808080u;
        constexpr std::uint64_t kOnes = 0x0101010101010101u;
        for (std::uint64_t word; at + 8 <= n; at += 8) {
            std::memcpy(&word, data + at, sizeof word);
            const std::uint64_t escapes = word ^ (kOnes * 0x1B);
            if (((word | ((escapes - kOnes) & ~escapes)) & kHigh) != 0)
                break;
        }
        while (at < n && static_cast<unsigned char>(data[at]) < 0x80 && data[at] != '\x1B')
            ++at;
        scannedTo_ = position + at;
        if (at == n && !reader_.eof())
            return;
        judgePending_ = false;
        if (at == n)
            return;
        LookAhead bytes(reader_, device_, at, EncodingJudge::kReach);
        decoder_ = SourceDecoder(EncodingJudge::judge(bytes, false));
    }

    // Decodes `bytes` onto `out`; returns how many bytes were used.
    qsizetype decode(QByteArrayView bytes, QString &out, bool final)
    {
        const qsizetype before = out.size();
        const qsizetype used = decoder_.decodeAppend(bytes, out, final);
        if (!result_.heldNul) {
            result_.heldNul = decoder_.unitBytes() == 1 ? std::memchr(bytes.data(), 0, std::size_t(used)) != nullptr
                                                         : QStringView(out).sliced(before).contains(QChar(0));
        }
        return used;
    }

    // What the filter lets through.
    void text(QStringView text) override
    {
        pending_ += text;
        if (previewOpen_ && result_.preview.size() < kPreviewStored)
            result_.preview += text.left(kPreviewStored - result_.preview.size());
        lineLength_ += text.size();
    }

    void lineEnd() override
    {
        lines_.push_back(PendingLine{pending_.size(), lineLength_, result_.preview.size()});
        pending_ += ModelStore::kLineFeed;
        lineLength_ = 0;
        previewOpen_ = result_.preview.size() < kPreviewStored;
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

        if (!filtered_)
            previewOpen_ = result_.preview.size() < kPreviewStored;
        // Whether the line gave a character or a line end: a last line of
        // bytes that give none (an escape sequence alone) is no line.
        bool lineGiven = false;
        for (;;) {
            if (judgePending_)
                judgeWhenDue();
            const char *data = reader_.data();
            const qsizetype n = reader_.available();
            const qsizetype end = decoder_.findLineEnd(QByteArrayView(data, n));
            const bool lineEnds = end < n;
            const bool final = lineEnds || reader_.eof();
            lineGiven = lineGiven || lineEnds;
            if (filtered_) {
                scratch_.clear();
                reader_.skip(decode(QByteArrayView(data, end), scratch_, final));
                lineGiven = lineGiven || !scratch_.isEmpty();
                filter_.feed(scratch_, lineGiven && (lineEnds || (reader_.eof() && reader_.available() == 0)), *this);
            } else {
                const qsizetype before = pending_.size();
                const qsizetype used = decode(QByteArrayView(data, end), pending_, final);
                lineGiven = lineGiven || pending_.size() > before;
                if (previewOpen_ && result_.preview.size() < kPreviewStored)
                    result_.preview += QStringView(pending_).sliced(before).left(kPreviewStored - result_.preview.size());
                lineLength_ += pending_.size() - before;
                reader_.skip(used);
            }
            if (lineEnds) {
                // The judge may have chosen UTF-16 in this line.
                const int unit = decoder_.unitBytes();
                const bool cr = decoder_.lineEndAt(QByteArrayView(reader_.data(), reader_.available())) == '\r';
                reader_.skip(unit);
                if (cr) {
                    // A CR and an LF with only a choice of set between them
                    // (ISO-2022-JP) are one line end, as their characters are.
                    for (;;) {
                        reader_.fill(kEscapeLookahead);
                        if (judgePending_)
                            judgeWhenDue();
                        const qsizetype silent =
                            decoder_.takeSilentBytes(QByteArrayView(reader_.data(), reader_.available()));
                        if (silent == 0)
                            break;
                        reader_.skip(silent);
                    }
                    if (decoder_.lineEndAt(QByteArrayView(reader_.data(), reader_.available())) == '\n')
                        reader_.skip(unit);
                }
                break;
            }
            if (reader_.eof()) {
                if (filtered_)
                    return pending_.size() < kPendingChars || learnPendingMeanwhile();
                break;
            }
            if (pending_.size() >= kPendingChars && !learnPendingMeanwhile())
                return false;
            reader_.refill();
            if (reader_.failed())
                return learnPending() && readFailed();
        }
        if (!filtered_ && lineGiven)
            lineEnd();
        return pending_.size() < kPendingChars || learnPendingMeanwhile();
    }

    bool readFailed()
    {
        result_.outcome = LearnResult::Outcome::Failed;
        // The system's text in the locale's language and character set,
        // which the device's own text is not.
        const int code = reader_.systemError();
        const QString cause = code != 0 ? TerminalText::systemError(code) : device_.errorString();
        result_.failure = Messages::kReadError + QStringLiteral("(") + cause + QStringLiteral(")");
        return false;
    }

    // N - 1 further line feeds, back to the start state. The line feed is
    // always character 1.
    void flush()
    {
        if (decoded_)
            return;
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
    bool filtered_;
    LearnResult &result_;
    QString *decoded_;
    SourceDecoder decoder_;
    bool judgePending_ = false;
    qint64 scannedTo_ = 0;   // the bytes before are below 0x80 and no escape
    AozoraFilter filter_;
    QString scratch_;        // the decoded piece that the filter takes
    LearnCursor cursor_;
    QString pending_;
    std::vector<PendingLine> lines_;
    // The characters the learning thread has, and what reading had set when
    // they were handed over.
    struct Learning {
        QString text;
        std::vector<PendingLine> lines;
        qsizetype previewLength = 0;
        bool heldNul = false;
        SourceEncoding encoding = SourceEncoding::Cp932;
        qint64 replaced = 0;
    };
    static constexpr int kHandedOver = 2;
    Learning handedOver_[kHandedOver]; // in order from firstHandedOver_
    int firstHandedOver_ = 0;
    LearningThread *learningThread_ = nullptr; // claimed for this source
    bool threadTried_ = false;                 // whether to claim it is decided
    // Set when they stopped learning: what reading had set then.
    bool stoppedMeanwhile_ = false;
    SourceEncoding stoppedEncoding_ = SourceEncoding::Cp932;
    qint64 stoppedReplaced_ = 0;
    qint64 lineLength_ = 0; // characters of the line being read so far
    bool previewOpen_ = true;
};

} // namespace

int learnPercent(qint64 position, qint64 length)
{
    if (length <= 0)
        return 0;
    const qint64 percent = position / kBlockBytes * kPercentPerBlock / length;
    return int(std::min<qint64>(percent, std::numeric_limits<int>::max()));
}

bool sourceHoldsNoCharacter(QByteArrayView bytes, SourceEncoding encoding)
{
    qsizetype markLength = 0;
    const SourceEncoding marked = EncodingJudge::marked(bytes, &markLength);
    if (encoding == SourceEncoding::Auto)
        encoding = marked != SourceEncoding::Auto ? marked : EncodingJudge::judge(bytes.sliced(markLength), true);
    else if (encoding == SourceEncoding::Utf16)
        encoding = marked == SourceEncoding::Utf16Be ? SourceEncoding::Utf16Be : SourceEncoding::Utf16Le;
    SourceDecoder decoder(encoding);
    if (marked == decoder.encoding())
        bytes = bytes.sliced(markLength);
    QString text;
    decoder.decodeAppend(bytes, text, true);
    return text.isEmpty();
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
                        SourceEncoding encoding, SourceFilter filter)
{
    LearnResult result;
    model.keptText().openSource();
    Learner(model, device, progress, encoding, filter, result).run();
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

LearnResult DecodeSource(QIODevice &device, QString *text, SourceEncoding encoding, SourceFilter filter,
                         ProgressReporter *progress)
{
    LearnResult result;
    // A model of no table, which only counts what is read and keeps
    // nothing; made once per thread, since a collection has thousands of
    // sources.
    thread_local ModelStore counter;
    counter.keptText().setKeeping(false);
    Learner(counter, device, progress, encoding, filter, result, text).run();
    device.close();
    return result;
}

LearnResult LearnSource(ModelStore &model, const QString &path, ProgressReporter *progress, SourceEncoding encoding,
                        SourceFilter filter)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        LearnResult result;
        result.outcome = LearnResult::Outcome::OpenFailed;
        result.failure = file.errorString();
        return result;
    }
    return LearnSource(model, file, path, progress, encoding, filter);
}
