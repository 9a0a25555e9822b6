#include "companies/archiveshared.h"
#include "companies/backup.h"
#include "companies/booksmark.h"
#include "companies/companylistedit.h"
#include "companies/importdb.h"
#include "companies/restore.h"
#include "data/readfile.h"
#include "data/savefile.h"
#include "companyfiles.h"
#include "support/commitsteps.h"
#include "../../fuzz/archive_input.h"

#include <QSqlError>
#include <QtEndian>
#include <optional>
#include <unistd.h>

// Company files that cannot be lost: archives the program reads back,
// journals left by a crash, archives that would fill the disk.

using namespace companytest;

namespace {

using fuzzinput::Told;

// What a company file, with what lies beside it, opens to: its integrity,
// then the rows of makeCrashedCopy's committed books and the others.
std::string booksOf(const QString &file)
{
    return (scalarOf(file, QStringLiteral("pragma integrity_check")).toString()
            + QStringLiteral(", vana %1, muu %2")
                  .arg(scalarOf(file, QStringLiteral("select count(*) from T where V like 'vana %'")).toInt())
                  .arg(scalarOf(file, QStringLiteral("select count(*) from T where V not like 'vana %'")).toInt()))
        .toStdString();
}

// What a kill at this moment would leave of file: it and its side files,
// copied into folder, where they open as they would after the crash.
void keepMoment(const QString &file, const QString &folder)
{
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const QString &suffix : {QString(), QStringLiteral("-journal"), QStringLiteral("-wal")})
        if (QFileInfo::exists(file + suffix)) {
            ASSERT_TRUE(QFile::copy(file + suffix, QDir(folder).filePath(QFileInfo(file).fileName() + suffix)));
        }
}

// Copies the company file as it is before each step that puts file in its
// place (of the data folder's, not the staging folder's) into moment-<step>.
void keepMomentsOf(CommitSteps &steps, const QString &file)
{
    steps.onStep = [file](CommitSteps::Step step, const QString &target) {
        if (QFileInfo(target).absoluteFilePath() == QDir::current().absoluteFilePath(file))
            keepMoment(file, QStringLiteral("moment-") + CommitSteps::name(step));
    };
}

class ArchiveSafety : public InFolder {
protected:
    // b.zip: the backup of the one listed company, whose file held the one
    // row 'arhiivis'; the file is gone after.
    void backUpOneRow()
    {
        ASSERT_TRUE(seedBooks(QStringLiteral("Lodrek1.db")));
        ASSERT_TRUE(execSql(QStringLiteral("Lodrek1.db"), QStringLiteral("create table T (ID integer primary key, V text)")));
        ASSERT_TRUE(execSql(QStringLiteral("Lodrek1.db"), QStringLiteral("insert into T (V) values ('arhiivis')")));
        ASSERT_TRUE(writeCompanyList({{QStringLiteral("1"), QStringLiteral("A"), QStringLiteral("Lodrek1.db")}}));
        Told backup;
        ASSERT_TRUE(WriteBackup(QStringLiteral("b.zip"), backupFileList().files, backup.io()));
        ASSERT_TRUE(QFile::remove(QStringLiteral("Lodrek1.db")));
    }
};

} // namespace

TEST_F(ArchiveSafety, ListNamingAFileTwiceBacksUpToAnArchiveRestoreAcceptsImportRefusesTheRowNamingTheList)
{
    ASSERT_TRUE(writeCompanyList({{QStringLiteral("0001"), QStringLiteral("A"), QStringLiteral("Lodrek0001.db")},
                                  {QStringLiteral("0002"), QStringLiteral("B"), QStringLiteral("Lodrek0001.db")},
                                  {QStringLiteral("0003"), QStringLiteral("C"), kCompanyListFile}}));
    const QByteArray books = companyBooks(QStringLiteral("raamatud"));
    ASSERT_TRUE(writeBytes(QStringLiteral("Lodrek0001.db"), books));
    Told backup;
    ASSERT_TRUE(WriteBackup(QStringLiteral("b.zip"), backupFileList().files, backup.io()));
    EXPECT_EQ(backup.texts(), QStringList{QStringLiteral("Varukoopia tehtud: b.zip")});
    ZipReader zip;
    ASSERT_TRUE(zip.open(QStringLiteral("b.zip")));
    QStringList names;
    for (const ZipReader::Entry &e : zip.entries())
        names << e.name;
    EXPECT_EQ(names, (QStringList{kCompanyListFile, QStringLiteral("Lodrek0001.db")}));
    zip.close();
    EXPECT_TRUE(unzipTests(QStringLiteral("b.zip")));

    ASSERT_TRUE(writeBytes(QStringLiteral("Lodrek0001.db"), companyBooks(QStringLiteral("muudetud"))));
    Told restore;
    RestoreTask task(restore.io());
    task.ReadCompanyList();
    task.RestoreAll(QStringLiteral("b.zip"));
    EXPECT_EQ(readBytes(QStringLiteral("Lodrek0001.db")), books);
    // Both rows naming the file are restored; the row naming the list is not
    // restored over the list.
    EXPECT_EQ(
        restore.texts(),
        (QStringList{companytext::unsafeName(kCompanyListFile), QStringLiteral("Mõned andmebaasid varukoopiast taastatud")}));
    EXPECT_TRUE(task.companies().at(0).restored);
    EXPECT_TRUE(task.companies().at(1).restored);

    // The import takes the archive's list as the list: a row naming it as a
    // company's books refuses the archive, naming the file.
    Told imported;
    EXPECT_EQ(ImportFromArchive(QStringLiteral("b.zip"), imported.io()), ImportResult::Unchanged);
    EXPECT_TRUE(imported.texts().contains(companytext::unsafeName(kCompanyListFile)));
    EXPECT_EQ(readCompanyList().entries.size(), 3);
}

