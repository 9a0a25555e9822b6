#include "companies/backup.h"
#include "companies/booksmark.h"
#include "companies/wholebooks.h"
#include "data/filekind.h"
#include "data/globals.h"
#include "data/sidefiles.h"
#include "data/savefile.h"
#include "data/transaction.h"
#include "documents/doclistquery.h"
#include "fixedassets/deprecrun.h"
#include "journal/accountinit.h"
#include "masterdata/codeuse.h"
#include "reports/trialbalance.h"
#include "shell/companydata.h"
#include "shell/companyopen.h"
#include "shell/companytasks.h"
#include "stock/iteminitdoc.h"
#include "support/anotheruser.h"
#include "support/tempcompany.h"
#include "test_company_support.h"
#include "ui/lookups.h"
#include "ui/messages.h"
#include "wholechecks.h"
#include "companies/wholebooks_fortests.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <sqlite3.h>
#include <sys/stat.h>

// The program trusts only books it has seen whole: books whose indexes are
// out of step with their tables are mended before anything reads them for
// work, and books anything but the program wrote while they were open are
// read through again as they open next.

using namespace companytest;

namespace {

// Rows of every kind a reader or a rule of the books asks for, each in a
// table of its own: as another program may write them while the table's
// indexes are out of step (insertPastIndexes), or plainly.
struct PastRows {
    const char *table;
    const char *insert;
};

const QList<PastRows> &pastRows()
{
    static const QList<PastRows> rows{
        // A voucher of 100,00, a depreciation run of January and a sales
        // invoice of a client of its own.
        {"DOCHEADER",
         "insert into DOCHEADER (ID, DOCTYPE, ENTRYNO, DOCNO, DOCDATE, TRDATE, CLIENTID, ACCOUNT, TOTALSUM, PAYSUM) values "
         "(900, 'I', 1, 'I-1', '2025-03-10', '2025-03-10', NULL, NULL, 100, NULL), "
         "(901, 'L', 2, 'L-1', '2025-01-31', '2025-01-31', NULL, NULL, 0, NULL), "
         "(902, 'A', 3, 'A-1', '2025-03-11', '2025-03-11', 'UUS', '1200', 10, 10)"},
        {"ENTRIES",
         "insert into ENTRIES (DOCID, ENTRYNO, DOCTYPE, DOCNO, TRDATE, ACCOUNT, DSUM, CSUM) values "
         "(900, 1, 'I', 'I-1', '2025-03-10', '1000', 100, 0), (900, 1, 'I', 'I-1', '2025-03-10', '1010', 0, 100)"},
        {"ACCOUNTINITLIST", "insert into ACCOUNTINITLIST (ID, DOCDATE) values (903, '2025-01-01')"},
        {"ITEMINITLIST", "insert into ITEMINITLIST (ID, DOCDATE) values (904, '2025-01-01')"},
        {"DEPARTMENT", "insert into DEPARTMENT (DEPARTMENTID, NAME) values ('PEIDUS', 'Peidus')"},
    };
    return rows;
}

// A reader of the open company's books, or a rule that asks whether
// another row is there, with what it gives as text.
struct Reader {
    const char *what;
    std::function<QString()> read;
};

QList<Reader> readers()
{
    return {
        {"Käibeandmik",
         [] {
             TrialBalanceOptions year;
             year.from = QDate(2025, 1, 1);
             year.to = QDate(2025, 12, 31);
             TrialBalanceData data;
             QString error;
             const ReportOutcome done = LoadTrialBalance(
                 companyDb(), year, [] { return true; }, data, &error);
             const TrialBalance tb = ComputeTrialBalance(data);
             return QStringLiteral("%1 %2 %3 %4").arg(int(done)).arg(tb.turnD, 0, 'f', 2).arg(tb.turnC, 0, 'f', 2).arg(error);
         }},
        {"Kontode algsaldod of a date held",
         [] {
             AccountInitDocument doc;
             doc.date = QDate(2025, 1, 1);
             const std::optional<store::Refusal> refusal = AccountInitStore(companyDb()).check(doc);
             return refusal ? refusal->message : QStringLiteral("salvestub");
         }},
        {"Artiklite algsaldod of a date held",
         [] {
             QString error;
             const std::optional<InitDateClash> clash = ItemInitStore(companyDb()).dateClash(QDate(2025, 1, 1), -1, &error);
             return clash ? QString::number(int(*clash)) : error;
         }},
        {"the month of a depreciation run",
         [] {
             const DepreciationRun::Check c = DepreciationRun(companyDb()).check(QStringLiteral("2025-01-31"));
             return c.refusal + u'|' + c.warning + u'|' + c.error;
         }},
        {"a client an invoice names",
         [] {
             const CodeUse use = codeInUse(companyDb(), UsedCode::Client, QStringLiteral("UUS"));
             return QStringLiteral("%1 %2").arg(use.used).arg(use.error);
         }},
        {"Müügiarved",
         [] {
             QList<QVariantList> rows;
             QString error;
             const bool read = docList::load(companyDb(), QStringLiteral("A"), FilterSettings(), rows, &error);
             return QStringLiteral("%1 %2 %3").arg(read).arg(rows.size()).arg(error);
         }},
        {"Osakonnad",
         [] {
             QStringList codes;
             for (int i = 0; i < departmentLookup().GetCount(); ++i)
                 codes << departmentLookup().Get(i, 0).toString();
             return codes.join(u',');
         }},
    };
}

class BooksPastIndexes : public ShellFolder {
protected:
    void SetUp() override
    {
        ShellFolder::SetUp();
        ASSERT_NO_FATAL_FAILURE(listThreeCompanies());
        m_sample = readBytes(QStringLiteral(LODREK_TEMPLATE_DIR "/naidis.db"));
        ASSERT_FALSE(m_sample.isEmpty());
    }
    void TearDown() override
    {
        setRebuildHook({});
        CloseCompany();
        ShellFolder::TearDown();
    }

