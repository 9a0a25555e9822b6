#pragma once

// The check of the company a benchmark leaves behind: every document's
// entries balance to the cent, and the stock value of the goods items equals
// the balance of the stock account (its opening balance and its entries).
// Header-only: each benchmark is one source file.

#include "data/values.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <cstdio>

namespace bench {

// The first value of a literal statement; -1 (with a message) when it fails.
inline double scalarOf(const QSqlDatabase &db, const QString &text)
{
    QSqlQuery q(db);
    if (!q.exec(text) || !q.next()) {
        std::fprintf(stderr, "check failed: %s\n", qPrintable(text));
        return -1;
    }
    return q.value(0).toDouble();
}

// True when every document with entries balances; prints the outcome.
inline bool everyDocumentBalances(const QSqlDatabase &db)
{
    const double documents = scalarOf(db, QStringLiteral("select count(distinct DOCID) from ENTRIES"));
    const double unbalanced = scalarOf(db,
                                       QStringLiteral("select count(*) from (select DOCID from ENTRIES group by DOCID having "
                                                      "round(sum(ifnull(DSUM, 0)) * 100) <> round(sum(ifnull(CSUM, 0)) * 100))"));
    std::printf("check: %.0f documents with entries, %.0f of them unbalanced\n", documents, unbalanced);
    return documents >= 0 && unbalanced == 0;
}

// True when the goods items' stock value equals the balance of the stock
// account; prints both.
inline bool stockValueEqualsAccount(const QSqlDatabase &db, const QString &account)
{
    const double stock = scalarOf(db, QStringLiteral("select ifnull(sum(SUM), 0) from ITEMS where ITEMTYPE = 'G'"));
    const double ledger =
        scalarOf(db,
                 QStringLiteral("select ifnull((select sum(ifnull(DSUM, 0) - ifnull(CSUM, 0)) from ACCOUNTINITDATA where "
                                "ACCOUNT = '%1'), 0) + ifnull((select sum(ifnull(DSUM, 0) - ifnull(CSUM, 0)) from ENTRIES "
                                "where ACCOUNT = '%1'), 0)")
                     .arg(account));
    std::printf("check: stock value %s, stock account %s %s\n", qPrintable(AmountText(stock, 2)), qPrintable(account),
                qPrintable(AmountText(ledger, 2)));
    return CentsOf(stock) == CentsOf(ledger);
}

} // namespace bench
