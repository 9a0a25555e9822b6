#include "companies/backup.h"
#include "companies/companylistedit.h"
#include "companies/wholebooks.h"
#include "companies/zipreader.h"
#include "data/filekind.h"
#include "data/globals.h"
#include "data/sidefiles.h"
#include "data/transaction.h"
#include "shell/companyopen.h"
#include "shell/companytasks.h"
#include "support/tempcompany.h"
#include "test_company_support.h"
#include "ui/messages.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <sqlite3.h>

// The open company's books are the program's alone: it holds SQLite's lock
// on them from their opening to their closing, whichever journal they keep.
// Books another program holds do not open, the user told that another
// program uses them; every copy the program makes of books (a backup,
// "Koopia", "Lisa") is of a state they committed, another program's commit
// kept off while the copy is made.

using namespace companytest;

namespace {

// Another program on the books: a connection of its own, which waits for
// no lock.
class Another {
public:
    explicit Another(const QString &file)
    {
        EXPECT_EQ(sqlite3_open_v2(QFile::encodeName(file).constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    }
    ~Another() { sqlite3_close(m_db); }
    Another(const Another &) = delete;
    Another &operator=(const Another &) = delete;

    // SQLite's result of sql, the primary code; a transaction a statement
    // left open is rolled back.
    int run(const char *sql, bool keepOpen = false)
    {
        const int code = sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) & 0xff;
        if (code != SQLITE_OK && !keepOpen && !sqlite3_get_autocommit(m_db))
            sqlite3_exec(m_db, "rollback", nullptr, nullptr, nullptr);
        return code;
    }

private:
    sqlite3 *m_db = nullptr;
};

const char *const kOtherWrite = "insert into DEPARTMENT (DEPARTMENTID, NAME) values ('M', 'muu')";

class BooksHeldByAnother : public ShellFolder {
protected:
    void SetUp() override
    {
        ShellFolder::SetUp();
        ASSERT_NO_FATAL_FAILURE(listThreeCompanies());
        m_books = readBytes(db(1));
    }
    void TearDown() override
    {
        CloseCompany();
        ShellFolder::TearDown();
    }
    static QString db(int n) { return listedCompanyFile(n); }

    // Company n's books as at the start, kept with journal mode mode.
    void layOut(int n, const char *mode)
    {
        if (companyDbPath() == db(n))
            CloseCompany();
        for (const QString &side : sideFilesOf(db(n)))
            QFile::remove(side);
        QFile::remove(db(n));
        ASSERT_TRUE(writeBytes(db(n), m_books));
        ASSERT_TRUE(execSql(db(n), QStringLiteral("pragma journal_mode = %1").arg(QString::fromLatin1(mode))));
    }

