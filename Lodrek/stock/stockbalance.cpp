/*
 * Sums opening-balance rows and later stock movements into quantity and value per item, or per
 * item and department, and stores the totals. The computations share one pass that reads the goods
 * codes, the opening document and then the movements, handing each move to a callback that picks
 * the key to sum under. recalcItemData writes the per-item totals into ITEMS, createFromStock the
 * per-department ones as a new opening document. Both compute and write inside one transaction.
 */
#include "stock/stockbalance.h"

#include "data/dberror.h"
#include "data/schema.h"
#include "data/sql.h"
#include "data/transaction.h"
#include "data/values.h"
#include "documents/stockeffect.h"
#include "reports/openingbalance.h"
#include "stock/stockreads.h"

#include <QSet>

namespace {

// T cannot be deduced from the arguments, so the caller names the map type it returns.
template <typename T>
std::optional<T> failed(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return std::nullopt;
}

using AddFigures = std::function<void(const QString &item, const QString &department, const StockMove &)>;

// The stock from the opening document in force before `before` (empty: the
// latest of all) and the movements after it up to `upTo` (empty: no end).
bool computeStock(const QSqlDatabase &db, const QString &before, const QString &upTo, const AddFigures &add, QString *error)
{
    // The stockReads functions write to *error without a null check, so callers pass a local
    // string here, not their own optional pointer.
    const std::optional<QSet<QString>> goods = stockReads::goodsItems(db, error);
    if (!goods)
        return false;
    OpeningDocument opening;
    if (!FindOpeningDocument(db, col::ITEMINITLIST, before, opening, error))
        return false;
    if (opening.found && !stockReads::readOpening(db, opening.id, *goods, add, error))
        return false;
    // The opening's date is an exclusive lower bound: with an opening on day 10 and upTo on day
    // 15, the movements of days 11 to 15 are added to its rows.
    return stockReads::readMovements(
        db, opening.date, upTo, *goods,
        [&](const stockReads::MovementRow &r) { add(r.item, r.department, rowStockMove(r.docType, r.amount, r.sum, r.cost)); },
        error);
}

} // namespace

void StockFigures::add(const StockMove &m)
{
    // An opening of 10 worth 50.00 and an issue of -4 worth -20.00 leave 6 worth 30.00.
    amount += m.quantity;
    value += m.value;
}

std::optional<StockByItem> computeItemData(const QSqlDatabase &db, QString *error)
{
    StockByItem stock;
    QString why;
    if (!computeStock(
            db, QString(), QString(), [&](const QString &item, const QString &, const StockMove &m) { stock[item].add(m); },
            &why))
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
                // The lambda can return only a bool, so the reason is passed on as the last
                // database error.
                setLastDbError(why);
                return false;
            }
            sql::Query upd(db); // one statement shape: prepared once for all items
            for (const auto &[item, f] : *stock) {
                // Rounded once, after summing, so rounding errors do not build up from move to
                // move.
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
    // Items counted before a failure are not reported: the count is then 0.
    if (updated)
        *updated = ok ? written : 0;
    return ok;
}

std::optional<StockByDepartment> computeStockAt(const QDate &date, const QSqlDatabase &db, QString *error)
{
    // An empty bound means no limit in computeStock, so a real date is required.
    if (!date.isValid())
        return failed<StockByDepartment>(error, QStringLiteral("Kuupäev peab olema täidetud"));
    const QString upTo = SqlDateText(date);
    StockByDepartment stock;
    QString why;
    // The same text is both bounds: an opening dated on that very day is passed over, while the
    // day's movements count.
    if (!computeStock(
            db, upTo, upTo,
            [&](const QString &item, const QString &department, const StockMove &m) {
                stock[{item, department}].add(m);
            },
            &why))
        return failed<StockByDepartment>(error, why);
    return stock;
}

std::optional<qint64> createFromStock(const QDate &date, const QSqlDatabase &db, QString *error)
{
    // Stays -1 when there is no stock, and is then returned as a success.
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
            // Read before q is reused for the rows, which all need it as their DOCID.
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
