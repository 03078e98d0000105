/*
 * Checks the walk over a file, a folder or an archive that hands out one source after another,
 * each with a readable device or with the fault that kept it from being read. Most tests lay out
 * files in a fresh temporary folder, let walk() list the collection as strings, and compare the
 * list with the expected one. walk() also watches the reported progress on the way. Archives are
 * made on the spot, then cut, altered or nested to bring out each fault. Further tests cover
 * progress, permissions, member names and fault messages directly.
 */
#include "common/messages.h"
#include "sources/archivereader.h"
#include "sources/collection.h"

#include "support/archivemaker.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <unistd.h>

using Form = ArchiveMaker::Form;
using Member = ArchiveMaker::Member;
using ArchiveMaker::withDataFlipped;
using ArchiveMaker::withStatedSize;

// A test table keeps its cells as QVariant, so a column of this type needs it registered as a
// metatype, at global scope.
Q_DECLARE_METATYPE(Form)

namespace {

// The default limit on the size of one source, 1048576 bytes. Tests with larger members pass their
// own.
constexpr qint64 kBound = 1 << 20;

// The exclamation mark separates faults from good sources: the tests pick the good ones by its
// absence. A new enumerator needs a case here, or it shows as " !?".
const char *faultName(SourceFault fault)
{
    switch (fault) {
    case SourceFault::None: return "";
    case SourceFault::OpenFailed: return " !OpenFailed";
    case SourceFault::FolderOpenFailed: return " !FolderOpenFailed";
    case SourceFault::Damaged: return " !Damaged";
    case SourceFault::Encrypted: return " !Encrypted";
    case SourceFault::SizeMismatch: return " !SizeMismatch";
    case SourceFault::TooLarge: return " !TooLarge";
    case SourceFault::BadName: return " !BadName";
    case SourceFault::TooDeep: return " !TooDeep";
    case SourceFault::CompressedNotArchive: return " !CompressedNotArchive";
    }
    return " !?";
}

// Every source of the collection at `path` as "entry" (relative to
// `folder`), a skipped one as "entry !Fault"; the bytes of each source read
// into `bytes`. Checks on the way that progress never goes back nor past
// the total, and reaches it.
QStringList walk(const QString &path, const QString &folder, qint64 bound = kBound, QList<QByteArray> *bytes = nullptr)
{
    Collection collection(path, bound);
    QStringList seen;
    double before = collection.done();
    while (collection.next()) {
        const CollectionSource &source = collection.current();
        QString entry = source.entry;
        // Entries carry the full path. Only a leading folder and slash are cut, so the expected
        // lists do not depend on where the temporary folder lies.
        if (entry.startsWith(folder + u'/'))
            entry = entry.mid(folder.size() + 1);
        seen << entry + QLatin1String(faultName(source.fault));
        QIODevice *device = collection.device();
        // A device must be there exactly when there is no fault. A breach ends the walk with an
        // empty list.
        if ((device != nullptr) != (source.fault == SourceFault::None)) {
            qWarning("a device where there should be none, or none where there should be one: %s", qPrintable(entry));
            return {};
        }
        if (device) {
            const QByteArray read = device->readAll();
            // A negative size means that none is known in advance, so there is nothing to compare.
            if (source.size >= 0 && source.size != read.size())
                qWarning("%s: size %lld but %lld bytes", qPrintable(entry), source.size, qint64(read.size()));
            // Bytes are added only for sources that have a device, so their indexes follow the
            // good entries and not the whole list.
            if (bytes)
                bytes->append(read);
            device->close(); // as learning a source closes it
        }
        const double now = collection.done();
        // Equal values are allowed, since a skipped source need not move the progress.
        if (now < before || now > 1) {
            qWarning("progress went from %g to %g", before, now);
            return {};
        }
        before = now;
    }
    // The comparison is exact on purpose: after the last source the progress must be 1 itself, not
    // a sum that comes close.
    if (collection.done() != 1)
        return {QStringLiteral("progress did not reach the end")};
    return seen;
}

QByteArray write(const QString &path, const QByteArray &bytes)
{
    // Parent folders are made on the way, so tests can write nested paths directly. A failure
    // aborts the program, as no later check would mean anything.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return bytes;
}

QByteArray text(const char *seed, int repeats)
{
    QByteArray bytes;
    // The running number makes each line different: ("b", 2) gives "b0", "b1", each with CR LF.
    for (int i = 0; i < repeats; ++i)
        bytes += QByteArray(seed) + QByteArray::number(i) + "\r\n";
    return bytes;
}

// Bytes that do not compress: a seeded sequence.
QByteArray noise(int size)
{
    QByteArray bytes(size, '\0');
    // The fixed start makes every run alike, and also makes a shorter result the beginning of a
    // longer one.
    quint32 x = 12345;
    for (char &b : bytes) {
        // The unsigned arithmetic wraps at 32 bits. The top byte is taken because the low bits of
        // such a generator repeat after a short period.
        x = x * 1103515245u + 12345u;
        b = char(x >> 24);
    }
    return bytes;
}

} // namespace

