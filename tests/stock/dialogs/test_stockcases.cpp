// The stock costing as a bookkeeper meets it on the small-company template:
// each case a figure the stock value and the ledger must agree on.

#include "stockfixture.h"

#include "stock/stockbalance.h"
#include "stock/stockcost.h"

namespace {

QDate day(int y, int m, int d) { return QDate(y, m, d); }

class StockCases : public StockCompanyTest {
protected:
    // The unit cost a document's row of the item carries.
    double costOf(const TradeDocument &d, const char *item = "KAUP") const
    {
        return value(QStringLiteral("select COST from DOCROW where DOCID = %1 and ITEMID = '%2'")
                         .arg(d.id)
                         .arg(QString::fromLatin1(item)))
            .toDouble();
    }
    // What the document posted to the cost of goods (5000), in cents.
    QString costOfGoods(const TradeDocument &d) const
    {
        return AmountText(value(QStringLiteral("select sum(DSUM) from ENTRIES where DOCID = %1 and ACCOUNT = '5000'").arg(d.id)));
    }
    StockCostResult cost(const QDate &from, const QDate &to)
    {
        StockCostResult r;
        QString error;
        EXPECT_TRUE(recalcStockCost(from, to, companyDb(), &error, &r)) << error.toStdString();
        return r;
    }
};

TEST_F(StockCases, AnEmptyStartCostsFromTheOpeningBalanceInForce)
{
    // 100 opened at 5,00 on 31.12, 10 bought at 20,00 and 50 sold in January
    // at a typed cost of 20,00: the stock opened the period.
    opening(day(2024, 12, 31), {{"KAUP", "", 100.0, 500.0}});
    ASSERT_TRUE(recalcItemData(companyDb()));
    saved("B", day(2025, 1, 5), {{"KAUP", 10, 20.0, {}}});
    const TradeDocument sale = saved("A", day(2025, 1, 20), {{"KAUP", 50, 30.0, 20.0}});
    ASSERT_EQ(stock(QStringLiteral("KAUP")), QStringLiteral("60,0000 / -300,00"));

    const StockCostResult r = cost(QDate(), day(2025, 1, 31));
    EXPECT_EQ(r.rows, 1);
    // 700 / 110 = 6,3636...: 318,18 of cost, 60 left worth 381,82.
    EXPECT_DOUBLE_EQ(costOf(sale), 700.0 / 110.0);
    EXPECT_EQ(costOfGoods(sale), QStringLiteral("318,18"));
    EXPECT_EQ(stock(QStringLiteral("KAUP")), QStringLiteral("60,0000 / 381,82"));

    // Without any opening balance: from the beginning, every receipt counts.
    ASSERT_TRUE(company->execAll({QStringLiteral("delete from ITEMINITDATA"), QStringLiteral("delete from ITEMINITLIST")}));
    cost(QDate(), day(2025, 1, 31));
    EXPECT_DOUBLE_EQ(costOf(sale), 20.0);
}

TEST_F(StockCases, AReceiptBookedInTheNextMonthCountsOnceOnItsEntryDate)
{
    // Dated 31.01, booked 01.02: not in the opening balance of 31.01, a
    // February receipt.
    opening(day(2024, 12, 31), {{"KAUP", "", 10.0, 100.0}});
    saved("B", day(2025, 1, 31), {{"KAUP", 10, 20.0, {}}}, QStringLiteral("O-1"), day(2025, 2, 1));
    QString error;
    const std::optional<qint64> jan = createFromStock(day(2025, 1, 31), companyDb(), &error);
    ASSERT_TRUE(jan && *jan > 0) << error.toStdString();
    EXPECT_EQ(value(QStringLiteral("select AMOUNT || ' / ' || SUM from ITEMINITDATA where DOCID = %1").arg(*jan)).toString(),
              QStringLiteral("10.0 / 100.0"));

    const TradeDocument sale = saved("A", day(2025, 2, 10), {{"KAUP", 1, 30.0, 1.0}});
    cost(day(2025, 2, 1), day(2025, 2, 28));
    // (100 + 200) / 20, not (300 + 200) / 30 = 16,67.
    EXPECT_DOUBLE_EQ(costOf(sale), 15.0);

    // The recomputation counts it once, as the save did.
    ASSERT_TRUE(recalcItemData(companyDb(), &error)) << error.toStdString();
    EXPECT_EQ(stock(QStringLiteral("KAUP")), QStringLiteral("19,0000 / 285,00"));
}

TEST_F(StockCases, ADiscountedReceiptEntersStockAtWhatTheStockAccountGot)
{
    // 10 at 10,00 less 10 %: 90,00 on the stock account and into stock.
    const TradeDocument bought = saved("B", day(2025, 1, 5), {{"KAUP", 10, 10.0, {}, "", 10.0}});
    EXPECT_EQ(value(QStringLiteral("select DSUM from ENTRIES where DOCID = %1 and ACCOUNT = '1430'").arg(bought.id)).toDouble(),
              90.0);
    EXPECT_EQ(stock(QStringLiteral("KAUP")), QStringLiteral("10,0000 / 90,00"));
    QString error;
    ASSERT_TRUE(recalcItemData(companyDb(), &error)) << error.toStdString();
    EXPECT_EQ(stock(QStringLiteral("KAUP")), QStringLiteral("10,0000 / 90,00"));
    const std::optional<StockByDepartment> at = computeStockAt(day(2025, 1, 31), companyDb(), &error);
    ASSERT_TRUE(at) << error.toStdString();
    EXPECT_EQ(at->at({QStringLiteral("KAUP"), QString()}).value, 90.0);

    // Sold out at a typed cost, then costed: nothing left of either.
    const TradeDocument sale = saved("A", day(2025, 1, 20), {{"KAUP", 10, 20.0, 10.0}});
    cost(day(2025, 1, 1), day(2025, 1, 31));
    EXPECT_DOUBLE_EQ(costOf(sale), 9.0);
    EXPECT_EQ(costOfGoods(sale), QStringLiteral("90,00"));
    EXPECT_EQ(stock(QStringLiteral("KAUP")), QStringLiteral("0,0000 / 0,00"));

    // Saved again and deleted, the receipt takes back what it brought.
    TradeDocument again = *store->load(bought.id, &error);
    again.rows[0].DISCOUNT = 20.0;
    again.rows[0].state = RowChanged;
    docCalc::recalcRow(again.rows[0]);
    finish(again);
    ASSERT_TRUE(store->save(again, &error)) << error.toStdString();
    EXPECT_EQ(stock(QStringLiteral("KAUP")), QStringLiteral("0,0000 / -10,00"));
    ASSERT_TRUE(store->remove(bought.id, &error)) << error.toStdString();
    EXPECT_EQ(stock(QStringLiteral("KAUP")), QStringLiteral("-10,0000 / -90,00"));
}

TEST_F(StockCases, ItemsCheaperThanACentKeepTheirCost)
{
    // 10 000 pieces at 0,004: 40,00 in, 40,00 out when all are sold.
    saved("B", day(2025, 1, 5), {{"KAUP", 10000, 0.004, {}}});
    EXPECT_EQ(stock(QStringLiteral("KAUP")), QStringLiteral("10000,0000 / 40,00"));
    const TradeDocument sale = saved("A", day(2025, 1, 20), {{"KAUP", 10000, 0.01, 0.0}});
    cost(day(2025, 1, 1), day(2025, 1, 31));
    EXPECT_DOUBLE_EQ(costOf(sale), 0.004);
    EXPECT_EQ(costOfGoods(sale), QStringLiteral("40,00"));
    EXPECT_EQ(stock(QStringLiteral("KAUP")), QStringLiteral("0,0000 / 0,00"));
}

TEST_F(StockCases, ANegativeAverageIsNeverPosted)
{
    // KAUP: 20 sold in January at a typed 2,50 with nothing held, 10 bought
    // in February at 10,00: (100 - 50) / (10 - 20) = -5,00 for February.
    saved("A", day(2025, 1, 10), {{"KAUP", 20, 30.0, 2.5}});
    saved("B", day(2025, 2, 5), {{"KAUP", 10, 10.0, {}}});
    const TradeDocument sale = saved("A", day(2025, 2, 20), {{"KAUP", 1, 30.0, 7.0}});
    // RAAMAT: held all the time, but sold before at a typed cost far above
    // its price: (10 - 50 + 10) / (10 - 5 + 10) = -2,00.
    saved("B", day(2025, 1, 3), {{"RAAMAT", 10, 1.0, {}}});
    saved("C", day(2025, 1, 4), {{"RAAMAT", 5, 0.0, 10.0}});
    saved("B", day(2025, 2, 3), {{"RAAMAT", 10, 1.0, {}}});
    const TradeDocument book = saved("A", day(2025, 2, 21), {{"RAAMAT", 1, 30.0, 4.0}, {"TEENUS", 1, 50.0, {}}});
    const QString before = company->dump();

    const StockCostResult r = cost(day(2025, 2, 1), day(2025, 2, 28));
    EXPECT_EQ(r.items, 0);
    EXPECT_EQ(r.rows, 0);
    EXPECT_EQ(r.leftItems, (QStringList{QStringLiteral("KAUP"), QStringLiteral("RAAMAT")}));
    EXPECT_EQ(company->dump(), before);
    EXPECT_EQ(costOf(sale), 7.0);
    EXPECT_EQ(costOfGoods(sale), QStringLiteral("7,00"));
    EXPECT_EQ(costOf(book, "RAAMAT"), 4.0);
    EXPECT_EQ(stockCostMessage(r),
              QStringLiteral("Laohinnad arvutatud\n\nKeskmist laohinda ei saanud arvutada (laoseis "
                             "puudub või hind on negatiivne), nende artiklite read jäid muutmata: "
                             "KAUP, RAAMAT"));
    EXPECT_EQ(stockCostMessage(StockCostResult{}), QStringLiteral("Laohinnad arvutatud"));
}

} // namespace
