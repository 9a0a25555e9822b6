#pragma once

#include "ledgers/generalledger.h"

// The day book: the documents of a period one after another in the order of
// their ids, each a bold heading (type, entry number, number, date) over its
// posting lines (account, debit, credit, client, department, project). The
// codes narrow the lines; a document without a matching line is left out.
class DayBook : public ScratchLedger {
public:
    DayBook(const QSqlDatabase &company, const QSqlDatabase &scratch);

    static QStringList createStatements();
    static QStringList tables();

    // Copies the matching entry rows into the scratch table in one
    // transaction; step() three times. False when cancelled or on a database
    // error (error()).
    bool Load(const LedgerInputs &in, const std::function<bool()> &step);
    // The document groups, each followed by an empty row.
    bool Body(QString &rows);

    static QString Header(const QString &periodLine, const LedgerInputs &in);
    static QString BodyStart();
    static QString BodyEnd();
};
