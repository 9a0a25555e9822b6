#include "data/heldfiles.h"

#include <QFile>
#include <QList>
#include <algorithm>
#include <mutex>
#include <sys/stat.h>
#include <utility>

namespace {

// A file by its device and inode: every name of it is the same file.
using FileId = std::pair<dev_t, ino_t>;

struct Registry {
    std::mutex mutex;
    QList<FileId> held; // once per hold
};

Registry &registry()
{
    static Registry r;
    return r;
}

bool idOf(int fd, FileId *id)
{
    struct stat st;
    if (fd < 0 || ::fstat(fd, &st) != 0)
        return false;
    *id = {st.st_dev, st.st_ino};
    return true;
}

} // namespace

void holdFile(int fd)
{
    FileId id;
    if (!idOf(fd, &id))
        return;
    std::lock_guard lock(registry().mutex);
    registry().held.append(id);
}

void releaseHeldFile(int fd)
{
    FileId id;
    if (!idOf(fd, &id))
        return;
    std::lock_guard lock(registry().mutex);
    registry().held.removeOne(id);
}

bool isHeldFile(const QString &path)
{
    struct stat st;
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    std::lock_guard lock(registry().mutex);
    return registry().held.contains(FileId{st.st_dev, st.st_ino});
}
