/*
 * Tests depreciation from the arithmetic of a single asset up to long series of edits on a company
 * file. The month table calls depreciateAsset directly; the later fixtures work through
 * DepreciationRun, DeprecDocStore and deleteLatestDepreciationDoc and read the register back with
 * SQL. What they watch is an asset's DEPREC and LASTCALCDATE, which runs, saved documents and
 * deletions move and must set back again. Later tests compare the books with a second reckoning,
 * first from the stored rows and then from a model kept in memory, after fixed and random
 * sequences of steps.
 */
#include "documents/dialogs/docfixture.h"
#include "documents/storewriters.h"
#include "fixedassets/deprecdoc.h"
#include "fixedassets/deprecrun.h"
#include "fixedassets/depreciation.h"
#include "ledgers/fixassetsreport.h"

#include <QDate>
#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <set>

// --- One asset's months and amount ------------------------------------------

namespace {

// One row of the month table: an asset, the end date of the run and the first month still open
// after the latest document. An empty nextStart stands for a first run, with no document before
// it.
struct MonthCase {
    const char *name;
    AssetDepreciationInput asset;
    const char *endDate;
    const char *nextStart;
    // Compared only when cents is above zero, so in a row that books nothing this figure is not
    // tested.
    int months;
    qint64 cents;
};

// Builds the input with dates as ISO texts and money in whole units, while the expected result is
// in cents. A date left out becomes an empty text, which means no such date.
AssetDepreciationInput asset(double price, double rate, const char *pdate, const char *lastCalc = "", const char *writeOff = "",
                             double deprec = 0)
{
    AssetDepreciationInput a;
    a.price = price;
    a.rate = rate;
    a.deprec = deprec;
    a.pdate = QString::fromLatin1(pdate);
    a.lastCalcDate = QString::fromLatin1(lastCalc);
    a.writeOffDate = QString::fromLatin1(writeOff);
    return a;
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// MonthCase. Without it a failing case is shown as the raw bytes of the struct.
void PrintTo(const MonthCase &c, std::ostream *os) { *os << c.name; }

class AssetMonths : public ::testing::TestWithParam<MonthCase> {};

TEST_P(AssetMonths, MonthsAndAmount)
{
    const MonthCase &c = GetParam();
    const AssetDepreciation d = depreciateAsset(c.asset, QString::fromLatin1(c.endDate), QString::fromLatin1(c.nextStart));
    // An asset can have a month to count and still nothing to book: FullyDepreciated has its whole
    // price of 1000 written off, so the amount is 0 whatever the month count says.
    if (c.cents > 0) {
        EXPECT_EQ(d.months, c.months);
    }
    EXPECT_EQ(d.cents, c.cents);
}

// Most rows use 1200 at 20 %, which is 240 a year and 20,00 a month, so January to March gives
// 6000 cents. CappedAtTheRest shows the upper limit: 1000 at 20 % is 16,67 a month, but with
// 983,53 written off only 16,47 is left, hence 1647. The names become part of the test names, so
// they must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, AssetMonths,
    ::testing::Values(
        MonthCase{"FirstRunThreeMonths", asset(1200, 20, "2015-01-15"), "2015-03-31", "", 3, 6000},
        MonthCase{"NextMonthAfterDocument", asset(1200, 20, "2015-01-15", "2015-03-31", "", 60), "2015-04-30", "2015-04-01", 1,
                  2000},
        MonthCase{"AcrossTheYearEnd", asset(1200, 20, "2024-11-10", "2024-11-30", "", 20), "2025-01-31", "2024-12-01", 2, 4000},
        MonthCase{"LeapDayMonthEnd", asset(1200, 20, "2016-01-05"), "2016-02-29", "", 2, 4000},
        // A takeover's last calculation month was booked before: January alone.
        MonthCase{"TakeoverLastCalcDate", asset(1200, 20, "2020-01-01", "2024-12-31", "", 500), "2025-01-31", "", 1, 2000},
        // Bought on a month's last day: that month never counts.
        MonthCase{"BoughtOnMonthEnd", asset(1200, 20, "2025-01-31"), "2025-02-28", "", 1, 2000},
        MonthCase{"BoughtOnTheEndDate", asset(1200, 20, "2025-03-31"), "2025-03-31", "", 0, 0},
        // Written off in the end month: that month is not booked.
        MonthCase{"WriteOffInEndMonth", asset(1200, 20, "2015-01-15", "", "2015-03-10"), "2015-03-31", "", 2, 4000},
        // Written off in an earlier month of a longer period: booking ends before it.
        MonthCase{"WriteOffEarlierInPeriod", asset(1200, 20, "2015-01-15", "", "2015-02-10"), "2015-04-30", "", 1, 2000},
        MonthCase{"WriteOffFutureFirstRun", asset(1200, 20, "2015-01-15", "", "2016-06-30"), "2015-03-31", "", 3, 6000},
        MonthCase{"WrittenOffBeforeLatestDocument", asset(1200, 20, "2015-01-15", "2015-03-31", "2015-03-20", 60), "2015-04-30",
                  "2015-04-01", 0, 0},
        MonthCase{"WrittenOffOnNextStart", asset(1200, 20, "2015-01-15", "2015-03-31", "2015-04-01", 60), "2015-04-30",
                  "2015-04-01", 0, 0},
        MonthCase{"CappedAtTheRest", asset(1000, 20, "2015-01-15", "2019-11-30", "", 983.53), "2019-12-31", "2019-12-01", 1,
                  1647},
        MonthCase{"FullyDepreciated", asset(1000, 20, "2015-01-15", "2019-12-31", "", 1000), "2020-01-31", "2020-01-01", 1, 0},
        MonthCase{"NegativeRate", asset(1000, -20, "2015-01-15"), "2015-03-31", "", 3, 0},
        MonthCase{"ZeroRate", asset(1000, 0, "2015-01-15"), "2015-03-31", "", 3, 0},
        // A run before the latest document finds nothing left to book.
        MonthCase{"RunBeforeLatestDocument", asset(1200, 20, "2015-01-15", "2015-04-30", "", 80), "2015-03-31", "2015-05-01", 0,
                  0},
        MonthCase{"NoPurchaseDate", asset(1200, 20, ""), "2015-03-31", "", 0, 0}),
    [](const ::testing::TestParamInfo<MonthCase> &pinfo) { return std::string(pinfo.param.name); });

TEST(MonthEnd, DatesThatEndAMonth)
{
    // 2016 is a leap year, so the 29th ends its February and the 28th does not; in 2015 the 28th
    // does.
    EXPECT_TRUE(isMonthEnd(QStringLiteral("2016-02-29")));
    EXPECT_FALSE(isMonthEnd(QStringLiteral("2016-02-28")));
    EXPECT_TRUE(isMonthEnd(QStringLiteral("2015-02-28")));
    EXPECT_FALSE(isMonthEnd(QStringLiteral("2025-02-27")));
    EXPECT_TRUE(isMonthEnd(QStringLiteral("2024-12-31")));
    // A missing date counts as no month end and must not be taken for a valid one.
    EXPECT_FALSE(isMonthEnd(QString()));
    // From December the next month's start has to carry into the new year.
    EXPECT_EQ(nextMonthStartText(QStringLiteral("2024-12-31")), QStringLiteral("2025-01-01"));
    EXPECT_EQ(monthEndText(QStringLiteral("2024-02-10")), QStringLiteral("2024-02-29"));
}

// --- The run, documents and delete on a company file ------------------------

// The small-company template as the company, as the documents' tests open it.
class DepreciationCompany : public DocCompanyTest {
protected:
    // The first arg call replaces code and date in one pass, so a per cent sign in one of them
    // cannot be taken for a placeholder of the other; %1 stands twice and gets the code both
    // times. The ASSERTs leave only this helper, so the calling test goes on after a failed
    // insert.
    void addAsset(const QString &code, double price, double rate, const QString &pdate, const QString &extra = QString())
    {
        ASSERT_TRUE(company->exec(QStringLiteral("insert into FIXASSETS (ITEMID, NAME, ITEMTYPE, PDATE, PRICE, RATE, ACCOUNT, "
                                                 "DACCOUNT, CACCOUNT) values ('%1', 'Vara %1', 'SEADE', '%2', %3, %4, '1720', "
                                                 "'1721', '5300')")
                                      .arg(code, pdate)
                                      .arg(price)
                                      .arg(rate)));
        // The extra text is the SET part of an update made after the insert, so it can overwrite
        // what the insert wrote, for example with CACCOUNT = NULL, as well as fill columns the
        // insert leaves empty.
        if (!extra.isEmpty()) {
            ASSERT_TRUE(company->exec(QStringLiteral("update FIXASSETS set %1 where ITEMID = '%2'").arg(extra, code)));
        }
    }
    // A row added in the editor: the asset, its amount and the accounts
    // 5300 (expense) and 1721 (accumulated depreciation).
    static DeprecRow addedRow(const QString &code, const QVariant &amount)
    {
        // ID and status keep their defaults, and a save books such a row as a new one. The
        // accounts match those addAsset gives the register, under other names: the register's
        // DACCOUNT 1721 is SACCOUNT here.
        DeprecRow r;
        r.ITEMID = code;
        r.SUM = amount;
        r.CACCOUNT = QStringLiteral("5300");
        r.SACCOUNT = QStringLiteral("1721");
        return r;
    }
    // Assets A and B bought on 15.01.2025, and a new document of 31.01.2025
    // with a row of each for the amount, as the editor adds them.
    DeprecDocument newDocOfTwo(DeprecDocStore &deprecStore, const QVariant &amount)
    {
        // Calls addAsset itself, so a test that uses this must not add A or B as well. The
        // document is returned unsaved; the assets are already in the file.
        DeprecDocument doc;
        addAsset(QStringLiteral("A"), 1200, 20, QStringLiteral("2025-01-15"));
        addAsset(QStringLiteral("B"), 1200, 20, QStringLiteral("2025-01-15"));
        // EXPECT and not ASSERT, because a fatal assertion cannot stand in a function that returns
        // a value.
        EXPECT_TRUE(deprecStore.prepareNew(doc));
        // Set after prepareNew, so that the test's own date stands whatever the store fills in.
        doc.DOCDATE = QStringLiteral("2025-01-31");
        for (const char *code : {"A", "B"})
            doc.rows.push_back(addedRow(QString::fromLatin1(code), amount));
        return doc;
    }
    // A DEPREC of NULL reads as 0 here. A test that must tell NULL from zero has to query the
    // column itself.
    double deprec(const QString &code) const
    {
        return company->scalar(QStringLiteral("select DEPREC from FIXASSETS where ITEMID = '%1'").arg(code)).toDouble();
    }
    // A LASTCALCDATE of NULL reads as an empty text, which the tests use as "no date".
    QString lastCalc(const QString &code) const
    {
        return company->scalar(QStringLiteral("select LASTCALCDATE from FIXASSETS where ITEMID = '%1'").arg(code)).toString();
    }
    // The depreciation document of the date; 0 when there is none.
    qint64 documentOf(const QString &date) const
    {
        // The type L limits the search to depreciation documents, so a trade document of the same
        // date is not found. With no match the empty result converts to 0.
        return company->scalar(QStringLiteral("select ID from DOCHEADER where DOCTYPE = 'L' and DOCDATE = '%1'").arg(date))
            .toLongLong();
    }
    // Gives the id of the new document, or -1 when the run succeeds with nothing to book. A run
    // that fails is reported as a test failure here, so tests that expect one use DepreciationRun
    // directly.
    qint64 run(const QString &endDate)
    {
        DepreciationRun r(companyDb());
        const bool ok = r.run(endDate);
        EXPECT_TRUE(ok) << r.error().toStdString();
        return r.documentId();
    }
    // Sums one side of an account over the entries of all documents, so the figure grows from run
    // to run. The coalesce gives 0 for an account without entries, and the rounding takes off the
    // tail that adding stored fractions leaves.
    double entrySum(const char *column, const QString &account) const
    {
        return company
            ->scalar(QStringLiteral("select round(coalesce(sum(%1), 0), 2) from ENTRIES where ACCOUNT = '%2'")
                         .arg(QString::fromLatin1(column), account))
            .toDouble();
    }
};

TEST_F(DepreciationCompany, RunBooksTheMonthsAndRefusesTheSameMonth)
{
    // 20,00 a month. The purchase month counts in full although the asset was bought on the 15th,
    // so January to March come to 60,00.
    addAsset(QStringLiteral("AUTO1"), 1200, 20, QStringLiteral("2025-01-15"));
    // The call returns a reference to a setting shared beyond this test, so a test that depends on
    // automatic numbering sets it itself.
    autoEntryNumbering() = true;
    ASSERT_TRUE(company->exec(QStringLiteral("update SETTINGS set ENTRYNO = 57 where ID = 1")));
    DepreciationRun r(companyDb());
    // check writes nothing and can be asked for several dates with one object; a refusal stops the
    // run, while a warning leaves the choice to the user.
    EXPECT_EQ(r.check(QStringLiteral("2025-02-27")).refusal, QStringLiteral("Lõpukuupäev peab olema kuu lõpukuupäev"));
    EXPECT_TRUE(r.check(QStringLiteral("2025-03-31")).refusal.isEmpty());
    const qint64 march = run(QStringLiteral("2025-03-31"));
    ASSERT_GE(march, 0);
    EXPECT_DOUBLE_EQ(deprec(QStringLiteral("AUTO1")), 60.0);
    EXPECT_EQ(lastCalc(QStringLiteral("AUTO1")), QStringLiteral("2025-03-31"));
    // ENTRYNO in SETTINGS is the number to give out next: the document takes 57 and the setting
    // moves on to 58.
    EXPECT_EQ(company->scalar(QStringLiteral("select ENTRYNO from DOCHEADER where ID = %1").arg(march)).toLongLong(), 57);
    EXPECT_EQ(company->scalar(QStringLiteral("select ENTRYNO from SETTINGS where ID = 1")).toLongLong(), 58);
    EXPECT_DOUBLE_EQ(company->scalar(QStringLiteral("select TOTALSUM from DOCHEADER where ID = %1").arg(march)).toDouble(), 60.0);
    EXPECT_DOUBLE_EQ(entrySum("DSUM", QStringLiteral("5300")), 60.0);
    EXPECT_DOUBLE_EQ(entrySum("CSUM", QStringLiteral("1721")), 60.0);
    // The run's own date is now taken and is refused, while an earlier date without a document, as
    // February here, only draws a warning.
    EXPECT_EQ(r.check(QStringLiteral("2025-03-31")).refusal, QStringLiteral("Selle kuupäevaga dokument on juba olemas"));
    EXPECT_EQ(r.check(QStringLiteral("2025-02-28")).warning, QStringLiteral("Hilisema kuupäevaga saldod on juba olemas"));
    // April adds one month of 20,00 to the 60,00, which shows that the months of the March
    // document are not counted again.
    ASSERT_GE(run(QStringLiteral("2025-04-30")), 0);
    EXPECT_DOUBLE_EQ(deprec(QStringLiteral("AUTO1")), 80.0);
}

TEST_F(DepreciationCompany, NothingToBookWritesNothingNotEvenTheNumber)
{
    // A rate of 0 leaves no amount in any month, so the run has no row to write.
    addAsset(QStringLiteral("NULL1"), 1000, 0, QStringLiteral("2025-01-15"));
    autoEntryNumbering() = true;
    ASSERT_TRUE(company->exec(QStringLiteral("update SETTINGS set ENTRYNO = 57 where ID = 1")));
    // The dump holds the whole file, so comparing it covers SETTINGS too: the entry number must
    // still be 57 after a run without a document.
    const QString before = company->dump();
    EXPECT_EQ(run(QStringLiteral("2025-03-31")), -1);
    EXPECT_EQ(company->dump(), before);
}

TEST_F(DepreciationCompany, SixtyRunsEndExactlyAtThePrice)
{
    // The date typed closes December 2019, the purchase month, so the first run books January 2020
    // alone and sixty runs cover exactly five years.
    addAsset(QStringLiteral("A"), 1000, 20, QStringLiteral("2019-12-10"), QStringLiteral("LASTCALCDATE = '2019-12-31'"));
    QDate month(2020, 1, 31);
    for (int i = 0; i < 60; ++i) {
        ASSERT_GE(run(SqlDateText(month)), 0) << i;
        // Goes to the first of the next month, a month further and a day back, which is the next
        // month's last day: 31.01.2020, 01.02, 01.03, 29.02. Adding a month directly would go from
        // 29.02 to 29.03, and a run to a date within a month is refused.
        month = month.addDays(1).addMonths(1).addDays(-1);
    }
    // 1000 at 20 % is 16,666... a month, rounded to 16,67. Fifty-nine such rows make 983,53.
    EXPECT_DOUBLE_EQ(
        company->scalar(QStringLiteral("select count(*) from DOCROW where ROWTYPE = 'D' and SUM = 16.67")).toDouble(), 59);
    // The last row takes what is left, 1000 less 983,53, and not another 16,67, which would pass
    // the price by 0,20.
    EXPECT_DOUBLE_EQ(
        company->scalar(QStringLiteral("select SUM from DOCROW where ROWTYPE = 'D' order by ID desc limit 1")).toDouble(), 16.47);
    EXPECT_DOUBLE_EQ(deprec(QStringLiteral("A")), 1000.0);
    EXPECT_DOUBLE_EQ(company->scalar(QStringLiteral("select round(sum(SUM), 2) from DOCROW where ROWTYPE = 'D'")).toDouble(),
                     1000.0);
    EXPECT_DOUBLE_EQ(entrySum("CSUM", QStringLiteral("1721")), 1000.0);
    // The sixty-first month finds the asset fully written off, so no document is made.
    EXPECT_EQ(run(SqlDateText(month)), -1);
}

TEST_F(DepreciationCompany, RunFailingMidwayLeavesTheFileAndSettingsUnchanged)
{
    addAsset(QStringLiteral("A"), 1200, 20, QStringLiteral("2025-01-15"));
    addAsset(QStringLiteral("B"), 600, 20, QStringLiteral("2025-01-15"));
    autoEntryNumbering() = true;
    ASSERT_TRUE(company->exec(QStringLiteral("update SETTINGS set ENTRYNO = 57 where ID = 1")));
    // The trigger aborts the update of B only and leaves A's alone, so the run may already have
    // written something when it fails. This tells a full rollback from a run that stops before its
    // first write.
    ASSERT_TRUE(company->exec(QStringLiteral("create trigger fail_b before update on FIXASSETS when new.ITEMID = 'B' "
                                             "begin select raise(abort, 'katki'); end")));
    const QString before = company->dump();
    DepreciationRun r(companyDb());
    EXPECT_FALSE(r.run(QStringLiteral("2025-03-31")));
    // The text raised in the trigger must reach the caller through error(), so that the user sees
    // the cause.
    EXPECT_TRUE(r.error().contains(QStringLiteral("katki"))) << r.error().toStdString();
    // The unchanged dump means no header, no rows, no change to A and the entry number still at
    // 57.
    EXPECT_EQ(company->dump(), before);
}

TEST_F(DepreciationCompany, EditorSaveMovesTheRegisterByTheRowAmounts)
{
    // The two runs write off 60,00 up to March and 20,00 for April, 80,00 together, before the
    // editor changes anything.
    addAsset(QStringLiteral("AUTO1"), 1200, 20, QStringLiteral("2025-01-15"));
    run(QStringLiteral("2025-03-31"));
    const qint64 april = run(QStringLiteral("2025-04-30"));
    DeprecDocStore deprecStore(companyDb());
    DeprecDocument doc;
    ASSERT_TRUE(deprecStore.load(april, doc));
    ASSERT_EQ(doc.rows.size(), 1u);
    doc.rows[0].SUM = 15.0;
    // The status tells the store what to do with a row, and with no grid here to set it the test
    // does so itself.
    doc.rows[0].status = DeprecRow::Changed;
    // The document is stored under its own date, and check must not take that for another document
    // of the same date.
    ASSERT_FALSE(deprecStore.check(doc).has_value());
    ASSERT_TRUE(deprecStore.save(doc)) << deprecStore.error().toStdString();
    // The register moves by the difference of the row, 15,00 less 20,00, so 80,00 becomes 75,00.
    // The accumulated depreciation account follows: 60,00 of March and 15,00 of April.
    EXPECT_DOUBLE_EQ(deprec(QStringLiteral("AUTO1")), 75.0);
    EXPECT_DOUBLE_EQ(company->scalar(QStringLiteral("select TOTALSUM from DOCHEADER where ID = %1").arg(april)).toDouble(), 15.0);
    EXPECT_DOUBLE_EQ(entrySum("CSUM", QStringLiteral("1721")), 75.0);

    // A loaded row of the latest document deleted: DEPREC drops, LASTCALCDATE
    // goes back to the March document.
    ASSERT_TRUE(deprecStore.load(april, doc));
    // The document was loaded again, so the row now carries the stored 15,00, and taking it off
    // brings 75,00 to 60,00.
    doc.rows[0].status = DeprecRow::Deleted;
    ASSERT_TRUE(deprecStore.save(doc));
    EXPECT_DOUBLE_EQ(deprec(QStringLiteral("AUTO1")), 60.0);
    EXPECT_EQ(lastCalc(QStringLiteral("AUTO1")), QStringLiteral("2025-03-31"));
}

TEST_F(DepreciationCompany, EditorAmountsAreCentsAndTheTotalIsTheirSum)
{
    DeprecDocStore deprecStore(companyDb());
    // 10,004 becomes 10,00 before it reaches the row. Were the fractions kept, the two rows would
    // add up to 20,008 and the total would round to 20,01, one cent away from the rows shown.
    DeprecDocument doc = newDocOfTwo(deprecStore, centsValue(10.004));
    EXPECT_DOUBLE_EQ(doc.total(), 20.0);
    ASSERT_TRUE(deprecStore.save(doc));
    EXPECT_DOUBLE_EQ(company->scalar(QStringLiteral("select TOTALSUM from DOCHEADER where ID = %1").arg(doc.id)).toDouble(),
                     20.0);
    EXPECT_DOUBLE_EQ(deprec(QStringLiteral("A")), 10.0);
    EXPECT_DOUBLE_EQ(entrySum("DSUM", QStringLiteral("5300")), 20.0);
}

TEST_F(DepreciationCompany, EditorChecksInOrder)
{
    DeprecDocStore deprecStore(companyDb());
    DeprecDocument doc;
    // From here on each step cures the refusal before it and meets the next one, so the sequence
    // fixes the order of the checks as well as their texts.
    doc.DOCDATE = QString();
    EXPECT_EQ(deprecStore.check(doc).value().message, QStringLiteral("Kuupäev peab olema täidetud"));
    // A day short of the month's end, as 2016 is a leap year.
    doc.DOCDATE = QStringLiteral("2016-02-28");
    EXPECT_EQ(deprecStore.check(doc).value().message, QStringLiteral("Lõpukuupäev peab olema kuu lõpukuupäev"));
    doc.DOCDATE = QStringLiteral("2016-02-29");
    DeprecRow empty;
    doc.rows.push_back(empty);
    EXPECT_EQ(deprecStore.check(doc).value().message, QStringLiteral("Artikli rida peab olema täidetud"));
    doc.rows[0].ITEMID = QStringLiteral("A");
    // The twin is marked as deleted and still counts as a double row. The refusal points at the
    // second of the two, index 1.
    DeprecRow hiddenTwin;
    hiddenTwin.ITEMID = QStringLiteral("A");
    hiddenTwin.status = DeprecRow::Deleted;
    doc.rows.push_back(hiddenTwin);
    const store::Refusal twin = deprecStore.check(doc).value();
    EXPECT_EQ(twin.message, QStringLiteral("Topelt rida"));
    EXPECT_EQ(twin.row, 1);

    // The run leaves a document of 31.03.2016, later than the one under test, which is dated
    // 29.02.2016.
    addAsset(QStringLiteral("A"), 1200, 20, QStringLiteral("2015-01-15"));
    run(QStringLiteral("2016-03-31"));
    doc.rows.pop_back();
    QStringList warnings;
    // Only the warnings are looked at, because the row still has no accounts and check refuses
    // rows without them.
    deprecStore.check(doc, &warnings);
    EXPECT_EQ(warnings, QStringList{QStringLiteral("Hilisema seisuga saldod on olemas")});
    doc.DOCDATE = QStringLiteral("2016-03-31");
    // Row A has no accounts here either, yet the refusal speaks of the date: the date is looked up
    // before the accounts.
    EXPECT_EQ(deprecStore.check(doc).value().message, QStringLiteral("Selle kuupäevaga saldod on juba olemas"));
}

TEST_F(DepreciationCompany, EditorSaveFailingMidwayLeavesTheFileUnchanged)
{
    addAsset(QStringLiteral("A"), 1200, 20, QStringLiteral("2025-01-15"));
    autoEntryNumbering() = true;
    ASSERT_TRUE(company->exec(QStringLiteral("update SETTINGS set ENTRYNO = 57 where ID = 1")));
    // The abort comes with the first ledger entry. An entry belongs to a document, so this is the
    // late part of a save that has a header and rows to write as well.
    ASSERT_TRUE(company->exec(QStringLiteral("create trigger fail_entries before insert on ENTRIES "
                                             "begin select raise(abort, 'katki'); end")));
    const QString before = company->dump();
    DeprecDocStore deprecStore(companyDb());
    DeprecDocument doc;
    ASSERT_TRUE(deprecStore.prepareNew(doc));
    // With automatic numbering on, prepareNew already puts a number into the document. SETTINGS
    // must not move because of that, as the dump taken before it shows at the end.
    EXPECT_TRUE(doc.entryNoPreset);
    doc.DOCDATE = QStringLiteral("2025-01-31");
    doc.rows.push_back(addedRow(QStringLiteral("A"), 20.0));
    EXPECT_FALSE(deprecStore.save(doc));
    // After a failed save the document still counts as new; an id left in it would point at a
    // header that was rolled back.
    EXPECT_EQ(doc.id, -1);
    EXPECT_EQ(company->dump(), before);
}

TEST_F(DepreciationCompany, DeleteLatestOnlyAndRestoreFromDepreciationRows)
{
    // Three months to March and one in April make 60,00 and 20,00, so deleting April must bring
    // the asset back to 60,00 and the end of March.
    addAsset(QStringLiteral("AUTO1"), 1200, 20, QStringLiteral("2025-01-15"));
    const qint64 march = run(QStringLiteral("2025-03-31"));
    const qint64 april = run(QStringLiteral("2025-04-30"));
    // A trade document row with the asset's code, dated between: not a depreciation.
    ASSERT_TRUE(company->exec(QStringLiteral("insert into DOCHEADER (ID, DOCTYPE, DOCDATE) values (9001, 'A', '2025-04-15')")));
    ASSERT_TRUE(company->exec(QStringLiteral("insert into DOCROW (DOCID, ROWTYPE, ITEMID, SUM) values (9001, 'R', 'AUTO1', 5)")));

    // A document that is not the latest is turned down with a refusal and not as an error, and
    // nothing is deleted.
    const DeleteOutcome early = deleteLatestDepreciationDoc(companyDb(), march);
    EXPECT_FALSE(early.deleted);
    EXPECT_EQ(early.refusal, QStringLiteral("Kustutada saab vaid kõige hilisemat dokumenti"));

    const DeleteOutcome last = deleteLatestDepreciationDoc(companyDb(), april);
    EXPECT_TRUE(last.deleted) << last.error.toStdString();
    EXPECT_DOUBLE_EQ(deprec(QStringLiteral("AUTO1")), 60.0);
    // The date falls back to the March document and not to 15.04.2025, the date of the trade row
    // with the same code.
    EXPECT_EQ(lastCalc(QStringLiteral("AUTO1")), QStringLiteral("2025-03-31"));
    EXPECT_EQ(company->scalar(QStringLiteral("select count(*) from ENTRIES where DOCID = %1").arg(april)).toInt(), 0);

    EXPECT_TRUE(deleteLatestDepreciationDoc(companyDb(), march).deleted);
    // With its last document gone the asset must be as it was entered, with NULL and not 0. The
    // column is read directly because deprec() shows both as 0.
    EXPECT_TRUE(company->scalar(QStringLiteral("select DEPREC from FIXASSETS where ITEMID = 'AUTO1'")).isNull());
    EXPECT_TRUE(lastCalc(QStringLiteral("AUTO1")).isEmpty());
}

// --- Depreciation that always agrees with its accounts -----------------------

TEST_F(DepreciationCompany, TheEditorRefusesARowWithoutBothAccounts)
{
    DeprecDocStore deprecStore(companyDb());
    // The document is never saved in this test. Each case below works on a copy of it, so that one
    // case's missing account does not carry over into the next.
    const DeprecDocument doc = newDocOfTwo(deprecStore, 20.0);
    struct Case {
        const char *name;
        std::function<void(DeprecRow &)> clear;
    };
    // One case clears the expense account to a null, the other fills the accumulated depreciation
    // account with blanks; a text of blanks counts as no account.
    const Case cases[] = {
        {"Kulukonto", [](DeprecRow &r) { r.CACCOUNT = QVariant(); }},
        {"Kulumikonto", [](DeprecRow &r) { r.SACCOUNT = QStringLiteral("  "); }},
    };
    const QString before = company->dump();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DeprecDocument without = doc;
        // Row 1 is B's, so the message has to end in B and the refusal has to carry index 1, while
        // the complete row of A passes.
        c.clear(without.rows[1]);
        const store::Refusal check = deprecStore.check(without).value();
        EXPECT_EQ(check.message, QStringLiteral("Põhivara kulumi kontod peavad olema täidetud B"));
        EXPECT_EQ(check.row, 1);
        // A row marked for deletion posts nothing: it needs no account.
        without.rows[1].status = DeprecRow::Deleted;
        without.rows[1].ID = 1;
        EXPECT_FALSE(deprecStore.check(without).has_value());
    }
    // The dump was taken after both assets were added, so being equal to it shows that check alone
    // writes nothing.
    EXPECT_EQ(company->dump(), before);
}

