#include "sources/folderwalk.h"

#include <QFile>

#include <algorithm>
#include <utility>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>

namespace {

struct FolderId {
    dev_t device;
    ino_t inode;
    bool operator==(const FolderId &other) const { return device == other.device && inode == other.inode; }
};

bool statPath(const QString &path, struct stat *st)
{
    return ::stat(QFile::encodeName(path).constData(), st) == 0;
}

// The names in the folder, hidden ones left out, sorted; false when it
// cannot be listed.
bool listNames(const QString &folder, QStringList *names)
{
    DIR *dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return false;
    while (const dirent *entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue; // ".", ".." and the hidden names
        names->append(QFile::decodeName(entry->d_name));
    }
    ::closedir(dir);
    std::sort(names->begin(), names->end());
    return true;
}

void walk(const QString &folder, std::vector<FolderId> &way, QList<WalkedFile> &files)
{
    QStringList names;
    if (!listNames(folder, &names)) {
        files.append({folder, 0, SourceFault::FolderOpenFailed});
        return;
    }
    for (const QString &name : std::as_const(names)) {
        const QString path = folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
        struct stat st = {};
        if (!statPath(path, &st)) {
            files.append({path, 0, SourceFault::OpenFailed});
        } else if (S_ISDIR(st.st_mode)) {
            const FolderId id{st.st_dev, st.st_ino};
            if (std::find(way.begin(), way.end(), id) != way.end())
                continue; // leads back up
            way.push_back(id);
            walk(path, way, files);
            way.pop_back();
        } else if (S_ISREG(st.st_mode)) {
            files.append({path, qint64(st.st_size), SourceFault::None});
        }
    }
}

} // namespace

QList<WalkedFile> walkFolder(const QString &path)
{
    QList<WalkedFile> files;
    struct stat st = {};
    if (!statPath(path, &st)) {
        files.append({path, 0, SourceFault::OpenFailed});
    } else if (S_ISDIR(st.st_mode)) {
        QString folder = path;
        while (folder.size() > 1 && folder.endsWith(u'/'))
            folder.chop(1);
        std::vector<FolderId> way{{st.st_dev, st.st_ino}};
        walk(folder, way, files);
    } else {
        files.append({path, S_ISREG(st.st_mode) ? qint64(st.st_size) : 0, SourceFault::None});
    }
    return files;
}
