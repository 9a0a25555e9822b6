#pragma once

#include "data/sql.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

// The settlement of invoices: an invoice's PAYSUM is what is still unpaid of
// it, its TOTALSUM less the SUM of every payment row that names it
// (DOCROW.IDOCID), in cents. It is never kept as a running figure: every
// writer that changes an invoice's total or the rows that pay it sets it
// anew from those rows, inside its own transaction, so the remainder always
// agrees with what is stored. A negative remainder is an overpayment.
//
// Sets PAYSUM so for each id that names a document; other ids are passed
// over. Opens no transaction of its own: the caller's covers it. False at
// the first failed statement (lastDbError() says why; the caller rolls back).
bool settleInvoices(const QSqlDatabase &db, const QList<qint64> &invoiceIds);

// The one rule of "settled" that the payment window, the invoice lists and
// their paid filter, the editor and the ledgers all ask: an invoice's remainder is its total
// in whole cents (CentsOf) less what its payment rows pay, each row in
// whole cents (sum(lodrek_cents(SUM)), data/centsums.h); it is settled when
// that is nothing. A total of 12,345 paid 12,35 is settled, as one of 8,495
// paid 8,49 is: the window offers them so.
qint64 unpaidCents(double total, qint64 paidCents);
// The total as that rule takes it, in whole cents: what a print shows as
// the invoice's sum beside what is paid and left.
qint64 invoiceCents(double total);
inline bool isSettled(qint64 unpaidCents) { return unpaidCents == 0; }

// What one payment may pay an invoice whose remainder, without that
// payment, is unpaidCents: nothing up to the remainder, or for a negative
// remainder (a credit note, an overpayment) the remainder up to nothing, so
// that no payment leaves an invoice paid past its total. The invoice
// picker's "Tasuda" and a payment row's "Summa" both take an amount so.
struct PayableRange {
    qint64 lowCents = 0;
    qint64 highCents = 0;
};
PayableRange payableRange(qint64 unpaidCents);
// Why amountCents is refused by range ("Summa peab olema vahemikus 0,00
// kuni 40,00"); empty when it lies inside.
QString payableRefusal(qint64 amountCents, const PayableRange &range);
inline bool isSettled(double total, qint64 paidCents) { return isSettled(unpaidCents(total, paidCents)); }

// The rule in a statement (its connection knows lodrek_cents, registerCentFunctions):
// whether the invoice whose TOTALSUM is total is settled by payment rows
// paying paidCents (a sum of lodrek_cents of their SUM); NULL when either is.
sql::Expr settledInStatement(const sql::Expr &total, const sql::Expr &paidCents);
// The rule in a statement over DOCHEADER: the remainder in whole cents of
// the invoice whose TOTALSUM is total and whose ID is id, its total in
// cents less every payment row that names it, each in cents. What the
// payment window offers, the invoice lists show and filter by: never the
// stored PAYSUM, which books from elsewhere may hold by another rule.
sql::Expr unpaidCentsInStatement(const sql::Expr &total, const sql::Expr &id);
// Whether that leaves nothing to pay.
sql::Expr settledInvoice(const sql::Expr &total, const sql::Expr &id);
