#include "stock/stockbalance.h"

#include "data/dberror.h"
#include "data/schema.h"
#include "data/sql.h"
#include "data/transaction.h"
#include "data/values.h"
#include "documents/stockeffect.h"
#include "documents/tradedocument.h"
#include "stock/stockreads.h"

#include <QSet>

namespace {

template <typename T>
std::optional<T> failed(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return std::nullopt;
}

// Every item row of the documents dated after `after` and up to `upTo` (an
// empty text: no bound) of a goods item, as it moved its item's stock.
bool readMovements(const QSqlDatabase &db, const QString &after, const QString &upTo, const QSet<QString> &goods,
                   const std::function<void(const QString &item, const QString &department, const StockMove &)> &add,
                   QString *error)
{
    const sql::Expr docDate(col::DOCHEADER, col::DOCDATE);
    sql::Expr cond =
        sql::Expr(col::DOCROW, col::ROWTYPE) == QStringLiteral("R") && sql::notNull(sql::Expr(col::DOCROW, col::ITEMID));
    if (!after.isEmpty())
        cond = cond && docDate > after;
    if (!upTo.isEmpty())
        cond = cond && docDate <= upTo;
    sql::Query q(db);
    const bool read =
        q.forEachRow(sql::Select({sql::Expr(col::DOCROW, col::ITEMID), sql::Expr(col::DOCROW, col::DEPARTMENTID),
                                  sql::Expr(col::DOCHEADER, col::DOCTYPE), sql::Expr(col::DOCROW, col::AMOUNT),
                                  sql::Expr(col::DOCROW, col::PRICE), sql::Expr(col::DOCROW, col::COST)})
                         .from(col::DOCROW)
                         .innerJoin(col::DOCHEADER, sql::Expr(col::DOCROW, col::DOCID) == sql::Expr(col::DOCHEADER, col::ID))
                         .where(cond),
                     [&] {
                         const QString item = q.value(0).toString();
                         if (!goods.contains(item))
                             return;
                         // Receipts at their price; sales and issues at their stock cost.
                         const bool in = !stockGoesOut(q.value(2).toString()) && isTradeDocType(q.value(2).toString());
                         const StockMove m =
                             in ? rowStockMove(1, q.value(3), q.value(4)) : rowStockMove(-1, q.value(3), q.value(5));
                         add(item, IsNullValue(q.value(1)) ? QString() : q.value(1).toString(), m);
                     });
    if (!read)
        *error = q.error();
    return read;
}

void addTo(StockFigures &f, double amount, double value)
{
    f.amount += amount;
    f.value += value;
}

} // namespace

std::optional<StockByItem> computeItemData(const QSqlDatabase &db, QString *error)
{
    QString why;
    const std::optional<QSet<QString>> goods = stockReads::goodsItems(db, &why);
    if (!goods)
        return failed<StockByItem>(error, why);
    const std::optional<stockReads::Opening> opening = stockReads::latestOpening(db, QString(), &why);
    if (!opening)
        return failed<StockByItem>(error, why);

    StockByItem stock;
    if (opening->id >= 0) {
        sql::Query q(db);
        if (!q.forEachRow(sql::Select({col::ITEMID, col::AMOUNT, col::SUM})
                              .from(col::ITEMINITDATA)
                              .where(col::DOCID == opening->id && sql::notNull(col::ITEMID)),
                          [&] {
                              const QString item = q.value(0).toString();
                              if (goods->contains(item))
                                  addTo(stock[item], ValueToDouble(q.value(1)), ValueToDouble(q.value(2)));
                          }))
            return failed<StockByItem>(error, q.error());
    }
    if (!readMovements(
            db, opening->date, QString(), *goods,
            [&](const QString &item, const QString &, const StockMove &m) { addTo(stock[item], m.quantity, m.value); }, &why))
        return failed<StockByItem>(error, why);
    return stock;
}