    static QString db(int n) { return listedCompanyFile(n); }

    // Company 1's books: the sample company, its client "UUS" and the rows of
    // every kind, written past the tables' indexes when past is set.
    void layOut(bool past)
    {
        closeCompanyDb();
        companyDbPath().clear();
        for (const QString &side : sideFilesOf(db(1)))
            QFile::remove(side);
        QFile::remove(db(1));
        ASSERT_TRUE(writeBytes(db(1), m_sample));
        ASSERT_TRUE(execSql(db(1), QStringLiteral("insert into CLIENT (CLIENTID, NAME) values ('UUS', 'Uus klient')")));
        for (const PastRows &rows : pastRows()) {
            SCOPED_TRACE(rows.table);
            if (past) {
                ASSERT_TRUE(insertPastIndexes(db(1), QString::fromLatin1(rows.table), QString::fromLatin1(rows.insert)));
            } else {
                ASSERT_TRUE(execSql(db(1), QString::fromLatin1(rows.insert)));
            }
        }
        ASSERT_EQ(booksStatus(db(1)), past ? kIndexOutOfStep : 0);
    }

    // What every reader gives of company 1, opened as the user opens it.
    QStringList readAll(const QStringList &said)
    {
        ScriptedDialogs dialogs;
        EXPECT_TRUE(OpenCompany(db(1), QStringLiteral("Alfa")));
        EXPECT_EQ(dialogs.texts(), said);
        QStringList out;
        for (const Reader &r : readers())
            out << QStringLiteral("%1: %2").arg(QString::fromUtf8(r.what), r.read());
        return out;
    }

    QByteArray m_sample;
};

} // namespace

// Every report and every rule that asks whether another row is there gives,
// on books whose rows another program wrote past their indexes, what it
// gives on the same books whole: the books are mended as they open (their
// indexes rebuilt, said once), and are whole after, whether they were
// checked as they opened or the check read them under a progress window.
TEST_F(BooksPastIndexes, EveryReaderGivesWhatTheBooksWholeGive)
{
    ASSERT_NO_FATAL_FAILURE(layOut(false));
    const QStringList whole = readAll({});
    // The rows are there to be found: the figures of the books whole.
    ASSERT_EQ(whole.at(0), QStringLiteral("Käibeandmik: 0 100.00 100.00 "));
    ASSERT_EQ(whole.at(1), QStringLiteral("Kontode algsaldod of a date held: Selle kuupäevaga saldod on juba olemas"));
    ASSERT_TRUE(whole.at(6).contains(QStringLiteral("PEIDUS")));
    CloseCompany();
    for (const bool large : {false, true}) {
        SCOPED_TRACE(large ? "large books, checked under a progress window" : "small books");
        ASSERT_NO_FATAL_FAILURE(layOut(true));
        if (large) {
            ASSERT_TRUE(execSql(db(1), QStringLiteral("create table PAKK (V text)")));
            ASSERT_TRUE(execSql(db(1),
                                QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < "
                                               "20000) insert into PAKK select hex(randomblob(100)) from n")));
            ASSERT_GT(QFileInfo(db(1)).size(), 2 * 1024 * 1024);
        }
        EXPECT_EQ(readAll({mendedBooksText(QStringLiteral("Alfa"), db(1))}), whole);
        EXPECT_EQ(booksStatus(db(1)), 0);
        // Mended books are whole books: said once, not again.
        ScriptedDialogs again;
        EXPECT_TRUE(OpenCompany(db(2), QStringLiteral("Beeta")));
        EXPECT_TRUE(OpenCompany(db(1), QStringLiteral("Alfa")));
        EXPECT_EQ(again.texts(), QStringList());
        CloseCompany();
    }
}

