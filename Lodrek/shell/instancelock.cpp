#include "shell/instancelock.h"
#include "shell/instancelock_fortests.h"

#include "companies/companylist.h"
#include "data/filekind.h"
#include "data/heldfiles.h"
#include "data/savefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A link or a pipe in the lock's place is not followed or waited on: it is
// no lock file of the program's.
constexpr int kOpenFlags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;

InstanceLock::StepHook &stepHook()
{
    static InstanceLock::StepHook hook;
    return hook;
}

// The test hook's error for step; 0 lets the step run.
int hookError(InstanceLock::Step step, const QString &fileName)
{
    const InstanceLock::StepHook &hook = stepHook();
    return hook ? hook(step, fileName) : 0;
}

// The lock of fd taken without waiting: 0, or the system's error
// (EWOULDBLOCK: another holds it).
int lockNow(int fd)
{
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    return rc == 0 ? 0 : errno;
}

// Every user who keeps books in the folder can open its lock for writing.
constexpr mode_t kBooksLockMode = 0666;

// The most a lock file of the version before holds: a process number and a
// line's end.
constexpr qint64 kOldLockSize = 32;

// Whether the file open at fd is a lock file of the folder of books as the
// version before left it: this user's own, of no other name, holding
// nothing or only a process number. That version made it for its owner
// alone to write (0644), so another user's copy on a network file system,
// which cannot lock a file it only reads, would run beside this one.
bool isOldBooksLock(int fd)
{
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || st.st_nlink != 1
        || st.st_size > kOldLockSize)
        return false;
    char bytes[kOldLockSize + 1];
    const ssize_t n = ::pread(fd, bytes, sizeof bytes, 0);
    if (n < 0 || n > kOldLockSize)
        return false;
    const QByteArray contents = QByteArray(bytes, n).trimmed();
    return std::all_of(contents.cbegin(), contents.cend(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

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

void instancelock::setStepHook(InstanceLock::StepHook hook) { stepHook() = std::move(hook); }

// The file is only the thing the lock hangs on: its contents, whoever left
// them, never refuse a start (they are read only to know the version
// before's lock file, to open it to every user). Nothing is written into it
// either: a later run locks the file an earlier one made, and must not write
// into a file it did not make, so a process id there would name a past run.
InstanceLock::Result InstanceLock::acquire()
{
    if (isHeld())
        return Result::Acquired;
    const QByteArray path = QFile::encodeName(m_fileName);
    // Another copy may make the file between the looking and the linking:
    // that one is opened then. A name that keeps coming and going is no lock.
    for (int attempt = 0; attempt < 16; ++attempt) {
        int fd = ::open(path.constData(), O_RDWR | kOpenFlags);
        const bool readOnly = fd < 0 && errno == EACCES;
        if (readOnly)
            fd = ::open(path.constData(), O_RDONLY | kOpenFlags); // a local lock needs no write access
        if (fd >= 0 && m_kind == Kind::Books && isOldBooksLock(fd) && ::fchmod(fd, kBooksLockMode) == 0 && readOnly) {
            // Opened again for writing, as a lock on NFS needs.
            if (const int writable = ::open(path.constData(), O_RDWR | kOpenFlags); writable >= 0) {
                ::close(fd);
                fd = writable;
            }
        }
        if (fd >= 0)
            return lockFound(fd);
        if (errno != ENOENT)
            return Result::Failed;
        int error = 0;
        fd = makeLocked(&error);
        if (fd >= 0) {
            hold(fd);
            hookError(Step::Named, m_fileName);
            return Result::Acquired;
        }
        // The name taken first, or the file made cleared away as a cut-off
        // write by a copy that started meanwhile: that copy's lock is looked at.
        if (error != EEXIST && error != ENOENT)
            return Result::Failed;
    }
    return Result::Failed;
}

InstanceLock::Result InstanceLock::lockFound(int fd)
{
    int error = regularDescriptorStatus(fd);
    if (error == 0)
        error = lockNow(fd);
    if (error == 0) {
        hold(fd);
        return Result::Acquired;
    }
    ::close(fd);
    return error == EWOULDBLOCK ? Result::AlreadyRunning : Result::Failed;
}

// A new lock file, made under a temporary name beside its own, given its
// permissions and locked, and only then put in place: the descriptor, or -1
// with *error set (EEXIST: another copy's file took the name first).
int InstanceLock::makeLocked(int *error)
{
    if ((*error = hookError(Step::Make, m_fileName)))
        return -1;
    int fd = -1;
    const QString made = makeTemporaryFile(
        m_fileName,
        [&fd](const QString &name) {
            fd = ::open(QFile::encodeName(name).constData(), O_RDWR | O_CREAT | O_EXCL | kOpenFlags, 0600);
            return fd >= 0 ? 0 : errno;
        },
        error);
    if (made.isEmpty())
        return -1;
    // Every user who keeps books in the folder can open its lock for
    // writing, whatever the maker's umask: on a network file system (NFS) an
    // exclusive lock needs a descriptor open for writing. A file system with
    // permissions of its own keeps them.
    if (m_kind == Kind::Books)
        ::fchmod(fd, kBooksLockMode);
    if (!(*error = hookError(Step::Lock, m_fileName)))
        *error = lockNow(fd);
    if (*error == 0 && putInPlace(made, error))
        return fd;
    ::unlink(QFile::encodeName(made).constData());
    ::close(fd);
    return -1;
}

// Gives the made file the lock's name, never taking the name from a file
// there: by a hard link, the made name then removed, or where the file system
// has no hard links (FAT) by a renaming that replaces nothing. False with
// *error set, the made name left, when it did not (EEXIST: the name is taken).
bool InstanceLock::putInPlace(const QString &made, int *error)
{
    const QByteArray from = QFile::encodeName(made);
    const QByteArray to = QFile::encodeName(m_fileName);
    if (!(*error = hookError(Step::Link, m_fileName)) && ::link(from.constData(), to.constData()) != 0)
        *error = errno;
    if (*error == 0) {
        ::unlink(from.constData());
        return true;
    }
    if (*error != EPERM && *error != EOPNOTSUPP && *error != ENOSYS)
        return false;
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) {
        *error = 0;
        return true;
    }
    // Where renaming cannot keep from replacing either, the link's reason stands.
    if (errno != EINVAL && errno != ENOSYS)
        *error = errno;
    return false;
}

void InstanceLock::hold(int fd)
{
    m_fd = fd;
    holdFile(fd);
}

void InstanceLock::release()
{
    if (m_fd < 0)
        return;
    // Closing the descriptor ends the lock; the file stays, and the next
    // start locks it again.
    releaseHeldFile(m_fd);
    ::flock(m_fd, LOCK_UN);
    ::close(m_fd);
    m_fd = -1;
}
