#pragma once

#include "../../documents/dialogs/docfixture.h"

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
        ASSERT_TRUE(company->exec(QStringLiteral("insert into ENTRIES (DOCID, ENTRYNO, DOCTYPE, DOCNO, TRDATE, ACCOUNT, DSUM, "
                                                 "CSUM, CLIENTID, DEPARTMENTID, PROJECTID) values (%1, %2, '%3', '%4', '%5', "
                                                 "'%6', %7, %8, %9, %10, %11)")
                                      .arg(docId)
                                      .arg(entryNo, type, docNo, date, account, debit, credit, client, department, project)));
    }
    void openingDoc(int id, const QString &date)
    {
        ASSERT_TRUE(
            company->exec(QStringLiteral("insert into ACCOUNTINITLIST (ID, DOCDATE) values (%1, '%2')").arg(id).arg(date)));
    }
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
        ASSERT_TRUE(company->exec(QStringLiteral("insert into DOCHEADER (DOCTYPE, ENTRYNO, DOCNO, DOCDATE, TRDATE, CLIENTID, "
                                                 "ACCOUNT, TOTALSUM) values ('%1', 7, '%2', '%3', '%3', %4, '%5', %6)")
                                      .arg(type, docNo, date, client, account, total)));
    }
};
