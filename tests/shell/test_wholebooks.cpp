#include "companies/archiveshared.h"
#include "companies/booksmark.h"
#include "companies/companylistedit.h"
#include "companies/importdb.h"
#include "companies/programform.h"
#include "companies/restore.h"
#include "companies/backup.h"
#include "companies/wholebooks.h"
#include "data/filefacts.h"
#include "data/filekind.h"
#include "data/readfile.h"
#include "data/savefile.h"
#include "data/schema.h"
#include "data/sidefiles.h"
#include "shell/archiveprogress.h"
#include "shell/companyopen.h"
#include "shell/companytasks.h"
#include "test_company_support.h"
#include "wholechecks.h"
#include "support/commitsteps.h"
#include "support/tempcompany.h"
#include "ui/messages.h"
#include "shell/archiveprogress_fortests.h"
#include "companies/wholebooks_fortests.h"

#include <QFileInfo>
#include <QMap>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>
#include <csignal>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Books are replaced only by whole books: a restore ("Kõik", "Praegune") or
// an import puts a company file in place only when it opens as a company
// database and passes SQLite's own check; else the archive is refused
// naming the entry and the reason, and the present books stay byte for byte.

using namespace companytest;

namespace {

// A copy of books taken in the middle of a write that changed every row of
// a large table, without the journal that would take the write back: what
// a backup of a folder after a crash holds when its journal is left out.
// journalMode: SQLite's mode of the journal the write kept ("delete",
// "truncate", "persist").
QByteArray crashedBooks(const QByteArray &books, const QString &journalMode)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("Lodrek0001.db"));
    EXPECT_TRUE(writeBytes(file, books));
    EXPECT_TRUE(execSql(file, QStringLiteral("create table T (ID integer primary key, V text)")));
    EXPECT_TRUE(execSql(file,
                        QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < 3000) "
                                       "insert into T (V) select 'vana ' || i from n")));
    QByteArray copy;
    const QString name = QStringLiteral("crash-") + QUuid::createUuid().toString();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        EXPECT_TRUE(db.open());
        QSqlQuery q(db);
        EXPECT_TRUE(q.exec(QStringLiteral("pragma journal_mode = ") + journalMode));
        // A tiny cache makes SQLite write changed pages into the file before the commit.
        EXPECT_TRUE(q.exec(QStringLiteral("pragma cache_size = 2")));
        EXPECT_TRUE(q.exec(QStringLiteral("begin")));
        EXPECT_TRUE(q.exec(QStringLiteral("update T set V = 'uus ' || ID || ' ' || hex(randomblob(40))")));
        copy = readBytes(file);
        EXPECT_TRUE(q.exec(QStringLiteral("rollback")));
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return copy;
}

// The books of a program that is not this one: an SQLite database of
// another schema.
QByteArray otherProgramsDatabase()
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("other.db"));
    EXPECT_TRUE(execSql(file, QStringLiteral("create table T (ID integer primary key, V text)")));
    EXPECT_TRUE(execSql(file, QStringLiteral("insert into T (V) values ('muu programm')")));
    return readBytes(file);
}

class WholeBooks : public ShellFolder {
protected:
    void SetUp() override
    {
        ShellFolder::SetUp();
        ASSERT_NO_FATAL_FAILURE(listThreeCompanies());
        m_list = readBytes(kCompanyListFile);
        for (int i = 1; i <= 3; ++i)
            m_archived << readBytes(db(i));
        // The books since the backup.
        for (int i = 1; i <= 3; ++i) {
            ASSERT_TRUE(execSql(db(i), QStringLiteral("insert into DEPARTMENT (DEPARTMENTID, NAME) values ('D', 'hiljem')")));
            m_present << readBytes(db(i));
        }
    }

    // The present books as they were, company 1 open.
    void putPresentBack()
    {
        closeCompanyDb();
        companyDbPath().clear();
        ASSERT_TRUE(writeBytes(kCompanyListFile, m_list));
        for (int i = 1; i <= 3; ++i)
            ASSERT_TRUE(writeBytes(db(i), m_present.at(i - 1)));
        ScriptedDialogs quiet;
        ASSERT_TRUE(OpenCompany(db(1), QStringLiteral("Alfa")));
    }

    static QString db(int n) { return listedCompanyFile(n); }

    QByteArray m_list;
    QList<QByteArray> m_archived;
    QList<QByteArray> m_present;
};

} // namespace