    const NoSettleWait m_noWait;
    QByteArray m_books;
};

} // namespace

// Books another program holds (its read or write open, the log it keeps)
// are refused as they open, whole books and books whose indexes are out of
// step alike, the user told that another program uses them and to close
// it: not that they are damaged, nor to restore a backup. Nothing reads
// them for work, and that program's work goes on; once it lets them go,
// they open.
TEST_F(BooksHeldByAnother, BooksAnotherProgramHoldsAreRefusedSayingSo)
{
    struct Hold {
        const char *what;
        const char *sql;
        const char *then; // its work going on
        bool wal;         // only where the books keep a log: an idle connection holds nothing of a rollback journal
    };
    const QList<Hold> holds{
        {"a read open", "begin; select count(*) from DEPARTMENT", "commit", false},
        {"a write under way", "begin immediate; insert into DEPARTMENT (DEPARTMENTID, NAME) values ('M', 'muu')", "commit",
         false},
        {"the log kept open", "select count(*) from DEPARTMENT", kOtherWrite, true},
    };
    for (const char *mode : {"delete", "wal"}) {
        for (const Hold &hold : holds) {
            if (hold.wal && QByteArray(mode) != "wal")
                continue;
            for (const bool outOfStep : {false, true}) {
                SCOPED_TRACE(std::string(mode) + ", " + hold.what + (outOfStep ? ", an index out of step" : ""));
                ASSERT_NO_FATAL_FAILURE(layOut(1, mode));
                if (outOfStep) {
                    ASSERT_TRUE(
                        insertPastIndexes(db(1), QStringLiteral("DEPARTMENT"),
                                          QStringLiteral("insert into DEPARTMENT (DEPARTMENTID, NAME) values ('P', 'peidus')")));
                }
                {
                    Another other(db(1));
                    ASSERT_EQ(other.run(hold.sql, true), SQLITE_OK);
                    ScriptedDialogs dialogs;
                    EXPECT_FALSE(OpenCompany(db(1), QStringLiteral("Alfa")));
                    EXPECT_EQ(dialogs.texts(), QStringList{companyOpenFailedText() + u'\n' + booksInUseFailure(db(1))});
                    EXPECT_FALSE(companyDb().isOpen());
                    EXPECT_TRUE(companyDbPath().isEmpty());
                    // Its work goes on.
                    EXPECT_EQ(other.run(hold.then), SQLITE_OK);
                }
                ScriptedDialogs dialogs;
                EXPECT_TRUE(OpenCompany(db(1), QStringLiteral("Alfa")));
                EXPECT_EQ(dialogs.texts(),
                          outOfStep ? QStringList{mendedBooksText(QStringLiteral("Alfa"), db(1))} : QStringList());
            }
        }
    }
}

// While the company is open no other program reads or writes its books,
// whichever journal they keep: as they open, through the program's own
// work and its own backup, until they close; then another program writes
// them again.
TEST_F(BooksHeldByAnother, NoOtherProgramWritesOpenBooksUntilTheyClose)
{
    const QList<std::pair<const char *, std::function<void()>>> moments{
        {"opened", [] {}},
        {"after the program's own save",
         [] {
             EXPECT_TRUE(runInTransaction(companyDb(), [] {
                 return QSqlQuery(companyDb())
                     .exec(QStringLiteral("insert into DEPARTMENT (DEPARTMENTID, NAME) values ('OMA', 'oma')"));
             }));
         }},
        {"after the program's own backup",
         [] {
             ScriptedDialogs told;
             EXPECT_TRUE(WriteBackup(QStringLiteral("b.zip"), backupFileList().files, shellTaskIo()));
             EXPECT_EQ(told.texts(), QStringList{QStringLiteral("Varukoopia tehtud: b.zip")});
         }},
    };
    for (const char *mode : {"delete", "wal"}) {
        for (const auto &[when, moment] : moments) {
            SCOPED_TRACE(std::string(mode) + ", " + when);
            ASSERT_NO_FATAL_FAILURE(layOut(1, mode));
            {
                ScriptedDialogs quiet;
                ASSERT_TRUE(OpenCompany(db(1), QStringLiteral("Alfa")));
            }
            ASSERT_NO_FATAL_FAILURE(moment());
            Another other(db(1));
            EXPECT_EQ(other.run(kOtherWrite), SQLITE_BUSY);
            EXPECT_EQ(other.run("select count(*) from DEPARTMENT"), SQLITE_BUSY);
            CloseCompany();
            EXPECT_EQ(other.run(kOtherWrite), SQLITE_OK);
        }
    }
}

namespace {

// Books of which one transaction moves 7 from a row at the start of the
// file to a row at its end: the two rows sum to 0 in every state the books
// commit. Between them, rows enough for a copy of many steps.
void layOutMove(const QString &file)
{
    ASSERT_TRUE(execSql(file, QStringLiteral("create table ALGUS (ID integer primary key, V integer)")));
    ASSERT_TRUE(execSql(file, QStringLiteral("insert into ALGUS values (1, 100)")));
    ASSERT_TRUE(execSql(file, QStringLiteral("create table TAIDE (V text)")));
    ASSERT_TRUE(execSql(file,
                        QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < 12000) "
                                       "insert into TAIDE select hex(randomblob(120)) from n")));
    ASSERT_TRUE(execSql(file, QStringLiteral("create table LOPP (ID integer primary key, V integer)")));
    ASSERT_TRUE(execSql(file, QStringLiteral("insert into LOPP values (1, -100)")));
}

// Where in file the row at its start lies, and where the row at its end.
std::pair<qint64, qint64> moveRows(const QString &file)
{
    const qint64 page = scalarOf(file, QStringLiteral("pragma page_size")).toLongLong();
    const auto at = [&](const char *table) {
        return (scalarOf(file, QStringLiteral("select rootpage from sqlite_master where name = '%1'").arg(QLatin1String(table)))
                    .toLongLong()
                - 1)
            * page;
    };
    return {at("ALGUS") + page, at("LOPP")};
}

// The two rows of a copy: "100 -100" for the books as they were.
QString moveOf(const QString &file)
{
    return scalarOf(file, QStringLiteral("select (select V from ALGUS) || ' ' || (select V from LOPP)")).toString();
}

} // namespace

