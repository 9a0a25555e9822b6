// A depreciation document keeps its date in DOCDATE and leaves TRDATE empty;
// its entries carry that date. Everything that picks documents or entries by
// date finds it: the renumbering, the day book, the period closing and the
// opening balances.

#include "ledgerfixture.h"

#include "fixedassets/deprecrun.h"
#include "journal/accountinit.h"
#include "journal/entrynumbering.h"
#include "journal/initbalances.h"
#include "journal/journalstore.h"
#include "journal/periodclosing.h"
#include "ledgers/daybook.h"
#include "ledgers/dialogs/ledgerlookups.h"
#include "payments/paymentdocument.h"
#include "payments/paymentstore.h"
#include "qtf/qtf.h"

#include <QDate>

namespace {

// The helpers below go through the program's own stores and runs, so the documents have the
// headers and entries that real use gives them. Each helper returns the document's DOCHEADER ID,
// and the tests use it to look up results with plain SQL.
class DepreciationDatesTest : public LedgerCompanyTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the insert below already needs the company database.
        LedgerCompanyTest::SetUp();
        // Bought in December 2025 for 1200 at 20 % a year: 20,00 a month.
        ASSERT_TRUE(company->exec(QStringLiteral("insert into FIXASSETS (ITEMID, NAME, ITEMTYPE, PDATE, PRICE, RATE, ACCOUNT, "
                                                 "DACCOUNT, CACCOUNT) values ('V1', 'Vara', 'SEADE', '2025-12-15', 1200, 20, "
                                                 "'1720', '1721', '5300')")));
        autoEntryNumbering() = true;
    }

    // Books the amount as debit on 5100 and credit on 1010, so the two sides are equal.
    qint64 voucher(const QDate &date, double amount)
    {
        JournalStore journal(companyDb());
        JournalDocument d = journal.create(QStringLiteral("I"), date);
        JournalRow debit;
        debit.ACCOUNT = QStringLiteral("5100");
        debit.DSUM = amount;
        JournalRow credit;
        credit.ACCOUNT = QStringLiteral("1010");
        credit.CSUM = amount;
        d.rows = {debit, credit};
        // check hands back an optional that is empty when there is no objection. EXPECT is used
        // here and in the other helpers because the ASSERT macros return without a value and
        // cannot stand in a function that returns an ID.
        EXPECT_FALSE(journal.check(d).has_value());
        QString error;
        EXPECT_TRUE(journal.save(d, &error)) << error.toStdString();
        return d.id;
    }
    // A receipt has one account in its header and the other in its row, unlike the voucher, whose
    // two rows carry both sides.
    qint64 receipt(const QDate &date, double amount)
    {
        PaymentStore payments(companyDb());
        PaymentDocument d = payments.create(QStringLiteral("H"), date);
        d.header.ACCOUNT = QStringLiteral("1000");
        d.header.CLIENTID = QStringLiteral("OSTJA");
        d.header.DOCNO = QStringLiteral("KS-1");
        PayRow r;
        r.DESCRIPTION = QStringLiteral("Müük");
        r.SUM = amount;
        r.ACCOUNT = QStringLiteral("4000");
        d.rows.push_back(r);
        // The total is derived from the rows, so this follows the last push_back and precedes
        // check and save.
        payCalc::recalcTotal(d);
        EXPECT_FALSE(payments.check(d).has_value());
        QString error;
        EXPECT_TRUE(payments.save(d, &error)) << error.toStdString();
        return d.id;
    }
    // Takes the month end as ISO text, such as 2026-01-31. A negative document ID counts here as
    // no document made.
    qint64 depreciation(const QString &monthEnd)
    {
        DepreciationRun run(companyDb());
        EXPECT_TRUE(run.run(monthEnd)) << run.error().toStdString();
        EXPECT_GE(run.documentId(), 0);
        return run.documentId();
    }
    // A company without a summary account passes an empty string on to the run, and a refusal then
    // shows up as a failed expectation with the run's own error text.
    qint64 closing(const QDate &start, const QDate &end)
    {
        PeriodClosing c(companyDb());
        PeriodClosing::Result result;
        QString error;
        EXPECT_TRUE(c.run(start, end, c.summaryAccount().value_or(QString()), -1, result, &error)) << error.toStdString();
        return result.docId;
    }

    // A missing header or a null ENTRYNO both read as 0.
    qint64 entryNoOf(qint64 id) const
    {
        return company->scalar(QStringLiteral("select ENTRYNO from DOCHEADER where ID = %1").arg(id)).toLongLong();
    }
    // Every column of the entries and headers but the entry numbers, and the
    // document rows and assets: what a renumbering must leave as it was.
    QString allButNumbers() const
    {
        // In SQL, joining text with a null gives null, and group_concat skips nulls. Without
        // ifnull, a depreciation header with its empty TRDATE would drop out of the snapshot, and
        // a change to it would go unseen. The inner ordering by ID keeps the text comparable
        // between two calls.
        const QStringList queries = {
            QStringLiteral(
                "select group_concat(v, ';') from (select ID || '|' || ifnull(DOCID, '') || '|' || ifnull(DOCTYPE, '') "
                "|| '|' || ifnull(DOCNO, '') || '|' || ifnull(IDOCNO, '') || '|' || ifnull(TRDATE, '') || '|' || "
                "ifnull(ACCOUNT, '') || '|' || ifnull(DSUM, '') || '|' || ifnull(CSUM, '') || '|' || "
                "ifnull(CLIENTID, '') as v from ENTRIES order by ID)"),
            QStringLiteral(
                "select group_concat(v, ';') from (select ID || '|' || ifnull(DOCTYPE, '') || '|' || ifnull(DOCNO, '') "
                "|| '|' || ifnull(DOCDATE, '') || '|' || ifnull(TRDATE, '') || '|' || ifnull(ACCOUNT, '') || '|' || "
                "ifnull(TOTALSUM, '') || '|' || ifnull(PAYSUM, '') as v from DOCHEADER order by ID)"),
            QStringLiteral("select group_concat(v, ';') from (select ID || '|' || DOCID || '|' || ifnull(SUM, '') as v "
                           "from DOCROW order by ID)"),
            QStringLiteral("select group_concat(v, ';') from (select ITEMID || '|' || ifnull(DEPREC, '') || '|' || "
                           "ifnull(LASTCALCDATE, '') as v from FIXASSETS order by ID)"),
        };
        QString out;
        // An empty table still adds its line break, so the four parts keep their places in the
        // text.
        for (const QString &q : queries)
            out += company->scalar(q).toString() + QLatin1Char('\n');
        return out;
    }
};

