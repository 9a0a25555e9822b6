#pragma once

#include "ui/popuptable.h"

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
// 270 for accounts and 220 for the rest. Call once, before any company loads.
void SetLookupColumns();
