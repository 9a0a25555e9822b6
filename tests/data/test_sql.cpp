#include "data/booksversion.h"
#include "data/dberror.h"
#include "data/globals.h"
#include "data/schema.h"
#include "data/sql.h"
#include "data/transaction.h"
#include "dataconnection.h"
#include "support/tempcompany.h"

#include <QDate>
#include <QFile>
#include <sqlite3.h>
#include <gtest/gtest.h>
#include <stdexcept>

TEST(Sql, StatementsBindEveryValue)
{
    const sql::Statement s =
        sql::Select({col::ID, sql::sum(col::DSUM).as(col::DSUM)})
            .from(col::ENTRIES)
            .innerJoin(col::ACCOUNTS, sql::Expr(col::ACCOUNTS, col::ACCOUNT) == sql::Expr(col::ENTRIES, col::ACCOUNT))
            .where(col::TRDATE >= QStringLiteral("2015-01-01") && col::CLIENTID == QVariant())
            .where(col::DOCTYPE != QStringLiteral("A"))
            .groupBy({col::ID})
            .orderBy({sql::desc(col::ID)});
    EXPECT_EQ(s.text,
              QStringLiteral("select ID, sum(DSUM) as DSUM from ENTRIES inner join ACCOUNTS on ACCOUNTS.ACCOUNT = ENTRIES.ACCOUNT"
                             " where ((TRDATE >= ?) and (CLIENTID is NULL)) and (DOCTYPE <> ?) group by ID order by ID desc"));
    EXPECT_EQ(s.values, (QVariantList{QStringLiteral("2015-01-01"), QStringLiteral("A")}));

    const sql::Statement u =
        sql::Update(col::ITEMS).set(col::AMOUNT, sql::Expr(col::AMOUNT) + 2.5).set(col::NAME, QString()).where(col::ITEMID == 7);
    EXPECT_EQ(u.text, QStringLiteral("update ITEMS set AMOUNT = (AMOUNT + ?), NAME = ? where ITEMID = ?"));
    EXPECT_EQ(u.values.size(), 3);

    EXPECT_EQ(sql::Delete(col::DOCROW).where(sql::in(col::DOCID, QVariantList{})).statement().text,
              QStringLiteral("delete from DOCROW where 0"));
    EXPECT_EQ(sql::boundValue(QDate(2015, 3, 7)), QVariant(QStringLiteral("2015-03-07")));
    EXPECT_TRUE(sql::boundValue(QString()).isNull());
}

TEST(Sql, RunsOnACompanyFile)
{
    TempCompany company;
    ASSERT_TRUE(company.ok());
    DataConnection c(company.path());
    sql::Query q(c.db());

    const QString hostile = QStringLiteral("x'); delete from CLIENT; --");
    ASSERT_TRUE(q.exec(
        sql::Insert(col::CLIENT).set(col::CLIENTID, QStringLiteral("K1")).set(col::NAME, hostile).set(col::REFNO, QString())));
    const qint64 id = q.lastInsertId();
    EXPECT_GT(id, 0);
    ASSERT_TRUE(
        q.exec(sql::Insert(col::CLIENT).set(col::CLIENTID, QStringLiteral("K10")).set(col::NAME, QStringLiteral("Teine"))));
    ASSERT_TRUE(
        q.exec(sql::Insert(col::CLIENT).set(col::CLIENTID, QStringLiteral("k2")).set(col::NAME, QStringLiteral("Kolmas"))));

    ASSERT_TRUE(
        q.exec(sql::Select({col::ID, col::NAME, col::REFNO}).from(col::CLIENT).where(col::CLIENTID == QStringLiteral("K1"))));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(col::ID).toLongLong(), id);
    EXPECT_EQ(q.value(col::NAME).toString(), hostile);
    EXPECT_TRUE(q.value(col::REFNO).isNull()); // empty text stored as NULL

    EXPECT_EQ(q.scalar(sql::Select({sql::countAll()}).from(col::CLIENT).where(col::REFNO == QVariant())).value().toInt(), 3);
    EXPECT_EQ(
        q.scalar(sql::Select({sql::countAll()}).from(col::CLIENT).where(sql::startsWith(col::CLIENTID, QStringLiteral("K1"))))
            .value()
            .toInt(),
        2);
    EXPECT_EQ(q.scalar(sql::Select({sql::countAll()})
                           .from(col::CLIENT)
                           .where(sql::in(col::CLIENTID, {QStringLiteral("k2"), QStringLiteral("K10")})))
                  .value()
                  .toInt(),
              2);

    ASSERT_TRUE(q.exec(sql::Update(col::CLIENT).set(col::PAYTERM, QStringLiteral("14")).where(col::ID == id)));
    EXPECT_EQ(q.rowsAffected(), 1);
    ASSERT_TRUE(q.exec(sql::Delete(col::CLIENT).where(col::ID == id)));
    EXPECT_EQ(company.scalar(QStringLiteral("select count(*) from CLIENT")).toInt(), 2);
}