// Every copy the program makes of books holds a state they committed:
// the backup (of the open company and of one not open), "Koopia" (of
// either) and "Lisa" (of a template). Another program that commits the
// move in the middle of the copy, its checkpoint writing it into the file
// where the books keep a log, is kept off until the copy is made: the copy
// holds the books as they were, never the row at the start from before the
// move and the row at the end from after it.
TEST_F(BooksHeldByAnother, EveryCopyHoldsAStateTheBooksCommitted)
{
    struct Way {
        const char *what;
        int company; // whose books are copied; 0: a template
        bool open;   // the company open as it is copied
        bool backup; // else a new company copied
    };
    const QList<Way> ways{
        {"the backup of a company not open", 2, false, true},  {"the backup of the open company", 1, true, true},
        {"\"Koopia\" of a company not open", 2, false, false}, {"\"Koopia\" of the open company", 1, true, false},
        {"\"Lisa\" of a template", 0, false, false},
    };
    const QString templ = QStringLiteral("mall.db");
    for (const char *mode : {"delete", "wal"}) {
        for (const Way &way : ways) {
            SCOPED_TRACE(std::string(mode) + ", " + way.what);
            CloseCompany();
            ASSERT_TRUE(writeCompanyList({{QStringLiteral("0001"), QStringLiteral("Alfa"), db(1)},
                                          {QStringLiteral("0002"), QStringLiteral("Beeta"), db(2)}}));
            QFile::remove(QStringLiteral("b.zip"));
            QFile::remove(templ);
            const QString source = way.company ? db(way.company) : templ;
            if (way.company) {
                ASSERT_NO_FATAL_FAILURE(layOut(way.company, mode));
            } else {
                ASSERT_TRUE(writeBytes(templ, m_books));
                ASSERT_TRUE(execSql(templ, QStringLiteral("pragma journal_mode = %1").arg(QString::fromLatin1(mode))));
            }
            ASSERT_NO_FATAL_FAILURE(layOutMove(source));
            const auto [start, end] = moveRows(source);
            ASSERT_LT(start, end);
            if (way.open) {
                ScriptedDialogs quiet;
                ASSERT_TRUE(OpenCompany(source, QStringLiteral("Alfa")));
            }
            // The move, committed when the copy has read the row at the start
            // and not yet the row at the end.
            Another other(source);
            int moved = -1;
            TaskIo io = shellTaskIo();
            io.progress = [&](const QString &) {
                return [&](qint64 done, qint64 total) {
                    if (moved < 0 && total == QFileInfo(source).size() && done > start && done < end)
                        moved = other.run("begin immediate; update ALGUS set V = V + 7; update LOPP set V = V - 7; commit; "
                                          "pragma wal_checkpoint");
                    return false;
                };
            };
            ScriptedDialogs dialogs;
            QString copy;
            if (way.backup) {
                EXPECT_TRUE(WriteBackup(QStringLiteral("b.zip"), backupFileList().files, io));
            } else {
                CompanyListEdit list;
                list.load();
                const int row = way.company ? list.addCopy(list.findFile(source)) : list.addRow(templ);
                ASSERT_GE(row, 0);
                list.setName(row, QStringLiteral("Koopia"));
                copy = list.rows().at(row).file;
                EXPECT_TRUE(list.save(io).warnings.isEmpty());
            }
            // The copy was made while another program tried its move.
            EXPECT_EQ(moved, SQLITE_BUSY);
            if (way.backup) {
                ZipReader zip;
                ASSERT_TRUE(zip.open(QStringLiteral("b.zip")));
                const int entry = way.company == 1 ? 1 : 2;
                ASSERT_GT(zip.entries().size(), entry);
                ASSERT_EQ(zip.entries().at(entry).name, source);
                copy = QStringLiteral("copy.db");
                QFile::remove(copy);
                ASSERT_EQ(zip.extractToFile(entry, copy), ZipReader::Result::Ok);
            }
            EXPECT_EQ(scalarOf(copy, QStringLiteral("pragma integrity_check")).toString(), QStringLiteral("ok"));
            EXPECT_EQ(moveOf(copy), QStringLiteral("100 -100"));
            for (const QString &side : sideFilesOf(copy))
                QFile::remove(side);
            QFile::remove(copy);
            // Let go once copied, or as the company closes.
            if (way.open) {
                EXPECT_EQ(other.run("begin immediate; rollback"), SQLITE_BUSY);
                CloseCompany();
            }
            EXPECT_EQ(other.run("begin immediate; update ALGUS set V = V + 7; update LOPP set V = V - 7; commit"), SQLITE_OK);
        }
    }
}