TEST_F(ArchiveSafety, ArchiveWithTwoEntriesOfOneNameIsReadLastOneWins)
{
    const QByteArray first = companyBooks(QStringLiteral("esimene"));
    const QByteArray last = companyBooks(QStringLiteral("viimane"));
    makeArchive(QStringLiteral("twice.zip"),
                {{kCompanyListFile, companyListBytes({{QStringLiteral("1"), QStringLiteral("A"), QStringLiteral("Lodrek1.db")}})},
                 {QStringLiteral("Lodrek1.db"), first},
                 {QStringLiteral("Lodrek1.db"), last}});
    ASSERT_TRUE(writeCompanyList({{QStringLiteral("1"), QStringLiteral("A"), QStringLiteral("Lodrek1.db")}}));
    Told restore;
    RestoreTask task(restore.io());
    EXPECT_TRUE(task.RestoreOne(QStringLiteral("twice.zip"), QStringLiteral("Lodrek1.db")));
    EXPECT_EQ(readBytes(QStringLiteral("Lodrek1.db")), last);
    EXPECT_EQ(restore.texts(), QStringList{QStringLiteral("Andmebaas varukoopiast taastatud")});

    ASSERT_TRUE(writeBytes(QStringLiteral("Lodrek1.db"), companyBooks(QStringLiteral("muu"))));
    Told imported;
    EXPECT_EQ(ImportFromArchive(QStringLiteral("twice.zip"), imported.io()), ImportResult::Imported)
        << imported.texts().join(u'|').toStdString();
    EXPECT_EQ(readBytes(QStringLiteral("Lodrek1.db")), last);
}

TEST_F(ArchiveSafety, BackupThatMissesAListedFileSaysSoInItsClosingMessage)
{
    ASSERT_TRUE(writeCompanyList({{QStringLiteral("1"), QStringLiteral("A"), QStringLiteral("Lodrek1.db")},
                                  {QStringLiteral("2"), QStringLiteral("B"), QStringLiteral("Lodrek2.db")}}));
    ASSERT_TRUE(writeBytes(QStringLiteral("Lodrek1.db"), companyBooks(QStringLiteral("A"))));
    Told told;
    ASSERT_TRUE(WriteBackup(QStringLiteral("b.zip"), backupFileList().files, told.io()));
    EXPECT_EQ(told.texts(),
              (QStringList{QStringLiteral("Faili ei õnnestunud avada: Lodrek2.db"),
                           QStringLiteral("Varukoopia tehtud, kuid sellest puuduvad failid Lodrek2.db: b.zip")}));
}

TEST_F(ArchiveSafety, CompanyWithAHotJournalBacksUpToItsCommittedState)
{
    makeCrashedCopy(QStringLiteral("orig.db"), 8000, QStringLiteral("Lodrek1.db"));
    ASSERT_TRUE(writeCompanyList({{QStringLiteral("1"), QStringLiteral("A"), QStringLiteral("Lodrek1.db")}}));
    Told told;
    ASSERT_TRUE(WriteBackup(QStringLiteral("b.zip"), backupFileList().files, told.io()));
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("Lodrek1.db-journal")));

    ASSERT_TRUE(QDir().mkdir(QStringLiteral("out")));
    ZipReader zip;
    ASSERT_TRUE(zip.open(QStringLiteral("b.zip")));
    ASSERT_EQ(zip.entries().size(), 2);
    ASSERT_EQ(zip.extractToFile(1, QStringLiteral("out/Lodrek1.db")), ZipReader::Result::Ok);
    zip.close();
    EXPECT_EQ(scalarOf(QStringLiteral("out/Lodrek1.db"), QStringLiteral("pragma integrity_check")).toString(),
              QStringLiteral("ok"));
    EXPECT_EQ(scalarOf(QStringLiteral("out/Lodrek1.db"), QStringLiteral("select count(*) from T where V like 'vana %'")).toInt(),
              8000);

    // Nothing pending: the file goes in byte for byte, unopened.
    const QByteArray settled = readBytes(QStringLiteral("Lodrek1.db"));
    Told again;
    ASSERT_TRUE(WriteBackup(QStringLiteral("c.zip"), backupFileList().files, again.io()));
    ASSERT_TRUE(zip.open(QStringLiteral("c.zip")));
    EXPECT_EQ(entryBytes(zip, 1), settled);
}

