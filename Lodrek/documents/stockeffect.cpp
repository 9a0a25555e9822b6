#include "documents/stockeffect.h"

#include "data/schema.h"
#include "data/sql.h"
#include "data/values.h"
#include "documents/tradedocument.h"

StockMove rowStockMove(double sign, const QVariant &amount, const QVariant &unit)
{
    const double a = ValueToDouble(amount);
    return {sign * RoundTo(a, 4), sign * RoundCents(a * ValueToDouble(unit))};
}

bool applyStockMove(sql::Query &q, const QVariant &itemId, const StockMove &move)
{
    if (hasNoValue(itemId))
        return true;
    const QString code = itemId.toString();
    QString type;
    double amount = 0;
    double value = 0;
    if (!q.forEachRow(sql::Select({col::ITEMTYPE, col::AMOUNT, col::SUM}).from(col::ITEMS).where(col::ITEMID == code), [&] {
            type = q.value(0).toString();
            amount = ValueToDouble(q.value(1));
            value = ValueToDouble(q.value(2));
        }))
        return false;
    if (type != QLatin1String("G"))
        return true;
    return q.exec(sql::Update(col::ITEMS)
                      .set(col::AMOUNT, RoundTo(amount + move.quantity, 4))
                      .set(col::SUM, RoundTo(value + move.value, 2))
                      .where(col::ITEMID == code));
}

bool rowStockEffect(sql::Query &q, const QVariant &itemId, double sign, const QVariant &amount, const QVariant &unit)
{
    return applyStockMove(q, itemId, rowStockMove(sign, amount, unit));
}
