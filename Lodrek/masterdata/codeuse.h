#pragma once

#include "data/sql.h"
#include "data/sqlid.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <optional>

// Whether the books still use a code of the master data: deleting or
// renaming a code that entries, document rows, opening balances or other
// master rows name would leave them pointing at nothing (a document that can
// no longer be saved, reports that drop its entries, a trial balance that no
// longer balances).
enum class UsedCode {
    Account, // ACCOUNTS.ACCOUNT
    Item,    // ITEMS.ITEMID
    Client,  // CLIENT.CLIENTID
};

struct CodeUse {
    bool used = false;
    QString error; // the read failed: nothing is known, so nothing may go
};

// A use names code as stored: the books hold every code in one spelling
// (data/codecolumns.h).
CodeUse codeInUse(const QSqlDatabase &db, UsedCode kind, const QString &code);

// The code column of the kind's table: ACCOUNT, ITEMID or CLIENTID.
const SqlId &codeColumn(UsedCode kind);

// The code of the stored row `id` of the kind's table (what deleting or
// renaming that row would take away); nullopt when it cannot be read, with
// the error set.
std::optional<QString> storedCode(const QSqlDatabase &db, UsedCode kind, const QVariant &id, QString *error);

// "Kontot on kasutatud, ei saa kustutada: " + code, and the item's and
// client's like it.
QString codeInUseMessage(UsedCode kind, const QString &code);
// "Kontot on kasutatud, koodi ei saa muuta: " + code, and the item's and
// client's like it.
QString codeChangeMessage(UsedCode kind, const QString &code);