TEST(Sql, AFailedStatementYieldsTheDatabaseText)
{
    TempCompany company;
    ASSERT_TRUE(company.ok());
    DataConnection c(company.path());
    sql::Query q(c.db());
    ASSERT_TRUE(q.exec(sql::Insert(col::ACCOUNTS).set(col::ACCOUNT, QStringLiteral("1000"))));
    EXPECT_FALSE(q.exec(sql::Insert(col::ACCOUNTS).set(col::ACCOUNT, QStringLiteral("1000"))));
    EXPECT_TRUE(q.error().contains(QStringLiteral("UNIQUE"))) << q.error().toStdString();
    EXPECT_EQ(lastDbError(), q.error());
    EXPECT_EQ(dbErrorMarkup(QStringLiteral("viga")), QStringLiteral("[* viga]"));
}

TEST(Sql, ScratchDatabaseTakesLiteralSql)
{
    sql::ScratchDatabase scratch;
    ASSERT_TRUE(scratch.isOpen());
    ASSERT_TRUE(scratch.execAll(
        {QStringLiteral("create table ROWS (ROWNO text, SUM real)"), QStringLiteral("insert into ROWS values ('1', 2.5)")}));
    sql::Query q(scratch.db());
    EXPECT_EQ(q.scalar(sql::Select({sql::sum(col::SUM)}).from(SqlId("ROWS"))).value().toDouble(), 2.5);
    QString error;
    EXPECT_FALSE(scratch.execAll({QStringLiteral("select * from NOTHERE")}, &error));
    EXPECT_FALSE(error.isEmpty());
}

// A term no index serves reads the same rows through another plan; an
// empty text is a term of its own (a bound one is NULL); rows are skipped
// after a limit.
TEST(Sql, UnindexedTermsEmptyTextAndOffset)
{
    const sql::Statement s = sql::Select({col::ID})
                                 .from(col::ENTRIES)
                                 .where(sql::unindexed(col::TRDATE) >= QStringLiteral("2024-01-02")
                                        && sql::Expr(col::ACCOUNT) > sql::Expr::emptyText())
                                 .orderBy({col::ID})
                                 .limit(1)
                                 .offset(1);
    EXPECT_EQ(s.text,
              QStringLiteral("select ID from ENTRIES where ((+TRDATE) >= ?) and (ACCOUNT > '') order by ID limit ? offset ?"));
    EXPECT_EQ(s.values, (QVariantList{QStringLiteral("2024-01-02"), 1, 1}));

    TempCompany company;
    ASSERT_TRUE(company.ok());
    ASSERT_TRUE(company.exec(QStringLiteral("insert into ENTRIES (TRDATE, ACCOUNT) values ('2024-01-01', ''), "
                                            "('2024-01-02', NULL), ('2024-01-03', '1000'), ('2024-01-04', '1000')")));
    DataConnection c(company.path());
    sql::Query q(c.db());
    auto count = [&q](const sql::Expr &cond) {
        return q.scalar(sql::Select({sql::countAll()}).from(col::ENTRIES).where(cond)).value().toInt();
    };
    EXPECT_EQ(count(sql::unindexed(col::TRDATE) >= QStringLiteral("2024-01-02")), 3);
    EXPECT_EQ(count(sql::Expr(col::TRDATE) >= QStringLiteral("2024-01-02")), 3);
    EXPECT_EQ(count(sql::Expr(col::ACCOUNT) == sql::Expr::emptyText()), 1);
    EXPECT_EQ(count(col::ACCOUNT == QString()), 1); // is NULL
    EXPECT_EQ(q.scalar(s).value().toInt(), 4);
    // The plan of the unindexed term does not search the date index.
    QStringList plan;
    ASSERT_TRUE(q.forEachRow(sql::Statement{QStringLiteral("explain query plan ") + s.text, s.values},
                             [&] { plan << q.value(3).toString(); }));
    EXPECT_FALSE(plan.join(u'|').contains(QStringLiteral("TRDATE"))) << plan.join(u'|').toStdString();
}

