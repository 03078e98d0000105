#include "sources/collection.h"

#include "sources/archivereader.h"

#include <QBuffer>
#include <QFile>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#ifdef __linux__
#include <sched.h>
#endif

namespace {

constexpr int kDeepestArchive = 2; // an archive among the members of an archive is opened; one inside that is not
// A file up to this size is read whole when reached, told from an archive
// in memory and given from there: one read of it instead of three (the
// start, the end that a ZIP is looked for at, and the reading itself).
constexpr qint64 kWholeFileBytes = 1 << 20;

// Members read ahead while fewer than this many of their bytes wait, and
// fewer than this many of them (empty members and skipped ones hold none).
constexpr qint64 kAheadBytes = qint64(8) << 20;
constexpr size_t kAheadMembers = 1024;

// Whether a thread beside the caller's would have a processor of its own.
bool readingAheadPays()
{
#ifdef __linux__
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return CPU_COUNT(&set) > 1;
#endif
    return std::thread::hardware_concurrency() > 1;
}

} // namespace

// The members of an archive read by ArchiveReader::next() on a thread of
// its own, each with the reader's position after it, while fewer than
// kAheadBytes and kAheadMembers of them wait to be taken. The reader is the thread's until
// this is gone; what the thread throws is thrown again by take().
class MemberReadAhead {
public:
    MemberReadAhead(ArchiveReader &reader, qint64 limit) : reader_(reader), limit_(limit)
    {
        thread_ = std::thread([this] { run(); });
    }

    ~MemberReadAhead()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        toReader_.notify_one();
        thread_.join();
    }

    MemberReadAhead(const MemberReadAhead &) = delete;
    MemberReadAhead &operator=(const MemberReadAhead &) = delete;

    // The next member and the reader's position after it; false after the
    // last.
    bool take(ArchiveMember &member, qint64 *position)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        toTaker_.wait(lock, [this] { return !waiting_.empty() || ended_; });
        if (waiting_.empty()) {
            if (thrown_)
                std::rethrow_exception(std::exchange(thrown_, nullptr));
            return false;
        }
        member = std::move(waiting_.front().member);
        *position = waiting_.front().position;
        waiting_.pop_front();
        waitingBytes_ -= member.bytes.size();
        lock.unlock();
        toReader_.notify_one();
        return true;
    }

private:
    struct Read {
        ArchiveMember member;
        qint64 position;
    };

    void run()
    {
        try {
            for (;;) {
                {
                    std::unique_lock<std::mutex> lock(mutex_);
                    toReader_.wait(lock, [this] {
                        return stop_ || (waitingBytes_ < kAheadBytes && waiting_.size() < kAheadMembers);
                    });
                    if (stop_)
                        break;
                }
                Read read;
                const bool member = reader_.next(read.member, limit_) == ArchiveReader::Step::Member;
                read.position = reader_.position();
                const std::lock_guard<std::mutex> lock(mutex_);
                if (!member)
                    break;
                waitingBytes_ += read.member.bytes.size();
                waiting_.push_back(std::move(read));
                toTaker_.notify_one();
            }
        } catch (...) {
            const std::lock_guard<std::mutex> lock(mutex_);
            thrown_ = std::current_exception();
        }
        const std::lock_guard<std::mutex> lock(mutex_);
        ended_ = true;
        toTaker_.notify_one();
    }

    ArchiveReader &reader_;
    const qint64 limit_;
    std::mutex mutex_;
    std::condition_variable toReader_;
    std::condition_variable toTaker_;
    std::deque<Read> waiting_;       // guarded by mutex_, as all below
    qint64 waitingBytes_ = 0;
    bool stop_ = false;
    bool ended_ = false;
    std::exception_ptr thrown_;
    std::thread thread_;
};

Collection::Collection(const QString &path, qint64 memberLimit) : walk_(path), memberLimit_(memberLimit) {}

Collection::~Collection() = default;

QIODevice *Collection::device() const
{
    if (member_)
        return member_.get();
    if (current_.fault == SourceFault::None && !outer_ && file_)
        return file_.get();
    return nullptr;
}

double Collection::done() const
{
    if (ended_)
        return walk_.done(1);
    // A device closed by its reader was read to its end.
    const QIODevice *device = member_ ? static_cast<const QIODevice *>(member_.get()) : file_.get();
    if (!outer_ && device && !device->isOpen())
        return walk_.done(1);
    const qint64 within = outer_ ? (ahead_ ? outerPosition_ : outer_->position()) : device ? device->pos() : 0;
    return walk_.done(fileSize_ > 0 ? double(within) / double(fileSize_) : 0);
}

