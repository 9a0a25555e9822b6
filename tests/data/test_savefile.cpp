#include "data/savefile.h"
#include "support/filesizelimit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cerrno>
#include <gtest/gtest.h>
#include <system_error>

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// Everything in the folder but "." and "..", hidden files too, sorted.
QStringList entries(const QTemporaryDir &dir)
{
    QStringList out = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    out.sort();
    return out;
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

TEST(SaveFileAtomic, SystemReasonsInEstonian)
{
    struct Case {
        int error;
        const char *reason;
    };
    for (const Case &c : {Case{ENOSPC, "kettal pole ruumi"}, Case{EFBIG, "fail on liiga suur"}, Case{EACCES, "puudub õigus"},
                          Case{EPERM, "puudub õigus"}, Case{EROFS, "ketas on ainult lugemiseks"}, Case{EIO, "kettaviga"},
                          Case{ENOENT, "kausta pole olemas"}, Case{EISDIR, "see on kaust"}})
        EXPECT_EQ(fileErrorReason(c.error), QString::fromUtf8(c.reason)) << c.error;
    // Another reason in the system's own words.
    EXPECT_EQ(fileErrorReason(EXDEV), QString::fromLocal8Bit(std::system_category().message(EXDEV).c_str()));
    EXPECT_FALSE(fileErrorReason(EXDEV).isEmpty());
    EXPECT_EQ(fileWriteFailure(QStringLiteral("/x/makse.xml"), ENOSPC),
              QStringLiteral("Faili /x/makse.xml ei saanud kirjutada: kettal pole ruumi"));
}

TEST(SaveFileAtomic, WriteStoppedByAFullDiskNamesTheFileAndTheReasonAndKeepsTheEarlierFile)
{
    // Small files too: a write the system takes only in part is a failure
    // even when it is the last one, made as the file is put in place.
    for (const int size : {600, 5000, 100000}) {
        SCOPED_TRACE(size);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("out.txt"));
        ASSERT_TRUE(saveFileAtomic(path, QByteArray("earlier")));
        QString error;
        bool written = true;
        {
            FileSizeLimit full(512);
            ASSERT_TRUE(full.isSet());
            written = saveFileAtomic(path, QByteArray(size, 'x'), &error);
        }
        EXPECT_FALSE(written);
        EXPECT_EQ(error, QStringLiteral("Faili %1 ei saanud kirjutada: fail on liiga suur").arg(path));
        EXPECT_EQ(readAll(path), QByteArray("earlier"));
        EXPECT_EQ(entries(dir), QStringList{QStringLiteral("out.txt")});
    }
}

TEST(SaveFileAtomic, DeviceThatIsFullIsWrittenInPlaceAndSaysSo)
{
    if (!QFileInfo::exists(QStringLiteral("/dev/full")))
        GTEST_SKIP() << "no /dev/full";
    QString error;
    EXPECT_FALSE(saveFileAtomic(QStringLiteral("/dev/full"), QByteArray("x"), &error));
    EXPECT_EQ(error, QStringLiteral("Faili /dev/full ei saanud kirjutada: kettal pole ruumi"));
    EXPECT_FALSE(QFileInfo(QStringLiteral("/dev/full")).isFile()); // still the device
}

TEST(SaveFileAtomic, FailuresNameTheFileAndTheReason)
{
    QTemporaryDir dir;
    const QString plain = dir.filePath(QStringLiteral("plain"));
    ASSERT_TRUE(saveFileAtomic(plain, QByteArray("old")));
    const QString folder = dir.filePath(QStringLiteral("kaust"));
    ASSERT_TRUE(QDir().mkdir(folder));
    struct Case {
        QString path;
        const char *reason;
    };
    for (const Case &c :
         {Case{dir.filePath(QStringLiteral("no/such/out.txt")), "kausta pole olemas"},
          Case{plain + QStringLiteral("/out.txt"), "kaustana antud nimi on fail"}, Case{folder, "see on kaust"}}) {
        QString error;
        EXPECT_FALSE(saveFileAtomic(c.path, QByteArray("x"), &error));
        EXPECT_EQ(error, QStringLiteral("Faili %1 ei saanud kirjutada: %2").arg(c.path, QString::fromUtf8(c.reason)));
    }
}

TEST(SaveFileAtomic, TemporaryFileIsHiddenAndOfNoKind)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("makse.xml"));
    const QString name = QFileInfo(temporaryFileName(path)).fileName();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\.makse\\.xml\\.lodrek-tmp-[A-Za-z0-9]{6}$")).match(name).hasMatch())
        << name.toStdString();
    EXPECT_EQ(QFileInfo(temporaryFileName(path)).path(), dir.path());

    // A writer that reads its work back has it under that name until it commits.
    FileReplacement named(path, FileReplacement::Temporary::Named);
    ASSERT_TRUE(named.open(QIODevice::WriteOnly));
    ASSERT_EQ(named.write("<uus/>"), 6);
    EXPECT_EQ(QFileInfo(named.temporaryPath()).path(), dir.path());
    EXPECT_TRUE(QFileInfo(named.temporaryPath()).fileName().startsWith(QStringLiteral(".makse.xml.lodrek-tmp-")));
    EXPECT_EQ(readAll(named.temporaryPath()), QByteArray("<uus/>"));
    EXPECT_FALSE(QFileInfo::exists(path));
    ASSERT_TRUE(named.commit());
    EXPECT_EQ(readAll(path), QByteArray("<uus/>"));
    EXPECT_EQ(entries(dir), QStringList{QStringLiteral("makse.xml")});
}

