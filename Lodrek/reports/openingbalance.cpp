/*
 * Finds the document with a single query, newest date first and then lowest ID, cut to one row.
 * The overload for a date only turns the day into stored text and searches the account list.
 */
#include "reports/openingbalance.h"

#include "data/schema.h"
#include "data/sql.h"
#include "data/values.h"

bool FindOpeningDocument(const QSqlDatabase &db, const SqlId &list, const QString &before, OpeningDocument &doc, QString *error)
{
    // Cleared before the read, so a reused doc shows found false and id -1 after a failure or an
    // empty result.
    doc = OpeningDocument();
    sql::Query q(db);
    // One read: the latest date before the bound, the lowest ID on it.
    const sql::Expr cond = before.isEmpty() ? sql::notNull(col::DOCDATE) : sql::Expr(col::DOCDATE) < QVariant(before);
    const sql::FirstRow first = q.firstRow(
        sql::Select({col::ID, col::DOCDATE}).from(list).where(cond).orderBy({sql::desc(col::DOCDATE), col::ID}).limit(1));
    if (first.failed()) {
        if (error)
            *error = q.error();
        return false;
    }
    if (first.hasRow()) {
        doc.found = true;
        doc.id = q.value(0).toLongLong();
        doc.date = q.value(1).toString();
    }
    return true;
}

bool FindOpeningDocument(const QSqlDatabase &db, const QDate &start, OpeningDocument &doc, QString *error)
{
    return FindOpeningDocument(db, col::ACCOUNTINITLIST, SqlDateText(start), doc, error);
}
