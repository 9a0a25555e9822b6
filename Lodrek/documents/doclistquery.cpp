/*
 * Puts together and runs the SELECTs behind the document lists. The type and the filter become a
 * condition, a column list becomes the selected values over DOCHEADER and CLIENT, and fetchRows
 * reads them, so a row's values stand at the positions of its columns. load, loadSlice and row
 * register the cent functions on the connection before they query; loadRows and loadRow do not, so
 * a caller that passes them an Unpaid column has to do it first.
 */
#include "documents/doclistquery.h"

#include "data/centsums.h"
#include "data/lookuprows.h"
#include "data/schema.h"
#include "documents/settlement.h"

#include <algorithm>

namespace docList {

namespace {

// Columns are qualified with DOCHEADER because CLIENT, joined in, has a CLIENTID of its own.
sql::Expr h(const SqlId &column) { return sql::Expr(col::DOCHEADER, column); }

// The columns' values in their order, from DOCHEADER left-joined with CLIENT.
// What is left to pay is the rule's, as money: the stored remainder of books
// from elsewhere may hold another. Through DOCHEADER's ID alone when
// unindexed (a slice of IDs: no other index may make its read grow).
sql::Select select(const QList<Column> &columns, bool unindexed = false)
{
    QList<sql::Expr> values;
    // Dividing by the real number 100.0 keeps the cents: 12345 gives 123.45, where whole-number
    // division could give 123.
    for (const Column &c : columns)
        values << (c.display == Display::Unpaid ? unpaidCentsInStatement(h(col::TOTALSUM), h(col::ID)) / QVariant(100.0)
                                                : sql::Expr(c.table, c.id));
    sql::Select s(values);
    if (unindexed)
        s.fromUnindexed(col::DOCHEADER);
    else
        s.from(col::DOCHEADER);
    // A left join keeps a document whose client is not found; its NAME is then null.
    s.leftJoin(col::CLIENT, sql::Expr(col::CLIENT, col::CLIENTID) == h(col::CLIENTID));
    return s;
}

} // namespace

bool fetchRows(const QSqlDatabase &db, const sql::Select &s, int columns, QList<QVariantList> &out, QString *error)
{
    return readSelectRows(db, s, columns, out, error);
}

std::optional<QVariantList> fetchRow(const QSqlDatabase &db, const sql::Select &s, int columns, QString *error)
{
    QList<QVariantList> rows;
    // Cleared first, so that an old message is not taken for a failure when there is simply no
    // row.
    if (error)
        error->clear();
    if (!fetchRows(db, s, columns, rows, error) || rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

sql::Expr condition(const QString &docType, const FilterSettings &filter)
{
    sql::Expr c = filterCondition(docType, filter);
    // Paid or not by the one rule of settlement, as the payment window and
    // the ledgers tell it.
    if (filter.paid == FilterSettings::Unpaid)
        c = c && !settledInvoice(h(col::TOTALSUM), h(col::ID));
    else if (filter.paid == FilterSettings::PaidOnly)
        c = c && settledInvoice(h(col::TOTALSUM), h(col::ID));
    return c;
}

sql::Expr filterCondition(const QString &docType, const FilterSettings &filter)
{
    sql::Expr c = h(col::DOCTYPE) == QVariant(docType);
    // Both ends of the period count: a document dated exactly dateFrom or dateTo passes.
    if (!filter.dateFrom.isEmpty())
        c = c && h(col::DOCDATE) >= QVariant(filter.dateFrom);
    if (!filter.dateTo.isEmpty())
        c = c && h(col::DOCDATE) <= QVariant(filter.dateTo);
    if (!filter.client.isEmpty())
        c = c && h(col::CLIENTID) == QVariant(filter.client);
    if (!filter.account.isEmpty())
        c = c && h(col::ACCOUNT) == QVariant(filter.account);
    if (!filter.department.isEmpty())
        c = c && h(col::DEPARTMENTID) == QVariant(filter.department);
    if (!filter.project.isEmpty())
        c = c && h(col::PROJECTID) == QVariant(filter.project);
    return c;
}

bool loadRows(const QSqlDatabase &db, const QList<Column> &columns, const sql::Expr &cond, QList<QVariantList> &rows,
              QString *error)
{
    sql::Select s = select(columns);
    s.where(cond).orderBy({h(col::ID)});
    return fetchRows(db, s, int(columns.size()), rows, error);
}

std::optional<QVariantList> loadRow(const QSqlDatabase &db, const QList<Column> &columns, qint64 id, QString *error)
{
    sql::Select s = select(columns);
    s.where(h(col::ID) == QVariant(id));
    return fetchRow(db, s, int(columns.size()), error);
}

bool load(const QSqlDatabase &db, const QString &docType, const FilterSettings &filter, QList<QVariantList> &rows, QString *error)
{
    // What is left to pay, and the paid filter, ask in whole cents.
    if (!sql::registerCentFunctions(db, error))
        return false;
    return loadRows(db, tradeColumns(docType), condition(docType, filter), rows, error);
}

bool loadSlice(const QSqlDatabase &db, const QString &docType, const FilterSettings &filter, qsizetype documents, Slice &slice,
               QList<QVariantList> &rows, QString *error)
{
    rows.clear();
    if (!sql::registerCentFunctions(db, error))
        return false;
    // The slice's last document, a walk of the type's index alone.
    sql::Expr ids = h(col::ID) > QVariant(slice.after);
    QList<QVariantList> end;
    // The filter is left out of this search, so a slice counts documents of the type whether or
    // not they pass. With 100 documents a slice and IDs 1 to 250, offset 99 finds ID 100, then
    // 200, then nothing, which makes the third slice the last. A count below 1 is taken as 1,
    // which keeps the offset from going negative.
    if (!fetchRows(db,
                   sql::Select({h(col::ID)})
                       .from(col::DOCHEADER)
                       .where(h(col::DOCTYPE) == QVariant(docType) && ids)
                       .orderBy({h(col::ID)})
                       .limit(1)
                       .offset(int(std::max<qsizetype>(documents, 1) - 1)),
                   1, end, error))
        return false;
    if (!end.isEmpty())
        ids = ids && h(col::ID) <= end.first().first();
    const QList<Column> columns = tradeColumns(docType);
    sql::Select s = select(columns, true);
    s.where(condition(docType, filter) && ids).orderBy({h(col::ID)});
    if (!fetchRows(db, s, int(columns.size()), rows, error))
        return false;
    // The slice moves on only after its rows were read, so a failed call can be repeated from the
    // same place. Rows may be empty before the last slice, so a reading loop must go by last. On
    // the last slice after stays put, and a further call would read the same rows again.
    slice.last = end.isEmpty();
    if (!slice.last)
        slice.after = end.first().first().toLongLong();
    return true;
}

std::optional<QVariantList> row(const QSqlDatabase &db, const QString &docType, qint64 id, QString *error)
{
    if (!sql::registerCentFunctions(db, error))
        return std::nullopt;
    return loadRow(db, tradeColumns(docType), id, error);
}

} // namespace docList
