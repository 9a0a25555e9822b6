#include "shell/instancelock.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QProcess>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <csignal>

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
