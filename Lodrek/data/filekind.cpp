/*
 * Tells what kind of file a name or an open descriptor holds, and which file it is, from a single
 * stat call each time and without opening anything. Checks by path and by descriptor share
 * fileKindError, so both judge a mode alike.
 */
#include "data/filekind.h"

#include <QFile>
#include <cerrno>
#include <sys/stat.h>

int fileKindError(mode_t mode)
{
    if (S_ISREG(mode))
        return 0;
    return S_ISDIR(mode) ? EISDIR : kNotRegularFile;
}

int regularFileStatus(const QString &path, Links links)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st;
    const int rc = links == Links::Follow ? ::stat(name.constData(), &st) : ::lstat(name.constData(), &st);
    return rc == 0 ? fileKindError(st.st_mode) : errno;
}

bool nameHoldsFile(const QString &path)
{
    // Links::Refuse makes a link whose target is gone count as held (kNotRegularFile); followed,
    // it would give ENOENT and the name would seem free.
    const int status = regularFileStatus(path, Links::Refuse);
    return status == 0 || status == EISDIR || status == kNotRegularFile;
}

int regularDescriptorStatus(int fd)
{
    struct stat st;
    return ::fstat(fd, &st) == 0 ? fileKindError(st.st_mode) : errno;
}

std::optional<FileId> fileIdOf(const QString &path, Links links)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st;
    const int rc = links == Links::Follow ? ::stat(name.constData(), &st) : ::lstat(name.constData(), &st);
    if (rc != 0)
        return std::nullopt;
    return FileId{st.st_dev, st.st_ino};
}

std::optional<FileId> fileIdOf(int fd)
{
    struct stat st;
    if (fd < 0 || ::fstat(fd, &st) != 0)
        return std::nullopt;
    return FileId{st.st_dev, st.st_ino};
}