// Every kind of entry the company file may be in an archive, through every
// way an archive's books come in: "Kõik", "Praegune" (the open company) and
// the import. Only whole books are put in place; any other is refused,
// naming the entry and why, with the present books as they were and
// nothing left behind.
TEST_F(WholeBooks, OnlyWholeBooksReplaceBooks)
{
    struct Case {
        const char *what;
        QString entry;   // the company file's entry in the archive
        QByteArray data; // its data
        quint32 mode;    // the Unix mode kept for it; 0 for none
        QString reason;  // "" for whole books, which are put in place
    };
    const QString file = db(1);
    const QString damaged = fileErrorReason(kDamagedDatabase);
    const QString notDatabase = fileErrorReason(kNotDatabase);
    QByteArray header = m_archived.at(0);
    header.replace(0, 16, QByteArray(16, 'X'));
    const QList<Case> cases{
        {"a crashed file without its journal (delete)", file, crashedBooks(m_archived.at(0), QStringLiteral("delete")), 0,
         damaged},
        {"a crashed file without its journal (truncate)", file, crashedBooks(m_archived.at(0), QStringLiteral("truncate")), 0,
         damaged},
        {"a crashed file without its journal (persist)", file, crashedBooks(m_archived.at(0), QStringLiteral("persist")), 0,
         damaged},
        {"a text file", file, "Lihtsalt tekst, mitte andmebaas\n", 0, notDatabase},
        {"a file of no bytes", file, QByteArray(), 0, notDatabase},
        {"a header overwritten", file, header, 0, notDatabase},
        {"another program's database", file, otherProgramsDatabase(), 0,
         fileErrorReason(kNotCompanyDatabase) + QStringLiteral(": puudub tabel VERSION")},
        {"a link", file, "../muu/" + file.toUtf8(), S_IFLNK | 0777, fileErrorReason(kNotRegularFile)},
        {"a folder", file + u'/', QByteArray(), 0, fileErrorReason(EISDIR)},
        {"whole books", file, m_archived.at(0), 0, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const bool whole = c.reason.isEmpty();
        const QString refusal = archivetext::notWholeBooks(c.entry, c.reason);
        makeArchive(QStringLiteral("in.zip"),
                    {{kCompanyListFile, m_list}, {c.entry, c.data}, {db(2), m_archived.at(1)}, {db(3), m_archived.at(2)}});
        if (c.mode != 0) {
            ASSERT_TRUE(writeBytes(QStringLiteral("in.zip"), withUnixMode(readBytes(QStringLiteral("in.zip")), 1, c.mode)));
        }

        {
            SCOPED_TRACE("Kõik");
            putPresentBack();
            const auto before = snapshot(dir());
            RestoreTask task(shellTaskIo());
            task.ReadCompanyList();
            ScriptedDialogs dialogs;
            task.RestoreAll(QStringLiteral("in.zip"));
            const QStringList said = whole ? QStringList{QStringLiteral("Andmebaasid varukoopiast taastatud")}
                                           : QStringList{withWriteFailure(archivetext::restoreFailed(c.entry), refusal),
                                                         QStringLiteral("Mõned andmebaasid varukoopiast taastatud")};
            EXPECT_EQ(dialogs.texts(), said);
            EXPECT_EQ(readBytes(file), whole ? m_archived.at(0) : m_present.at(0));
            EXPECT_EQ(readBytes(db(2)), m_archived.at(1));
            EXPECT_EQ(snapshot(dir()).keys(), before.keys());
            EXPECT_TRUE(companyDb().isOpen());
            EXPECT_EQ(companyDbPath(), file);
        }
        {
            SCOPED_TRACE("Praegune");
            putPresentBack();
            const auto before = snapshot(dir());
            RestoreTask task(shellTaskIo());
            ScriptedDialogs dialogs;
            EXPECT_TRUE(task.RestoreOne(QStringLiteral("in.zip"), companyDbPath()));
            const QString headline = c.entry == file ? archivetext::restoreFailed() : archivetext::restoreFailed(c.entry);
            const QStringList said = whole ? QStringList{QStringLiteral("Andmebaas varukoopiast taastatud")}
                                           : QStringList{withWriteFailure(headline, refusal)};
            EXPECT_EQ(dialogs.texts(), said);
            if (whole) {
                EXPECT_EQ(readBytes(file), m_archived.at(0));
            } else {
                EXPECT_EQ(snapshot(dir()), before);
            }
            EXPECT_TRUE(companyDb().isOpen());
            EXPECT_EQ(companyDbPath(), file);
            EXPECT_EQ(OrgData().value(col::NAME).toString(), QStringLiteral("Firma 1"));
        }
        {
            SCOPED_TRACE("import");
            putPresentBack();
            const auto before = snapshot(dir());
            ScriptedDialogs dialogs;
            EXPECT_EQ(ImportFromArchive(QStringLiteral("in.zip"), shellTaskIo()),
                      whole ? ImportResult::Imported : ImportResult::Unchanged);
            const QStringList said = whole
                ? QStringList{QStringLiteral("Andmebaasid varukoopiast imporditud")}
                : QStringList{withWriteFailure(archivetext::restoreFailed(c.entry), refusal),
                              QStringLiteral("Andmebaase ei imporditud, senised andmebaasid jäid alles")};
            EXPECT_EQ(dialogs.texts(), said);
            if (whole) {
                EXPECT_EQ(readBytes(file), m_archived.at(0));
            } else {
                EXPECT_EQ(snapshot(dir()), before);
                EXPECT_TRUE(companyDb().isOpen());
            }
        }
    }
}

// "Kõik" says the books were restored only when the open company opened
// again: after "Andmebaasi ei õnnestunud avada" no done follows.
TEST_F(WholeBooks, RestoreAllSaysNothingDoneWhenTheOpenCompanyDoesNotOpenAgain)
{
    putPresentBack();
    makeArchive(QStringLiteral("in.zip"), {{db(2), m_archived.at(1)}, {db(3), m_archived.at(2)}});
    // The open company's file, not in the archive, no longer opens.
    closeCompanyDb();
    ASSERT_TRUE(writeBytes(db(1), "Lihtsalt tekst, mitte andmebaas\n"));
    RestoreTask task(shellTaskIo());
    task.ReadCompanyList();
    ScriptedDialogs dialogs;
    task.RestoreAll(QStringLiteral("in.zip"));
    EXPECT_EQ(dialogs.texts(),
              (QStringList{withWriteFailure(companyOpenFailedText(), fileReadFailure(db(1), kNotDatabase)),
                           archivetext::notInArchive(db(1))}));
    EXPECT_EQ(readBytes(db(2)), m_archived.at(1));
    EXPECT_FALSE(companyDb().isOpen());
}

namespace {

// Runs statements in order on one private connection to file.
bool execAll(const QString &file, const QStringList &statements)
{
    const QString name = QStringLiteral("shape-") + QUuid::createUuid().toString();
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        ok = db.open();
        QSqlQuery q(db);
        for (const QString &sql : statements)
            ok = ok && q.exec(sql);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

// Every row of every table of file, read from the tables, as text.
QString rowsOf(const QString &file)
{
    const QString name = QStringLiteral("rows-") + QUuid::createUuid().toString();
    QString out;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        EXPECT_TRUE(db.open());
        QSqlQuery tables(db);
        EXPECT_TRUE(tables.exec(QStringLiteral("select name from sqlite_master where type = 'table' order by name")));
        while (tables.next()) {
            const QString table = tables.value(0).toString();
            QSqlQuery rows(db);
            EXPECT_TRUE(rows.exec(QStringLiteral("select * from \"%1\" not indexed order by rowid").arg(table)));
            while (rows.next()) {
                QStringList values;
                for (int i = 0; i < rows.record().count(); ++i)
                    values << rows.value(i).toString();
                out += table + u':' + values.join(u'|') + u'\n';
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return out;
}

// Puts the indexes of the departments of file out of step with their
// table: the row insert adds is in the table and not in them.
void putIndexOutOfStep(const QString &file, const QString &insert)
{
    ASSERT_TRUE(insertPastIndexes(file, QStringLiteral("DEPARTMENT"), insert));
    ASSERT_NE(scalarOf(file, QStringLiteral("pragma integrity_check")).toString(), QStringLiteral("ok"));
    ASSERT_EQ(scalarOf(file, QStringLiteral("pragma quick_check")).toString(), QStringLiteral("ok"));
}

// Adds rows departments to file.
bool growBooks(const QString &file, int rows, const QString &prefix = QStringLiteral("K"))
{
    return execSql(file,
                   QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
                                  "insert into DEPARTMENT (DEPARTMENTID, NAME) select '%2' || i, "
                                  "'osakond ' || i || ' ' || hex(randomblob(20)) from n")
                       .arg(rows)
                       .arg(prefix));
}

// A way an archive's books come back: "Kõik", "Praegune" or the import,
// with what it tells.
struct WayBack {
    const char *name;
    std::function<void()> run;
    QStringList said;
};

// The import of archive, which takes it.
WayBack importOf(const QString &archive)
{
    return {"import",
            [archive] { EXPECT_EQ(ImportFromArchive(archive, shellTaskIo()), ImportResult::Imported); },
            {QStringLiteral("Andmebaasid varukoopiast imporditud")}};
}

// "Kõik" from archive, the present list's companies.
void restoreAllFrom(const QString &archive)
{
    RestoreTask task(shellTaskIo());
    task.ReadCompanyList();
    task.RestoreAll(archive);
}

// The backup's closing word when the company file file was left out of
// archive b.zip.
QString leftOutText(const QString &file)
{
    return QStringLiteral("Varukoopia tehtud, kuid sellest puuduvad failid %1: b.zip").arg(file);
}

class BooksOfEveryShape : public WholeBooks {
protected:
    static QString archive() { return QStringLiteral("b.zip"); }

    // Company 1 closed, its file and side files gone, the other two as
    // archived; the archive kept when keepArchive is set.
    void clearFolder(bool keepArchive = false)
    {
        closeCompanyDb();
        companyDbPath().clear();
        ASSERT_TRUE(writeBytes(kCompanyListFile, m_list));
        for (const QString &f : QDir(dir()).entryList(QDir::Files | QDir::Hidden))
            if (f != kCompanyListFile && (f != archive() || !keepArchive)) {
                ASSERT_TRUE(QFile::remove(f));
            }
        for (int i = 2; i <= 3; ++i)
            ASSERT_TRUE(writeBytes(db(i), m_archived.at(i - 1)));
    }

    // Other books in company 1's place, company 1 open.
    void putOtherBooks()
    {
        clearFolder(true);
        ASSERT_TRUE(writeBytes(db(1), companyBooks(QStringLiteral("muu"))));
        ScriptedDialogs quiet;
        ASSERT_TRUE(OpenCompany(db(1), QStringLiteral("Alfa")));
    }
};

} // namespace

// Books of every shape through the backup and then every way back: what the
// backup says it made comes back through "Kõik", "Praegune" and the import,
// whole and with every row it had; books a restore would not take back
// refuse the backup, naming the company and what is wrong, before anything
// is written.
TEST_F(BooksOfEveryShape, WhatTheBackupMadeComesBack)
{
    struct Case {
        const char *what;
        std::function<void(const QString &file)> shape; // makes company 1's books
        int status = 0;                                 // what the backup says of them
        bool journalInArchive = false;                  // the archive made by hand, with the crash's journal
    };
    const QString tyhi = templateDb();
    const QString naidis = QStringLiteral(LODREK_TEMPLATE_DIR "/naidis.db");
    const auto fromTemplate = [](const QString &templ) {
        return [templ](const QString &file) {
            ASSERT_TRUE(writeBytes(file, readBytes(templ)));
            ASSERT_TRUE(execSql(file, QStringLiteral("insert or replace into ORGANISATION (ID, NAME) values (1, 'Firma 1')")));
            ASSERT_TRUE(growBooks(file, 3));
        };
    };
    const auto withPageSize = [fromTemplate, tyhi](int size) {
        return [=](const QString &file) {
            fromTemplate(tyhi)(file);
            ASSERT_TRUE(execAll(file, {QStringLiteral("pragma page_size = %1").arg(size), QStringLiteral("vacuum")}));
            ASSERT_EQ(scalarOf(file, QStringLiteral("pragma page_size")).toInt(), size);
        };
    };
    const auto crashed = [fromTemplate, tyhi](const QString &file) {
        QTemporaryDir other;
        const QString orig = other.filePath(QStringLiteral("orig.db"));
        fromTemplate(tyhi)(orig);
        makeCrashedCopy(orig, 400, file);
    };
    const QList<Case> cases{
        {"the empty template", fromTemplate(tyhi)},
        {"the sample template", fromTemplate(naidis)},
        {"grown books",
         [=](const QString &file) {
             fromTemplate(tyhi)(file);
             ASSERT_TRUE(growBooks(file, 400, QStringLiteral("G")));
         }},
        {"page size 1024", withPageSize(1024)},
        {"page size 65536", withPageSize(65536)},
        {"free pages",
         [=](const QString &file) {
             fromTemplate(tyhi)(file);
             ASSERT_TRUE(growBooks(file, 400, QStringLiteral("F")));
             ASSERT_TRUE(execSql(file, QStringLiteral("delete from DEPARTMENT where DEPARTMENTID like 'F%'")));
             ASSERT_GT(scalarOf(file, QStringLiteral("pragma freelist_count")).toInt(), 0);
         }},
        {"the log's mode",
         [=](const QString &file) {
             fromTemplate(tyhi)(file);
             ASSERT_TRUE(execSql(file, QStringLiteral("pragma journal_mode = wal")));
             ASSERT_TRUE(growBooks(file, 5, QStringLiteral("W")));
         }},
        {"a crash's journal beside the books", crashed},
        {"a crash's journal in the archive", crashed, 0, true},
        {"an index out of step",
         [=](const QString &file) {
             fromTemplate(tyhi)(file);
             putIndexOutOfStep(file, QStringLiteral("insert into DEPARTMENT (DEPARTMENTID, NAME) values ('P', 'peidus')"));
         },
         kIndexOutOfStep},
        {"an index out of step, a key twice",
         [=](const QString &file) {
             fromTemplate(tyhi)(file);
             putIndexOutOfStep(file, QStringLiteral("insert into DEPARTMENT (DEPARTMENTID, NAME) values ('K1', 'teine')"));
         },
         kDamagedDatabase},
        {"a damaged page",
         [=](const QString &file) {
             TempCompany books(tyhi);
             ASSERT_TRUE(books.exec(QStringLiteral("insert into ORGANISATION (ID, NAME) values (1, 'Firma 1')")));
             ASSERT_TRUE(books.exec(QStringLiteral("create table T (ID integer primary key, V text)")));
             ASSERT_TRUE(books.exec(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n "
                                                   "where i < 300) insert into T (V) select hex(randomblob(40)) from n")));
             ASSERT_TRUE(books.damageTablePage(QStringLiteral("T")));
             ASSERT_TRUE(writeBytes(file, books.bytes()));
         },
         kDamagedDatabase},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(clearFolder());
        ASSERT_NO_FATAL_FAILURE(c.shape(db(1)));
        QString rows;
        if (c.journalInArchive) {
            const QString journal = db(1) + QStringLiteral("-journal");
            ASSERT_NO_FATAL_FAILURE(makeArchive(archive(),
                                                {{kCompanyListFile, m_list},
                                                 {db(1), readBytes(db(1))},
                                                 {journal, readBytes(journal)},
                                                 {db(2), m_archived.at(1)},
                                                 {db(3), m_archived.at(2)}}));
            ASSERT_TRUE(settleJournal(db(1)));
            rows = rowsOf(db(1));
        } else {
            {
                // Books whose indexes alone are out of step are mended as
                // they open: such books are backed up as another company's.
                ScriptedDialogs quiet;
                if (c.status == kIndexOutOfStep) {
                    ASSERT_TRUE(OpenCompany(db(2), QStringLiteral("Beeta")));
                } else {
                    ASSERT_TRUE(OpenCompany(db(1), QStringLiteral("Alfa")));
                }
            }
            const auto before = snapshot(dir());
            ScriptedDialogs dialogs;
            const bool made = WriteBackup(archive(), backupFileList().files, shellTaskIo());
            const QString problem = notWholeBooksText(QStringLiteral("Alfa"), db(1), c.status);
            // Books no restore takes back are left out, named with why
            // (BackupLeavesOut follows such an archive back).
            if (c.status != 0 && c.status != kIndexOutOfStep) {
                EXPECT_TRUE(made);
                EXPECT_EQ(dialogs.texts(), (QStringList{problem, leftOutText(db(1))}));
                closeCompanyDb();
                QStringList names;
                ZipReader zip;
                ASSERT_TRUE(zip.open(archive()));
                for (const ZipReader::Entry &e : zip.entries())
                    names << e.name;
                EXPECT_EQ(names, (QStringList{kCompanyListFile, db(2), db(3)}));
                EXPECT_EQ(snapshot(dir()).keys(), (before.keys() << archive()));
                continue;
            }
            EXPECT_TRUE(made);
            QStringList said{QStringLiteral("Varukoopia tehtud: ") + archive()};
            if (c.status != 0)
                said.prepend(problem);
            EXPECT_EQ(dialogs.texts(), said);
            closeCompanyDb();
            rows = rowsOf(db(1));
        }
        ASSERT_FALSE(rows.isEmpty());
        // Each way back, over other books in company 1's place, company 1 open.
        const QList<WayBack> ways{
            {"Kõik",
             [] {
                 restoreAllFrom(archive());
                 EXPECT_TRUE(companyDb().isOpen());
             },
             {QStringLiteral("Andmebaasid varukoopiast taastatud")}},
            {"Praegune",
             [] {
                 RestoreTask task(shellTaskIo());
                 EXPECT_TRUE(task.RestoreOne(archive(), companyDbPath()));
                 EXPECT_TRUE(companyDb().isOpen());
             },
             {QStringLiteral("Andmebaas varukoopiast taastatud")}},
            importOf(archive()),
        };
        for (const WayBack &way : ways) {
            SCOPED_TRACE(way.name);
            ASSERT_NO_FATAL_FAILURE(putOtherBooks());
            ScriptedDialogs dialogs;
            way.run();
            EXPECT_EQ(dialogs.texts(), way.said);
            closeCompanyDb();
            EXPECT_EQ(scalarOf(db(1), QStringLiteral("pragma integrity_check")).toString(), QStringLiteral("ok"));
            EXPECT_EQ(rowsOf(db(1)), rows);
            EXPECT_EQ(readBytes(db(2)), m_archived.at(1));
        }
    }
}

// A backup takes every company a restore takes back: of three companies,
// one whose books no restore would take or whose file is gone is left out,
// named with why, and the archive's company list names the other two
// alone, so that "Kõik", "Praegune" and the import each take the archive.
TEST_F(BooksOfEveryShape, BackupLeavesOutACompanyNoRestoreTakes)
{
    struct Case {
        const char *what;
        std::function<void(const QString &file)> shape; // makes company 1's file
        QString why;                                    // what the backup says of it
    };
    const QList<Case> cases{
        {"an index out of step, a key twice",
         [](const QString &file) {
             ASSERT_TRUE(writeBytes(file, companyBooks(QStringLiteral("Firma 1"))));
             ASSERT_TRUE(execSql(file, QStringLiteral("insert into DEPARTMENT (DEPARTMENTID, NAME) values ('K', 'esimene')")));
             putIndexOutOfStep(file, QStringLiteral("insert into DEPARTMENT (DEPARTMENTID, NAME) values ('K', 'teine')"));
         },
         notWholeBooksText(QStringLiteral("Alfa"), db(1), kDamagedDatabase)},
        {"no database", [](const QString &file) { ASSERT_TRUE(writeBytes(file, "Lihtsalt tekst, mitte andmebaas\n")); },
         notWholeBooksText(QStringLiteral("Alfa"), db(1), kNotDatabase)},
        {"the file gone", [](const QString &) {}, QStringLiteral("Faili ei õnnestunud avada: ") + db(1)},
    };
    const QByteArray twoListed = companyListBytes(readCompanyList().entries.mid(1));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(clearFolder());
        ASSERT_NO_FATAL_FAILURE(c.shape(db(1)));
        const QByteArray first = QFileInfo::exists(db(1)) ? readBytes(db(1)) : QByteArray();
        {
            ScriptedDialogs quiet;
            ASSERT_TRUE(OpenCompany(db(2), QStringLiteral("Beeta")));
        }
        ScriptedDialogs dialogs;
        EXPECT_TRUE(WriteBackup(archive(), backupFileList().files, shellTaskIo()));
        EXPECT_EQ(dialogs.texts(), (QStringList{c.why, leftOutText(db(1))}));
        EXPECT_EQ(companyDbPath(), db(2));
        {
            ZipReader zip;
            ASSERT_TRUE(zip.open(archive()));
            QStringList names;
            for (const ZipReader::Entry &e : zip.entries())
                names << e.name;
            EXPECT_EQ(names, (QStringList{kCompanyListFile, db(2), db(3)}));
            EXPECT_EQ(entryBytes(zip, 0), twoListed);
        }
        const QList<WayBack> ways{
            {"Kõik",
             [] { restoreAllFrom(archive()); },
             {archivetext::notInArchive(db(1)), QStringLiteral("Mõned andmebaasid varukoopiast taastatud")}},
            {"Praegune",
             [] { EXPECT_TRUE(RestoreTask(shellTaskIo()).RestoreOne(archive(), companyDbPath())); },
             {QStringLiteral("Andmebaas varukoopiast taastatud")}},
            importOf(archive()),
        };
        for (const WayBack &way : ways) {
            SCOPED_TRACE(way.name);
            // The books since the backup, company 2 open.
            closeCompanyDb();
            ASSERT_TRUE(writeBytes(kCompanyListFile, m_list));
            for (int i = 2; i <= 3; ++i)
                ASSERT_TRUE(writeBytes(db(i), m_present.at(i - 1)));
            {
                ScriptedDialogs quiet;
                ASSERT_TRUE(OpenCompany(db(2), QStringLiteral("Beeta")));
            }
            ScriptedDialogs said;
            way.run();
            EXPECT_EQ(said.texts(), way.said);
            const bool imported = QLatin1String(way.name) == QLatin1String("import");
            EXPECT_EQ(companyDb().isOpen(), !imported);
            closeCompanyDb();
            EXPECT_EQ(readBytes(db(2)), m_archived.at(1));
            EXPECT_EQ(readBytes(db(3)),
                      imported || QLatin1String(way.name) == QLatin1String("Kõik") ? m_archived.at(2) : m_present.at(2));
            // The import makes the companies those of the archive; a restore
            // leaves the list and the company left out as they were.
            EXPECT_EQ(readBytes(kCompanyListFile), imported ? twoListed : m_list);
            EXPECT_EQ(QFileInfo::exists(db(1)), !imported && !first.isEmpty());
            if (!imported) {
                EXPECT_EQ(readBytes(db(1)), first);
            }
        }
    }
}

namespace {

// archive (bytes of a ZIP archive without a comment) with a byte in the
// middle of the data of its entry index changed: the entry no longer reads
// whole, though the archive opens.
QByteArray withDamagedData(QByteArray archive, int index)
{
    const auto le16 = [&archive](qsizetype at) { return int(quint8(archive[at]) | (quint8(archive[at + 1]) << 8)); };
    const auto le32 = [&](qsizetype at) { return qsizetype(le16(at)) | (qsizetype(le16(at + 2)) << 16); };
    qsizetype at = le32(archive.size() - 6); // the central directory's offset
    for (int i = 0; i < index; ++i)
        at += 46 + le16(at + 28) + le16(at + 30) + le16(at + 32);
    const qsizetype local = le32(at + 42);
    const qsizetype data = local + 30 + le16(local + 26) + le16(local + 28);
    const qsizetype middle = data + le32(at + 20) / 2;
    archive[middle] = char(archive[middle] ^ 0x5A);
    return archive;
}

} // namespace

// The import brings the companies the archive's list names, checked as
// books, and writes any other file of the archive beside them (a note), or
// in a folder of the name it has in the archive ("märkmed/2025.txt"), each
// part of its name checked as every name is; one that does not come whole,
// whose name is no name the program takes, or whose place is not free, is
// left out with a word, never a reason to refuse the companies.
TEST_F(WholeBooks, ImportTakesTheBooksWithANoteBesideThem)
{
    struct Case {
        const char *what;
        QString note;                // the note's name in the archive
        quint32 mode;                // its Unix mode in the archive; 0 for none
        std::function<void()> place; // what holds a name on its way in the data folder
        QString leftOut;             // why it is left out; "" when it is written
        bool damaged = false;        // its data do not read whole
    };
    const QString note = QStringLiteral("märkmed.txt");
    const QString inFolder = QStringLiteral("märkmed/2025.txt");
    const QByteArray text = "Varukoopia tehtud enne aasta lõpetamist.\n";
    const auto notImported = [](const QString &name, const QString &why) {
        return withWriteFailure(QStringLiteral("Faili %1 varukoopiast ei imporditud").arg(name), why);
    };
    const auto nothing = [] {};
    const QList<Case> cases{
        {"a note", note, 0, nothing, QString()},
        {"a note that is a link", note, S_IFLNK | 0777, nothing, fileReadFailure(note, kNotRegularFile)},
        {"a folder in the note's place", note, 0, [&] { ASSERT_TRUE(QDir(dir()).mkdir(note)); }, fileWriteFailure(note, EISDIR)},
        {"a note that does not read whole", note, 0, nothing, archivetext::restoreFailed(note), true},
        {"a note in a folder", inFolder, 0, nothing, QString()},
        {"a note in a folder that is there", inFolder, 0, [] { ASSERT_TRUE(QDir().mkdir(QStringLiteral("märkmed"))); },
         QString()},
        {"a note in two folders", QStringLiteral("märkmed/2025/jaanuar.txt"), 0, nothing, QString()},
        {"a note in a folder whose place a file holds", inFolder, 0,
         [] { ASSERT_TRUE(writeBytes(QStringLiteral("märkmed"), "fail")); },
         fileWriteFailure(QStringLiteral("märkmed"), ENOTDIR)},
        {"a note in a folder whose place a link holds", inFolder, 0,
         [this] {
             ASSERT_TRUE(QDir(root()).mkdir(QStringLiteral("väljas")));
             ASSERT_TRUE(QFile::link(QDir(root()).filePath(QStringLiteral("väljas")), QStringLiteral("märkmed")));
         },
         fileWriteFailure(QStringLiteral("märkmed"), kNotRegularFile)},
        {"a note in a folder named like a company file", db(2) + QStringLiteral("/märkus.txt"), 0, nothing,
         fileWriteFailure(db(2), EEXIST)},
        {"a note out of the folder", QStringLiteral("../märkus.txt"), 0, nothing,
         archivetext::unsafeEntry(QStringLiteral("../märkus.txt"))},
        {"a note in a folder out of the folder", QStringLiteral("märkmed/../../märkus.txt"), 0, nothing,
         archivetext::unsafeEntry(QStringLiteral("märkmed/../../märkus.txt"))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        makeArchive(QStringLiteral("in.zip"),
                    {{kCompanyListFile, m_list},
                     {db(1), m_archived.at(0)},
                     {c.note, text},
                     {db(2), m_archived.at(1)},
                     {db(3), m_archived.at(2)}});
        if (c.mode != 0) {
            ASSERT_TRUE(writeBytes(QStringLiteral("in.zip"), withUnixMode(readBytes(QStringLiteral("in.zip")), 2, c.mode)));
        }
        if (c.damaged) {
            ASSERT_TRUE(writeBytes(QStringLiteral("in.zip"), withDamagedData(readBytes(QStringLiteral("in.zip")), 2)));
        }
        putPresentBack();
        for (const QString &name : {QStringLiteral("märkmed"), note}) {
            QFile::remove(name);
            QDir(name).removeRecursively();
        }
        QDir(QDir(root()).filePath(QStringLiteral("väljas"))).removeRecursively();
        ASSERT_NO_FATAL_FAILURE(c.place());
        const auto outside = snapshot(root());
        ScriptedDialogs dialogs;
        EXPECT_EQ(ImportFromArchive(QStringLiteral("in.zip"), shellTaskIo()), ImportResult::Imported);
        QStringList said{QStringLiteral("Andmebaasid varukoopiast imporditud")};
        if (!c.leftOut.isEmpty())
            said.prepend(notImported(c.note, c.leftOut));
        EXPECT_EQ(dialogs.texts(), said);
        for (int i = 1; i <= 3; ++i)
            EXPECT_EQ(readBytes(db(i)), m_archived.at(i - 1));
        EXPECT_EQ(readBytes(kCompanyListFile), m_list);
        EXPECT_EQ(snapshot(root()), outside);
        if (c.leftOut.isEmpty())
            EXPECT_EQ(readBytes(c.note), text);
        else
            EXPECT_FALSE(QFileInfo(c.note).isFile());
    }
}

// Books that are not whole open to be worked in, and the user hears once, as
// they open, which company and what is wrong; books whose indexes alone are
// out of step are mended as they open, and the user hears that once; whole
// books open without a word, and a reopen after a backup or a restore says
// nothing again.
TEST_F(WholeBooks, BooksNotWholeAreNamedOnceAsTheyOpen)
{
    struct Case {
        const char *what;
        std::function<void()> shape; // makes company 1's books
        int status;
    };
    const QList<Case> cases{
        {"whole books", [] {}, 0},
        {"an index out of step",
         [] { putIndexOutOfStep(db(1), QStringLiteral("insert into DEPARTMENT (DEPARTMENTID, NAME) values ('P', 'peidus')")); },
         kIndexOutOfStep},
        {"an index out of step, a key twice",
         [] {
             ASSERT_TRUE(execSql(db(1), QStringLiteral("insert into DEPARTMENT (DEPARTMENTID, NAME) values ('K', 'esimene')")));
             putIndexOutOfStep(db(1), QStringLiteral("insert into DEPARTMENT (DEPARTMENTID, NAME) values ('K', 'teine')"));
         },
         kDamagedDatabase},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        closeCompanyDb();
        companyDbPath().clear();
        ASSERT_TRUE(writeBytes(db(1), m_present.at(0)));
        ASSERT_NO_FATAL_FAILURE(c.shape());
        ScriptedDialogs dialogs;
        ASSERT_TRUE(OpenCompany(db(1), QStringLiteral("Alfa")));
        const QStringList said = c.status == 0 ? QStringList()
            : c.status == kIndexOutOfStep      ? QStringList{mendedBooksText(QStringLiteral("Alfa"), db(1))}
                                               : QStringList{notWholeBooksText(QStringLiteral("Alfa"), db(1), c.status)};
        EXPECT_EQ(dialogs.texts(), said);
        EXPECT_EQ(companyDbPath(), db(1));
        EXPECT_TRUE(ReopenCompany(false));
        EXPECT_TRUE(ReopenCompany(true));
        EXPECT_EQ(dialogs.texts(), said);
    }
}

// Large books are checked as they open under a progress window, the
// program answering and the bar moving: the check read to the end finds
// the index out of step, which is mended under a window of its own and
// said, its bar moving evenly with the rebuild and its check; stopped at
// its first step, the books do not open, the user told so: nothing reads
// books for work that no check judged. Books of a few pages are checked
// without a window.
TEST_F(WholeBooks, LargeBooksAreCheckedAsTheyOpenUnderAProgressWindowThatMayStop)
{
    for (const bool large : {false, true}) {
        for (const bool stop : {false, true}) {
            if (stop && !large)
                continue;
            SCOPED_TRACE(large ? (stop ? "large books, stopped" : "large books") : "small books");
            closeCompanyDb();
            companyDbPath().clear();
            ASSERT_TRUE(writeBytes(db(1), m_present.at(0)));
            if (large) {
                ASSERT_TRUE(growBooks(db(1), 40000));
            }
            ASSERT_NO_FATAL_FAILURE(
                putIndexOutOfStep(db(1), QStringLiteral("insert into DEPARTMENT (DEPARTMENTID, NAME) values ('P', 'peidus')")));
            ASSERT_EQ(QFileInfo(db(1)).size() > 2 * 1024 * 1024, large);
            QStringList texts;
            QList<std::pair<qint64, qint64>> steps;   // done, total, of the check
            QList<std::pair<qint64, qint64>> mending; // and of the mend
            archiveprogress::setTestHook([&](const QString &text, qint64 done, qint64 total) {
                texts << text;
                if (text == checkingBooksText(db(1)))
                    steps.append({done, total});
                if (text == mendingBooksText(db(1)))
                    mending.append({done, total});
                return stop;
            });
            ScriptedDialogs dialogs;
            EXPECT_EQ(OpenCompany(db(1), QStringLiteral("Alfa")), !stop);
            texts.removeDuplicates();
            QStringList windows;
            if (large)
                windows << checkingBooksText(db(1));
            if (large && !stop)
                windows << mendingBooksText(db(1));
            EXPECT_EQ(texts, windows);
            // The bar moves as the check goes on, short of its end until it ends.
            for (qsizetype i = 0; i < steps.size(); ++i) {
                EXPECT_GT(steps[i].second, 0);
                EXPECT_LT(steps[i].first, steps[i].second);
                if (i > 0) {
                    EXPECT_GE(steps[i].first, steps[i - 1].first);
                }
            }
            if (large && !stop) {
                ASSERT_GT(steps.size(), 2);
                EXPECT_GT(steps.back().first, steps.front().first);
            }
            // The mend's bar moves with its work, never back, and comes near
            // its end only near the end of its steps.
            if (large && !stop) {
                ASSERT_GT(mending.size(), 4);
                qsizetype nearEnd = mending.size();
                for (qsizetype i = 0; i < mending.size(); ++i) {
                    EXPECT_LT(mending[i].first, mending[i].second);
                    if (i > 0) {
                        EXPECT_GE(mending[i].first, mending[i - 1].first);
                        EXPECT_EQ(mending[i].second, mending[i - 1].second);
                    }
                    if (nearEnd == mending.size() && mending[i].first * 10 >= mending[i].second * 9)
                        nearEnd = i;
                }
                EXPECT_GE(nearEnd * 4, mending.size() * 3) << nearEnd << " of " << mending.size();
            }
            EXPECT_EQ(dialogs.texts(),
                      QStringList{stop ? checkStoppedText(db(1)) : mendedBooksText(QStringLiteral("Alfa"), db(1))});
            EXPECT_EQ(companyDbPath(), stop ? QString() : db(1));
        }
    }
}

// A copy ("Koopia") and a new company from a template ("Lisa") take books by
// the rule the restore does: books whose indexes alone are out of step come
// over mended in the copy, the source as it was; books no rebuild makes
// whole are refused, naming the source and why, and no file is made.
TEST_F(WholeBooks, CopyAndNewCompanyTakeBooksAsTheRestoreDoes)
{
    struct Case {
        const char *what;
        const char *insert; // the row written while the index was out of step
        int status;         // 0: the copy is made
    };
    const QList<Case> cases{
        {"an index out of step", "insert into DEPARTMENT (DEPARTMENTID, NAME) values ('P', 'peidus')", 0},
        {"an index out of step, a key twice", "insert into DEPARTMENT (DEPARTMENTID, NAME) values ('D', 'teine')",
         kDamagedDatabase},
    };
    QTemporaryDir templates;
    const QString templ = templates.filePath(QStringLiteral("mall.db"));
    for (const bool fromTemplate : {false, true}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(c.what);
            SCOPED_TRACE(fromTemplate ? "Lisa" : "Koopia");
            closeCompanyDb();
            companyDbPath().clear();
            ASSERT_TRUE(writeBytes(kCompanyListFile, m_list));
            const QString source = fromTemplate ? templ : db(1);
            ASSERT_TRUE(writeBytes(source, m_present.at(0)));
            ASSERT_NO_FATAL_FAILURE(putIndexOutOfStep(source, QString::fromLatin1(c.insert)));
            const QByteArray before = readBytes(source);
            const QString rows = rowsOf(source);
            CompanyListEdit list;
            list.load();
            const int row = fromTemplate ? list.addRow(templ) : list.addCopy(0);
            list.setName(row, QStringLiteral("Delta"));
            const QString file = list.rows().at(row).file;
            const QStringList warnings = list.save().warnings;
            EXPECT_EQ(readBytes(source), before);
            if (c.status == 0) {
                EXPECT_EQ(warnings, QStringList());
                EXPECT_EQ(scalarOf(file, QStringLiteral("pragma integrity_check")).toString(), QStringLiteral("ok"));
                EXPECT_EQ(rowsOf(file), rows);
            } else {
                EXPECT_EQ(warnings,
                          QStringList{withWriteFailure(companytext::copyFailed(file), fileReadFailure(source, c.status))});
                EXPECT_FALSE(QFileInfo::exists(file));
            }
            QFile::remove(file);
        }
    }
}

namespace {

// Every way books come in through the program's own copy, where books whose
// indexes alone are out of step are mended: a copy ("Koopia"), a new
// company from a template ("Lisa"), "Kõik", "Praegune" and the import, each
// with such books as its source: company 1's, the template's, or company
// 1's in the archive m.zip.
class MendingWays : public WholeBooks {
protected:
    struct Way {
        const char *name;
        bool copy; // a copy adds a company; a restore or an import replaces books
        // Runs the task: what it told, in order.
        std::function<QStringList(const QString &templ)> run;
        // What it tells when the rebuild finds no room, room the disk's word.
        std::function<QStringList(const QString &room)> shortOfRoom;
    };

    static QString archive() { return QStringLiteral("m.zip"); }
    QString templ() const { return m_templates.filePath(QStringLiteral("mall.db")); }

    // The folder as each way starts: the list, company 1 open, its books, the
    // template's and those of company 1 in the archive out of step, their
    // index without many rows of their table, so that its rebuild takes
    // more pages than the books had.
    void layOut()
    {
        closeCompanyDb();
        companyDbPath().clear();
        for (const QFileInfo &f : QDir(dir()).entryInfoList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot))
            ASSERT_TRUE(f.isDir() ? QDir(f.filePath()).removeRecursively() : QFile::remove(f.filePath()));
        ASSERT_TRUE(writeBytes(kCompanyListFile, m_list));
        ASSERT_TRUE(writeBytes(db(1), m_present.at(0)));
        for (int i = 2; i <= 3; ++i)
            ASSERT_TRUE(writeBytes(db(i), m_present.at(i - 1)));
        // Put out of step while the company is open, by a write past SQLite
        // (a tool that writes the file's bytes), which no lock keeps off: an
        // opening would mend them.
        const QString past = QStringLiteral("past.db");
        ASSERT_TRUE(writeBytes(past, m_present.at(0)));
        ASSERT_NO_FATAL_FAILURE(putIndexOutOfStep(
            past,
            QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < 3000) "
                           "insert into DEPARTMENT (DEPARTMENTID, NAME) select 'H' || i, 'peidus ' || i from n")));
        ASSERT_NO_FATAL_FAILURE(layOutBooksOf(past));
    }

    // The books of file past (removed) as company 1's, written over its
    // file once it is open, as the template's and as company 1's in the
    // archive.
    void layOutBooksOf(const QString &past)
    {
        const QByteArray books = readBytes(past);
        ASSERT_TRUE(QFile::remove(past));
        {
            ScriptedDialogs quiet;
            ASSERT_TRUE(OpenCompany(db(1), QStringLiteral("Alfa")));
        }
        {
            QFile f(db(1));
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            ASSERT_EQ(f.write(books), books.size());
        }
        QFile::remove(templ());
        ASSERT_TRUE(writeBytes(templ(), books));
        makeArchive(archive(),
                    {{kCompanyListFile, m_list}, {db(1), books}, {db(2), m_archived.at(1)}, {db(3), m_archived.at(2)}});
    }

    // A new company "Delta", a copy of company 1's books or of source.
    static QStringList addCompany(const QString &source)
    {
        CompanyListEdit list;
        list.load();
        const int row = source.isEmpty() ? list.addCopy(0) : list.addRow(source);
        list.setName(row, QStringLiteral("Delta"));
        ScriptedDialogs dialogs;
        return dialogs.texts() + list.save(shellTaskIo()).warnings;
    }

    static QList<Way> ways()
    {
        const auto told = [](const std::function<void()> &task) {
            ScriptedDialogs dialogs;
            task();
            return dialogs.texts();
        };
        const auto copyShort = [](const QString &room) {
            return QStringList{withWriteFailure(companytext::copyFailed(listedCompanyFile(4)), room)};
        };
        return {
            {"Koopia", true, [](const QString &) { return addCompany(QString()); }, copyShort},
            {"Lisa", true, [](const QString &templ) { return addCompany(templ); }, copyShort},
            {"Kõik", false, [told](const QString &) { return told([] { restoreAllFrom(archive()); }); },
             [](const QString &room) {
                 return QStringList{withWriteFailure(archivetext::restoreFailed(db(1)), room),
                                    QStringLiteral("Mõned andmebaasid varukoopiast taastatud")};
             }},
            {"Praegune", false,
             [told](const QString &) {
                 return told([] { EXPECT_TRUE(RestoreTask(shellTaskIo()).RestoreOne(archive(), companyDbPath())); });
             },
             [](const QString &room) { return QStringList{withWriteFailure(archivetext::restoreFailed(), room)}; }},
            {"import", false, [told](const QString &) { return told([] { ImportFromArchive(archive(), shellTaskIo()); }); },
             [](const QString &room) {
                 return QStringList{withWriteFailure(archivetext::restoreFailed(db(1)), room),
                                    QStringLiteral("Andmebaase ei imporditud, senised andmebaasid jäid alles")};
             }},
        };
    }

    void TearDown() override
    {
        setRebuildHook({});
        WholeBooks::TearDown();
    }

    QTemporaryDir m_templates;
};

