#include "companies/backup.h"
#include "companies/companylistedit.h"
#include "companies/importdb.h"
#include "companies/restore.h"
#include "companyfiles.h"
#include "../../fuzz/archive_input.h"

#include <QSqlError>
#include <QtEndian>

// Company files that cannot be lost: archives the program reads back,
// journals left by a crash, archives that would fill the disk.

using namespace companytest;

namespace {

using fuzzinput::Told;

QVariant scalarOf(const QString &file, const QString &sql)
{
    const QString name = QStringLiteral("safety-") + QUuid::createUuid().toString();
    QVariant v;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(sql) && q.next())
                v = q.value(0);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return v;
}

// A database file of rows rows, and beside copy a snapshot of it taken in the
// middle of a transaction that changed every row: copy plus copy-journal is
// what a crash leaves (a hot journal). The original ends rolled back.
void makeCrashedCopy(const QString &file, int rows, const QString &copy)
{
    ASSERT_TRUE(execSql(file, QStringLiteral("create table T (ID integer primary key, V text)")));
    ASSERT_TRUE(execSql(file,
                        QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
                                       "insert into T (V) select 'vana ' || i from n")
                            .arg(rows)));
    const QString name = QStringLiteral("crash-") + QUuid::createUuid().toString();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        // A tiny cache makes SQLite write changed pages into the file before the commit.
        ASSERT_TRUE(q.exec(QStringLiteral("pragma cache_size = 2")));
        ASSERT_TRUE(q.exec(QStringLiteral("begin")));
        ASSERT_TRUE(q.exec(QStringLiteral("update T set V = 'uus ' || ID || ' ' || hex(randomblob(40))")));
        ASSERT_TRUE(QFileInfo::exists(file + QStringLiteral("-journal")));
        ASSERT_TRUE(QFile::copy(file, copy));
        ASSERT_TRUE(QFile::copy(file + QStringLiteral("-journal"), copy + QStringLiteral("-journal")));
        ASSERT_TRUE(q.exec(QStringLiteral("rollback")));
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

class ArchiveSafety : public InFolder {};

} // namespace

TEST_F(ArchiveSafety, ListNamingAFileTwiceBacksUpToAnArchiveRestoreAndImportAccept)
{
    ASSERT_TRUE(writeCompanyList({{QStringLiteral("0001"), QStringLiteral("A"), QStringLiteral("Lodrek0001.db")},
                                  {QStringLiteral("0002"), QStringLiteral("B"), QStringLiteral("Lodrek0001.db")},
                                  {QStringLiteral("0003"), QStringLiteral("C"), kCompanyListFile}}));
    ASSERT_TRUE(writeBytes(QStringLiteral("Lodrek0001.db"), "raamatud"));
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

    ASSERT_TRUE(writeBytes(QStringLiteral("Lodrek0001.db"), "muudetud"));
    Told restore;
    RestoreTask task(restore.io());
    task.ReadCompanyList();
    task.RestoreAll(QStringLiteral("b.zip"));
    EXPECT_EQ(readBytes(QStringLiteral("Lodrek0001.db")), QByteArray("raamatud"));
    // Both rows naming the file are restored; the row naming the list is not
    // restored over the list.
    EXPECT_EQ(
        restore.texts(),
        (QStringList{companytext::unsafeName(kCompanyListFile), QStringLiteral("Mõned andmebaasid varukoopiast taastatud")}));
    EXPECT_TRUE(task.companies().at(0).restored);
    EXPECT_TRUE(task.companies().at(1).restored);

    Told imported;
    EXPECT_EQ(ImportFromArchive(QStringLiteral("b.zip"), imported.io()), ImportResult::Imported);
    EXPECT_EQ(readCompanyList().entries.size(), 3);
}

TEST_F(ArchiveSafety, ArchiveWithTwoEntriesOfOneNameIsReadLastOneWins)
{
    makeArchive(QStringLiteral("twice.zip"),
                {{kCompanyListFile, companyListBytes({{QStringLiteral("1"), QStringLiteral("A"), QStringLiteral("Lodrek1.db")}})},
                 {QStringLiteral("Lodrek1.db"), "esimene"},
                 {QStringLiteral("Lodrek1.db"), "viimane"}});
    ASSERT_TRUE(writeCompanyList({{QStringLiteral("1"), QStringLiteral("A"), QStringLiteral("Lodrek1.db")}}));
    Told restore;
    RestoreTask task(restore.io());
    EXPECT_TRUE(task.RestoreOne(QStringLiteral("twice.zip"), QStringLiteral("Lodrek1.db")));
    EXPECT_EQ(readBytes(QStringLiteral("Lodrek1.db")), QByteArray("viimane"));
    EXPECT_EQ(restore.texts(), QStringList{QStringLiteral("Andmebaas varukoopiast taastatud")});

    ASSERT_TRUE(writeBytes(QStringLiteral("Lodrek1.db"), "muu"));
    Told imported;
    EXPECT_EQ(ImportFromArchive(QStringLiteral("twice.zip"), imported.io()), ImportResult::Imported)
        << imported.texts().join(u'|').toStdString();
    EXPECT_EQ(readBytes(QStringLiteral("Lodrek1.db")), QByteArray("viimane"));
}

TEST_F(ArchiveSafety, BackupThatMissesAListedFileSaysSoInItsClosingMessage)
{
    ASSERT_TRUE(writeCompanyList({{QStringLiteral("1"), QStringLiteral("A"), QStringLiteral("Lodrek1.db")},
                                  {QStringLiteral("2"), QStringLiteral("B"), QStringLiteral("Lodrek2.db")}}));
    ASSERT_TRUE(writeBytes(QStringLiteral("Lodrek1.db"), "raamatud"));
    Told told;
    ASSERT_TRUE(WriteBackup(QStringLiteral("b.zip"), backupFileList().files, told.io()));
    EXPECT_EQ(told.texts(),
              (QStringList{QStringLiteral("Faili ei õnnestunud avadaLodrek2.db"),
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
    ASSERT_TRUE(execSql(QStringLiteral("Lodrek1.db"), QStringLiteral("create table T (ID integer primary key, V text)")));
    ASSERT_TRUE(execSql(QStringLiteral("Lodrek1.db"), QStringLiteral("insert into T (V) values ('arhiivis')")));
    ASSERT_TRUE(writeCompanyList({{QStringLiteral("1"), QStringLiteral("A"), QStringLiteral("Lodrek1.db")}}));
    Told backup;
    ASSERT_TRUE(WriteBackup(QStringLiteral("b.zip"), backupFileList().files, backup.io()));
    QFile::remove(QStringLiteral("Lodrek1.db"));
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
