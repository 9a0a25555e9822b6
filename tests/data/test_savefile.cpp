#include "data/savefile.h"
#include "data/sidefiles.h"
#include "support/commitsteps.h"
#include "support/filesizelimit.h"
#include "support/lockedfile.h"
#include "support/specialfiles.h"
#include "data/savefile_fortests.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <gtest/gtest.h>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// Written as another program writes, without clearing anything.
bool writePlain(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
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
    for (const Case &c :
         {Case{ENOSPC, "kettal pole ruumi"}, Case{EFBIG, "fail on liiga suur"}, Case{EACCES, "puudub õigus"},
          Case{EPERM, "puudub õigus"}, Case{EROFS, "ketas on ainult lugemiseks"}, Case{EIO, "kettaviga"},
          Case{ENOENT, "kausta pole olemas"}, Case{EISDIR, "see on kaust"}, Case{kNotRegularFile, "see ei ole tavaline fail"},
          Case{ELOOP, "nimeviited on ringis või nende ahel on liiga pikk"}, Case{EXDEV, "fail on teisel kettal"},
          Case{ENXIO, "seadet pole"}, Case{kTemporaryGone, "ajutine fail kustutati kirjutamise ajal"},
          Case{ECHILD, "süsteemi viga 10"},
          // Network and removable disks: the network, the computer that
          // serves the disk, the connection, the medium.
          Case{ENETDOWN, "võrguühendus puudub"}, Case{ENETUNREACH, "võrguühendus puudub"},
          Case{EHOSTDOWN, "võrguketta arvuti ei ole kättesaadav"}, Case{EHOSTUNREACH, "võrguketta arvuti ei ole kättesaadav"},
          Case{ECONNREFUSED, "võrguketta arvuti keeldus ühendusest"}, Case{ECONNRESET, "ühendus võrgukettaga katkes"},
          Case{ECONNABORTED, "ühendus võrgukettaga katkes"}, Case{EREMOTEIO, "võrgu- või välise ketta viga"},
          Case{ENOMEDIUM, "seadmes pole andmekandjat"}})
        EXPECT_EQ(fileErrorReason(c.error), QString::fromUtf8(c.reason)) << c.error;
    // No reason in the C library's English: one without words of its own
    // is told by its number.
    for (int error = 1; error < 134; ++error) {
        const QString reason = fileErrorReason(error);
        EXPECT_NE(reason, QString::fromLocal8Bit(std::system_category().message(error).c_str())) << error;
        EXPECT_FALSE(reason.isEmpty()) << error;
    }
    EXPECT_EQ(fileWriteFailure(QStringLiteral("/x/makse.xml"), ENOSPC),
              QStringLiteral("Faili /x/makse.xml ei saanud kirjutada: kettal pole ruumi"));
}

namespace {

// Every regular file under folder, by its name there, with its bytes.
QMap<QString, QByteArray> filesUnder(const QString &folder)
{
    QMap<QString, QByteArray> out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        struct stat st;
        if (::lstat(QFile::encodeName(file).constData(), &st) == 0 && S_ISREG(st.st_mode))
            out.insert(QDir(folder).relativeFilePath(file), readAll(file));
    }
    return out;
}

bool makeLink(const QString &target, const QString &name)
{
    return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(name).constData()) == 0;
}

// Whether SQLite, writing to the database path names, keeps its journal
// where the program looks for the side files of path.
bool journalWhereLookedFor(const QString &path)
{
    const QString name = QStringLiteral("journal-") + QUuid::createUuid().toString();
    bool found = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("begin")) && q.exec(QStringLiteral("create table T (X)"))) {
                const QStringList sides = changeFilesOf(path);
                found = std::any_of(sides.cbegin(), sides.cend(), [](const QString &side) { return QFileInfo::exists(side); });
            }
            q.exec(QStringLiteral("rollback"));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return found;
}

} // namespace

