#pragma once

#include "data/globals.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

namespace sql {
class Query;
}

// One entry row of a document in memory (table ENTRIES).
struct EntryLine {
    enum Status { Loaded = 0, New = 1, Changed = 2, ToDelete = 3 };

    QVariant ID = qint64(-1);   // the row's ENTRIES.ID; -1 for a line not yet stored
    QVariant status = int(New); // a Status; Null on preview lines a caller appends itself
    QVariant ENTRYNO;
    QVariant DOCID;
    QVariant DOCNO;
    QVariant IDOCNO; // invoice number; part of the merge key
    QVariant TRDATE;
    QVariant ACCOUNT;      // part of the merge key
    double DSUM = 0;       // debit, as the postings add up (AddPosting)
    double CSUM = 0;       // credit, as the postings add up
    QVariant CLIENTID;     // part of the merge key
    QVariant DEPARTMENTID; // part of the merge key
    QVariant PROJECTID;    // part of the merge key

    int statusCode() const { return status.isNull() ? -1 : status.toInt(); }
    bool isStored() const { return !ID.isNull() && ID.toLongLong() != -1; }
};

// The posting list: a document's entry rows with a status each, filled by
// merging postings and written back to ENTRIES in one pass.
//
// A build: Load(id) before the transaction; ClearPostings(); SetHeader(...);
// AddPosting(...) for each posting; Save() inside the caller's transaction,
// which the caller rolls back when Save returns false (error() says why).
// After Save the list no longer mirrors the table: Load again before the next build.
class Entries {
public:
    Entries() = default; // works on companyDb as it is at each Load, Save and UpdateAll
    explicit Entries(const QSqlDatabase &db) : m_db(db) {}

    std::vector<EntryLine> lines;
    QString DOCNO;
    QString DOCTYPE;
    qint64 DOCID = -1;
    QVariant ENTRYNO; // 64-bit entry number, or Null
    QVariant TRDATE;  // stored date text (a QDate is written as one)

    void SetHeader(qint64 docId, const QVariant &entryNo, const QString &docType, const QString &docNo, const QVariant &trDate);
    // Replaces the lines by the document's stored rows. A negative id leaves the
    // list empty and the header as it was. False (list empty, error() set) when
    // the rows could not be read: the caller must not build and Save then, or
    // every entry would be stored a second time.
    bool Load(qint64 docId);
    // Every line to status 3 with both amounts 0.
    void ClearPostings();
    // Merges a posting into the list (see the merge rule in entries.cpp); false
    // when it was dropped (Null account, or both amounts Null or zero at the cent).
    bool AddPosting(const QVariant &account, const QVariant &debit, const QVariant &credit, const QVariant &client,
                    const QVariant &department, const QVariant &project, const QVariant &invoiceNo);
    // Inserts status-1 lines, updates status-2 lines and deletes status-3 lines
    // that are stored; amounts rounded to cents, zero written as NULL. Stops at
    // the first failed statement and returns false; opens no transaction of
    // its own. Also false, before anything is written, when the last Load
    // failed, when lines would be written while the header has no document id
    // (DOCID < 0), and when an amount to write is not a finite number.
    bool Save();
    // Rewrites every line's row with the header's values (entry renumbering);
    // false at the first failed statement or when the last Load failed.
    bool UpdateAll();

    QString error() const { return m_error; }
    QSqlDatabase database() const { return m_db ? *m_db : companyDb(); }

private:
    bool updateRow(sql::Query &q, const EntryLine &line);

    std::optional<QSqlDatabase> m_db;
    QString m_error;
    bool m_loadFailed = false;
};
