#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <optional>

// Whether the books still use a code of the master data: deleting a code
// that entries, document rows, opening balances or other master rows name
// would leave them pointing at nothing (a document that can no longer be
// saved, reports that drop its entries).
enum class UsedCode {
    Account, // ACCOUNTS.ACCOUNT
    Item,    // ITEMS.ITEMID
    Client,  // CLIENT.CLIENTID
};

struct CodeUse {
    bool used = false;
    QString error; // the read failed: nothing is known, so nothing may go
};

CodeUse codeInUse(const QSqlDatabase &db, UsedCode kind, const QString &code);

// The code of the stored row `id` of the kind's table (what deleting that
// row would remove); nullopt when it cannot be read, with the error set.
std::optional<QString> storedCode(const QSqlDatabase &db, UsedCode kind, const QVariant &id, QString *error);

// "Kontot on kasutatud, ei saa kustutada: " + code, and the item's and
// client's like it.
QString codeInUseMessage(UsedCode kind, const QString &code);