// Books past their indexes that cannot be mended as they open are not
// opened: books this user may read alone, and a rebuild that finds the disk
// full, are refused naming the file and why, the books as they were, no
// company open.
TEST_F(BooksPastIndexes, BooksThatCannotBeMendedAreRefusedNamingTheFile)
{
    const QString notWhole = notWholeBooksText(QStringLiteral("Alfa"), db(1), kIndexOutOfStep);
    {
        SCOPED_TRACE("a full disk");
        ASSERT_NO_FATAL_FAILURE(layOut(true));
        // Rows enough past the index that its rebuild needs more pages.
        ASSERT_TRUE(insertPastIndexes(db(1), QStringLiteral("DEPARTMENT"),
                                      QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < "
                                                     "3000) insert into DEPARTMENT (DEPARTMENTID, NAME) select 'H' || i, "
                                                     "'peidus ' || i from n")));
        const QByteArray before = readBytes(db(1));
        setRebuildHook([](RebuildStep step, const QString &, sqlite3 *connection) {
            if (step == RebuildStep::Begun) {
                ASSERT_EQ(sqlite3_exec(connection, "pragma max_page_count = 1", nullptr, nullptr, nullptr), SQLITE_OK);
            }
        });
        ScriptedDialogs dialogs;
        EXPECT_FALSE(OpenCompany(db(1), QStringLiteral("Alfa")));
        setRebuildHook({});
        const QString room = folderWriteFailure(QDir::toNativeSeparators(QDir::currentPath()), ENOSPC);
        EXPECT_EQ(dialogs.texts(), QStringList{companyOpenFailedText() + u'\n' + notWhole + u'\n' + room});
        EXPECT_FALSE(companyDb().isOpen());
        EXPECT_TRUE(companyDbPath().isEmpty());
        EXPECT_TRUE(readBytes(db(1)) == before);
    }
    {
        SCOPED_TRACE("books this user may read alone");
        // Another user's books in a shared folder.
        QTemporaryDir shared;
        ASSERT_EQ(::chmod(QFile::encodeName(shared.path()).constData(), 0755), 0);
        ASSERT_NO_FATAL_FAILURE(layOut(true));
        const QString file = QDir(shared.path()).filePath(QStringLiteral("Lodrek0009.db"));
        ASSERT_TRUE(writeBytes(file, readBytes(db(1))));
        ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0644), 0);
        const QByteArray before = readBytes(file);
        bool opened = true;
        QStringList said;
        QString why;
        {
            anotheruser::AsAnotherUser other;
            ASSERT_TRUE(other.isValid());
            why = companyFileWriteFailure(file);
            ScriptedDialogs dialogs;
            opened = OpenCompany(file, QStringLiteral("Alfa"));
            said = dialogs.texts();
        }
        EXPECT_FALSE(opened);
        ASSERT_FALSE(why.isEmpty());
        EXPECT_EQ(said,
                  QStringList{companyOpenFailedText() + u'\n' + notWholeBooksText(QStringLiteral("Alfa"), file, kIndexOutOfStep)
                              + u'\n' + why});
        EXPECT_FALSE(companyDb().isOpen());
        EXPECT_TRUE(readBytes(file) == before);
        EXPECT_EQ(QDir(shared.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Lodrek0009.db")});
    }
}

