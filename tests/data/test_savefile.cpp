#include "data/savefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

} // namespace

TEST(SaveFileAtomic, WritesAndReplacesTheTargetWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.txt"));
    QString error;
    ASSERT_TRUE(saveFileAtomic(path, QByteArray("first\r\n"), &error)) << error.toStdString();
    EXPECT_EQ(readAll(path), QByteArray("first\r\n"));
    ASSERT_TRUE(saveFileAtomic(path, QByteArray("second"), &error));
    EXPECT_EQ(readAll(path), QByteArray("second"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("out.txt")});
}

TEST(SaveFileAtomic, FailedRenameLeavesTheTargetAndNoTemporaryFile)
{
    // A folder in the target's place: the temporary file is written but
    // cannot replace it (also for root, who may write anywhere).
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.txt"));
    ASSERT_TRUE(QDir().mkpath(path + QStringLiteral("/inside")));
    QString error;
    EXPECT_FALSE(saveFileAtomic(path, QByteArray("new"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(QFileInfo(path).isDir());
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

TEST(SaveFileAtomic, FolderThatIsAFileFails)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("plain"));
    ASSERT_TRUE(saveFileAtomic(file, QByteArray("old")));
    QString error;
    EXPECT_FALSE(saveFileAtomic(file + QStringLiteral("/out.txt"), QByteArray("x"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(readAll(file), QByteArray("old"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("plain")});
}

TEST(SaveFileAtomic, MissingFolderFails)
{
    QTemporaryDir dir;
    QString error;
    EXPECT_FALSE(saveFileAtomic(dir.filePath(QStringLiteral("no/such/out.txt")), QByteArray("x"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}
