#include "shell/instancelock.h"
#include "support/specialfiles.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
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
