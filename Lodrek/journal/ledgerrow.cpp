/*
 * Loads one document's ledger rows with a single query, whose column order the numbered reads
 * below rely on.
 */
#include "journal/ledgerrow.h"

#include "data/schema.h"
#include "data/sql.h"
#include "journal/storehelpers.h"

bool readLedgerRows(const QSqlDatabase &db, const SqlId &table, qint64 docId, std::vector<LedgerRow> &rows, QString *error,
                    const SqlId *extraColumn, QVariantList *extras)
{
    rows.clear();
    QList<sql::Expr> columns{col::ID, col::ACCOUNT, col::DSUM, col::CSUM, col::DEPARTMENTID, col::PROJECTID, col::CLIENTID};
    if (extraColumn)
        columns << *extraColumn;
    sql::Query q(db);
    const bool read = q.forEachRow(sql::Select(columns).from(table).where(col::DOCID == docId).orderBy({col::ID}), [&] {
        LedgerRow r;
        r.id = q.value(0).toLongLong();
        r.state = RowLoaded;
        r.ACCOUNT = q.value(1);
        r.DSUM = q.value(2);
        r.CSUM = q.value(3);
        r.DEPARTMENTID = q.value(4);
        r.PROJECTID = q.value(5);
        r.CLIENTID = q.value(6);
        rows.push_back(std::move(r));
        // The extra column follows the seven fixed ones, 0 to 6, hence index 7. Values are
        // appended, so extras must start empty for its positions to match those in rows.
        if (extraColumn && extras)
            extras->push_back(q.value(7));
    });
    if (!read) {
        rows.clear(); // a part of the rows is as bad as none
        // Extras is emptied along with rows, so the two never differ in length after a failure.
        if (extras)
            extras->clear();
        return journal::failWith(error, q.error());
    }
    return true;
}
