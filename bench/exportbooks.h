/*
 * Builds repeatable synthetic books: values are fixed or computed from a loop index, so the same
 * ExportBooks shape gives the same rows. generateExportBooks creates the schema, then adds the
 * company, its bank account, clients, invoices and payment orders inside one transaction, giving
 * up at the first statement that fails to run. Statements run once go through runBound, while the
 * client, header and row inserts are prepared once and bound again for each record. One id counter
 * runs through invoices and orders and ties each DOCROW to its DOCHEADER.
 */
#pragma once

// The books of the two files handed out, shared by the benchmarks: a month of
// invoices at two rates (every other one a purchase) for the "KMD INF" annex
// and the tax report, and payment orders for the SEPA file.

#include "data/schema.h"
#include "data/transaction.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <cmath>
#include <cstdio>
#include <tuple>

namespace bench {

// clients must be at least 1 whenever invoices or orders is above 0, because both loops pick the
// client with i % clients. month is "yyyy-MM", since a day is appended to it; orderDate is a full
// date, stored as it stands.
struct ExportBooks {
    int invoices = 50000;
    int clients = 500;
    int orders = 10000;
    QString month = QStringLiteral("2025-05"); // the invoices' month
    QString orderDate = QStringLiteral("2025-06-01");
};

// The values fill the ? places by position, counted from 0. With the default empty list nothing is
// bound, which suits texts made of literals only.
inline bool runBound(QSqlQuery &q, const QString &text, const QVariantList &values = {})
{
    if (!q.prepare(text))
        return false;
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values[i]);
    if (q.exec())
        return true;
    std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
    return false;
}

// Clients, invoices with one tax row per rate in one month, and payment
// orders marked for payment from account 1010 (its bank account listed).
inline bool generateExportBooks(const QSqlDatabase &db, const ExportBooks &shape)
{
    return runInTransaction(db, [&] {
        QSqlQuery q(db);
        for (const QString &s : schema::creationStatements())
            if (!q.exec(s))
                return false;
        if (!runBound(q,
                      QStringLiteral("insert into ORGANISATION (ID, NAME, REGNO, COUNTRYCODE, MONEY) values "
                                     "(1, 'Näidis OÜ', '12345678', 'EE', 'EUR')")))
            return false;
        if (!runBound(q,
                      QStringLiteral("insert into BANKACCOUNTS (NAME, ACCOUNTNO, BANK, ACCOUNT) values "
                                     "('Pank', 'EE382200221020145685', 'HABAEE2X', '1010')")))
            return false;
        QSqlQuery client(db), header(db), row(db);
        client.prepare(QStringLiteral("insert into CLIENT (CLIENTID, NAME, REGNO, ACCOUNTNO, BANK, COUNTRYCODE, CITY, "
                                      "ADDRESS) values (?, ?, ?, 'EE382200221020145685', 'HABAEE2X', 'EE', 'Tallinn', "
                                      "'Sadama 2')"));
        for (int c = 0; c < shape.clients; ++c) {
            client.bindValue(0, QStringLiteral("K%1").arg(c, 4, 10, QLatin1Char('0')));
            client.bindValue(1, QStringLiteral("Klient & Co %1 õäöü").arg(c));
            client.bindValue(2, QString::number(10000000 + c));
            if (!client.exec())
                return false;
        }
        header.prepare(QStringLiteral("insert into DOCHEADER (ID, DOCTYPE, DOCNO, DOCDATE, TRDATE, CLIENTID, ACCOUNT, "
                                      "TOTALSUM, PAYMENTSTATE, INFO) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        row.prepare(QStringLiteral("insert into DOCROW (DOCID, ROWTYPE, TAXID, DESCRIPTION, AMOUNT, PRICE, SUM) "
                                   "values (?, ?, ?, ?, ?, ?, ?)"));
        qint64 id = 0;
        for (int i = 0; i < shape.invoices; ++i) {
            ++id;
            // Days run from 01 to 28, which every month has: i = 27 falls on the 28th and i = 28
            // on the 1st again.
            const QString date = shape.month + QStringLiteral("-%1").arg(1 + i % 28, 2, 10, QLatin1Char('0'));
            const double base20 = 100 + (i % 997) * 1.37, base9 = 20 + (i % 89) * 0.51;
            // Each tax is rounded half up to whole cents on its own. For i = 1 the bases are
            // 101.37 and 20.51, the taxes 20.27 and 1.85, and the header's total 144.00.
            const double tax20 = std::floor(base20 * 20 + 0.5) / 100, tax9 = std::floor(base9 * 9 + 0.5) / 100;
            // With an even client count such as 500, i % clients keeps the parity of i, so a
            // client has either only sales or only purchases.
            const QVariantList h{id,
                                 i % 2 ? QStringLiteral("B") : QStringLiteral("A"),
                                 QStringLiteral("N%1").arg(i),
                                 date,
                                 date,
                                 QStringLiteral("K%1").arg(i % shape.clients, 4, 10, QLatin1Char('0')),
                                 QStringLiteral("1200"),
                                 base20 + tax20 + base9 + tax9,
                                 QVariant(),
                                 QVariant()};
            for (int k = 0; k < h.size(); ++k)
                header.bindValue(k, h[k]);
            if (!header.exec())
                return false;
            for (const auto &[taxId, base, rate, tax] :
                 {std::tuple{QStringLiteral("20"), base20, 20.0, tax20}, std::tuple{QStringLiteral("9"), base9, 9.0, tax9}}) {
                // In a tax row AMOUNT holds the taxable base, PRICE the rate and SUM the tax.
                const QVariantList r{id, QStringLiteral("S"), taxId, QStringLiteral("KM"), base, rate, tax};
                for (int k = 0; k < r.size(); ++k)
                    row.bindValue(k, r[k]);
                if (!row.exec())
                    return false;
            }
        }
        for (int i = 0; i < shape.orders; ++i) {
            ++id;
            const QVariantList h{id,
                                 QStringLiteral("E"),
                                 QStringLiteral("M%1").arg(i),
                                 shape.orderDate,
                                 shape.orderDate,
                                 QStringLiteral("K%1").arg(i % shape.clients, 4, 10, QLatin1Char('0')),
                                 QStringLiteral("1010"),
                                 10 + (i % 1000) * 0.37,
                                 QStringLiteral("1"),
                                 QStringLiteral("Arve <%1>").arg(i)};
            for (int k = 0; k < h.size(); ++k)
                header.bindValue(k, h[k]);
            if (!header.exec())
                return false;
            // The row query last carried a tax row, and a place not bound again would keep its old
            // value, so the empty columns are bound to null explicitly.
            const QVariantList r{id, QStringLiteral("R"), QVariant(), QStringLiteral("Kaup"), QVariant(), QVariant(), QVariant()};
            for (int k = 0; k < r.size(); ++k)
                row.bindValue(k, r[k]);
            if (!row.exec())
                return false;
        }
        return true;
    });
}

} // namespace bench
