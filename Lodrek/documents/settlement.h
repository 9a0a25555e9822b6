#pragma once

#include <QList>
#include <QSqlDatabase>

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
