/*
 * Works out what is left to pay on an invoice by taking its payment rows off its total in whole
 * cents, both in C++ and as SQL expressions. settleInvoices writes that remainder to the header
 * for each id. The remainder also bounds what one payment may be, while the statement builders
 * only return expressions and run nothing.
 */
#include "documents/settlement.h"

#include "data/centsums.h"
#include "data/schema.h"
#include "data/sql.h"
#include "data/values.h"

#include <QSet>

bool settleInvoices(const QSqlDatabase &db, const QList<qint64> &invoiceIds)
{
    // Must come before the loop, since its select calls the cent function inside SQL.
    if (!sql::registerCentFunctions(db))
        return false;
    sql::Query read(db);
    sql::Query write(db);
    QSet<qint64> done;
    for (const qint64 id : invoiceIds) {
        if (id < 0 || done.contains(id))
            continue;
        done.insert(id);
        // Without payment rows the sum is NULL, which toLongLong reads as 0, leaving the whole
        // total unpaid.
        const sql::FirstRow invoice = read.firstRow(
            sql::Select({col::TOTALSUM,
                         sql::subquery(
                             sql::Select({sql::sum(sql::cents(col::SUM))}).from(col::DOCROW).where(col::IDOCID == QVariant(id)))})
                .from(col::DOCHEADER)
                .where(col::ID == QVariant(id)));
        if (invoice.failed())
            return false;
        if (!invoice.hasRow())
            continue; // no such document
        // A total of 40,00 with rows paying 15,00 and 30,00 gives 4000 - 4500 = -500, stored as
        // -5,00.
        const double unpaid = CentsMoney(unpaidCents(ValueToDouble(read.value(0)), read.value(1).toLongLong()));
        if (!write.exec(sql::Update(col::DOCHEADER).set(col::PAYSUM, unpaid).where(col::ID == QVariant(id))))
            return false;
    }
    return true;
}

qint64 invoiceCents(double total) { return CentsOf(total); }

qint64 unpaidCents(double total, qint64 paidCents) { return invoiceCents(total) - paidCents; }

PayableRange payableRange(qint64 unpaidCents)
{
    // A remainder of 0 gives 0 to 0, so only a zero amount passes.
    return unpaidCents >= 0 ? PayableRange{0, unpaidCents} : PayableRange{unpaidCents, 0};
}

QString payableRefusal(qint64 amountCents, const PayableRange &range)
{
    if (amountCents >= range.lowCents && amountCents <= range.highCents)
        return QString();
    return QStringLiteral("Summa peab olema vahemikus %1 kuni %2")
        .arg(AmountText(CentsMoney(range.lowCents)), AmountText(CentsMoney(range.highCents)));
}

sql::Expr settledInStatement(const sql::Expr &total, const sql::Expr &paidCents) { return sql::cents(total) == paidCents; }

sql::Expr unpaidCentsInStatement(const sql::Expr &total, const sql::Expr &id)
{
    // The alias keeps these rows apart from a DOCROW the enclosing statement may read itself.
    const sql::Expr paid = sql::subquery(sql::Select({sql::sum(sql::cents(sql::Expr("settling", col::SUM)))})
                                             .from(col::DOCROW, "settling")
                                             .where(sql::Expr("settling", col::IDOCID) == id));
    // Without coalesce an invoice with no payments would have a NULL remainder and match neither
    // settled nor unsettled.
    return sql::coalesce(sql::cents(total), QVariant(0)) - sql::coalesce(paid, QVariant(0));
}

sql::Expr settledInvoice(const sql::Expr &total, const sql::Expr &id) { return unpaidCentsInStatement(total, id) == QVariant(0); }