class tst_Collection : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void folders_data();
    void folders();
    void archives_data();
    void archives();
    void macHiddenMembersPassedOver();
    void nesting_data();
    void nesting();
    void hostileArchives_data();
    void hostileArchives();
    void notArchives_data();
    void notArchives();
    void filesPastAMebibyte_data();
    void filesPastAMebibyte();
    void manyMembersPastAMebibyte();
    void progressRunsByFilesAndBytes();
    void closedFolderAndFile();
    void badMemberNames_data();
    void badMemberNames();
    void everyFaultHasAMessage();

private:
    std::unique_ptr<QTemporaryDir> dir_;
};

// Qt Test calls this before each test function and again before each row, so rows can use the same
// file names without meeting each other's files.
void tst_Collection::init()
{
    // Replacing the pointer destroys the earlier folder object, which removes its files.
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
}

// The layout: "a/b.txt" a file holding its own name, "e/" an empty folder,
// "link -> target" a symbolic link; "../side/" is a folder beside the one
// walked.
void tst_Collection::folders_data()
{
    QTest::addColumn<QStringList>("layout");
    QTest::addColumn<QStringList>("expected");

    // Names are compared part by part: "a" sorts before "a-b.txt", so all of folder a comes first.
    // Comparing whole paths would put a-b.txt first, as the hyphen sorts before the slash.
    QTest::newRow("order_by_parts")
        << QStringList{"b.txt", "a/z.txt", "a-b.txt", "a/b/c.txt", "A.txt", "a.txt"}
        << QStringList{"A.txt", "a/b/c.txt", "a/z.txt", "a-b.txt", "a.txt", "b.txt"};
    // U+20B9F is two UTF-16 code units below U+FF21, though its UTF-8 bytes
    // sort after.
    QTest::newRow("order_by_utf16_code_units")
        << QStringList{"\uFF21.txt", "\U00020B9F.txt", "\u3042.txt", "~.txt",
                       "long name \uFF21", "long name \U00020B9F", "long name", "long name \u3042"}
        << QStringList{"long name", "long name \u3042", "long name \U00020B9F", "long name \uFF21",
                       "~.txt", "\u3042.txt", "\U00020B9F.txt", "\uFF21.txt"};
    QTest::newRow("hidden_skipped") << QStringList{".hidden.txt", ".git/x.txt", "a/.b.txt", "a/c.txt"}
                                    << QStringList{"a/c.txt"};
    // Following any of these links would lead back into a folder that is still being walked, and
    // never end.
    QTest::newRow("links_back_up_skipped") << QStringList{"a/x.txt", "a/up -> ..", "a/self -> .", "a/b/top -> ../.."}
                                           << QStringList{"a/x.txt"};
    QTest::newRow("link_to_file_followed") << QStringList{"b.txt", "link.txt -> b.txt"}
                                           << QStringList{"b.txt", "link.txt"};
    QTest::newRow("link_to_side_folder_followed") << QStringList{"../side/x.txt", "b -> ../side"}
                                                  << QStringList{"b/x.txt"};
    // The side folder can be reached as a and as b/c. It is listed under the name that comes first
    // in order, and the second way gives nothing.
    QTest::newRow("folder_through_two_links_walked_once")
        << QStringList{"../side/x.txt", "a -> ../side", "b/c -> ../../side"} << QStringList{"a/x.txt"};
    QTest::newRow("link_to_folder_walked_before") << QStringList{"a/x.txt", "b -> a"} << QStringList{"a/x.txt"};
    // The link sorts before the real folder, so the file appears as a/x.txt and the folder b
    // itself is passed over.
    QTest::newRow("folder_walked_through_a_link_before") << QStringList{"b/x.txt", "a -> b"}
                                                         << QStringList{"a/x.txt"};
    // A link without a target is reported, not dropped in silence, and the walk goes on behind it.
    QTest::newRow("broken_link") << QStringList{"gone.txt -> nowhere", "z.txt"}
                                 << QStringList{"gone.txt !OpenFailed", "z.txt"};
    QTest::newRow("empty_folders") << QStringList{"e/", "f/g/"} << QStringList{};
}

