#pragma once

#include <QByteArray>
#include <QList>

#include <archive.h>
#include <archive_entry.h>

// Archives made in memory with libarchive's writer, for the tests, the
// fuzzer and the benchmark of collections. Header only; link libarchive.
namespace ArchiveMaker {

// GzipOnly: the first member's data gzip-compressed, no archive around them.
enum class Form { Zip, ZipStored, Tar, TarGz, TarBz2, TarXz, TarZst, SevenZip, GzipOnly };

struct Member {
    QByteArray name; // as the archive holds it (UTF-8 here)
    QByteArray data;
    bool folder = false;   // a folder entry, without data
    bool sizeUnset = false; // written without a size in its header, where the format allows
};

inline la_ssize_t appendTo(archive *, void *data, const void *buffer, size_t length)
{
    static_cast<QByteArray *>(data)->append(static_cast<const char *>(buffer), qsizetype(length));
    return la_ssize_t(length);
}

// The archive of `members` in `form`; `passphrase`, when given, encrypts a
// ZIP's members (traditional PKWARE encryption). Empty when libarchive
// fails to write it.
inline QByteArray make(Form form, const QList<Member> &members, const char *passphrase = nullptr)
{
    QByteArray bytes;
    archive *a = archive_write_new();
    switch (form) {
    case Form::Zip:
    case Form::ZipStored:
        archive_write_set_format_zip(a);
        if (form == Form::ZipStored)
            archive_write_set_options(a, "zip:compression=store");
        if (passphrase) {
            archive_write_set_options(a, "zip:encryption=zipcrypt");
            archive_write_set_passphrase(a, passphrase);
        }
        break;
    case Form::SevenZip:
        archive_write_set_format_7zip(a);
        break;
    case Form::GzipOnly:
        archive_write_set_format_raw(a);
        break;
    default:
        archive_write_set_format_pax_restricted(a);
        break;
    }
    switch (form) {
    case Form::TarGz:
    case Form::GzipOnly: archive_write_add_filter_gzip(a); break;
    case Form::TarBz2: archive_write_add_filter_bzip2(a); break;
    case Form::TarXz:
        archive_write_add_filter_xz(a);
        archive_write_set_filter_option(a, "xz", "compression-level", "1"); // small and quick to make
        break;
    case Form::TarZst: archive_write_add_filter_zstd(a); break;
    default: break;
    }
    archive_write_set_bytes_in_last_block(a, 1);
    bool ok = archive_write_open(a, &bytes, nullptr, appendTo, nullptr) == ARCHIVE_OK;
    for (const Member &member : members) {
        archive_entry *entry = archive_entry_new();
        archive_entry_set_pathname_utf8(entry, member.name.constData());
        archive_entry_set_filetype(entry, member.folder ? AE_IFDIR : AE_IFREG);
        archive_entry_set_perm(entry, member.folder ? 0755 : 0644);
        archive_entry_set_mtime(entry, 1700000000, 0);
        if (!member.folder && !member.sizeUnset)
            archive_entry_set_size(entry, member.data.size());
        ok = ok && archive_write_header(a, entry) >= ARCHIVE_WARN;
        if (!member.folder && !member.data.isEmpty())
            ok = ok && archive_write_data(a, member.data.constData(), size_t(member.data.size())) == member.data.size();
        archive_entry_free(entry);
    }
    ok = archive_write_close(a) == ARCHIVE_OK && ok;
    archive_write_free(a);
    return ok ? bytes : QByteArray();
}

// Hostile ZIP archives, made from good ones.

// The offsets in `zip` where each local header ("PK\3\4") and each central
// directory header ("PK\1\2") begins, in order.
inline QList<qsizetype> signatures(const QByteArray &zip, const char *signature)
{
    QList<qsizetype> at;
    for (qsizetype i = zip.indexOf(signature); i >= 0; i = zip.indexOf(signature, i + 1))
        at << i;
    return at;
}

inline void putLe32(QByteArray &bytes, qsizetype at, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char(value >> (8 * i));
}

// `zip` with member `index`'s uncompressed size stated as `size` in its
// local header and in the central directory.
inline QByteArray withStatedSize(QByteArray zip, int index, quint32 size)
{
    putLe32(zip, signatures(zip, "PK\3\4").at(index) + 22, size);
    putLe32(zip, signatures(zip, "PK\1\2").at(index) + 24, size);
    return zip;
}

// `zip` with one byte flipped in the middle of member `index`'s data.
inline QByteArray withDataFlipped(QByteArray zip, int index)
{
    const qsizetype header = signatures(zip, "PK\3\4").at(index);
    const auto le16 = [&](qsizetype at) { return int(uchar(zip[at])) | int(uchar(zip[at + 1])) << 8; };
    const qsizetype data = header + 30 + le16(header + 26) + le16(header + 28);
    const qsizetype next = signatures(zip, "PK\3\4").value(index + 1, signatures(zip, "PK\1\2").at(0));
    zip[(data + next) / 2] = char(zip[(data + next) / 2] ^ 0x55);
    return zip;
}

} // namespace ArchiveMaker
