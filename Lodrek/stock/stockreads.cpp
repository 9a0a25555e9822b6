/*
 * Reads goods codes, opening-balance rows and trade-document rows, passing the last two to a
 * callback one row at a time. The set from goodsItems is needed first, as both readers filter
 * their rows against it in memory. On a failed read the callback may already have received some
 * rows, so the caller must discard what it has summed.
 */
#include "stock/stockreads.h"

#include "data/schema.h"
#include "data/sql.h"
#include "data/values.h"
#include "documents/stockeffect.h"

namespace stockReads {

std::optional<QSet<QString>> goodsItems(const QSqlDatabase &db, QString *error)
{
    sql::Query q(db);
    QSet<QString> goods;
    if (!q.forEachRow(sql::Select({col::ITEMID}).from(col::ITEMS).where(col::ITEMTYPE == QStringLiteral("G")),
                      [&] { goods.insert(q.value(0).toString()); })) {
        *error = q.error();
        return std::nullopt;
    }
    return goods;
}

namespace {

// A null department becomes an empty text, so rows without one are summed under the same key.
QString departmentOf(const QVariant &v) { return IsNullValue(v) ? QString() : v.toString(); }

} // namespace

bool readOpening(const QSqlDatabase &db, qint64 id, const QSet<QString> &goods,
                 const std::function<void(const QString &item, const QString &department, const StockMove &)> &add,
                 QString *error)
{
    sql::Query q(db);
    const bool read =
        q.forEachRow(sql::Select({col::ITEMID, col::DEPARTMENTID, col::AMOUNT, col::SUM})
                         .from(col::ITEMINITDATA)
                         .where(col::DOCID == id && sql::notNull(col::ITEMID)),
                     [&] {
                         const QString item = q.value(0).toString();
                         if (goods.contains(item))
                             add(item, departmentOf(q.value(1)), StockMove{ValueToDouble(q.value(2)), ValueToDouble(q.value(3))});
                     });
    if (!read)
        *error = q.error();
    return read;
}

bool readMovements(const QSqlDatabase &db, const QString &after, const QString &upTo, const QSet<QString> &goods,
                   const std::function<void(const MovementRow &)> &add, QString *error)
{
    const sql::Expr item(col::DOCROW, col::ITEMID);
    sql::Expr cond = sql::Expr(col::DOCROW, col::ROWTYPE) == QStringLiteral("R") && sql::notNull(item);
    // Strictly after, because an opening document made by createFromStock already holds the
    // movements of its own day; upTo is inclusive.
    if (!after.isEmpty())
        cond = cond && stockMovementDate() > after;
    if (!upTo.isEmpty())
        cond = cond && stockMovementDate() <= upTo;
    sql::Query q(db);
    // One MovementRow is refilled for each goods row, so a callback must copy what it keeps beyond
    // its call.
    MovementRow r;
    const bool read = q.forEachRow(
        sql::Select({sql::Expr(col::DOCROW, col::ID), sql::Expr(col::DOCROW, col::DOCID), sql::Expr(col::DOCHEADER, col::DOCTYPE),
                     stockMovementDate(), item, sql::Expr(col::DOCROW, col::DEPARTMENTID), sql::Expr(col::DOCROW, col::AMOUNT),
                     sql::Expr(col::DOCROW, col::SUM), sql::Expr(col::DOCROW, col::COST)})
            .from(col::DOCROW)
            .innerJoin(col::DOCHEADER, sql::Expr(col::DOCROW, col::DOCID) == sql::Expr(col::DOCHEADER, col::ID))
            .where(cond),
        [&] {
            // The item is checked first, so rows of other items are dropped before the remaining
            // columns are converted.
            r.item = q.value(4).toString();
            if (!goods.contains(r.item))
                return;
            r.id = q.value(0).toLongLong();
            r.docId = q.value(1).toLongLong();
            r.docType = q.value(2).toString();
            r.date = q.value(3).toString();
            r.department = departmentOf(q.value(5));
            // The three figures go on as raw QVariants, nulls included; turning them into a stock
            // move is left to the callback.
            r.amount = q.value(6);
            r.sum = q.value(7);
            r.cost = q.value(8);
            add(r);
        });
    if (!read)
        *error = q.error();
    return read;
}

} // namespace stockReads