void tst_Collection::folders()
{
    QFETCH(QStringList, layout);
    QFETCH(QStringList, expected);
    const QString root = dir_->path() + QStringLiteral("/root");
    QVERIFY(QDir().mkpath(root));
    for (const QString &item : layout) {
        // "b -> a" splits into the path b and the target a. An item without an arrow is its own
        // path.
        const QString path = root + u'/' + item.section(QStringLiteral(" -> "), 0, 0);
        if (item.contains(QStringLiteral(" -> "))) {
            QDir().mkpath(QFileInfo(path).path());
            // The target is stored as written, so it is resolved from the folder that holds the
            // link: "../../side" in root/b leads to the folder beside root.
            QVERIFY(QFile::link(item.section(QStringLiteral(" -> "), 1), path));
        } else if (item.endsWith(u'/')) {
            QVERIFY(QDir().mkpath(path));
        } else {
            write(path, item.toUtf8());
        }
    }
    QList<QByteArray> bytes;
    QCOMPARE(walk(root, root, kBound, &bytes), expected);
    // Each file holds its own name (one reached through a link, its target's).
    const QStringList read = expected.filter(QRegularExpression(QStringLiteral("^[^!]*$")));
    for (int i = 0; i < read.size(); ++i) {
        // An entry reached through a link is no item of the layout under that name, so its
        // contents are not compared here.
        if (layout.contains(read.at(i)))
            QCOMPARE(bytes.at(i), read.at(i).toUtf8());
    }
}

void tst_Collection::archives_data()
{
    QTest::addColumn<Form>("form");
    QTest::newRow("zip") << Form::Zip;
    QTest::newRow("zip_stored") << Form::ZipStored;
    QTest::newRow("tar") << Form::Tar;
    QTest::newRow("tar_gz") << Form::TarGz;
    QTest::newRow("tar_bz2") << Form::TarBz2;
    QTest::newRow("tar_xz") << Form::TarXz;
    QTest::newRow("tar_zst") << Form::TarZst;
    QTest::newRow("7z") << Form::SevenZip;
}

// Each format is known by its contents (the file's name says nothing),
// member by member in its order, folders and empty members passed over.
void tst_Collection::archives()
{
    QFETCH(Form, form);
    // (libarchive's 7z writer puts empty members last: so here too.)
    const QList<Member> members{{"a.txt", text("あいう", 3)},
                                {"dir", {}, true},
                                {"dir/b.txt", text("b", 5000)},
                                {"日本語の名前.txt", "かな\r\n"},
                                {"empty.txt", {}}};
    // A form that the maker could not write comes back empty, and is caught here before it looks
    // like a fault of the reader.
    const QByteArray archive = ArchiveMaker::make(form, members);
    QVERIFY(!archive.isEmpty());
    // The name has no extension, so nothing but the contents can tell the format.
    const QString path = dir_->path() + QStringLiteral("/works");
    write(path, archive);
    QList<QByteArray> bytes;
    QCOMPARE(walk(path, dir_->path(), kBound, &bytes),
             QStringList({"works:a.txt", "works:dir/b.txt", "works:日本語の名前.txt", "works:empty.txt"}));
    // The folder entry gives no source, while the empty member gives one with no bytes.
    QCOMPARE(bytes, QList<QByteArray>({members[0].data, members[2].data, members[3].data, {}}));
}

// The hidden files that macOS adds to the archives it makes are passed
// over as a folder's hidden files are; names that only look like them stay.
void tst_Collection::macHiddenMembersPassedOver()
{
    const QString path = dir_->path() + QStringLiteral("/w");
    // What counts is a first part that is exactly __MACOSX, or a last part that begins with "._".
    // So "__MACOSX.txt" and "._dir/f.txt" are ordinary members.
    write(path, ArchiveMaker::make(Form::Zip, {{"a.txt", "a"},
                                               {"__MACOSX/._a.txt", "attributes"},
                                               {"__MACOSX/dir/x.txt", "x"},
                                               {"dir/._b.txt", "attributes"},
                                               {"dir/b.txt", "b"},
                                               {"._c.txt", "attributes"},
                                               {"d._e.txt", "e"},
                                               {"__MACOSX.txt", "m"},
                                               {"._dir/f.txt", "f"}}));
    QCOMPARE(walk(path, dir_->path()),
             QStringList({"w:a.txt", "w:dir/b.txt", "w:d._e.txt", "w:__MACOSX.txt", "w:._dir/f.txt"}));
}