// A name is followed as the system follows it, each relative link from the
// real folder that holds it: a write lands where a read of the name finds
// the file, and where SQLite keeps the file's journal the program looks for
// it; a target that is gone is made where the system would make it, and a
// loop is refused in Estonian with nothing written.
TEST(WriteTarget, LinksAreFollowedAsTheSystemAndSQLiteFollowThem)
{
    QTemporaryDir tmp;
    // Its real name: a link in the temporary folder's own path is followed too.
    const QString dir = QFileInfo(tmp.path()).canonicalFilePath();
    const auto at = [&dir](const char *name) { return QDir(dir).filePath(QString::fromUtf8(name)); };
    for (const char *folder : {"srv/share", "srv/books", "store"})
        ASSERT_TRUE(QDir().mkpath(at(folder)));
    for (const char *file : {"t.db", "store/s.db", "srv/share/f.db", "srv/books/b.db"})
        ASSERT_TRUE(writePlain(at(file), {}));
    ASSERT_TRUE(makeLink(QStringLiteral("t.db"), at("rel.db")));
    ASSERT_TRUE(makeLink(at("store/s.db"), at("abs.db")));
    ASSERT_TRUE(makeLink(QStringLiteral("rel.db"), at("chain.db")));
    ASSERT_TRUE(makeLink(QStringLiteral("srv/share"), at("shared")));
    ASSERT_TRUE(makeLink(QStringLiteral("../books/b.db"), at("srv/share/up.db")));
    ASSERT_TRUE(makeLink(QStringLiteral("shared/up.db"), at("Lodrek1.db")));
    ASSERT_TRUE(makeLink(QStringLiteral("store/none.db"), at("gone.db")));
    ASSERT_TRUE(makeLink(QStringLiteral("../books/none.db"), at("srv/share/gone.db")));
    ASSERT_TRUE(makeLink(QStringLiteral("shared/gone.db"), at("Lodrek2.db")));
    ASSERT_TRUE(makeLink(QStringLiteral("loop2.db"), at("loop1.db")));
    ASSERT_TRUE(makeLink(QStringLiteral("loop1.db"), at("loop2.db")));
    struct Shape {
        const char *what;
        const char *path;
        const char *lands; // "" when the name does not resolve
    };
    const Shape shapes[] = {
        {"a file", "t.db", "t.db"},
        {"a relative link", "rel.db", "t.db"},
        {"an absolute link", "abs.db", "store/s.db"},
        {"a chain", "chain.db", "t.db"},
        {"through a linked folder", "shared/f.db", "srv/share/f.db"},
        {"a link with '..' after a linked folder", "Lodrek1.db", "srv/books/b.db"},
        {"'..' in the name after a linked folder", "shared/../books/b.db", "srv/books/b.db"},
        {"a gone target", "gone.db", "store/none.db"},
        {"a gone target after a linked folder", "Lodrek2.db", "srv/books/none.db"},
        {"a loop", "loop1.db", ""},
    };
    for (const Shape &s : shapes) {
        SCOPED_TRACE(s.what);
        const QString path = at(s.path);
        const bool resolves = *s.lands != 0;
        const bool gone = resolves && !QFileInfo::exists(at(s.lands));
        int error = -2;
        EXPECT_EQ(writeTarget(path, &error), resolves ? at(s.lands) : path);
        EXPECT_EQ(error, resolves ? 0 : ELOOP);
        // SQLite makes a gone file where the system would.
        if (resolves) {
            EXPECT_TRUE(journalWhereLookedFor(path));
            EXPECT_TRUE(QFileInfo::exists(at(s.lands)));
            if (gone) {
                ASSERT_TRUE(QFile::remove(at(s.lands)));
            }
        }
    }
    // Written after SQLite is done: what is written is no database.
    for (const Shape &s : shapes) {
        SCOPED_TRACE(s.what);
        const QString path = at(s.path);
        const bool resolves = *s.lands != 0;
        QMap<QString, QByteArray> expected = filesUnder(dir);
        const QByteArray bytes = QByteArray("kirjutatud: ") + s.what;
        QString failure;
        EXPECT_EQ(saveFileAtomic(path, bytes, &failure), resolves);
        if (resolves) {
            expected.insert(QString::fromUtf8(s.lands), bytes);
            EXPECT_EQ(readAll(path), bytes);
        } else {
            EXPECT_EQ(
                failure,
                QStringLiteral("Faili %1 ei saanud kirjutada: nimeviited on ringis või nende ahel on liiga pikk").arg(path));
        }
        EXPECT_EQ(filesUnder(dir), expected);
    }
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

// A target that is there and is no regular file is refused before it is
// opened: a pipe would hold the writer until something reads it, a device
// would take the bytes in a file's place. It stays as it was, and nothing
// is left beside it.
TEST(SaveFileAtomic, TargetThatIsNoRegularFileIsRefusedUnopened)
{
    using specialfiles::Kind;
    for (const Kind kind : {Kind::Pipe, Kind::Socket}) {
        for (const bool linked : {false, true}) {
            SCOPED_TRACE(std::string(specialfiles::name(kind)) + (linked ? " behind a link" : ""));
            QTemporaryDir dir;
            const QString special = dir.filePath(QStringLiteral("out.txt"));
            ASSERT_TRUE(specialfiles::make(kind, special));
            const QString path = linked ? dir.filePath(QStringLiteral("link.txt")) : special;
            if (linked) {
                ASSERT_TRUE(QFile::link(special, path));
            }
            const QStringList before = entries(dir);
            QString error;
            {
                specialfiles::PipeWatchdog watch(special);
                EXPECT_FALSE(saveFileAtomic(path, QByteArray("x"), &error));
                EXPECT_FALSE(watch.acted()) << "the writer waited on the pipe";
            }
            EXPECT_EQ(error, QStringLiteral("Faili %1 ei saanud kirjutada: see ei ole tavaline fail").arg(path));
            EXPECT_TRUE(specialfiles::isOfKind(kind, special));
            EXPECT_EQ(entries(dir), before);
        }
    }
    // A device: the full disk's, which would take the write and fail it.
    if (QFileInfo::exists(QStringLiteral("/dev/full"))) {
        QString error;
        EXPECT_FALSE(saveFileAtomic(QStringLiteral("/dev/full"), QByteArray("x"), &error));
        EXPECT_EQ(error, QStringLiteral("Faili /dev/full ei saanud kirjutada: see ei ole tavaline fail"));
        EXPECT_FALSE(QFileInfo(QStringLiteral("/dev/full")).isFile()); // still the device
    }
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

namespace {

// Runs work in a child process, as another user ("nobody") when asUser;
// true when it ended returning true. The child writes through no test hook.
bool inChild(bool asUser, const std::function<bool()> &work)
{
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        savefile::setStepHook({});
        if (asUser && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(2);
        ::_exit(work() ? 0 : 1);
    }
    int status = 0;
    return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The name of what a write of path cut off by a crash leaves: a process
// that ends in the middle of its write, without a chance to clean up.
QString cutOffWrite(const QString &path)
{
    int names[2];
    if (::pipe(names) != 0)
        return {};
    const bool ended = inChild(false, [&path, &names] {
        // Never dropped: the process ends with it open.
        auto *file = new FileReplacement(path, FileReplacement::Temporary::Named);
        if (!file->open(QIODevice::WriteOnly) || file->write("osa") != 3)
            return false;
        const QByteArray name = QFileInfo(file->temporaryPath()).fileName().toUtf8();
        return ::write(names[1], name.constData(), size_t(name.size())) == name.size();
    });
    ::close(names[1]);
    char buffer[256];
    const ssize_t n = ::read(names[0], buffer, sizeof buffer);
    ::close(names[0]);
    return ended && n > 0 ? QString::fromUtf8(buffer, n) : QString();
}

} // namespace

// What writes cut off by a crash left in a folder goes at the next write
// there, whatever their target; another file never does.
TEST(SaveFileAtomic, NextWriteRemovesWhatCutOffWritesLeftInItsFolder)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.txt"));
    const QString left = cutOffWrite(path);
    ASSERT_FALSE(left.isEmpty());
    const QStringList gone = {QStringLiteral(".muu.txt.lodrek-tmp-Ab12Cd"), // another target's
                              QStringLiteral(".Lodrek0001.db.lodrek-tmp-0a1B2c")};
    const QStringList others = {QStringLiteral(".out.txt.lodrek-tmp-Ab12C"),   // one character short
                                QStringLiteral(".out.txt.lodrek-tmp-Ab12Cde"), // one more
                                QStringLiteral(".lodrek-tmp-Ab12Cd"),          // of no target
                                QStringLiteral("out.txt.AbCdEf"),              // not this writer's
                                QStringLiteral("out.txt.lodrek-tmp-Ab12Cd"),   // not hidden
                                QStringLiteral(".out.txt.lodrek-tmp-Ab_2Cd"),  // not of its letters
                                QStringLiteral("out.txt.vana")};
    for (const QString &name : gone + others)
        ASSERT_TRUE(writePlain(dir.filePath(name), QByteArray("kasutaja oma")));
    ASSERT_TRUE(
        QFile::link(dir.filePath(QStringLiteral("out.txt.vana")), dir.filePath(QStringLiteral(".out.txt.lodrek-tmp-Link01"))));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral(".muu.txt.lodrek-tmp-Kaust1")));
    ASSERT_TRUE(entries(dir).contains(left));

    ASSERT_TRUE(saveFileAtomic(path, QByteArray("uus")));
    EXPECT_EQ(readAll(path), QByteArray("uus"));
    QStringList expected = others;
    expected << QStringLiteral("out.txt") << QStringLiteral(".out.txt.lodrek-tmp-Link01") // a link is never taken
             << QStringLiteral(".muu.txt.lodrek-tmp-Kaust1");                             // nor a folder
    expected.sort();
    EXPECT_EQ(entries(dir), expected);
    for (const QString &name : others)
        EXPECT_EQ(readAll(dir.filePath(name)), QByteArray("kasutaja oma")) << name.toStdString();
}

