#pragma once

#include "documents/tradedocument.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <vector>

// One typed row of a journal document or of an opening-balance document: an
// account with a debit and a credit and its dimensions, with its row status.
struct LedgerRow {
    QVariant id;        // the stored row's ID; Null for a new one
    int state = RowNew; // DocRowState
    QVariant ACCOUNT;
    QVariant DSUM; // as entered: Null for an empty cell, 0 stays 0
    QVariant CSUM;
    QVariant DEPARTMENTID;
    QVariant PROJECTID;
    QVariant CLIENTID;

    bool isLive() const { return state != RowToDelete; }
};

class SqlId;

// Reads the rows of table (ENTRIES or ACCOUNTINITDATA) whose DOCID is docId,
// in ID order, as loaded rows; with extraColumn also that column of each row
// into extras. False, with *error, when the rows cannot be read whole.
bool readLedgerRows(const QSqlDatabase &db, const SqlId &table, qint64 docId, std::vector<LedgerRow> &rows, QString *error,
                    const SqlId *extraColumn = nullptr, QVariantList *extras = nullptr);