void tst_Collection::nesting_data()
{
    QTest::addColumn<QByteArray>("archive");
    QTest::addColumn<QStringList>("expected");

    // The outer file is the first level and inner.zip the second, which is still opened. Each
    // level adds a colon and the member's name to the entry.
    const QByteArray inner = ArchiveMaker::make(Form::Zip, {{"member.txt", "m"}});
    QTest::newRow("depth_2_opened")
        << ArchiveMaker::make(Form::Tar, {{"inner.zip", inner}, {"plain.txt", "p"}})
        << QStringList{"outer:inner.zip:member.txt", "outer:plain.txt", "z.txt"};
    const QByteArray seven = ArchiveMaker::make(Form::SevenZip, {{"a.txt", "a"}, {"b.txt", "b"}});
    QTest::newRow("7z_inside_tar_xz") << ArchiveMaker::make(Form::TarXz, {{"in.7z", seven}})
                                      << QStringList{"outer:in.7z:a.txt", "outer:in.7z:b.txt", "z.txt"};
    const QByteArray deepest = ArchiveMaker::make(Form::Tar, {{"deep.txt", "d"}});
    // inner.tar would be a third level, so it is reported as too deep and left shut. Its neighbour
    // m.txt in the same archive is still read.
    const QByteArray middle = ArchiveMaker::make(Form::Zip, {{"inner.tar", deepest}, {"m.txt", "m"}});
    QTest::newRow("depth_3_not_opened") << ArchiveMaker::make(Form::TarGz, {{"mid.zip", middle}})
                                        << QStringList{"outer:mid.zip:inner.tar !TooDeep", "outer:mid.zip:m.txt", "z.txt"};
}

// An archive in a folder, holding archives.
void tst_Collection::nesting()
{
    QFETCH(QByteArray, archive);
    QFETCH(QStringList, expected);
    const QString root = dir_->path() + QStringLiteral("/root");
    write(root + QStringLiteral("/outer"), archive);
    // A file that sorts after the archive shows that the folder's walk goes on once the archive is
    // done.
    write(root + QStringLiteral("/z.txt"), "z");
    QCOMPARE(walk(root, root), expected);
}