// A write clears only what writes cut off by a crash left: the temporary
// files of writers still running (another copy of the program, another
// user's, another writer of this copy) stay, whenever that write comes
// while they write: the file written under a name, the unnamed one given
// its name as it is put in place, the earlier file kept to be put back.
TEST(SaveFileAtomic, WriteLeavesTheTemporaryFilesOfRunningWritersAlone)
{
    enum class Holder { NamedWhileWriting, UnnamedAsItIsPutInPlace, EarlierKept };
    enum class Cleaner { WriterOfThisCopy, AnotherCopy, AnotherUsersCopy };
    const mode_t umaskBefore = ::umask(022);
    for (const Holder holder : {Holder::NamedWhileWriting, Holder::UnnamedAsItIsPutInPlace, Holder::EarlierKept}) {
        for (const Cleaner cleaner : {Cleaner::WriterOfThisCopy, Cleaner::AnotherCopy, Cleaner::AnotherUsersCopy}) {
            SCOPED_TRACE(testing::Message() << "holder " << int(holder) << ", cleaner " << int(cleaner));
            if (cleaner == Cleaner::AnotherUsersCopy && ::geteuid() != 0)
                continue; // another user can be taken only by root
            QTemporaryDir dir;
            ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0); // a folder of backups for all
            const QString path = dir.filePath(QStringLiteral("varukoopia.zip"));
            const QString other = dir.filePath(QStringLiteral("muu.txt"));
            ASSERT_TRUE(saveFileAtomic(path, QByteArray("varasem")));
            const QStringList before = entries(dir);
            bool cleaned = false;
            const auto clean = [&] {
                const auto write = [&other] { return saveFileAtomic(other, QByteArray("muu")); };
                cleaned = cleaner == Cleaner::WriterOfThisCopy ? write() : inChild(cleaner == Cleaner::AnotherUsersCopy, write);
            };
            CommitSteps watch;
            FileReplacement file(path,
                                 holder == Holder::NamedWhileWriting ? FileReplacement::Temporary::Named
                                                                     : FileReplacement::Temporary::Unnamed);
            if (holder == Holder::EarlierKept)
                file.keepEarlier();
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_EQ(file.write("uus"), 3);
            if (holder == Holder::NamedWhileWriting)
                clean();
            if (holder == Holder::UnnamedAsItIsPutInPlace)
                watch.onStep = [&](FileReplacement::Step step, const QString &target) {
                    if (step == FileReplacement::Step::Rename && target == path && !cleaned)
                        clean();
                };
            if (!file.commit()) {
                ADD_FAILURE() << file.failure().toStdString();
                continue;
            }
            EXPECT_EQ(readAll(path), QByteArray("uus"));
            if (holder == Holder::EarlierKept) {
                clean();
                EXPECT_TRUE(file.restoreEarlier()) << file.failure().toStdString();
                EXPECT_EQ(readAll(path), QByteArray("varasem"));
            }
            EXPECT_TRUE(cleaned);
            EXPECT_EQ(readAll(other), QByteArray("muu"));
            QStringList after = before + QStringList{QStringLiteral("muu.txt")};
            after.sort();
            EXPECT_EQ(entries(dir), after);
        }
    }
    ::umask(umaskBefore);
}

