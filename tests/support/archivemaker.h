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

} // namespace ArchiveMaker
