#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QString>

// The account opening-balance document in force for a period that starts on
// a given day: of the ACCOUNTINITLIST documents dated strictly before the
// start, the latest; of several on that date, the one with the lowest ID. A
// document dated D holds the balances at the close of day D, so the entries
// dated D are in it and it serves periods starting on D + 1 or later.
struct OpeningDocument {
    bool found = false;
    qint64 id = -1;
    QString date; // stored date text of DOCDATE
};

// Reads the document in force for start (a valid date). False, with the
// database's error text in *error, when the read fails; true otherwise, with
// doc.found false when there is no such document.
bool FindOpeningDocument(const QSqlDatabase &db, const QDate &start, OpeningDocument &doc, QString *error = nullptr);