// Runs task in a child process that is killed (SIGKILL) at its moment-th
// step: a file's write with all its bytes written, a step of putting a
// file in its place, or of a rebuild of indexes. True when the child ended on its own before that.
// The child is the program: the open company's books are let go before
// the fork and held again by the child, as SQLite's lock is the process's
// that took it.
bool endsBeforeMoment(int moment, const std::function<void()> &task)
{
    const QString open = companyDb().isOpen() ? companyDbPath() : QString();
    if (!open.isEmpty())
        closeCompanyDb();
    const pid_t child = ::fork();
    if (child < 0)
        return true;
    if (child == 0) {
        if (!open.isEmpty() && !openCompanyDb(open))
            ::_exit(3);
        int seen = 0;
        const auto step = [&seen, moment] {
            if (++seen == moment)
                ::kill(::getpid(), SIGKILL);
        };
        // A write's progress, once all its bytes are written; a check's (no
        // bytes) reads and writes nothing.
        archiveprogress::setTestHook([step](const QString &, qint64 done, qint64 total) {
            if (done > 0 && done == total)
                step();
            return false;
        });
        CommitSteps steps;
        steps.onStep = [step](CommitSteps::Step, const QString &) { step(); };
        setRebuildHook([step](RebuildStep, const QString &, sqlite3 *) { step(); });
        task();
        ::_exit(0);
    }
    int status = 0;
    const bool ended = ::waitpid(child, &status, 0) == child && WIFEXITED(status);
    EXPECT_FALSE(ended && WEXITSTATUS(status) == 3) << "the child did not hold the open books";
    return ended;
}

