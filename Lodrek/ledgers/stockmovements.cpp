#include "ledgers/stockmovements.h"

#include "data/schema.h"
#include "data/values.h"
#include "documents/stockeffect.h"
#include "documents/tradedocument.h"

#include <map>
#include <tuple>

bool StockMovement::incoming() const { return stockComesIn(docType); }

bool readStockMovements(sql::Query &q, const StockMovementFilter &filter, std::vector<StockMovement> &out)
{
    out.clear();
    const sql::Expr rowDept(col::DOCROW, col::DEPARTMENTID);
    const sql::Expr rowItem(col::DOCROW, col::ITEMID);
    const sql::Expr date = stockMovementDate();

    sql::Expr cond;
    if (!filter.department.isEmpty())
        cond = cond && (rowDept == QVariant(filter.department));
    if (!filter.item.isEmpty())
        cond = cond && (rowItem == QVariant(filter.item));
    if (!filter.after.isEmpty())
        cond = cond && (date > QVariant(filter.after));
    if (!filter.from.isEmpty())
        cond = cond && (date >= QVariant(filter.from));
    if (!filter.to.isEmpty())
        cond = cond && (date <= QVariant(filter.to));
    cond = cond && (sql::Expr(col::DOCROW, col::ROWTYPE) == QVariant(QStringLiteral("R"))) && sql::notNull(rowItem);

    // Grouped here, not in SQL: each row is valued on its own, as its save
    // valued it, and a product summed over rows would part from that.
    using Key = std::tuple<QString, bool, QString, QString>; // item, no department, department, type
    std::map<Key, StockMovement> groups;
    const bool read = q.forEachRow(
        sql::Select({rowItem, rowDept, sql::Expr(col::DOCHEADER, col::DOCTYPE), sql::Expr(col::DOCROW, col::AMOUNT),
                     sql::Expr(col::DOCROW, col::PRICE), sql::Expr(col::DOCROW, col::SUM), sql::Expr(col::DOCROW, col::COST)})
            .from(col::DOCROW)
            .innerJoin(col::DOCHEADER, sql::Expr(col::DOCROW, col::DOCID) == sql::Expr(col::DOCHEADER, col::ID))
            .where(cond),
        [&] {
            const QVariant department = q.value(1);
            const QString docType = q.value(2).toString();
            StockMovement &m = groups[{q.value(0).toString(), IsNullValue(department), department.toString(), docType}];
            if (m.item.isEmpty()) {
                m.item = q.value(0).toString();
                m.department = department;
                m.docType = docType;
            }
            const double amount = ValueToDouble(q.value(3));
            m.amount += amount;
            m.priceValue += amount * ValueToDouble(q.value(4));
            m.stock.add(rowStockMove(docType, q.value(3), q.value(5), q.value(6)));
        });
    if (!read)
        return false;
    out.reserve(groups.size());
    for (auto &[key, m] : groups)
        out.push_back(std::move(m));
    return true;
}

double stockUnitValue(double quantity, double value)
{
    if (RoundTo(quantity, 4) == 0)
        return 0;
    return RoundTo(value / quantity, 2);
}

QString stockCells(double quantity, double value)
{
    return QStringLiteral("[> %1]:: [> %2]:: [> %3]")
        .arg(AmountText(RoundTo(quantity, 4), 4), AmountText(stockUnitValue(quantity, value), 2),
             AmountText(RoundTo(value, 2), 2));
}
