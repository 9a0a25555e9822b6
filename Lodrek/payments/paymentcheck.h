#pragma once

#include "documents/storecheck.h"
#include "payments/paymentdocument.h"

#include <QSqlDatabase>
#include <optional>

// The rules a payment must pass before it is saved or its entries are
// previewed, in their order; the first that fails is the only one reported.
// The refusal's row is an index into doc.rows, its field the DOCHEADER
// column of a header field to correct. A header code that is not in its
// field's list counts as the field's error, as the editor holds it; a row's
// codes, amount and invoice are taken as the row's editors take them, and a
// code the stored document held (stored, empty for a new one) as it was;
// an invoice row's amount within what its invoice leaves to pay
// (invoiceRowRefusal).
// Reads the chart, the lists and the invoices; writes nothing.
std::optional<store::Refusal> validatePayment(const PaymentDocument &doc, const PaymentDocument &stored, const QSqlDatabase &db);

// The refusal of the amount of doc's row `index` when it pays its invoice
// other than the picker would offer: the invoice's remainder by the
// settlement rule, with what the stored document pays it given back and
// what the document's other live rows pay it taken off, bounds the row by
// payableRange. None for a row that pays no invoice, and for one whose
// amount and invoice are those it was stored with (stored: the row as
// loaded, empty for a new one): books kept elsewhere may have paid past the
// total, and a row left as it was is not the user's to answer for. Reads
// the invoice and the stored rows; writes nothing.
std::optional<store::Refusal> invoiceRowRefusal(const PaymentDocument &doc, int index, const PayRow &stored,
                                                const QSqlDatabase &db);
