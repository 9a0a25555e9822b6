#pragma once

#include "payments/paymentdocument.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>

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
// BANKACCOUNTS, the company record and the clients look-up list. None, with
// the database's error, when a read fails: a form is printed whole or not at all.
std::optional<QString> paymentFormQtf(const PaymentDocument &doc, PayForm form, const QSqlDatabase &db, QString *error);

// Offers the type's forms ("Vali raport") where it has two, and shows the
// chosen one in the report window run in place of caller.
void printPayment(xParentCtrl &caller, const PaymentDocument &doc);
