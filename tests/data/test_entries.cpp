/*
 * Exercises an Entries list against a temporary company file, from posting lines in memory to rows
 * in the ENTRIES table. A build runs SetHeader, AddPosting, Save, in that order; where rows are
 * already stored, Load and ClearPostings come first, so the stored rows can be taken over by the
 * new postings. The helpers ids() and rows() read document 5 back from the table, so most checks
 * look at what was written as well as at the list. Several tests break the table or the input on
 * purpose, and then check that Save or Load reports failure and that the stored rows are
 * untouched.
 */
#include "data/entries.h"
#include "data/schema.h"
#include "data/sql.h"
#include "data/transaction.h"
#include "data/values.h"
#include "dataconnection.h"
#include "support/tempcompany.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

// EqualKeysMerge also passes this number explicitly, to show that a posting with this number and
// one with none share a key.
const QString DocNo = QStringLiteral("A-17");

class EntriesTest : public ::testing::Test {
protected:
    // A fatal failure here makes the test body be skipped, so the tests may use conn without
    // checking it.
    void SetUp() override
    {
        ASSERT_TRUE(company.ok());
        conn = std::make_unique<DataConnection>(company.path());
    }

    // A new list has no lines of its own; what it shows after Load comes from the table, not from
    // an earlier list.
    Entries list() const { return Entries(conn->db()); }

    // Must come before AddPosting: a line takes its entry number and, when the posting names none,
    // its document number from the header as it is added.
    void header(Entries &e, qint64 docId = 5) const
    {
        e.SetHeader(docId, qint64(12), QStringLiteral("A"), DocNo, QStringLiteral("2015-03-07"));
    }

    // Stores postings for document 5 as a fresh save would and returns the row ids.
    QList<qint64> store(const QStringList &accounts)
    {
        // ClearPostings after Load marks the stored rows for deletion, and each AddPosting with a
        // new key then takes one of them back. Calling this again on the same document therefore
        // re-uses its rows instead of adding to them.
        Entries e = list();
        e.Load(5);
        e.ClearPostings();
        header(e);
        for (const QString &a : accounts)
            e.AddPosting(a, 10.0, QVariant(), QVariant(), QVariant(), QVariant(), QVariant());
        // EXPECT and not ASSERT, since ASSERT returns without a value and does not compile in a
        // function that returns one. Callers check the size of the returned list where they index
        // into it.
        EXPECT_TRUE(e.Save()) << e.error().toStdString();
        return ids();
    }

    // After a failed Load, a build on the list must neither save nor renumber.
    void expectBuildRefused(Entries &e) const
    {
        // These are the same steps that succeed after a good Load, so the refusal has to come from
        // the failed one.
        e.ClearPostings();
        header(e);
        e.AddPosting(QStringLiteral("1000"), 10.0, QVariant(), QVariant(), QVariant(), QVariant(), QVariant());
        EXPECT_FALSE(e.Save());
        EXPECT_FALSE(e.UpdateAll());
    }

    // Ascending ids give the order in which the rows were first inserted, so tests can compare
    // prefixes of two results.
    QList<qint64> ids() const
    {
        QList<qint64> out;
        sql::Query q(conn->db());
        q.exec(sql::Select({col::ID}).from(col::ENTRIES).where(col::DOCID == 5).orderBy({col::ID}));
        while (q.next())
            out << q.value(0).toLongLong();
        return out;
    }

    // Gives one "ACCOUNT:DSUM:CSUM" per row in id order, with N for NULL, such as "1000:10.0:N".
    // With no rows group_concat yields NULL, which turns into an empty string and equals an
    // expected "".
    QString rows() const
    {
        return company
            .scalar(QStringLiteral(
                "select group_concat(r, ';') from (select ACCOUNT || ':' || ifnull(DSUM,'N') || ':' || ifnull(CSUM,'N') as r"
                " from ENTRIES where DOCID = 5 order by ID)"))
            .toString();
    }

    // The order of these two matters: members are destroyed in reverse, so the connection goes
    // before the company it was opened on.
    TempCompany company;
    std::unique_ptr<DataConnection> conn;
};

} // namespace

