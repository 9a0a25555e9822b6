/*
 * Builds bound SELECT, INSERT, UPDATE and DELETE statements from one table's column list, and
 * refills the shared look-up lists from the database. Position in m_columns ties reading to
 * writing: load puts the ID at index 0 and column i at i + 1, while insert and update take values
 * without the ID, so value i belongs to column i. The three writes build a statement and pass it
 * to one function that runs it in a transaction. The look-up refills differ in their SELECT and
 * column count and share one helper.
 */
#include "masterdata/listtable.h"

#include "data/schema.h"
#include "data/transaction.h"
#include "data/values.h"
#include "ui/lookups.h"

ListTable::ListTable(const SqlId &table, QList<SqlId> columns) : m_table(table), m_columns(std::move(columns)) {}

ListTable &ListTable::where(const sql::Expr &condition)
{
    // A second call replaces the condition, whereas fixed() adds a pair each time. The condition
    // narrows load() alone; update and remove find their row by ID.
    m_where = condition;
    return *this;
}

ListTable &ListTable::fixed(const SqlId &column, const QVariant &value)
{
    m_fixed.append({column, value});
    return *this;
}

ListTable &ListTable::orderBy(QList<sql::Expr> order)
{
    m_order = std::move(order);
    return *this;
}

ListTable &ListTable::dateColumns(QList<SqlId> columns)
{
    m_dates = std::move(columns);
    return *this;
}

QList<QVariantList> ListTable::load(const QSqlDatabase &db, QString *error) const
{
    QList<sql::Expr> select{sql::Expr(col::ID)};
    for (const SqlId &c : m_columns)
        select.append(sql::Expr(c));
    sql::Select s(select);
    s.from(m_table).where(m_where);
    if (!m_order.isEmpty())
        s.orderBy(m_order);
    QList<QVariantList> rows;
    sql::Query q(db);
    if (!q.exec(s)) {
        if (error)
            *error = q.error();
        return rows;
    }
    const int n = int(select.size());
    while (q.next()) {
        QVariantList row;
        row.reserve(n);
        for (int i = 0; i < n; ++i) {
            // Result column i is m_columns[i - 1] because the ID comes first, so with two data
            // columns i runs 0 to 2. The i > 0 test also keeps the ID from indexing at -1.
            const bool date = i > 0 && m_dates.contains(m_columns[i - 1]);
            row.append(date ? IsoToLocalDateValue(q.value(i)) : q.value(i));
        }
        rows.append(row);
    }
    return rows;
}

// Undoes the date conversion of load() for one value. Here column counts the data columns alone,
// without the ID.
QVariant ListTable::stored(int column, const QVariant &v) const
{
    return m_dates.contains(m_columns[column]) ? LocalToIsoDateValue(v) : v;
}

bool ListTable::write(const QSqlDatabase &db, const sql::Statement &statement, qint64 *newId, QString *error) const
{
    qint64 id = -1;
    QString failure;
    const bool ok = runInTransaction(
        db,
        [&] {
            sql::Query q(db);
            if (!q.exec(statement)) {
                failure = q.error();
                return false;
            }
            // Read for updates and deletes too, where it has no use: those callers pass a null
            // newId.
            id = q.lastInsertId();
            return true;
        },
        &failure);
    if (!ok) {
        if (error)
            *error = failure;
        return false;
    }
    // The id goes out after the transaction has succeeded, so a failed write leaves the caller's
    // variable untouched.
    if (newId)
        *newId = id;
    return true;
}

bool ListTable::insert(const QSqlDatabase &db, const QVariantList &values, qint64 *newId, QString *error) const
{
    sql::Insert ins(m_table);
    // value(i) gives an invalid QVariant when the list is shorter than the columns, so a missing
    // value is still passed on and the column is not skipped.
    for (int i = 0; i < m_columns.size(); ++i)
        ins.set(m_columns[i], stored(i, values.value(i)));
    for (const auto &[column, v] : m_fixed)
        ins.set(column, v);
    return write(db, ins, newId, error);
}

bool ListTable::update(const QSqlDatabase &db, const QVariant &id, const QVariantList &values, QString *error) const
{
    sql::Update up(m_table);
    for (int i = 0; i < m_columns.size(); ++i)
        up.set(m_columns[i], stored(i, values.value(i)));
    // The fixed values are written again on each update, so the row stays in its subset, such as
    // its scheme.
    for (const auto &[column, v] : m_fixed)
        up.set(column, v);
    up.where(col::ID == id);
    return write(db, up, nullptr, error);
}

bool ListTable::remove(const QSqlDatabase &db, const QVariant &id, QString *error) const
{
    return write(db, sql::Delete(m_table).where(col::ID == id), nullptr, error);
}

namespace lookups {

namespace {

// The parameter columns must equal the number of expressions in select, since cells are copied by
// position. SetRows runs on both paths: when the query cannot run, the list receives no rows and
// does not keep its old ones.
bool refill(xPopUpTable &list, const QSqlDatabase &db, const sql::Statement &select, int columns, QString *error)
{
    QList<QVariantList> rows;
    sql::Query q(db);
    const bool ok = q.exec(select);
    if (ok) {
        while (q.next()) {
            QVariantList row;
            for (int i = 0; i < columns; ++i)
                row.append(q.value(i));
            rows.append(row);
        }
    } else if (error) {
        *error = q.error();
    }
    list.SetRows(std::move(rows));
    return ok;
}

} // namespace

bool refillAccounts(const QSqlDatabase &db, QString *error)
{
    // The code is selected twice and fills positions 0 and 1, with the name at 2 and DC at 3,
    // which makes the 4 passed below. Adding a column means raising that number too.
    return refill(accountLookup(), db,
                  sql::Select({col::ACCOUNT, col::ACCOUNT, col::NAME, col::DC})
                      .from(col::ACCOUNTS)
                      .where(col::ROWTYPE == QVariant(QStringLiteral("A")))
                      .orderBy({col::ACCOUNT}),
                  4, error);
}

bool refillDepartments(const QSqlDatabase &db, QString *error)
{
    return refill(departmentLookup(), db,
                  sql::Select({col::DEPARTMENTID, col::DEPARTMENTID, col::NAME}).from(col::DEPARTMENT).orderBy({col::DEPARTMENTID}),
                  3, error);
}

bool refillProjects(const QSqlDatabase &db, QString *error)
{
    return refill(projectLookup(), db, sql::Select({col::PROJECTID, col::PROJECTID, col::NAME}).from(col::PROJECT), 3, error);
}

bool refillTaxes(const QSqlDatabase &db, QString *error)
{
    return refill(taxLookup(), db,
                  sql::Select({col::TAXID, col::TAXID, col::NAME, col::RATE, col::ACCOUNTIN, col::ACCOUNTOUT})
                      .from(col::TAX)
                      .orderBy({col::TAXID}),
                  6, error);
}

bool refillItems(const QSqlDatabase &db, QString *error)
{
    // The same columns as the company load fills, so the hidden accounts stay usable.
    return refill(itemLookup(), db,
                  sql::Select({col::ITEMID, col::ITEMID, col::NAME, col::CACCOUNT, col::SACCOUNT}).from(col::ITEMS).orderBy({col::ITEMID}),
                  5, error);
}

bool refillClients(const QSqlDatabase &db, QString *error)
{
    return refill(clientLookup(), db, sql::Select({col::CLIENTID, col::NAME}).from(col::CLIENT).orderBy({col::NAME}), 2, error);
}

} // namespace lookups
