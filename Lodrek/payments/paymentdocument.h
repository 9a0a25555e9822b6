#pragma once

#include "documents/postings.h"
#include "documents/tradedocument.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

class Entries;

// A payment document in memory: a bank payment order ("E"), bank receipt
// ("F"), cash payment ("G") or cash receipt ("H"), with its rows. The editor
// shows one, PaymentStore loads and saves one, the posting rules turn one
// into entries. Values are QVariants as the database holds them (Null for an
// empty field); the date is a QDate.
//
// A row that names an invoice (IDOCID) settles it by its SUM: the invoice's
// unpaid remainder is its total less what such rows pay (settleInvoices).

struct PayRow {
    qint64 id = -1;     // DOCROW.ID of a stored row
    int state = RowNew; // a DocRowState
    QVariant DESCRIPTION;
    QVariant SUM; // in cents
    QVariant ACCOUNT;
    QVariant IDOCNO; // the number of the invoice it pays
    QVariant IDOCID; // the invoice's DOCHEADER.ID; Null on a manual row
    QVariant DEPARTMENTID;
    QVariant PROJECTID;

    bool isLive() const { return state != RowToDelete; }
    bool paysInvoice() const { return !hasNoValue(IDOCID); }
    qint64 invoiceId() const { return paysInvoice() ? IDOCID.toLongLong() : -1; }
};

// The header columns of DOCHEADER a payment document writes; DOCDATE is also
// its TRDATE.
struct PayHeader {
    QVariant ENTRYNO; // qint64 or Null
    QVariant DOCNO;
    QVariant DOCDATE; // QDate or Null
    QVariant CLIENTID;
    QVariant REFNO;
    QVariant ACCOUNT; // the bank or cash account
    QVariant DEPARTMENTID;
    QVariant PROJECTID;
    QVariant TOTALSUM;
    bool paymentState = false; // a payment order still to be paid ("1")
    QVariant INFO;
};

struct PaymentDocument {
    qint64 id = -1; // DOCHEADER.ID; -1 until first saved
    QString docType;
    PayHeader header;
    std::vector<PayRow> rows;   // deleted stored rows stay, marked RowToDelete
    bool entryNoPreset = false; // a new document's number came from SETTINGS

    bool isNew() const { return id < 0; }
};

namespace payCalc {

bool isPaymentType(const QString &docType);  // "E" "F" "G" "H"
bool headerCredited(const QString &docType); // payments "E" and "G": money leaves the account
// The invoices a payment type settles: "B" for "E" and "G", "A" for "F" and
// "H", "" for any other letter.
QString invoiceType(const QString &docType);
// An amount as the document keeps it: in cents; Null stays Null.
QVariant cents(const QVariant &amount);
// The live rows' amounts, each rounded to cents and added in whole cents.
qint64 totalCents(const PaymentDocument &doc);
double total(const PaymentDocument &doc);
void recalcTotal(PaymentDocument &doc);
// "Arve nr: " and the invoice number: the explanation of an invoice row.
QString invoiceRowText(const QVariant &docNo);

} // namespace payCalc

// The postings of a payment, in the order they are made: the total on the
// header account (credited on payments, debited on receipts, no invoice
// number), then each live row's amount on its account on the other side,
// with its invoice number. Every posting carries the document's client.
std::vector<DocPosting> paymentPostings(const PaymentDocument &doc);
// Marks every line of entries for deletion, sets its header from the
// document and merges the postings into it. entries must hold the
// document's stored lines (Entries::Load) or be empty for a new document.
void BuildPostings(const PaymentDocument &doc, Entries &entries);