// A lock another program holds on the file written over (a reader's, another
// writer's, by flock or by record) stops no write: the plain one, and the one
// that keeps the earlier file and puts it back or drops it. Nothing but the
// file is left in the folder after either.
TEST(SaveFileAtomic, LockOtherProgramsHoldOnTheTargetStopsNoWrite)
{
    enum class Writer { Plain, KeptAndPutBack, KeptAndDropped };
    for (const lockedfile::Case &lock : lockedfile::all()) {
        for (const Writer writer : {Writer::Plain, Writer::KeptAndPutBack, Writer::KeptAndDropped}) {
            SCOPED_TRACE(testing::Message() << lock.what << ", writer " << int(writer));
            QTemporaryDir dir;
            const QString path = dir.filePath(QStringLiteral("makse.xml"));
            ASSERT_TRUE(saveFileAtomic(path, QByteArray("varasem")));
            const lockedfile::Holder held(path, lock.kind);
            ASSERT_TRUE(held.isHeld());
            {
                FileReplacement file(path);
                if (writer != Writer::Plain)
                    file.keepEarlier();
                ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << file.failure().toStdString();
                ASSERT_EQ(file.write("uus"), 3);
                EXPECT_TRUE(file.commit()) << file.failure().toStdString();
                EXPECT_EQ(readAll(path), QByteArray("uus"));
                EXPECT_EQ(entries(dir).size(), writer == Writer::Plain ? 1 : 2);
                if (writer == Writer::KeptAndPutBack) {
                    EXPECT_TRUE(file.restoreEarlier()) << file.failure().toStdString();
                    EXPECT_EQ(readAll(path), QByteArray("varasem"));
                }
            }
            EXPECT_EQ(entries(dir), QStringList{QStringLiteral("makse.xml")});
        }
    }
}

