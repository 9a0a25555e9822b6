#include "companies/backup.h"
#include "companies/booksmark.h"
#include "companies/companylistedit.h"
#include "companies/programform.h"
#include "companies/wholebooks.h"
#include "companies/zipreader.h"
#include "data/filekind.h"
#include "data/globals.h"
#include "data/sidefiles.h"
#include "data/transaction.h"
#include "shell/companyopen.h"
#include "shell/companytasks.h"
#include "support/anotherprogram.h"
#include "support/tempcompany.h"
#include "test_company_support.h"
#include "ui/messages.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <functional>
#include <sqlite3.h>

// The open company's books are the program's alone: it holds SQLite's lock
// on them from their opening to their closing, whichever journal they keep.
// Books another program holds do not open, the user told that another
// program uses them; every copy the program makes of books (a backup,
// "Koopia", "Lisa") is of a state they committed, another program's commit
// kept off while the copy is made.

using namespace companytest;

namespace {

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
                    AnotherProgram other(db(1));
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
            AnotherProgram other(db(1));
            EXPECT_EQ(other.run(kOtherWrite), SQLITE_BUSY);
            EXPECT_EQ(other.run("select count(*) from DEPARTMENT"), SQLITE_BUSY);
            CloseCompany();
            EXPECT_EQ(other.run(kOtherWrite), SQLITE_OK);
        }
    }
}

namespace {

// The moments SQLite opens the books of file, and those it lets go of them
// after holding them whole (a connection that took their exclusive lock
// closes them): told to the test while the object lives, through a file
// layer put over SQLite's default one. What the test does then on the same
// file goes straight through.
class BooksMoments {
public:
    BooksMoments(const QString &file, std::function<void()> opened, std::function<void()> letGo)
    {
        Watch &w = watch();
        w.path = QFileInfo(file).absoluteFilePath();
        w.opened = std::move(opened);
        w.letGo = std::move(letGo);
        w.real = sqlite3_vfs_find(nullptr);
        w.vfs = *w.real;
        w.vfs.zName = "lodrek-test-moments";
        w.vfs.szOsFile = int(sizeof(File)) + w.real->szOsFile;
        w.vfs.xOpen = open;
        w.vfs.pNext = nullptr;
        EXPECT_EQ(sqlite3_vfs_register(&w.vfs, 1), SQLITE_OK);
    }
    ~BooksMoments()
    {
        Watch &w = watch();
        w.opened = {};
        w.letGo = {};
        sqlite3_vfs_unregister(&w.vfs);
        sqlite3_vfs_register(w.real, 1);
    }
    BooksMoments(const BooksMoments &) = delete;
    BooksMoments &operator=(const BooksMoments &) = delete;

private:
    struct Watch {
        sqlite3_vfs vfs{};
        sqlite3_vfs *real = nullptr;
        QString path;
        std::function<void()> opened;
        std::function<void()> letGo;
        bool inside = false; // the test's own work at a moment
    };
    static Watch &watch()
    {
        static Watch w;
        return w;
    }
    // The file as SQLite's layer opened it follows this one.
    struct File {
        sqlite3_file base;
        bool books;
        int strongest;
        sqlite3_file *real() { return reinterpret_cast<sqlite3_file *>(this + 1); }
    };
    static File *of(sqlite3_file *f) { return reinterpret_cast<File *>(f); }
    static sqlite3_file *real(sqlite3_file *f) { return of(f)->real(); }
    static const sqlite3_io_methods *io(sqlite3_file *f) { return real(f)->pMethods; }

