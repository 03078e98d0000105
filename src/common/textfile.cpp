#include "common/textfile.h"

#include "common/codepage.h"
#include "common/messages.h"
#include "common/terminaltext.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <new>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// True at a code unit that is half of a surrogate pair without its other half.
bool isLoneSurrogate(const QString &text, qsizetype i)
{
    const QChar ch = text.at(i);
    if (ch.isHighSurrogate())
        return i + 1 >= text.size() || !text.at(i + 1).isLowSurrogate();
    if (ch.isLowSurrogate())
        return i == 0 || !text.at(i - 1).isHighSurrogate();
    return false;
}

QByteArray utf8(const QString &text)
{
    // U+FFFD is one code unit, so the length stays the same and an index means the same place in
    // `whole` and `text`. The units D83D D83D DE00 become FFFD D83D DE00: only the first has no
    // partner.
    QString whole = text;
    for (qsizetype i = 0; i < whole.size(); ++i) {
        if (isLoneSurrogate(text, i))
            whole[i] = QChar::ReplacementCharacter;
    }
    return whole.toUtf8();
}

constexpr int kMostLinksFollowed = 40;    // as the system follows them (ELOOP)
constexpr int kMostNamesTried = 100;      // for the new file beside the old
constexpr int kNameLetters = 6;

bool failWith(QString *error, const QString &cause)
{
    if (error)
        *error = cause;
    return false;
}

bool failWithSystemError(QString *error, int code)
{
    return failWith(error, TerminalText::systemError(code));
}

// Closes a descriptor at the end of its scope, unless closed before.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return fd_; }
    // Closes it now: 0, or the errno of the failure.
    int close()
    {
        const int fd = std::exchange(fd_, -1);
        return ::close(fd) == 0 || errno == EINTR ? 0 : errno;
    }

private:
    int fd_;
};

// Writes all of `bytes` at `offset`, or at the descriptor's position when
// `offset` is negative: 0, or the errno of the failure.
int writeAll(int fd, QByteArrayView bytes, qint64 offset = -1)
{
    const char *data = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        const ssize_t n = offset < 0 ? ::write(fd, data, std::size_t(left)) : ::pwrite(fd, data, std::size_t(left), offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            return EIO;
        data += n;
        left -= n;
        if (offset >= 0)
            offset += n;
    }
    return 0;
}

// Reads the `size` bytes of the file from its start into `*bytes`: 0, or
// the errno of the failure. Throws std::bad_alloc where memory runs out.
int readAll(int fd, qint64 size, QByteArray *bytes)
{
    bytes->resize(size);
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, bytes->data() + done, std::size_t(size - done), done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            break;   // it became shorter
        done += n;
    }
    bytes->truncate(done);
    return 0;
}

int syncAndClose(Descriptor &fd)
{
    if (::fsync(fd.get()) != 0)
        return errno;
    return fd.close();
}

// The file that `path` names once its symbolic links are followed; the
// links may end at a name that does not exist yet.
QString linkTarget(const QString &path, int *error)
{
    QFileInfo info(path);
    for (int followed = 0; info.isSymLink(); ++followed) {
        if (followed == kMostLinksFollowed) {
            *error = ELOOP;
            return QString();
        }
        info.setFile(info.symLinkTarget());
    }
    return info.filePath();
}

bool writeToDevice(const QByteArray &target, QByteArrayView bytes, QString *error)
{
    Descriptor fd(::open(target.constData(), O_WRONLY | O_CLOEXEC));
    if (fd.get() < 0)
        return failWithSystemError(error, errno);
    int code = writeAll(fd.get(), bytes);
    if (code == 0)
        code = fd.close();
    return code == 0 || failWithSystemError(error, code);
}

// The file opened in place puts its old content back after the write
// failed with errno `cause`; the failure's text.
QString putBack(int fd, const QByteArray &old, int cause)
{
    int code = writeAll(fd, old, 0);
    if (code == 0 && ::ftruncate(fd, old.size()) != 0)
        code = errno;
    if (code == 0 && ::fsync(fd) != 0)
        code = errno;
    QString text = TerminalText::systemError(cause);
    if (code != 0)
        text += QStringLiteral("。") + Messages::kOldContentNotPutBack + QStringLiteral("(")
                + TerminalText::systemError(code) + QStringLiteral(")");
    return text;
}

// Reserves room for `size` bytes of the file from its start, leaving its
// length `length`: 0, or the errno of the failure.
int reserve(int fd, qint64 size, qint64 length)
{
    if (size == 0)
        return 0;
    int code = 0;
    // The length stays, so that a process killed before it writes leaves
    // the old content alone.
    while ((code = ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, size) == 0 ? 0 : errno) == EINTR) {
    }
    if (code == EOPNOTSUPP) {
        // A file system that cannot reserve beyond the end: the C library
        // writes the room, which makes the file longer until it is written.
        while ((code = ::posix_fallocate(fd, 0, size)) == EINTR) {
        }
    }
    if (code != 0) {
        // What was reserved of a failed reservation goes again; the
        // reservation's failure is the one told.
        [[maybe_unused]] const int trimmed = ::ftruncate(fd, length);
    }
    return code;
}

