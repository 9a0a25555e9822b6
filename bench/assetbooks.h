#pragma once

// Books of fixed assets for the benchmarks: `assets` assets in ten types
// (every eleventh untyped), bought from 2010 on, each depreciated by 10 a
// month in a depreciation document ("L") at the end of every month from
// January 2016 for `months` months, a "D" row per asset: 5,000 assets over
// 120 months are 600,000 rows. DEPREC holds every month's depreciation.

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

inline bool generateAssetBooks(const QSqlDatabase &db, int assets, int months)
{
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
    q.prepare(QStringLiteral("insert into FIXASSETS (ITEMID, NAME, ITEMTYPE, PRICE, DEPREC, PDATE) values (?, ?, ?, ?, ?, ?)"));
    for (int i = 0; i < assets; ++i) {
        q.addBindValue(QStringLiteral("PV%1").arg(i, 5, 10, QLatin1Char('0')));
        q.addBindValue(QStringLiteral("Põhivara number %1").arg(i));
        q.addBindValue(i % 11 == 0 ? QVariant() : QVariant(QStringLiteral("T%1").arg(i % 10)));
        q.addBindValue(5000.0 + i % 997);
        q.addBindValue(months * 10.0);
        q.addBindValue(QStringLiteral("%1-%2-01").arg(2010 + i % 6).arg(1 + i % 12, 2, 10, QLatin1Char('0')));
        if (!q.exec())
            return false;
    }
    QSqlQuery row(db);
    row.prepare(QStringLiteral("insert into DOCROW (DOCID, ROWTYPE, ITEMID, SUM) values (?, 'D', ?, 10)"));
    for (int m = 0; m < months; ++m) {
        const QDate end = QDate(2016 + m / 12, 1 + m % 12, 1).addMonths(1).addDays(-1);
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
