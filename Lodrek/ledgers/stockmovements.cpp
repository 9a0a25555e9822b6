#include "ledgers/stockmovements.h"

#include "data/schema.h"
#include "data/values.h"
#include "documents/stockeffect.h"
#include "documents/tradedocument.h"

bool StockMovement::incoming() const { return stockComesIn(docType); }

sql::Select stockMovementSelect(const StockMovementFilter &filter)
{
    const sql::Expr rowDept(col::DOCROW, col::DEPARTMENTID);
    const sql::Expr rowItem(col::DOCROW, col::ITEMID);
    const sql::Expr date = stockMovementDate();
    const sql::Expr docType(col::DOCHEADER, col::DOCTYPE);
    const sql::Expr amount(col::DOCROW, col::AMOUNT);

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

    return sql::Select({rowItem, rowDept, sql::sum(amount), sql::sum(amount * sql::Expr(col::DOCROW, col::PRICE)),
                        sql::sum(amount * sql::Expr(col::DOCROW, col::COST)), docType,
                        sql::sum(sql::Expr(col::DOCROW, col::SUM))})
        .from(col::DOCROW)
        .innerJoin(col::DOCHEADER, sql::Expr(col::DOCROW, col::DOCID) == sql::Expr(col::DOCHEADER, col::ID))
        .where(cond)
        .groupBy({rowItem, rowDept, docType});
}

StockMovement stockMovementAt(const sql::Query &q)
{
    StockMovement m;
    m.item = q.value(0).toString();
    m.department = q.value(1);
    m.amount = ValueToDouble(q.value(2));
    m.priceValue = ValueToDouble(q.value(3));
    m.costValue = ValueToDouble(q.value(4));
    m.docType = q.value(5).toString();
    m.sum = ValueToDouble(q.value(6));
    return m;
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