// file, kept with a log (WAL), as a crash leaves it: the writes made by
// writes, committed, are in its log ("-wal") and not yet in the file, which
// holds what it held before them.
void leaveInLog(const QString &file, const std::function<void()> &writes)
{
    ASSERT_TRUE(execSql(file, QStringLiteral("pragma journal_mode = wal")));
    const QString log = file + QStringLiteral("-wal");
    QByteArray books, logged;
    const QString name = QStringLiteral("holder-") + QUuid::createUuid().toString();
    {
        // Open while the writes are made, so that none of their connections
        // is the last to close, which would write the log into the file.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("pragma wal_autocheckpoint = 0")));
        ASSERT_TRUE(q.exec(QStringLiteral("select count(*) from sqlite_master")));
        q.finish();
        writes();
        books = readBytes(file);
        logged = readBytes(log);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    ASSERT_GT(logged.size(), 32);
    ASSERT_TRUE(writeBytes(file, books));
    ASSERT_TRUE(writeBytes(log, logged));
    QFile::remove(file + QStringLiteral("-shm"));
}

// A checkpoint of file's log cut short: every other page the log holds
// written into the file, the log left as it was.
void cutCheckpoint(const QString &file)
{
    const QByteArray log = readBytes(file + QStringLiteral("-wal"));
    QByteArray books = readBytes(file);
    const auto be32 = [&log](qsizetype at) {
        return (quint32(quint8(log[at])) << 24) | (quint32(quint8(log[at + 1])) << 16) | (quint32(quint8(log[at + 2])) << 8)
            | quint32(quint8(log[at + 3]));
    };
    const qsizetype pageSize = be32(8);
    ASSERT_GT(pageSize, 0);
    QMap<quint32, QByteArray> pages; // the last of each page in the log
    for (qsizetype at = 32; at + 24 + pageSize <= log.size(); at += 24 + pageSize)
        pages.insert(be32(at), log.mid(at + 24, pageSize));
    bool take = false;
    for (auto it = pages.cbegin(); it != pages.cend(); ++it) {
        take = !take;
        const qsizetype offset = qsizetype(it.key() - 1) * pageSize;
        if (!take || it.key() == 1)
            continue;
        if (books.size() < offset + pageSize)
            books.resize(offset + pageSize, '\0');
        books.replace(offset, pageSize, it.value());
    }
    ASSERT_TRUE(writeBytes(file, books));
}

} // namespace