void tst_Collection::hostileArchives_data()
{
    QTest::addColumn<QByteArray>("archive");
    QTest::addColumn<qint64>("bound");
    QTest::addColumn<QStringList>("expected");

    const QList<Member> three{{"a.txt", text("a", 400)}, {"b.txt", text("b", 400)}, {"c.txt", text("c", 400)}};
    // A stored member keeps its length: only its CRC tells.
    QTest::newRow("damaged_member_between_good_ones")
        << withDataFlipped(ArchiveMaker::make(Form::ZipStored, three), 1) << kBound
        << QStringList{"w:a.txt", "w:b.txt !Damaged", "w:c.txt"};
    // Noise does not compress, so b.txt fills nearly the whole archive and the middle of the file
    // falls inside it. c.txt lies beyond the cut and cannot be listed at all.
    const QByteArray cut = ArchiveMaker::make(Form::TarGz, {{"a.txt", "a"}, {"b.txt", noise(200000)}, {"c.txt", "c"}});
    QTest::newRow("cut_short") << cut.left(cut.size() / 2) << kBound << QStringList{"w:a.txt", "w:b.txt !Damaged"};
    // A 7z archive keeps its list of members at the end. Its first 100 bytes name none, so the
    // fault falls on the archive itself.
    QTest::newRow("damaged_from_the_start") << ArchiveMaker::make(Form::SevenZip, three).left(100) << kBound
                                            << QStringList{"w !Damaged"};
    QTest::newRow("encrypted_member") << ArchiveMaker::make(Form::Zip, {{"a.txt", "secret"}}, "password") << kBound
                                      << QStringList{"w:a.txt !Encrypted"};
    // b.txt really has 2290 bytes: 1090 digits, and 3 more bytes in each of the 400 lines. The
    // stated 4000 is too long, and the 100 of the next row too short.
    QTest::newRow("stated_size_longer") << withStatedSize(ArchiveMaker::make(Form::ZipStored, three), 1, 4000)
                                        << kBound << QStringList{"w:a.txt", "w:b.txt !SizeMismatch", "w:c.txt"};
    QTest::newRow("stated_size_shorter") << withStatedSize(ArchiveMaker::make(Form::Zip, three), 1, 100) << kBound
                                         << QStringList{"w:a.txt", "w:b.txt !SizeMismatch", "w:c.txt"};
    // Four mebibytes of zeros shrink to very little, so the size of the archive gives no hint of
    // what comes out. The member after it must still be read.
    const QList<Member> bomb{{"bomb.txt", QByteArray(4 << 20, '\0')}, {"after.txt", "after"}};
    QTest::newRow("stated_size_past_bound") << ArchiveMaker::make(Form::Zip, bomb) << qint64(64 << 10)
                                            << QStringList{"w:bomb.txt !TooLarge", "w:after.txt"};
    // The stated 10 bytes look harmless, so the limit has to be held against the bytes that come
    // out. It is reported in place of the size mismatch.
    QTest::newRow("inflates_past_bound_under_a_small_stated_size")
        << withStatedSize(ArchiveMaker::make(Form::Zip, bomb), 0, 10) << qint64(64 << 10)
        << QStringList{"w:bomb.txt !TooLarge", "w:after.txt"};
    QTest::newRow("tar_xz_past_bound") << ArchiveMaker::make(Form::TarXz, bomb) << qint64(64 << 10)
                                       << QStringList{"w:bomb.txt !TooLarge", "w:after.txt"};
    const QList<Member> sized{{"a.txt", QByteArray(1000, 'a')}};
    // The bound itself is still allowed: 1000 bytes pass under 1000 and fail under 999.
    QTest::newRow("exactly_the_bound") << ArchiveMaker::make(Form::Tar, sized) << qint64(1000) << QStringList{"w:a.txt"};
    QTest::newRow("one_byte_past_the_bound") << ArchiveMaker::make(Form::Tar, sized) << qint64(999)
                                             << QStringList{"w:a.txt !TooLarge"};
    QTest::newRow("one_byte_past_the_bound_unstated")
        << ArchiveMaker::make(Form::ZipStored, {{"a.txt", QByteArray(1000, 'a'), false, true}}) << qint64(999)
        << QStringList{"w:a.txt !TooLarge"};
    // Two dots count only as a whole part of the path, so "ok..txt" is a good name. A bad name
    // costs its own member alone, not the rest of the archive.
    QTest::newRow("bad_names")
        << ArchiveMaker::make(Form::Tar, {{"../evil.txt", "e"}, {"a/../../b.txt", "e"}, {"ctl\x01.txt", "e"},
                                          {"tab\t.txt", "e"}, {"ok..txt", "ok"}})
        << kBound
        << QStringList{"w:../evil.txt !BadName", "w:a/../../b.txt !BadName", "w:ctl\x01.txt !BadName",
                       "w:tab\t.txt !BadName", "w:ok..txt"};
}

// Each hostile case gives its own cause, for the member it concerns; the
// good members stay sources, with their own bytes.
void tst_Collection::hostileArchives()
{
    QFETCH(QByteArray, archive);
    QFETCH(qint64, bound);
    QFETCH(QStringList, expected);
    QVERIFY(!archive.isEmpty());
    write(dir_->path() + QStringLiteral("/w"), archive);
    QList<QByteArray> bytes;
    QCOMPARE(walk(dir_->path() + QStringLiteral("/w"), dir_->path(), bound, &bytes), expected);
    const QStringList good = expected.filter(QRegularExpression(QStringLiteral("^[^!]*$")));
    // A faulty member must not leave bytes behind, not even the part read before its fault showed.
    QCOMPARE(bytes.size(), good.size());
}

