#include "stock/stockcost.h"

#include "data/dberror.h"
#include "data/entries.h"
#include "data/schema.h"
#include "data/sql.h"
#include "data/transaction.h"
#include "data/values.h"
#include "documents/docstore.h"
#include "documents/postings.h"
#include "documents/stockeffect.h"
#include "documents/storevalues.h"
#include "stock/stockbalance.h"
#include "stock/stockreads.h"

#include <cmath>
#include <map>
#include <vector>

namespace {

using store::failWith;

// Below this a quantity counts as none: no average cost can be had from it.
constexpr double kNoQuantity = 0.00005;

struct IssueRow {
    qint64 id;
    qint64 docId;
    QString item;
    QVariant amount;
    QVariant cost;
};

sql::Expr trDate() { return sql::Expr(col::DOCHEADER, col::TRDATE); }

sql::Expr ofTypes(const char *a, const char *b)
{
    const sql::Expr type(col::DOCHEADER, col::DOCTYPE);
    return type == QString::fromLatin1(a) || type == QString::fromLatin1(b);
}

sql::Select itemRowsOf(std::initializer_list<sql::Expr> columns, const sql::Expr &cond)
{
    sql::Select s(columns);
    s.from(col::DOCROW)
        .innerJoin(col::DOCHEADER, sql::Expr(col::DOCROW, col::DOCID) == sql::Expr(col::DOCHEADER, col::ID))
        .where(sql::notNull(sql::Expr(col::DOCROW, col::ITEMID)) && cond);
    return s;
}

class CostRun {
public:
    CostRun(const QSqlDatabase &db, const QDate &from, const QDate &to)
        : m_db(db), m_from(from.isValid() ? SqlDateText(from) : QString()), m_to(SqlDateText(to))
    {}

    bool run(StockCostResult &result)
    {
        QString why;
        const std::optional<QSet<QString>> goods = stockReads::goodsItems(m_db, &why);
        if (!goods)
            return failWith(why);
        if (!readPeriodRows(*goods))
            return false;
        if (m_rows.empty())
            return true;
        if (!readStartingStock())
            return false;
        std::map<QString, double> costs;
        for (const auto &[item, f] : m_stock) {
            if (std::fabs(f.amount) < kNoQuantity)
                continue; // no average to be had: the rows keep their cost
            costs[item] = RoundCents(f.value / f.amount);
        }
        result.items = int(costs.size());
        return writeCosts(costs, result);
    }

private:
    // The goods rows of the sales invoices and stock issues of the period.
    bool readPeriodRows(const QSet<QString> &goods)
    {
        sql::Expr cond = ofTypes("A", "C") && trDate() <= m_to;
        if (!m_from.isEmpty())
            cond = cond && trDate() >= m_from;
        sql::Query q(m_db);
        return q.forEachRow(
            itemRowsOf({sql::Expr(col::DOCROW, col::ID), sql::Expr(col::DOCROW, col::DOCID), sql::Expr(col::DOCROW, col::ITEMID),
                        sql::Expr(col::DOCROW, col::AMOUNT), sql::Expr(col::DOCROW, col::COST)},
                       cond)
                .orderBy({sql::Expr(col::DOCROW, col::DOCID), sql::Expr(col::DOCROW, col::ID)}),
            [&] {
                const QString item = q.value(2).toString();
                if (!goods.contains(item))
                    return;
                m_rows.push_back({q.value(0).toLongLong(), q.value(1).toLongLong(), item, q.value(3), q.value(4)});
                m_stock[item]; // the items to be costed
            });
    }

    // Reads into f one grouped sum per item of those to be costed.
    bool addGrouped(const sql::Statement &st, double sign)
    {
        sql::Query q(m_db);
        return q.forEachRow(st, [&] {
            const auto it = m_stock.find(q.value(0).toString());
            if (it == m_stock.end())
                return;
            it->second.amount += sign * ValueToDouble(q.value(1));
            it->second.value += sign * ValueToDouble(q.value(2));
        });
    }

