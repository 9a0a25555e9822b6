#pragma once

// Books of fixed assets for the benchmarks: assets in ten types (every
// eleventh untyped), each depreciated by 10 a month in a depreciation
// document ("L") at the end of every month from the first month on, a "D"
// row per asset: 5,000 assets over 120 months are 600,000 rows. DEPREC
// holds every month's depreciation.

#include "data/schema.h"
#include "data/transaction.h"
#include "data/values.h"

#include <QDate>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <cstdio>

namespace bench {

struct AssetBooks {
    int assets = 5000;
    int months = 120;
    QDate first = QDate(2016, 1, 1); // the first depreciation's month
    int boughtFrom = 2010;           // bought in this year and the next boughtYears - 1
    int boughtYears = 6;
    double price = 5000;    // plus up to 996
    bool writeOffs = false; // one in twenty written off on 15.03.2024
};

inline bool generateAssetBooks(const QSqlDatabase &db, const AssetBooks &shape)
{
    const int assets = shape.assets, months = shape.months;
    QSqlQuery q(db);
    const auto exec = [&q](const QString &text) {
        if (q.exec(text))
            return true;
        std::fprintf(stderr, "failed: %s\n", qPrintable(text));
        return false;
    };
    for (const QString &s : schema::creationStatements())
        if (!exec(s))
            return false;
    Transaction t(db);
    if (!exec(QStringLiteral("insert into ORGANISATION (ID, NAME) values (1, 'Põhivara OÜ')")))
        return false;
    for (int i = 0; i < 10; ++i)
        if (!exec(QStringLiteral("insert into FIXASSETSTYPE (ITEMTYPE, NAME) values ('T%1', 'Liik %1')").arg(i)))
            return false;
    q.prepare(QStringLiteral("insert into FIXASSETS (ITEMID, NAME, ITEMTYPE, PRICE, DEPREC, PDATE, WRITEOFFDATE) "
                             "values (?, ?, ?, ?, ?, ?, ?)"));
    for (int i = 0; i < assets; ++i) {
        q.addBindValue(QStringLiteral("PV%1").arg(i, 5, 10, QLatin1Char('0')));
        q.addBindValue(QStringLiteral("Põhivara number %1").arg(i));
        q.addBindValue(i % 11 == 0 ? QVariant() : QVariant(QStringLiteral("T%1").arg(i % 10)));
        q.addBindValue(shape.price + i % 997);
        q.addBindValue(months * 10.0);
        q.addBindValue(
            QStringLiteral("%1-%2-01").arg(shape.boughtFrom + i % shape.boughtYears).arg(1 + i % 12, 2, 10, QLatin1Char('0')));
        q.addBindValue(shape.writeOffs && i % 20 == 0 ? QVariant(QStringLiteral("2024-03-15")) : QVariant());
        if (!q.exec())
            return false;
    }
    QSqlQuery row(db);
    row.prepare(QStringLiteral("insert into DOCROW (DOCID, ROWTYPE, ITEMID, SUM) values (?, 'D', ?, 10)"));
    for (int m = 0; m < months; ++m) {
        const QDate end = shape.first.addMonths(m + 1).addDays(-1);
        q.prepare(QStringLiteral("insert into DOCHEADER (DOCTYPE, DOCNO, DOCDATE, TRDATE) values ('L', ?, ?, ?)"));
        q.addBindValue(QStringLiteral("PV-%1").arg(m + 1));
        q.addBindValue(SqlDateText(end));
        q.addBindValue(SqlDateText(end));
        if (!q.exec())
            return false;
        const QVariant doc = q.lastInsertId();
        for (int i = 0; i < assets; ++i) {
            row.addBindValue(doc);
            row.addBindValue(QStringLiteral("PV%1").arg(i, 5, 10, QLatin1Char('0')));
            if (!row.exec())
                return false;
        }
    }
    return t.commit();
}

} // namespace bench
