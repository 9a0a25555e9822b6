#include "data/readfile.h"

#include "data/filefacts.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

QString fileReadFailure(const QString &path, int error)
{
    // What a read misses is the file itself, where a write misses its folder.
    const QString reason = error == ENOENT ? QStringLiteral("faili pole olemas") : fileErrorReason(error);
    return QStringLiteral("Faili %1 ei saanud lugeda: %2").arg(QDir::toNativeSeparators(path), reason);
}

int openRegularFile(const QString &path, int *error)
{
    // Looked at first, so that a device or a pipe is not opened at all; the
    // descriptor is looked at again, as the name may have changed meanwhile,
    // and opened without waiting for a pipe's writer.
    *error = regularFileStatus(path);
    if (*error)
        return -1;
    int fd = -1;
    do
        fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        *error = errno;
        return -1;
    }
    *error = regularDescriptorStatus(fd);
    const int flags = *error ? -1 : ::fcntl(fd, F_GETFL);
    if (!*error && (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0))
        *error = errno;
    if (*error) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool openRegularFile(QFile &file, QString *failure)
{
    int error = 0;
    const int fd = openRegularFile(file.fileName(), &error);
    if (fd >= 0 && file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return true;
    if (fd >= 0) {
        error = EIO;
        ::close(fd);
    }
    if (failure)
        *failure = fileReadFailure(file.fileName(), error);
    return false;
}