// The mark of the books changes with every write to them, through the
// connection that reads it (a write rolled back too) or through another to
// the same file, and with nothing else.
TEST(Sql, TheBooksVersionChangesWithEveryWrite)
{
    TempCompany company;
    ASSERT_TRUE(company.ok());
    DataConnection reader(company.path()), other(company.path());
    BooksVersion before, now;
    ASSERT_TRUE(readBooksVersion(reader.db(), before));
    sql::Query r(reader.db()), o(other.db());
    const sql::Statement insert = sql::Insert(col::ENTRIES).set(col::ACCOUNT, QStringLiteral("1000"));

    // Reads, and a write that changes no row, leave it.
    EXPECT_FALSE(r.scalar(sql::Select({sql::countAll()}).from(col::ENTRIES)).failed());
    ASSERT_TRUE(r.exec(sql::Update(col::ENTRIES).set(col::DSUM, 1.0).where(col::ID == 99)));
    ASSERT_TRUE(readBooksVersion(reader.db(), now));
    EXPECT_EQ(now, before);

    ASSERT_TRUE(o.exec(insert));
    ASSERT_TRUE(readBooksVersion(reader.db(), now));
    EXPECT_NE(now, before);
    EXPECT_EQ(now.changes, before.changes);

    before = now;
    ASSERT_TRUE(r.exec(insert));
    ASSERT_TRUE(readBooksVersion(reader.db(), now));
    EXPECT_NE(now, before);

    before = now;
    {
        Transaction t(reader.db());
        ASSERT_TRUE(t.isOpen());
        ASSERT_TRUE(r.exec(sql::Update(col::ENTRIES).set(col::DSUM, 5.0)));
    } // rolled back
    ASSERT_TRUE(readBooksVersion(reader.db(), now));
    EXPECT_NE(now, before);
    EXPECT_EQ(r.scalar(sql::Select({sql::countAll()}).from(col::ENTRIES).where(col::DSUM == 5.0)).value().toInt(), 0);
}

