#include "shell/instancelock.h"
#include "data/savefile.h"
#include "support/specialfiles.h"
#include "shell/instancelock_fortests.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

TEST(InstanceLock, SecondCopyFindsTheFirstRunningUntilItEnds)
{
    QTemporaryDir dir;
    InstanceLock first(dir.path());
    ASSERT_EQ(first.acquire(), InstanceLock::Result::Acquired);
    {
        InstanceLock second(dir.path());
        EXPECT_EQ(second.acquire(), InstanceLock::Result::AlreadyRunning);
        EXPECT_FALSE(second.isHeld());
    }
    EXPECT_TRUE(first.isHeld()); // the second copy left the first one's lock alone
    first.release();
    InstanceLock third(dir.path());
    EXPECT_EQ(third.acquire(), InstanceLock::Result::Acquired);
}

TEST(InstanceLock, LockLeftByACrashedCopyIsTakenOver)
{
    QTemporaryDir dir;
    InstanceLock lock(dir.path());
    {
        QFile f(lock.fileName());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // What a run leaves behind: its process id (long gone), name and host.
        f.write(QByteArray("2147483646\nlodrek\n") + QSysInfo::machineHostName().toUtf8() + "\n");
    }
    EXPECT_EQ(lock.acquire(), InstanceLock::Result::Acquired);
}

TEST(InstanceLock, FolderThatCannotHoldTheLockFails)
{
    InstanceLock lock(QStringLiteral("/nonexistent-folder-for-lodrek/sub"));
    EXPECT_EQ(lock.acquire(), InstanceLock::Result::Failed);
}

TEST(InstanceLock, NoLeftoverFileRefusesAStart)
{
    static const char kGarbage[] = "\xff\xfe\x00garbage\x01\x02";
    // What a copy killed at any moment may leave: an empty file (killed
    // between creating and writing it), garbage, another host's lock.
    const QByteArray leftovers[] = {
        QByteArray(), QByteArray::fromRawData(kGarbage, sizeof kGarbage - 1), QByteArray("12345\nlodrek\nsome-other-host\n"),
        QByteArray("1\n"), // a live process of someone else (init)
    };
    for (const QByteArray &contents : leftovers) {
        QTemporaryDir dir;
        InstanceLock lock(dir.path());
        {
            QFile f(lock.fileName());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(contents);
        }
        EXPECT_EQ(lock.acquire(), InstanceLock::Result::Acquired) << contents.toHex().constData();
        InstanceLock second(dir.path());
        EXPECT_EQ(second.acquire(), InstanceLock::Result::AlreadyRunning) << contents.toHex().constData();
    }
}

TEST(InstanceLock, WriteProtectedLeftoverFileIsLockedAllTheSame)
{
    QTemporaryDir dir;
    InstanceLock lock(dir.path());
    {
        QFile f(lock.fileName());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("99999\n");
    }
    QFile::setPermissions(lock.fileName(), QFileDevice::ReadOwner);
    EXPECT_EQ(lock.acquire(), InstanceLock::Result::Acquired);
}

TEST(InstanceLock, LockOfARunningProcessRefusesAndEndsWithIt)
{
    const QString flock = QStandardPaths::findExecutable(QStringLiteral("flock"));
    if (flock.isEmpty())
        GTEST_SKIP() << "flock(1) not installed";
    QTemporaryDir dir;
    InstanceLock lock(dir.path());
    // Another process holds the lock the way a running copy does (-o: the
    // command it runs does not share the lock; it only says its pid once
    // the lock is taken, then waits).
    QProcess holder;
    holder.start(flock, {QStringLiteral("-o"), lock.fileName(), QStringLiteral("-c"), QStringLiteral("echo $$; exec sleep 60")});
    ASSERT_TRUE(holder.waitForReadyRead(10000));
    const qint64 waiter = holder.readAllStandardOutput().trimmed().toLongLong();
    EXPECT_EQ(lock.acquire(), InstanceLock::Result::AlreadyRunning);
    // Killed without a chance to clean up: the lock goes with the process.
    holder.kill();
    ASSERT_TRUE(holder.waitForFinished(10000));
    if (waiter > 1)
        ::kill(pid_t(waiter), SIGKILL);
    EXPECT_EQ(lock.acquire(), InstanceLock::Result::Acquired);
}

