#include "stock/stockreads.h"

#include "data/schema.h"
#include "data/sql.h"
#include "data/values.h"

namespace stockReads {

std::optional<QSet<QString>> goodsItems(const QSqlDatabase &db, QString *error)
{
    sql::Query q(db);
    QSet<QString> goods;
    if (q.exec(sql::Select({col::ITEMID}).from(col::ITEMS).where(col::ITEMTYPE == QStringLiteral("G")))) {
        while (q.next())
            goods.insert(q.value(0).toString());
    }
    if (!q.error().isEmpty()) {
        *error = q.error();
        return std::nullopt;
    }
    return goods;
}

std::optional<Opening> latestOpening(const QSqlDatabase &db, const QString &before, QString *error)
{
    sql::Query q(db);
    sql::Expr cond;
    if (!before.isEmpty())
        cond = col::DOCDATE < before;
    const sql::FirstRow date = q.scalar(sql::Select({sql::max(col::DOCDATE)}).from(col::ITEMINITLIST).where(cond));
    if (date.failed()) {
        *error = q.error();
        return std::nullopt;
    }
    Opening o;
    if (IsNullValue(date.value()))
        return o;
    o.date = date.value().toString();
    const sql::FirstRow id = q.scalar(sql::Select({sql::min(col::ID)}).from(col::ITEMINITLIST).where(col::DOCDATE == o.date));
    if (id.failed() || IsNullValue(id.value())) {
        *error = id.failed() ? q.error() : QStringLiteral("Algsaldo %1 puudub").arg(o.date);
        return std::nullopt;
    }
    o.id = id.value().toLongLong();
    return o;
}

} // namespace stockReads
