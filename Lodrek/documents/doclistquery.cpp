#include "documents/doclistquery.h"

#include "data/lookuprows.h"
#include "data/schema.h"
#include "documents/tradedocument.h"

namespace docList {

namespace {

sql::Expr h(const SqlId &column) { return sql::Expr(col::DOCHEADER, column); }

sql::Select select(const QString &docType)
{
    QList<sql::Expr> cols{h(col::ID),      h(col::ENTRYNO), h(col::DOCNO), h(col::DOCDATE), sql::Expr(col::CLIENT, col::NAME),
                          h(col::ACCOUNT), h(col::TOTALSUM)};
    if (isInvoiceType(docType))
        cols << h(col::PAYSUM) << h(col::DUEDATE);
    cols << h(col::DEPARTMENTID) << h(col::PROJECTID);
    sql::Select s(cols);
    s.from(col::DOCHEADER).leftJoin(col::CLIENT, sql::Expr(col::CLIENT, col::CLIENTID) == h(col::CLIENTID));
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
    if (error)
        error->clear();
    if (!fetchRows(db, s, columns, rows, error) || rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

int columnCount(const QString &docType) { return isInvoiceType(docType) ? 11 : 9; }

sql::Expr condition(const QString &docType, const FilterSettings &filter)
{
    sql::Expr c = filterCondition(docType, filter);
    if (filter.paid == FilterSettings::Unpaid)
        c = c && sql::notNull(h(col::PAYSUM)) && h(col::PAYSUM) != QVariant(0);
    else if (filter.paid == FilterSettings::PaidOnly)
        c = c && (h(col::PAYSUM) == QVariant(0) || sql::isNull(h(col::PAYSUM)));
    return c;
}

sql::Expr filterCondition(const QString &docType, const FilterSettings &filter)
{
    sql::Expr c = h(col::DOCTYPE) == QVariant(docType);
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

bool load(const QSqlDatabase &db, const QString &docType, const FilterSettings &filter, QList<QVariantList> &rows, QString *error)
{
    sql::Select s = select(docType);
    s.where(condition(docType, filter)).orderBy({h(col::ID)});
    return fetchRows(db, s, columnCount(docType), rows, error);
}

std::optional<QVariantList> row(const QSqlDatabase &db, const QString &docType, qint64 id, QString *error)
{
    sql::Select s = select(docType);
    s.where(h(col::ID) == QVariant(id));
    return fetchRow(db, s, columnCount(docType), error);
}

} // namespace docList