// The lock of a folder of books is found held by every user who keeps books
// there, whatever the umask of the user whose copy made it: another user
// opens the file and finds it locked.
TEST(InstanceLock, BooksLockIsFoundHeldByAnotherUser)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QFile::setPermissions(dir.path(),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                          | QFileDevice::ReadOther | QFileDevice::ExeOther | QFileDevice::ReadGroup
                                          | QFileDevice::ExeGroup));
    const mode_t umaskBefore = ::umask(077);
    InstanceLock lock = InstanceLock::forBooks(dir.path());
    const InstanceLock::Result result = lock.acquire();
    ::umask(umaskBefore);
    ASSERT_EQ(result, InstanceLock::Result::Acquired);
    EXPECT_EQ(QFileInfo(lock.fileName()).fileName(), QStringLiteral("Lodrek.lock"));
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(lock.fileName()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0044, 0044u);
    if (::geteuid() != 0)
        GTEST_SKIP() << "another user can be taken only by root";
    // A child process as another user ("nobody") tries the lock as its copy would.
    const QByteArray path = QFile::encodeName(lock.fileName());
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(3);
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            ::_exit(2);
        ::_exit(::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "2: the file did not open, 1: not found held, 3: no other user";
}

// A name in the lock's place that is no file of the program's (a link, a
// pipe, a folder) is neither followed nor waited on nor changed.
TEST(InstanceLock, BooksLockNeverFollowsOrWaitsOnWhatHoldsItsName)
{
    const specialfiles::NameTakers takers;
    ASSERT_TRUE(takers.isValid());
    for (const auto &[what, make] : takers.all()) {
        QTemporaryDir dir;
        InstanceLock lock = InstanceLock::forBooks(dir.path());
        ASSERT_TRUE(make(lock.fileName())) << what;
        EXPECT_EQ(lock.acquire(), InstanceLock::Result::Failed) << what;
        EXPECT_TRUE(takers.leftAlone()) << what;
    }
}