TEST_F(ArchiveSafety, RestoreOverAFileWithAStaleJournalOpensAsTheArchivesData)
{
    backUpOneRow();
    // The company then crashed in the middle of a write: a hot journal stays.
    makeCrashedCopy(QStringLiteral("orig.db"), 3000, QStringLiteral("Lodrek1.db"));

    Told restore;
    RestoreTask task(restore.io());
    EXPECT_TRUE(task.RestoreOne(QStringLiteral("b.zip"), QStringLiteral("Lodrek1.db")));
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("Lodrek1.db-journal")));
    EXPECT_EQ(scalarOf(QStringLiteral("Lodrek1.db"), QStringLiteral("pragma integrity_check")).toString(), QStringLiteral("ok"));
    EXPECT_EQ(scalarOf(QStringLiteral("Lodrek1.db"), QStringLiteral("select count(*) from T")).toInt(), 1);
    EXPECT_EQ(scalarOf(QStringLiteral("Lodrek1.db"), QStringLiteral("select V from T")).toString(), QStringLiteral("arhiivis"));
}

TEST_F(ArchiveSafety, BombArchiveIsRefusedWithNothingWritten)
{
    // 8 MiB of zeros in an entry that declares 1 MiB: inflation stops at the
    // declared size.
    ASSERT_TRUE(writeCompanyList({{QStringLiteral("1"), QStringLiteral("A"), QStringLiteral("Lodrek1.db")}}));
    ASSERT_TRUE(writeBytes(QStringLiteral("Lodrek1.db"), "raamatud"));
    const QString bomb = QDir(root()).filePath(QStringLiteral("bomb.zip"));
    makeArchive(bomb,
                {{kCompanyListFile, readBytes(kCompanyListFile)}, {QStringLiteral("Lodrek1.db"), QByteArray(8 << 20, '\0')}});
    QByteArray bytes = readBytes(bomb);
    const qsizetype local = bytes.indexOf(QByteArray("PK\x03\x04", 4), 4);
    const qsizetype central = bytes.lastIndexOf(QByteArray("PK\x01\x02", 4));
    ASSERT_GT(local, 0);
    ASSERT_GT(central, local);
    qToLittleEndian<quint32>(1 << 20, bytes.data() + local + 22);
    qToLittleEndian<quint32>(1 << 20, bytes.data() + central + 24);
    ASSERT_TRUE(writeBytes(bomb, bytes));

    const auto before = snapshot(dir());
    Told imported;
    EXPECT_EQ(ImportFromArchive(bomb, imported.io()), ImportResult::Unchanged);
    EXPECT_EQ(snapshot(dir()), before);
    Told restore;
    RestoreTask task(restore.io());
    task.RestoreOne(bomb, QStringLiteral("Lodrek1.db"));
    EXPECT_EQ(snapshot(dir()), before);

    EXPECT_TRUE(roomFor(dir(), 0));
    EXPECT_FALSE(roomFor(dir(), std::numeric_limits<qint64>::max() / 2));
}