// What a write cut off by a crash left beside its target goes at the next
// write of that target; another file never does.
TEST(SaveFileAtomic, NextWriteRemovesWhatACutOffWriteLeft)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.txt"));
    // A write still open stands for one cut off: its file is what a crash leaves.
    FileReplacement cutOff(path, FileReplacement::Temporary::Named);
    ASSERT_TRUE(cutOff.open(QIODevice::WriteOnly));
    ASSERT_EQ(cutOff.write("osa"), 3);
    const QString left = QFileInfo(cutOff.temporaryPath()).fileName();
    const QStringList others = {QStringLiteral(".out.txt.lodrek-tmp-Ab12C"),   // one character short
                                QStringLiteral(".out.txt.lodrek-tmp-Ab12Cde"), // one more
                                QStringLiteral(".muu.txt.lodrek-tmp-Ab12Cd"),  // another target's
                                QStringLiteral("out.txt.AbCdEf"),              // not this writer's
                                QStringLiteral("out.txt.lodrek-tmp-Ab12Cd"),   // not hidden
                                QStringLiteral("out.txt.vana")};
    for (const QString &name : others)
        ASSERT_TRUE(saveFileAtomic(dir.filePath(name), QByteArray("kasutaja oma")));
    ASSERT_TRUE(
        QFile::link(dir.filePath(QStringLiteral("out.txt.vana")), dir.filePath(QStringLiteral(".out.txt.lodrek-tmp-Link01"))));
    ASSERT_TRUE(entries(dir).contains(left));

    ASSERT_TRUE(saveFileAtomic(path, QByteArray("uus")));
    EXPECT_EQ(readAll(path), QByteArray("uus"));
    QStringList expected = others;
    expected << QStringLiteral("out.txt") << QStringLiteral(".out.txt.lodrek-tmp-Link01"); // a link is never taken
    expected.sort();
    EXPECT_EQ(entries(dir), expected);
    for (const QString &name : others)
        EXPECT_EQ(readAll(dir.filePath(name)), QByteArray("kasutaja oma")) << name.toStdString();
}

TEST(SaveFileAtomic, EarlierVersionsLeftoversAreTheTargetsNameAndSixLetters)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("makse.xml"));
    ASSERT_TRUE(saveFileAtomic(path, QByteArray("makse")));
    const QStringList gone = {QStringLiteral("makse.xml.QwErTy"), QStringLiteral("makse.xml.aBcdef")};
    // A name of one case only is the user's: random letters are all of one
    // case one time in thirty.
    const QStringList kept = {QStringLiteral("makse.xml.koopia"), QStringLiteral("makse.xml.BACKUP"),
                              QStringLiteral("makse.xml.QwErT1"), QStringLiteral("makse.xml.QwErTyU"),
                              QStringLiteral("makse.xml.QwErT"),  QStringLiteral("xmakse.xml.QwErTy"),
                              QStringLiteral("makse.xmlQwErTyu"), QStringLiteral("muu.xml.QwErTy")};
    for (const QString &name : gone + kept)
        ASSERT_TRUE(saveFileAtomic(dir.filePath(name), QByteArray("x")));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("makse.xml.Kausta")));
    ASSERT_TRUE(QFile::link(path, dir.filePath(QStringLiteral("makse.xml.Viited"))));

    removeEarlierWriteLeftovers(path);
    QStringList expected = kept;
    expected << QStringLiteral("makse.xml") << QStringLiteral("makse.xml.Kausta") << QStringLiteral("makse.xml.Viited");
    expected.sort();
    EXPECT_EQ(entries(dir), expected);
    EXPECT_EQ(readAll(path), QByteArray("makse"));
}

TEST(SaveFileAtomic, LinkIsWrittenWhereItPointsAndPermissionsAreKept)
{
    QTemporaryDir dir;
    const QString real = dir.filePath(QStringLiteral("real.txt"));
    ASSERT_TRUE(saveFileAtomic(real, QByteArray("old")));
    ASSERT_TRUE(QFile::setPermissions(real, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    const QString link = dir.filePath(QStringLiteral("link.txt"));
    ASSERT_TRUE(QFile::link(real, link));
    ASSERT_TRUE(saveFileAtomic(link, QByteArray("new")));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readAll(real), QByteArray("new"));
    const QFileDevice::Permissions ownerGroupOther(0x7077);
    EXPECT_EQ(QFile::permissions(real) & ownerGroupOther, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
}