    bool readStartingStock()
    {
        // No start date: no opening document and no issues before the start.
        stockReads::Opening opening;
        if (!m_from.isEmpty()) {
            QString why;
            const std::optional<stockReads::Opening> o = stockReads::latestOpening(m_db, m_from, &why);
            if (!o)
                return failWith(why);
            opening = *o;
        }
        if (opening.id >= 0
            && !addGrouped(sql::Select({col::ITEMID, sql::sum(col::AMOUNT), sql::sum(col::SUM)})
                               .from(col::ITEMINITDATA)
                               .where(col::DOCID == opening.id)
                               .groupBy({col::ITEMID}),
                           1))
            return false;

        sql::Expr afterOpening;
        if (!opening.date.isEmpty())
            afterOpening = trDate() > opening.date;
        const sql::Expr item(col::DOCROW, col::ITEMID);
        if (!addGrouped(
                itemRowsOf({item, sql::sum(sql::Expr(col::DOCROW, col::AMOUNT)), sql::sum(sql::Expr(col::DOCROW, col::SUM))},
                           afterOpening && trDate() <= m_to && ofTypes("B", "D"))
                    .groupBy({item}),
                1))
            return false;
        if (m_from.isEmpty())
            return true;

        // Earlier issues at the cost they carry, each row at the cents its
        // save took out of stock.
        sql::Query q(m_db);
        return q.forEachRow(itemRowsOf({item, sql::Expr(col::DOCROW, col::AMOUNT), sql::Expr(col::DOCROW, col::COST)},
                                       afterOpening && trDate() < m_from && ofTypes("A", "C")),
                            [&] {
                                const auto it = m_stock.find(q.value(0).toString());
                                if (it == m_stock.end())
                                    return;
                                const StockMove m = rowStockMove(-1, q.value(1), q.value(2));
                                it->second.amount += m.quantity;
                                it->second.value += m.value;
                            });
    }

    bool writeCosts(const std::map<QString, double> &costs, StockCostResult &result)
    {
        sql::Query upd(m_db); // one statement shape: prepared once for all rows
        std::map<QString, double> valueChange;
        std::vector<qint64> documents;
        for (const IssueRow &r : m_rows) {
            const auto c = costs.find(r.item);
            if (c == costs.end())
                continue;
            if (!upd.exec(sql::Update(col::DOCROW).set(col::COST, c->second).where(col::ID == r.id)))
                return false;
            if (upd.rowsAffected() != 1)
                return failWith(QStringLiteral("Dokumendi rida %1 puudub").arg(r.id));
            // The save's move of a changed row: the old figures taken back,
            // the new ones taken out.
            valueChange[r.item] += rowStockMove(1, r.amount, r.cost).value + rowStockMove(-1, r.amount, c->second).value;
            if (documents.empty() || documents.back() != r.docId)
                documents.push_back(r.docId);
            ++result.rows;
        }

        DocumentStore store(m_db);
        for (const qint64 id : documents) {
            QString why;
            // Read back with the costs just written, posted as its save posts.
            const std::optional<TradeDocument> doc = store.load(id, &why);
            if (!doc)
                return failWith(why);
            Entries entries(m_db);
            if (!entries.Load(id))
                return failWith(entries.error());
            BuildPostings(*doc, entries);
            if (!entries.Save())
                return failWith(entries.error());
        }
        result.documents = int(documents.size());

        sql::Query q(m_db);
        for (const auto &[item, change] : valueChange) {
            if (RoundCents(change) == 0)
                continue;
            if (!applyStockMove(q, item, StockMove{0, change}))
                return false;
        }
        return true;
    }

    QSqlDatabase m_db;
    QString m_from; // empty: no lower bound
    QString m_to;
    std::vector<IssueRow> m_rows;
    std::map<QString, StockFigures> m_stock; // q and v of each item to be costed
};

} // namespace

bool recalcStockCost(const QDate &from, const QDate &to, const QSqlDatabase &db, QString *error, StockCostResult *result)
{
    StockCostResult res;
    if (!to.isValid()) {
        if (error)
            *error = QStringLiteral("Lõppkuupäev peab olema määratud!");
        return false;
    }
    const bool ok = runInTransaction(
        db,
        [&]() -> bool {
            CostRun run(db, from, to);
            return run.run(res);
        },
        error);
    if (result)
        *result = ok ? res : StockCostResult{};
    return ok;
}
