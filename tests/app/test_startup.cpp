#include "app/application.h"
#include "shell/instancelock.h"
#include "ui/messages.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// A second start while the first copy runs says so and ends without reading
// or writing any file of the running copy.
TEST(Startup, SecondCopyEndsAtOnce)
{
    QTemporaryDir lockDir, workDir;
    const QString old = QDir::currentPath();
    QDir::setCurrent(workDir.path());
    InstanceLock running(lockDir.path());
    ASSERT_EQ(running.acquire(), InstanceLock::Result::Acquired);
    {
        ScriptedDialogs dialogs;
        EXPECT_EQ(runLodrek(lockDir.path()), 0);
        EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Programm juba töötab")});
    }
    EXPECT_FALSE(QFile::exists(QStringLiteral("Lodrek.cfg")));
    EXPECT_TRUE(QDir(workDir.path()).isEmpty());
    EXPECT_TRUE(running.isHeld());
    QDir::setCurrent(old);
}

TEST(Startup, LockThatCannotBeMadeEndsWithItsMessage)
{
    ScriptedDialogs dialogs;
    EXPECT_EQ(runLodrek(QStringLiteral("/nonexistent-folder-for-lodrek/sub")), 0);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Mutexi loomise viga")});
}