// A step of a write that fails removes what it made: an earlier file that
// cannot be kept whole beside the target (a disk that takes no more) leaves
// nothing, and the write says why, not that a name was taken.
TEST(SaveFileAtomic, EarlierFileThatCannotBeKeptLeavesNothingAndTheTrueReason)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("makse.xml"));
    const QByteArray earlier(4096, 'v');
    ASSERT_TRUE(saveFileAtomic(path, earlier));
    FileReplacement file(path);
    file.keepEarlier();
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write("uus"), 3);
    bool committed = true;
    {
        FileSizeLimit full(512);
        ASSERT_TRUE(full.isSet());
        committed = file.commit();
    }
    EXPECT_FALSE(committed);
    EXPECT_EQ(file.failure(), QStringLiteral("Faili %1 ei saanud kirjutada: fail on liiga suur").arg(path));
    EXPECT_EQ(readAll(path), earlier);
    EXPECT_EQ(entries(dir), QStringList{QStringLiteral("makse.xml")});
}

// A writer whose temporary file was taken from it (removed by another
// program) says so, not that its folder is gone; the target stays as it was.
TEST(SaveFileAtomic, WriterWhoseTemporaryFileIsGoneSaysSo)
{
    for (const bool earlier : {false, true}) {
        SCOPED_TRACE(earlier ? "the earlier file kept to be put back" : "the file written");
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("makse.xml"));
        ASSERT_TRUE(saveFileAtomic(path, QByteArray("varasem")));
        FileReplacement file(path, FileReplacement::Temporary::Named);
        if (earlier)
            file.keepEarlier();
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write("uus"), 3);
        const auto removeTemporary = [&dir] {
            for (const QString &name : entries(dir)) {
                if (name.startsWith(u'.')) {
                    ASSERT_TRUE(QFile::remove(dir.filePath(name)));
                }
            }
        };
        if (!earlier) {
            removeTemporary();
            EXPECT_FALSE(file.commit());
            EXPECT_EQ(readAll(path), QByteArray("varasem"));
        } else {
            ASSERT_TRUE(file.commit());
            removeTemporary();
            EXPECT_FALSE(file.restoreEarlier());
            EXPECT_EQ(readAll(path), QByteArray("uus"));
        }
        EXPECT_EQ(file.failure(), fileWriteFailure(path, kTemporaryGone));
        EXPECT_EQ(file.failure(),
                  QStringLiteral("Faili %1 ei saanud kirjutada: ajutine fail kustutati kirjutamise ajal").arg(path));
        EXPECT_EQ(entries(dir), QStringList{QStringLiteral("makse.xml")});
    }
}

