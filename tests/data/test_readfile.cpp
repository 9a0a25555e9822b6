#include "data/readfile.h"
#include "data/savefile.h"
#include "support/specialfiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <gtest/gtest.h>
#include <unistd.h>

// A file the program reads as books or an archive is read only when it is a
// regular file: anything else is refused at once, named, never waited on.
TEST(ReadRegularFile, OnlyARegularFileOrALinkToOneOpens)
{
    QTemporaryDir dir;
    const auto at = [&dir](const char *name) { return dir.filePath(QString::fromUtf8(name)); };
    {
        QFile plain(at("plain.db"));
        ASSERT_TRUE(plain.open(QIODevice::WriteOnly) && plain.write("raamatud") == 8);
    }
    ASSERT_TRUE(QFile::link(at("plain.db"), at("link.db")));
    ASSERT_TRUE(specialfiles::make(specialfiles::Kind::Pipe, at("pipe.db")));
    ASSERT_TRUE(specialfiles::make(specialfiles::Kind::Socket, at("socket.db")));
    ASSERT_TRUE(QFile::link(at("pipe.db"), at("pipelink.db")));
    ASSERT_TRUE(QFile::link(at("gone.db"), at("dangling.db")));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("kaust.db")));
    struct Case {
        const char *name;
        int error; // 0: opens
        const char *reason;
    };
    const Case cases[] = {
        {"plain.db", 0, ""},
        {"link.db", 0, ""},
        {"pipe.db", kNotRegularFile, "see ei ole tavaline fail"},
        {"pipelink.db", kNotRegularFile, "see ei ole tavaline fail"},
        {"socket.db", kNotRegularFile, "see ei ole tavaline fail"},
        {"kaust.db", EISDIR, "see on kaust"},
        {"missing.db", ENOENT, "faili pole olemas"},
        {"dangling.db", ENOENT, "faili pole olemas"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = at(c.name);
        EXPECT_EQ(regularFileStatus(path), c.error);
        specialfiles::PipeWatchdog watch(at("pipe.db"));
        int error = -2;
        const int fd = openRegularFile(path, &error);
        EXPECT_EQ(fd >= 0, c.error == 0);
        EXPECT_EQ(error, c.error);
        if (fd >= 0) {
            char bytes[16] = {};
            EXPECT_EQ(::read(fd, bytes, sizeof bytes), 8); // blocking again, as a reader expects
            ::close(fd);
        }
        QFile file(path);
        QString failure = QStringLiteral("<none>");
        EXPECT_EQ(openRegularFile(file, &failure), c.error == 0);
        if (c.error == 0) {
            EXPECT_EQ(file.readAll(), QByteArray("raamatud"));
            EXPECT_EQ(failure, QStringLiteral("<none>"));
        } else {
            EXPECT_EQ(failure, QStringLiteral("Faili %1 ei saanud lugeda: %2").arg(path, QString::fromUtf8(c.reason)));
        }
    }
    EXPECT_TRUE(specialfiles::isOfKind(specialfiles::Kind::Pipe, at("pipe.db")));
}
