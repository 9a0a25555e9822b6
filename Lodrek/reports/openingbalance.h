#pragma once

#include "documents/openingdocument.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>

// The account opening-balance document in force for a period that starts on
// start (a valid date): the ACCOUNTINITLIST document FindOpeningDocument
// finds before that day, so a document dated D serves periods starting on
// D + 1 or later.
bool FindOpeningDocument(const QSqlDatabase &db, const QDate &start, OpeningDocument &doc, QString *error = nullptr);
