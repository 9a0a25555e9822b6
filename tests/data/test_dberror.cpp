/*
 * Runs a table of failures, each on a fresh company file, and compares the message it gives with
 * the expected one and with the last error recorded. A case pairs a function that provokes the
 * failure with one that builds the message from the file's path. Some cases fail in a plain
 * insert, others inside a transaction, where the commit itself may be what is refused. The cases
 * about rights act as another user, so the file and folder modes have to be set before the switch
 * and the connection opened after it.
 */
#include "data/dberror.h"
#include "data/schema.h"
#include "data/sql.h"
#include "data/transaction.h"
#include "dataconnection.h"
#include "support/anotheruser.h"
#include "support/filesizelimit.h"
#include "support/tempcompany.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <cstdio>
#include <sys/stat.h>

// A statement that fails on the company file names the file and says why in
// Estonian, by the class of SQLite's result code; SQLite's own English stays
// only where it tells what was refused (a constraint). Each failure is made
// for real: a full file, a file-size limit, another connection holding the
// file, a file or folder this user may not write, a file opened to be read,
// damaged pages, a file that is no database.

namespace {

// A connection of its own to a company file; busy waits nothing, so that a
// file another connection holds fails at once.
class Connection : public DataConnection {
public:
    // Options given by a caller replace the default whole: the case that opens the books read-only
    // runs without the zero busy timeout, which it can do as no other connection holds its file.
    explicit Connection(const QString &path, const QString &options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"))
        : DataConnection(path, options)
    {}
};

// Both values go in with one arg call, so a "%2" within the path would not be taken for a
// placeholder. With "a.db" and "kettal pole ruumi" it gives "Andmebaasi a.db ei saanud kasutada:
// kettal pole ruumi".
QString failed(const QString &file, const char *reason)
{
    return QStringLiteral("Andmebaasi %1 ei saanud kasutada: %2").arg(file, QString::fromUtf8(reason));
}

// Enough rows to need pages the file does not have.
bool insertMany(sql::Query &q)
{
    // 200 names of 2000 characters make at least 400 000 bytes. The loop stops at the first
    // refused row, so q still holds that row's error for the caller.
    const QString name(2000, u'x');
    for (int i = 0; i < 200; ++i)
        if (!q.exec(sql::Insert(col::CLIENT).set(col::CLIENTID, QStringLiteral("K%1").arg(i)).set(col::NAME, name)))
            return false;
    return true;
}

// The case's failure: what the statement (or the commit) told, "" when
// nothing failed.
using Run = std::function<QString(const TempCompany &company)>;

// The expected text is a function because the path is known only once the company has been made.
// asAnotherUser has the test share the folder before the run.
struct Case {
    const char *what;
    Run run;
    std::function<QString(const QString &file)> told;
    bool asAnotherUser = false;
};

// Opening, inserting and committing can each fail; the error is taken from the object whose step
// failed, the transaction or the query.
QString insertInTransaction(const QSqlDatabase &db)
{
    Transaction t(db);
    if (!t.isOpen())
        return t.error();
    sql::Query q(db);
    if (!insertMany(q))
        return q.error();
    return t.commit() ? QString() : t.error();
}

std::vector<Case> cases()
{
    return {
        {"a file at its largest size (a full disk)",
         [](const TempCompany &company) {
             const QString file = company.path();
             Connection c(file);
             sql::Query q(c.db());
             // With the limit set to the present page count the file cannot grow, so an insert
             // that needs a new page fails as on a full disk. The limit belongs to the connection,
             // so the inserts must use the same one.
             const int pages = q.scalar({QStringLiteral("pragma page_count"), {}}).value().toInt();
             q.exec({QStringLiteral("pragma max_page_count = %1").arg(pages), {}});
             return insertMany(q) ? QString() : q.error();
         },
         [](const QString &file) { return failed(file, "kettal pole ruumi"); }},
        {"a file-size limit",
         [](const TempCompany &company) {
             const QString file = company.path();
             Connection c(file);
             sql::Query q(c.db());
             // Taken at the file's present size, so a page added at its end goes over the limit.
             // Being declared last, it is destroyed before the connection closes.
             FileSizeLimit limit(QFileInfo(file).size());
             if (!limit.isSet())
                 return QStringLiteral("no limit");
             return insertInTransaction(c.db());
         },
         [](const QString &file) { return failed(file, "fail on liiga suur"); }},
        {"another connection writing",
         [](const TempCompany &company) {
             const QString file = company.path();
             Connection other(file), c(file);
             sql::Query o(other.db());
             // An exclusive begin takes the lock at once, so the first insert of the other
             // connection is already refused.
             o.exec({QStringLiteral("begin exclusive"), {}});
             sql::Query q(c.db());
             const QString told = insertMany(q) ? QString() : q.error();
             o.exec({QStringLiteral("rollback"), {}});
             return told;
         },
         [](const QString &file) { return failed(file, "fail on kasutusel"); }},
        {"another connection reading at the commit",
         [](const TempCompany &company) {
             const QString file = company.path();
             Connection other(file), c(file);
             sql::Query o(other.db());
             // A plain begin locks nothing yet; the select after it takes the read lock, and the
             // open transaction holds it until the rollback.
             o.exec({QStringLiteral("begin"), {}});
             (void)o.scalar({QStringLiteral("select count(*) from CLIENT"), {}});
             // The reader does not stop the inserts from being prepared, but the commit needs the
             // file to itself and is refused.
             const QString told = insertInTransaction(c.db());
             o.exec({QStringLiteral("rollback"), {}});
             return told;
         },
         [](const QString &file) { return failed(file, "fail on kasutusel"); }},
        {"a file the user may only read",
         [](const TempCompany &company) {
             const QString file = company.path();
             // Others may read the file but not write it. The mode is changed before the switch,
             // since another user could not change it.
             if (::chmod(QFile::encodeName(file).constData(), 0644) != 0)
                 return QStringLiteral("no chmod");
             // Declared before the connection, so the file is both opened and closed while acting
             // as the other user.
             anotheruser::AsAnotherUser other;
             Connection c(file);
             sql::Query q(c.db());
             return insertMany(q) ? QString() : q.error();
         },
         [](const QString &file) { return failed(file, "puudub õigus"); }, true},
        {"a folder the user may not write",
         [](const TempCompany &company) {
             const QString file = company.path();
             // Here the file itself is writable by all and the folder is not: SQLite cannot create
             // its journal beside the file, so the change fails all the same.
             if (::chmod(QFile::encodeName(file).constData(), 0666) != 0
                 || ::chmod(QFile::encodeName(QFileInfo(file).path()).constData(), 0755) != 0)
                 return QStringLiteral("no chmod");
             anotheruser::AsAnotherUser other;
             Connection c(file);
             sql::Query q(c.db());
             return insertMany(q) ? QString() : q.error();
         },
         [](const QString &file) {
             // The reason alone would not point to the folder, so a second line is expected that
             // names it and the missing right.
             return failed(file, "muudatust ei saanud kirjutada")
                 + QStringLiteral("\nKausta %1 ei saanud faile kirjutada: puudub õigus").arg(QFileInfo(file).absolutePath());
         },
         true},
        {"books opened to be read",
         [](const TempCompany &company) {
             const QString file = company.path();
             // The refusal comes from how the connection was opened, not from the file's rights,
             // so the reason differs from the one for missing rights.
             Connection c(file, QStringLiteral("QSQLITE_OPEN_READONLY"));
             sql::Query q(c.db());
             return insertMany(q) ? QString() : q.error();
         },
         [](const QString &file) { return failed(file, "andmebaas on avatud ainult lugemiseks"); }},
        // SQLite counts a file removed or replaced under its connection as
        // read-only: the user is to hear what happened, not to look at rights.
        {"a file removed under the connection",
         [](const TempCompany &company) {
             const QString file = company.path();
             Connection c(file);
             sql::Query q(c.db());
             // A read that succeeds first shows the connection works, so the later failure comes
             // from the removal.
             if (q.scalar({QStringLiteral("select count(*) from CLIENT"), {}}).failed())
                 return q.error();
             if (!QFile::remove(file))
                 return QStringLiteral("not removed");
             return insertMany(q) ? QString() : q.error();
         },
         [](const QString &file) { return failed(file, "fail on vahepeal kustutatud või teisega asendatud"); }},
        {"a file replaced under the connection, at the commit",
         [](const TempCompany &company) {
             const QString file = company.path(), other = file + QStringLiteral(".other");
             Connection c(file);
             sql::Query q(c.db());
             if (q.scalar({QStringLiteral("select count(*) from CLIENT"), {}}).failed())
                 return q.error();
             // The rename puts the copy under the old name while the connection still holds the
             // former file. The contents are equal; what differs is which file the path leads to.
             if (!QFile::copy(file, other)
                 || ::rename(QFile::encodeName(other).constData(), QFile::encodeName(file).constData()) != 0)
                 return QStringLiteral("not replaced");
             return insertInTransaction(c.db());
         },
         [](const QString &file) { return failed(file, "fail on vahepeal kustutatud või teisega asendatud"); }},
        {"a damaged page",
         [](const TempCompany &company) {
             const QString file = company.path();
             Connection c(file);
             sql::Query q(c.db());
             // The rows come first, so that the table has pages of its own to damage.
             if (!insertMany(q))
                 return q.error();
             if (!company.damageTablePage(QStringLiteral("CLIENT")))
                 return QStringLiteral("not damaged");
             QStringList names;
             // Reads the names themselves: a mere count could be answered from an index, without
             // touching the damaged page.
             return q.forEachRow(sql::Select({col::NAME}).from(col::CLIENT), [&] { names << q.value(0).toString(); }) ? QString()
                                                                                                                      : q.error();
         },
         [](const QString &file) { return failed(file, "andmebaas on rikutud"); }},
        {"a file that is no database",
         [](const TempCompany &company) {
             const QString file = company.path();
             QFile f(file);
             // The file needs contents that are not a database; SQLite would take an empty one for
             // a new database.
             if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(QByteArray(8192, 'a')) != 8192)
                 return QStringLiteral("not written");
             f.close();
             Connection c(file);
             sql::Query q(c.db());
             // Opening does not yet read the header, so the failure shows at the first query.
             return q.scalar({QStringLiteral("select count(*) from sqlite_master"), {}}).failed() ? q.error() : QString();
         },
         [](const QString &file) { return failed(file, "see ei ole andmebaas"); }},
        {"a code taken twice (a constraint)",
         [](const TempCompany &company) {
             const QString file = company.path();
             Connection c(file);
             sql::Query q(c.db());
             q.exec(sql::Insert(col::ACCOUNTS).set(col::ACCOUNT, QStringLiteral("1000")));
             return q.exec(sql::Insert(col::ACCOUNTS).set(col::ACCOUNT, QStringLiteral("1000"))) ? QString() : q.error();
         },
         [](const QString &file) {
             // SQLite's own words stay in the brackets, as they name the table and column whose
             // rule was broken.
             return failed(file, "andmebaasi reegel ei luba seda muudatust (UNIQUE constraint failed: ACCOUNTS.ACCOUNT)");
         }},
    };
}

} // namespace