// The room an import asks of the disk is that of what it writes: an entry it
// leaves out (a name leading out of the folder, a file in a folder whose
// name a company's file takes), however large it says it is, keeps no
// import out; a file it writes that would not fit keeps the archive out,
// nothing changed. Each archive's last entry declares more than any disk
// holds.
TEST_F(ArchiveSafety, ImportAsksRoomForWhatItWritesAlone)
{
    struct Case {
        const char *what;
        QString last; // the entry that declares the size
        bool fits;
    };
    const QString books2 = QStringLiteral("Lodrek2.db");
    const Case cases[] = {
        {"a name leading out of the folder", QStringLiteral("../väljas.txt"), true},
        {"a file in a folder a company's file takes", QStringLiteral("Lodrek1.db/märkus.txt"), true},
        {"a note beside the books", QStringLiteral("märkus.txt"), false},
        {"a company's books", books2, false},
    };
    const QList<CompanyEntry> listed{{QStringLiteral("1"), QStringLiteral("A"), QStringLiteral("Lodrek1.db")},
                                     {QStringLiteral("2"), QStringLiteral("B"), books2}};
    const QByteArray booksA = companyBooks(QStringLiteral("A"));
    const QByteArray booksB = companyBooks(QStringLiteral("B"));
    const QString archive = QDir(root()).filePath(QStringLiteral("suur.zip"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        for (const QString &name : QDir(dir()).entryList(QDir::Files | QDir::Hidden))
            ASSERT_TRUE(QFile::remove(name));
        ASSERT_TRUE(writeCompanyList({listed.at(0)}));
        ASSERT_TRUE(writeBytes(QStringLiteral("Lodrek1.db"), companyBooks(QStringLiteral("vana"))));
        QList<std::pair<QString, QByteArray>> entries{{kCompanyListFile, companyListBytes(listed)},
                                                      {QStringLiteral("Lodrek1.db"), booksA}};
        if (c.last != books2)
            entries.append({books2, booksB});
        entries.append({c.last, c.last == books2 ? booksB : QByteArray("märge")});
        ASSERT_NO_FATAL_FAILURE(makeArchive(archive, entries));
        ASSERT_TRUE(writeBytes(archive, withDeclaredSize(readBytes(archive), quint64(1) << 60)));
        ZipReader zip;
        ASSERT_TRUE(zip.open(archive));
        ASSERT_EQ(zip.entries().constLast().size, qint64(1) << 60);
        zip.close();

        const auto before = snapshot(dir());
        Told told;
        const ImportResult result = ImportFromArchive(archive, told.io());
        if (c.fits) {
            EXPECT_EQ(result, ImportResult::Imported) << told.texts().join(u'|').toStdString();
            EXPECT_FALSE(told.texts().contains(noRoomText(QDir::currentPath())));
            EXPECT_TRUE(readBytes(QStringLiteral("Lodrek1.db")) == booksA);
            EXPECT_TRUE(readBytes(books2) == booksB);
        } else {
            EXPECT_EQ(result, ImportResult::Unchanged);
            EXPECT_EQ(told.texts(),
                      (QStringList{noRoomText(QDir::currentPath()),
                                   QStringLiteral("Andmebaase ei imporditud, senised andmebaasid jäid alles")}));
            EXPECT_TRUE(snapshot(dir()) == before);
        }
    }
}

// A restore or import over a company file a crash left with a hot journal:
// until the restored file is in its place the old one, with what lies beside
// it, opens to its books, whether the restore is killed (a copy of the files
// at that moment) or its write fails; once it is in place it opens to the
// archive's books, never with the old journal played into it.
TEST_F(ArchiveSafety, CompanyWithAHotJournalKeepsItsBooksUntilTheRestoredFileIsInPlace)
{
    backUpOneRow();
    const std::string archived = "ok, vana 0, muu 1";
    const std::string old = "ok, vana 3000, muu 0";

    using Step = CommitSteps::Step;
    struct Case {
        const char *what;
        std::optional<Step> failing;
        std::string after;       // the books Lodrek1.db opens to afterwards
        std::string afterImport; // and after the import
    };
    const Case cases[] = {
        {"whole", std::nullopt, archived, archived},
        {"the restored file not synced", Step::SyncFile, old, old},
        {"the restored file not renamed", Step::Rename, old, old},
        // In its place, though its name may not last a power cut. The
        // import takes its books back before its list names them.
        {"the folder not synced", Step::SyncFolder, archived, old},
    };
    // Each run tells whether it said it was done.
    const std::function<bool(Told &)> runs[] = {
        [](Told &told) {
            RestoreTask(told.io()).RestoreOne(QStringLiteral("b.zip"), QStringLiteral("Lodrek1.db"));
            return told.texts() == QStringList{QStringLiteral("Andmebaas varukoopiast taastatud")};
        },
        [](Told &told) {
            RestoreTask task(told.io());
            task.ReadCompanyList();
            task.RestoreAll(QStringLiteral("b.zip"));
            return told.texts() == QStringList{QStringLiteral("Andmebaasid varukoopiast taastatud")};
        },
        [](Told &told) { return ImportFromArchive(QStringLiteral("b.zip"), told.io()) == ImportResult::Imported; },
    };
    const char *const names[] = {"restore of one", "restore of all", "import"};
    for (int run = 0; run < 3; ++run) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(names[run]) + ": " + c.what);
            for (const QString &moment : QDir().entryList({QStringLiteral("moment-*")}, QDir::Dirs))
                ASSERT_TRUE(QDir(moment).removeRecursively());
            QFile::remove(QStringLiteral("Lodrek1.db"));
            QFile::remove(QStringLiteral("orig.db"));
            makeCrashedCopy(QStringLiteral("orig.db"), 3000, QStringLiteral("Lodrek1.db"));
            ASSERT_TRUE(QFileInfo::exists(QStringLiteral("Lodrek1.db-journal")));

            CommitSteps steps;
            keepMomentsOf(steps, QStringLiteral("Lodrek1.db"));
            // The import puts the list and the file in its staging folder
            // first, then notes the books it places; its own renaming (of
            // the books into a place no list names) and folder sync come
            // after, and it has no file of its own to sync: that failure
            // keeps it out. The restore puts the file in its staging folder
            // first, then writes it in its place.
            const bool import = run == 2;
            if (c.failing)
                steps.fail(*c.failing, EIO, import ? (*c.failing != Step::SyncFile ? 3 : 0) : 1);
            Told told;
            EXPECT_EQ(runs[run](told), !c.failing) << told.texts().join(u'|').toStdString();
            EXPECT_EQ(booksOf(QStringLiteral("Lodrek1.db")), import ? c.afterImport : c.after);
            // The import never writes over the books the present list names:
            // each step leaving the list its company's own books is shown
            // by ListSteps.
            if (import)
                continue;
            // A kill before the restored file took the old one's place.
            for (const Step step : {Step::SyncFile, Step::Rename}) {
                const QString moment = QStringLiteral("moment-%1/Lodrek1.db").arg(CommitSteps::name(step));
                if (QFileInfo::exists(moment)) {
                    EXPECT_EQ(booksOf(moment), old) << CommitSteps::name(step).toStdString();
                }
            }
            EXPECT_TRUE(QFileInfo::exists(QStringLiteral("moment-Rename/Lodrek1.db")) || c.failing == Step::SyncFile);
        }
    }
}

// A journal SQLite does not play back, here that of a write another
// connection has under way, is no leftover: the restore leaves the file and
// its journal as they are and says why.
TEST_F(ArchiveSafety, RestoreLeavesAFileWhoseJournalDidNotSettle)
{
    backUpOneRow();
    whileChangeUnderWay(QStringLiteral("Lodrek1.db"), 3000, [this] {
        const auto before = snapshot(dir());
        Told restore;
        EXPECT_TRUE(RestoreTask(restore.io()).RestoreOne(QStringLiteral("b.zip"), QStringLiteral("Lodrek1.db")));
        EXPECT_EQ(restore.texts(),
                  QStringList{QStringLiteral("Taastamine ebaõnnestus, faili ei õnnestunud lugeda/kirjutada\n")
                              + booksInUseFailure(QStringLiteral("Lodrek1.db"))});
        EXPECT_EQ(snapshot(dir()), before);
    });
    EXPECT_EQ(booksOf(QStringLiteral("Lodrek1.db")), "ok, vana 3000, muu 0");
}

