#include "reports/openingbalance.h"

#include "data/schema.h"
#include "data/sql.h"
#include "data/values.h"

bool FindOpeningDocument(const QSqlDatabase &db, const QDate &start, OpeningDocument &doc, QString *error)
{
    doc = OpeningDocument();
    sql::Query q(db);
    // One read: the latest date before the start, the lowest ID on it.
    const sql::FirstRow latest = q.firstRow(sql::Select({col::ID, col::DOCDATE})
                                                .from(col::ACCOUNTINITLIST)
                                                .where(sql::Expr(col::DOCDATE) < QVariant(SqlDateText(start)))
                                                .orderBy({sql::desc(col::DOCDATE), col::ID})
                                                .limit(1));
    if (latest.failed()) {
        if (error)
            *error = q.error();
        return false;
    }
    if (latest.hasRow()) {
        doc.found = true;
        doc.id = q.value(0).toLongLong();
        doc.date = q.value(1).toString();
    }
    return true;
}
