#pragma once

#include "core/namefinder.h"
#include "data/lookuprows.h"
#include "ui/popuptable.h"

#include <QSqlDatabase>
#include <QString>

// The six process-wide look-up lists behind every code field and code column.
// Created empty on first use and alive until exit; refill them in place
// (Clear/Add or SetRows) so every bound combo sees the new rows.
xPopUpTable &clientLookup();     // CLIENTID, NAME            (first row all empty)
xPopUpTable &accountLookup();    // ACCOUNT, ACCOUNT, NAME, DC
xPopUpTable &departmentLookup(); // DEPARTMENTID, DEPARTMENTID, NAME
xPopUpTable &projectLookup();    // PROJECTID, PROJECTID, NAME
xPopUpTable &itemLookup();       // ITEMID, ITEMID, NAME, CACCOUNT, SACCOUNT
xPopUpTable &taxLookup();        // TAXID, TAXID, NAME, RATE, ACCOUNTIN, ACCOUNTOUT

// Gives the six lists their value columns in the row order above (value 0
// hidden, the others shown), displayColumn 1, and dropWidth 300 for clients,
// 270 for accounts and 220 for the rest; secondColumn the code (0) for
// clients, the name (2) for the rest. Call once, before any company loads.
void SetLookupColumns();

// The list of kind.
xPopUpTable &lookupList(LookupKind kind);

// The names of the list of kind (its NAME value) by code (FindKey), as they
// stand when asked.
NameFinder lookupNames(LookupKind kind);

// Refills the list of kind in place from db (readLookupRows), the client list
// with its empty "no client" row first; the company opening and the list
// editors refill through this one path. When the read fails the list keeps
// its rows and the result is false with the database's text.
bool refillLookup(LookupKind kind, const QSqlDatabase &db, QString *error = nullptr);
// The six lists in order; stops at the first that does not read.
bool refillLookups(const QSqlDatabase &db, QString *error = nullptr);
