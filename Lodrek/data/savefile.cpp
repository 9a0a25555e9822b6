#include "data/savefile.h"
#include "data/savefile_fortests.h"

#include "data/filekind.h"
#include "data/heldfiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <future>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

QString fileWriteFailure(const QString &path, int error)
{
    return QStringLiteral("Faili %1 ei saanud kirjutada: %2").arg(QDir::toNativeSeparators(path), fileErrorReason(error));
}

QString folderWriteFailure(const QString &path, int error)
{
    return QStringLiteral("Kausta %1 ei saanud faile kirjutada: %2").arg(QDir::toNativeSeparators(path), fileErrorReason(error));
}

QString withWriteFailure(const QString &message, const QString &failure)
{
    return failure.isEmpty() ? message : message + u'\n' + failure;
}

namespace {

const QLatin1String kTemporaryMark(".lodrek-tmp-");
constexpr int kRandomLength = 6;

// The name a temporary file carries of its target: a long one is cut so the
// temporary name stays within what a folder takes.
QString temporaryStem(const QString &target) { return QFileInfo(target).fileName().left(100); }

FileReplacement::StepHook &stepHook()
{
    static FileReplacement::StepHook hook;
    return hook;
}

// The system's error number of a step: the test hook's when it gives one,
// else that of the call; 0 when it went through.
FileReplacement::SyncHold &syncHold()
{
    static FileReplacement::SyncHold hold;
    return hold;
}

int runStep(FileReplacement::Step step, const QString &target, const std::function<int()> &call)
{
    if (const FileReplacement::StepHook &hook = stepHook())
        if (const int error = hook(step, target))
            return error;
    return call() == 0 ? 0 : errno;
}

// The folder of target, opened to be synced once a file in it has taken its
// name. -1 with *error set when it did not open.
int openFolder(const QString &target, int *error)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(target).path());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        *error = errno;
    return fd;
}

int syncFolder(int folder, const QString &target)
{
    const int error = runStep(FileReplacement::Step::SyncFolder, target, [folder] { return ::fsync(folder); });
    // A file system that has no way of syncing a folder keeps its names as
    // it keeps them: nothing more can be done there.
    return error == EINVAL || error == ENOTSUP || error == EOPNOTSUPP ? 0 : error;
}