TEST_F(EntriesTest, LoadKeepsOrSetsTheDocumentId)
{
    // Loading -1 succeeds with no lines and keeps the 42 set beforehand. Loading 7 finds no rows
    // either, but is a real request, so the list takes 7 as its document.
    Entries e = list();
    e.DOCID = 42;
    EXPECT_TRUE(e.Load(-1));
    EXPECT_TRUE(e.lines.empty());
    EXPECT_EQ(e.DOCID, 42);
    EXPECT_TRUE(e.Load(7));
    EXPECT_TRUE(e.lines.empty());
    EXPECT_EQ(e.DOCID, 7);
}

TEST_F(EntriesTest, NullAmountsLoadAsZero)
{
    // Written with plain SQL to have a NULL next to a real amount. The NULL reads as 0.0, and
    // reading it that way must not mark the line as changed.
    ASSERT_TRUE(company.exec(QStringLiteral("insert into ENTRIES (DOCID, ACCOUNT, DSUM, CSUM) values (5, '1000', NULL, 3.5)")));
    Entries e = list();
    ASSERT_TRUE(e.Load(5));
    ASSERT_EQ(e.lines.size(), 1u);
    EXPECT_EQ(e.lines[0].DSUM, 0.0);
    EXPECT_EQ(e.lines[0].CSUM, 3.5);
    EXPECT_EQ(e.lines[0].statusCode(), EntryLine::Loaded);
}

TEST_F(EntriesTest, AddPostingDropsEmptyOnes)
{
    // One posting and its outcome: whether AddPosting accepts it, and the text rows() gives after
    // a save.
    struct Case {
        QVariant account;
        QVariant debit;
        QVariant credit;
        bool taken;
        const char *stored; // DSUM as written, or N for NULL
    };
    // The amount is judged after rounding to cents: 0.004 becomes 0.00 and is dropped, while 0.006
    // becomes 0.01 and is kept. Either side is enough, so a zero debit with a credit of 2.0 is
    // taken and its debit is stored as NULL. A null or empty account is refused whatever the
    // amount.
    const Case cases[] = {
        {QVariant(), 5.0, QVariant(), false, ""},
        {QString(), 5.0, QVariant(), false, ""},
        {QStringLiteral("1000"), 0.004, QVariant(), false, ""},
        {QStringLiteral("1000"), -0.004, QVariant(), false, ""},
        {QStringLiteral("1000"), QVariant(), QVariant(), false, ""},
        {QStringLiteral("1000"), 0.006, QVariant(), true, "1000:0.01:N"},
        {QStringLiteral("1000"), -0.006, QVariant(), true, "1000:-0.01:N"},
        {QStringLiteral("1000"), 0.0, 2.0, true, "1000:N:2.0"},
    };
    for (const Case &c : cases) {
        // Each case starts from an empty table, so rows() shows its own posting alone.
        company.exec(QStringLiteral("delete from ENTRIES"));
        Entries e = list();
        header(e);
        EXPECT_EQ(e.AddPosting(c.account, c.debit, c.credit, QVariant(), QVariant(), QVariant(), QVariant()), c.taken);
        EXPECT_EQ(e.lines.size(), c.taken ? 1u : 0u);
        // Saving must succeed for the refused cases too: a list without lines is no error.
        ASSERT_TRUE(e.Save());
        EXPECT_EQ(rows(), QString::fromLatin1(c.stored)) << c.debit.toDouble();
    }
}

