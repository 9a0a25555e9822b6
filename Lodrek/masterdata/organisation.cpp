/*
 * Reads and writes the company row through OrgRecord's column list, which drives the SELECT, the
 * UPDATE and the INSERT alike, so a column added there takes part in all three. Saving first
 * counts the row, then picks update or insert within the same transaction.
 */
#include "masterdata/organisation.h"

#include "data/schema.h"
#include "data/sql.h"
#include "data/transaction.h"

namespace organisation {

std::optional<OrgRecord> load(const QSqlDatabase &db, QString *error)
{
    QList<sql::Expr> select;
    for (const SqlId &c : OrgRecord::columns())
        select << sql::Expr(c);
    sql::Query q(db);
    const sql::FirstRow row = q.firstRow(sql::Select(select).from(col::ORGANISATION).where(col::ID == QVariant(kCompanyRowId)));
    if (row.failed() && error)
        *error = q.error();
    // A failed read and a missing row both end here; *error alone tells them apart.
    if (!row.hasRow())
        return std::nullopt;
    OrgRecord record;
    // Cell i belongs to columns()[i] because the SELECT was built in that order; Count must match
    // the length of that list.
    for (int i = 0; i < OrgRecord::Count; ++i)
        record.setValue(OrgRecord::columns()[size_t(i)], q.value(i));
    return record;
}

bool save(const QSqlDatabase &db, const OrgRecord &values, QString *error)
{
    QString failure;
    const bool ok = runInTransaction(
        db,
        [&] {
            sql::Query q(db);
            const sql::FirstRow exists =
                q.scalar(sql::Select({sql::countAll()}).from(col::ORGANISATION).where(col::ID == QVariant(kCompanyRowId)));
            // A failed count must stop here: an invalid value converts to 0, which would choose
            // the insert.
            if (exists.failed()) {
                failure = q.error();
                return false;
            }
            bool written = false;
            if (exists.value().toLongLong() > 0) {
                sql::Update up(col::ORGANISATION);
                for (const SqlId &c : OrgRecord::columns())
                    up.set(c, values.value(c));
                written = q.exec(up.where(col::ID == QVariant(kCompanyRowId)));
            } else {
                // The company row is row 1 whatever other rows the table holds.
                sql::Insert ins(col::ORGANISATION);
                ins.set(col::ID, QVariant(kCompanyRowId));
                for (const SqlId &c : OrgRecord::columns())
                    ins.set(c, values.value(c));
                written = q.exec(ins);
            }
            if (!written)
                failure = q.error();
            return written;
        },
        &failure);
    if (!ok && error)
        *error = failure;
    return ok;
}

} // namespace organisation
