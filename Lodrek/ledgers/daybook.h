#pragma once

#include "ledgers/generalledger.h"

// One posting line of a day book document.
struct DayBookLine {
    QString account;
    std::optional<double> debit; // none when the entry has none
    std::optional<double> credit;
    QString client; // codes
    QString department;
    QString project;
};
Q_DECLARE_TYPEINFO(DayBookLine, Q_RELOCATABLE_TYPE);

// One document of the day book: its heading from its first matching entry
// and its matching entries in their order.
struct DayBookDocument {
    QString docType;
    std::optional<qint64> entryNo;
    QString docNo;
    QString date; // stored date text
    QList<DayBookLine> lines;
};
Q_DECLARE_TYPEINFO(DayBookDocument, Q_RELOCATABLE_TYPE);

// The day book: the documents of a period one after another in the order of
// their ids, each a bold heading (type, entry number, number, date) over its
// posting lines (account, debit, credit, client, department, project). The
// codes narrow the lines; a document without a matching line is left out.
class DayBook : public LedgerReader {
public:
    explicit DayBook(const QSqlDatabase &company) : LedgerReader(company) {}

    // The documents with their matching entries; step() three times. False
    // when cancelled or on a database error (error()); documents then holds
    // nothing.
    bool Load(const LedgerInputs &in, const std::function<bool()> &step, QList<DayBookDocument> &documents);

    static QString Header(const QString &periodLine, const LedgerInputs &in);
    static QString BodyStart();
    // Appends the document groups (each followed by an empty row) to body.
    static void AppendRows(const QList<DayBookDocument> &documents, const LedgerNames &names, QString &body);
    static QString BodyEnd();

private:
    bool Read(const LedgerInputs &in, const std::function<bool()> &step, QList<DayBookDocument> &documents);
};