namespace {

// Sets the lock's step hook for the life of the object.
class StepHookSet {
public:
    explicit StepHookSet(InstanceLock::StepHook hook) { instancelock::setStepHook(std::move(hook)); }
    ~StepHookSet() { instancelock::setStepHook({}); }
    StepHookSet(const StepHookSet &) = delete;
    StepHookSet &operator=(const StepHookSet &) = delete;
};

// What another user's copy finds at path, the name of a folder's lock, tried
// as that copy would from a child process as "nobody" under umask 077.
enum Finding {
    FoundHeld = 0,    // opened for writing (as a lock on NFS needs) and held
    NotHeld = 1,      // opened, and the lock was to be had: two copies would run
    NotWritable = 2,  // does not open for writing: on NFS no lock at all
    NoOtherUser = 3,  // the child could not become another user
    NotThereYet = 4,  // no file at the name: that copy makes its own
    ChildFailed = -1, // the child did not end as it should
};

Finding anotherUsersFinding(const QByteArray &path)
{
    const pid_t child = ::fork();
    if (child < 0)
        return ChildFailed;
    if (child == 0) {
        ::umask(077);
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(NoOtherUser);
        const int fd = ::open(path.constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            ::_exit(errno == ENOENT ? NotThereYet : NotWritable);
        ::_exit(::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK ? FoundHeld : NotHeld);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return ChildFailed;
    return Finding(WEXITSTATUS(status));
}

// The names in folder, hidden ones too.
QStringList namesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

mode_t modeOf(const QString &path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : mode_t(-1);
}

} // namespace

// Another user's copy started at any moment while the first makes the lock
// of the folder of books, whatever the first one's umask, finds no file
// there yet (and would make its own) or opens it for writing and finds it
// held: the file takes its name only once every user can open it for
// writing and it is locked.
TEST(InstanceLock, AnotherUsersCopyStartedWhileTheLockIsMadeFindsItHeld)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "another user can be taken only by root";
    QTemporaryDir dir;
    ASSERT_TRUE(QFile::setPermissions(dir.path(),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                          | QFileDevice::ReadOther | QFileDevice::ExeOther | QFileDevice::ReadGroup
                                          | QFileDevice::ExeGroup));
    InstanceLock lock = InstanceLock::forBooks(dir.path());
    QMap<InstanceLock::Step, Finding> found;
    InstanceLock::Result result;
    {
        StepHookSet hook([&found, &lock](InstanceLock::Step step, const QString &name) {
            if (name == lock.fileName())
                found[step] = anotherUsersFinding(QFile::encodeName(name));
            return 0;
        });
        const mode_t umaskBefore = ::umask(077);
        result = lock.acquire();
        ::umask(umaskBefore);
    }
    ASSERT_EQ(result, InstanceLock::Result::Acquired);
    const std::pair<InstanceLock::Step, const char *> steps[] = {
        {InstanceLock::Step::Make, "before the file is made"},
        {InstanceLock::Step::Lock, "made, before it is locked"},
        {InstanceLock::Step::Link, "locked, before it has its name"},
        {InstanceLock::Step::Named, "once it has its name"},
    };
    for (const auto &[step, when] : steps) {
        SCOPED_TRACE(when);
        ASSERT_TRUE(found.contains(step));
        const Finding expected = step == InstanceLock::Step::Named ? FoundHeld : NotThereYet;
        EXPECT_TRUE(found.value(step) == FoundHeld || found.value(step) == expected)
            << found.value(step) << ": 1 not held, 2 did not open for writing, 3 no other user, 4 not there";
    }
    EXPECT_EQ(found.value(InstanceLock::Step::Named), FoundHeld);
    EXPECT_EQ(modeOf(lock.fileName()), mode_t(0666));
    EXPECT_EQ(namesIn(dir.path()), QStringList{QStringLiteral("Lodrek.lock")});
}

// A lock file that is another name of a user's file (a hard link) is locked
// as it is: not emptied, not written, its permissions kept, so the user's
// file stays byte for byte; while the lock is held, no writer replaces it.
TEST(InstanceLock, LockFileThatIsAnotherNameOfAUsersFileIsLeftByteForByte)
{
    static constexpr char kUserBytes[] = "kasutaja oma fail\n";
    for (const bool books : {false, true}) {
        SCOPED_TRACE(books ? "the lock of the folder of books" : "the user's lock");
        QTemporaryDir dir, elsewhere;
        const QString userFile = elsewhere.filePath(QStringLiteral("oma.txt"));
        {
            QFile f(userFile);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            ASSERT_EQ(f.write(kUserBytes), qint64(sizeof kUserBytes - 1));
        }
        ASSERT_EQ(::chmod(QFile::encodeName(userFile).constData(), 0600), 0);
        InstanceLock lock = books ? InstanceLock::forBooks(dir.path()) : InstanceLock(dir.path());
        ASSERT_EQ(::link(QFile::encodeName(userFile).constData(), QFile::encodeName(lock.fileName()).constData()), 0);
        EXPECT_EQ(lock.acquire(), InstanceLock::Result::Acquired);
        const auto bytesOf = [&userFile] {
            QFile f(userFile);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unread>");
        };
        EXPECT_EQ(bytesOf(), QByteArray(kUserBytes));
        EXPECT_EQ(modeOf(userFile), mode_t(0600));
        QString failure;
        EXPECT_FALSE(saveFileAtomic(userFile, "uus sisu", &failure));
        EXPECT_EQ(failure, fileWriteFailure(userFile, kHeldFile));
        EXPECT_EQ(bytesOf(), QByteArray(kUserBytes));
        lock.release();
        EXPECT_EQ(bytesOf(), QByteArray(kUserBytes));
        EXPECT_EQ(namesIn(dir.path()), QStringList{QFileInfo(lock.fileName()).fileName()});
    }
}

// The lock file is put in place without taking the name from a file there:
// by a hard link, or on a file system without them (FAT) by a renaming that
// replaces nothing. Another copy whose file takes the name first holds the
// lock, and this one finds it held and leaves nothing of its own behind.
TEST(InstanceLock, LockFileTakesOnlyANameNoFileHas)
{
    struct Case {
        const char *what;
        int linkError;         // the hard link's failure; 0 none
        bool takenMeanwhile;   // another copy's file takes the name first
        bool clearedMeanwhile; // and that copy, started, clears the folder's write leftovers
        InstanceLock::Result result;
    };
    const Case cases[] = {
        {"a hard link", 0, false, false, InstanceLock::Result::Acquired},
        {"a hard link, the name taken meanwhile", 0, true, false, InstanceLock::Result::AlreadyRunning},
        {"a hard link, the name taken and the file made cleared meanwhile", 0, true, true, InstanceLock::Result::AlreadyRunning},
        {"no hard links", EPERM, false, false, InstanceLock::Result::Acquired},
        {"no hard links, the name taken meanwhile", EPERM, true, false, InstanceLock::Result::AlreadyRunning},
        {"no hard links, the name taken and the file made cleared meanwhile", EPERM, true, true,
         InstanceLock::Result::AlreadyRunning},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        InstanceLock lock = InstanceLock::forBooks(dir.path());
        int other = -1; // the other copy's file, held
        InstanceLock::Result result;
        {
            StepHookSet hook([&c, &other](InstanceLock::Step step, const QString &name) {
                if (step != InstanceLock::Step::Link)
                    return 0;
                if (c.takenMeanwhile) {
                    other = ::open(QFile::encodeName(name).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
                    if (other >= 0)
                        ::flock(other, LOCK_EX | LOCK_NB);
                }
                if (c.clearedMeanwhile)
                    removeWriteLeftovers(name);
                return c.linkError;
            });
            const mode_t umaskBefore = ::umask(077);
            result = lock.acquire();
            ::umask(umaskBefore);
        }
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(namesIn(dir.path()), QStringList{QStringLiteral("Lodrek.lock")});
        if (c.takenMeanwhile) {
            ASSERT_GE(other, 0);
            struct stat mine, theirs;
            ASSERT_EQ(::fstat(other, &theirs), 0);
            ASSERT_EQ(::stat(QFile::encodeName(lock.fileName()).constData(), &mine), 0);
            EXPECT_EQ(mine.st_ino, theirs.st_ino);
            ::close(other);
            EXPECT_EQ(lock.acquire(), InstanceLock::Result::Acquired);
        } else {
            EXPECT_EQ(modeOf(lock.fileName()), mode_t(0666));
            InstanceLock second = InstanceLock::forBooks(dir.path());
            EXPECT_EQ(second.acquire(), InstanceLock::Result::AlreadyRunning);
        }
    }
}

namespace {

// The lock of the folder of books taken by another user's copy ("nobody"),
// started in a child process while this one runs: its result, or -1 when
// the child did not end as it should, -2 when it could not become that user.
int anotherUsersCopy(const QString &folder)
{
    const pid_t child = ::fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(100);
        InstanceLock lock = InstanceLock::forBooks(folder);
        ::_exit(int(lock.acquire()));
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status) == 100 ? -2 : WEXITSTATUS(status);
}

bool writeFile(const QString &path, const QByteArray &bytes, mode_t mode)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.flush()
        && ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

} // namespace

// The lock file the version before left in a folder of books (its owner's
// alone to write, holding that copy's process number, or nothing) is opened
// to every user when its owner's copy starts, so that another user's copy
// opens it for writing and finds it held, as a lock on NFS needs; a file
// that is anything else keeps its permissions, and another user who may
// only read it still finds it held where a lock needs no writing.
TEST(InstanceLock, VersionBeforesBooksLockIsOpenedToEveryUserAndNothingElseIs)
{
    enum class Owner { Self, Other };
    struct Case {
        const char *what;
        QByteArray contents;
        mode_t mode;
        Owner owner;
        bool secondName; // another hard link to it
        bool books;      // the lock of the folder of books, not the user's own
        mode_t after;
    };
    const Case cases[] = {
        {"the version before's, a process number", "12345\n", 0644, Owner::Self, false, true, 0666},
        {"the version before's, a process number without a line's end", "4194304", 0644, Owner::Self, false, true, 0666},
        {"the version before's, empty", "", 0644, Owner::Self, false, true, 0666},
        {"write-protected, a process number", "77\n", 0444, Owner::Self, false, true, 0666},
        {"a process number and more", "12345\nlodrek\nmasin\n", 0644, Owner::Self, false, true, 0644},
        {"something else", "kasutaja oma fail\n", 0644, Owner::Self, false, true, 0644},
        {"a process number, another name of a file", "12345\n", 0644, Owner::Self, true, true, 0644},
        {"a process number, another user's", "12345\n", 0644, Owner::Other, false, true, 0644},
        {"a process number, the user's own lock", "12345\n", 0644, Owner::Self, false, false, 0644},
    };
    const bool root = ::geteuid() == 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.owner == Owner::Other && !root)
            continue; // only root can give a file to another user
        QTemporaryDir dir, elsewhere;
        ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
        InstanceLock lock = c.books ? InstanceLock::forBooks(dir.path()) : InstanceLock(dir.path());
        ASSERT_TRUE(writeFile(lock.fileName(), c.contents, c.mode));
        const QByteArray local = QFile::encodeName(lock.fileName());
        if (c.owner == Owner::Other) {
            ASSERT_EQ(::chown(local.constData(), 65534, 65534), 0);
        }
        if (c.secondName) {
            ASSERT_EQ(::link(local.constData(), QFile::encodeName(elsewhere.filePath(QStringLiteral("oma"))).constData()), 0);
        }

        ASSERT_EQ(lock.acquire(), InstanceLock::Result::Acquired);
        EXPECT_EQ(modeOf(lock.fileName()), c.after);
        QFile f(lock.fileName());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), c.contents); // never written
        if (!root || !c.books || c.owner == Owner::Other)
            continue;
        // Another user's copy opens it for writing where it was opened to
        // every user, else for reading (the fallback), and finds it held.
        EXPECT_EQ(anotherUsersCopy(dir.path()), int(InstanceLock::Result::AlreadyRunning));
        if (c.after == 0666)
            EXPECT_EQ(anotherUsersFinding(local), FoundHeld);
        else
            EXPECT_EQ(anotherUsersFinding(local), NotWritable);
        lock.release();
        EXPECT_EQ(anotherUsersCopy(dir.path()), int(InstanceLock::Result::Acquired));
    }
}