void tst_Collection::notArchives_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("expected");
    const QStringList plain{"plain"};

    QTest::newRow("text") << QByteArray("吾輩は猫である。名前はまだ無い。\r\n") << plain;
    QTest::newRow("empty") << QByteArray() << plain;
    // The first block of a real tar with its checksum field made text.
    QByteArray header = ArchiveMaker::make(Form::Tar, {{"a.txt", text("a", 100)}}).left(512);
    // The checksum of a tar header stands at offset 148 and takes 8 bytes. Letters there are no
    // octal number, so the block cannot pass as a header.
    header.replace(148, 8, "checksum");
    QTest::newRow("tar_header_without_its_checksum") << header + text("a", 100) << plain;
    QByteArray magic = text("ustar ", 60);
    // Offset 257 is where a tar header holds its magic and version. The literal is split because
    // "\000" written together would be read as a single octal escape.
    magic.replace(257, 8, QByteArray("ustar\0" "00", 8));
    QTest::newRow("ustar_magic_in_text") << magic << plain;
    QTest::newRow("starts_MZ") << "MZ" + text("x", 3000) << plain;
    QTest::newRow("starts_PK") << "PK" + text("x", 30) << plain;
    QTest::newRow("starts_7z") << "7z" + text("x", 30) << plain;
    QTest::newRow("starts_BZh9") << "BZh9" + text("x", 30) << plain;
    // Compression alone holds one stream and no members, so the file is reported as a whole, and
    // not passed on as text full of compressed bytes.
    QTest::newRow("compressed_text") << ArchiveMaker::make(Form::GzipOnly, {{"t.txt", text("t", 100)}})
                                     << QStringList{"plain !CompressedNotArchive"};
    // A block of zeros is an empty tar: no sources, and nothing to say.
    QTest::newRow("zeros_are_an_empty_tar") << QByteArray(1024, '\0') << QStringList{};
}

// A file that no format takes is one source of its own bytes.
void tst_Collection::notArchives()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, expected);
    // An archive that could not be made would be empty as well and would pass as a plain file;
    // only the row named "empty" may be so. The QByteArray makes this compare text, not pointers.
    QVERIFY(!bytes.isEmpty() || QTest::currentDataTag() == QByteArray("empty"));
    write(dir_->path() + QStringLiteral("/plain"), bytes);
    QList<QByteArray> read;
    QCOMPARE(walk(dir_->path() + QStringLiteral("/plain"), dir_->path(), kBound, &read), expected);
    if (expected == QStringList{"plain"})
        QCOMPARE(read, QList<QByteArray>{bytes});
}

void tst_Collection::filesPastAMebibyte_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("expected");
    // 1572864 bytes that do not compress, so even the compressed archives stay past a mebibyte.
    const QByteArray big = noise(3 << 19);
    QTest::newRow("text") << text("長い文章", 100000) << QStringList{"big"};
    QTest::newRow("zip") << ArchiveMaker::make(Form::Zip, {{"a.txt", big}, {"b.txt", "b"}})
                         << QStringList{"big:a.txt", "big:b.txt"};
    QTest::newRow("7z") << ArchiveMaker::make(Form::SevenZip, {{"a.txt", big}, {"b.txt", "b"}})
                        << QStringList{"big:a.txt", "big:b.txt"};
    const QByteArray tar = ArchiveMaker::make(Form::TarGz, {{"a.txt", big}, {"b.txt", big}});
    // The two members compress to about the same size, so three quarters of the file end in the
    // middle of the second one.
    QTest::newRow("tar_gz_cut_short") << tar.left(tar.size() * 3 / 4) << QStringList{"big:a.txt", "big:b.txt !Damaged"};
    QTest::newRow("compressed_text") << ArchiveMaker::make(Form::GzipOnly, {{"t", big}})
                                     << QStringList{"big !CompressedNotArchive"};
}

// A file past a mebibyte is read from the file, not whole: the same
// sources.
void tst_Collection::filesPastAMebibyte()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, expected);
    // A row that shrank below the limit would be read the other way and test nothing new.
    QVERIFY(bytes.size() > (1 << 20));
    write(dir_->path() + QStringLiteral("/big"), bytes);
    QList<QByteArray> read;
    // The bound is four mebibytes because the members of one and a half would be too large under
    // the default.
    QCOMPARE(walk(dir_->path() + QStringLiteral("/big"), dir_->path(), 4 << 20, &read), expected);
    if (expected == QStringList{"big"})
        QCOMPARE(read, QList<QByteArray>{bytes});
}

// An archive read ahead on a thread gives every member in its order, more
// of them than wait at a time, and a collection left after a few of them
// ends at once.
void tst_Collection::manyMembersPastAMebibyte()
{
    QList<Member> members;
    QStringList names;
    for (int i = 0; i < 1500; ++i) {
        const QByteArray name = QByteArray::number(i).rightJustified(4, '0') + ".txt";
        // Every seventh member is empty, 215 of the 1500. The others all begin alike, as noise()
        // has a fixed start, and differ in their length, so a mix-up in the order shows.
        members.append({name, i % 7 == 0 ? QByteArray() : noise(1000 + i)});
        names << QStringLiteral("big:") + QString::fromLatin1(name);
    }
    const QByteArray archive = ArchiveMaker::make(Form::Tar, members);
    QVERIFY(archive.size() > (1 << 20));
    write(dir_->path() + QStringLiteral("/big"), archive);
    QList<QByteArray> read;
    QCOMPARE(walk(dir_->path() + QStringLiteral("/big"), dir_->path(), kBound, &read), names);
    for (int i = 0; i < members.size(); ++i)
        QCOMPARE(read.at(i), members.at(i).data);

    // This collection is destroyed at the end of the function with 1497 members unread, so its end
    // has to stop the reading ahead and not wait for a reader.
    Collection left(dir_->path() + QStringLiteral("/big"), kBound);
    for (int i = 0; i < 3; ++i)
        QVERIFY(left.next());
    // Used without walk(), the entry still has its full path.
    QCOMPARE(left.current().entry, dir_->path() + u'/' + names.at(2));
}