// Saved is on disk: the file synced, then renamed over the target, then the
// folder synced, for a new file and for one replaced.
TEST(SaveFileAtomic, FileIsSyncedRenamedAndItsFolderSynced)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.txt"));
    for (const char *bytes : {"first", "second"}) {
        CommitSteps watch;
        ASSERT_TRUE(saveFileAtomic(path, QByteArray(bytes)));
        EXPECT_EQ(watch.steps,
                  (QStringList{QStringLiteral("SyncFile out.txt"), QStringLiteral("Rename out.txt"),
                               QStringLiteral("SyncFolder out.txt")}));
        EXPECT_EQ(readAll(path), QByteArray(bytes));
    }
}

// A failed step is a failed write, named as every failed write is; the
// target stays as it was, and so does it after a failed sync of the folder
// when the earlier file is kept: it is put back.
TEST(SaveFileAtomic, FailedStepIsAFailedWriteNamingTheFileAndTheReason)
{
    struct Case {
        FileReplacement::Step step;
        int error;
        const char *reason;
        bool keepEarlier;
    };
    const Case cases[] = {
        {FileReplacement::Step::SyncFile, ENOSPC, "kettal pole ruumi", false},
        {FileReplacement::Step::Rename, EACCES, "puudub õigus", false},
        {FileReplacement::Step::SyncFolder, EIO, "kettaviga", true},
        {FileReplacement::Step::SyncFile, EIO, "kettaviga", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(CommitSteps::name(c.step).toStdString() + (c.keepEarlier ? " kept" : ""));
        for (const bool earlierExists : {true, false}) {
            QTemporaryDir dir;
            const QString path = dir.filePath(QStringLiteral("out.txt"));
            if (earlierExists) {
                ASSERT_TRUE(saveFileAtomic(path, QByteArray("earlier")));
            }
            CommitSteps watch;
            watch.fail(c.step, c.error);
            FileReplacement file(path);
            if (c.keepEarlier)
                file.keepEarlier();
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_EQ(file.write("new"), 3);
            EXPECT_FALSE(file.commit());
            EXPECT_EQ(file.failure(), QStringLiteral("Faili %1 ei saanud kirjutada: %2").arg(path, QString::fromUtf8(c.reason)));
            EXPECT_EQ(entries(dir), earlierExists ? QStringList{QStringLiteral("out.txt")} : QStringList());
            if (earlierExists) {
                EXPECT_EQ(readAll(path), QByteArray("earlier"));
            }
        }
    }
}

// Without the earlier file kept, a failed sync of the folder still says the
// write failed, and leaves nothing but the target.
TEST(SaveFileAtomic, FailedSyncOfTheFolderIsReported)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.txt"));
    CommitSteps watch;
    watch.fail(FileReplacement::Step::SyncFolder, EIO);
    QString error;
    EXPECT_FALSE(saveFileAtomic(path, QByteArray("new"), &error));
    EXPECT_EQ(error, QStringLiteral("Faili %1 ei saanud kirjutada: kettaviga").arg(path));
    EXPECT_EQ(entries(dir), QStringList{QStringLiteral("out.txt")});
}

