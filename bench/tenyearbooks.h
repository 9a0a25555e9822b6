#pragma once

// The generated company of ten years of books (fixed seed): 200 detail
// accounts under sum accounts, feeding balance-sheet and income-statement
// rows, their schemes, an opening document dated 31.12.2015 and 100,000
// balanced journal vouchers of 2 to 4 lines (about 300,000 entries) from
// 01.01.2016 to 31.12.2025. The same company over more years (generateBooks)
// starts that many years before the end of 2025, with 10,000 vouchers a year
// or the number of vouchers given, spread evenly over them.
// Header-only: each benchmark is one source file.

#include "benchsql.h"
#include "data/schema.h"
#include "data/transaction.h"
#include "data/values.h"

#include <QDate>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <cstdio>
#include <vector>

namespace bench {

// Account codes: 1xxx assets, 2xxx liabilities (debit and credit side),
// 3xxx income, 4xxx expenses; sum accounts "1" to "4" and two levels below.
struct GenAccount {
    QString code, dc, balanceRow, profitRow;
};

inline std::vector<GenAccount> tenYearAccounts()
{
    std::vector<GenAccount> out;
    for (int i = 0; i < 200; ++i) {
        const int group = i / 50 + 1;  // 1 to 4
        const int sub = (i % 50) / 10; // 0 to 4
        GenAccount a;
        a.code = QStringLiteral("%1%2%3").arg(group).arg(sub).arg(i % 10 * 10 + 1, 2, 10, QLatin1Char('0'));
        a.dc = group == 1 || group == 4 ? QStringLiteral("D") : QStringLiteral("C");
        if (group <= 2)
            a.balanceRow = QStringLiteral("%1%2").arg(group).arg(sub + 1);
        else {
            a.balanceRow = QStringLiteral("25"); // the year's profit
            a.profitRow = QStringLiteral("%1%2").arg(group == 3 ? 1 : 2).arg(sub + 1);
        }
        out.push_back(a);
    }
    return out;
}

// The books of `years` years up to 31.12.2025: the opening document on the
// day before the first, `vouchers` vouchers (0: 10,000 a year).
inline bool generateBooks(const QSqlDatabase &db, int years, int vouchers = 0)
{
    QSqlQuery q(db);
    for (const QString &s : schema::creationStatements())
        if (!run(q, s))
            return false;
    Transaction t(db);
    if (!run(q, QStringLiteral("insert into ORGANISATION (ID, NAME) values (1, 'Pikk Ajalugu OÜ')")))
        return false;
    const std::vector<GenAccount> accs = tenYearAccounts();
    q.prepare(
        QStringLiteral("insert into ACCOUNTS (ACCOUNT, NAME, DC, ROWTYPE, BALANCEROW, PROFITROW) values (?, ?, ?, ?, ?, ?)"));
    auto insertAccount = [&](const QString &code, const QString &dc, const QString &type, const QString &b, const QString &p) {
        q.addBindValue(code);
        q.addBindValue(QStringLiteral("Konto %1").arg(code));
        q.addBindValue(dc);
        q.addBindValue(type);
        q.addBindValue(b.isEmpty() ? QVariant() : QVariant(b));
        q.addBindValue(p.isEmpty() ? QVariant() : QVariant(p));
        return execPrepared(q);
    };
    for (int g = 1; g <= 4; ++g) {
        const QString dc = g == 1 || g == 4 ? QStringLiteral("D") : QStringLiteral("C");
        if (!insertAccount(QString::number(g), dc, QStringLiteral("S"), {}, {}))
            return false;
        for (int s = 0; s < 5; ++s)
            if (!insertAccount(QStringLiteral("%1%2").arg(g).arg(s), dc, QStringLiteral("S"), {}, {}))
                return false;
    }
    for (const GenAccount &a : accs)
        if (!insertAccount(a.code, a.dc, QStringLiteral("A"), a.balanceRow, a.profitRow))
            return false;

    q.prepare(QStringLiteral("insert into ACCTYPE (ROWNO, NAME, REPORT, ROWTYPE, SIGN) values (?, ?, ?, ?, ?)"));
    auto insertRow = [&](const QString &no, const QString &name, const char *report, const char *type, const char *sign) {
        q.addBindValue(no);
        q.addBindValue(name);
        q.addBindValue(QString::fromLatin1(report));
        q.addBindValue(QString::fromLatin1(type));
        q.addBindValue(QString::fromLatin1(sign));
        return execPrepared(q);
    };
    bool ok = insertRow("1", "Aktiva", "B", "S", "-") && insertRow("2", "Passiva", "B", "S", "+")
        && insertRow("25", "Aruandeaasta kasum", "B", "A", "+") && insertRow("1", "Tulud", "P", "S", "+")
        && insertRow("2", "Kulud", "P", "S", "-");
    for (int s = 1; s <= 5 && ok; ++s)
        ok = insertRow(QStringLiteral("1%1").arg(s), QStringLiteral("Vara %1").arg(s), "B", "A", "-")
            && (s == 5 || insertRow(QStringLiteral("2%1").arg(s), QStringLiteral("Kohustis %1").arg(s), "B", "A", "+"))
            && insertRow(QStringLiteral("1%1").arg(s), QStringLiteral("Tulu %1").arg(s), "P", "A", "+")
            && insertRow(QStringLiteral("2%1").arg(s), QStringLiteral("Kulu %1").arg(s), "P", "A", "-");
    if (!ok)
        return false;

    // The opening document at the start of the books: assets against liabilities.
    const QDate first(2026 - years, 1, 1);
    if (!run(q, QStringLiteral("insert into ACCOUNTINITLIST (ID, DOCDATE) values (1, '%1')").arg(SqlDateText(first.addDays(-1)))))
        return false;
    q.prepare(QStringLiteral("insert into ACCOUNTINITDATA (DOCID, ACCOUNT, DSUM, CSUM) values (1, ?, ?, ?)"));
    for (int i = 0; i < 50; ++i) {
        q.addBindValue(accs[size_t(i)].code);
        q.addBindValue(1000.0 + i);
        q.addBindValue(QVariant());
        if (!execPrepared(q))
            return false;
        q.addBindValue(accs[size_t(50 + i)].code);
        q.addBindValue(QVariant());
        q.addBindValue(1000.0 + i);
        if (!execPrepared(q))
            return false;
    }

    QRandomGenerator rng(20261212);
    q.prepare(QStringLiteral("insert into ENTRIES (DOCID, ENTRYNO, DOCTYPE, DOCNO, TRDATE, ACCOUNT, DSUM, CSUM) "
                             "values (?, ?, 'I', ?, ?, ?, ?, ?)"));
    const int days = int(first.daysTo(QDate(2025, 12, 31))) + 1;
    if (vouchers <= 0)
        vouchers = 10000 * years;
    for (int v = 1; v <= vouchers; ++v) {
        const QString date = SqlDateText(first.addDays(qint64(v) * days / (vouchers + 1)));
        const int lines = 2 + int(rng.bounded(3));
        // One debit against the rest credited (or the other way round), in cents.
        const qint64 total = 100 + qint64(rng.bounded(1000000));
        std::vector<qint64> parts;
        qint64 left = total;
        for (int l = 1; l < lines - 1; ++l) {
            const qint64 p = 1 + qint64(rng.bounded(quint32(left / 2 + 1)));
            parts.push_back(p);
            left -= p;
        }
        parts.push_back(left);
        const bool debitFirst = rng.bounded(2) == 0;
        auto line = [&](qint64 cents, bool debit) {
            q.addBindValue(v);
            q.addBindValue(v);
            q.addBindValue(QString::number(v));
            q.addBindValue(date);
            q.addBindValue(accs[size_t(rng.bounded(200))].code);
            q.addBindValue(debit ? QVariant(cents / 100.0) : QVariant());
            q.addBindValue(debit ? QVariant() : QVariant(cents / 100.0));
            return execPrepared(q);
        };
        if (!line(total, debitFirst))
            return false;
        for (qint64 p : parts)
            if (!line(p, !debitFirst))
                return false;
    }
    if (!t.commit()) {
        std::fprintf(stderr, "commit failed: %s\n", qPrintable(t.error()));
        return false;
    }
    return true;
}

inline bool generateTenYears(const QSqlDatabase &db) { return generateBooks(db, 10); }

} // namespace bench
