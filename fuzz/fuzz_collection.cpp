// Fuzzes the reading of archives (ArchiveReader, Collection) with arbitrary
// bytes, under a bound on each member's bytes.
//
// The first byte chooses the way. A multiple of 4: the rest is read as an archive,
// from memory and from a device that can seek, and the two readings must
// give the same members; every member given has at most the bound's bytes,
// as many as its header states when it states any, and a name without
// control characters or ".." parts; and the same bytes as a file are walked
// as a collection (archives inside opened, to depth 2), whose progress never
// goes back nor past its end and reaches it. Odd: the plain form, the
// rest cut into up to four members that libarchive's writer puts into the
// archive form that the first byte names (ZIP stored or deflated, tar
// plain or with gzip, bzip2, xz or zstd, 7z), which must read back as the
// same members, names and bytes. Even but not a multiple of 4: the rest
// names files of a folder, which the folder's walk must give in their
// order (walkNames). Any difference aborts.

#include "sources/archivereader.h"
#include "sources/collection.h"
#include "sources/folderwalk.h"
#include "sources/utf8.h"
#include "support/archivemaker.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

using Form = ArchiveMaker::Form;
constexpr Form kForms[] = {Form::Zip, Form::ZipStored, Form::Tar, Form::TarGz,
                           Form::TarBz2, Form::TarXz, Form::TarZst, Form::SevenZip};

void fail(const char *what, const QString &name = QString())
{
    std::fprintf(stderr, "%s %s\n", what, qPrintable(name));
    std::abort();
}

QList<ArchiveMember> readAll(std::unique_ptr<ArchiveReader> reader, qint64 bound)
{
    QList<ArchiveMember> members;
    if (!reader)
        return members;
    ArchiveMember member;
    while (reader->next(member, bound) == ArchiveReader::Step::Member) {
        if (member.fault == SourceFault::None) {
            if (member.bytes.size() > bound)
                fail("a member past the bound:", member.name);
            if (member.statedSize >= 0 && member.statedSize != member.bytes.size())
                fail("a member not of its stated size:", member.name);
            if (isBadMemberName(member.name))
                fail("a member given under a bad name:", member.name);
            if (isMacHiddenMember(member.name))
                fail("a hidden member of macOS given:", member.name);
        } else if (!member.bytes.isEmpty()) {
            fail("a skipped member with bytes:", member.name);
        }
        members << member;
    }
    return members;
}

bool same(const QList<ArchiveMember> &a, const QList<ArchiveMember> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i].name != b[i].name || a[i].fault != b[i].fault || a[i].bytes != b[i].bytes)
            return false;
    }
    return true;
}

void walkCollection(const QByteArray &bytes, qint64 bound)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("input"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        return;
    file.close();
    Collection collection(path, bound);
    double before = 0;
    while (collection.next()) {
        if (QIODevice *device = collection.device()) {
            const QByteArray read = device->readAll();
            if (collection.current().entry != path && read.size() > bound)
                fail("a source past the bound:", collection.current().entry);
        }
        const double now = collection.done();
        if (now < before || now > 1)
            fail("progress went back or past its end");
        before = now;
    }
    if (collection.done() != 1)
        fail("progress did not reach its end");
}