// A writer whose work goes on after the file keeps the earlier one: it is
// put back byte for byte (or the new file removed when there was none), or
// dropped when the writer ends without needing it.
TEST(SaveFileAtomic, KeptEarlierFileIsPutBackOrDropped)
{
    for (const bool earlierExists : {true, false}) {
        for (const bool putBack : {true, false}) {
            SCOPED_TRACE(std::string(earlierExists ? "earlier" : "none") + (putBack ? ", put back" : ", dropped"));
            QTemporaryDir dir;
            const QString path = dir.filePath(QStringLiteral("makse.xml"));
            if (earlierExists) {
                ASSERT_TRUE(saveFileAtomic(path, QByteArray("earlier")));
                ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
            }
            {
                FileReplacement file(path);
                file.keepEarlier();
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                ASSERT_EQ(file.write("new"), 3);
                ASSERT_TRUE(file.commit()) << file.failure().toStdString();
                EXPECT_EQ(readAll(path), QByteArray("new"));
                // Kept under a temporary name, which nothing takes for the file.
                EXPECT_EQ(entries(dir).size(), earlierExists ? 2 : 1);
                if (putBack) {
                    CommitSteps watch;
                    EXPECT_TRUE(file.restoreEarlier()) << file.failure().toStdString();
                    QStringList steps{QStringLiteral("SyncFolder makse.xml")};
                    if (earlierExists)
                        steps.prepend(QStringLiteral("Rename makse.xml"));
                    EXPECT_EQ(watch.steps, steps);
                    EXPECT_TRUE(file.restoreEarlier()); // nothing more to put back
                }
            }
            if (putBack && earlierExists) {
                EXPECT_EQ(readAll(path), QByteArray("earlier"));
                const QFileDevice::Permissions ownerGroupOther(0x7077);
                EXPECT_EQ(QFile::permissions(path) & ownerGroupOther, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
            }
            if (!putBack) {
                EXPECT_EQ(readAll(path), QByteArray("new"));
            }
            EXPECT_EQ(entries(dir), putBack && !earlierExists ? QStringList() : QStringList{QStringLiteral("makse.xml")});
        }
    }
}

TEST(SaveFileAtomic, EarlierFileThatCannotBePutBackIsReported)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("makse.xml"));
    ASSERT_TRUE(saveFileAtomic(path, QByteArray("earlier")));
    FileReplacement file(path);
    file.keepEarlier();
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write("new"), 3);
    ASSERT_TRUE(file.commit());
    CommitSteps watch;
    watch.fail(FileReplacement::Step::Rename, EROFS);
    EXPECT_FALSE(file.restoreEarlier());
    EXPECT_EQ(file.failure(), QStringLiteral("Faili %1 ei saanud kirjutada: ketas on ainult lugemiseks").arg(path));
    EXPECT_EQ(readAll(path), QByteArray("new"));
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

// A sync ahead of the commit asks its caller on while the disk works (the
// disk held here until the caller was asked several times): a stop then
// leaves the target as it was and nothing beside it; a sync let end is not
// done again by the commit, unless more was written after it; a failed one
// names the file and the reason.
TEST(SaveFileAtomic, SyncAheadOfTheCommitAsksOnAndCanBeStopped)
{
    struct Case {
        const char *what;
        int stopAt;        // the answer at which the caller stops; 0: never
        bool writeAfter;   // more written after the sync
        int failing;       // the sync fails with this error
        QStringList steps; // the steps of putting the file in place
    };
    const QStringList synced{QStringLiteral("SyncFile out.txt"), QStringLiteral("Rename out.txt"),
                             QStringLiteral("SyncFolder out.txt")};
    const QStringList syncedTwice = QStringList{QStringLiteral("SyncFile out.txt")} + synced;
    const Case cases[] = {
        {"let end", 0, false, 0, synced},
        {"stopped as the disk works", 2, false, 0, {QStringLiteral("SyncFile out.txt")}},
        {"more written after it", 0, true, 0, syncedTwice},
        {"failed", 0, false, EIO, {QStringLiteral("SyncFile out.txt")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("out.txt"));
        ASSERT_TRUE(writePlain(path, "earlier"));
        std::atomic<bool> asked{false};
        savefile::setSyncHold([&asked](const QString &) {
            while (!asked)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
        CommitSteps steps;
        if (c.failing)
            steps.fail(CommitSteps::Step::SyncFile, c.failing);
        FileReplacement file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write("later"), 5);
        int answers = 0;
        const bool ok = file.syncWritten([&] {
            // Asked again while the disk is held: the caller's window answers.
            asked = ++answers >= 3;
            return c.stopAt > 0 && answers >= c.stopAt;
        });
        savefile::setSyncHold({});
        EXPECT_EQ(ok, c.stopAt == 0 && c.failing == 0);
        if (c.failing) {
            EXPECT_EQ(answers, 0);
            EXPECT_EQ(file.failure(), fileWriteFailure(file.target(), c.failing));
        } else {
            EXPECT_GE(answers, 3);
            EXPECT_TRUE(file.failure().isEmpty());
        }
        if (ok && c.writeAfter) {
            ASSERT_EQ(file.write("!"), 1);
        }
        if (ok)
            EXPECT_TRUE(file.commit());
        else
            file.cancel();
        EXPECT_EQ(steps.steps, c.steps);
        EXPECT_EQ(readAll(path), ok ? QByteArray(c.writeAfter ? "later!" : "later") : QByteArray("earlier"));
        EXPECT_EQ(entries(dir), QStringList{QStringLiteral("out.txt")});
    }
}
