#pragma once

#include "documents/storecheck.h"
#include "documents/tradedocument.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace sql {
class Query;
}

// Reads and writes trade documents on a company database. Every writer runs
// in one transaction and checks every statement: the first failure rolls
// everything back and leaves the books as they were.
class DocumentStore {
public:
    explicit DocumentStore(const QSqlDatabase &db);

    // The stored document with its rows (in the order they were entered) and
    // its tax rows; nullopt, with *error saying why, when it is not there or
    // cannot be read.
    std::optional<TradeDocument> load(qint64 id, QString *error = nullptr) const;
    // A new document of the type, dated today: the next entry number from
    // SETTINGS under automatic numbering, and for a sales invoice the due
    // date under the company's payment term.
    TradeDocument create(const QString &docType, const QDate &today) const;
    std::optional<ItemRecord> item(const QVariant &itemId) const;
    // The client's payment term and reference number.
    struct ClientTerms {
        QVariant PAYTERM;
        QVariant REFNO;
    };
    std::optional<ClientTerms> clientTerms(const QVariant &clientId) const;

    // validateDocument's refusal of the document, given its stored form
    // (read here; one that does not read is refused).
    std::optional<store::Refusal> check(const TradeDocument &doc) const;

    // Writes the document: header (a new one takes the next entry number),
    // item rows each with its stock effect, tax rows, and its entries through
    // the posting list. TOTALSUM is the document's total in cents (as stored
    // when the save changes no row), PAYSUM the part of it not yet paid; a
    // due date is written for an invoice only. A document the check refuses is not written:
    // *error is the refusal's message. On success doc mirrors what is stored
    // (ids set, deleted rows gone, every row loaded). On failure nothing is
    // written, doc is as it was and *error says why.
    bool save(TradeDocument &doc, QString *error = nullptr);

    // Deletes a stored document with its rows and entries, takes its goods
    // back into (or out of) stock, and unlinks the payment rows that settled
    // it. All or nothing, as save.
    bool remove(qint64 id, QString *error = nullptr);

private:
    // The writes of save, in its transaction: work as it is then stored.
    bool write(TradeDocument &work) const;
    // The item rows by their states, each with its stock effect.
    bool writeItemRows(sql::Query &q, TradeDocument &work) const;
    // The document's unpaid part once the payment rows have settled it.
    bool readUnpaid(sql::Query &q, TradeDocument &work, double total) const;
    // What the payment rows have settled of the document (0 for none);
    // nullopt, with *error, when the payment rows cannot be read.
    std::optional<double> readPaidSum(qint64 id, QString *error) const;

    QSqlDatabase m_db;
};