// The open company's books are held by the program's connection: no other
// connection writes them, and every write through the connection changes
// the mark, one that changes no row (a table or index made, changed or
// dropped) too. Another connection's write is refused, the mark as it was.
TEST(Sql, TheBooksVersionOfHeldBooksChangesWithEveryWriteOfTheirConnection)
{
    TempCompany company;
    ASSERT_TRUE(company.ok());
    ASSERT_TRUE(openCompanyDb(company.path()));
    const struct {
        const char *what;
        const char *sql;
    } writes[] = {
        {"a row added", "insert into ENTRIES (ACCOUNT, DSUM) values ('1000', 1)"},
        {"a row changed", "update ENTRIES set DSUM = 2"},
        {"every row deleted", "delete from ENTRIES"},
        {"a table made", "create table MUU (V integer)"},
        {"an index made", "create index MUU_V on MUU (V)"},
        {"an index dropped", "drop index MUU_V"},
        {"an empty table dropped", "drop table MUU"},
        {"a column added", "alter table CLIENT add column MUU text"},
    };
    sqlite3 *other = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(company.path()).constData(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    for (const auto &write : writes) {
        SCOPED_TRACE(write.what);
        BooksVersion before, now;
        ASSERT_TRUE(readBooksVersion(companyDb(), before));
        EXPECT_EQ(sqlite3_exec(other, "insert into ENTRIES (ACCOUNT) values ('2000')", nullptr, nullptr, nullptr) & 0xff,
                  SQLITE_BUSY);
        ASSERT_TRUE(readBooksVersion(companyDb(), now));
        EXPECT_EQ(now, before);
        sql::Query q(companyDb());
        ASSERT_TRUE(q.exec(sql::Statement{QString::fromLatin1(write.sql), {}})) << q.error().toStdString();
        ASSERT_TRUE(readBooksVersion(companyDb(), now));
        EXPECT_NE(now, before);
    }
    sqlite3_close(other);
    closeCompanyDb();
}

namespace {

// A company file whose CLIENT table spans many pages, one of them damaged when asked.
class DamagedRowsTest : public ::testing::Test {
protected:
    static constexpr int kClients = 3000;

    void SetUp() override
    {
        ASSERT_TRUE(company.ok());
        QStringList fill{QStringLiteral("begin")};
        for (int i = 1; i <= kClients; ++i)
            fill << QStringLiteral("insert into CLIENT (CLIENTID, NAME) values ('K%1', 'Klient number %1')").arg(i);
        fill << QStringLiteral("commit");
        ASSERT_TRUE(company.execAll(fill));
    }

    // Reads every client code through the row loop; false as the loop reports.
    bool readAll(sql::Query &q, QStringList &codes) const
    {
        codes.clear();
        return q.forEachRow(sql::Select({col::CLIENTID}).from(col::CLIENT).orderBy({col::ID}),
                            [&] { codes << q.value(0).toString(); });
    }

    TempCompany company;
    DataConnection c{company.path()};
};

} // namespace

TEST_F(DamagedRowsTest, TheRowLoopVisitsEveryRowOrFails)
{
    sql::Query q(c.db());
    QStringList codes;
    ASSERT_TRUE(readAll(q, codes)) << q.error().toStdString();
    EXPECT_EQ(codes.size(), kClients);
    EXPECT_TRUE(q.error().isEmpty());

    // A row that returns false stops the loop and fails it, with no database error.
    int visited = 0;
    EXPECT_FALSE(q.forEachRow(sql::Select({col::CLIENTID}).from(col::CLIENT), [&] { return ++visited < 10; }));
    EXPECT_EQ(visited, 10);
    EXPECT_TRUE(q.error().isEmpty());

    // A statement that fails visits nothing.
    visited = 0;
    EXPECT_FALSE(q.forEachRow(sql::Select({col::CLIENTID}).from(SqlId("NOTHERE")), [&] { ++visited; }));
    EXPECT_EQ(visited, 0);
    EXPECT_TRUE(q.error().contains(QStringLiteral("NOTHERE"))) << q.error().toStdString();

    // A damaged page: the rows before it read, then the loop fails with the database's text.
    ASSERT_TRUE(company.damageTablePage(QStringLiteral("CLIENT")));
    EXPECT_FALSE(readAll(q, codes));
    EXPECT_GT(codes.size(), 0);
    EXPECT_LT(codes.size(), kClients);
    EXPECT_TRUE(q.error().endsWith(QStringLiteral(": andmebaas on rikutud"))) << q.error().toStdString();
    EXPECT_EQ(lastDbError(), q.error());
    // The same statement again fails again: nothing is remembered as read.
    EXPECT_FALSE(readAll(q, codes));
}

// The open company's connection keeps the pages it read in memory and,
// holding the books, never asks whether their file changed: a page damaged
// on the disk (the fixture's, a disk's) is met by its next read all the
// same, a table's or an index's, as a connection opened anew meets it.
TEST_F(DamagedRowsTest, TheHeldConnectionMeetsAPageDamagedOnTheDisk)
{
    for (const char *damaged : {"CLIENT", "IDX_CLIENT$CLIENTID"}) {
        SCOPED_TRACE(damaged);
        TempCompany books;
        ASSERT_TRUE(books.ok());
        QStringList fill{QStringLiteral("begin")};
        for (int i = 1; i <= kClients; ++i)
            fill << QStringLiteral("insert into CLIENT (CLIENTID, NAME) values ('K%1', 'Klient number %1')").arg(i);
        fill << QStringLiteral("commit");
        ASSERT_TRUE(books.execAll(fill));
        ASSERT_TRUE(openCompanyDb(books.path()));
        const sql::Statement read = QByteArray(damaged) == "CLIENT"
            ? sql::Select({col::CLIENTID}).from(col::CLIENT).orderBy({col::ID})
            : sql::Select({col::CLIENTID}).from(col::CLIENT).orderBy({col::CLIENTID});
        sql::Query q(companyDb());
        int rows = 0;
        ASSERT_TRUE(q.forEachRow(read, [&] { ++rows; })) << q.error().toStdString();
        EXPECT_EQ(rows, kClients);
        ASSERT_TRUE(books.damageTablePage(QString::fromLatin1(damaged)));
        rows = 0;
        EXPECT_FALSE(q.forEachRow(read, [&] { ++rows; }));
        EXPECT_LT(rows, kClients);
        EXPECT_TRUE(q.error().endsWith(QStringLiteral(": andmebaas on rikutud"))) << q.error().toStdString();
        closeCompanyDb();
    }
}

TEST_F(DamagedRowsTest, FirstRowAndScalarTellNoRowFromAFailure)
{
    sql::Query q(c.db());
    const sql::FirstRow count = q.scalar(sql::Select({sql::countAll()}).from(col::CLIENT));
    EXPECT_TRUE(count.hasRow());
    EXPECT_FALSE(count.failed());
    EXPECT_EQ(count.value().toInt(), kClients);

    const sql::FirstRow none = q.scalar(sql::Select({col::NAME}).from(col::CLIENT).where(col::ID == -5));
    EXPECT_FALSE(none.hasRow());
    EXPECT_FALSE(none.failed());
    EXPECT_TRUE(none.value().isNull());

    const sql::FirstRow nullValue =
        q.scalar(sql::Select({col::REFNO}).from(col::CLIENT).where(col::CLIENTID == QStringLiteral("K1")));
    EXPECT_TRUE(nullValue.hasRow());
    EXPECT_TRUE(nullValue.value().isNull());

    const sql::FirstRow broken = q.scalar(sql::Select({col::NAME}).from(SqlId("NOTHERE")));
    EXPECT_TRUE(broken.failed());
    EXPECT_FALSE(broken.hasRow());
    EXPECT_FALSE(q.error().isEmpty());

    // The first row of a record: its values from the query.
    const sql::FirstRow row = q.firstRow(sql::Select({col::CLIENTID, col::NAME}).from(col::CLIENT).orderBy({col::ID}));
    ASSERT_TRUE(row.hasRow());
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("Klient number 1"));

    // A count over a damaged table fails; the first row before the damage still reads.
    ASSERT_TRUE(company.damageTablePage(QStringLiteral("CLIENT")));
    const sql::FirstRow damaged = q.scalar(sql::Select({sql::countAll()}).from(col::CLIENT).where(sql::notNull(col::NAME)));
    EXPECT_TRUE(damaged.failed());
    EXPECT_FALSE(damaged.hasRow());
    EXPECT_TRUE(q.error().endsWith(QStringLiteral(": andmebaas on rikutud"))) << q.error().toStdString();
    EXPECT_TRUE(q.firstRow(sql::Select({col::NAME}).from(col::CLIENT).orderBy({col::ID})).hasRow());
}

