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
// code the stored document held (stored, empty for a new one) as it was.
// Reads the chart, the lists and the invoices; writes nothing.
std::optional<store::Refusal> validatePayment(const PaymentDocument &doc, const PaymentDocument &stored, const QSqlDatabase &db);
