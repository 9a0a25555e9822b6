#pragma once

#include "documents/storecheck.h"
#include "payments/paymentdocument.h"

#include <QDate>
#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <optional>
#include <vector>

// An invoice the payment may settle, as the picker lists it.
struct OpenInvoice {
    qint64 id = -1;
    QVariant ACCOUNT;
    QVariant DOCNO;
    QVariant DOCDATE; // stored date text
    QVariant DUEDATE; // stored date text
    QVariant TOTALSUM;
    double unpaid = 0; // the remainder as it stands with the editor's rows
    QVariant REFNO;
    QVariant DEPARTMENTID;
    QVariant PROJECTID;
};

// Reads and writes payment documents on a company database. Every writer
// runs in one transaction and checks every statement: the first failure
// rolls everything back and leaves the books as they were.
class PaymentStore {
public:
    explicit PaymentStore(const QSqlDatabase &db);

    // The stored document with its payment rows (in the order they were
    // entered); nullopt, with *error, when it is not there or cannot be read.
    std::optional<PaymentDocument> load(qint64 id, QString *error = nullptr) const;
    // A new document of the type dated today: under automatic numbering the
    // next entry number from SETTINGS.
    PaymentDocument create(const QString &docType, const QDate &today) const;

    // validatePayment's refusal of the document, given its stored form
    // (read here; one that does not read is refused).
    std::optional<store::Refusal> check(const PaymentDocument &doc) const;
    // invoiceRowRefusal of doc's row (loaded: the row as the editor loaded
    // it, empty for a new one): what the row's "Summa" may pay its invoice,
    // asked as the row is taken, as check asks it at the save.
    std::optional<store::Refusal> rowAmountRefusal(const PaymentDocument &doc, int row, const PayRow &loaded) const;

    // Writes the document: a new one that took its number from SETTINGS
    // moves SETTINGS on past the number it is saved with; header, rows,
    // entries; then the remainder of every invoice it settles or settled.
    // TOTALSUM is the rows' sum in cents, or as stored when the save changes
    // no row. A payment the check refuses is not
    // written: *error is the refusal's message. On success doc mirrors what
    // is stored (id set, deleted rows gone, every row loaded). On failure
    // nothing is written, doc is as it was and *error says why.
    bool save(PaymentDocument &doc, QString *error = nullptr);

    // Deletes a stored payment with its rows and entries and gives the
    // invoices it paid their remainders back. Runs in the caller's
    // transaction when one is open (else in its own); false at the first
    // failed statement (*error, and lastDbError(), say why).
    bool remove(qint64 id, QString *error = nullptr);

    // The client's invoices that a payment of the type settles and that are
    // open, with their remainders as they would stand were the editor's
    // document saved now: docId is the edited document (-1 when new) and
    // livePaid what its live rows pay each invoice. An invoice the editor
    // gave back is listed again; one it settles in full is not. False, with
    // *error, when they cannot be read.
    bool openInvoices(const QString &client, const QString &payType, qint64 docId, const QHash<qint64, double> &livePaid,
                      std::vector<OpenInvoice> &out, QString *error = nullptr) const;

private:
    // The writes of save, in its transaction: work as it is then stored.
    bool write(PaymentDocument &work) const;

    QSqlDatabase m_db;
};