namespace {

// Lodrek1.db a link to the file its books are in. SQLite keeps a linked
// file's journal beside the file the link leads to, each relative link
// followed from the real folder that holds it.
struct LinkedBooks {
    const char *what;
    QString books;
    void (*link)();
};

const LinkedBooks kLinkedBooks[] = {
    {"a link", QStringLiteral("store/t.db"),
     [] { ASSERT_TRUE(QFile::link(QStringLiteral("store/t.db"), QStringLiteral("Lodrek1.db"))); }},
    // shared -> srv/share, srv/share/t.db -> ../books/t.db: the ".." leaves
    // the real folder srv/share, not the name "shared".
    {"a relative link inside a linked folder", QStringLiteral("srv/books/t.db"),
     [] {
         ASSERT_TRUE(QDir().mkpath(QStringLiteral("srv/share")));
         ASSERT_TRUE(QFile::link(QStringLiteral("srv/share"), QStringLiteral("shared")));
         ASSERT_EQ(::symlink("../books/t.db", "srv/share/t.db"), 0);
         ASSERT_TRUE(QFile::link(QStringLiteral("shared/t.db"), QStringLiteral("Lodrek1.db")));
     }},
};

// What a crash in the middle of a write to the books of a linked company
// leaves: the books with their journal beside them.
void makeLinkedCrashedCompany(const LinkedBooks &linked)
{
    // Afresh: what an earlier case left goes.
    for (const QString &name : {QStringLiteral("Lodrek1.db"), QStringLiteral("orig.db"), QStringLiteral("shared")})
        QFile::remove(name);
    for (const QString &folder : {QStringLiteral("store"), QStringLiteral("srv")})
        ASSERT_TRUE(QDir(folder).removeRecursively());
    ASSERT_TRUE(QDir().mkpath(QFileInfo(linked.books).path()));
    makeCrashedCopy(QStringLiteral("orig.db"), 3000, linked.books);
    linked.link();
    ASSERT_TRUE(QFileInfo::exists(linked.books + QStringLiteral("-journal")));
    ASSERT_FALSE(QFileInfo::exists(QStringLiteral("Lodrek1.db-journal")));
}

} // namespace

// A company file that is a link, its journal beside the link's target: a
// restore or an import opens to the archive's books, and the target is left
// with no journal to play into what it holds.
TEST_F(ArchiveSafety, LinkedCompanyWithAHotJournalBesideItsTargetOpensToTheArchivesBooks)
{
    backUpOneRow();
    const std::string archived = "ok, vana 0, muu 1";
    const std::string old = "ok, vana 3000, muu 0";
    struct Run {
        const char *what;
        std::function<bool(Told &)> run; // whether it said it was done
        std::string target;              // the books store/t.db opens to after
    };
    const Run runs[] = {
        {"restore of one",
         [](Told &told) {
             RestoreTask(told.io()).RestoreOne(QStringLiteral("b.zip"), QStringLiteral("Lodrek1.db"));
             return told.texts() == QStringList{QStringLiteral("Andmebaas varukoopiast taastatud")};
         },
         archived},
        {"restore of all",
         [](Told &told) {
             RestoreTask task(told.io());
             task.ReadCompanyList();
             task.RestoreAll(QStringLiteral("b.zip"));
             return told.texts() == QStringList{QStringLiteral("Andmebaasid varukoopiast taastatud")};
         },
         archived},
        // The import puts a file of its own in the link's place.
        {"import", [](Told &told) { return ImportFromArchive(QStringLiteral("b.zip"), told.io()) == ImportResult::Imported; },
         old},
    };
    for (const LinkedBooks &linked : kLinkedBooks)
        for (const Run &r : runs) {
            SCOPED_TRACE(std::string(linked.what) + ", " + r.what);
            makeLinkedCrashedCompany(linked);
            Told told;
            EXPECT_TRUE(r.run(told)) << told.texts().join(u'|').toStdString();
            EXPECT_EQ(booksOf(QStringLiteral("Lodrek1.db")), archived);
            EXPECT_FALSE(QFileInfo::exists(linked.books + QStringLiteral("-journal")));
            EXPECT_EQ(booksOf(linked.books), r.target);
        }
}