TEST_F(DepreciationCompany, TheRunLeavesOutAnAssetWithoutBothAccountsAndNamesIt)
{
    // B lacks the expense account as NULL, C the accumulated depreciation account as an empty
    // text; both forms count as missing.
    addAsset(QStringLiteral("A"), 1200, 20, QStringLiteral("2025-01-15"));
    addAsset(QStringLiteral("B"), 1200, 20, QStringLiteral("2025-01-15"), QStringLiteral("CACCOUNT = NULL"));
    addAsset(QStringLiteral("C"), 1200, 20, QStringLiteral("2025-01-15"), QStringLiteral("DACCOUNT = ''"));
    // Nothing to book: not named.
    addAsset(QStringLiteral("D"), 1200, 0, QStringLiteral("2025-01-15"), QStringLiteral("CACCOUNT = NULL, DACCOUNT = NULL"));
    DepreciationRun r(companyDb());
    // A run that leaves assets out still succeeds. The caller learns of them from leftOut() and
    // turns the codes into a text with leftOutMessage.
    ASSERT_TRUE(r.run(QStringLiteral("2025-01-31"))) << r.error().toStdString();
    EXPECT_EQ(r.rowCount(), 1);
    EXPECT_EQ(r.leftOut(), (QStringList{QStringLiteral("B"), QStringLiteral("C")}));
    EXPECT_EQ(DepreciationRun::leftOutMessage(r.leftOut()),
              QStringLiteral("Põhivara kulumi kontod puuduvad, kulumit ei arvestatud: B, C"));
    EXPECT_DOUBLE_EQ(deprec(QStringLiteral("A")), 20.0);
    // An asset left out keeps its DEPREC and its date, so the register does not claim a month that
    // no entry stands for.
    EXPECT_DOUBLE_EQ(deprec(QStringLiteral("B")), 0.0);
    EXPECT_TRUE(lastCalc(QStringLiteral("B")).isEmpty());
    EXPECT_DOUBLE_EQ(entrySum("DSUM", QStringLiteral("5300")), 20.0);
    EXPECT_DOUBLE_EQ(entrySum("CSUM", QStringLiteral("1721")), 20.0);
    EXPECT_EQ(company->scalar(QStringLiteral("select count(*) from DOCROW where DOCID = %1").arg(r.documentId())).toInt(), 1);

    // All of them without accounts: no document at all, every one named.
    ASSERT_TRUE(company->exec(QStringLiteral("update FIXASSETS set CACCOUNT = NULL")));
    // Now A has lost its expense account too, and B and C had none or lose theirs. D stays unnamed
    // because its rate of 0 gives nothing to book.
    const QString before = company->dump();
    DepreciationRun none(companyDb());
    // The run reports success although there is no document; -1 and a filled leftOut() together
    // are how the caller tells this case.
    ASSERT_TRUE(none.run(QStringLiteral("2025-02-28"))) << none.error().toStdString();
    EXPECT_EQ(none.documentId(), -1);
    EXPECT_EQ(none.leftOut(), (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
    EXPECT_EQ(company->dump(), before);
    // With nobody left out the text is empty, so a caller can tell that there is nothing to show.
    EXPECT_TRUE(DepreciationRun::leftOutMessage({}).isEmpty());
}

TEST_F(DepreciationCompany, ARunDeletedAndRunAgainBooksTheSame)
{
    // 2400 at 10 %, taken over with 1200 written off up to 31.12.2024.
    addAsset(QStringLiteral("A"), 2400, 10, QStringLiteral("2015-01-10"),
             QStringLiteral("DEPREC = 1200, LASTCALCDATE = '2024-12-31'"));
    // Bought in January: no date before the run.
    addAsset(QStringLiteral("B"), 1200, 20, QStringLiteral("2025-01-15"));
    autoEntryNumbering() = false; // an entry number taken is not given back
    // Taken before the first run and compared after each deletion, so a run and its deletion must
    // cancel out over the whole file, NULL values included. The second round shows that the month
    // can then be booked again with the same amounts.
    const QString before = company->dump();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const qint64 january = run(QStringLiteral("2025-01-31"));
        ASSERT_GE(january, 0);
        // 2400 at 10 % is 240 a year, 20,00 a month. The date typed closes December, so the run
        // books one month for A and not the ten years since its purchase.
        EXPECT_DOUBLE_EQ(
            company->scalar(QStringLiteral("select SUM from DOCROW where DOCID = %1 and ITEMID = 'A'").arg(january)).toDouble(),
            20.0);
        EXPECT_DOUBLE_EQ(deprec(QStringLiteral("A")), 1220.0);
        EXPECT_EQ(lastCalc(QStringLiteral("A")), QStringLiteral("2025-01-31"));
        const DeleteOutcome out = deleteLatestDepreciationDoc(companyDb(), january);
        ASSERT_TRUE(out.deleted) << out.error.toStdString();
        EXPECT_DOUBLE_EQ(deprec(QStringLiteral("A")), 1200.0);
        // The asset has no earlier document, so this date can only come from what was kept when
        // the January row was written.
        EXPECT_EQ(lastCalc(QStringLiteral("A")), QStringLiteral("2024-12-31"));
        EXPECT_TRUE(lastCalc(QStringLiteral("B")).isEmpty());
        EXPECT_EQ(company->dump(), before);
    }

    // Through the editor: a row of the latest document deleted, and a row
    // added to it and deleted again, set the date back the same way.
    const qint64 january = run(QStringLiteral("2025-01-31"));
    DeprecDocStore deprecStore(companyDb());
    DeprecDocument doc;
    ASSERT_TRUE(deprecStore.load(january, doc));
    ASSERT_EQ(doc.rows.size(), 2u);
    // The steps below change rows[0] as A's row, so its place is checked first.
    ASSERT_EQ(doc.rows[0].ITEMID.toString(), QStringLiteral("A"));
    // Only A's row goes; the document and B's row stay. The asset still has to return to the typed
    // 1200,00 and 31.12.2024.
    doc.rows[0].status = DeprecRow::Deleted;
    ASSERT_TRUE(deprecStore.save(doc)) << deprecStore.error().toStdString();
    EXPECT_DOUBLE_EQ(deprec(QStringLiteral("A")), 1200.0);
    EXPECT_EQ(lastCalc(QStringLiteral("A")), QStringLiteral("2024-12-31"));

    ASSERT_TRUE(deprecStore.load(january, doc));
    // The row put back by hand moves the date to January again and has to remember 31.12.2024
    // anew, or the deletion that follows could not restore it.
    doc.rows.push_back(addedRow(QStringLiteral("A"), 20.0));
    ASSERT_TRUE(deprecStore.save(doc)) << deprecStore.error().toStdString();
    EXPECT_EQ(lastCalc(QStringLiteral("A")), QStringLiteral("2025-01-31"));
    ASSERT_TRUE(deprecStore.load(january, doc));
    for (DeprecRow &r : doc.rows)
        r.status = DeprecRow::Deleted;
    ASSERT_TRUE(deprecStore.save(doc)) << deprecStore.error().toStdString();
    EXPECT_DOUBLE_EQ(deprec(QStringLiteral("A")), 1200.0);
    EXPECT_EQ(lastCalc(QStringLiteral("A")), QStringLiteral("2024-12-31"));
    // B had no date before the run, so with its row gone it must show none, not the date of the
    // document it was in.
    EXPECT_TRUE(lastCalc(QStringLiteral("B")).isEmpty());
}

TEST_F(DepreciationCompany, ARowStoredWithoutItsEarlierDateFallsBackToTheAssetsEarlierDocument)
{
    // January gives the asset one real earlier document, which is what the date must fall back on
    // when the February row cannot tell it.
    addAsset(QStringLiteral("A"), 1200, 20, QStringLiteral("2025-01-15"));
    ASSERT_GE(run(QStringLiteral("2025-01-31")), 0);
    // As a file written before the date was kept with the row, and one
    // whose row holds some other text.
    for (const char *kept : {"NULL", "'vana tekst'"}) {
        // kept holds SQL text with its own quotes, so NULL goes in as a null and the other as a
        // string. DESCRIPTION is where a row keeps the asset's date from before it.
        SCOPED_TRACE(kept);
        const qint64 february = run(QStringLiteral("2025-02-28"));
        ASSERT_TRUE(company->exec(
            QStringLiteral("update DOCROW set DESCRIPTION = %1 where DOCID = %2").arg(QLatin1String(kept)).arg(february)));
        // The deletion takes February off in full, so the next pass of the loop can run the same
        // month again from 20,00.
        ASSERT_TRUE(deleteLatestDepreciationDoc(companyDb(), february).deleted);
        EXPECT_EQ(lastCalc(QStringLiteral("A")), QStringLiteral("2025-01-31"));
        EXPECT_DOUBLE_EQ(deprec(QStringLiteral("A")), 20.0);
    }
}

TEST_F(DepreciationCompany, ADateTypedBetweenTheDocumentsIsKeptWhenARowPutBeforeALaterOneComesOff)
{
    // 1200,00 at 20 %: 20,00 a month from November 2024.
    addAsset(QStringLiteral("A"), 1200, 20, QStringLiteral("2024-11-10"));
    // November, December and January make three months, 60,00.
    ASSERT_GT(run(QStringLiteral("2025-01-31")), 0);
    ASSERT_DOUBLE_EQ(deprec(QStringLiteral("A")), 60.0);
    // February to April counted elsewhere, typed in the register.
    ASSERT_TRUE(
        company->exec(QStringLiteral("update FIXASSETS set DEPREC = 120, LASTCALCDATE = '2025-04-30' where ITEMID = 'A'")));
    // May alone is booked, as the typed date closes April: 120,00 becomes 140,00, and the row
    // keeps 30.04.2025 as the asset's earlier date.
    const qint64 may = run(QStringLiteral("2025-05-31"));
    ASSERT_GT(may, 0);
    ASSERT_EQ(company->scalar(QStringLiteral("select DESCRIPTION from DOCROW where DOCID = %1").arg(may)).toString(),
              QStringLiteral("2025-04-30"));
    // A row of 20,00 in a new March document, saved with the warning of the later balances.
    DeprecDocStore deprecStore(companyDb());
    DeprecDocument march;
    ASSERT_TRUE(deprecStore.prepareNew(march));
    march.DOCDATE = QStringLiteral("2025-03-31");
    march.rows.push_back(addedRow(QStringLiteral("A"), 20.0));
    QStringList warnings;
    // A document before a later one is allowed with a warning; check returns no refusal and the
    // user decides.
    ASSERT_FALSE(deprecStore.check(march, &warnings).has_value());
    EXPECT_EQ(warnings, QStringList{store::kLaterBalancesExist});
    ASSERT_TRUE(deprecStore.save(march)) << deprecStore.error().toStdString();
    // The amount counts at once, 140,00 and 20,00, but the date stays at May, because a row in an
    // earlier document must not move the asset back.
    EXPECT_DOUBLE_EQ(deprec(QStringLiteral("A")), 160.0);
    EXPECT_EQ(lastCalc(QStringLiteral("A")), QStringLiteral("2025-05-31"));

    // Deleted back, latest first: the date typed is what the asset held before both.
    for (const qint64 id : {may, march.id}) {
        const DeleteOutcome out = deleteLatestDepreciationDoc(companyDb(), id);
        ASSERT_TRUE(out.deleted) << out.error.toStdString() << out.refusal.toStdString();
    }
    EXPECT_DOUBLE_EQ(deprec(QStringLiteral("A")), 120.0);
    EXPECT_EQ(lastCalc(QStringLiteral("A")), QStringLiteral("2025-04-30"));
    // The run to the end of April books February to April no second time.
    EXPECT_EQ(run(QStringLiteral("2025-04-30")), -1);
    EXPECT_DOUBLE_EQ(deprec(QStringLiteral("A")), 120.0);
}

// --- A month of depreciation is never lost nor booked twice -----------------

// One step of the user: a run, a row of a document taken off, given to
// another asset or added in the editor, or the latest document deleted.
struct EditStep {
    // The steps are written as plain brace lists, so the order of the fields is part of their
    // meaning: kind, document date, asset, receiving asset, amount.
    enum Kind { Run, Remove, Move, Add, Delete } kind;
    const char *month; // the document's date
    const char *asset = "";
    const char *to = ""; // Move: the asset the row is given to
    double amount = 0;   // Add
};

struct EditSequence {
    const char *name;
    std::vector<EditStep> steps;
    // Written in the format of figures(), with amounts in cents, and compared as a text.
    const char *expected; // every asset's DEPREC and LASTCALCDATE at the end
};
void PrintTo(const EditSequence &s, std::ostream *os) { *os << s.name; }

// WithParamInterface and not TestWithParam: the fixture already has the GoogleTest base class
// through DepreciationCompany, and a second one would make it ambiguous.
class DepreciationEdits : public DepreciationCompany, public ::testing::WithParamInterface<EditSequence> {
protected:
    // A 20,00 a month and B 40,00 from January 2025, C 10,00 (taken over
    // with 100,00 up to 31.12.2024), D 20,00 bought on 31.01.2025, so from
    // February.
    const QStringList assets{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")};

    void SetUp() override
    {
        // addAsset writes through the company, so the base class has to set up first.
        DepreciationCompany::SetUp();
        addAsset(QStringLiteral("A"), 1200, 20, QStringLiteral("2025-01-10"));
        addAsset(QStringLiteral("B"), 2400, 20, QStringLiteral("2025-01-10"));
        addAsset(QStringLiteral("C"), 600, 20, QStringLiteral("2020-01-10"),
                 QStringLiteral("DEPREC = 100, LASTCALCDATE = '2024-12-31'"));
        addAsset(QStringLiteral("D"), 1200, 20, QStringLiteral("2025-01-31"));
    }

    // Carries out one step as the user would. Its ASSERTs only leave this function, so the caller
    // has to wrap it in ASSERT_NO_FATAL_FAILURE, or the sequence would go on from a step that
    // failed.
    void apply(const EditStep &step)
    {
        if (step.kind == EditStep::Run) {
            // A run comes first because its document does not exist yet and cannot be looked up. A
            // run with nothing to book gives -1 and counts as a mistake in the sequence.
            ASSERT_GE(run(QLatin1String(step.month)), 0);
            return;
        }
        const qint64 id = documentOf(QLatin1String(step.month));
        ASSERT_GT(id, 0) << step.month;
        if (step.kind == EditStep::Delete) {
            const DeleteOutcome out = deleteLatestDepreciationDoc(companyDb(), id);
            ASSERT_TRUE(out.deleted) << out.error.toStdString() << out.refusal.toStdString();
            return;
        }
        DeprecDocStore deprecStore(companyDb());
        DeprecDocument doc;
        ASSERT_TRUE(deprecStore.load(id, doc)) << deprecStore.error().toStdString();
        if (step.kind == EditStep::Add) {
            doc.rows.push_back(addedRow(QLatin1String(step.asset), step.amount));
        } else {
            const auto row = std::find_if(doc.rows.begin(), doc.rows.end(),
                                          [&](const DeprecRow &r) { return r.ITEMID.toString() == QLatin1String(step.asset); });
            ASSERT_NE(row, doc.rows.end()) << step.asset;
            // A row given to another asset is a stored row that changed, not a deleted one and a
            // new one. The save therefore has to take the amount from the asset the row had and
            // give it to the one it has now.
            row->status = step.kind == EditStep::Remove ? DeprecRow::Deleted : DeprecRow::Changed;
            if (step.kind == EditStep::Move)
                row->ITEMID = QLatin1String(step.to);
        }
        // The document is checked before the save, as in the editor. The message is read only when
        // the assertion fails, so the empty optional of a passing check is never opened.
        ASSERT_FALSE(deprecStore.check(doc).has_value()) << deprecStore.check(doc)->message.toStdString();
        ASSERT_TRUE(deprecStore.save(doc)) << deprecStore.error().toStdString();
    }

    // Every asset as "A 20,00 2025-01-31", DEPREC in cents and LASTCALCDATE.
    QString figures() const
    {
        QStringList out;
        // Whole cents let the figures be compared as text: 20,00 appears as 2000. An asset without
        // a date ends in a blank, as in "D 0 ".
        for (const QString &a : assets)
            out << QStringLiteral("%1 %2 %3").arg(a).arg(CentsOf(deprec(a))).arg(lastCalc(a));
        return out.join(QStringLiteral("; "));
    }
    // What the rows say each asset holds: its opening DEPREC and every row's
    // amount; the date of its last row's document, or with none its opening date.
    QString figuresOfTheRows() const
    {
        QStringList out;
        for (const QString &a : assets) {
            const QString rows = QStringLiteral("from DOCROW r join DOCHEADER h on h.ID = r.DOCID where h.DOCTYPE = 'L' "
                                                "and r.ROWTYPE = 'D' and r.ITEMID = '%1'")
                                     .arg(a);
            // Only C starts with depreciation of its own, 100,00, so its 10000 cents are added to
            // what its rows sum to. The sum is 0 for an asset without rows.
            const qint64 cents =
                (a == u"C" ? 10000 : 0) + CentsOf(value(QStringLiteral("select ifnull(sum(r.SUM), 0) ") + rows).toDouble());
            // The dates are stored as year, month, day, so the greatest text is also the latest
            // date.
            QString last = value(QStringLiteral("select max(h.DOCDATE) ") + rows).toString();
            if (last.isEmpty() && a == u"C")
                last = QStringLiteral("2024-12-31");
            out << QStringLiteral("%1 %2 %3").arg(a).arg(cents).arg(last);
        }
        return out.join(QStringLiteral("; "));
    }
    // The fixed-asset register on the date: each asset's depreciation, in cents.
    QString registerOn(const QDate &date)
    {
        // The register report builds its figures in tables of its own, so it gets a scratch
        // database and the company file is not written to.
        sql::ScratchDatabase scratch;
        EXPECT_TRUE(scratch.execAll(FixAssetRegister::createStatements()));
        FixAssetRegister reg(companyDb(), scratch.db());
        FixAssetInputs in;
        in.date = date;
        EXPECT_TRUE(reg.Load(in, [] { return true; })) << reg.error().toStdString();
        FixAssetFigures f;
        EXPECT_TRUE(reg.Figures(f)) << reg.error().toStdString();
        QStringList out;
        for (const FixAssetGroup &g : f.groups)
            for (const FixAssetLine &l : g.lines)
                out << QStringLiteral("%1 %2").arg(l.asset).arg(CentsOf(l.depreciation.value()));
        // The report lists assets within groups; sorting brings them into the order A to D that
        // registerOfTheRows uses.
        out.sort();
        return out.join(QStringLiteral("; "));
    }
    // The same from the rows: the opening DEPREC and the rows up to the date.
    QString registerOfTheRows(const QDate &date) const
    {
        QStringList out;
        for (const QString &a : assets) {
            // Differs from figuresOfTheRows in the bound on DOCDATE: at the end of January a
            // February row must not show. C's opening 100,00 counts on both dates the test asks
            // for.
            const qint64 cents = (a == u"C" ? 10000 : 0)
                + CentsOf(value(QStringLiteral(
                                    "select ifnull(sum(r.SUM), 0) from DOCROW r join DOCHEADER h on h.ID = r.DOCID "
                                    "where h.DOCTYPE = 'L' and r.ROWTYPE = 'D' and r.ITEMID = '%1' and h.DOCDATE <= '%2'")
                                    .arg(a, SqlDateText(date)))
                              .toDouble());
            out << QStringLiteral("%1 %2").arg(a).arg(cents);
        }
        return out.join(QStringLiteral("; "));
    }
};

// Plays the sequence and compares register, rows and report after each step, so a mistake is
// reported at the step that made it even when a later one would hide it.
TEST_P(DepreciationEdits, EachAssetHoldsItsRowsAndTheMonthOfItsLastRow)
{
    const EditSequence &sequence = GetParam();
    for (size_t i = 0; i < sequence.steps.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_NO_FATAL_FAILURE(apply(sequence.steps[i]));
        // Stops the test on a difference, because the following steps would start from wrong
        // figures. The report comparisons below only note a failure and go on.
        ASSERT_EQ(figures(), figuresOfTheRows());
        // The end of January shows whether an edit reaches back into the right month; the end of
        // December takes in all documents of the sequences.
        EXPECT_EQ(registerOn(QDate(2025, 1, 31)), registerOfTheRows(QDate(2025, 1, 31)));
        EXPECT_EQ(registerOn(QDate(2025, 12, 31)), registerOfTheRows(QDate(2025, 12, 31)));
    }
    // Comparing with the rows would not notice a month that no row books, so the end result is
    // also compared with figures worked out by hand.
    EXPECT_EQ(figures(), QLatin1String(sequence.expected));
}

using S = EditStep;
// In the first sequence January books A 20,00, B 40,00 and C 10,00. B's row goes and A's is given
// to B, so B holds 20,00 and A nothing; deleting the document and running the month again must
// still give A 2000, B 4000 and C 11000, with C's opening 100,00 in it. Where a sequence deletes
// both documents and runs only February, that run covers January too: A 4000, B 8000, C 12000, and
// D 2000 as its first month is February.
const EditSequence kEditSequences[] = {
    {"RowRemovedThenTheOtherRowMovedOntoItThenTheMonthRunAgain",
     {{S::Run, "2025-01-31"},
      {S::Remove, "2025-01-31", "B"},
      {S::Move, "2025-01-31", "A", "B"},
      {S::Delete, "2025-01-31"},
      {S::Run, "2025-01-31"}},
     "A 2000 2025-01-31; B 4000 2025-01-31; C 11000 2025-01-31; D 0 "},
    {"RowMovedToAnAssetWithoutOneAndBack",
     {{S::Run, "2025-01-31"},
      {S::Move, "2025-01-31", "A", "D"},
      {S::Move, "2025-01-31", "D", "A"},
      {S::Run, "2025-02-28"},
      {S::Run, "2025-03-31"}},
     "A 6000 2025-03-31; B 12000 2025-03-31; C 13000 2025-03-31; D 4000 2025-03-31"},
    {"RowMovedAwayThenTheDocumentDeletedAndTheMonthRunAgain",
     {{S::Run, "2025-01-31"},
      {S::Move, "2025-01-31", "A", "D"},
      {S::Delete, "2025-01-31"},
      {S::Run, "2025-01-31"},
      {S::Run, "2025-02-28"}},
     "A 4000 2025-02-28; B 8000 2025-02-28; C 12000 2025-02-28; D 2000 2025-02-28"},
    {"RowOfAnEarlierDocumentMovedThenBothDeletedAndRunAgain",
     {{S::Run, "2025-01-31"},
      {S::Run, "2025-02-28"},
      {S::Move, "2025-01-31", "A", "D"},
      {S::Delete, "2025-02-28"},
      {S::Delete, "2025-01-31"},
      {S::Run, "2025-01-31"},
      {S::Run, "2025-02-28"}},
     "A 4000 2025-02-28; B 8000 2025-02-28; C 12000 2025-02-28; D 2000 2025-02-28"},
    {"RowOfAnEarlierDocumentRemovedThenBothDeletedAndRunAgain",
     {{S::Run, "2025-01-31"},
      {S::Run, "2025-02-28"},
      {S::Remove, "2025-01-31", "C"},
      {S::Delete, "2025-02-28"},
      {S::Delete, "2025-01-31"},
      {S::Run, "2025-02-28"}},
     "A 4000 2025-02-28; B 8000 2025-02-28; C 12000 2025-02-28; D 2000 2025-02-28"},
    {"RowRemovedAndAddedAgain",
     {{S::Run, "2025-01-31"},
      {S::Remove, "2025-01-31", "A"},
      {S::Add, "2025-01-31", "A", "", 20},
      {S::Delete, "2025-01-31"},
      {S::Run, "2025-01-31"}},
     "A 2000 2025-01-31; B 4000 2025-01-31; C 11000 2025-01-31; D 0 "},
    {"RowMovedOntoAnAssetThatLostItsRowAndItsOwnAdded",
     {{S::Run, "2025-01-31"},
      {S::Remove, "2025-01-31", "B"},
      {S::Move, "2025-01-31", "A", "B"},
      {S::Add, "2025-01-31", "A", "", 20},
      {S::Run, "2025-02-28"},
      {S::Delete, "2025-02-28"},
      {S::Delete, "2025-01-31"},
      {S::Run, "2025-02-28"}},
     "A 4000 2025-02-28; B 8000 2025-02-28; C 12000 2025-02-28; D 2000 2025-02-28"},
};

// The name of the sequence becomes part of the test name, so it must be unique and without blanks.
INSTANTIATE_TEST_SUITE_P(Sequences, DepreciationEdits, ::testing::ValuesIn(kEditSequences),
                         [](const ::testing::TestParamInfo<EditSequence> &p) { return std::string(p.param.name); });

// --- A taken-over asset keeps what it held before its first row -------------

// Assets taken over with the date and the accumulated depreciation typed in
// the register (and one bought new, with neither): each holds them again
// whenever no row of it is left. Each is 200,00 a month.
struct Takeover {
    const char *code;
    const char *pdate;
    const char *date; // LASTCALCDATE typed, "" for none
    // In whole cents, so 250050 is 2500,50; SetUp turns it into money for the register.
    qint64 cents;     // DEPREC typed
};
// The typed dates lie around the months the tests use. T3's is before January 2025, so all its
// months are open; those of T1 and T2 fall within the period, so documents can be dated before
// them. T2's 2500,50 is no multiple of the monthly 200,00, so its last amount before the price is
// an odd one.
const Takeover kTakeovers[] = {
    {"T1", "2023-03-10", "2025-02-28", 100000},
    {"T2", "2022-06-01", "2025-04-30", 250050},
    {"T3", "2021-01-15", "2024-12-31", 5000},
    {"N", "2025-01-10", "", 0},
};

// What the rows and the register say: an asset's accumulated depreciation
// is the last figure typed plus the rows booked since, and its date the
// later of its latest row's document's and the date typed in the register
// (a date typed is kept until a row is booked after it, in whatever order
// rows come and go).
class AssetModel {
public:
    // Each asset's rows: the document's date and the amount in cents.
    std::map<QString, std::map<QString, qint64>> rows;
    // Kept apart from the rows because a document stays in the books when its last row is removed.
    // The set is sorted and the dates are ISO texts, so the last element is the latest document.
    std::set<QString> documents; // their dates

    // With no rows yet, the amount typed is the whole accumulated depreciation, so it serves as
    // the offset unchanged.
    AssetModel()
    {
        for (const Takeover &t : kTakeovers) {
            offset[QLatin1String(t.code)] = t.cents;
            typed[QLatin1String(t.code)] = QLatin1String(t.date);
        }
    }

    // The asset's date: the later of its latest row's and the one typed; "" for none.
    QString dateOf(const QString &code) const
    {
        // An empty text sorts before every date, so an asset with nothing typed takes the date of
        // its latest row. With T1 typed at 2025-02-28, a row of January leaves the date alone and
        // a row of March moves it.
        QString date = typed.at(code);
        // The inner map can be there and empty, since remove leaves it behind, so both are tested
        // before its last entry is read.
        if (const auto of = rows.find(code); of != rows.end() && !of->second.empty())
            date = std::max(date, of->second.rbegin()->first);
        return date;
    }
    // The accumulated depreciation in cents.
    qint64 centsOf(const QString &code) const
    {
        // The offset is what the register holds beyond the rows, so the sum is the figure expected
        // in DEPREC whatever rows have come or gone.
        qint64 cents = offset.at(code);
        if (const auto of = rows.find(code); of != rows.end())
            for (const auto &[month, amount] : of->second)
                cents += amount;
        return cents;
    }
    // Lists the assets in the order of kTakeovers and in the format of held(), so that the two
    // texts can be compared directly.
    QString expected() const
    {
        QStringList out;
        for (const Takeover &t : kTakeovers) {
            const QString code = QLatin1String(t.code);
            out << QStringLiteral("%1 %2 %3").arg(code).arg(centsOf(code)).arg(dateOf(code));
        }
        return out.join(QStringLiteral("; "));
    }
    // The assets with a row in the document of the date, and those without.
    QStringList assetsIn(const QString &date, bool with) const
    {
        QStringList out;
        for (const Takeover &t : kTakeovers) {
            const auto of = rows.find(QLatin1String(t.code));
            // An asset that never had a row counts as one without, the same as one whose rows were
            // removed.
            if ((of != rows.end() && of->second.contains(date)) == with)
                out << QLatin1String(t.code);
        }
        return out;
    }
    // Holds one amount per asset and document, as check refuses a second row of the same asset;
    // adding where one is present would replace it.
    void add(const QString &code, const QString &date, qint64 cents) { rows[code][date] = cents; }
    void remove(const QString &code, const QString &date) { rows[code].erase(date); }
    // The accumulated depreciation, and the date when not Null, typed in the register.
    void type(const QString &code, qint64 cents, const QString &date)
    {
        // The typed figure stands for everything up to now, including the rows already booked, so
        // those are taken off it. With 400,00 booked and 1000,00 typed the offset is 600,00; if a
        // row of 200,00 goes later, 800,00 is left. An empty date leaves the one typed before in
        // force.
        qint64 booked = 0;
        for (const auto &[month, amount] : rows[code])
            booked += amount;
        offset[code] = cents - booked;
        if (!date.isEmpty())
            typed[code] = date;
    }
    void redate(const QString &from, const QString &to)
    {
        // The new date must be free, since a row already there would be overwritten. The loop
        // stays valid because remove and add change only the inner map of an asset that is already
        // in the outer one.
        for (auto &[code, months] : rows)
            if (const auto of = months.find(from); of != months.end()) {
                // Copied before the removal, which makes the iterator invalid.
                const qint64 cents = of->second;
                remove(code, from);
                add(code, to, cents);
            }
        documents.erase(from);
        documents.insert(to);
    }
    // Takes off the rows and the document but leaves what was typed, so an asset whose last row
    // goes falls back to its typed date and figure.
    void drop(const QString &date)
    {
        for (auto &[code, months] : rows)
            if (months.contains(date))
                remove(code, date);
        documents.erase(date);
    }

private:
    std::map<QString, QString> typed; // each asset's date typed in the register; "" for none
    std::map<QString, qint64> offset; // the figure typed less the rows then booked
};

// Puts the assets of kTakeovers into the company and offers the editor's steps by document date.
// held() gives the books in the same form as AssetModel::expected().
class TakenOverAssets : public DepreciationCompany {
protected:
    void SetUp() override
    {
        DepreciationCompany::SetUp();
        for (const Takeover &t : kTakeovers) {
            // Two fixed decimals write 250050 cents as 2500.50, to the cent.
            QString typed = QStringLiteral("DEPREC = %1").arg(CentsMoney(t.cents), 0, 'f', 2);
            // Tests the first character: for an empty date the column is left out of the update
            // and stays NULL.
            if (*t.date)
                typed += QStringLiteral(", LASTCALCDATE = '%1'").arg(QLatin1String(t.date));
            // 12000 at 20 % is 2400 a year, which gives the 200,00 a month all expected figures
            // here rest on.
            addAsset(QLatin1String(t.code), 12000, 20, QLatin1String(t.pdate), typed);
        }
    }

    // The asset as "T1 100000 2025-02-28": DEPREC in cents and LASTCALCDATE.
    QString heldBy(const QString &code) const
    {
        return QStringLiteral("%1 %2 %3").arg(code).arg(CentsOf(deprec(code))).arg(lastCalc(code));
    }
    // Every asset so.
    QString held() const
    {
        // Built from the table and not from a query, so the order is the same as in the model.
        QStringList out;
        for (const Takeover &t : kTakeovers)
            out << heldBy(QLatin1String(t.code));
        return out.join(QStringLiteral("; "));
    }

    // The document of the date through the store as the editor saves it,
    // after `edit` has changed it.
    void edit(const QString &date, const std::function<void(DeprecDocument &)> &change)
    {
        DeprecDocStore deprecStore(companyDb());
        DeprecDocument doc;
        // documentOf gives 0 for a date without a document, and that alone decides between
        // changing a stored document and starting a new one.
        const qint64 id = documentOf(date);
        if (id > 0) {
            ASSERT_TRUE(deprecStore.load(id, doc)) << deprecStore.error().toStdString();
        } else {
            ASSERT_TRUE(deprecStore.prepareNew(doc));
            doc.DOCDATE = date;
        }
        // Runs after the date is set, so the change may also give the document another date, as
        // the redating step does.
        change(doc);
        // No list for warnings is passed: a document dated before a later one is let through, and
        // only a refusal fails the step.
        const std::optional<store::Refusal> refused = deprecStore.check(doc);
        ASSERT_FALSE(refused.has_value()) << refused->message.toStdString();
        ASSERT_TRUE(deprecStore.save(doc)) << deprecStore.error().toStdString();
    }
    static DeprecRow &rowOf(DeprecDocument &doc, const QString &code)
    {
        // Expects the document to have a row of the asset. The reference points into doc.rows, so
        // it must not be kept over the adding or removing of rows.
        const auto row =
            std::find_if(doc.rows.begin(), doc.rows.end(), [&](const DeprecRow &r) { return r.ITEMID.toString() == code; });
        EXPECT_NE(row, doc.rows.end()) << code.toStdString();
        return *row;
    }
    void deleteDocument(const QString &date)
    {
        // Works only for the latest document; another date comes back as a refusal and fails the
        // step. Callers therefore go from the latest date backwards.
        const DeleteOutcome out = deleteLatestDepreciationDoc(companyDb(), documentOf(date));
        ASSERT_TRUE(out.deleted) << out.error.toStdString() << out.refusal.toStdString();
    }
};

TEST_F(TakenOverAssets, ARowAddedToAnEarlierDocumentLeavesTheTypedDateForWhenTheRowsAreGone)
{
    // N is booked from January; T1, typed up to February, from March on.
    const QStringList months{QStringLiteral("2025-01-31"), QStringLiteral("2025-02-28"), QStringLiteral("2025-03-31"),
                             QStringLiteral("2025-04-30")};
    // T1's typed date closes February, yet January and February still give documents, because N
    // and T3 have these months open.
    for (const QString &month : months)
        ASSERT_GT(run(month), 0);
    // The typed 1000,00 and two months, March and April, of 200,00 each.
    ASSERT_EQ(heldBy(QStringLiteral("T1")), QStringLiteral("T1 140000 2025-04-30"));
    // The user then books T1 in the January document too.
    ASSERT_NO_FATAL_FAILURE(
        edit(months[0], [](DeprecDocument &doc) { doc.rows.push_back(addedRow(QStringLiteral("T1"), 200)); }));
    EXPECT_EQ(heldBy(QStringLiteral("T1")), QStringLiteral("T1 160000 2025-04-30"));
    // The documents deleted back, latest first: the later of the month of
    // the last row left and the date typed, and with no row the figure
    // typed. (The January row, booked before the date typed, left the asset
    // at January once March was gone: the next run booked February again.)
    const char *const back[] = {"T1 140000 2025-03-31", "T1 120000 2025-02-28", "T1 120000 2025-02-28", "T1 100000 2025-02-28"};
    // The months are counted down and the expected figures up, hence 3 - i; April, at index 3, is
    // checked against the first entry.
    for (int i = 3; i >= 0; --i) {
        SCOPED_TRACE(months[i].toStdString());
        ASSERT_NO_FATAL_FAILURE(deleteDocument(months[i]));
        EXPECT_EQ(heldBy(QStringLiteral("T1")), QString::fromLatin1(back[3 - i]));
    }
    // The next run books March alone: the months the takeover covered never again.
    ASSERT_GT(run(months[2]), 0);
    // 1000,00 and one month. With a date of January left behind it would show two months, 140000.
    EXPECT_EQ(heldBy(QStringLiteral("T1")), QStringLiteral("T1 120000 2025-03-31"));
}

// September counted elsewhere and typed in the register (30.09), then a
// new August document with a row of the asset: the asset keeps 30.09 whether
// a later row follows the new one or not, and the next run books October
// alone. (With no later row the asset showed 31.08 and the run booked
// September again; with one, deleting it left 31.08 too.)
TEST_F(TakenOverAssets, ADateTypedAfterANewDocumentsMonthIsKeptWhetherALaterRowFollowsOrNot)
{
    const QString august = QStringLiteral("2025-08-31");
    const QString october = QStringLiteral("2025-10-31");
    for (const bool laterRow : {false, true}) {
        SCOPED_TRACE(laterRow ? "a later row" : "no later row");
        // Typed for all four assets, which also resets them for the second round. With the date at
        // the end of September each has October as its next open month.
        ASSERT_TRUE(company->exec(QStringLiteral(
            "update FIXASSETS set DEPREC = 1000, LASTCALCDATE = '2025-09-30' where ITEMID in ('T1', 'T2', 'T3', 'N')")));
        if (laterRow) {
            ASSERT_GT(run(october), 0);
            // The typed 1000,00 and October's 200,00.
            ASSERT_EQ(heldBy(QStringLiteral("T2")), QStringLiteral("T2 120000 2025-10-31"));
        }
        // August lies before the typed date. The amount of the row is added, but the date must
        // stay with the later one.
        ASSERT_NO_FATAL_FAILURE(
            edit(august, [](DeprecDocument &doc) { doc.rows.push_back(addedRow(QStringLiteral("T2"), 200)); }));
        if (laterRow) {
            EXPECT_EQ(heldBy(QStringLiteral("T2")), QStringLiteral("T2 140000 2025-10-31"));
            // With October gone, the latest row left is August's, and the typed 30.09 has to win
            // over it.
            ASSERT_NO_FATAL_FAILURE(deleteDocument(october));
        }
        // Both rounds meet here: 1000,00 and the August row of 200,00, held up to the end of
        // September.
        EXPECT_EQ(heldBy(QStringLiteral("T2")), QStringLiteral("T2 120000 2025-09-30"));
        // The run books October alone: 200,00.
        const qint64 id = run(october);
        ASSERT_GT(id, 0);
        // 400,00 in this row would mean that September was booked a second time.
        EXPECT_EQ(company->scalar(QStringLiteral("select SUM from DOCROW where DOCID = %1 and ITEMID = 'T2'").arg(id)).toDouble(),
                  200.0);
        EXPECT_EQ(heldBy(QStringLiteral("T2")), QStringLiteral("T2 140000 2025-10-31"));
        // Latest first again; this leaves no document for the next round, where the October run
        // must be the first one.
        for (const QString &date : {october, august})
            ASSERT_NO_FATAL_FAILURE(deleteDocument(date));
    }
}

TEST_F(TakenOverAssets, ADocumentDatedAgainWithARowAnotherCopyDeletedOrGaveAwayIsRefused)
{
    for (const bool given : {false, true}) {
        SCOPED_TRACE(given ? "given to another asset" : "deleted");
        // The document is made anew in both rounds, with T1's row and with N's, which the other
        // copy does not touch.
        ASSERT_NO_FATAL_FAILURE(edit(QStringLiteral("2025-01-31"), [](DeprecDocument &doc) {
            doc.rows.push_back(addedRow(QStringLiteral("T1"), 200));
            doc.rows.push_back(addedRow(QStringLiteral("N"), 200));
        }));
        DeprecDocStore deprecStore(companyDb());
        DeprecDocument mine;
        DeprecDocument theirs;
        ASSERT_TRUE(deprecStore.load(documentOf(QStringLiteral("2025-01-31")), mine));
        // Two copies of one loaded state, as two editors open at the same time hold them.
        theirs = mine;
        DeprecRow &row = rowOf(theirs, QStringLiteral("T1"));
        if (given) {
            // The row goes to T3, which has none in this document, so the save of the first copy
            // is valid in itself.
            row.status = DeprecRow::Changed;
            row.ITEMID = QStringLiteral("T3");
        } else {
            row.status = DeprecRow::Deleted;
        }
        ASSERT_TRUE(deprecStore.save(theirs)) << deprecStore.error().toStdString();
        // Taken after the first copy was saved, so the comparison below shows that the refused
        // save left that copy's work in place.
        const QString books = company->dump();
        ASSERT_EQ(heldBy(QStringLiteral("T1")), QStringLiteral("T1 100000 2025-02-28"));
        // This copy still shows the row as T1's: its document dated March
        // would move T1's date, or post a row the books no longer hold.
        mine.DOCDATE = QStringLiteral("2025-03-31");
        // No row of this copy was edited; only the date differs. The save must still compare its
        // rows with the stored ones, because a new date concerns every asset in the document.
        EXPECT_FALSE(deprecStore.save(mine));
        EXPECT_EQ(deprecStore.error(), store::kChangedMeanwhile);
        EXPECT_EQ(company->dump(), books);
        // Clears the books so that the second round starts from the typed figures again.
        ASSERT_NO_FATAL_FAILURE(deleteDocument(QStringLiteral("2025-01-31")));
    }
    // A fresh model has no rows, so it gives exactly what was typed for each asset.
    EXPECT_EQ(held(), AssetModel().expected());
}

// One seed's random edits of the documents: runs, new documents, rows
// added, removed, given to another asset, moved to another document or
// changed, documents given another date or deleted (and, with typing, the
// accumulated depreciation and the date typed in the register between
// them); then every document deleted, latest first. Every asset holds what
// the rows and the register say after each step.
class TakenOverEdits : public TakenOverAssets, public ::testing::WithParamInterface<unsigned> {
protected:
    // Numbers the months without a gap over the year's end, so that a difference is a count of
    // months: December 2024 is 24299 and January 2025 is 24300.
    static int monthIndex(const QDate &d) { return d.year() * 12 + d.month() - 1; }
    static int monthIndexOf(const QString &date) { return monthIndex(QDate::fromString(date, Qt::ISODate)); }

    // The order counts: randomEdits draws from the kinds before a given one. Type stands last, so
    // Type as the limit leaves typing out and kSteps takes it in; a new kind of document edit
    // belongs before Type.
    enum Step { Run, NewDocument, AddRow, RemoveRow, GiveRow, MoveRow, ChangeAmount, Redate, DeleteLatest, Type, kSteps };

    std::mt19937 rng;
    AssetModel model;
    QStringList monthEnds; // the dates documents may have

    // The remainder of the generator's number gives the same choice with each standard library, so
    // a seed repeats the same steps everywhere. n must be above 0.
    int pick(int n) { return int(rng() % unsigned(n)); }
    // The list must not be empty, so apply looks for a possible choice before it draws one.
    QString pickOf(const QStringList &from) { return from[pick(int(from.size()))]; }
    // From 1 to 40000 cents, so up to two months' worth and never a row of zero.
    qint64 amount() { return 1 + qint64(rng() % 40000u); }
    QStringList freeMonths() const
    {
        QStringList out;
        for (const QString &m : monthEnds)
            if (!model.documents.contains(m))
                out << m;
        return out;
    }
    QStringList documents() const { return QStringList(model.documents.begin(), model.documents.end()); }
    // The documents with a row of an asset (with = true) or without one.
    QStringList documentsWith(bool with) const
    {
        // An asset list that is not empty decides, so a document with some of the assets appears
        // both for true and for false.
        QStringList out;
        for (const QString &d : model.documents)
            if (!model.assetsIn(d, with).isEmpty())
                out << d;
        return out;
    }

    // Applies one step of the kind when the books allow it; false when not.
    bool apply(Step step, std::string &said)
    {
        // Each case first sees whether the step is possible, then draws, changes the books through
        // the fixture and makes the same change in the model. The draws come from one generator,
        // so adding or moving one changes what each seed does.
        switch (step) {
        case Run: {
            // Only dates after the latest document are drawn, so a run never falls before or onto
            // one.
            QStringList later;
            for (const QString &m : freeMonths())
                if (model.documents.empty() || m > *model.documents.rbegin())
                    later << m;
            if (later.isEmpty())
                return false;
            const QString month = pickOf(later);
            said = "run " + month.toStdString();
            // Every month once: the months after the asset's date and after
            // the latest document, 200,00 each, up to the price.
            std::map<QString, qint64> booked;
            // Works out the amounts on its own before the run, from the model as it stands, so the
            // run is compared with a separate calculation and not only with its own rows.
            for (const Takeover &t : kTakeovers) {
                const QString code = QLatin1String(t.code);
                const QDate bought = QDate::fromString(QLatin1String(t.pdate), Qt::ISODate);
                // The purchase month counts, unless the asset was bought on the month's last day.
                int first = monthIndex(bought) + (bought.day() == bought.daysInMonth() ? 1 : 0);
                // Months before the latest document are closed for all assets, even for one that
                // has no row there.
                if (!model.documents.empty())
                    first = std::max(first, monthIndexOf(*model.documents.rbegin()) + 1);
                // A date within a month closes that whole month: typed at 2025-03-15, the asset is
                // booked from April.
                if (const QString date = model.dateOf(code); !date.isEmpty())
                    first = std::max(first, monthIndexOf(date) + 1);
                // Counts the first and the last month in, at 20000 cents each, and stops at what
                // is left of the price, 1200000 cents. T1 with its typed date and no documents
                // gives March to May, 60000, in a run to 2025-05-31. When nothing is open the
                // result is zero or less and the asset gets no row.
                const qint64 cents = std::min(qint64(monthIndexOf(month) - first + 1) * 20000, 1200000 - model.centsOf(code));
                if (cents > 0)
                    booked[code] = cents;
            }
            const qint64 id = run(month);
            std::map<QString, qint64> rowsOfRun;
            // With nothing to book there is no document, so the model stays as it was and both
            // maps must be empty.
            if (id > 0) {
                model.documents.insert(month);
                sql::Query q(companyDb());
                // The model takes the rows the run really wrote, and the comparison below says
                // whether they are the expected ones.
                EXPECT_TRUE(q.forEachRow(sql::Select({col::ITEMID, col::SUM}).from(col::DOCROW).where(col::DOCID == id), [&] {
                    rowsOfRun[q.value(0).toString()] = CentsOf(q.value(1).toDouble());
                    model.add(q.value(0).toString(), month, CentsOf(q.value(1).toDouble()));
                }));
            }
            // Comparing the whole maps also finds an asset that was booked without need or left
            // out.
            EXPECT_EQ(rowsOfRun, booked) << said;
            return true;
        }
        case NewDocument: {
            // Any free month will do, also one before existing documents, which is where typed
            // dates and later rows are put to the test.
            const QStringList free = freeMonths();
            if (free.isEmpty())
                return false;
            const QString month = pickOf(free);
            std::map<QString, qint64> rows;
            for (const Takeover &t : kTakeovers)
                if (pick(2) == 0)
                    rows[QLatin1String(t.code)] = amount();
            // When the draw leaves out every asset, one is taken all the same, so the new document
            // has a row.
            if (rows.empty())
                rows[QLatin1String(kTakeovers[pick(int(std::size(kTakeovers)))].code)] = amount();
            said = "new document " + month.toStdString();
            edit(month, [&](DeprecDocument &doc) {
                for (const auto &[code, cents] : rows)
                    doc.rows.push_back(addedRow(code, CentsMoney(cents)));
            });
            for (const auto &[code, cents] : rows)
                model.add(code, month, cents);
            model.documents.insert(month);
            return true;
        }
        case AddRow: {
            // Only documents that lack an asset can take a row, since a second row of the same
            // asset is refused.
            const QStringList to = documentsWith(false);
            if (to.isEmpty())
                return false;
            const QString month = pickOf(to);
            const QString code = pickOf(model.assetsIn(month, false));
            const qint64 cents = amount();
            said = "add " + code.toStdString() + " to " + month.toStdString();
            edit(month, [&](DeprecDocument &doc) { doc.rows.push_back(addedRow(code, CentsMoney(cents))); });
            model.add(code, month, cents);
            return true;
        }
        case RemoveRow:
        case ChangeAmount: {
            const QStringList from = documentsWith(true);
            if (from.isEmpty())
                return false;
            const QString month = pickOf(from);
            const QString code = pickOf(model.assetsIn(month, true));
            // Drawn for a removal as well, where it is not used.
            const qint64 cents = amount();
            said = (step == RemoveRow ? "remove " : "change ") + code.toStdString() + " of " + month.toStdString();
            edit(month, [&](DeprecDocument &doc) {
                DeprecRow &row = rowOf(doc, code);
                row.status = step == RemoveRow ? DeprecRow::Deleted : DeprecRow::Changed;
                if (step == ChangeAmount)
                    row.SUM = CentsMoney(cents);
            });
            // The document stays in the model even when this was its last row, just as it stays in
            // the books.
            if (step == RemoveRow)
                model.remove(code, month);
            else
                model.rows[code][month] = cents;
            return true;
        }
        case GiveRow: {
            // The document needs one asset with a row to give and one without to receive it.
            QStringList both;
            for (const QString &d : documentsWith(true))
                if (!model.assetsIn(d, false).isEmpty())
                    both << d;
            if (both.isEmpty())
                return false;
            const QString month = pickOf(both);
            const QString code = pickOf(model.assetsIn(month, true));
            const QString to = pickOf(model.assetsIn(month, false));
            said = "give " + code.toStdString() + "'s row of " + month.toStdString() + " to " + to.toStdString();
            edit(month, [&](DeprecDocument &doc) {
                DeprecRow &row = rowOf(doc, code);
                row.status = DeprecRow::Changed;
                row.ITEMID = to;
            });
            // Added before the removal, because the amount is read from the row that is about to
            // go.
            model.add(to, month, model.rows[code][month]);
            model.remove(code, month);
            return true;
        }
        case MoveRow: {
            const QStringList from = documentsWith(true);
            if (from.isEmpty() || model.documents.size() < 2)
                return false;
            const QString month = pickOf(from);
            const QString code = pickOf(model.assetsIn(month, true));
            // The documents without a row of this asset, an empty one among them. The row's own
            // document drops out, because it holds the row.
            QStringList to;
            for (const QString &d : model.documents)
                if (!model.rows[code].contains(d))
                    to << d;
            if (to.isEmpty())
                return false;
            const QString target = pickOf(to);
            // Read before the row leaves the model, as the second save needs the amount.
            const qint64 cents = model.rows[code][month];
            said = "move " + code.toStdString() + "'s row of " + month.toStdString() + " to " + target.toStdString();
            // The user deletes it in one document and adds it in the other.
            edit(month, [&](DeprecDocument &doc) { rowOf(doc, code).status = DeprecRow::Deleted; });
            model.remove(code, month);
            // The move is two saves, so the state between them is compared as well; the caller
            // sees only the end of the step.
            EXPECT_EQ(held(), model.expected()) << said << " (deleted)";
            edit(target, [&](DeprecDocument &doc) { doc.rows.push_back(addedRow(code, CentsMoney(cents))); });
            model.add(code, target, cents);
            return true;
        }
        case Redate: {
            const QStringList free = freeMonths();
            if (model.documents.empty() || free.isEmpty())
                return false;
            const QString month = pickOf(documents());
            const QString to = pickOf(free);
            said = "redate " + month.toStdString() + " to " + to.toStdString();
            // The document is found by its old date and saved under the new one. All its rows go
            // with it, and each asset's date may move forwards or back.
            edit(month, [&](DeprecDocument &doc) { doc.DOCDATE = to; });
            model.redate(month, to);
            return true;
        }
        case DeleteLatest: {
            if (model.documents.empty())
                return false;
            // The model must agree with the books on which document is the latest, otherwise the
            // deletion is refused and the step fails.
            const QString latest = *model.documents.rbegin();
            said = "delete " + latest.toStdString();
            deleteDocument(latest);
            model.drop(latest);
            return true;
        }
        case Type: {
            // A figure, and mostly a date, typed as the register saves them:
            // the 15th, which no document has, after the asset's last row
            // (up to which the figure counts).
            const QString code = QLatin1String(kTakeovers[pick(int(std::size(kTakeovers)))].code);
            // From 0 to 2999,99, which may be less than the rows already booked; the model's
            // offset is then negative.
            const qint64 cents = qint64(rng() % 300000u);
            QStringList after;
            // Twelve dates from 15.10.2024 to 15.09.2025, so a typed date can lie before, between
            // or after the documents. Those not after the asset's last row are left out.
            for (int m = 0; m < 12; ++m)
                if (const QString d = SqlDateText(QDate(2024, 10, 15).addMonths(m));
                    model.rows[code].empty() || d > model.rows[code].rbegin()->first)
                    after << d;
            // One draw in three types only the amount, and so does an asset with no date left to
            // choose. The date then stays as it was, both in the register and in the model.
            const QString date = pick(3) == 0 || after.isEmpty() ? QString() : pickOf(after);
            said = "type " + code.toStdString() + " " + std::to_string(cents) + " " + date.toStdString();
            QString set = QStringLiteral("DEPREC = %1").arg(CentsMoney(cents), 0, 'f', 2);
            if (!date.isEmpty())
                set += QStringLiteral(", LASTCALCDATE = '%1'").arg(date);
            EXPECT_TRUE(company->exec(QStringLiteral("update FIXASSETS set %1 where ITEMID = '%2'").arg(set, code)));
            model.type(code, cents, date);
            return true;
        }
        // Never drawn, as it only marks the end of the kinds.
        case kSteps:
            break;
        }
        return false;
    }

    // Applies `count` random steps of the kinds before `kinds`, checking
    // the assets after each, then deletes every document, latest first.
    void randomEdits(Step kinds, int count)
    {
        // The test's parameter is the seed, so a failing case can be repeated alone with the same
        // steps.
        rng.seed(GetParam());
        // The eight month ends from January to August 2025. With so few dates the steps soon meet
        // the same documents and the typed dates of T1 and T2.
        for (int m = 1; m <= 8; ++m)
            monthEnds << monthEndText(SqlDateText(QDate(2025, m, 1)));
        ASSERT_EQ(held(), model.expected());
        // Every step so far, for a seed that fails.
        std::string steps;
        // Only steps that were carried out are counted. A draw that is not possible is made again,
        // and this comes to an end because a new document is possible in empty books and a
        // deletion in others.
        for (int done = 0; done < count;) {
            std::string said;
            if (!apply(Step(pick(kinds)), said))
                continue;
            steps += "\n  " + said;
            // An ASSERT in edit or deleteDocument leaves only that helper, so the failure is
            // looked for here before the next step builds on it.
            ASSERT_FALSE(HasFatalFailure()) << "seed " << GetParam() << ":" << steps;
            ++done;
            ASSERT_EQ(held(), model.expected()) << "seed " << GetParam() << ", step " << done << ":" << steps;
        }
        // Taking the documents off one by one passes through each earlier state, so a date or an
        // amount kept wrongly with a row shows up at the deletion that uses it.
        while (!model.documents.empty()) {
            std::string said;
            ASSERT_TRUE(apply(DeleteLatest, said));
            steps += "\n  " + said;
            ASSERT_FALSE(HasFatalFailure()) << "seed " << GetParam() << ":" << steps;
            ASSERT_EQ(held(), model.expected()) << "seed " << GetParam() << ":" << steps;
        }
    }
};

TEST_P(TakenOverEdits, EveryAssetHoldsWhatItsRowsSayAndWithoutRowsWhatWasTyped)
{
    // Taken before the first step, when the model has no rows: what was typed for each asset.
    const QString typed = model.expected();
    ASSERT_NO_FATAL_FAILURE(randomEdits(Type, 24));
    // With no typing among the steps, all documents gone must mean the very figures of the start,
    // whatever the 24 edits did.
    EXPECT_EQ(held(), typed);
}

// There is no fixed end result here, as the typed figures change on the way; the comparison with
// the model after each step is the whole test.
TEST_P(TakenOverEdits, WhatIsTypedInTheRegisterBetweenTheDocumentsIsKept) { ASSERT_NO_FATAL_FAILURE(randomEdits(kSteps, 32)); }

// The end of the range is left out, so the seeds are 1 to 40, and both tests above run with each
// of them.
INSTANTIATE_TEST_SUITE_P(Seeds, TakenOverEdits, ::testing::Range(1u, 41u));

} // namespace
