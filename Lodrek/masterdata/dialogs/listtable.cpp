/*
 * Builds and runs the select, insert, update and delete statements of one master-data table from
 * the columns it is made with. The chained setters return the object itself, so an editor can
 * describe its table in one expression. insert, update and remove only build a statement; write
 * runs it in a transaction behind the caller's check and sorts a failure into a refusal or a
 * database text. Date columns are converted in both directions, by load and by stored. The free
 * functions at the end refill a look-up list and read rows for pickers.
 */
#include "masterdata/dialogs/listtable.h"

#include "data/schema.h"
#include "data/transaction.h"
#include "data/values.h"
#include "ui/lookups.h"
#include "ui/messages.h"

ListTable::ListTable(const SqlId &table, QList<SqlId> columns) : m_table(table), m_columns(std::move(columns)) {}

ListTable &ListTable::where(const sql::Expr &condition)
{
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
    // ID is put in front of the data columns, so result column i belongs to m_columns[i - 1]: for
    // {TAXID, NAME}, 0 is ID, 1 is TAXID and 2 is NAME.
    QList<sql::Expr> select{sql::Expr(col::ID)};
    for (const SqlId &c : m_columns)
        select.append(sql::Expr(c));
    sql::Select s(select);
    s.from(m_table).where(m_where);
    if (!m_order.isEmpty())
        s.orderBy(m_order);
    QList<QVariantList> rows;
    sql::Query q(db);
    const int n = int(select.size());
    const bool read = q.forEachRow(s, [&] {
        QVariantList row;
        row.reserve(n);
        for (int i = 0; i < n; ++i) {
            // The i > 0 test must come first: for the ID the index would be -1.
            const bool date = i > 0 && m_dates.contains(m_columns[i - 1]);
            row.append(date ? IsoToLocalDateValue(q.value(i)) : q.value(i));
        }
        rows.append(row);
    });
    if (read)
        return rows;
    if (error)
        *error = q.error();
    return {}; // a part of the list is as bad as none
}

// column counts the data columns from 0, without the ID that load puts in front.
QVariant ListTable::stored(int column, const QVariant &v) const
{
    return m_dates.contains(m_columns[column]) ? LocalToIsoDateValue(v) : v;
}

bool ListTable::write(const QSqlDatabase &db, const sql::Statement &statement, const Check &check, qint64 *newId,
                      Failure *failure, Stored row) const
{
    qint64 id = -1;
    Verdict refusal;
    QString error;
    const bool ok = runInTransaction(
        db,
        [&] {
            // A Verdict that holds a value is a refusal, even with an empty message. Returning
            // false makes the transaction fail before the statement has run.
            if (check && (refusal = check()))
                return false;
            sql::Query q(db);
            if (!q.exec(statement)) {
                error = q.error();
                return false;
            }
            // A stored row another program deleted meanwhile takes no
            // values: the save would write nothing and say it saved.
            if (row == Stored::Required && q.rowsAffected() != 1) {
                refusal = refuse(kRowGone);
                return false;
            }
            // Taken here because q ends with the lambda. Only insert passes a newId to receive it.
            id = q.lastInsertId();
            return true;
        },
        &error);
    if (!ok) {
        // The refusal is asked first, so a refused write is not reported as a database error.
        if (failure)
            *failure = refusal ? Failure{refusal, QString()} : Failure{std::nullopt, error};
        return false;
    }
    if (newId)
        *newId = id;
    return true;
}

bool ListTable::insert(const QSqlDatabase &db, const QVariantList &values, const Check &check, qint64 *newId,
                       Failure *failure) const
{
    sql::Insert ins(m_table);
    // value(i) gives an invalid QVariant past the end, so a short list does not read out of range.
    for (int i = 0; i < m_columns.size(); ++i)
        ins.set(m_columns[i], stored(i, values.value(i)));
    for (const auto &[column, v] : m_fixed)
        ins.set(column, v);
    return write(db, ins, check, newId, failure);
}

bool ListTable::update(const QSqlDatabase &db, const QVariant &id, const QVariantList &values, const QList<bool> &changed,
                       const Check &check, Failure *failure) const
{
    // Returns before write, so neither the check nor the test for a deleted row is made.
    if (!changed.contains(true))
        return true; // nothing to write
    sql::Update up(m_table);
    for (int i = 0; i < m_columns.size(); ++i)
        if (changed.value(i))
            up.set(m_columns[i], stored(i, values.value(i)));
    // The fixed values go into every update that is written, whether or not changed marks anything
    // of theirs.
    for (const auto &[column, v] : m_fixed)
        up.set(column, v);
    up.where(col::ID == id);
    return write(db, up, check, nullptr, failure, Stored::Required);
}

bool ListTable::remove(const QSqlDatabase &db, const QVariant &id, const Check &check, Failure *failure) const
{
    // Stored stays Any here: a row that is already gone counts as removed.
    return write(db, sql::Delete(m_table).where(col::ID == id), check, nullptr, failure);
}

bool refillLookupShown(LookupKind kind, const QSqlDatabase &db)
{
    QString error;
    if (refillLookup(kind, db, &error))
        return true;
    ShowDbError(error);
    return false;
}

bool readSchemeDetailRows(const QSqlDatabase &db, const QString &scheme, QList<QVariantList> &rows, QString *error)
{
    return readSelectRows(db,
                          sql::Select({col::ROWNO, col::ROWNO, col::NAME, col::ROWTYPE})
                              .from(col::ACCTYPE)
                              .where(col::REPORT == QVariant(scheme) && col::ROWTYPE == QVariant(QStringLiteral("A")))
                              .orderBy({col::ROWNO}),
                          4, rows, error);
}

bool readBankAccounts(const QSqlDatabase &db, QList<QVariantList> &rows, QString *error)
{
    return readSelectRows(db, sql::Select({col::NAME, col::BANK, col::ACCOUNTNO, col::ACCOUNT}).from(col::BANKACCOUNTS), 4, rows,
                          error);
}