// A company file that is a link whose target is gone, the journal of a
// write a crash cut off left where the target was: a restore makes the
// target again beside that journal, which goes first, so the company opens
// to the archive's books; an import puts a file of its own in the link's
// place; a backup and a copy find no file, say so and change nothing.
TEST_F(ArchiveSafety, LinkedCompanyWhoseTargetIsGoneOpensToTheArchivesBooksOrIsLeftAsItIs)
{
    backUpOneRow();
    const std::string archived = "ok, vana 0, muu 1";
    struct Run {
        const char *what;
        std::function<QStringList()> run; // what it told
        QStringList told;
        bool restored; // else nothing changed
    };
    const Run runs[] = {
        {"restore of one",
         [] {
             Told told;
             RestoreTask(told.io()).RestoreOne(QStringLiteral("b.zip"), QStringLiteral("Lodrek1.db"));
             return told.texts();
         },
         {QStringLiteral("Andmebaas varukoopiast taastatud")},
         true},
        {"restore of all",
         [] {
             Told told;
             RestoreTask task(told.io());
             task.ReadCompanyList();
             task.RestoreAll(QStringLiteral("b.zip"));
             return told.texts();
         },
         {QStringLiteral("Andmebaasid varukoopiast taastatud")},
         true},
        {"import",
         [] {
             Told told;
             EXPECT_EQ(ImportFromArchive(QStringLiteral("b.zip"), told.io()), ImportResult::Imported);
             return told.texts();
         },
         {QStringLiteral("Andmebaasid varukoopiast imporditud")},
         true},
        {"backup",
         [] {
             Told told;
             EXPECT_TRUE(WriteBackup(QStringLiteral("c.zip"), backupFileList().files, told.io()));
             QFile::remove(QStringLiteral("c.zip"));
             return told.texts();
         },
         {QStringLiteral("Faili ei õnnestunud avada: Lodrek1.db"),
          QStringLiteral("Varukoopia tehtud, kuid sellest puuduvad failid Lodrek1.db: c.zip")},
         false},
        {"copy",
         [] {
             CompanyListEdit list;
             EXPECT_EQ(list.load(), QString());
             list.addCopy(0);
             return list.save().warnings;
         },
         {companytext::copyFailed(QStringLiteral("Lodrek0002.db"))
          + QStringLiteral("\nFaili Lodrek1.db ei saanud lugeda: faili pole olemas")},
         false},
    };
    for (const LinkedBooks &linked : kLinkedBooks)
        for (const Run &r : runs) {
            SCOPED_TRACE(std::string(linked.what) + ", " + r.what);
            ASSERT_TRUE(writeCompanyList({{QStringLiteral("1"), QStringLiteral("A"), QStringLiteral("Lodrek1.db")}}));
            makeLinkedCrashedCompany(linked);
            ASSERT_TRUE(QFile::remove(linked.books));
            const QString books = QFileInfo(linked.books).path();
            const auto before = snapshot(dir());
            const auto booksBefore = snapshot(path(books));
            EXPECT_EQ(r.run(), r.told);
            if (r.restored) {
                EXPECT_FALSE(QFileInfo::exists(linked.books + QStringLiteral("-journal")));
                EXPECT_EQ(booksOf(QStringLiteral("Lodrek1.db")), archived);
            } else {
                EXPECT_TRUE(QFileInfo(QStringLiteral("Lodrek1.db")).isSymLink());
                EXPECT_EQ(snapshot(dir()), before);
                EXPECT_EQ(snapshot(path(books)), booksBefore);
            }
        }
}

// A backup and a copy ("Koopia") of a company a crash left with a journal
// hold its committed books, whether the company file is a link or not; a
// change that does not settle (another connection's write under way) keeps
// the file out, named, with its journal as it was.
TEST_F(ArchiveSafety, BackupAndCopyOfACompanyWithAJournalHoldItsCommittedBooks)
{
    const std::string old = "ok, vana 3000, muu 0";
    // The books the copy opens to: "" when the copy was refused.
    const auto backUp = [](QStringList &texts) {
        Told told;
        EXPECT_TRUE(WriteBackup(QStringLiteral("b.zip"), backupFileList().files, told.io()));
        texts = told.texts();
        ZipReader zip;
        EXPECT_TRUE(zip.open(QStringLiteral("b.zip")));
        if (zip.entries().size() != 2)
            return std::string();
        EXPECT_EQ(zip.entries().at(1).name, QStringLiteral("Lodrek1.db"));
        EXPECT_EQ(zip.extractToFile(1, QStringLiteral("out.db")), ZipReader::Result::Ok);
        return booksOf(QStringLiteral("out.db"));
    };
    const auto copy = [](QStringList &texts) {
        CompanyListEdit list;
        EXPECT_EQ(list.load(), QString());
        const int row = list.addCopy(0);
        const QString file = list.rows().at(row).file;
        texts = list.save().warnings;
        const std::string books = QFileInfo::exists(file) ? booksOf(file) : std::string();
        QFile::remove(file);
        return books;
    };
    // Another program's write under way: that program uses the books.
    const QString unsettled = booksInUseFailure(QStringLiteral("Lodrek1.db"));
    struct Case {
        const char *what;
        std::function<std::string(QStringList &)> make;
        const LinkedBooks *linked; // null: the company file itself
        QStringList refusal;       // what a change under way is told
    };
    const QStringList backupRefusal{unsettled,
                                    QStringLiteral("Varukoopia tehtud, kuid sellest puuduvad failid Lodrek1.db: b.zip")};
    const QStringList copyRefusal{companytext::copyFailed(QStringLiteral("Lodrek0002.db")) + u'\n' + unsettled};
    const Case cases[] = {
        {"backup", backUp, nullptr, backupRefusal},
        {"backup of a link", backUp, &kLinkedBooks[0], backupRefusal},
        {"backup of a relative link inside a linked folder", backUp, &kLinkedBooks[1], backupRefusal},
        {"copy", copy, nullptr, copyRefusal},
        {"copy of a link", copy, &kLinkedBooks[0], copyRefusal},
        {"copy of a relative link inside a linked folder", copy, &kLinkedBooks[1], copyRefusal},
    };
    const auto clear = [] {
        for (const QString &gone : {QStringLiteral("Lodrek1.db"), QStringLiteral("orig.db"), QStringLiteral("out.db"),
                                    QStringLiteral("b.zip"), QStringLiteral("shared")})
            QFile::remove(gone);
        for (const QString &folder : {QStringLiteral("store"), QStringLiteral("srv")})
            ASSERT_TRUE(QDir(folder).removeRecursively());
        ASSERT_TRUE(writeCompanyList({{QStringLiteral("1"), QStringLiteral("A"), QStringLiteral("Lodrek1.db")}}));
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        clear();
        const QString books = c.linked ? c.linked->books : QStringLiteral("Lodrek1.db");
        if (c.linked)
            makeLinkedCrashedCompany(*c.linked);
        else
            makeCrashedCopy(QStringLiteral("orig.db"), 3000, QStringLiteral("Lodrek1.db"));
        QStringList texts;
        EXPECT_EQ(c.make(texts), old) << texts.join(u'|').toStdString();
        EXPECT_FALSE(QFileInfo::exists(books + QStringLiteral("-journal")));
        EXPECT_EQ(booksOf(QStringLiteral("Lodrek1.db")), old);

        // Another connection's write under way in the company file.
        clear();
        if (c.linked) {
            ASSERT_TRUE(QDir().mkpath(QFileInfo(books).path()));
            c.linked->link();
        }
        whileChangeUnderWay(books, 3000, [&] {
            const QByteArray file = readBytes(books);
            const QByteArray journal = readBytes(books + QStringLiteral("-journal"));
            EXPECT_EQ(c.make(texts), std::string());
            EXPECT_EQ(texts, c.refusal);
            EXPECT_EQ(readBytes(books), file);
            EXPECT_EQ(readBytes(books + QStringLiteral("-journal")), journal);
        });
    }
}

