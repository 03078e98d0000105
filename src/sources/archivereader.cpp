#include "sources/archivereader.h"

#include "common/codepage.h"
#include "sources/utf8.h"

#include <QIODevice>

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// Read from a file at a time: the first read small, as telling whether it
// is an archive needs its first bytes only, then more, up to the largest.
constexpr qsizetype kFirstBlockBytes = 16 * 1024;
constexpr qsizetype kBlockBytes = 256 * 1024;

QString memberName(archive_entry *entry)
{
    if (const char *utf8 = archive_entry_pathname_utf8(entry))
        return QString::fromUtf8(utf8);
    const char *raw = archive_entry_pathname(entry);
    if (!raw)
        return QString();
    // A name in the bytes the archive holds: UTF-8 when it is, otherwise
    // code page 932, as ZIP archives made on Japanese Windows name theirs.
    const QByteArrayView bytes(raw);
    return isValidUtf8(bytes, false) ? QString::fromUtf8(bytes) : Cp932::decode(bytes);
}

QString errorText(archive *a)
{
    const char *text = archive_error_string(a);
    return text ? QString::fromUtf8(text) : QString();
}

} // namespace

// What libarchive reads: a device (through the callbacks below, a block
// at a time), or bytes in memory.
struct ArchiveReader::Input {
    QIODevice *device = nullptr;
    QByteArray bytes;
    QByteArray block;
    int reads = 0;
};

namespace {

la_ssize_t readDevice(archive *a, void *data, const void **block)
{
    auto *input = static_cast<ArchiveReader::Input *>(data);
    if (input->reads++ > 0 && input->block.size() < kBlockBytes)
        input->block.resize(std::min(input->block.size() * 4, kBlockBytes));
    const qint64 n = input->device->read(input->block.data(), input->block.size());
    if (n < 0) {
        archive_set_error(a, EIO, "%s", input->device->errorString().toUtf8().constData());
        return -1;
    }
    *block = input->block.constData();
    return la_ssize_t(n);
}

la_int64_t seekDevice(archive *, void *data, la_int64_t offset, int whence)
{
    QIODevice *device = static_cast<ArchiveReader::Input *>(data)->device;
    qint64 to = offset;
    if (whence == SEEK_CUR)
        to += device->pos();
    else if (whence == SEEK_END)
        to += device->size();
    if (to < 0 || !device->seek(to))
        return ARCHIVE_FATAL;
    return to;
}

la_int64_t skipDevice(archive *, void *data, la_int64_t request)
{
    QIODevice *device = static_cast<ArchiveReader::Input *>(data)->device;
    const qint64 skipped = std::clamp<qint64>(device->size() - device->pos(), 0, request);
    if (!device->seek(device->pos() + skipped))
        return 0;
    return skipped;
}

} // namespace

ArchiveReader::ArchiveReader() : archive_(archive_read_new()), input_(std::make_unique<Input>())
{
    archive_read_support_filter_gzip(archive_);
    archive_read_support_filter_bzip2(archive_);
    archive_read_support_filter_xz(archive_);
    archive_read_support_filter_zstd(archive_);
    archive_read_support_format_zip(archive_);
    archive_read_support_format_tar(archive_);
    archive_read_support_format_7zip(archive_);
}

ArchiveReader::~ArchiveReader()
{
    archive_read_free(archive_);
}

std::unique_ptr<ArchiveReader> ArchiveReader::open(QIODevice &device, Kind *kind)
{
    std::unique_ptr<ArchiveReader> reader(new ArchiveReader);
    reader->input_->device = &device;
    reader->input_->block.resize(kFirstBlockBytes);
    archive_read_set_callback_data(reader->archive_, reader->input_.get());
    archive_read_set_read_callback(reader->archive_, readDevice);
    archive_read_set_seek_callback(reader->archive_, seekDevice);
    archive_read_set_skip_callback(reader->archive_, skipDevice);
    const int opened = archive_read_open1(reader->archive_);
    reader = start(std::move(reader), kind, opened);
    if (!reader)
        device.seek(0);
    return reader;
}

std::unique_ptr<ArchiveReader> ArchiveReader::open(QByteArray bytes, Kind *kind)
{
    std::unique_ptr<ArchiveReader> reader(new ArchiveReader);
    reader->input_->bytes = std::move(bytes);
    const QByteArray &held = reader->input_->bytes;
    const int opened = archive_read_open_memory(reader->archive_, held.constData(), size_t(held.size()));
    return start(std::move(reader), kind, opened);
}

std::unique_ptr<ArchiveReader> ArchiveReader::start(std::unique_ptr<ArchiveReader> reader, Kind *kind, int opened)
{
    archive_entry *entry = nullptr;
    const int header = opened == ARCHIVE_OK ? archive_read_next_header(reader->archive_, &entry) : opened;
    // No format that took the bytes: not an archive, or compressed and no
    // archive inside. A format that took them and then failed is a damaged
    // archive.
    if (header == ARCHIVE_FATAL && archive_format(reader->archive_) == 0) {
        const bool compressed = archive_filter_count(reader->archive_) > 1
                                && archive_filter_code(reader->archive_, 0) != ARCHIVE_FILTER_NONE;
        const bool readError = archive_errno(reader->archive_) == EIO;
        if (!readError) {
            *kind = compressed ? Kind::CompressedNotArchive : Kind::NotArchive;
            return nullptr;
        }
    }
    *kind = Kind::Archive;
    reader->headerPending_ = true;
    reader->pendingHeader_ = header;
    reader->pendingEntry_ = entry;
    return reader;
}

