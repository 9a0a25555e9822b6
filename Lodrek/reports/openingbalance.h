#pragma once

#include "data/sqlid.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>

// An opening-balance document: a row of ACCOUNTINITLIST (account balances) or
// of ITEMINITLIST (stock), each holding the balances at the close of its
// DOCDATE. The entries and stock movements dated on that day are in it, so it
// serves what comes after it.
struct OpeningDocument {
    bool found = false;
    qint64 id = -1;
    QString date; // stored date text of DOCDATE
};

// The document of `list` (col::ACCOUNTINITLIST or col::ITEMINITLIST) in force
// before `before` (a stored date text; empty: of any date): of the documents
// dated strictly before it, the latest; of several on that date, the one with
// the lowest ID. False, with the database's error text in *error, when the
// read fails; true otherwise, with doc.found false when there is none.
bool FindOpeningDocument(const QSqlDatabase &db, const SqlId &list, const QString &before, OpeningDocument &doc,
                         QString *error = nullptr);

// The account opening-balance document in force for a period that starts on
// start (a valid date): the ACCOUNTINITLIST document in force before that
// day, so a document dated D serves periods starting on D + 1 or later.
bool FindOpeningDocument(const QSqlDatabase &db, const QDate &start, OpeningDocument &doc, QString *error = nullptr);
