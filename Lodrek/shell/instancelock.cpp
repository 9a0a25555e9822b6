#include "shell/instancelock.h"

#include "companies/companylist.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

QString InstanceLock::defaultFolder()
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir())
        return runtime;
    return QDir::tempPath();
}

InstanceLock::InstanceLock(const QString &folder)
    : InstanceLock(QDir(folder.isEmpty() ? defaultFolder() : folder).filePath(QStringLiteral("__LODREK_EXE__.lock")), Kind::User)
{}

InstanceLock::InstanceLock(const QString &fileName, Kind kind) : m_fileName(fileName), m_kind(kind) {}

InstanceLock InstanceLock::forBooks(const QString &folder)
{
    return InstanceLock(QDir(folder).filePath(kFolderLockFile), Kind::Books);
}

InstanceLock::~InstanceLock() { release(); }

InstanceLock::Result InstanceLock::acquire()
{
    if (isHeld())
        return Result::Acquired;
    const QByteArray path = QFile::encodeName(m_fileName);
    // The file is only the thing the lock hangs on: it is never read, and
    // its contents, whoever left them, play no part. A link or a pipe in its
    // place is not followed or waited on: it is no lock file of the program's.
    constexpr int kFlags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
    int fd = ::open(path.constData(), O_RDWR | O_CREAT | kFlags, 0600);
    if (fd < 0 && errno == EACCES)
        fd = ::open(path.constData(), O_RDONLY | kFlags); // a lock needs no write access
    if (fd < 0)
        return Result::Failed;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return Result::Failed;
    }
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        const bool held = errno == EWOULDBLOCK;
        ::close(fd);
        return held ? Result::AlreadyRunning : Result::Failed;
    }
    m_fd = fd;
    // Only a file of this user's is touched: another's stays as it is.
    if (st.st_uid == ::geteuid()) {
        // Every user who keeps books in the folder must be able to open the
        // folder's lock to find it held, whatever the creator's umask.
        if (m_kind == Kind::Books)
            ::fchmod(fd, 0644);
        // For a person looking at the file: which process holds it. Failing
        // to write this changes nothing about the lock.
        if (::ftruncate(fd, 0) == 0) {
            const QByteArray who = QByteArray::number(qint64(::getpid())) + '\n';
            [[maybe_unused]] const ssize_t n = ::write(fd, who.constData(), size_t(who.size()));
        }
    }
    return Result::Acquired;
}

void InstanceLock::release()
{
    if (m_fd < 0)
        return;
    // Closing the descriptor ends the lock; the file stays, and the next
    // start locks it again.
    ::flock(m_fd, LOCK_UN);
    ::close(m_fd);
    m_fd = -1;
}