namespace {

// Another program's write under way: that program uses the books.
const QString kSecondUnsettled = booksInUseFailure(QStringLiteral("Lodrek0002.db"));

// What keeps the journal of the second company, Lodrek0002.db, from
// settling: a journal or log SQLite does not open, or another program's
// write under way, which holds the settle's read off past the busy time;
// and what a task that reads (or, the import, replaces) the file says of it.
struct Unsettling {
    const char *what;
    std::function<void(const std::function<void()> &during)> hold;
    std::function<QString(bool replaces)> told;
};

// A side file that is a link is no side file SQLite opens: it is named.
std::function<QString(bool)> sideNamed(const QString &suffix)
{
    return [suffix](bool replaces) {
        const QString side = QStringLiteral("Lodrek0002.db") + suffix;
        return replaces ? fileWriteFailure(side, kNotRegularFile) : fileReadFailure(side, kNotRegularFile);
    };
}

QString unsettledNamed(bool) { return kSecondUnsettled; }

// Lodrek0002.db as a crash left it, its journal moved to store/ and linked
// back as its side file suffix: what would settle the file stays out of
// SQLite's reach.
void withSideLinked(const QString &suffix, const std::function<void()> &during)
{
    const QString file = QStringLiteral("Lodrek0002.db");
    ASSERT_TRUE(QFile::remove(file));
    makeCrashedCopy(QStringLiteral("orig.db"), 3000, file);
    ASSERT_TRUE(QDir().mkpath(QStringLiteral("store")));
    ASSERT_TRUE(QFile::rename(file + QStringLiteral("-journal"), QStringLiteral("store/side")));
    ASSERT_TRUE(QFile::link(QStringLiteral("store/side"), file + suffix));
    during();
}

const Unsettling kUnsettlings[] = {
    {"JournalALink", [](const auto &during) { withSideLinked(QStringLiteral("-journal"), during); },
     sideNamed(QStringLiteral("-journal"))},
    {"LogALink", [](const auto &during) { withSideLinked(QStringLiteral("-wal"), during); }, sideNamed(QStringLiteral("-wal"))},
    // The change in the writer's cache alone: the journal holds nothing yet.
    {"WriteBegunExclusive",
     [](const auto &during) {
         whileChangeUnderWay(
             QStringLiteral("Lodrek0002.db"), 1,
             [&during] {
                 ASSERT_EQ(readBytes(QStringLiteral("Lodrek0002.db-journal")).left(1), QByteArray(1, '\0'));
                 during();
             },
             QStringLiteral("begin exclusive"));
     },
     unsettledNamed},
    // The change partly in the file already, its journal synced.
    {"WriteBegunImmediate",
     [](const auto &during) {
         whileChangeUnderWay(QStringLiteral("Lodrek0002.db"), 3000, during, QStringLiteral("begin immediate"));
     },
     unsettledNamed},
};

// Every task that settles a company's journal before it reads or replaces
// the file: what it tells when the second company's does not settle, and
// which files it still changes.
struct SettlingTask {
    const char *what;
    bool replaces; // checks the files it will replace before it reads them
    std::function<QStringList()> run;
    std::function<QStringList(const QString &unsettled)> told;
    QStringList changes;
};

const SettlingTask kSettlingTasks[] = {
    {"Import",
     true,
     [] {
         Told told;
         EXPECT_EQ(ImportFromArchive(QStringLiteral("b.zip"), told.io()), ImportResult::Unchanged);
         return told.texts();
     },
     [](const QString &unsettled) {
         return QStringList{unsettled, QStringLiteral("Andmebaase ei imporditud, senised andmebaasid jäid alles")};
     },
     {}},
    {"RestoreOfOne",
     false,
     [] {
         Told told;
         EXPECT_TRUE(RestoreTask(told.io()).RestoreOne(QStringLiteral("b.zip"), QStringLiteral("Lodrek0002.db")));
         return told.texts();
     },
     [](const QString &unsettled) { return QStringList{archivetext::restoreFailed() + u'\n' + unsettled}; },
     {}},
    // The first company is restored, and noted whole; the second stays as
    // it was.
    {"RestoreOfAll",
     false,
     [] {
         Told told;
         RestoreTask task(told.io());
         task.ReadCompanyList();
         task.RestoreAll(QStringLiteral("b.zip"));
         return told.texts();
     },
     [](const QString &unsettled) {
         return QStringList{archivetext::restoreFailed(QStringLiteral("Lodrek0002.db")) + u'\n' + unsettled,
                            QStringLiteral("Mõned andmebaasid varukoopiast taastatud")};
     },
     {QStringLiteral("Lodrek0001.db"), kBooksMarkFile}},
    {"Backup",
     false,
     [] {
         Told told;
         EXPECT_TRUE(WriteBackup(QStringLiteral("c.zip"), backupFileList().files, told.io()));
         return told.texts();
     },
     [](const QString &unsettled) {
         return QStringList{unsettled, QStringLiteral("Varukoopia tehtud, kuid sellest puuduvad failid Lodrek0002.db: c.zip")};
     },
     {QStringLiteral("c.zip")}},
    {"Copy",
     false,
     [] {
         CompanyListEdit list;
         EXPECT_EQ(list.load(), QString());
         EXPECT_EQ(list.rows().at(list.addCopy(1)).file, QStringLiteral("Lodrek0003.db"));
         return list.save().warnings;
     },
     [](const QString &unsettled) {
         return QStringList{companytext::copyFailed(QStringLiteral("Lodrek0003.db")) + u'\n' + unsettled};
     },
     {}},
};

// Two companies, b.zip their backup; the first changed after it.
class UnsettledJournal : public InFolder, public ::testing::WithParamInterface<std::tuple<int, int>> {
protected:
    void SetUp() override
    {
        InFolder::SetUp();
        ASSERT_TRUE(writeCompanyList({{QStringLiteral("0001"), QStringLiteral("Üks"), QStringLiteral("Lodrek0001.db")},
                                      {QStringLiteral("0002"), QStringLiteral("Kaks"), QStringLiteral("Lodrek0002.db")}}));
        for (const QString &file : {QStringLiteral("Lodrek0001.db"), QStringLiteral("Lodrek0002.db")}) {
            ASSERT_TRUE(seedBooks(file));
            ASSERT_TRUE(execSql(file, QStringLiteral("create table A (V text)")));
            ASSERT_TRUE(execSql(file, QStringLiteral("insert into A (V) values ('arhiivis')")));
        }
        Told backup;
        ASSERT_TRUE(WriteBackup(QStringLiteral("b.zip"), backupFileList().files, backup.io()));
        ASSERT_TRUE(execSql(QStringLiteral("Lodrek0001.db"), QStringLiteral("insert into A (V) values ('hiljem')")));
    }
};

// Nothing a task must settle is left half done: the company whose journal
// does not settle is named and left as it was, its side files too; an
// import then changes nothing at all, the first company and the list
// included, and the other tasks change only what they would anyway.
TEST_P(UnsettledJournal, IsNamedAndLeftAsItWas)
{
    const auto [taskIndex, unsettlingIndex] = GetParam();
    const SettlingTask &task = kSettlingTasks[taskIndex];
    kUnsettlings[unsettlingIndex].hold([&] {
        auto before = snapshot(dir());
        const auto store = snapshot(path(QStringLiteral("store")));
        EXPECT_EQ(task.run(), task.told(kUnsettlings[unsettlingIndex].told(task.replaces)));
        auto after = snapshot(dir());
        for (const QString &changed : task.changes) {
            before.remove(changed);
            after.remove(changed);
        }
        EXPECT_EQ(after, before);
        EXPECT_EQ(snapshot(path(QStringLiteral("store"))), store);
    });
    if (task.changes.contains(QStringLiteral("Lodrek0001.db"))) {
        EXPECT_EQ(scalarOf(QStringLiteral("Lodrek0001.db"), QStringLiteral("select count(*) from A")).toInt(), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryTask, UnsettledJournal,
                         ::testing::Combine(::testing::Range(0, int(std::size(kSettlingTasks))),
                                            ::testing::Range(0, int(std::size(kUnsettlings)))),
                         [](const ::testing::TestParamInfo<std::tuple<int, int>> &param) {
                             return std::string(kSettlingTasks[std::get<0>(param.param)].what) + "_"
                                 + kUnsettlings[std::get<1>(param.param)].what;
                         });

} // namespace
