// Writes the seeds of fuzz_collection into the folder named: a small
// archive of each form that the fuzzer reads (first byte 0), nested ones
// and damaged ones among them, and a few members for each form of the
// round trip (first byte odd), and names of files for the walk of a
// folder (first byte 2). Run by scripts/fuzz.sh.

#include "support/archivemaker.h"

#include <QDir>
#include <QFile>

#include <cstdio>

using Form = ArchiveMaker::Form;

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_collection_seeds <folder>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    const auto put = [&](const QString &name, char way, char bound, const QByteArray &bytes) {
        QFile file(folder + u'/' + name);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write(QByteArray(1, way) + QByteArray(1, bound) + bytes);
        return true;
    };
    const QList<ArchiveMaker::Member> members{{"a.txt", "吾輩は猫である。\r\n"}, {"dir", {}, true}, {"dir/b.txt", "bb\r\n"}};
    const struct {
        const char *name;
        Form form;
    } forms[] = {{"zip", Form::Zip},       {"zip-stored", Form::ZipStored}, {"tar", Form::Tar},
                 {"tar-gz", Form::TarGz},  {"tar-bz2", Form::TarBz2},       {"tar-xz", Form::TarXz},
                 {"tar-zst", Form::TarZst}, {"7z", Form::SevenZip}};
    bool ok = true;
    for (int i = 0; i < 8; ++i) {
        const QByteArray archive = ArchiveMaker::make(forms[i].form, members);
        ok = ok && !archive.isEmpty() && put(QStringLiteral("archive-") + forms[i].name, 0, 4, archive);
        ok = ok && put(QStringLiteral("cut-") + forms[i].name, 0, 4, archive.left(archive.size() * 2 / 3));
        ok = ok && put(QStringLiteral("roundtrip-") + forms[i].name, char(1 + 2 * i), 0,
                       QByteArray("\2abcdefghijklmnop\0\1xyzxyzxy", 28));
    }
    const QByteArray inner = ArchiveMaker::make(Form::Zip, {{"member.txt", "m"}});
    const QByteArray middle = ArchiveMaker::make(Form::Tar, {{"inner.zip", inner}});
    ok = ok && put(QStringLiteral("nested-depth-3"), 0, 4, ArchiveMaker::make(Form::Zip, {{"middle.tar", middle}}));
    ok = ok && put(QStringLiteral("encrypted"), 0, 4, ArchiveMaker::make(Form::Zip, {{"a.txt", "secret"}}, "pw"));
    ok = ok && put(QStringLiteral("bad-names"), 0, 4, ArchiveMaker::make(Form::Tar, {{"../a", "x"}, {"b\x01", "y"}}));
    ok = ok && put(QStringLiteral("past-bound"), 0, 0, ArchiveMaker::make(Form::TarXz, {{"z", QByteArray(4096, 'z')}}));
    ok = ok && put(QStringLiteral("text"), 0, 4, "吾輩は猫である。名前はまだ無い。\r\n");
    ok = ok && put(QStringLiteral("folder-names"), 2, 0,
                   QByteArray("b.txt\0a/c.txt\0a-b\0\xF0\xA0\xAE\x9F\0\xEF\xBC\xA1\0.hidden\0long name \xEF\xBC\xA1", 48));
    if (!ok)
        std::fprintf(stderr, "make_collection_seeds: cannot write the seeds\n");
    return ok ? 0 : 1;
}
