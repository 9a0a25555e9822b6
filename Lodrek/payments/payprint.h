#pragma once

#include "core/namefinder.h"
#include "payments/paymentdocument.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>

// The printed forms of a payment document, made from the document as the
// editor shows it (saved or not), the company's own data, the client and
// the company's bank account of the header account.
enum class PayForm {
    Payment,          // "Maksedokument": the bank's payment form (E, F)
    Explanation,      // "Selgitus": the rows explained (E, F)
    CashDisbursement, // "Kassa väljamineku order" (G)
    CashReceipt,      // "Kassa sissetuleku order" with its receipt (H)
};

// The forms a document type prints on, in the order they are offered.
QList<PayForm> payForms(const QString &docType);
QString payFormName(PayForm form);

// The form as one QTF text; data texts escaped. Reads CLIENT and
// BANKACCOUNTS and the company record; the explanation names the client by
// clientNames (the code itself when it knows none). None, with the
// database's error, when a read fails: a form is printed whole or not at all.
std::optional<QString> paymentFormQtf(const PaymentDocument &doc, PayForm form, const QSqlDatabase &db,
                                      const NameFinder &clientNames, QString *error);
