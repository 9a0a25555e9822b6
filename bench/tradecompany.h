/*
 * Fills a database with a made-up trading company that depends only on the arguments, so timings
 * of separate runs compare like with like. The tables come first; then one transaction takes the
 * fixed data and after it the invoices, each a header, three rows and three ledger entries tied
 * together by one running id. An invoice is 100 plus 24 of tax, so its rows add up to its header
 * and its entries balance. The caller may supply the dates, and a separate helper counts the
 * stored items and item rows for a benchmark's first line.
 */
#pragma once

// The generated trading company of the benchmarks: a chart, taxes, 2,000
// clients, 1,000 items and `count` sales and `count` purchase invoices with
// their rows and entries (a third of them paid). Header-only: each benchmark
// is one source file.

#include "benchsql.h"
#include "data/schema.h"
#include "data/transaction.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QThread>
#include <QVariant>
#include <cstdio>
#include <functional>

namespace bench {

// The date of the n-th invoice (of 2 * count, sales and purchases taking
// turns): by default over six years from 2010.
using InvoiceDate = std::function<QString(int n)>;

// The chart, taxes, clients and items a trading company uses, and `count`
// invoices of each of types A and B with their rows and entries.
inline bool generate(const QSqlDatabase &db, int count, const InvoiceDate &dateOf = {})
{
    QSqlQuery q(db);
    for (const QString &s : schema::creationStatements())
        if (!run(q, s))
            return false;
    // One transaction spans all the inserts below, since SQLite would otherwise commit each of
    // them on its own, which is far slower. The early returns leave before the commit, so true
    // means the whole company is stored.
    Transaction t(db);
    const char *accounts[] = {"1200", "1300", "1430", "2100", "2300", "4000", "4010", "5000"};
    for (const char *a : accounts)
        if (!run(q,
                 QStringLiteral("insert into ACCOUNTS (ACCOUNT, NAME, ROWTYPE) values ('%1', 'Konto %1', 'A')")
                     .arg(QLatin1String(a))))
            return false;
    if (!run(q,
             QStringLiteral(
                 "insert into TAX (TAXID, NAME, RATE, ACCOUNTIN, ACCOUNTOUT) values ('24', 'KM 24%', 24, '1300', '2300')"))
        || !run(q, QStringLiteral("insert into SETTINGS (ID, ENTRYNO, AUTOADDNO) values (1, 1, '1')"))
        || !run(q, QStringLiteral("insert into ORGANISATION (ID, NAME, PAYTERM) values (1, 'Suur OÜ', '14')")))
        return false;
    q.prepare(QStringLiteral("insert into CLIENT (CLIENTID, NAME, PAYTERM) values (?, ?, '14')"));
    for (int i = 0; i < 2000; ++i) {
        q.addBindValue(QStringLiteral("K%1").arg(i));
        q.addBindValue(QStringLiteral("Klient number %1 AS").arg(i));
        if (!q.exec())
            return false;
    }
    q.prepare(QStringLiteral("insert into ITEMS (ITEMID, NAME, ITEMTYPE, TAXID, PRICE, AMOUNT, SUM, ACCOUNT, CACCOUNT, SACCOUNT) "
                             "values (?, ?, ?, '24', 10, 1000000, 5000000, '4000', '5000', '1430')"));
    for (int i = 0; i < 1000; ++i) {
        q.addBindValue(QStringLiteral("ART%1").arg(i));
        q.addBindValue(QStringLiteral("Artikkel %1").arg(i));
        // ART0, ART5, ART10 and so on get type S. ART1 and ART2, the two items the invoice rows
        // use, are therefore both of type G.
        q.addBindValue(i % 5 == 0 ? QStringLiteral("S") : QStringLiteral("G"));
        if (!q.exec())
            return false;
    }
    // Header, row and entry inserts alternate within each invoice, so each keeps its own prepared
    // query. Values bind by position: the addBindValue calls must follow the order of the column
    // list.
    QSqlQuery head(db);
    head.prepare(
        QStringLiteral("insert into DOCHEADER (ID, DOCTYPE, ENTRYNO, DOCNO, DOCDATE, TRDATE, DUEDATE, CLIENTID, ACCOUNT, "
                       "TOTALSUM, PAYSUM) values (?, ?, ?, ?, ?, ?, ?, ?, ?, 124, ?)"));
    QSqlQuery row(db);
    row.prepare(QStringLiteral("insert into DOCROW (DOCID, ROWTYPE, ITEMID, TAXID, AMOUNT, PRICE, SUM, ACCOUNT, COST) "
                               "values (?, ?, ?, '24', 2, 25, ?, ?, 5)"));
    QSqlQuery entry(db);
    entry.prepare(
        QStringLiteral("insert into ENTRIES (DOCID, ENTRYNO, DOCTYPE, DOCNO, IDOCNO, TRDATE, ACCOUNT, DSUM, CSUM, CLIENTID) "
                       "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    qint64 id = 0;
    // Even n is a sale and odd n a purchase. The id runs one ahead of the document number: n = 0
    // gives id 1 and number "0".
    for (int n = 0; n < 2 * count; ++n) {
        ++id;
        const bool sales = n % 2 == 0;
        const QString type = sales ? QStringLiteral("A") : QStringLiteral("B");
        const QString docNo = QString::number(n);
        // The default date takes year, month and day from n separately: n = 13 gives 2011-02-14.
        // Days stop at 28, so the date exists in any month. As 6 divides 12, a month stays with
        // one year: 2010 gets only January and July.
        const QString date = dateOf ? dateOf(n)
                                    : QStringLiteral("%1-%2-%3")
                                          .arg(2010 + n % 6)
                                          .arg(1 + n % 12, 2, 10, QLatin1Char('0'))
                                          .arg(1 + n % 28, 2, 10, QLatin1Char('0'));
        // 2000 is even, so sales fall on the even-numbered clients and purchases on the odd ones.
        const QString client = QStringLiteral("K%1").arg(n % 2000);
        head.addBindValue(id);
        head.addBindValue(type);
        head.addBindValue(id);
        head.addBindValue(docNo);
        head.addBindValue(date);
        head.addBindValue(date);
        head.addBindValue(date);
        head.addBindValue(client);
        head.addBindValue(sales ? QStringLiteral("1200") : QStringLiteral("2100"));
        // The third with n divisible by 3 gets 0, the others the full 124. Sales and purchases
        // both get their share: n = 0 is a sale, n = 3 a purchase.
        head.addBindValue(n % 3 == 0 ? QVariant(0.0) : QVariant(124.0));
        if (!head.exec())
            return false;
        // Two item rows of 2 x 25 = 50 and a tax row of 24% of 100 make the 124 written as
        // TOTALSUM.
        const struct {
            const char *type;
            const char *item;
            double sum;
            const char *account;
        } rows[] = {{"R", "ART1", 50, "4000"}, {"R", "ART2", 50, "4000"}, {"S", nullptr, 24, "2300"}};
        for (const auto &r : rows) {
            row.addBindValue(id);
            row.addBindValue(QString::fromLatin1(r.type));
            // The tax row has no item and stores null, which keeps it out of the count in
            // printItemRows.
            row.addBindValue(r.item ? QVariant(QString::fromLatin1(r.item)) : QVariant());
            row.addBindValue(r.sum);
            row.addBindValue(QString::fromLatin1(r.account));
            if (!row.exec())
                return false;
        }
        // A sale debits 124 and credits 100 and 24; a purchase swaps the sides. Debits equal
        // credits in both cases.
        const struct {
            const char *account;
            double d, c;
        } lines[] = {{sales ? "1200" : "2100", sales ? 124.0 : 0.0, sales ? 0.0 : 124.0},
                     {sales ? "4000" : "1430", sales ? 0.0 : 100.0, sales ? 100.0 : 0.0},
                     {sales ? "2300" : "1300", sales ? 0.0 : 24.0, sales ? 24.0 : 0.0}};
        for (const auto &l : lines) {
            entry.addBindValue(id);
            entry.addBindValue(id);
            entry.addBindValue(type);
            entry.addBindValue(docNo);
            entry.addBindValue(docNo);
            entry.addBindValue(date);
            entry.addBindValue(QString::fromLatin1(l.account));
            // The unused side is stored as null instead of 0, so an entry carries exactly one
            // amount.
            entry.addBindValue(l.d == 0 ? QVariant() : QVariant(l.d));
            entry.addBindValue(l.c == 0 ? QVariant() : QVariant(l.c));
            entry.addBindValue(client);
            if (!entry.exec())
                return false;
        }
    }
    return t.commit();
}

// Prints the items and item rows of db, and the cores, as a register
// benchmark's first line.
inline void printItemRows(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    q.exec(QStringLiteral("select (select count(*) from ITEMS), (select count(*) from DOCROW where ROWTYPE = 'R' and ITEMID "
                          "is not null)"));
    // A query stands before its first row until next() is called. After generate with a count of
    // 1,000 this gives 1,000 items and 4,000 item rows, two for each of 2,000 invoices.
    q.next();
    std::printf("%lld items, %lld item rows; cores %d\n", q.value(0).toLongLong(), q.value(1).toLongLong(),
                QThread::idealThreadCount());
}

} // namespace bench