    static void tell(const std::function<void()> &moment)
    {
        Watch &w = watch();
        if (!moment || w.inside)
            return;
        w.inside = true;
        moment();
        w.inside = false;
    }
    static int open(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *file, int flags, int *outFlags)
    {
        Watch &w = watch();
        File *f = of(file);
        f->base.pMethods = nullptr;
        const int code = w.real->xOpen(w.real, name, f->real(), flags, outFlags);
        if (code != SQLITE_OK)
            return code;
        f->base.pMethods = &methods;
        f->strongest = SQLITE_LOCK_NONE;
        f->books =
            !w.inside && (flags & SQLITE_OPEN_MAIN_DB) && name && QFileInfo(QFile::decodeName(name)).absoluteFilePath() == w.path;
        if (f->books)
            tell(w.opened);
        return SQLITE_OK;
    }
    static int close(sqlite3_file *file)
    {
        const bool held = of(file)->books && of(file)->strongest == SQLITE_LOCK_EXCLUSIVE;
        const int code = io(file)->xClose(real(file));
        if (held)
            tell(watch().letGo);
        return code;
    }
    static int lock(sqlite3_file *file, int level)
    {
        const int code = io(file)->xLock(real(file), level);
        if (code == SQLITE_OK)
            of(file)->strongest = std::max(of(file)->strongest, level);
        return code;
    }
    static inline const sqlite3_io_methods methods{
        3,
        close,
        [](sqlite3_file *f, void *b, int n, sqlite3_int64 at) { return io(f)->xRead(real(f), b, n, at); },
        [](sqlite3_file *f, const void *b, int n, sqlite3_int64 at) { return io(f)->xWrite(real(f), b, n, at); },
        [](sqlite3_file *f, sqlite3_int64 size) { return io(f)->xTruncate(real(f), size); },
        [](sqlite3_file *f, int flags) { return io(f)->xSync(real(f), flags); },
        [](sqlite3_file *f, sqlite3_int64 *size) { return io(f)->xFileSize(real(f), size); },
        lock,
        [](sqlite3_file *f, int level) { return io(f)->xUnlock(real(f), level); },
        [](sqlite3_file *f, int *out) { return io(f)->xCheckReservedLock(real(f), out); },
        [](sqlite3_file *f, int op, void *arg) { return io(f)->xFileControl(real(f), op, arg); },
        [](sqlite3_file *f) { return io(f)->xSectorSize(real(f)); },
        [](sqlite3_file *f) { return io(f)->xDeviceCharacteristics(real(f)); },
        [](sqlite3_file *f, int region, int size, int extend, void volatile **out) {
            return io(f)->xShmMap(real(f), region, size, extend, out);
        },
        [](sqlite3_file *f, int offset, int n, int flags) { return io(f)->xShmLock(real(f), offset, n, flags); },
        [](sqlite3_file *f) { io(f)->xShmBarrier(real(f)); },
        [](sqlite3_file *f, int deleting) { return io(f)->xShmUnmap(real(f), deleting); },
        [](sqlite3_file *f, sqlite3_int64 at, int n, void **out) { return io(f)->xFetch(real(f), at, n, out); },
        [](sqlite3_file *f, sqlite3_int64 at, void *p) { return io(f)->xUnfetch(real(f), at, p); },
    };
};

// Another program's write that leaves the books of file not whole: a
// department its index does not hold.
void writePastIndexes(const QString &file)
{
    EXPECT_TRUE(insertPastIndexes(file, QStringLiteral("DEPARTMENT"),
                                  QStringLiteral("insert into DEPARTMENT (DEPARTMENTID, NAME) values ('P', 'peidus')")));
}

} // namespace

// The program notes books it leaves whole while it still holds them, and
// trusts the note only once it holds them again: another program that
// writes them as the program lets go of them at closing, or as the program
// opens them before it takes its lock, cannot have its write taken for the
// program's own. The books are then checked whole as they open, and mended.
TEST_F(BooksHeldByAnother, AWriteAsTheBooksCloseOrOpenIsNotTakenForTheProgramsOwn)
{
    for (const char *mode : {"delete", "wal"}) {
        for (const bool closing : {true, false}) {
            SCOPED_TRACE(std::string(mode) + (closing ? ", as they close" : ", as they open"));
            ASSERT_NO_FATAL_FAILURE(layOut(1, mode));
            bool armed = false;
            bool written = false;
            const auto write = [&] {
                if (armed && !written) {
                    written = true;
                    writePastIndexes(db(1));
                }
            };
            // Over the program's every connection to the books from their opening.
            const BooksMoments moments(db(1), closing ? std::function<void()>() : write,
                                       closing ? write : std::function<void()>());
            {
                ScriptedDialogs quiet;
                ASSERT_TRUE(OpenCompany(db(1), QStringLiteral("Alfa")));
            }
            if (closing) {
                armed = true;
                LeaveCompany();
                armed = false;
            } else {
                LeaveCompany();
                ASSERT_TRUE(booksAsLeft(db(1)));
                armed = true;
            }
            ScriptedDialogs dialogs;
            EXPECT_TRUE(OpenCompany(db(1), QStringLiteral("Alfa")));
            EXPECT_TRUE(written);
            EXPECT_EQ(dialogs.texts(), QStringList{mendedBooksText(QStringLiteral("Alfa"), db(1))});
            CloseCompany();
        }
    }
}

// The books are held from their opening to their closing, their codes
// brought to the program's spelling as they open among it: the program
// lets go of them once, as they close.
TEST_F(BooksHeldByAnother, TheBooksAreLetGoOnlyAsTheyClose)
{
    for (const char *mode : {"delete", "wal"}) {
        for (const bool rewritten : {false, true}) {
            SCOPED_TRACE(std::string(mode) + (rewritten ? ", codes rewritten" : ""));
            ASSERT_NO_FATAL_FAILURE(layOut(1, mode));
            if (rewritten) {
                ASSERT_TRUE(
                    execSql(db(1), QStringLiteral("insert into DEPARTMENT (DEPARTMENTID, NAME) values ('O\u0303ue', 'Õu')")));
            }
            int letGo = 0;
            const BooksMoments moments(db(1), {}, [&] { ++letGo; });
            {
                ScriptedDialogs dialogs;
                ASSERT_TRUE(OpenCompany(db(1), QStringLiteral("Alfa")));
                EXPECT_EQ(dialogs.texts(),
                          rewritten ? QStringList{codesRewrittenText(QStringLiteral("Alfa"), db(1))} : QStringList());
            }
            EXPECT_EQ(letGo, 0);
            AnotherProgram other(db(1));
            EXPECT_EQ(other.run(kOtherWrite), SQLITE_BUSY);
            CloseCompany();
            EXPECT_EQ(letGo, 1);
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
            AnotherProgram other(source);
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