// A rebuild of indexes in the program's own copy that finds the disk full
// says so, naming the folder of books, for every way books are mended in:
// the books and the archive are not blamed, and nothing changes.
TEST_F(MendingWays, RebuildOnAFullDiskNamesTheDisk)
{
    const QString room = folderWriteFailure(QDir::toNativeSeparators(QDir::currentPath()), ENOSPC);
    for (const Way &way : ways()) {
        SCOPED_TRACE(way.name);
        ASSERT_NO_FATAL_FAILURE(layOut());
        const auto before = snapshot(dir());
        // The disk fills as the rebuild grows the copy.
        setRebuildHook([](RebuildStep step, const QString &, sqlite3 *db) {
            if (step == RebuildStep::Begun) {
                ASSERT_EQ(sqlite3_exec(db, "pragma max_page_count = 1", nullptr, nullptr, nullptr), SQLITE_OK);
            }
        });
        EXPECT_EQ(way.run(templ()), way.shortOfRoom(room));
        setRebuildHook({});
        closeCompanyDb();
        // "Kõik" brings the other companies' books whole, and notes them so.
        QStringList after = snapshot(dir()).keys();
        after.removeAll(kBooksMarkFile);
        EXPECT_EQ(after, before.keys());
        EXPECT_EQ(readBytes(db(1)), before.value(db(1)));
        EXPECT_EQ(readBytes(kCompanyListFile), m_list);
    }
}