namespace {

// A company file and a writer of DEPARTMENT rows on a connection of its own.
class TransactionTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(company.ok()); }
    bool insert(const char *code) const
    {
        sql::Query q(c.db());
        return q.exec(sql::Insert(col::DEPARTMENT).set(col::DEPARTMENTID, QString::fromLatin1(code)));
    }

    TempCompany company;
    DataConnection c{company.path()};
};

} // namespace

TEST_F(TransactionTest, CommitsOrLeavesTheBooksAsTheyWere)
{

    EXPECT_TRUE(runInTransaction(c.db(), [&] { return insert("A") && insert("B"); }));
    const QString before = company.dump();

    QString error;
    EXPECT_FALSE(runInTransaction(
        c.db(), [&] { return insert("C") && insert("A"); }, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("UNIQUE")));
    EXPECT_FALSE(runInTransaction(
        c.db(),
        [&]() -> bool {
            insert("D");
            throw std::runtime_error("katki");
        },
        &error));
    EXPECT_EQ(error, QStringLiteral("katki"));
    EXPECT_EQ(company.dump(), before);

    // A nested writer that fails rolls back only its own writes.
    EXPECT_TRUE(runInTransaction(c.db(), [&] {
        const bool outer = insert("E");
        const bool inner = runInTransaction(c.db(), [&] { return insert("F") && insert("A"); });
        return outer && !inner;
    }));
    EXPECT_EQ(
        company.scalar(QStringLiteral("select group_concat(DEPARTMENTID) from (select DEPARTMENTID from DEPARTMENT order by ID)"))
            .toString(),
        QStringLiteral("A,B,E"));

    {
        Transaction t(c.db());
        ASSERT_TRUE(t.isOpen());
        insert("G");
    } // not committed
    EXPECT_EQ(company.scalar(QStringLiteral("select count(*) from DEPARTMENT")).toInt(), 3);
}