namespace {

// Overwrites the first page of the entries of file, as a tool that writes
// the file past SQLite would: SQLite reads that table no more (the opening
// does not read it). The page count and change counter of the file stay
// as they were.
void overwritePage(const QString &file)
{
    // Read by the file alone: the program holds the books.
    const int page = scalarAlone(file, QStringLiteral("select rootpage from sqlite_master where name = 'ENTRIES'")).toInt();
    const int size = scalarAlone(file, QStringLiteral("pragma page_size")).toInt();
    ASSERT_GT(page, 1);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.seek(qint64(page - 1) * size));
    ASSERT_EQ(f.write(QByteArray(size, '\x5a')), size);
    f.close();
}

// What SQLite answers another program's commit to file (a connection of
// its own that waits for no lock): a row of DEPARTMENT, after statement
// when given. The primary result code.
int otherCommit(const QString &file, const char *statement = nullptr)
{
    sqlite3 *other = nullptr;
    int code = sqlite3_open_v2(QFile::encodeName(file).constData(), &other, SQLITE_OPEN_READWRITE, nullptr);
    if (code == SQLITE_OK && statement)
        code = sqlite3_exec(other, statement, nullptr, nullptr, nullptr);
    if (code == SQLITE_OK)
        code = sqlite3_exec(other, "insert into DEPARTMENT (DEPARTMENTID, NAME) values ('M', 'muu')", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    return code & 0xff;
}

class BooksWrittenWhileOpen : public ShellFolder {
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
    QByteArray m_books;
};

} // namespace

// Books are noted as left whole only when nothing but the program wrote
// them while they were open: another program's commit (SQLite's data
// version tells it), a page written past SQLite (the file changed where the
// program did not write), an index put out of step by another program, or
// a backup that found them not whole, each has them read through as they
// open next, and what is wrong named; the program's own writes, its
// settings among them as it ends, leave them noted. Books kept with a
// rollback journal and with a log alike, closed as another company opens or
// as the program ends.
TEST_F(BooksWrittenWhileOpen, AnyWriteButTheProgramsHasThemCheckedAtTheNextOpening)
{
    const QString alfa = QStringLiteral("Alfa");
    struct Case {
        const char *what;
        std::function<void()> whileOpen;
        bool checked; // read through as they open next
        QString said; // what that opening says
    };
    const QList<Case> cases{
        {"nothing", [] {}, false, {}},
        {"the program's own save",
         [] {
             EXPECT_TRUE(runInTransaction(companyDb(), [] {
                 return QSqlQuery(companyDb())
                     .exec(QStringLiteral("insert into DEPARTMENT (DEPARTMENTID, NAME) values ('OMA', 'oma')"));
             }));
         },
         false,
         {}},
        {"the program's own settings, as it ends", [] { EXPECT_TRUE(StoreParamsLocal()); }, false, {}},
        {"the program's own backup, which closes and opens them again",
         [] {
             ScriptedDialogs told;
             EXPECT_TRUE(WriteBackup(QStringLiteral("b.zip"), backupFileList().files, shellTaskIo()));
             EXPECT_EQ(told.texts(), QStringList{QStringLiteral("Varukoopia tehtud: b.zip")});
             EXPECT_TRUE(companyDb().isOpen());
         },
         false,
         {}},
        // Held by the program, the books take no other program's commit.
        {"another program's commit, refused", [] { EXPECT_EQ(otherCommit(db(1)), SQLITE_BUSY); }, false, {}},
        {"an index put out of step by another program, refused",
         [] { EXPECT_EQ(otherCommit(db(1), "pragma writable_schema = on"), SQLITE_BUSY); },
         false,
         {}},
        {"a page written past SQLite",
         [] {
             // After the coarsest tick of the file's clock, so that the
             // write shows in its times.
             QThread::msleep(50);
             ASSERT_NO_FATAL_FAILURE(overwritePage(db(1)));
         },
         true, notWholeBooksText(alfa, db(1), kDamagedDatabase)},
        {"another program's commit refused, then the program's own save",
         [] {
             EXPECT_EQ(otherCommit(db(1)), SQLITE_BUSY);
             EXPECT_TRUE(StoreParamsLocal());
         },
         false,
         {}},
        {"a page written past SQLite, then the program's own save",
         [] {
             QThread::msleep(50);
             ASSERT_NO_FATAL_FAILURE(overwritePage(db(1)));
             EXPECT_TRUE(runInTransaction(companyDb(), [] {
                 return QSqlQuery(companyDb()).exec(QStringLiteral("update ORGANISATION set NAME = 'Firma 1' where ID = 1"));
             }));
         },
         true, notWholeBooksText(alfa, db(1), kDamagedDatabase)},
    };
    const QList<std::pair<const char *, std::function<void()>>> closes{
        {"another company opened", [] { EXPECT_TRUE(OpenCompany(db(2), QStringLiteral("Beeta"))); }},
        {"the program ended", [] { LeaveCompany(); }},
    };
    for (const char *mode : {"delete", "wal"}) {
        for (const auto &[how, close] : closes) {
            for (const Case &c : cases) {
                SCOPED_TRACE(std::string(mode) + ", " + how + ", " + c.what);
                CloseCompany();
                for (const QString &side : sideFilesOf(db(1)))
                    QFile::remove(side);
                QFile::remove(db(1));
                ASSERT_TRUE(writeBytes(db(1), m_books));
                ASSERT_TRUE(execSql(db(1), QStringLiteral("pragma journal_mode = %1").arg(QString::fromLatin1(mode))));
                {
                    // Checked whole as they open: known whole.
                    ScriptedDialogs quiet;
                    ASSERT_TRUE(OpenCompany(db(1), alfa));
                    ASSERT_TRUE(quiet.texts().isEmpty());
                }
                ASSERT_NO_FATAL_FAILURE(c.whileOpen());
                {
                    ScriptedDialogs quiet;
                    close();
                }
                const WholeCheckCount count;
                ScriptedDialogs dialogs;
                EXPECT_TRUE(OpenCompany(db(1), alfa));
                EXPECT_EQ(wholeChecks() > 0, c.checked);
                EXPECT_EQ(dialogs.texts(), c.said.isEmpty() ? QStringList() : QStringList{c.said});
            }
        }
    }
}