// A writer holds each temporary file it keeps (the file it writes, the
// earlier file it keeps) by an exclusive advisory lock (flock) on its open
// file for as long as the file is there: every process of every user sees
// it, on a network file system too (NFS carries it as a lock of the whole
// file), and the system drops it when the writer ends in any way. The
// cleaner removes only a leftover it can lock itself, so never one a
// running writer holds.
int lockNow(int fd, int how)
{
    int rc;
    do {
        rc = ::flock(fd, how | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    return rc == 0 ? 0 : errno;
}

// True when name is (still) the file open at fd.
bool namesFile(const QString &name, int fd)
{
    const std::optional<FileId> byName = fileIdOf(name, Links::Refuse);
    return byName && byName == fileIdOf(fd);
}

// Holds the temporary file open at fd under name. False when it is lost to
// this writer: a cleaner that took it for a leftover holds it to remove it,
// or has removed it already. A file system that keeps no locks leaves it
// unheld, as every write there was before.
bool holdTemporary(int fd, const QString &name) { return lockNow(fd, LOCK_EX) != EWOULDBLOCK && namesFile(name, fd); }

// Makes the temporary file name (none may be there) and holds it: 0 with
// *fd open on it; the system's error; or EEXIST when it was taken for a
// leftover between its making and its holding (the cleaner removes it, the
// writer takes another name).
int makeHeldFile(const QString &name, mode_t mode, int *fd)
{
    *fd = ::open(QFile::encodeName(name).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (*fd < 0)
        return errno;
    if (holdTemporary(*fd, name))
        return 0;
    ::close(*fd);
    *fd = -1;
    return EEXIST;
}

// Writes size bytes of data to fd, written here rather than through a
// buffer, so that a short write is seen at once and the system's reason is
// the one its call gave: 0, or that reason. *done: the bytes written.
int writeAll(int fd, const char *data, qint64 size, qint64 *done)
{
    *done = 0;
    while (*done < size) {
        const ssize_t n = ::write(fd, data + *done, size_t(size - *done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : EIO;
        *done += n;
    }
    return 0;
}

// Copies the file open at from to the new file open at to, gives it mode
// and syncs it: 0, or the system's error.
int copyFile(int from, int to, mode_t mode)
{
    QByteArray buffer(256 * 1024, Qt::Uninitialized);
    for (;;) {
        const ssize_t n = ::read(from, buffer.data(), size_t(buffer.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            break;
        qint64 done = 0;
        if (const int error = writeAll(to, buffer.constData(), n, &done))
            return error;
    }
    return ::fchmod(to, mode) == 0 && ::fsync(to) == 0 ? 0 : errno;
}

// The error of a failed renaming of a writer's temporary file: ENOENT names
// a folder that is gone, kTemporaryGone a temporary file taken from a folder
// that is still there.
int renameError(int error, const QString &temporary, int folder)
{
    struct stat st;
    if (error == ENOENT && ::access(QFile::encodeName(temporary).constData(), F_OK) != 0 && folder >= 0
        && ::fstat(folder, &st) == 0 && st.st_nlink > 0)
        return kTemporaryGone;
    return error;
}

bool haveProcFs()
{
    static const bool have = QFileInfo(QStringLiteral("/proc/self/fd")).isDir();
    return have;
}

} // namespace

int syncFolderOf(const QString &path)
{
    int error = 0;
    const int folder = openFolder(path, &error);
    if (folder < 0)
        return error;
    error = syncFolder(folder, path);
    ::close(folder);
    return error;
}

int renameOver(const QString &from, const QString &to)
{
    // The lock would lose its name to the file renamed in.
    if (isHeldFile(to))
        return kHeldFile;
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    return runStep(FileReplacement::Step::Rename, to,
                   [&source, &target] { return ::rename(source.constData(), target.constData()); });
}

QString temporaryFileName(const QString &target)
{
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString random;
    for (int i = 0; i < kRandomLength; ++i)
        random += QLatin1Char(kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters - 1))]);
    const QFileInfo info(target);
    return QDir(info.path()).filePath(u'.' + temporaryStem(target) + kTemporaryMark + random);
}

QString makeTemporaryFile(const QString &target, const std::function<int(const QString &name)> &make, int *error)
{
    // Six random characters are taken by another file hardly ever; a folder
    // that answers "taken" to every name is not tried for ever.
    int result = EEXIST;
    for (int attempt = 0; attempt < 100 && result == EEXIST; ++attempt) {
        const QString name = temporaryFileName(target);
        result = make(name);
        if (result == 0)
            return name;
    }
    *error = result;
    return {};
}

bool isTemporaryFileName(const QString &name)
{
    static const QRegularExpression form(QStringLiteral("^\\..+%1[A-Za-z0-9]{%2}$")
                                             .arg(QRegularExpression::escape(kTemporaryMark), QString::number(kRandomLength)));
    return form.match(name).hasMatch();
}

void removeWriteLeftovers(const QString &path)
{
    const QString folder = QFileInfo(writeTarget(path)).path();
    QDirIterator it(folder, QStringList{QStringLiteral(".*") + kTemporaryMark + u'*'},
                    QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    while (it.hasNext()) {
        const QFileInfo entry = it.nextFileInfo();
        if (!isTemporaryFileName(entry.fileName()))
            continue;
        // Only a leftover this copy can lock goes: one a running writer
        // holds, or one it cannot open to look (another user's), stays.
        // Held while it goes, it cannot become another writer's meanwhile.
        const QByteArray local = QFile::encodeName(entry.filePath());
        const int fd = ::open(local.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
        if (fd < 0)
            continue;
        if (regularDescriptorStatus(fd) == 0 && lockNow(fd, LOCK_SH) == 0 && namesFile(entry.filePath(), fd))
            ::unlink(local.constData());
        ::close(fd);
    }
}

FileReplacement::FileReplacement(const QString &path, Temporary temporary) : m_path(path), m_kind(temporary) {}

FileReplacement::~FileReplacement()
{
    if (isOpen())
        cancel();
    dropEarlier();
}

void savefile::setStepHook(FileReplacement::StepHook hook) { stepHook() = std::move(hook); }

void savefile::setSyncHold(FileReplacement::SyncHold hold) { syncHold() = std::move(hold); }

QString FileReplacement::failure() const { return m_error ? fileWriteFailure(m_path, m_error) : QString(); }

bool FileReplacement::fail(int error)
{
    if (!m_error) {
        m_error = error ? error : EIO;
        setErrorString(failure());
    }
    return false;
}

bool FileReplacement::open(OpenMode mode)
{
    if (isOpen() || !(mode & WriteOnly) || (mode & (ReadOnly | Append)))
        return fail(EINVAL);
    m_error = 0;
    m_synced = false;
    dropEarlier();
    int unresolvedError = 0;
    m_target = writeTarget(m_path, &unresolvedError);
    if (unresolvedError)
        return fail(unresolvedError);
    const QByteArray target = QFile::encodeName(m_target);
    struct stat st;
    const bool exists = ::stat(target.constData(), &st) == 0;
    if (!exists && errno != ENOENT)
        return fail(errno);
    // A pipe would hold the write until something reads it, a device takes
    // it in place of a file, a folder is none: none is opened.
    if (const int kind = exists ? fileKindError(st.st_mode) : 0)
        return fail(kind);
    // The program's own lock is no file to hand out: replaced, it would no
    // longer keep a second copy away.
    if (exists && isHeldFile(m_target))
        return fail(kHeldFile);
    // A file its owner made read-only is not replaced behind its back.
    if (exists && ::access(target.constData(), W_OK) != 0)
        return fail(errno);
    removeWriteLeftovers(m_target);
    if (!openTemporary(exists))
        return false;
    // The new file keeps the permissions of the one it replaces.
    if (exists)
        ::fchmod(m_fd, st.st_mode & 07777);
    return QIODevice::open(mode | Unbuffered);
}

bool FileReplacement::openTemporary(bool targetExists)
{
    // One that replaces a file is for its owner alone until it has that
    // file's permissions.
    const mode_t mode = targetExists ? 0600 : 0666;
#ifdef O_TMPFILE
    if (m_kind == Temporary::Unnamed && haveProcFs()) {
        const QByteArray folder = QFile::encodeName(QFileInfo(m_target).path());
        m_fd = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
        if (m_fd >= 0) {
            // Held before it has a name, it is never seen unheld.
            lockNow(m_fd, LOCK_EX);
            return true;
        } // else a folder whose file system has no unnamed files
    }
#endif
    int error = 0;
    m_temporary = makeTemporaryFile(
        m_target, [this, mode](const QString &name) { return makeHeldFile(name, mode, &m_fd); }, &error);
    return m_temporary.isEmpty() ? fail(error) : true;
}

// An unnamed temporary file gets its name beside the target, to be renamed
// over it in one step.
bool FileReplacement::nameUnnamed()
{
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(m_fd);
    int error = 0;
    m_temporary = makeTemporaryFile(
        m_target,
        [&self](const QString &name) {
            const QByteArray to = QFile::encodeName(name);
            return ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, to.constData(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
        },
        &error);
    return m_temporary.isEmpty() ? fail(error) : true;
}

// The target as it is before the renaming, copied beside it under a
// temporary name: a file of the writer's own, held as the file it writes is.
// A second name of the target (a link) would be the user's file itself, on
// which another program's lock (a reader's, another writer's, any record
// lock on a network file system) would refuse the writer's hold. Synced and
// with the target's permissions, so that it can take the name again.
// Nothing when there is no target yet.
bool FileReplacement::keepEarlierFile()
{
    const QByteArray target = QFile::encodeName(m_target);
    const int source = ::open(target.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (source < 0)
        return errno == ENOENT ? true : fail(errno);
    struct stat st;
    int error = ::fstat(source, &st) == 0 ? fileKindError(st.st_mode) : errno;
    if (error == 0)
        m_earlier = makeTemporaryFile(
            m_target,
            [this, source, &st](const QString &name) {
                if (const int made = makeHeldFile(name, 0600, &m_earlierFd))
                    return made;
                const int copied = copyFile(source, m_earlierFd, st.st_mode & 07777);
                if (copied) {
                    // A part copied goes with the step that made it.
                    ::unlink(QFile::encodeName(name).constData());
                    releaseEarlier();
                }
                return copied;
            },
            &error);
    ::close(source);
    return m_earlier.isEmpty() ? fail(error) : true;
}

void FileReplacement::dropEarlier()
{
    if (!m_earlier.isEmpty())
        ::unlink(QFile::encodeName(m_earlier).constData());
    m_earlier.clear();
    releaseEarlier();
    m_replaced = false;
}

void FileReplacement::releaseEarlier()
{
    if (m_earlierFd >= 0)
        ::close(m_earlierFd);
    m_earlierFd = -1;
}

bool FileReplacement::restoreEarlier()
{
    if (!m_replaced)
        return true;
    int error = 0;
    const int folder = openFolder(m_target, &error);
    if (folder >= 0) {
        if (m_earlier.isEmpty()) // there was none: the written file goes
            error = ::unlink(QFile::encodeName(m_target).constData()) == 0 || errno == ENOENT ? 0 : errno;
        else // replaces the written file in one step
            error = renameError(renameOver(m_earlier, m_target), m_earlier, folder);
        if (error == 0) {
            m_earlier.clear(); // it is the target again
            releaseEarlier();
            m_replaced = false;
            error = syncFolder(folder, m_target);
        }
        ::close(folder);
    }
    return error == 0 ? true : fail(error);
}

void FileReplacement::drop()
{
    // Removed while still held, so that only this writer removes it.
    if (!m_temporary.isEmpty())
        ::unlink(QFile::encodeName(m_temporary).constData());
    m_temporary.clear();
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

void FileReplacement::cancel()
{
    drop();
    if (isOpen())
        QIODevice::close();
}

void FileReplacement::close() { cancel(); }

bool FileReplacement::commit()
{
    if (!isOpen())
        return false;
    if (m_error == 0 && !m_synced)
        if (const int error = runStep(Step::SyncFile, m_target, [this] { return ::fsync(m_fd); }))
            fail(error);
    if (m_error == 0 && m_temporary.isEmpty())
        nameUnnamed();
    // The file stays held until it has the target's name: the lock is the
    // open file's, which a second descriptor keeps open. Closing the first
    // still reports what the system reports at a close (NFS).
    const int held = ::dup(m_fd);
    if (::close(m_fd) != 0)
        fail(errno);
    m_fd = held;
    // The folder is opened before the target is replaced: one that cannot be
    // synced stops the write with the target as it was.
    int folderError = 0;
    const int folder = m_error == 0 ? openFolder(m_target, &folderError) : -1;
    if (folderError)
        fail(folderError);
    if (m_error == 0 && m_keepEarlier)
        keepEarlierFile();
    if (m_error == 0) {
        if (const int error = renameOver(m_temporary, m_target))
            fail(renameError(error, m_temporary, folder));
    }
    if (m_error == 0) {
        m_temporary.clear(); // it is the target now
        m_replaced = m_keepEarlier;
        // Only once its name is on disk is the file saved.
        if (const int error = syncFolder(folder, m_target)) {
            fail(error);
            restoreEarlier();
        }
    }
    if (folder >= 0)
        ::close(folder);
    if (!m_replaced)
        dropEarlier();
    drop();
    QIODevice::close();
    return m_error == 0;
}

bool FileReplacement::syncWritten(const std::function<bool()> &stop)
{
    if (!isOpen() || m_fd < 0 || m_error)
        return false;
    const int fd = m_fd;
    bool stopped = false;
    // The hook of the step, as every step's, in the writer's thread; only
    // the system's call goes to the sync's own.
    const int error = runStep(Step::SyncFile, m_target, [this, fd, &stop, &stopped] {
        std::future<int> synced = std::async(std::launch::async, [fd, target = m_target] {
            if (const SyncHold &hold = syncHold())
                hold(target);
            return ::fsync(fd) == 0 ? 0 : errno;
        });
        // The window keeps answering until the disk is done, after a stop
        // too; a stop asked as the sync ended counts.
        do
            stopped = (stop && stop()) || stopped;
        while (synced.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready);
        const int syncError = synced.get();
        stopped = stopped || (syncError == 0 && stop && stop());
        errno = syncError;
        return syncError == 0 ? 0 : -1;
    });
    if (error)
        return fail(error);
    m_synced = !stopped;
    return m_synced;
}

bool FileReplacement::seek(qint64 pos)
{
    if (m_fd < 0 || ::lseek(m_fd, off_t(pos), SEEK_SET) < 0)
        return false;
    return QIODevice::seek(pos);
}

qint64 FileReplacement::size() const
{
    struct stat st;
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0)
        return 0;
    return st.st_size;
}

bool FileReplacement::resize(qint64 size)
{
    if (m_fd < 0 || m_error)
        return false;
    m_synced = false;
    if (::ftruncate(m_fd, off_t(size)) != 0)
        return fail(errno);
    return true;
}

qint64 FileReplacement::readData(char *, qint64) { return -1; }

qint64 FileReplacement::writeData(const char *data, qint64 size)
{
    if (m_fd < 0 || m_error)
        return -1;
    qint64 done = 0;
    m_synced = false;
    if (const int error = writeAll(m_fd, data, size, &done))
        fail(error);
    return done > 0 || size == 0 ? done : -1;
}

bool saveFileAtomic(const QString &path, const QByteArray &bytes, QString *error)
{
    FileReplacement file(path);
    const bool ok = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
    if (!ok && error)
        *error = file.failure();
    return ok;
}

PartsWritten writeInParts(QIODevice &file, const QByteArray &bytes, const std::function<bool()> &poll)
{
    for (qsizetype at = 0; at < bytes.size(); at += kFileWritePart) {
        const qsizetype part = std::min(kFileWritePart, bytes.size() - at);
        if (file.write(bytes.constData() + at, part) != part)
            return PartsWritten::Failed;
        if (at + part < bytes.size() && poll && !poll())
            return PartsWritten::Cancelled;
    }
    return PartsWritten::Done;
}
