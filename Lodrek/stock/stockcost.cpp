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
    QString date; // stored date text of its movement
    QString item;
    QString department; // "" for none
    QVariant amount;
    QVariant cost;
};

// The cents a row's stock value moves by when its cost becomes `cost`, as
// its save moves it: the old figures taken back, the new ones taken out.
qint64 valueChangeCents(const IssueRow &r, double cost)
{
    return qRound64((issueStockMove(r.amount, cost).value - issueStockMove(r.amount, r.cost).value) * 100);
}

class CostRun {
public:
    CostRun(const QSqlDatabase &db, const QDate &from, const QDate &to)
        : m_db(db), m_from(from.isValid() ? SqlDateText(from) : QString()), m_to(SqlDateText(to))
    {}

    // Reads the period's rows and the stock before it and works out each
    // item's cost; writes nothing.
    bool plan(StockCostResult &result)
    {
        QString why;
        if (m_from.isEmpty() && !startAfterOpening(&why))
            return failWith(why);
        const std::optional<QSet<QString>> goods = stockReads::goodsItems(m_db, &why);
        if (!goods)
            return failWith(why);
        if (!readStock(*goods, &why))
            return failWith(why);
        for (const auto &[item, f] : m_stock) {
            // No stock to take the rows from, or an average below nothing:
            // either would post a cost the goods never had.
            const double cost = f.amount < kNoQuantity ? -1 : f.value / f.amount;
            if (cost < 0)
                result.leftItems << item;
            else
                m_costs[item] = cost;
        }
        result.items = int(m_costs.size());
        return true;
    }

    bool write(StockCostResult &result) { return m_rows.empty() || writeCosts(result); }

    // The stock opening documents dated in the period, by date, whose stated
    // value of an item and department the planned costs move: the re-costed
    // rows dated up to the document's date, within the period, taken
    // together change it by a cent or more.
    bool openingsMoved(std::vector<StockOpeningRef> &out)
    {
        struct Change {
            QString date;
            std::pair<QString, QString> key; // item, department
            qint64 cents;
        };
        std::vector<Change> changes;
        for (const IssueRow &r : m_rows) {
            const auto c = m_costs.find(r.item);
            if (c == m_costs.end())
                continue;
            const qint64 cents = valueChangeCents(r, c->second);
            if (cents != 0)
                changes.push_back({r.date, {r.item, r.department}, cents});
        }
        std::stable_sort(changes.begin(), changes.end(), [](const Change &a, const Change &b) { return a.date < b.date; });

        sql::Expr cond = col::DOCDATE <= m_to;
        if (!m_from.isEmpty())
            cond = cond && col::DOCDATE >= m_from;
        std::vector<std::pair<qint64, QString>> documents;
        sql::Query q(m_db);
        if (!q.forEachRow(
                sql::Select({col::ID, col::DOCDATE}).from(col::ITEMINITLIST).where(cond).orderBy({col::DOCDATE, col::ID}),
                [&] { documents.emplace_back(q.value(0).toLongLong(), q.value(1).toString().trimmed()); }))
            return false;

        std::map<std::pair<QString, QString>, qint64> moved;
        int keysMoved = 0; // keys whose changes so far do not cancel out
        size_t next = 0;
        for (const auto &[id, date] : documents) {
            for (; next < changes.size() && changes[next].date <= date; ++next) {
                qint64 &sum = moved[changes[next].key];
                const bool was = sum != 0;
                sum += changes[next].cents;
                keysMoved += int(sum != 0) - int(was);
            }
            if (keysMoved > 0)
                out.push_back({id, QDate::fromString(date, Qt::ISODate)});
        }
        return true;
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
                        m_rows.push_back({r.id, r.docId, r.date, r.item, r.department, r.amount, r.cost});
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

    bool writeCosts(StockCostResult &result)
    {
        sql::Query upd(m_db);                  // one statement shape: prepared once for all rows
        std::map<QString, qint64> valueChange; // in cents
        std::vector<qint64> documents;
        for (const IssueRow &r : m_rows) {
            const auto c = m_costs.find(r.item);
            if (c == m_costs.end())
                continue;
            if (!upd.exec(sql::Update(col::DOCROW).set(col::COST, c->second).where(col::ID == r.id)))
                return false;
            if (upd.rowsAffected() != 1)
                return failWith(QStringLiteral("Dokumendi rida %1 puudub").arg(r.id));
            valueChange[r.item] += valueChangeCents(r, c->second);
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
        for (const auto &[item, cents] : valueChange) {
            if (cents == 0)
                continue;
            if (!applyStockMove(q, item, StockMove{0, double(cents) / 100}))
                return false;
        }
        return true;
    }

    QSqlDatabase m_db;
    QString m_from; // empty: no lower bound
    QString m_to;
    std::vector<IssueRow> m_rows;
    std::map<QString, StockFigures> m_stock; // q and v of each item to be costed
    std::map<QString, double> m_costs;       // the new cost of each item costed
};

bool endGiven(const QDate &to, QString *error)
{
    if (to.isValid())
        return true;
    if (error)
        *error = QStringLiteral("Lõppkuupäev peab olema määratud!");
    return false;
}

} // namespace

bool recalcStockCost(const QDate &from, const QDate &to, const QSqlDatabase &db, QString *error, StockCostResult *result)
{
    StockCostResult res;
    if (!endGiven(to, error))
        return false;
    const bool ok = runInTransaction(
        db,
        [&]() -> bool {
            CostRun run(db, from, to);
            return run.plan(res) && run.write(res);
        },
        error);
    if (result)
        *result = ok ? res : StockCostResult{};
    return ok;
}

std::optional<std::vector<StockOpeningRef>> openingsLeftStale(const QDate &from, const QDate &to, const QSqlDatabase &db,
                                                              QString *error)
{
    if (!endGiven(to, error))
        return std::nullopt;
    std::vector<StockOpeningRef> stale;
    // Read in one transaction, as the run reads; nothing is written.
    const bool ok = runInTransaction(
        db,
        [&]() -> bool {
            CostRun run(db, from, to);
            StockCostResult unused;
            return run.plan(unused) && run.openingsMoved(stale);
        },
        error);
    if (!ok)
        return std::nullopt;
    return stale;
}

QString staleOpeningsNotice(const std::vector<StockOpeningRef> &documents)
{
    QString text = QStringLiteral("Laohindade arvutus muudab müügiarvete ja väljastuste laohindu enne nende artiklite "
                                  "algsaldode kuupäeva, kuid algsaldode väärtused jäävad endiseks ega vasta enam laokontole:");
    for (const StockOpeningRef &d : documents)
        text += u'\n' + d.date.toString(QStringLiteral("dd.MM.yyyy")); // as their list shows them
    return text + u'\n' + QStringLiteral("Kas jätkame?");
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