bool writeInPlaceKeepingOld(const QByteArray &target, QByteArrayView bytes, QString *error)
{
    // Read too: the old content is kept to be put back.
    Descriptor fd(::open(target.constData(), O_RDWR | O_CLOEXEC));
    if (fd.get() < 0)
        return failWithSystemError(error, errno);
    // Another save of the same file waits until this one is done.
    while (::flock(fd.get(), LOCK_EX) != 0) {
        if (errno != EINTR)
            return failWithSystemError(error, errno);
    }
    struct stat st = {};
    if (::fstat(fd.get(), &st) != 0)
        return failWithSystemError(error, errno);
    QByteArray old;
    try {
        if (const int code = readAll(fd.get(), st.st_size, &old))
            return failWithSystemError(error, code);
    } catch (const std::bad_alloc &) {
        return failWith(error, Messages::kOutOfMemory);
    }
    // The room for the whole content first: nothing is written without it.
    if (const int code = reserve(fd.get(), bytes.size(), old.size()))
        return failWithSystemError(error, code);
    int code = writeAll(fd.get(), bytes, 0);
    if (code == 0 && ::ftruncate(fd.get(), bytes.size()) != 0)
        code = errno;
    if (code == 0 && ::fsync(fd.get()) != 0)
        code = errno;
    if (code != 0)
        return failWith(error, putBack(fd.get(), old, code));
    code = fd.close();
    return code == 0 || failWithSystemError(error, code);
}

// A new file beside `target` for its new content, opened for writing; its
// name in `*name`. -1 and errno where none could be made.
int openBeside(const QByteArray &target, mode_t mode, QByteArray *name)
{
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (int tried = 0; tried < kMostNamesTried; ++tried) {
        *name = target + '.';
        for (int i = 0; i < kNameLetters; ++i)
            name->append(kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters - 1))]);
        const int fd = ::open(name->constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

} // namespace

QByteArray encodeText(const QString &text, TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Cp932:
        return Cp932::encode(text);
    case TextEncoding::Utf8:
        return utf8(text);
    case TextEncoding::Utf8WithBom:
        return kUtf8Bom.toByteArray() + utf8(text);
    }
    return QByteArray();
}

bool canEncodeText(const QString &text, TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Cp932:
        return Cp932::canEncode(text);
    case TextEncoding::Utf8:
    case TextEncoding::Utf8WithBom:
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (isLoneSurrogate(text, i))
                return false;
        }
        return true;
    }
    return false;
}

bool readsBackAsItself(const QString &text, TextEncoding encoding)
{
    if (encoding == TextEncoding::Cp932)
        return Cp932::decode(Cp932::encode(text)) == text;
    return canEncodeText(text, encoding);
}

bool writeFileBytes(const QString &path, QByteArrayView bytes, QString *error, InPlace inPlace)
{
    int code = 0;
    const QByteArray target = QFile::encodeName(linkTarget(path, &code));
    if (code != 0)
        return failWithSystemError(error, code);
    if (target.isEmpty())
        return failWithSystemError(error, ENOENT);
    struct stat st = {};
    const bool exists = ::stat(target.constData(), &st) == 0;
    if (!exists && errno != ENOENT)
        return failWithSystemError(error, errno);
    if (exists && S_ISDIR(st.st_mode))
        return failWithSystemError(error, EISDIR);
    if (exists && !S_ISREG(st.st_mode))
        return writeToDevice(target, bytes, error);
    if (exists && ::access(target.constData(), W_OK) != 0)
        return failWithSystemError(error, errno);

    QByteArray name;
    const mode_t mode = exists ? st.st_mode & 0777 : 0666;
    Descriptor fd(openBeside(target, mode, &name));
    if (fd.get() < 0) {
        code = errno;
        if (!exists || (code != EACCES && code != EPERM))
            return failWithSystemError(error, code);
        if (inPlace == InPlace::Refused)
            return failWith(error, Messages::kNoNewFileInFolder);
        return writeInPlaceKeepingOld(target, bytes, error);
    }
    // The permissions of the old file, whatever the umask took away.
    if (exists)
        ::fchmod(fd.get(), mode);
    code = writeAll(fd.get(), bytes);
    if (code == 0)
        code = syncAndClose(fd);
    if (code == 0 && ::rename(name.constData(), target.constData()) != 0)
        code = errno;
    if (code != 0) {
        ::unlink(name.constData());
        return failWithSystemError(error, code);
    }
    return true;
}

bool writeTextFile(const QString &path, const QString &text, TextEncoding encoding, QString *error)
{
    return writeFileBytes(path, encodeText(text, encoding), error);
}