bool recalcItemData(const QSqlDatabase &db, QString *error, int *updated)
{
    int written = 0;
    const bool ok = runInTransaction(
        db,
        [&]() -> bool {
            // Read inside the transaction: the figures written are those of
            // the documents as they stand at this moment.
            QString why;
            const std::optional<StockByItem> stock = computeItemData(db, &why);
            if (!stock) {
                setLastDbError(why);
                return false;
            }
            sql::Query upd(db); // one statement shape: prepared once for all items
            for (const auto &[item, f] : *stock) {
                if (!upd.exec(sql::Update(col::ITEMS)
                                  .set(col::AMOUNT, RoundTo(f.amount, 4))
                                  .set(col::SUM, RoundTo(f.value, 2))
                                  .where(col::ITEMID == item)))
                    return false;
                ++written;
            }
            return true;
        },
        error);
    if (updated)
        *updated = ok ? written : 0;
    return ok;
}

std::optional<StockByDepartment> computeStockAt(const QDate &date, const QSqlDatabase &db, QString *error)
{
    const QString upTo = SqlDateText(date);
    if (!date.isValid())
        return failed<StockByDepartment>(error, QStringLiteral("Kuupäev peab olema täidetud"));
    QString why;
    const std::optional<QSet<QString>> goods = stockReads::goodsItems(db, &why);
    if (!goods)
        return failed<StockByDepartment>(error, why);
    const std::optional<stockReads::Opening> previous = stockReads::latestOpening(db, upTo, &why);
    if (!previous)
        return failed<StockByDepartment>(error, why);

    StockByDepartment stock;
    if (previous->id >= 0) {
        sql::Query q(db);
        if (!q.forEachRow(sql::Select({col::ITEMID, col::DEPARTMENTID, col::AMOUNT, col::SUM})
                              .from(col::ITEMINITDATA)
                              .where(col::DOCID == previous->id && sql::notNull(col::ITEMID)),
                          [&] {
                              const QString item = q.value(0).toString();
                              if (goods->contains(item))
                                  addTo(stock[{item, IsNullValue(q.value(1)) ? QString() : q.value(1).toString()}],
                                        ValueToDouble(q.value(2)), ValueToDouble(q.value(3)));
                          }))
            return failed<StockByDepartment>(error, q.error());
    }
    if (!readMovements(
            db, previous->date, upTo, *goods,
            [&](const QString &item, const QString &department, const StockMove &m) {
                addTo(stock[{item, department}], m.quantity, m.value);
            },
            &why))
        return failed<StockByDepartment>(error, why);
    return stock;
}

std::optional<qint64> createFromStock(const QDate &date, const QSqlDatabase &db, QString *error)
{
    qint64 id = -1;
    QString why;
    const bool ok = runInTransaction(
        db,
        [&]() -> bool {
            const std::optional<StockByDepartment> stock = computeStockAt(date, db, &why);
            if (!stock) {
                setLastDbError(why);
                return false;
            }
            if (stock->empty())
                return true; // no document without rows
            sql::Query q(db);
            if (!q.exec(sql::Insert(col::ITEMINITLIST).set(col::DOCDATE, SqlDateText(date))))
                return false;
            id = q.lastInsertId();
            if (id < 0) {
                setLastDbError(QStringLiteral("Dokumendi päist ei salvestatud"));
                return false;
            }
            // One statement shape (Null binds as a value here): prepared once.
            for (const auto &[key, f] : *stock) {
                if (!q.exec(sql::Insert(col::ITEMINITDATA)
                                .set(col::DOCID, id)
                                .set(col::ITEMID, key.first)
                                .set(col::DEPARTMENTID, key.second)
                                .set(col::AMOUNT, RoundTo(f.amount, 4))
                                .set(col::SUM, RoundTo(f.value, 2))))
                    return false;
            }
            return true;
        },
        error);
    if (!ok)
        return std::nullopt;
    return id;
}
