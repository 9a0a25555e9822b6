#pragma once

#include "journal/ledgerrow.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

// A journal voucher ("I") or a period-closing document ("J") in memory: the
// header and the entry rows exactly as the user typed them. Every row is one
// ENTRIES row; nothing is merged.

struct JournalRow : LedgerRow {
    QVariant IDOCNO;
};

struct JournalDocument {
    qint64 id = -1;
    QString docType;  // "I" or "J"
    QVariant ENTRYNO; // 64-bit number or Null
    QVariant DOCNO;
    QDate date;       // the one date the editor shows: TRDATE
    QVariant DOCDATE; // as stored; a period closing keeps its start here
    QVariant INFO;
    bool numberTaken = false; // a new document's number came from SETTINGS
    std::vector<JournalRow> rows;

    bool isNew() const { return id < 0; }
};

// Debit and credit of the live rows, each cell rounded to cents first and
// added in whole cents; the balance (debit - credit) and the total the editor
// shows: the debit while the document balances, else 0.
struct JournalTotals {
    qint64 debitCents = 0;
    qint64 creditCents = 0;
    double debit = 0;
    double credit = 0;
    double balance = 0;
    double sum = 0;
};
JournalTotals journalTotals(const std::vector<JournalRow> &rows);

// A refused check: the message to show and the row to put the cursor on (-1: none).
struct JournalRefusal {
    QString message;
    int row = -1;
};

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

    // nullopt when the document may be saved; else the first refusal in rule
    // order: a field that does not read (an entry number, a cell holding its
    // error), date, balance, a total past the amount limit, then per live row
    // account, detail account, department, project, client, and the cells as
    // their editors take them (amounts that read, codes of their lists). A
    // read that fails refuses with its error.
    std::optional<JournalRefusal> check(const JournalDocument &doc) const;

    // Writes the header and one ENTRIES row per grid row: new rows inserted,
    // deleted rows removed, every other stored row rewritten with the header's
    // number, type, document number and date. A new document that took its
    // number advances SETTINGS.ENTRYNO past it. A document the check refuses
    // is not written: *error is the refusal's message. On success doc mirrors
    // what is stored; on failure nothing is written, doc is as it was, *error
    // says why.
    bool save(JournalDocument &doc, QString *error = nullptr);

    // Deletes the document and its entry rows; all or nothing. A document
    // that is not there is an error ("Dokument N puudub").
    bool remove(qint64 id, QString *error = nullptr);

private:
    QSqlDatabase m_db;
};

// An amount cell as stored: rounded to cents, an empty cell Null (a typed 0 stays 0).
QVariant journalAmount(const QVariant &cell);