TEST_F(EntriesTest, EqualKeysMerge)
{
    Entries e = list();
    header(e);
    // The first three share a key, because a null or empty document number falls back to the
    // header's A-17: debit 100.0 + 20.5 = 120.5, credit 7.0. The other three differ in one key
    // part each (K2, OSA, A-1), so six postings make four lines.
    e.AddPosting(QStringLiteral("1200"), 100.0, QVariant(), QStringLiteral("K1"), QVariant(), QVariant(), QVariant());
    e.AddPosting(QStringLiteral("1200"), 20.5, QVariant(), QStringLiteral("K1"), QVariant(), QVariant(), DocNo);
    e.AddPosting(QStringLiteral("1200"), QVariant(), 7.0, QStringLiteral("K1"), QVariant(), QVariant(), QString());
    e.AddPosting(QStringLiteral("1200"), 1.0, QVariant(), QStringLiteral("K2"), QVariant(), QVariant(), QVariant());
    e.AddPosting(QStringLiteral("1200"), 1.0, QVariant(), QStringLiteral("K1"), QStringLiteral("OSA"), QVariant(), QVariant());
    e.AddPosting(QStringLiteral("1200"), 1.0, QVariant(), QStringLiteral("K1"), QVariant(), QVariant(), QStringLiteral("A-1"));
    ASSERT_EQ(e.lines.size(), 4u);
    EXPECT_EQ(e.lines[0].DSUM, 120.5);
    EXPECT_EQ(e.lines[0].CSUM, 7.0);
    EXPECT_EQ(e.lines[0].IDOCNO.toString(), DocNo);
    ASSERT_TRUE(e.Save());
    // Three and not four, since the line posted with document number A-1 keeps that as its IDOCNO.
    EXPECT_EQ(company
                  .scalar(QStringLiteral("select count(*) from ENTRIES where IDOCNO = 'A-17' and DOCNO = 'A-17' and DOCTYPE = 'A'"
                                         " and ENTRYNO = 12 and TRDATE = '2015-03-07'"))
                  .toInt(),
              3);
}

