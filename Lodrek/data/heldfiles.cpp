/*
 * Keeps a mutex-guarded list of the device-and-inode ids of held files. Holding and releasing go
 * by descriptor and the question by path, so a file is found under any of its names.
 */
#include "data/heldfiles.h"

#include "data/filekind.h"

#include <QList>
#include <mutex>

namespace {

struct Registry {
    std::mutex mutex;
    QList<FileId> held; // once per hold
};

Registry &registry()
{
    static Registry r;
    return r;
}

} // namespace

void holdFile(int fd)
{
    const std::optional<FileId> id = fileIdOf(fd);
    if (!id)
        return;
    std::lock_guard lock(registry().mutex);
    registry().held.append(*id);
}

void releaseHeldFile(int fd)
{
    const std::optional<FileId> id = fileIdOf(fd);
    if (!id)
        return;
    std::lock_guard lock(registry().mutex);
    // Takes out one entry only, so a file held twice is still found after its first release.
    registry().held.removeOne(*id);
}

bool isHeldFile(const QString &path)
{
    const std::optional<FileId> id = path.isEmpty() ? std::nullopt : fileIdOf(path);
    if (!id)
        return false;
    std::lock_guard lock(registry().mutex);
    return registry().held.contains(*id);
}