TEST(DbError, EveryFailureNamesTheFileAndTheReason)
{
    for (const Case &c : cases()) {
        SCOPED_TRACE(c.what);
        TempCompany company;
        ASSERT_TRUE(company.ok());
        if (c.asAnotherUser) {
            ASSERT_TRUE(anotheruser::shareFolder(company.dir()));
        }
        // Clears what an earlier case recorded, so that the text compared below comes from this
        // run.
        clearLastDbError();
        const QString told = c.run(company);
        EXPECT_EQ(told, c.told(company.path()));
        EXPECT_EQ(lastDbError(), told);
        // A case may have narrowed the modes of the file or folder, so the folder is shared again
        // before the company is destroyed at the end of the turn.
        ASSERT_TRUE(anotheruser::shareFolder(company.dir()));
    }
}

// A database in memory has no path to name, so the message speaks of the temporary database and
// keeps SQLite's text about the missing table.
TEST(DbError, ADatabaseInMemoryIsNamedAsTheTemporaryOne)
{
    sql::ScratchDatabase scratch;
    ASSERT_TRUE(scratch.isOpen());
    QString error;
    EXPECT_FALSE(scratch.execAll({QStringLiteral("select * from NOTHERE")}, &error));
    EXPECT_EQ(error,
              QStringLiteral("Ajutist andmebaasi ei saanud kasutada: andmebaas ei täitnud päringut (no such table: NOTHERE)"));
}
