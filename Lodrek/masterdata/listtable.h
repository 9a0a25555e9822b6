#pragma once

#include "data/sql.h"
#include "data/sqlid.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <utility>

// The rows of one master-data table as a list editor reads and writes them:
// ID and the data columns in the editor's order. Every value is bound; each
// write is one statement in a transaction of its own, rolled back on failure.
class ListTable {
public:
    ListTable(const SqlId &table, QList<SqlId> columns);

    // Rows of a subset of the table (the rows of one scheme), and values
    // written with every row (the scheme letter).
    ListTable &where(const sql::Expr &condition);
    ListTable &fixed(const SqlId &column, const QVariant &value);
    ListTable &orderBy(QList<sql::Expr> order);
    // Columns stored as date texts and edited as display texts: read as
    // "dd.mm.yyyy", written back as "yyyy-mm-dd" (empty as NULL).
    ListTable &dateColumns(QList<SqlId> columns);

    const SqlId &table() const { return m_table; }
    const QList<SqlId> &columns() const { return m_columns; }

    // ID then the data columns, one list per row in the editor's order. A
    // failed read gives the rows fetched so far and sets *error.
    QList<QVariantList> load(const QSqlDatabase &db, QString *error = nullptr) const;
    // values: one per data column. False with the database's text on failure.
    bool insert(const QSqlDatabase &db, const QVariantList &values, qint64 *newId, QString *error) const;
    bool update(const QSqlDatabase &db, const QVariant &id, const QVariantList &values, QString *error) const;
    bool remove(const QSqlDatabase &db, const QVariant &id, QString *error) const;

private:
    QVariant stored(int column, const QVariant &v) const;
    bool write(const QSqlDatabase &db, const sql::Statement &statement, qint64 *newId, QString *error) const;

    SqlId m_table;
    QList<SqlId> m_columns;
    sql::Expr m_where;
    QList<std::pair<SqlId, QVariant>> m_fixed;
    QList<sql::Expr> m_order;
    QList<SqlId> m_dates;
};

// The look-up lists that the editors refill when they close after a write;
// each reads the rows the database holds, so nothing unstored reaches them.
// False with the database's text when the read failed (the list then holds
// the rows read before it).
namespace lookups {
bool refillAccounts(const QSqlDatabase &db, QString *error = nullptr);    // detail accounts, by code
bool refillDepartments(const QSqlDatabase &db, QString *error = nullptr); // by code
bool refillProjects(const QSqlDatabase &db, QString *error = nullptr);    // in the database's order
bool refillTaxes(const QSqlDatabase &db, QString *error = nullptr);       // by code
bool refillItems(const QSqlDatabase &db, QString *error = nullptr);       // by code
bool refillClients(const QSqlDatabase &db, QString *error = nullptr);     // by name, no empty first row
} // namespace lookups