bool Collection::next()
{
    member_.reset();
    current_ = CollectionSource();
    if (ended_)
        return false;
    started_ = true;
    for (;;) {
        Take take;
        if (inner_) {
            take = takeMember(2);
            if (take == Take::End)
                inner_.reset();
        } else if (outer_) {
            take = takeMember(1);
            if (take == Take::End) {
                ahead_.reset();
                outer_.reset();
            }
        } else {
            file_.reset();
            fileSize_ = 0;
            WalkedFile walked;
            if (!walk_.next(&walked)) {
                ended_ = true;
                return false;
            }
            take = takeFile(walked);
        }
        if (take == Take::Given)
            return true;
    }
}

Collection::Take Collection::takeFile(const WalkedFile &walked)
{
    current_.entry = walked.path;
    if (walked.fault != SourceFault::None) {
        current_.fault = walked.fault;
        return Take::Given;
    }
    file_ = std::make_unique<QFile>(walked.path);
    if (!file_->open(QIODevice::ReadOnly)) {
        current_.fault = SourceFault::OpenFailed;
        current_.detail = file_->errorString();
        file_.reset();
        return Take::Given;
    }
    if (file_->isSequential())
        return Take::Given; // a pipe: read as it comes, as a file given alone is
    fileSize_ = file_->size();
    current_.size = fileSize_;
    ArchiveReader::Kind kind;
    QByteArray whole;
    bool inMemory = fileSize_ <= kWholeFileBytes;
    if (inMemory) {
        whole = file_->read(kWholeFileBytes + 1);
        if (file_->error() != QFileDevice::NoError) {
            current_.fault = SourceFault::OpenFailed;
            current_.detail = file_->errorString();
            file_.reset();
            return Take::Given;
        }
        inMemory = whole.size() <= kWholeFileBytes; // else it grew: read from the file after all
        if (!inMemory) {
            whole.clear();
            file_->seek(0);
        }
    }
    if (inMemory) {
        file_.reset();
        fileSize_ = whole.size();
        outer_ = ArchiveReader::open(whole, &kind);
    } else {
        outer_ = ArchiveReader::open(*file_, &kind);
    }
    if (outer_) {
        outerEntry_ = walked.path;
        outerPosition_ = 0;
        // A thread for each small archive (a folder of ZIP files) would
        // cost more than it hides.
        if (file_ && readingAheadPays()) {
            try {
                ahead_ = std::make_unique<MemberReadAhead>(*outer_, memberLimit_);
            } catch (const std::system_error &) {
                // No thread: read here.
            }
        }
        current_ = CollectionSource();
        return Take::Passed;
    }
    if (kind == ArchiveReader::Kind::CompressedNotArchive) {
        current_.fault = SourceFault::CompressedNotArchive;
        file_.reset();
    } else if (!file_) {
        current_.size = whole.size();
        member_ = std::make_unique<QBuffer>();
        member_->setData(whole);
        member_->open(QIODevice::ReadOnly);
    }
    return Take::Given;
}

Collection::Take Collection::takeMember(int depth)
{
    ArchiveReader &reader = depth == 1 ? *outer_ : *inner_;
    const QString &archiveEntry = depth == 1 ? outerEntry_ : innerEntry_;
    ArchiveMember member;
    if (depth == 1 && ahead_) {
        if (!ahead_->take(member, &outerPosition_))
            return Take::End;
    } else if (reader.next(member, memberLimit_) == ArchiveReader::Step::End) {
        return Take::End;
    }
    current_.entry = member.name.isEmpty() ? archiveEntry : archiveEntry + u':' + member.name;
    current_.size = member.fault == SourceFault::None ? member.bytes.size() : member.statedSize;
    current_.fault = member.fault;
    current_.detail = member.detail;
    if (member.fault != SourceFault::None)
        return Take::Given;
    ArchiveReader::Kind kind;
    std::unique_ptr<ArchiveReader> nested = ArchiveReader::open(member.bytes, &kind);
    if (nested) {
        if (depth >= kDeepestArchive) {
            current_.fault = SourceFault::TooDeep;
            return Take::Given;
        }
        inner_ = std::move(nested);
        innerEntry_ = current_.entry;
        current_ = CollectionSource();
        return Take::Passed;
    }
    if (kind == ArchiveReader::Kind::CompressedNotArchive) {
        current_.fault = SourceFault::CompressedNotArchive;
        return Take::Given;
    }
    member_ = std::make_unique<QBuffer>();
    member_->setData(member.bytes);
    member_->open(QIODevice::ReadOnly);
    return Take::Given;
}