qint64 ArchiveReader::position() const
{
    return archive_filter_bytes(archive_, -1);
}

ArchiveReader::Step ArchiveReader::next(ArchiveMember &member, qint64 limit)
{
    member = ArchiveMember();
    while (!ended_) {
        archive_entry *entry = nullptr;
        int header;
        if (headerPending_) {
            headerPending_ = false;
            header = pendingHeader_;
            entry = pendingEntry_;
        } else {
            header = archive_read_next_header(archive_, &entry);
        }
        if (header == ARCHIVE_EOF) {
            ended_ = true;
            break;
        }
        if (header == ARCHIVE_FATAL || header == ARCHIVE_RETRY || !entry) {
            ended_ = true;
            member.fault = SourceFault::Damaged;
            member.detail = errorText(archive_);
            return Step::Member;
        }
        member.name = memberName(entry);
        if (header == ARCHIVE_FAILED) {
            // libarchive goes on after a header it could not use; should it
            // not move, the archive ends here.
            const qint64 at = position();
            ended_ = at == failedAt_;
            failedAt_ = at;
            member.fault = SourceFault::Damaged;
            member.detail = errorText(archive_);
            return Step::Member;
        }
        if (archive_entry_filetype(entry) != AE_IFREG || archive_entry_hardlink(entry)
            || isMacHiddenMember(member.name))
            continue;
        if (archive_entry_size_is_set(entry))
            member.statedSize = archive_entry_size(entry);
        if (isBadMemberName(member.name))
            member.fault = SourceFault::BadName;
        else if (archive_entry_is_encrypted(entry))
            member.fault = SourceFault::Encrypted;
        else if (member.statedSize > limit)
            member.fault = SourceFault::TooLarge;
        else
            readData(member, limit);
        return Step::Member;
    }
    return Step::End;
}

void ArchiveReader::readData(ArchiveMember &member, qint64 limit)
{
    QByteArray &bytes = member.bytes;
    if (member.statedSize > 0)
        bytes.reserve(qsizetype(member.statedSize)); // at most the bound, checked before
    // libarchive's warning after the data, on a ZIP member's sizes or CRC
    // (the blocks before it are all of the data).
    bool endWarned = false;
    for (;;) {
        const void *block = nullptr;
        size_t length = 0;
        la_int64_t offset = 0;
        const int r = archive_read_data_block(archive_, &block, &length, &offset);
        if (r == ARCHIVE_EOF)
            break;
        if (r < ARCHIVE_OK) {
            member.fault = SourceFault::Damaged;
            member.detail = errorText(archive_);
            ended_ = r == ARCHIVE_FATAL;
            endWarned = r == ARCHIVE_WARN;
            break;
        }
        // A block at an offset past the end leaves a hole of zeros (a sparse
        // tar member); one that goes back is damage.
        if (offset < bytes.size()) {
            member.fault = SourceFault::Damaged;
            break;
        }
        if (qint64(length) > limit - offset) {
            member.fault = SourceFault::TooLarge;
            break;
        }
        const qsizetype at = bytes.size();
        bytes.resize(qsizetype(offset) + qsizetype(length));
        std::memset(bytes.data() + at, 0, size_t(offset - at));
        if (length > 0)
            std::memcpy(bytes.data() + offset, block, length);
    }
    // The count read against the header tells a lie from a bad CRC.
    if ((member.fault == SourceFault::None || endWarned) && member.statedSize >= 0 && bytes.size() != member.statedSize)
        member.fault = SourceFault::SizeMismatch;
    if (member.fault != SourceFault::None)
        bytes = QByteArray();
}

bool isBadMemberName(const QString &name)
{
    for (const QChar ch : name) {
        if (ch.unicode() < 0x20 || (ch.unicode() >= 0x7F && ch.unicode() <= 0x9F))
            return true;
    }
    qsizetype partStart = 0;
    for (qsizetype i = 0; i <= name.size(); ++i) {
        if (i == name.size() || name.at(i) == u'/' || name.at(i) == u'\\') {
            if (QStringView(name).sliced(partStart, i - partStart) == u"..")
                return true;
            partStart = i + 1;
        }
    }
    return false;
}

bool isMacHiddenMember(const QString &name)
{
    qsizetype partStart = 0;
    for (qsizetype i = 0; i <= name.size(); ++i) {
        if (i == name.size() || name.at(i) == u'/' || name.at(i) == u'\\') {
            const QStringView part = QStringView(name).sliced(partStart, i - partStart);
            if (part == u"__MACOSX" || (i == name.size() && part.startsWith(u"._")))
                return true;
            partStart = i + 1;
        }
    }
    return false;
}
