#include "sources/folderwalk.h"

#include <QFile>

#include <algorithm>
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

// A name in a folder, with the kind its listing tells (DT_UNKNOWN where
// the file system tells none).
struct Name {
    QString name;
    unsigned char type;
    bool operator<(const Name &other) const { return name < other.name; }
};

} // namespace

// A folder on the way down: its names, sorted, the one reached, and the
// share of the whole walk that the folder stands for, from `base`.
struct FolderWalk::State {
    struct Folder {
        QString path;
        std::vector<Name> names;
        size_t index = 0; // of the name reached; names.size() when through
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
            folder.names.push_back({QFile::decodeName(entry->d_name), entry->d_type});
        }
        ::closedir(dir);
        std::sort(folder.names.begin(), folder.names.end());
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
        if (folder.index >= folder.names.size()) {
            s.way.pop_back();
            if (!s.way.empty())
                ++s.way.back().index;
            continue;
        }
        const Name &name = folder.names[folder.index];
        const double count = double(folder.names.size());
        const double base = folder.base + folder.share * double(folder.index) / count;
        const double share = folder.share / count;
        const QString path = folder.path + name.name;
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
