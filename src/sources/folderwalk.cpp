#include "sources/folderwalk.h"

#include <QFile>

#include <algorithm>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>

namespace {

using FolderId = std::pair<dev_t, ino_t>;

bool statPath(const QString &path, struct stat *st)
{
    return ::stat(QFile::encodeName(path).constData(), st) == 0;
}

// A name in a folder, as bytes in the folder's `names`, with the kind its
// listing tells (DT_UNKNOWN where the file system tells none).
struct Name {
    qsizetype at;
    qsizetype size;
    quint64 head; // its first 8 bytes, the first the highest, zeros after a shorter name
    unsigned char type;
};

// Names are sorted as their bytes, in the order that the names decoded
// would have as UTF-16 code units: UTF-8's bytes sort as the code points
// do, but for a character past U+FFFF (a lead byte F0 to F4), which UTF-16
// puts before U+E000 to U+FFFF (lead bytes EE and EF). A name that is not
// UTF-8 sorts by its bytes.
//
// Whether a name whose first byte that differs is `x` sorts before one
// where it is `y`.
bool byteBefore(uchar x, uchar y)
{
    const bool xAbove = x >= 0xF0 && x <= 0xF4;
    const bool yAbove = y >= 0xF0 && y <= 0xF4;
    if ((xAbove && (y == 0xEE || y == 0xEF)) || (yAbove && (x == 0xEE || x == 0xEF)))
        return xAbove;
    return x < y;
}

// Whether the name `a` sorts before `b`.
bool nameBefore(QByteArrayView a, QByteArrayView b)
{
    const auto [x, y] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    if (y == b.end())
        return false;
    return x == a.end() || byteBefore(uchar(*x), uchar(*y));
}

// The same by the heads first, which tell most names apart.
bool headBefore(const Name &a, const Name &b, const char *names)
{
    if (a.head != b.head) {
        const int shift = 56 - (__builtin_clzll(a.head ^ b.head) & ~7);
        return byteBefore(uchar(a.head >> shift), uchar(b.head >> shift));
    }
    if (a.size <= 8 || b.size <= 8)
        return a.size < b.size;
    return nameBefore(QByteArrayView(names + a.at + 8, a.size - 8), QByteArrayView(names + b.at + 8, b.size - 8));
}

} // namespace

// A folder on the way down: its names, sorted, the one reached, and the
// share of the whole walk that the folder stands for, from `base`.
struct FolderWalk::State {
    struct Folder {
        QString path;
        QByteArray names; // each followed by a NUL
        std::vector<Name> entries;
        size_t index = 0; // of the name reached; entries.size() when through
        double base = 0;
        double share = 1;
    };
    std::vector<Folder> way;
    std::set<FolderId> walked;
    WalkedFile single; // the path that is not a folder (or cannot be listed), until it is given
    bool singlePending = false;
    // Where the file last given is: its folder's base and its own share.
    double fileBase = 0;
    double fileShare = 0;
    mutable double highest = 0;

    // Lists `path` as the folder below the way's last one (or the first);
    // false when it cannot be listed.
    bool enter(const QString &path, double base, double share)
    {
        DIR *dir = ::opendir(QFile::encodeName(path).constData());
        if (!dir)
            return false;
        Folder folder;
        folder.path = path.endsWith(u'/') ? path : path + u'/';
        while (const dirent *entry = ::readdir(dir)) {
            if (entry->d_name[0] == '.')
                continue; // ".", ".." and the hidden names
            const qsizetype size = qsizetype(std::strlen(entry->d_name));
            quint64 head = 0;
            for (qsizetype i = 0; i < 8; ++i)
                head = head << 8 | (i < size ? uchar(entry->d_name[i]) : 0);
            folder.entries.push_back({folder.names.size(), size, head, entry->d_type});
            folder.names.append(entry->d_name, size + 1);
        }
        ::closedir(dir);
        const char *names = folder.names.constData();
        std::sort(folder.entries.begin(), folder.entries.end(),
                  [names](const Name &a, const Name &b) { return headBefore(a, b, names); });
        folder.base = base;
        folder.share = share;
        way.push_back(std::move(folder));
        return true;
    }
};

FolderWalk::FolderWalk(const QString &path) : state_(std::make_unique<State>())
{
    State &s = *state_;
    struct stat st = {};
    SourceFault fault = SourceFault::None;
    if (!statPath(path, &st)) {
        fault = SourceFault::OpenFailed;
    } else if (S_ISDIR(st.st_mode)) {
        QString folder = path;
        while (folder.size() > 1 && folder.endsWith(u'/'))
            folder.chop(1);
        s.walked.insert({st.st_dev, st.st_ino});
        if (s.enter(folder, 0, 1))
            return;
        s.single.path = folder;
        s.single.fault = SourceFault::FolderOpenFailed;
        s.singlePending = true;
        return;
    }
    s.single.path = path;
    s.single.fault = fault;
    s.singlePending = true;
}

FolderWalk::~FolderWalk() = default;

bool FolderWalk::next(WalkedFile *file)
{
    State &s = *state_;
    if (s.singlePending) {
        s.singlePending = false;
        *file = s.single;
        s.fileBase = 0;
        s.fileShare = 1;
        return true;
    }
    while (!s.way.empty()) {
        State::Folder &folder = s.way.back();
        if (folder.index >= folder.entries.size()) {
            s.way.pop_back();
            if (!s.way.empty())
                ++s.way.back().index;
            continue;
        }
        const Name &name = folder.entries[folder.index];
        const double count = double(folder.entries.size());
        const double base = folder.base + folder.share * double(folder.index) / count;
        const double share = folder.share / count;
        const QString path = folder.path + QFile::decodeName(folder.names.constData() + name.at);
        s.fileBase = base;
        s.fileShare = share;
        file->path = path;
        file->fault = SourceFault::None;
        if (name.type == DT_REG) {
            ++folder.index;
            return true;
        }
        if (name.type != DT_DIR && name.type != DT_LNK && name.type != DT_UNKNOWN) {
            ++folder.index; // a FIFO, a device, a socket
            continue;
        }
        struct stat st = {};
        if (!statPath(path, &st)) {
            ++folder.index;
            file->fault = SourceFault::OpenFailed;
            return true;
        }
        if (S_ISREG(st.st_mode)) {
            ++folder.index;
            return true;
        }
        if (!S_ISDIR(st.st_mode) || !s.walked.insert({st.st_dev, st.st_ino}).second) {
            ++folder.index; // not a file, or a folder walked already: back up or reached before
            continue;
        }
        // `folder` is no longer valid once the way grows.
        if (!s.enter(path, base, share)) {
            ++s.way.back().index;
            file->fault = SourceFault::FolderOpenFailed;
            return true;
        }
    }
    s.fileBase = 1;
    s.fileShare = 0;
    return false;
}

double FolderWalk::done(double within) const
{
    const State &s = *state_;
    const double now = s.fileBase + s.fileShare * std::clamp(within, 0.0, 1.0);
    s.highest = std::clamp(now, s.highest, 1.0);
    return s.highest;
}

QList<WalkedFile> walkFolder(const QString &path)
{
    QList<WalkedFile> files;
    FolderWalk walk(path);
    for (WalkedFile file; walk.next(&file);)
        files.append(file);
    return files;
}