TEST_F(EntriesTest, StoredRowsAreReusedInOrder)
{
    // Stored rows are matched by position and not by account: below, account 9 lands in the row
    // that held account 1.
    const QList<qint64> three = store({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    ASSERT_EQ(three.size(), 3);

    // Two keys: the first two rows keep their ids, the third goes.
    EXPECT_EQ(store({QStringLiteral("9"), QStringLiteral("8")}), three.first(2));
    EXPECT_EQ(rows(), QStringLiteral("9:10.0:N;8:10.0:N"));

    // Four keys: both rows re-used, two inserted.
    const QList<qint64> four = store({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")});
    ASSERT_EQ(four.size(), 4);
    // Only the first two ids can be compared; the third row was deleted by the save in between.
    EXPECT_EQ(four.first(2), three.first(2));
    EXPECT_EQ(rows(), QStringLiteral("1:10.0:N;2:10.0:N;3:10.0:N;4:10.0:N"));
}

TEST_F(EntriesTest, MoreKeysThanStoredRowsUpdateEveryRowAndInsertTheRest)
{
    const QList<qint64> three = store({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    ASSERT_EQ(three.size(), 3);
    Entries e = list();
    ASSERT_TRUE(e.Load(5));
    e.ClearPostings();
    header(e);
    for (const char *a : {"7", "6", "5", "4"})
        e.AddPosting(QString::fromLatin1(a), 2.5, QVariant(), QVariant(), QVariant(), QVariant(), QVariant());
    ASSERT_EQ(e.lines.size(), 4u);
    // The first three postings take the loaded lines in id order and keep their ids. The fourth
    // finds none left, so it is New with id -1 until the save gives it a real one.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(e.lines[size_t(i)].statusCode(), EntryLine::Changed) << i;
        EXPECT_EQ(e.lines[size_t(i)].ID.toLongLong(), three[i]) << i;
    }
    EXPECT_EQ(e.lines[3].statusCode(), EntryLine::New);
    EXPECT_EQ(e.lines[3].ID.toLongLong(), -1);
    ASSERT_TRUE(e.Save()) << e.error().toStdString();
    const QList<qint64> four = ids();
    ASSERT_EQ(four.size(), 4);
    EXPECT_EQ(four.first(3), three);
    EXPECT_GT(four[3], three[2]);
    EXPECT_EQ(rows(), QStringLiteral("7:2.5:N;6:2.5:N;5:2.5:N;4:2.5:N"));
}

TEST_F(EntriesTest, FirstPostingTakesTheFirstMarkedRow)
{
    const QList<qint64> stored = store({QStringLiteral("1000"), QStringLiteral("2000")});
    Entries e = list();
    ASSERT_TRUE(e.Load(5));
    e.ClearPostings();
    header(e);
    // The second stored row already holds account 2000, yet the posting takes the first row. The
    // row left over stays marked, and a save would delete it.
    e.AddPosting(QStringLiteral("2000"), 3.0, QVariant(), QVariant(), QVariant(), QVariant(), QVariant());
    EXPECT_EQ(e.lines[0].ID.toLongLong(), stored[0]);
    EXPECT_EQ(e.lines[0].ACCOUNT.toString(), QStringLiteral("2000"));
    EXPECT_EQ(e.lines[0].statusCode(), EntryLine::Changed);
    EXPECT_EQ(e.lines[1].statusCode(), EntryLine::ToDelete);
}

TEST_F(EntriesTest, CancellingAmountsAreStoredAsNull)
{
    Entries e = list();
    header(e);
    e.AddPosting(QStringLiteral("1000"), 100.0, QVariant(), QVariant(), QVariant(), QVariant(), QVariant());
    // The zero test is made on each posting and not on the sum, so the line stays when 100 - 100
    // leaves nothing. Its row is still written, with NULL on both sides.
    e.AddPosting(QStringLiteral("1000"), -100.0, QVariant(), QVariant(), QVariant(), QVariant(), QVariant());
    ASSERT_EQ(e.lines.size(), 1u);
    ASSERT_TRUE(e.Save());
    EXPECT_EQ(rows(), QStringLiteral("1000:N:N"));
}

TEST_F(EntriesTest, UnchangedListWritesNothing)
{
    store({QStringLiteral("1000"), QStringLiteral("2000")});
    const QString before = company.dump();
    Entries e = list();
    // Without ClearPostings no line is marked for deletion, and with no posting added none is
    // changed, so Save succeeds with nothing to do.
    ASSERT_TRUE(e.Load(5));
    header(e);
    ASSERT_TRUE(e.Save());
    EXPECT_EQ(company.dump(), before);
}

TEST_F(EntriesTest, AFailedStatementRollsTheWholeDocumentBack)
{
    store({QStringLiteral("1000"), QStringLiteral("2000")});
    // Fires on inserts alone, so an update that reaches the account would pass.
    ASSERT_TRUE(company.exec(QStringLiteral(
        "create trigger refuse before insert on ENTRIES when new.ACCOUNT = 'BAD' begin select raise(abort, 'keelatud'); end")));
    // Taken after the trigger is made, so that a difference later can only come from the
    // document's own writes.
    const QString before = company.dump();

    Entries e = list();
    ASSERT_TRUE(e.Load(5));
    QString error;
    const bool saved = runInTransaction(
        conn->db(),
        [&] {
            sql::Query q(conn->db());
            if (!q.exec(sql::Update(col::DOCHEADER).set(col::TOTALSUM, 99.0).where(col::ID == 5)))
                return false;
            e.ClearPostings();
            header(e);
            // 3000 and 4000 take the two stored rows as updates; 5000 and BAD need inserts, and
            // BAD hits the trigger.
            for (const char *a : {"3000", "4000", "5000", "BAD"})
                e.AddPosting(QString::fromLatin1(a), 1.0, QVariant(), QVariant(), QVariant(), QVariant(), QVariant());
            return e.Save();
        },
        &error);
    EXPECT_FALSE(saved);
    // The lambda returns no more than false, yet the trigger's own text has to reach the caller.
    EXPECT_TRUE(error.contains(QStringLiteral("keelatud"))) << error.toStdString();
    EXPECT_EQ(company.dump(), before);
}

TEST_F(EntriesTest, AFailedLoadRefusesTheSave)
{
    store({QStringLiteral("1000"), QStringLiteral("2000")});
    // With the table out of the way the select in Load fails.
    ASSERT_TRUE(company.exec(QStringLiteral("alter table ENTRIES rename to ENTRIES_AWAY")));
    Entries e = list();
    EXPECT_FALSE(e.Load(5));
    EXPECT_FALSE(e.error().isEmpty());
    // The table is back before the build is tried, so a refusal can only come from what the list
    // remembers of its failed Load.
    ASSERT_TRUE(company.exec(QStringLiteral("alter table ENTRIES_AWAY rename to ENTRIES")));
    expectBuildRefused(e);
    EXPECT_EQ(company.scalar(QStringLiteral("select count(*) from ENTRIES")).toInt(), 2);
}

TEST_F(EntriesTest, AnUpdateOfAVanishedRowFails)
{
    store({QStringLiteral("1000")});
    Entries e = list();
    ASSERT_TRUE(e.Load(5));
    // The list still holds the id of a row that is now gone. An update that matches no row is no
    // error to SQL, so Save has to notice it itself. The posting equals the stored one, which
    // shows that a row taken over is written even when its values stay the same.
    ASSERT_TRUE(company.exec(QStringLiteral("delete from ENTRIES")));
    e.ClearPostings();
    header(e);
    e.AddPosting(QStringLiteral("1000"), 10.0, QVariant(), QVariant(), QVariant(), QVariant(), QVariant());
    EXPECT_FALSE(e.Save());
    EXPECT_FALSE(e.error().isEmpty());
}

TEST_F(EntriesTest, UpdateAllRenumbers)
{
    store({QStringLiteral("1000"), QStringLiteral("2000")});
    Entries e = list();
    ASSERT_TRUE(e.Load(5));
    // The date is a QDate here and a string elsewhere; both end up stored as yyyy-MM-dd text.
    // UpdateAll puts the new header on the loaded lines and leaves accounts and amounts alone.
    e.SetHeader(5, qint64(99), QStringLiteral("A"), DocNo, QDate(2016, 1, 2));
    ASSERT_TRUE(e.UpdateAll());
    EXPECT_EQ(company.scalar(QStringLiteral("select count(*) from ENTRIES where ENTRYNO = 99 and TRDATE = '2016-01-02'")).toInt(),
              2);
    EXPECT_EQ(rows(), QStringLiteral("1000:10.0:N;2000:10.0:N"));
}

TEST_F(EntriesTest, NoRowsWithoutADocument)
{
    Entries e = list();
    e.SetHeader(-1, QVariant(), QStringLiteral("L"), QStringLiteral("PV-1"), QStringLiteral("2015-03-31"));
    e.AddPosting(QStringLiteral("5000"), 10.0, QVariant(), QVariant(), QVariant(), QVariant(), QVariant());
    EXPECT_FALSE(e.Save());
    EXPECT_EQ(company.scalar(QStringLiteral("select count(*) from ENTRIES")).toInt(), 0);
    // The same header without postings saves, so the refusal above depends on there being a line
    // to write.
    Entries empty = list();
    empty.SetHeader(-1, QVariant(), QStringLiteral("L"), QStringLiteral("PV-1"), QStringLiteral("2015-03-31"));
    EXPECT_TRUE(empty.Save()); // nothing to write
}

TEST_F(EntriesTest, DefaultListWritesToTheOpenCompany)
{
    Entries e; // built before the company opens, as an editor member may be
    // The list was given no connection, so it must look up the open company when it saves and not
    // when it is built.
    ASSERT_TRUE(openCompanyDb(company.path()));
    header(e);
    e.AddPosting(QStringLiteral("1000"), 1.25, QVariant(), QVariant(), QVariant(), QVariant(), QVariant());
    EXPECT_TRUE(e.Save()) << e.error().toStdString();
    // This fixture does not close the program-wide connection, so the test has to.
    closeCompanyDb();
    EXPECT_EQ(rows(), QStringLiteral("1000:1.25:N"));
}

TEST_F(EntriesTest, ARowThatFailsToReadFailsTheLoad)
{
    store({QStringLiteral("1000"), QStringLiteral("2000"), QStringLiteral("3000")});
    // The second row raises an error only when it is read, after the first
    // has come: the list would hold a part of the rows, and a save on it
    // would store the rest a second time.
    ASSERT_TRUE(company.exec(QStringLiteral("alter table ENTRIES rename to ENTRIES_STORED")));
    ASSERT_TRUE(company.exec(QStringLiteral("drop index if exists \"IDX_ENTRIES$DOCID\"")));
    // SQLite's abs() raises an integer overflow for -9223372036854775808, as the positive value
    // does not fit in 64 bits. The expression is evaluated for account 2000 alone, so row 1000
    // still reads normally.
    ASSERT_TRUE(
        company.exec(QStringLiteral("create view ENTRIES as select ID, DOCID, ENTRYNO, DOCTYPE, DOCNO, IDOCNO, TRDATE,"
                                    " case when ACCOUNT = '2000' then abs(-9223372036854775807 - 1) else ACCOUNT end as ACCOUNT,"
                                    " DSUM, CSUM, CLIENTID, DEPARTMENTID, PROJECTID from ENTRIES_STORED")));
    Entries e = list();
    EXPECT_FALSE(e.Load(5));
    EXPECT_FALSE(e.error().isEmpty());
    // The row that did arrive must be thrown away too, not left as a partial list.
    EXPECT_TRUE(e.lines.empty());
    expectBuildRefused(e);
    // Counted in the renamed table, since ENTRIES is now the view that raises the error.
    EXPECT_EQ(company.scalar(QStringLiteral("select count(*) from ENTRIES_STORED")).toInt(), 3);
}

TEST_F(EntriesTest, AnAmountThatIsNoNumberFailsTheSaveBeforeAnyWrite)
{
    store({QStringLiteral("1000")});
    const QString before = company.dump();
    for (const double bad : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
        Entries e = list();
        ASSERT_TRUE(e.Load(5));
        e.ClearPostings();
        header(e);
        e.AddPosting(QStringLiteral("1000"), 10.0, QVariant(), QVariant(), QVariant(), QVariant(), QVariant());
        e.AddPosting(QStringLiteral("2000"), 4.0, QVariant(), QVariant(), QVariant(), QVariant(), QVariant());
        // Merges into the 2000 line, where 4.0 plus NaN or an infinity is no finite number any
        // more. The good 1000 line comes first and no transaction surrounds the save, so the lines
        // have to be checked before the first statement runs. The error names the account at
        // fault.
        e.AddPosting(QStringLiteral("2000"), bad, 5.0, QVariant(), QVariant(), QVariant(), QVariant());
        EXPECT_FALSE(e.Save()) << bad;
        EXPECT_TRUE(e.error().contains(QStringLiteral("2000"))) << e.error().toStdString();
        EXPECT_EQ(company.dump(), before) << bad;
    }
}

TEST_F(EntriesTest, LinesTakeTheEntryNumberAsAnIntegerOrNone)
{
    struct Case {
        QVariant entryNo;
        QVariant onLine; // invalid for none
    };
    // A null, a null string and an empty string all count as no number; 12 gives the same result
    // as a qint64, a string or an int.
    const Case cases[] = {
        {QVariant(), QVariant()},           {QString(), QVariant()}, {QStringLiteral(""), QVariant()}, {qint64(12), qint64(12)},
        {QStringLiteral("12"), qint64(12)}, {12, qint64(12)},
    };
    for (const Case &c : cases) {
        Entries e = list();
        e.SetHeader(5, c.entryNo, QStringLiteral("A"), DocNo, QStringLiteral("2015-03-07"));
        ASSERT_TRUE(e.AddPosting(QStringLiteral("1000"), 1.0, QVariant(), QVariant(), QVariant(), QVariant(), QVariant()));
        const QVariant got = e.lines[0].ENTRYNO;
        if (c.onLine.isValid()) {
            // The type is checked as well, because toLongLong() would also turn a text "12" into
            // 12 and hide the difference.
            EXPECT_EQ(got.typeId(), QMetaType::LongLong) << c.entryNo.toString().toStdString();
            EXPECT_EQ(got.toLongLong(), c.onLine.toLongLong());
        } else {
            EXPECT_TRUE(IsNullValue(got)) << "entry number " << got.toString().toStdString() << " for none";
        }
    }
}
