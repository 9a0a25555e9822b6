#include "data/lookuprows.h"

#include "data/schema.h"
#include "data/sql.h"

namespace {

sql::Select lookupSelect(LookupKind kind)
{
    using sql::Select;
    switch (kind) {
    case LookupKind::Clients:
        return Select({col::CLIENTID, col::NAME}).from(col::CLIENT).orderBy({col::NAME});
    case LookupKind::Accounts:
        return Select({col::ACCOUNT, col::ACCOUNT, col::NAME, col::DC})
            .from(col::ACCOUNTS)
            .where(sql::Expr(col::ROWTYPE) == QStringLiteral("A"))
            .orderBy({col::ACCOUNT});
    case LookupKind::Departments:
        return Select({col::DEPARTMENTID, col::DEPARTMENTID, col::NAME}).from(col::DEPARTMENT).orderBy({col::DEPARTMENTID});
    case LookupKind::Projects:
        // Projects come in the table's own order.
        return Select({col::PROJECTID, col::PROJECTID, col::NAME}).from(col::PROJECT);
    case LookupKind::Items:
        return Select({col::ITEMID, col::ITEMID, col::NAME, col::CACCOUNT, col::SACCOUNT})
            .from(col::ITEMS)
            .orderBy({col::ITEMID});
    case LookupKind::Taxes:
        return Select({col::TAXID, col::TAXID, col::NAME, col::RATE, col::ACCOUNTIN, col::ACCOUNTOUT})
            .from(col::TAX)
            .orderBy({col::TAXID});
    }
    return Select(QList<sql::Expr>{});
}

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
    rows.clear();
    if (error)
        *error = q.error();
    return false;
}

bool readLookupRows(const QSqlDatabase &db, LookupKind kind, QList<QVariantList> &rows, QString *error)
{
    return readSelectRows(db, lookupSelect(kind), columnCount(kind), rows, error);
}
