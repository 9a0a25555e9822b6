#pragma once

// Books of the shapes the report panels that read documents are measured on
// (fixed data, no randomness): each panel on books whose own data is large.
//   trade  the trading company of tradecompany.h with 2,000 clients and
//          100,000 sales and 100,000 purchase invoices over the ten years
//          2016 to 2025, and receipts ("H", "F") and payments ("G", "E")
//          settling five of every six of them, one document a settlement;
//   cash   the ten years of books of tenyearbooks.h with 100,000 cash
//          documents ("H" and "G" taking turns) on account 1000, and its
//          opening balance.
// Header-only: each benchmark is one source file.

#include "benchsql.h"
#include "tenyearbooks.h"
#include "tradecompany.h"

#include "data/transaction.h"

#include <QDate>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

namespace bench {

// A date of the ten years 2016 to 2025, the n-th of `count` spread evenly.
inline QString tenYearDate(qint64 n, qint64 count)
{
    const QDate first(2016, 1, 1);
    const qint64 days = first.daysTo(QDate(2025, 12, 31)) + 1;
    return first.addDays(n * days / count).toString(Qt::ISODate);
}

// Five of every six invoices of db settled each by a document of its own ten
// days after it: sales by receipts "H" and "F", purchases by payments "G" and
// "E" taking turns, on account 1010.
inline bool addSettlements(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    Transaction t(db);
    const QString settled = QStringLiteral("from DOCHEADER where DOCTYPE in ('A', 'B') and ID % 6 <> 0");
    const bool ok = run(q, QStringLiteral("insert into ACCOUNTS (ACCOUNT, NAME, ROWTYPE) values ('1010', 'Pank', 'A')"))
        && run(q,
               QStringLiteral("insert into DOCHEADER (ID, DOCTYPE, ENTRYNO, DOCNO, DOCDATE, TRDATE, CLIENTID, ACCOUNT, TOTALSUM) "
                              "select ID + 10000000, case when DOCTYPE = 'A' then (case when ID % 4 < 2 then 'H' else 'F' end) "
                              "else (case when ID % 4 < 2 then 'G' else 'E' end) end, ID + 10000000, 'L-' || DOCNO, "
                              "date(TRDATE, '+10 days'), date(TRDATE, '+10 days'), CLIENTID, '1010', TOTALSUM ")
                   + settled)
        && run(q,
               QStringLiteral("insert into DOCROW (DOCID, ROWTYPE, SUM, ACCOUNT, IDOCNO, IDOCID) "
                              "select ID + 10000000, 'R', TOTALSUM, ACCOUNT, DOCNO, ID ")
                   + settled);
    return ok && t.commit();
}

inline bool generateTrade(const QSqlDatabase &db)
{
    constexpr int kInvoices = 100000;
    return generate(db, kInvoices, [](int n) { return tenYearDate(n, 2 * kInvoices); }) && addSettlements(db);
}

// The cash account of the cash shape.
inline QString cashAccount() { return QStringLiteral("1000"); }

inline bool generateCash(const QSqlDatabase &db)
{
    if (!generateTenYears(db))
        return false;
    QSqlQuery q(db);
    Transaction t(db);
    if (!run(q,
             QStringLiteral("insert into ACCOUNTS (ACCOUNT, NAME, DC, ROWTYPE, BALANCEROW) values ('1000', 'Kassa', 'D', "
                            "'A', '11')"))
        || !run(q, QStringLiteral("insert into ACCOUNTINITDATA (DOCID, ACCOUNT, DSUM) values (1, '1000', 5000)")))
        return false;
    q.prepare(QStringLiteral("insert into DOCHEADER (DOCTYPE, ENTRYNO, DOCNO, DOCDATE, TRDATE, CLIENTID, ACCOUNT, TOTALSUM) "
                             "values (?, ?, ?, ?, ?, ?, '1000', ?)"));
    constexpr int kDocuments = 100000;
    for (int n = 0; n < kDocuments; ++n) {
        const QString date = tenYearDate(n, kDocuments);
        q.addBindValue(n % 2 ? QStringLiteral("G") : QStringLiteral("H"));
        q.addBindValue(200000 + n);
        q.addBindValue(QStringLiteral("K-%1").arg(n));
        q.addBindValue(date);
        q.addBindValue(date);
        q.addBindValue(QStringLiteral("K%1").arg(n % 2000));
        q.addBindValue(double(100 + n % 9000) / 100.0);
        if (!execPrepared(q))
            return false;
    }
    return t.commit();
}

} // namespace bench
