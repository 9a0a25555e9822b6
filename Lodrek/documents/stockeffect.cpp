/*
 * Turns a document row into a signed change of quantity and value, and adds that change to the
 * item's running stock. Incoming rows carry their own sum, outgoing ones quantity times cost with
 * both figures negative. The overloads taking QVariant convert and pass on to the numeric ones, so
 * the rounding is done in one place.
 */
#include "documents/stockeffect.h"

#include "data/schema.h"
#include "data/values.h"
#include "documents/tradedocument.h"

sql::Expr stockMovementDate() { return sql::Expr(col::DOCHEADER, col::TRDATE); }

double issueValue(double amount, double unit) { return RoundCents(amount * unit); }

double issueValue(const QVariant &amount, const QVariant &unit) { return issueValue(ValueToDouble(amount), ValueToDouble(unit)); }

StockMove issueStockMove(const QVariant &amount, const QVariant &unit)
{
    return rowStockMove(false, ValueToDouble(amount), 0, ValueToDouble(unit));
}

StockMove rowStockMove(bool comesIn, double amount, double sum, double cost)
{
    if (comesIn)
        return {RoundTo(amount, 4), RoundCents(sum)};
    // The value uses the quantity as given, not the one rounded to four decimals: 1.5 at 2.333 is
    // 3.4995, so the move is -1.5 and -3.50.
    return {-RoundTo(amount, 4), -issueValue(amount, cost)};
}

StockMove rowStockMove(const QString &docType, const QVariant &amount, const QVariant &sum, const QVariant &cost)
{
    return rowStockMove(stockComesIn(docType), ValueToDouble(amount), ValueToDouble(sum), ValueToDouble(cost));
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
    // Both figures are taken out of q before the same q runs the update.
    const double amount = ValueToDouble(q.value(1));
    const double value = ValueToDouble(q.value(2));
    return q.exec(sql::Update(col::ITEMS)
                      .set(col::AMOUNT, RoundTo(amount + move.quantity, 4))
                      .set(col::SUM, RoundTo(value + move.value, 2))
                      .where(col::ITEMID == code));
}