// A backup that finds the open books out of step (a write past SQLite,
// which no lock stops, put an index out of step while they were open) has
// them mended as it opens them again, said once, and every reader then
// reads them whole; they are not noted as left whole as the program ends,
// though the backup closed and opened them again: the next opening reads
// them through again.
TEST_F(BooksWrittenWhileOpen, ABackupThatFindsTheOpenBooksOutOfStepHasThemMendedAndNotNoted)
{
    // The same books with an index out of step, as bytes a tool writes over them.
    QTemporaryDir elsewhere;
    const QString pastIndexes = elsewhere.filePath(QStringLiteral("past.db"));
    ASSERT_TRUE(writeBytes(pastIndexes, m_books));
    ASSERT_TRUE(insertPastIndexes(pastIndexes, QStringLiteral("DEPARTMENT"),
                                  QStringLiteral("insert into DEPARTMENT (DEPARTMENTID, NAME) values ('P', 'peidus')")));
    const QByteArray past = readBytes(pastIndexes);
    ScriptedDialogs quiet;
    ASSERT_TRUE(OpenCompany(db(1), QStringLiteral("Alfa")));
    {
        QFile f(db(1));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_EQ(f.write(past), past.size());
    }
    EXPECT_TRUE(WriteBackup(QStringLiteral("b.zip"), backupFileList().files, shellTaskIo()));
    EXPECT_EQ(quiet.texts(),
              (QStringList{notWholeBooksText(QStringLiteral("Alfa"), db(1), kIndexOutOfStep),
                           mendedBooksText(QStringLiteral("Alfa"), db(1)), QStringLiteral("Varukoopia tehtud: b.zip")}));
    EXPECT_EQ(companyDbPath(), db(1));
    EXPECT_EQ(booksStatus(db(1)), 0);
    QStringList codes;
    for (int i = 0; i < departmentLookup().GetCount(); ++i)
        codes << departmentLookup().Get(i, 0).toString();
    EXPECT_TRUE(codes.contains(QStringLiteral("P")));
    LeaveCompany();
    EXPECT_FALSE(booksAsLeft(db(1)));
    const WholeCheckCount count;
    ScriptedDialogs dialogs;
    EXPECT_TRUE(OpenCompany(db(1), QStringLiteral("Alfa")));
    EXPECT_GT(wholeChecks(), 0);
    EXPECT_EQ(dialogs.texts(), QStringList());
}
