#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <optional>

namespace sql {
class Statement;
}

// Every row of select, each as its first columns values; false with the
// database's text when the statement or a row fails (rows then empty).
bool readSelectRows(const QSqlDatabase &db, const sql::Statement &select, int columns, QList<QVariantList> &rows,
                    QString *error = nullptr);

// The rows of the six look-up lists, each from one statement, so the list
// holds the same rows whether the company was just opened or an editor
// refilled it after a write.
enum class LookupKind { Clients, Accounts, Departments, Projects, Items, Taxes };

// The rows of kind in list column order:
//   Clients      CLIENTID, NAME by NAME (the empty "no client" row is the list's own)
//   Accounts     ACCOUNT, ACCOUNT, NAME, DC of row type "A", by ACCOUNT
//   Departments  DEPARTMENTID, DEPARTMENTID, NAME by DEPARTMENTID
//   Projects     PROJECTID, PROJECTID, NAME in the table's own order
//   Items        ITEMID, ITEMID, NAME, CACCOUNT, SACCOUNT by ITEMID
//   Taxes        TAXID, TAXID, NAME, RATE, ACCOUNTIN, ACCOUNTOUT by TAXID
// False with the database's text when the statement or a row fails.
bool readLookupRows(const QSqlDatabase &db, LookupKind kind, QList<QVariantList> &rows, QString *error = nullptr);

// Whether code is the code of a row of kind's list (matched exactly, as a
// stored code is); nullopt with the database's text when the read fails.
std::optional<bool> isLookupCode(const QSqlDatabase &db, LookupKind kind, const QString &code, QString *error = nullptr);