TEST_F(DepreciationDatesTest, RenumberingNumbersEveryTypeByTheDateItsEntriesCarry)
{
    const qint64 v1 = voucher(QDate(2026, 1, 10), 100);
    const qint64 d1 = depreciation(QStringLiteral("2026-01-31"));
    const qint64 r1 = receipt(QDate(2026, 2, 5), 50);
    const qint64 v2 = voucher(QDate(2026, 1, 20), 30); // entered later for an earlier date
    const qint64 d2 = depreciation(QStringLiteral("2026-02-28"));
    const qint64 c1 = closing(QDate(2026, 1, 1), QDate(2026, 2, 28));
    const qint64 outside = voucher(QDate(2026, 4, 1), 7);
    // Confirms the premise of the test: a null TRDATE matches no date range, so a search on that
    // column alone would miss this document.
    ASSERT_TRUE(company->scalar(QStringLiteral("select TRDATE from DOCHEADER where ID = %1").arg(d1)).isNull());
    const qint64 outsideNo = entryNoOf(outside);
    // Taken after the last document is saved and before the renumbering, so that any difference
    // comes from the renumbering alone.
    const QString before = allButNumbers();

    EntryNumbering numbering(companyDb());
    EntryNumbering::Renumbered r;
    QString error;
    ASSERT_TRUE(numbering.renumber(QDate(2026, 1, 1), QDate(2026, 3, 31), 100, QVariant(), r, &error)) << error.toStdString();
    EXPECT_EQ(r.documents, 6);
    EXPECT_EQ(r.next, 106);
    // In the order the documents were entered, one number each, whatever their type.
    const qint64 inRange[] = {v1, d1, r1, v2, d2, c1};
    // With 100 as the first number, v1 gets 100, d1 101, r1 102, v2 103, d2 104 and c1 105, which
    // leaves 106 as the next. v2 stays behind r1 although its date is earlier.
    for (size_t i = 0; i < std::size(inRange); ++i)
        EXPECT_EQ(entryNoOf(inRange[i]), 100 + qint64(i)) << "document " << i;
    // Dated 1 April, the day after the range ends, so it keeps the number it had.
    EXPECT_EQ(entryNoOf(outside), outsideNo);
    // Covers the whole table, including the document outside the range. Grouping puts nulls
    // together, so two headers left without a number would fail this too.
    EXPECT_EQ(company
                  ->scalar(QStringLiteral("select count(*) from (select ENTRYNO from DOCHEADER group by ENTRYNO "
                                          "having count(*) > 1)"))
                  .toLongLong(),
              0);
    // Every entry row carries its header's number, type and the date of its entries.
    EXPECT_EQ(company
                  ->scalar(QStringLiteral("select count(*) from ENTRIES e join DOCHEADER h on h.ID = e.DOCID where "
                                          "e.ENTRYNO is not h.ENTRYNO or e.DOCTYPE is not h.DOCTYPE or e.TRDATE is not "
                                          "(case when h.DOCTYPE = 'L' then h.DOCDATE else h.TRDATE end)"))
                  .toLongLong(),
              0);
    // Nothing but the numbers changed.
    EXPECT_EQ(allButNumbers(), before);
    // The single asset gives one debit and one credit entry, both dated at the month end.
    EXPECT_EQ(company->scalar(QStringLiteral("select count(*) from ENTRIES where DOCID = %1 and TRDATE = '2026-01-31'").arg(d1))
                  .toLongLong(),
              2);
}