// The rest cut at NUL bytes into up to eight names, each made a file of a
// folder of its own (a "/" in one makes a folder above it): the walk must
// give every file whose path holds no hidden part, in the order of the
// paths' parts compared as QString compares them, its progress never going
// back and reaching its end.
void walkNames(const QByteArray &bytes)
{
    QTemporaryDir dir;
    const QString root = dir.path();
    QStringList made;
    for (const QByteArray &raw : bytes.split('\0').mid(0, 8)) {
        const QByteArray name = raw.left(200);
        if (name.isEmpty() || name.startsWith('/') || name.endsWith('/') || name.contains("//")
            || !isValidUtf8(name, false))
            continue;
        const QString path = QString::fromUtf8(name);
        const QStringList parts = path.split(u'/');
        if (parts.contains(QLatin1String(".")) || parts.contains(QLatin1String("..")))
            continue;
        const bool hidden =
            std::any_of(parts.begin(), parts.end(), [](const QString &part) { return part.startsWith(u'.'); });
        const QString full = root + u'/' + path;
        if (!QDir().mkpath(QFileInfo(full).path()))
            continue;
        QFile file(full);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            continue; // already there, or a folder of another name's
        file.write(name);
        if (!hidden)
            made << path;
    }
    // A name made a folder by a later one is no file.
    made.removeIf([&](const QString &path) { return !QFileInfo(root + u'/' + path).isFile(); });
    std::sort(made.begin(), made.end(), [](const QString &a, const QString &b) {
        const QStringList x = a.split(u'/');
        const QStringList y = b.split(u'/');
        return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end());
    });
    FolderWalk walk(root);
    QStringList walked;
    double before = 0;
    for (WalkedFile file; walk.next(&file);) {
        if (file.fault != SourceFault::None)
            fail("a file of the walk could not be read:", file.path);
        walked << file.path.mid(root.size() + 1);
        const double now = walk.done(0.5);
        if (now < before || now > 1)
            fail("the walk's progress went back or past its end");
        before = now;
    }
    if (walk.done(0) != 1)
        fail("the walk's progress did not reach its end");
    if (walked != made)
        fail("the walk's order is not the paths' order:", walked.join(u'|') + QStringLiteral(" != ") + made.join(u'|'));
}

void readAsArchive(const QByteArray &bytes, qint64 bound)
{
    ArchiveReader::Kind fromMemory;
    ArchiveReader::Kind fromDevice;
    const QList<ArchiveMember> a = readAll(ArchiveReader::open(bytes, &fromMemory), bound);
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    const QList<ArchiveMember> b = readAll(ArchiveReader::open(buffer, &fromDevice), bound);
    if (fromMemory != fromDevice || !same(a, b))
        fail("memory and device read differently");
    walkCollection(bytes, bound);
}

void roundTrip(Form form, const QByteArray &bytes)
{
    // Up to four members: each takes a length byte, then its data; its
    // name is its number and a letter or two from the data.
    QList<ArchiveMaker::Member> members;
    qsizetype at = 0;
    while (at < bytes.size() && members.size() < 4) {
        const qsizetype length = std::min<qsizetype>(uchar(bytes[at]) * 8, bytes.size() - at - 1);
        const QByteArray data = bytes.mid(at + 1, length);
        at += 1 + length;
        QByteArray name = "m" + QByteArray::number(members.size());
        for (char c : data.left(2))
            name += char('a' + uchar(c) % 26);
        members.append({name + ".txt", data});
    }
    const QByteArray archive = ArchiveMaker::make(form, members);
    if (archive.isEmpty())
        fail("libarchive could not write the archive");
    ArchiveReader::Kind kind;
    QList<ArchiveMember> read = readAll(ArchiveReader::open(archive, &kind), 1 << 20);
    if (members.isEmpty() && read.isEmpty())
        return;
    if (read.size() != members.size())
        fail("members lost or gained");
    // libarchive's 7z writer puts the empty members last.
    if (form == Form::SevenZip)
        std::stable_partition(members.begin(), members.end(), [](const auto &m) { return !m.data.isEmpty(); });
    for (qsizetype i = 0; i < read.size(); ++i) {
        if (read[i].fault != SourceFault::None || read[i].name != QString::fromUtf8(members[i].name)
            || read[i].bytes != members[i].data)
            fail("a member read back differently:", read[i].name);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 2)
        return 0;
    const QByteArray rest(reinterpret_cast<const char *>(data) + 2, qsizetype(size - 2));
    if (data[0] & 1)
        roundTrip(kForms[(data[0] >> 1) % 8], rest);
    else if (data[0] & 2)
        walkNames(rest);
    else
        readAsArchive(rest, qint64(1) << (8 + data[1] % 12));
    return 0;
}
