#include "documents/stockeffect.h"

#include "data/schema.h"
#include "data/values.h"
#include "documents/tradedocument.h"

sql::Expr stockMovementDate() { return sql::Expr(col::DOCHEADER, col::TRDATE); }

double issueValue(const QVariant &amount, const QVariant &unit)
{
    return RoundCents(ValueToDouble(amount) * ValueToDouble(unit));
}

StockMove issueStockMove(const QVariant &amount, const QVariant &unit)
{
    return {-RoundTo(ValueToDouble(amount), 4), -issueValue(amount, unit)};
}

StockMove rowStockMove(const QString &docType, const QVariant &amount, const QVariant &sum, const QVariant &cost)
{
    if (stockComesIn(docType))
        return {RoundTo(ValueToDouble(amount), 4), RoundCents(ValueToDouble(sum))};
    return issueStockMove(amount, cost);
}

bool applyStockMove(sql::Query &q, const QVariant &itemId, const StockMove &move)
{
    if (hasNoValue(itemId))
        return true;
    const QString code = itemId.toString();
    const sql::FirstRow item =
        q.firstRow(sql::Select({col::ITEMTYPE, col::AMOUNT, col::SUM}).from(col::ITEMS).where(col::ITEMID == code));
    if (item.failed())
        return false;
    if (!item.hasRow() || q.value(0).toString() != QLatin1String("G"))
        return true;
    const double amount = ValueToDouble(q.value(1));
    const double value = ValueToDouble(q.value(2));
    return q.exec(sql::Update(col::ITEMS)
                      .set(col::AMOUNT, RoundTo(amount + move.quantity, 4))
                      .set(col::SUM, RoundTo(value + move.value, 2))
                      .where(col::ITEMID == code));
}