// A folder's share split evenly among its names as it is listed, and
// within a file by its bytes as they are read (a closed one as read whole),
// over an archive by the compressed bytes libarchive has read: "a/x.txt"
// runs over the first quarter, "a/y.tar.xz" over the second, "b.txt" over
// the second half.
void tst_Collection::progressRunsByFilesAndBytes()
{
    const QString root = dir_->path() + QStringLiteral("/root");
    write(root + QStringLiteral("/a/x.txt"), QByteArray(1000, 'a'));
    write(root + QStringLiteral("/a/y.tar.xz"),
          ArchiveMaker::make(Form::TarXz, {{"1", noise(3 << 19)}, {"2", noise(3 << 19)}}));
    write(root + QStringLiteral("/b.txt"), QByteArray(3000, 'c'));
    // The archive's members have one and a half mebibytes each, so the bound must be above the
    // default.
    Collection collection(root, 4 << 20);
    QCOMPARE(collection.done(), 0.0);
    QVERIFY(collection.next());
    QCOMPARE(collection.device()->read(500).size(), 500);
    // Half of x.txt is read, and the file has a quarter of the whole: 0.5 times 0.25.
    QCOMPARE(collection.done(), 0.125);
    collection.device()->close();
    // Closing counts the 500 unread bytes as done, so a source left early does not hold the
    // progress back.
    QCOMPARE(collection.done(), 0.25);
    QVERIFY(collection.next());
    const double first = collection.done();
    // How far libarchive has read ahead in the compressed data is not fixed, so only the limits of
    // the archive's quarter can be checked.
    QVERIFY2(first > 0.25 && first < 0.5, QByteArray::number(first));
    QVERIFY(collection.next());
    QVERIFY(collection.done() > first);
    QVERIFY(collection.done() <= 0.5);
    QVERIFY(collection.next());
    QCOMPARE(collection.current().entry, root + QStringLiteral("/b.txt"));
    QCOMPARE(collection.done(), 0.5);
    QCOMPARE(collection.device()->read(1500).size(), 1500);
    // b.txt begins at 0.5 and has the other half; 1500 of its 3000 bytes add 0.25.
    QCOMPARE(collection.done(), 0.75);
    // The file is neither read to its end nor closed here, and moving on still completes its
    // share.
    QVERIFY(!collection.next());
    QCOMPARE(collection.done(), 1.0);
}

