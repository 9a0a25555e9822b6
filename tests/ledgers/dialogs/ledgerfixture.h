/*
 * Writes book rows into the open company database by raw SQL and runs the reports under test on
 * them, handing back their body rows or figures. The insert helpers paste arguments into the
 * statement text, so a caller decides for some values between a literal with its own quotes and
 * NULL. The report helpers build the report on companyDb(), run Load, and only then ask for rows
 * or figures. The stock reports also get a scratch database of their own for each call, so one
 * call's working rows do not reach the next.
 */
#pragma once

#include "../../documents/dialogs/docfixture.h"
#include "ledgers/daybook.h"
#include "ledgers/dialogs/ledgerlookups.h"
#include "ledgers/generalledger.h"
#include "ledgers/itemstatus.h"
#include "ledgers/itemturnover.h"
#include "qtf/qtf.h"

// The small-company template as DocCompanyTest opens it; entry,
// opening-balance and cash-document rows are written straight into its tables.
class LedgerCompanyTest : public DocCompanyTest {
protected:
    // An entry row: document, entry number ("NULL" for none), type, number,
    // date, account, debit and credit ("NULL" for none), client.
    void entry(int docId, const QString &entryNo, const QString &type, const QString &docNo, const QString &date,
               const QString &account, const QString &debit, const QString &credit, const QString &client = "NULL",
               const QString &department = "NULL", const QString &project = "NULL")
    {
        // ENTRYNO, the sums and the last three codes go in unquoted, so a client is passed as
        // "'OSTJA'" with its quotes. ASSERT_TRUE leaves only this helper; the calling test goes
        // on.
        ASSERT_TRUE(company->exec(QStringLiteral("insert into ENTRIES (DOCID, ENTRYNO, DOCTYPE, DOCNO, TRDATE, ACCOUNT, DSUM, "
                                                 "CSUM, CLIENTID, DEPARTMENTID, PROJECTID) values (%1, %2, '%3', '%4', '%5', "
                                                 "'%6', %7, %8, %9, %10, %11)")
                                      .arg(docId)
                                      .arg(entryNo, type, docNo, date, account, debit, credit, client, department, project)));
    }
    // The id is given by the caller because openingRow() names it again as docId.
    void openingDoc(int id, const QString &date)
    {
        ASSERT_TRUE(
            company->exec(QStringLiteral("insert into ACCOUNTINITLIST (ID, DOCDATE) values (%1, '%2')").arg(id).arg(date)));
    }
    // Names no client, department or project; a test that needs them inserts its own
    // ACCOUNTINITDATA row.
    void openingRow(int docId, const QString &account, const QString &debit, const QString &credit)
    {
        ASSERT_TRUE(company->exec(QStringLiteral("insert into ACCOUNTINITDATA (DOCID, ACCOUNT, DSUM, CSUM) values (%1, '%2', "
                                                 "%3, %4)")
                                      .arg(docId)
                                      .arg(account, debit, credit)));
    }
    // A cash document header: type "G" or "H", date, header account, total.
    void cashDoc(const QString &type, const QString &date, const QString &account, const QString &total,
                 const QString &docNo = QStringLiteral("K1"), const QString &client = QStringLiteral("NULL"))
    {
        // The one date fills both DOCDATE and TRDATE, and the entry number is 7 for each document.
        // ID is left to the database.
        ASSERT_TRUE(company->exec(QStringLiteral("insert into DOCHEADER (DOCTYPE, ENTRYNO, DOCNO, DOCDATE, TRDATE, CLIENTID, "
                                                 "ACCOUNT, TOTALSUM) values ('%1', 7, '%2', '%3', '%3', %4, '%5', %6)")
                                      .arg(type, docNo, date, client, account, total)));
    }

    // The general ledger's body rows for the inputs, from fresh scratch tables.
    QString ledger(const LedgerInputs &in)
    {
        GeneralLedger gl(companyDb());
        int steps = 0;
        QList<LedgerAccount> accounts;
        // The callback answers true from the first call on, since steps is raised before it is
        // compared, so it only counts.
        EXPECT_TRUE(gl.Load(
            in, [&steps] { return ++steps > 0; }, accounts))
            << gl.error().toStdString();
        EXPECT_EQ(steps, 3);
        QString rows;
        GeneralLedger::AppendRows(accounts, lookupLedgerNames(), rows);
        // Every body parses as one table of nine columns.
        const qtf::Document doc = qtf::parse(GeneralLedger::BodyStart() + rows + GeneralLedger::BodyEnd());
        // EXPECT rather than ASSERT, which cannot stand in a function that returns a value; the
        // rows go back even when parsing fails.
        EXPECT_TRUE(doc.error.isEmpty()) << doc.error.toStdString();
        return rows;
    }
    QString dayBook(const LedgerInputs &in)
    {
        DayBook book(companyDb());
        QList<DayBookDocument> documents;
        EXPECT_TRUE(book.Load(
            in, [] { return true; }, documents))
            << book.error().toStdString();
        QString rows;
        DayBook::AppendRows(documents, lookupLedgerNames(), rows);
        const qtf::Document doc = qtf::parse(DayBook::BodyStart() + rows + DayBook::BodyEnd());
        EXPECT_TRUE(doc.error.isEmpty()) << doc.error.toStdString();
        return rows;
    }
    ItemStatusFigures statusFigures(const ItemStatusInputs &in)
    {
        // Declared before the report, so it is destroyed after the object that works on it.
        sql::ScratchDatabase scratch;
        EXPECT_TRUE(scratch.execAll(ItemStatus::createStatements()));
        ItemStatus status(companyDb(), scratch.db());
        int steps = 0;
        EXPECT_TRUE(status.Load(in, [&steps] { return ++steps > 0; })) << status.error().toStdString();
        // Load must report exactly five steps; a change in its passes changes this number.
        EXPECT_EQ(steps, 5);
        ItemStatusFigures figures;
        EXPECT_TRUE(status.Figures(figures)) << status.error().toStdString();
        return figures;
    }
    QString statusRows(const ItemStatusInputs &in) { return ItemStatus::BodyRows(statusFigures(in)); }
    ItemTurnoverFigures turnoverFigures(const ItemTurnoverInputs &in)
    {
        sql::ScratchDatabase scratch;
        EXPECT_TRUE(scratch.execAll(ItemTurnover::createStatements()));
        ItemTurnover turnover(companyDb(), scratch.db());
        int steps = 0;
        EXPECT_TRUE(turnover.Load(in, [&steps] { return ++steps > 0; })) << turnover.error().toStdString();
        // Three steps here, against five for the stock status.
        EXPECT_EQ(steps, 3);
        ItemTurnoverFigures figures;
        EXPECT_TRUE(turnover.Figures(figures)) << turnover.error().toStdString();
        return figures;
    }
};
