#pragma once

#include "payments/paymentdocument.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

class xParentCtrl;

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
// BANKACCOUNTS (a read that fails counts as one that finds nothing), the
// company record and the clients look-up list.
QString paymentFormQtf(const PaymentDocument &doc, PayForm form, const QSqlDatabase &db);

// Offers the type's forms ("Vali raport") where it has two, and shows the
// chosen one in the report window run in place of caller.
void printPayment(xParentCtrl &caller, const PaymentDocument &doc);