// As root, permissions do not close a folder: the test runs again in a copy
// of this program as the user nobody, with setpriv.
void tst_Collection::closedFolderAndFile()
{
    if (::geteuid() == 0) {
        const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
        if (setpriv.isEmpty())
            QSKIP("setpriv is not installed: cannot run as an unprivileged user");
        // A temporary folder is open to its owner alone. The other user must be able to enter it
        // and to read and run the copy.
        const QFileDevice::Permissions open = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                              | QFileDevice::ReadOther | QFileDevice::ExeOther;
        const QString copy = dir_->filePath(QStringLiteral("tst_collection"));
        QVERIFY(QFile::setPermissions(dir_->path(), open));
        // The program is copied because the folder it was built in may be closed to the other
        // user.
        QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), copy));
        QVERIFY(QFile::setPermissions(copy, open));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // An inherited temporary or home folder may belong to root, and the child has to make a
        // temporary folder of its own.
        env.insert(QStringLiteral("TMPDIR"), QStringLiteral("/tmp"));
        env.insert(QStringLiteral("HOME"), QStringLiteral("/tmp"));
        env.remove(QStringLiteral("LSAN_OPTIONS"));
        // The child is judged by its exit code, which a leak report would turn into a failure.
        env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        QProcess child;
        child.setProcessEnvironment(env);
        child.setWorkingDirectory(QStringLiteral("/tmp"));
        // The groups are cleared too, as rights left over from root's groups could still open the
        // files. The last argument limits the child to this one test, which then takes the path
        // below, as it no longer runs as root.
        child.start(setpriv, {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                              QStringLiteral("--clear-groups"), QStringLiteral("--"), copy,
                              QStringLiteral("closedFolderAndFile")});
        QVERIFY(child.waitForFinished(60000));
        const QString out = QString::fromLocal8Bit(child.readAllStandardOutput() + child.readAllStandardError());
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, qPrintable(out));
        // A skipped test also exits with code 0, so only this line proves that the checks ran.
        QVERIFY2(out.contains(QStringLiteral("PASS   : tst_Collection::closedFolderAndFile()")), qPrintable(out));
        return;
    }
    const QString root = dir_->path() + QStringLiteral("/root");
    write(root + QStringLiteral("/a/x.txt"), "x");
    write(root + QStringLiteral("/closed/y.txt"), "y");
    write(root + QStringLiteral("/shut.txt"), "s");
    write(root + QStringLiteral("/z.txt"), "z");
    QVERIFY(QFile::setPermissions(root + QStringLiteral("/closed"), QFileDevice::Permissions()));
    QVERIFY(QFile::setPermissions(root + QStringLiteral("/shut.txt"), QFileDevice::Permissions()));
    const QStringList seen = walk(root, root);
    // The rights come back before the comparison, which returns on a mismatch. A folder without
    // them could not be emptied when the temporary folder is removed.
    QFile::setPermissions(root + QStringLiteral("/closed"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QCOMPARE(seen, QStringList({"a/x.txt", "closed !FolderOpenFailed", "shut.txt !OpenFailed", "z.txt"}));
}

void tst_Collection::badMemberNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("bad");
    QTest::newRow("plain") << QStringLiteral("a/b.txt") << false;
    // Two dots are bad only when they are a whole part; at the start, middle or end of a longer
    // name they are ordinary.
    QTest::newRow("dots_in_a_name") << QStringLiteral("a..b/..c/d..") << false;
    QTest::newRow("leading_dotdot") << QStringLiteral("../a") << true;
    QTest::newRow("inner_dotdot") << QStringLiteral("a/../b") << true;
    QTest::newRow("trailing_dotdot") << QStringLiteral("a/..") << true;
    // The backslash counts as a separator as well, so a name written for Windows cannot climb out
    // that way.
    QTest::newRow("backslash_dotdot") << QStringLiteral("a\\..\\b") << true;
    QTest::newRow("nul") << QString(QChar(0)) + QStringLiteral("a") << true;
    // An escape sequence in a name could steer the terminal it is printed on. The C1 control 0x9B
    // below does the same in a single character.
    QTest::newRow("escape") << QStringLiteral("a\x1b[31mb") << true;
    QTest::newRow("delete") << QStringLiteral("a\x7f") << true;
    QTest::newRow("c1_control") << QStringLiteral("a") + QChar(0x9B) << true;
    // U+3000 is a space and no control character, and it is common in Japanese file names.
    QTest::newRow("ideographic_space") << QStringLiteral("青空　文庫") << false;
}

void tst_Collection::badMemberNames()
{
    QFETCH(QString, name);
    QFETCH(bool, bad);
    QCOMPARE(isBadMemberName(name), bad);
}

void tst_Collection::everyFaultHasAMessage()
{
    QVERIFY(sourceFaultText(SourceFault::None).isEmpty());
    QStringList texts;
    // This list is written by hand, so a new fault has to be added here as well as in faultName().
    for (SourceFault fault : {SourceFault::OpenFailed, SourceFault::FolderOpenFailed, SourceFault::Damaged,
                              SourceFault::Encrypted, SourceFault::SizeMismatch, SourceFault::TooLarge,
                              SourceFault::BadName, SourceFault::TooDeep, SourceFault::CompressedNotArchive}) {
        QVERIFY(!sourceFaultText(fault).isEmpty());
        // Two faults with the same text could not be told apart by the reader of the message.
        QVERIFY(!texts.contains(sourceFaultText(fault)));
        texts << sourceFaultText(fault);
    }
    QCOMPARE(sourceFaultText(SourceFault::OpenFailed), Messages::kOpenFailed);
}

// Runs the slots with a QCoreApplication and no display. The class is declared in a source file,
// so its moc output has to be included after it.
QTEST_GUILESS_MAIN(tst_Collection)
#include "tst_collection.moc"