// Every way books whose indexes alone are out of step come in reads them
// through twice, at about a minute a gigabyte: once as they are found, once
// mended; whole books brought with them ("Kõik" and the import take the
// archive's three companies) once. A copy is not read through again between
// the check of its source and its rebuild.
TEST_F(MendingWays, BooksAreCheckedWholeOnceAsFoundAndOnceMended)
{
    const QMap<QString, int> checks{
        {QStringLiteral("Koopia"), 2},   {QStringLiteral("Lisa"), 2},       {QStringLiteral("Kõik"), 2 + 2},
        {QStringLiteral("Praegune"), 2}, {QStringLiteral("import"), 2 + 2},
    };
    for (const Way &way : ways()) {
        SCOPED_TRACE(way.name);
        ASSERT_NO_FATAL_FAILURE(layOut());
        const WholeCheckCount count;
        way.run(templ());
        EXPECT_EQ(wholeChecks(), checks.value(QString::fromUtf8(way.name), -1));
    }
}

// Books a way in checked whole as it made them are noted as the program
// leaves them: their first opening does not read them through again, nor
// that of books a restore of the open company reopened. The source of a
// copy is held until it is copied: another program's write is refused
// meanwhile, and the copy is of the books checked.
TEST_F(MendingWays, BooksMadeWholeOpenWithoutASecondCheck)
{
    const QMap<QString, QStringList> made{
        {QStringLiteral("Koopia"), {listedCompanyFile(4)}}, {QStringLiteral("Lisa"), {listedCompanyFile(4)}},
        {QStringLiteral("Kõik"), {db(1), db(2), db(3)}},    {QStringLiteral("Praegune"), {db(1)}},
        {QStringLiteral("import"), {db(1), db(2), db(3)}},
    };
    struct Case {
        const char *what;
        bool wholeSources;       // the open company's books and the template whole, not mended
        bool writtenWhileCopied; // another program tries to write the source as it is copied
    };
    const QList<Case> cases{
        {"books mended as they came", false, false},
        {"whole books", true, false},
        {"another program's write refused as the source was copied", true, true},
    };
    for (const Case &c : cases) {
        for (const Way &way : ways()) {
            if (c.wholeSources && !way.copy)
                continue; // the archive's books come as they are
            SCOPED_TRACE(std::string(c.what) + ", " + way.name);
            ASSERT_NO_FATAL_FAILURE(layOut());
            if (c.wholeSources) {
                closeCompanyDb();
                companyDbPath().clear();
                ASSERT_TRUE(writeBytes(db(1), m_present.at(0)));
                ASSERT_TRUE(QFile::remove(templ()));
                ASSERT_TRUE(writeBytes(templ(), m_present.at(0)));
                ScriptedDialogs quiet;
                ASSERT_TRUE(OpenCompany(db(1), QStringLiteral("Alfa")));
            }
            bool written = false;
            const QString source = QString::fromUtf8(way.name) == QStringLiteral("Lisa") ? templ() : db(1);
            archiveprogress::setTestHook([&](const QString &, qint64 done, qint64 total) {
                // Once every byte of the copy is read and written.
                if (c.writtenWhileCopied && !written && done > 0 && done == total) {
                    written = true;
                    // The source is held until the copy is made.
                    sqlite3 *other = nullptr;
                    EXPECT_EQ(sqlite3_open_v2(QFile::encodeName(source).constData(), &other, SQLITE_OPEN_READWRITE, nullptr),
                              SQLITE_OK);
                    EXPECT_EQ(sqlite3_exec(other, "insert into DEPARTMENT (DEPARTMENTID, NAME) values ('M', 'muu')", nullptr,
                                           nullptr, nullptr),
                              SQLITE_BUSY);
                    sqlite3_close(other);
                }
                return false;
            });
            way.run(templ());
            archiveprogress::setTestHook({});
            EXPECT_EQ(written, c.writtenWhileCopied);
            const QStringList files = made.value(QString::fromUtf8(way.name));
            ASSERT_FALSE(files.isEmpty());
            for (const QString &file : files) {
                SCOPED_TRACE(file.toStdString());
                const WholeCheckCount count;
                ScriptedDialogs dialogs;
                // The company open before is closed as another opens.
                ASSERT_TRUE(OpenCompany(file, QStringLiteral("Delta")));
                EXPECT_EQ(wholeChecks(), 0);
                EXPECT_EQ(dialogs.texts(), QStringList());
            }
        }
    }
}

