/*
 * Builds and runs the statements behind the look-up lists. listSource gives a kind's table, code
 * column and row filter to both the list reading and the code check, so the two agree on which
 * rows belong. lookupSelect adds the columns and the order, and columnCount tells readSelectRows
 * how many values to copy from each row.
 */
#include "data/lookuprows.h"

#include "data/schema.h"
#include "data/sql.h"

namespace {

// Where the rows of a list come from: the table, its code column, and the
// rows of the table that are in the list.
struct ListSource {
    const SqlId &table;
    const SqlId &code;
    sql::Expr rows; // empty: every row
};

ListSource listSource(LookupKind kind)
{
    switch (kind) {
    case LookupKind::Clients:
        return {col::CLIENT, col::CLIENTID, {}};
    case LookupKind::Accounts:
        // Only detail accounts take postings.
        return {col::ACCOUNTS, col::ACCOUNT, sql::Expr(col::ROWTYPE) == QStringLiteral("A")};
    case LookupKind::Departments:
        return {col::DEPARTMENT, col::DEPARTMENTID, {}};
    case LookupKind::Projects:
        return {col::PROJECT, col::PROJECTID, {}};
    case LookupKind::Items:
        return {col::ITEMS, col::ITEMID, {}};
    case LookupKind::Taxes:
        break;
    }
    // Taxes breaks out of the switch to here, so the function returns a source on every path.
    return {col::TAX, col::TAXID, {}};
}

// Callers get the values by position, so the order of the columns matters. A column added here
// needs columnCount raised too, or readSelectRows leaves it out of the rows.
sql::Select lookupSelect(LookupKind kind)
{
    using sql::Select;
    const ListSource source = listSource(kind);
    switch (kind) {
    case LookupKind::Clients:
        return Select({col::CLIENTID, col::NAME}).from(source.table).orderBy({col::NAME});
    case LookupKind::Accounts:
        return Select({col::ACCOUNT, col::ACCOUNT, col::NAME, col::DC})
            .from(source.table)
            .where(source.rows)
            .orderBy({col::ACCOUNT});
    case LookupKind::Departments:
        return Select({col::DEPARTMENTID, col::DEPARTMENTID, col::NAME}).from(source.table).orderBy({col::DEPARTMENTID});
    case LookupKind::Projects:
        // Projects come in the table's own order.
        return Select({col::PROJECTID, col::PROJECTID, col::NAME}).from(source.table);
    case LookupKind::Items:
        return Select({col::ITEMID, col::ITEMID, col::NAME, col::CACCOUNT, col::SACCOUNT})
            .from(source.table)
            .orderBy({col::ITEMID});
    case LookupKind::Taxes:
        return Select({col::TAXID, col::TAXID, col::NAME, col::RATE, col::ACCOUNTIN, col::ACCOUNTOUT})
            .from(source.table)
            .orderBy({col::TAXID});
    }
    return Select(QList<sql::Expr>{});
}

// Must equal the number of columns lookupSelect lists for the same kind: Items selects five, so it
// is 5 here.
int columnCount(LookupKind kind)
{
    switch (kind) {
    case LookupKind::Clients:
        return 2;
    case LookupKind::Accounts:
        return 4;
    case LookupKind::Departments:
    case LookupKind::Projects:
        return 3;
    case LookupKind::Items:
        return 5;
    case LookupKind::Taxes:
        return 6;
    }
    return 0;
}

} // namespace

bool readSelectRows(const QSqlDatabase &db, const sql::Statement &select, int columns, QList<QVariantList> &rows, QString *error)
{
    rows.clear();
    sql::Query q(db);
    const bool ok = q.forEachRow(select, [&] {
        QVariantList row;
        row.reserve(columns);
        for (int i = 0; i < columns; ++i)
            row.append(q.value(i));
        rows.append(std::move(row));
    });
    if (ok)
        return true;
    // Rows read before the failure are already in the list; they go, so that a caller never takes
    // part of a list for the whole.
    rows.clear();
    if (error)
        *error = q.error();
    return false;
}

bool readLookupRows(const QSqlDatabase &db, LookupKind kind, QList<QVariantList> &rows, QString *error)
{
    return readSelectRows(db, lookupSelect(kind), columnCount(kind), rows, error);
}

std::optional<bool> isLookupCode(const QSqlDatabase &db, LookupKind kind, const QString &code, QString *error)
{
    const ListSource source = listSource(kind);
    sql::Query q(db);
    // For Accounts the condition is ACCOUNT equal to code and ROWTYPE equal to "A", so the code of
    // an account of another row type counts 0 and gives false.
    const sql::FirstRow n =
        q.scalar(sql::Select({sql::countAll()}).from(source.table).where(sql::Expr(source.code) == code && source.rows));
    if (n.failed()) {
        if (error)
            *error = q.error();
        return std::nullopt;
    }
    // A count of 0 is an answer, not an error: only a failed read gives nullopt.
    return n.value().toLongLong() > 0;
}
