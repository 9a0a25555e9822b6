#include "shell/instancelock.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QSysInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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
