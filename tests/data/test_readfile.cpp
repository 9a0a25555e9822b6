#include "data/readfile.h"
#include "data/savefile.h"
#include "support/specialfiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <fcntl.h>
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
    ASSERT_TRUE(QFile::link(at("loop2.db"), at("loop.db")));
    ASSERT_TRUE(QFile::link(at("loop.db"), at("loop2.db")));
    struct Case {
        const char *name;
        int error; // 0: opens
        const char *reason;
        int itself; // the name itself, a link not followed (a side file)
    };
    const Case cases[] = {
        {"plain.db", 0, "", 0},
        {"link.db", 0, "", kNotRegularFile},
        {"pipe.db", kNotRegularFile, "see ei ole tavaline fail", kNotRegularFile},
        {"pipelink.db", kNotRegularFile, "see ei ole tavaline fail", kNotRegularFile},
        {"socket.db", kNotRegularFile, "see ei ole tavaline fail", kNotRegularFile},
        {"kaust.db", EISDIR, "see on kaust", EISDIR},
        {"missing.db", ENOENT, "faili pole olemas", ENOENT},
        {"dangling.db", ENOENT, "faili pole olemas", kNotRegularFile},
        {"loop.db", ELOOP, "nimeviited on ringis või nende ahel on liiga pikk", kNotRegularFile},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = at(c.name);
        EXPECT_EQ(regularFileStatus(path), c.error);
        EXPECT_EQ(regularFileStatus(path, Links::Refuse), c.itself);
        // What a descriptor opened without waiting is, as a lock looks at it.
        if (const int raw = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC); raw >= 0) {
            EXPECT_EQ(regularDescriptorStatus(raw), c.error);
            ::close(raw);
        }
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

// The watch over a pipe ends a wait on it, whichever end the waiting code
// opened, and tells the wait by what the code waits on, not by its time.
TEST(PipeWatchdog, EndsAWaitOnThePipeAndSaysSo)
{
    for (const int mode : {O_RDONLY, O_WRONLY}) {
        SCOPED_TRACE(mode == O_RDONLY ? "a reader" : "a writer");
        QTemporaryDir dir;
        const QString pipe = dir.filePath(QStringLiteral("pipe.db"));
        ASSERT_TRUE(specialfiles::make(specialfiles::Kind::Pipe, pipe));
        specialfiles::PipeWatchdog watch(pipe);
        // Waits until the watch opens the other end.
        const int fd = ::open(QFile::encodeName(pipe).constData(), mode | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        if (mode == O_RDONLY) {
            char byte = 0;
            EXPECT_EQ(::read(fd, &byte, 1), 0); // then the end of what comes
        }
        ::close(fd);
        EXPECT_TRUE(watch.acted());
    }
}
