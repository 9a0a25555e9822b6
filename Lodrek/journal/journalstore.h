#pragma once

#include "documents/storecheck.h"
#include "journal/journaldocument.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <optional>

// Reads, checks and writes journal documents. Every writer runs in one
// transaction: the first failed statement rolls everything back.
class JournalStore {
public:
    explicit JournalStore(const QSqlDatabase &db);

    // The stored document with its rows (in ID order); nullopt, with *error,
    // when it is not there or cannot be read.
    std::optional<JournalDocument> load(qint64 id, QString *error = nullptr) const;
    // A new document dated today; under automatic numbering it shows the next
    // entry number from SETTINGS and remembers that it took it.
    JournalDocument create(const QString &docType, const QDate &today) const;

    // checkJournal's refusal of the document, given its stored form (read
    // here; one that does not read is refused); nullopt when it may be saved.
    std::optional<store::Refusal> check(const JournalDocument &doc) const;

    // Writes the header and one ENTRIES row per grid row: new rows inserted,
    // deleted rows removed, every other stored row rewritten with the header's
    // number, type, document number and date. A save that changes a row
    // writes every amount in cents, as the balance is checked; one that
    // changes none leaves the amounts and the total as stored. A new document that took its
    // number advances SETTINGS.ENTRYNO past it. A document the check refuses
    // is not written: *error is the refusal's message. On success doc mirrors
    // what is stored; on failure nothing is written, doc is as it was, *error
    // says why.
    bool save(JournalDocument &doc, QString *error = nullptr);

    // Deletes the document and its entry rows; all or nothing. A document
    // that is not there is an error ("Dokument N puudub").
    bool remove(qint64 id, QString *error = nullptr);

private:
    // The writes of save, in its transaction: work as it is then stored.
    bool write(JournalDocument &work) const;

    QSqlDatabase m_db;
};
