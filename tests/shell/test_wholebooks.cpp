#include "companies/archiveshared.h"
#include "companies/companylistedit.h"
#include "companies/importdb.h"
#include "companies/restore.h"
#include "data/filefacts.h"
#include "data/filekind.h"
#include "data/readfile.h"
#include "data/savefile.h"
#include "data/schema.h"
#include "shell/companyopen.h"
#include "shell/companytasks.h"
#include "test_company_support.h"
#include "ui/messages.h"

#include <QSqlQuery>
#include <sys/stat.h>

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
        {"another program's database", file, otherProgramsDatabase(), 0, fileErrorReason(kNotCompanyDatabase)},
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
