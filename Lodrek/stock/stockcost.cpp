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
#include "reports/openingbalance.h"
#include "stock/stockbalance.h"
#include "stock/stockreads.h"

#include <algorithm>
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

class CostRun {
public:
    CostRun(const QSqlDatabase &db, const QDate &from, const QDate &to)
        : m_db(db), m_from(from.isValid() ? SqlDateText(from) : QString()), m_to(SqlDateText(to))
    {}

    bool run(StockCostResult &result)
    {
        QString why;
        if (m_from.isEmpty() && !startAfterOpening(&why))
            return failWith(why);
        const std::optional<QSet<QString>> goods = stockReads::goodsItems(m_db, &why);
        if (!goods)
            return failWith(why);
        if (!readStock(*goods, &why))
            return failWith(why);
        if (m_rows.empty())
            return true;
        std::map<QString, double> costs;
        for (const auto &[item, f] : m_stock) {
            // No stock to take the rows from, or an average below nothing:
            // either would post a cost the goods never had.
            const double cost = f.amount < kNoQuantity ? -1 : f.value / f.amount;
            if (cost < 0)
                result.leftItems << item;
            else
                costs[item] = cost;
        }
        result.items = int(costs.size());
        return writeCosts(costs, result);
    }

private:
    // No start date: the period starts after the opening balance in force for
    // the end date, which is its opening stock; without one, at the beginning.
    bool startAfterOpening(QString *error)
    {
        OpeningDocument opening;
        if (!FindOpeningDocument(m_db, col::ITEMINITLIST, m_to, opening, error))
            return false;
        if (opening.found)
            m_from = SqlDateText(QDate::fromString(opening.date, Qt::ISODate).addDays(1));
        return true;
    }

    // The period's issue rows, and of each item costed the stock before the
    // period plus every receipt up to its end: the opening document in force
    // for the start, the receipts after it up to the end at the value they
    // brought in, the sales and issues after it before the start at the cost
    // they carry.
    bool readStock(const QSet<QString> &goods, QString *error)
    {
        OpeningDocument opening;
        if (!m_from.isEmpty() && !FindOpeningDocument(m_db, col::ITEMINITLIST, m_from, opening, error))
            return false;
        std::map<QString, StockFigures> before;
        if (opening.found
            && !stockReads::readOpening(
                m_db, opening.id, goods, [&](const QString &item, const QString &, const StockMove &m) { before[item].add(m); },
                error))
            return false;
        if (!stockReads::readMovements(
                m_db, opening.date, m_to, goods,
                [&](const stockReads::MovementRow &r) {
                    if (stockComesIn(r.docType))
                        before[r.item].add(rowStockMove(r.docType, r.amount, r.sum, r.cost));
                    else if (!stockGoesOut(r.docType))
                        return;
                    else if (m_from.isEmpty() || r.date >= m_from)
                        m_rows.push_back({r.id, r.docId, r.item, r.amount, r.cost});
                    else
                        before[r.item].add(rowStockMove(r.docType, r.amount, r.sum, r.cost));
                },
                error))
            return false;
        std::sort(m_rows.begin(), m_rows.end(),
                  [](const IssueRow &a, const IssueRow &b) { return std::tie(a.docId, a.id) < std::tie(b.docId, b.id); });
        for (const IssueRow &r : m_rows)
            m_stock[r.item] = before[r.item]; // the items to be costed
        return true;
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
            valueChange[r.item] += issueStockMove(r.amount, c->second).value - issueStockMove(r.amount, r.cost).value;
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

QString stockCostMessage(const StockCostResult &result)
{
    QString text = QStringLiteral("Laohinnad arvutatud");
    if (!result.leftItems.isEmpty())
        text += QStringLiteral("\n\nKeskmist laohinda ei saanud arvutada (laoseis puudub või hind on negatiivne), "
                               "nende artiklite read jäid muutmata: ")
            + result.leftItems.join(QStringLiteral(", "));
    return text;
}