TEST_F(TransactionTest, WritesAfterTheDatabaseDroppedTheTransactionAreUndoneToo)
{
    // A failing statement may make SQLite roll the whole transaction back by
    // itself (a full disk, an I/O error; here a trigger asks for it). A writer
    // that reports the failure and goes on would then write outside any
    // transaction: those writes must not stay either, and the commit fails.
    ASSERT_TRUE(insert("A"));
    ASSERT_TRUE(company.exec(QStringLiteral("create trigger dropall before insert on DEPARTMENT when new.DEPARTMENTID = 'X'"
                                            " begin select raise(rollback, 'tehing katkestatud'); end")));
    const QString before = company.dump();

    for (const bool nested : {false, true}) {
        QString error;
        const bool committed = runInTransaction(
            c.db(),
            [&] {
                const bool first = insert("B");
                auto goOn = [&] {
                    const bool failed = !insert("X"); // reported, and the writer goes on
                    return failed && insert("C") && insert("D");
                };
                const bool rest = nested ? runInTransaction(c.db(), goOn) : goOn();
                insert("E");
                return first && (nested || rest);
            },
            &error);
        EXPECT_FALSE(committed) << nested;
        EXPECT_TRUE(error.contains(QStringLiteral("tehing katkestatud"))) << error.toStdString();
        EXPECT_EQ(company.dump(), before) << nested;
        // The connection works normally afterwards.
        EXPECT_TRUE(runInTransaction(c.db(), [&] { return insert("F"); })) << nested;
        ASSERT_TRUE(company.exec(QStringLiteral("delete from DEPARTMENT where DEPARTMENTID = 'F'")));
    }
}

TEST_F(TransactionTest, AFailedStatementKeepsTheWriterFromCommitting)
{
    ASSERT_TRUE(insert("A"));
    const QString before = company.dump();

    // The writer forgets a failed statement and reports success: nothing lands.
    QString error;
    EXPECT_FALSE(runInTransaction(
        c.db(),
        [&] {
            insert("B");
            insert("A"); // UNIQUE fails, and the writer goes on
            insert("C");
            return true;
        },
        &error));
    EXPECT_TRUE(error.contains(QStringLiteral("UNIQUE"))) << error.toStdString();
    EXPECT_EQ(company.dump(), before);

    // The same by hand: commit() refuses and says why.
    {
        Transaction t(c.db());
        ASSERT_TRUE(t.isOpen());
        insert("D");
        insert("A");
        EXPECT_FALSE(t.commit());
        EXPECT_TRUE(t.error().contains(QStringLiteral("UNIQUE"))) << t.error().toStdString();
    }
    EXPECT_EQ(company.dump(), before);

    // A failed read counts as much as a failed write.
    EXPECT_FALSE(runInTransaction(c.db(), [&] {
        insert("E");
        sql::Query q(c.db());
        q.exec(sql::Select({col::NAME}).from(SqlId("NOTHERE")));
        return true;
    }));
    EXPECT_EQ(company.dump(), before);

    // The connection commits normally afterwards.
    EXPECT_TRUE(runInTransaction(c.db(), [&] { return insert("F"); }));
}

TEST_F(TransactionTest, AFailureUndoneByItsOwnSavepointLeavesTheOuterWriterWhole)
{
    // A writer that lets a statement fail on purpose runs it in a savepoint
    // of its own and rolls that back: the outer writer still commits.
    EXPECT_TRUE(runInTransaction(c.db(), [&] {
        const bool outer = insert("A");
        Transaction tryIt(c.db());
        const bool inner = insert("B") && insert("A");
        EXPECT_FALSE(inner);
        tryIt.rollback();
        return outer && insert("C");
    }));
    EXPECT_EQ(
        company.scalar(QStringLiteral("select group_concat(DEPARTMENTID) from (select DEPARTMENTID from DEPARTMENT order by ID)"))
            .toString(),
        QStringLiteral("A,C"));

    // An inner writer that forgot its failure is refused on its own; the outer
    // writer that looks at that answer decides for itself.
    QString innerError;
    EXPECT_TRUE(runInTransaction(c.db(), [&] {
        const bool inner = runInTransaction(
            c.db(),
            [&] {
                insert("D");
                insert("A");
                return true;
            },
            &innerError);
        return !inner && insert("E");
    }));
    EXPECT_TRUE(innerError.contains(QStringLiteral("UNIQUE"))) << innerError.toStdString();
    EXPECT_EQ(
        company.scalar(QStringLiteral("select group_concat(DEPARTMENTID) from (select DEPARTMENTID from DEPARTMENT order by ID)"))
            .toString(),
        QStringLiteral("A,C,E"));

    // A failure in the outer transaction is not undone by an inner savepoint that commits.
    EXPECT_FALSE(runInTransaction(c.db(), [&] {
        insert("A");
        return runInTransaction(c.db(), [&] { return insert("G"); });
    }));
    EXPECT_EQ(company.scalar(QStringLiteral("select count(*) from DEPARTMENT where DEPARTMENTID = 'G'")).toInt(), 0);
}