TEST_F(DepreciationDatesTest, DayBookClosingAndOpeningBalancesCountTheDepreciation)
{
    // Uses accounts 5100 and 1010 only, so it adds nothing to the 5300 and 1721 figures checked
    // below.
    voucher(QDate(2026, 1, 10), 100);
    const qint64 d1 = depreciation(QStringLiteral("2026-01-31"));
    // December and January: 40,00 from expense 5300 to accumulated depreciation 1721.
    ASSERT_EQ(company->scalar(QStringLiteral("select TOTALSUM from DOCHEADER where ID = %1").arg(d1)).toDouble(), 40.0);

    DayBook book(companyDb());
    LedgerInputs in;
    in.from = QDate(2026, 1, 1);
    in.to = QDate(2026, 1, 31);
    QList<DayBookDocument> documents;
    ASSERT_TRUE(book.Load(
        in, [] { return true; }, documents))
        << book.error().toStdString();
    QString rows;
    DayBook::AppendRows(documents, lookupLedgerNames(), rows);
    EXPECT_TRUE(rows.contains(QStringLiteral("PV kulum"))) << rows.toStdString();
    EXPECT_TRUE(rows.contains(QStringLiteral("31.01.2026"))) << rows.toStdString();
    // The first amount cell is empty and the second holds 40,00, so the sum must stand on the
    // credit side of 1721.
    EXPECT_TRUE(rows.contains(QStringLiteral(" 1721:: [> ]:: [> 40,00]"))) << rows.toStdString();

    // The depreciation debited 5300 with 40, so closing must credit the same 40 to bring the
    // account to zero. If the closing missed the document there would be no such row, and the null
    // would read as 0.
    const qint64 c1 = closing(QDate(2026, 1, 1), QDate(2026, 1, 31));
    EXPECT_EQ(
        company->scalar(QStringLiteral("select CSUM from ENTRIES where DOCID = %1 and ACCOUNT = '5300'").arg(c1)).toDouble(),
        40.0);

    // Balances are generated for the last day of the closed period. The closing clears expense
    // 5300, while 1721 keeps its credit of 40 to carry forward.
    InitBalanceGenerator generator(companyDb());
    InitBalanceGenerator::Result generated;
    QString error;
    ASSERT_TRUE(generator.run(QDate(2026, 1, 31), generated, &error)) << error.toStdString();
    EXPECT_EQ(
        company
            ->scalar(
                QStringLiteral("select CSUM from ACCOUNTINITDATA where DOCID = %1 and ACCOUNT = '1721'").arg(generated.docId))
            .toDouble(),
        40.0);
}

} // namespace