// One test a way: each way's moments are many forced stops of a child
// process, and together they take longer than one test may.
class MendingWaysStopped : public MendingWays, public testing::WithParamInterface<int> {
public:
    static int wayCount() { return int(ways().size()); }
    static std::string wayName(const testing::TestParamInfo<int> &info)
    {
        // Test names take ASCII letters and digits only.
        std::string name;
        for (const QChar c : QString::fromUtf8(ways().at(info.param).name).normalized(QString::NormalizationForm_D))
            if (c.isLetterOrNumber() && c.unicode() < 0x80)
                name += char(c.unicode());
        return name;
    }
};

// A copy, a new company, a restore and an import stopped by force at any
// step (the copy's write, its commit, its rebuild, the list's write) leave
// the books and the company list as they were or whole; what is left of
// the task goes at the next start.
TEST_P(MendingWaysStopped, TaskStoppedByForceLeavesBooksWholeAndNothingAfterTheNextStart)
{
    {
        const Way way = ways().at(GetParam());
        SCOPED_TRACE(way.name);
        bool ended = false;
        for (int moment = 1; !ended; ++moment) {
            SCOPED_TRACE(moment);
            ASSERT_LT(moment, 500);
            ASSERT_NO_FATAL_FAILURE(layOut());
            const auto before = snapshot(dir());
            const QList<CompanyEntry> listed = readCompanyList().entries;
            ended = endsBeforeMoment(moment, [&] { way.run(templ()); });
            closeCompanyDb();
            companyDbPath().clear();
            // The next start.
            removeCutOffLeftovers();
            const CompanyListRead list = readCompanyList();
            ASSERT_TRUE(list.ok());
            const bool added = list.entries.size() == listed.size() + 1;
            // Between its two lists the import names the archive's books by
            // the places it put them in, which no present list named.
            const auto companies = [](const QList<CompanyEntry> &entries) {
                QStringList out;
                for (const CompanyEntry &e : entries)
                    out << e.id + u' ' + e.name;
                return out;
            };
            const bool placed =
                QLatin1String(way.name) == QLatin1String("import") && companies(list.entries) == companies(listed);
            EXPECT_TRUE(list.entries == listed || placed || (way.copy && added && list.entries.mid(0, 3) == listed));
            if (ended) {
                EXPECT_TRUE(!way.copy || added);
            }
            for (const CompanyEntry &e : list.entries)
                EXPECT_TRUE(QFileInfo::exists(e.file)) << e.file.toStdString();
            // Every file is as it was, or whole books; nothing else is left.
            const auto after = snapshot(dir());
            for (auto it = after.cbegin(); it != after.cend(); ++it) {
                SCOPED_TRACE(it.key().toStdString());
                if (before.value(it.key()) == it.value())
                    continue;
                EXPECT_FALSE(it.key().startsWith(u'.'));
                EXPECT_FALSE(it.key().contains(u'-'));
                // The notes of books left whole are the program's own.
                if (it.key() != kCompanyListFile && it.key() != kBooksMarkFile) {
                    EXPECT_EQ(booksStatus(it.key()), 0);
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EachWay, MendingWaysStopped, testing::Range(0, MendingWaysStopped::wayCount()),
                         MendingWaysStopped::wayName);

namespace {

// Every way books come in, with books another tool wrote: their codes
// decomposed (a base letter and its mark), or one code of the chart in both
// spellings as two rows.
class CodeSpellingWays : public MendingWays {
protected:
    // The departments' codes and names, and the chart's, of books whose
    // every code is stored decomposed.
    static QStringList decomposedRows()
    {
        return {
            QStringLiteral("insert into DEPARTMENT (DEPARTMENTID, NAME) values ('O\u0303ue', 'O\u0303ueala')"),
            QStringLiteral(
                "insert into ACCOUNTS (ACCOUNT, NAME, DC, ROWTYPE) values ('Ko\u03031', 'Ko\u0303rvaltulu', 'C', 'A')"),
            QStringLiteral("insert into ENTRIES (DOCID, ACCOUNT, DSUM, DEPARTMENTID) values (99, 'Ko\u03031', 5, 'O\u0303ue')")};
    }
    static QStringList clashRows()
    {
        return decomposedRows() << QStringLiteral(
                   "insert into ACCOUNTS (ACCOUNT, NAME, DC, ROWTYPE) values ('Kõ1', 'Teine', 'C', 'A')");
    }

    // The folder as each way starts: company 1 open, its books, the
    // template's and those of company 1 in the archive holding rows.
    void layOut(const QStringList &rows)
    {
        closeCompanyDb();
        companyDbPath().clear();
        for (const QFileInfo &f : QDir(dir()).entryInfoList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot))
            ASSERT_TRUE(f.isDir() ? QDir(f.filePath()).removeRecursively() : QFile::remove(f.filePath()));
        ASSERT_TRUE(writeBytes(kCompanyListFile, m_list));
        for (int i = 1; i <= 3; ++i)
            ASSERT_TRUE(writeBytes(db(i), m_present.at(i - 1)));
        // Written while the company is open by a tool that writes the
        // file's bytes, which no lock keeps off (another program's write
        // through SQLite is refused while the program holds the books).
        const QString past = QStringLiteral("past.db");
        ASSERT_TRUE(writeBytes(past, m_present.at(0)));
        ASSERT_TRUE(execAll(past, rows));
        ASSERT_NO_FATAL_FAILURE(layOutBooksOf(past));
    }
};

} // namespace

// Books from elsewhere come in by every way with every code in the
// program's spelling, their names as stored, said once naming the company;
// the first opening of books another program wrote so brings them to it
// too, said once naming the company, and they are then known whole.
TEST_F(CodeSpellingWays, BooksFromElsewhereComeInWithTheirCodesInOneSpelling)
{
    const QString decomposedCodes =
        QStringLiteral("select (select count(*) from ACCOUNTS where ACCOUNT = 'Ko\u03031') + "
                       "(select count(*) from ENTRIES where ACCOUNT = 'Ko\u03031' or DEPARTMENTID = "
                       "'O\u0303ue') + (select count(*) from DEPARTMENT where DEPARTMENTID = 'O\u0303ue')");
    const QString composedCodes = QStringLiteral("select (select count(*) from ACCOUNTS where ACCOUNT = 'Kõ1') + (select "
                                                 "count(*) from ENTRIES where ACCOUNT = 'Kõ1' and DEPARTMENTID = 'Õue') + "
                                                 "(select count(*) from DEPARTMENT where DEPARTMENTID = 'Õue')");
    const QString names = QStringLiteral("select count(*) from DEPARTMENT where NAME = 'O\u0303ueala'");
    for (const Way &way : ways()) {
        SCOPED_TRACE(way.name);
        ASSERT_NO_FATAL_FAILURE(layOut(decomposedRows()));
        const QStringList told = way.run(templ());
        for (const QString &text : told)
            EXPECT_FALSE(text.contains(QStringLiteral("ei saanud"))) << text.toStdString();
        // Read by itself: the company a restore opened again is held by the
        // program.
        const QString made = way.copy ? listedCompanyFile(4) : db(1);
        // Said once, naming the company whose books they are now, by every
        // way: the restore's reopening of the company says nothing more.
        const QString said = codesRewrittenText(way.copy ? QStringLiteral("Delta") : QStringLiteral("Alfa"), made);
        const QString codes = QStringLiteral("koodid olid kirjutatud teise programmi kujul");
        EXPECT_EQ(std::count_if(told.cbegin(), told.cend(), [&](const QString &t) { return t.count(codes) > 0; }), 1)
            << told.join(u'\n').toStdString();
        EXPECT_TRUE(std::any_of(told.cbegin(), told.cend(), [&](const QString &t) {
            return t.count(codes) == 1 && t.contains(said);
        })) << told.join(u'\n').toStdString();
        EXPECT_EQ(scalarAlone(made, decomposedCodes).toInt(), 0);
        EXPECT_EQ(scalarAlone(made, composedCodes).toInt(), 3);
        EXPECT_EQ(scalarAlone(made, names).toInt(), 1);
        EXPECT_EQ(scalarAlone(made, QStringLiteral("pragma integrity_check")).toString(), QStringLiteral("ok"));
    }
    // The opening of books another program wrote.
    ASSERT_NO_FATAL_FAILURE(layOut(decomposedRows()));
    closeCompanyDb();
    companyDbPath().clear();
    {
        ScriptedDialogs dialogs;
        ASSERT_TRUE(OpenCompany(db(1), QStringLiteral("Alfa")));
        EXPECT_EQ(dialogs.texts(), QStringList{codesRewrittenText(QStringLiteral("Alfa"), db(1))});
    }
    EXPECT_EQ(scalarAlone(db(1), decomposedCodes).toInt(), 0);
    EXPECT_EQ(scalarAlone(db(1), composedCodes).toInt(), 3);
    EXPECT_EQ(scalarAlone(db(1), names).toInt(), 1);
    // Known whole: noted as left whole as they close, and opened again
    // without a word.
    LeaveCompany();
    EXPECT_TRUE(booksAsLeft(db(1)));
    {
        ScriptedDialogs dialogs;
        const WholeCheckCount count;
        ASSERT_TRUE(OpenCompany(db(1), QStringLiteral("Alfa")));
        EXPECT_EQ(dialogs.texts(), QStringList());
        EXPECT_EQ(wholeChecks(), 0);
    }
}

// Books holding one code of a list in both spellings, as two rows, are
// refused by every way in and by their opening, naming the list and the
// code: the books where they go, and those they came from, as they were.
TEST_F(CodeSpellingWays, BooksHoldingACodeInBothSpellingsAreRefusedByEveryWayIn)
{
    const CodeClash clash{QStringLiteral("Kontoplaan"), QStringLiteral("Kõ1")};
    for (const Way &way : ways()) {
        SCOPED_TRACE(way.name);
        ASSERT_NO_FATAL_FAILURE(layOut(clashRows()));
        const QByteArray source = readBytes(way.copy && QString::fromUtf8(way.name) == QStringLiteral("Lisa") ? templ() : db(1));
        const QByteArray present = m_present.at(0);
        const QStringList told = way.run(templ());
        const QString naming = QStringLiteral("loendis Kontoplaan on kood Kõ1 kahel real");
        EXPECT_TRUE(std::any_of(told.cbegin(), told.cend(), [&](const QString &t) { return t.contains(naming); }))
            << told.join(u'\n').toStdString();
        if (way.copy) {
            EXPECT_FALSE(QFileInfo::exists(listedCompanyFile(4)));
            EXPECT_EQ(readBytes(QString::fromUtf8(way.name) == QStringLiteral("Lisa") ? templ() : db(1)), source);
        } else {
            // The books of company 1 as another program left them.
            EXPECT_EQ(readBytes(db(1)), source);
        }
        (void)present;
    }
    // The opening.
    ASSERT_NO_FATAL_FAILURE(layOut(clashRows()));
    closeCompanyDb();
    companyDbPath().clear();
    const QByteArray before = readBytes(db(1));
    {
        ScriptedDialogs dialogs;
        EXPECT_FALSE(OpenCompany(db(1), QStringLiteral("Alfa")));
        EXPECT_EQ(dialogs.texts(),
                  QStringList{withWriteFailure(companyOpenFailedText(), codeClashText(QStringLiteral("Alfa"), db(1), clash))});
    }
    EXPECT_EQ(readBytes(db(1)), before);
    EXPECT_TRUE(companyDbPath().isEmpty());
}

// Books kept with a log are judged as SQLite reads them, with what the log
// holds committed: books whose committed pages are still in the log (a
// crash, a checkpoint cut short) open without a word, with every row; an
// index put out of step in the log is mended, said once.
TEST_F(WholeBooks, BooksKeptWithALogAreJudgedWithIt)
{
    struct Case {
        const char *what;
        bool cut; // a checkpoint cut short: the file alone does not read whole
        bool indexOutOfStep;
        int status;
    };
    const QList<Case> cases{
        {"rows committed in the log", false, false, 0},
        {"rows committed in the log, a checkpoint cut short", true, false, 0},
        {"an index put out of step in the log", false, true, kIndexOutOfStep},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        closeCompanyDb();
        companyDbPath().clear();
        for (const QString &side : sideFilesOf(db(1)))
            QFile::remove(side);
        ASSERT_TRUE(writeBytes(db(1), m_present.at(0)));
        const int before = scalarOf(db(1), QStringLiteral("select count(*) from DEPARTMENT")).toInt();
        ASSERT_NO_FATAL_FAILURE(leaveInLog(db(1), [&] {
            ASSERT_TRUE(growBooks(db(1), 3000, QStringLiteral("L")));
            if (c.indexOutOfStep)
                putIndexOutOfStep(db(1), QStringLiteral("insert into DEPARTMENT (DEPARTMENTID, NAME) values ('P', 'peidus')"));
        }));
        if (c.cut) {
            ASSERT_NO_FATAL_FAILURE(cutCheckpoint(db(1)));
            ASSERT_EQ(booksStatus(db(1)), kDamagedDatabase) << "the file alone reads whole";
        }
        ScriptedDialogs dialogs;
        ASSERT_TRUE(OpenCompany(db(1), QStringLiteral("Alfa")));
        const QStringList said = c.status == 0 ? QStringList() : QStringList{mendedBooksText(QStringLiteral("Alfa"), db(1))};
        EXPECT_EQ(dialogs.texts(), said);
        QSqlQuery q(companyDb());
        ASSERT_TRUE(q.exec(QStringLiteral("select count(*) from DEPARTMENT not indexed")) && q.next());
        EXPECT_EQ(q.value(0).toInt(), before + 3000 + (c.indexOutOfStep ? 1 : 0));
        q.finish();
        EXPECT_TRUE(ReopenCompany(false));
        EXPECT_EQ(dialogs.texts(), said);
    }
}

// Books are read through as they open only when they are not as the
// program left them whole: closed by the program as the user leaves them
// (another company opened, the program ended) and opened again,
// large books open without the check's window and without a word; changed
// by anything else between (another program, a copy in their place, a
// crash's log), or found not whole or not checked to the end at the last
// opening (which then opened nothing), they are checked whole again and what is wrong is named once
// (books whose indexes alone are out of step mended, and whole after).
// Books closed to be replaced or removed are not noted.
TEST_F(WholeBooks, BooksAsTheProgramLeftThemWholeAreNotReadThroughAgain)
{
    struct Close {
        const char *how;
        std::function<void()> close;
        bool noted; // the books left whole are noted so
    };
    const QList<Close> closes{
        {"the company closed for a restore, an import or its deletion", [] { CloseCompany(); }, false},
        {"another company opened", [] { EXPECT_TRUE(OpenCompany(db(2), QStringLiteral("Beeta"))); }, true},
        {"the program ended", [] { LeaveCompany(); }, true},
    };
    const QString insert = QStringLiteral("insert into DEPARTMENT (DEPARTMENTID, NAME) values ('P', 'peidus')");
    struct Case {
        const char *what;
        std::function<void()> between; // done to company 1's books after the program closed them
        bool checked;
        int status;
        bool stopFirst = false; // the check at the first opening stopped
    };
    const QList<Case> cases{
        {"nothing", [] {}, false, 0},
        {"a row written by another program",
         [] { ASSERT_TRUE(execSql(db(1), QStringLiteral("insert into DEPARTMENT (DEPARTMENTID, NAME) values ('M', 'muu')"))); },
         true, 0},
        {"an index put out of step by another program", [&] { putIndexOutOfStep(db(1), insert); }, true, kIndexOutOfStep},
        {"a copy put in their place",
         [] {
             const QByteArray bytes = readBytes(db(1));
             ASSERT_TRUE(QFile::remove(db(1)));
             ASSERT_TRUE(writeBytes(db(1), bytes));
         },
         true, 0},
        {"a crash's log beside them", [] { leaveInLog(db(1), [] { ASSERT_TRUE(growBooks(db(1), 10, QStringLiteral("L"))); }); },
         true, 0},
        {"not checked to the end as they opened", [] {}, true, 0, true},
    };
    for (const Close &how : closes) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(how.how) + ", " + c.what);
            closeCompanyDb();
            companyDbPath().clear();
            for (const QString &side : sideFilesOf(db(1)))
                QFile::remove(side);
            ASSERT_TRUE(writeBytes(db(1), m_present.at(0)));
            ASSERT_TRUE(growBooks(db(1), 40000));
            ASSERT_GT(QFileInfo(db(1)).size(), 2 * 1024 * 1024);
            bool stop = c.stopFirst;
            QStringList texts;
            archiveprogress::setTestHook([&](const QString &text, qint64, qint64) {
                texts << text;
                return stop;
            });
            {
                // A check stopped opens nothing.
                ScriptedDialogs quiet;
                ASSERT_EQ(OpenCompany(db(1), QStringLiteral("Alfa")), !c.stopFirst);
            }
            ASSERT_EQ(texts.isEmpty(), false) << "books not seen before are not checked";
            {
                ScriptedDialogs quiet;
                how.close();
            }
            ASSERT_NO_FATAL_FAILURE(c.between());
            stop = false;
            texts.clear();
            ScriptedDialogs dialogs;
            ASSERT_TRUE(OpenCompany(db(1), QStringLiteral("Alfa")));
            texts.removeDuplicates();
            const bool mended = c.status == kIndexOutOfStep;
            QStringList checking;
            if (c.checked || !how.noted)
                checking << checkingBooksText(db(1));
            if (mended)
                checking << mendingBooksText(db(1));
            EXPECT_EQ(texts, checking);
            const QString named = mended ? mendedBooksText(QStringLiteral("Alfa"), db(1))
                                         : notWholeBooksText(QStringLiteral("Alfa"), db(1), c.status);
            EXPECT_EQ(dialogs.texts(), c.status == 0 ? QStringList() : QStringList{named});
            // Books named not whole are named again at the next opening;
            // mended books are whole.
            how.close();
            texts.clear();
            ASSERT_TRUE(OpenCompany(db(1), QStringLiteral("Alfa")));
            texts.removeDuplicates();
            const bool whole = c.status == 0 || mended;
            EXPECT_EQ(texts, whole && how.noted ? QStringList() : QStringList{checkingBooksText(db(1))});
            const QStringList twice{named, named};
            EXPECT_EQ(dialogs.texts(), c.status == 0 ? QStringList() : whole ? QStringList{named} : twice);
            archiveprogress::setTestHook({});
        }
    }
}
