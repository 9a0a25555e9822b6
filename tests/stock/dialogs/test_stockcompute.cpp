// The stock computations on a copy of the small-company template: item
// quantities and values, the opening balance generated from stock, the
// period's stock cost with its re-posting, and all-or-nothing writes.

#include "stockfixture.h"

#include "stock/stockbalance.h"
#include "stock/stockcost.h"

namespace {

QDate day(int y, int m, int d) { return QDate(y, m, d); }

// Opening 10 units worth 100.00 on 31.12.2024, 20 bought on 10.01.2025 at
// 12.50, 5 sold on 20.01.2025 at a typed cost of 10.00.
class DoneWhenCase : public StockCompanyTest {
protected:
    void SetUp() override
    {
        StockCompanyTest::SetUp();
        opening(day(2024, 12, 31), {{"KAUP", "", 10.0, 100.0}});
        ASSERT_TRUE(recalcItemData(companyDb()));
        ASSERT_EQ(stock(QStringLiteral("KAUP")), QStringLiteral("10,0000 / 100,00"));
        saved("B", day(2025, 1, 10), {{"KAUP", 20, 12.5, {}}}, QStringLiteral("O-1"));
        ASSERT_EQ(stock(QStringLiteral("KAUP")), QStringLiteral("30,0000 / 350,00"));
        sale = saved("A", day(2025, 1, 20), {{"KAUP", 5, 20.0, 10.0}}, QStringLiteral("M-1"));
        ASSERT_EQ(stock(QStringLiteral("KAUP")), QStringLiteral("25,0000 / 300,00"));
    }
    TradeDocument sale;
};

TEST_F(DoneWhenCase, JanuaryCostRepostsTheSaleAndKeepsStockAndLedgerInStep)
{
    ASSERT_TRUE(company->exec(QStringLiteral("update DOCHEADER set ENTRYNO = 77 where ID = %1").arg(sale.id)));
    StockCostResult r;
    QString error;
    ASSERT_TRUE(recalcStockCost(day(2025, 1, 1), day(2025, 1, 31), companyDb(), &error, &r)) << error.toStdString();
    EXPECT_EQ(r.items, 1);
    EXPECT_EQ(r.rows, 1);
    EXPECT_EQ(r.documents, 1);
    // (100 + 250) / 30, kept unrounded: the row's cost sum is 5 x 11.666...
    // rounded once, 58.33.
    EXPECT_DOUBLE_EQ(
        value(QStringLiteral("select COST from DOCROW where DOCID = %1 and ITEMID = 'KAUP'").arg(sale.id)).toDouble(),
        350.0 / 30.0);
    EXPECT_EQ(entryLines(sale.id),
              (QStringList{QStringLiteral("1200 D 124,00 OSTJA// M-1 #77 A"), QStringLiteral("4000 C 100,00 OSTJA// M-1 #77 A"),
                           QStringLiteral("5000 D 58,33 OSTJA// M-1 #77 A"), QStringLiteral("1430 C 58,33 OSTJA// M-1 #77 A"),
                           QStringLiteral("2300 C 24,00 OSTJA// M-1 #77 A")}));
    EXPECT_EQ(
        value(QStringLiteral("select count(*) from ENTRIES where DOCID = %1 and TRDATE = '2025-01-20'").arg(sale.id)).toInt(), 5);
    EXPECT_EQ(stock(QStringLiteral("KAUP")), QStringLiteral("25,0000 / 291,67"));

    // Again: nothing changes, down to the entry ids.
    const QString before = company->dump();
    ASSERT_TRUE(recalcStockCost(day(2025, 1, 1), day(2025, 1, 31), companyDb(), &error)) << error.toStdString();
    EXPECT_EQ(company->dump(), before);

    ASSERT_TRUE(recalcItemData(companyDb(), &error)) << error.toStdString();
    EXPECT_EQ(stock(QStringLiteral("KAUP")), QStringLiteral("25,0000 / 291,67"));

    ItemInitStore inits(companyDb());
    EXPECT_EQ(inits.dateClash(day(2025, 1, 31), -1), InitDateClash::None);
    const std::optional<qint64> id = createFromStock(day(2025, 1, 31), companyDb(), &error);
    ASSERT_TRUE(id) << error.toStdString();
    ASSERT_GT(*id, 0);
    const std::optional<ItemInitDoc> doc = inits.load(*id);
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->DOCDATE.toDate(), day(2025, 1, 31));
    ASSERT_EQ(doc->rows.size(), 1u);
    EXPECT_EQ(doc->rows[0].ITEMID.toString(), QStringLiteral("KAUP"));
    EXPECT_TRUE(doc->rows[0].DEPARTMENTID.isNull());
    EXPECT_EQ(doc->rows[0].AMOUNT.toDouble(), 25);
    EXPECT_EQ(doc->rows[0].SUM.toDouble(), 291.67);
    EXPECT_EQ(inits.dateClash(day(2025, 1, 31), -1), InitDateClash::Same);
    EXPECT_EQ(inits.dateClash(day(2025, 1, 15), -1), InitDateClash::Later);
}

TEST_F(StockCompanyTest, ItemDataFromTheLatestOpeningAndLaterDocuments)
{
    // An older opening document and a document dated on the latest one's
    // date do not count; a service item is never touched.
    opening(day(2024, 6, 30), {{"KAUP", "", 99.0, 999.0}});
    openingOfAServiceOnce(day(2024, 12, 31),
                          {{"KAUP", "MYYK", 10.0, 100.0}, {"KAUP", "YLD", 5.0, 40.0}, {"TEENUS", "", 3.0, 30.0}});
    saved("B", day(2024, 12, 31), {{"KAUP", 50, 1.0, {}}});
    saved("B", day(2025, 2, 1), {{"KAUP", 4, 12.5, {}}});
    saved("A", day(2025, 3, 1), {{"KAUP", 6, 20.0, 9.0}, {"TEENUS", 1, 50.0, {}}});
    setStock(QStringLiteral("RAAMAT"), 7, 70); // nothing on record: kept
    ASSERT_TRUE(company->exec(QStringLiteral("update ITEMS set AMOUNT = 1, SUM = 2 where ITEMID = 'TEENUS'")));

    int updated = 0;
    QString error;
    ASSERT_TRUE(recalcItemData(companyDb(), &error, &updated)) << error.toStdString();
    EXPECT_EQ(updated, 1);
    EXPECT_EQ(stock(QStringLiteral("KAUP")), QStringLiteral("13,0000 / 136,00"));
    EXPECT_EQ(stock(QStringLiteral("RAAMAT")), QStringLiteral("7,0000 / 70,00"));
    EXPECT_EQ(stock(QStringLiteral("TEENUS")), QStringLiteral("1,0000 / 2,00"));
}

TEST_F(StockCompanyTest, EachRowCountsAtTheCentsItsEntriesPosted)
{
    // Two issues of 1 at 0.125 post 0.13 each: the stock falls by 0.26, as
    // the stock account does, not by a group's rounded 0.25.
    saved("C", day(2025, 1, 5), {{"KAUP", 1, 1.0, 0.125}});
    saved("C", day(2025, 1, 6), {{"KAUP", 1, 1.0, 0.125}});
    EXPECT_EQ(stock(QStringLiteral("KAUP")), QStringLiteral("-2,0000 / -0,26"));
    ASSERT_TRUE(company->exec(QStringLiteral("update ITEMS set AMOUNT = 0, SUM = 0")));
    ASSERT_TRUE(recalcItemData(companyDb()));
    EXPECT_EQ(stock(QStringLiteral("KAUP")), QStringLiteral("-2,0000 / -0,26"));
    EXPECT_EQ(value(QStringLiteral("select sum(CSUM) from ENTRIES where ACCOUNT = '1430'")).toDouble(), 0.26);

    const std::optional<StockByDepartment> at = computeStockAt(day(2025, 1, 5), companyDb());
    ASSERT_TRUE(at);
    ASSERT_EQ(at->size(), 1u);
    EXPECT_EQ(at->begin()->second.value, -0.13);
}

TEST_F(StockCompanyTest, OpeningGeneratedPerDepartmentFromThePreviousOne)
{
    openingOfAServiceOnce(day(2024, 12, 31), {{"KAUP", "MYYK", 10.0, 100.0}, {"TEENUS", "", 1.0, 5.0}});
    saved("D", day(2025, 1, 10), {{"KAUP", 5, 11.0, {}, "MYYK"}});
    saved("A", day(2025, 1, 31), {{"KAUP", 3, 20.0, 10.0, "YLD"}});
    saved("A", day(2025, 2, 1), {{"KAUP", 100, 20.0, 10.0, "YLD"}}); // after the date
    // An item sold out in a department keeps a zero row.
    saved("D", day(2025, 1, 11), {{"RAAMAT", 2, 4.0, {}, "YLD"}});
    saved("C", day(2025, 1, 12), {{"RAAMAT", 2, 1.0, 4.0, "YLD"}});

    QString error;
    const std::optional<qint64> id = createFromStock(day(2025, 1, 31), companyDb(), &error);
    ASSERT_TRUE(id) << error.toStdString();
    QStringList rows;
    sql::Query q(companyDb());
    ASSERT_TRUE(q.exec(sql::Select({col::ITEMID, col::DEPARTMENTID, col::AMOUNT, col::SUM})
                           .from(col::ITEMINITDATA)
                           .where(col::DOCID == *id)
                           .orderBy({col::ID})));
    while (q.next())
        rows << q.value(0).toString() + QStringLiteral(" ") + q.value(1).toString() + QStringLiteral(" ")
                + AmountText(q.value(2), 4) + QStringLiteral(" ") + AmountText(q.value(3));
    EXPECT_EQ(rows,
              (QStringList{QStringLiteral("KAUP MYYK 15,0000 155,00"), QStringLiteral("KAUP YLD -3,0000 -30,00"),
                           QStringLiteral("RAAMAT YLD 0,0000 0,00")}));
}

TEST_F(StockCompanyTest, NothingToGenerateMakesNoDocument)
{
    saved("A", day(2025, 1, 10), {{"TEENUS", 1, 50.0, {}}});
    QString error;
    const std::optional<qint64> id = createFromStock(day(2025, 1, 31), companyDb(), &error);
    ASSERT_TRUE(id) << error.toStdString();
    EXPECT_EQ(*id, -1);
    EXPECT_EQ(value(QStringLiteral("select count(*) from ITEMINITLIST")).toInt(), 0);
}

TEST_F(StockCompanyTest, PeriodCostIsTheAverageOfOpeningAndReceiptsUpToTheEnd)
{
    // The opening on the start date itself is not used, the one before is;
    // documents dated on that one's date are not counted on top of it.
    opening(day(2024, 12, 31), {{"KAUP", "MYYK", 6.0, 60.0}, {"KAUP", "YLD", 4.0, 40.0}});
    opening(day(2025, 1, 1), {{"KAUP", "", 1000.0, 1.0}});
    saved("B", day(2024, 12, 31), {{"KAUP", 100, 1.0, {}}});
    const TradeDocument first = saved("A", day(2025, 1, 1), {{"KAUP", 1, 20.0, {}}, {"TEENUS", 1, 50.0, {}}});
    saved("B", day(2025, 1, 15), {{"KAUP", 20, 12.5, {}}});
    const TradeDocument last = saved("C", day(2025, 1, 31), {{"KAUP", 2, 20.0, {}}});
    // After the end: neither costed nor counted.
    const TradeDocument later = saved("A", day(2025, 2, 1), {{"KAUP", 2, 20.0, 3.0}});
    saved("B", day(2025, 2, 1), {{"KAUP", 100, 99.0, {}}});

    QString error;
    ASSERT_TRUE(recalcStockCost(day(2025, 1, 1), day(2025, 1, 31), companyDb(), &error)) << error.toStdString();
    const QString costOf = QStringLiteral("select COST from DOCROW where DOCID = %1 and ITEMID = '%2'");
    EXPECT_DOUBLE_EQ(value(costOf.arg(first.id).arg(QStringLiteral("KAUP"))).toDouble(), 350.0 / 30.0);
    EXPECT_DOUBLE_EQ(value(costOf.arg(last.id).arg(QStringLiteral("KAUP"))).toDouble(), 350.0 / 30.0);
    EXPECT_EQ(value(costOf.arg(later.id).arg(QStringLiteral("KAUP"))).toDouble(), 3.0);
    EXPECT_TRUE(value(costOf.arg(first.id).arg(QStringLiteral("TEENUS"))).isNull());
}

TEST_F(StockCompanyTest, EarlierIssuesCountAtTheirCost)
{
    opening(day(2024, 12, 31), {{"KAUP", "", 10.0, 100.0}});
    saved("A", day(2025, 1, 5), {{"KAUP", 4, 20.0, 10.5}}); // before the period: -4 / -42.00
    saved("D", day(2025, 2, 3), {{"KAUP", 6, 13.0, {}}});
    const TradeDocument sale = saved("A", day(2025, 2, 10), {{"KAUP", 1, 20.0, {}}});
    QString error;
    ASSERT_TRUE(recalcStockCost(day(2025, 2, 1), day(2025, 2, 28), companyDb(), &error)) << error.toStdString();
    // (100 - 42 + 78) / (10 - 4 + 6) = 11.333...
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select COST from DOCROW where DOCID = %1").arg(sale.id)).toDouble(), 136.0 / 12.0);
}

TEST_F(StockCompanyTest, NoQuantityLeavesTheCostsAlone)
{
    // Issued with neither opening stock nor receipts: no average to be had.
    const TradeDocument sale = saved("A", day(2025, 1, 10), {{"KAUP", 2, 20.0, 7.0}});
    // Issued before the period all there was: q is 0 again.
    opening(day(2024, 12, 31), {{"RAAMAT", "", 5.0, 50.0}});
    saved("C", day(2025, 1, 5), {{"RAAMAT", 5, 20.0, 10.0}});
    const TradeDocument book = saved("A", day(2025, 2, 10), {{"RAAMAT", 1, 20.0, 8.0}});
    const QString before = company->dump();

    StockCostResult r;
    QString error;
    ASSERT_TRUE(recalcStockCost(day(2025, 1, 6), day(2025, 2, 28), companyDb(), &error, &r)) << error.toStdString();
    EXPECT_EQ(r.items, 0);
    EXPECT_EQ(r.documents, 0);
    EXPECT_EQ(r.leftItems, (QStringList{QStringLiteral("KAUP"), QStringLiteral("RAAMAT")}));
    EXPECT_EQ(company->dump(), before);
    EXPECT_EQ(value(QStringLiteral("select COST from DOCROW where DOCID = %1").arg(sale.id)).toDouble(), 7.0);
    EXPECT_EQ(value(QStringLiteral("select COST from DOCROW where DOCID = %1").arg(book.id)).toDouble(), 8.0);
}

TEST_F(StockCompanyTest, NoStartDateStartsAfterTheOpeningInForceForTheEnd)
{
    // The opening of 31.12.2024 is the opening stock: what was sold before it
    // keeps its cost, the receipts before it are in it.
    opening(day(2024, 12, 31), {{"KAUP", "", 10.0, 100.0}});
    saved("B", day(2024, 11, 1), {{"KAUP", 10, 10.0, {}}});
    const TradeDocument old = saved("A", day(2024, 11, 5), {{"KAUP", 1, 20.0, 3.0}});
    saved("B", day(2025, 1, 10), {{"KAUP", 20, 12.5, {}}});
    const TradeDocument sale = saved("A", day(2025, 1, 20), {{"KAUP", 5, 20.0, {}}});
    // Dated on the end date: not in force for it.
    opening(day(2025, 1, 31), {{"KAUP", "", 1.0, 1.0}});
    StockCostResult r;
    QString error;
    ASSERT_TRUE(recalcStockCost(QDate(), day(2025, 1, 31), companyDb(), &error, &r)) << error.toStdString();
    EXPECT_EQ(r.rows, 1);
    EXPECT_EQ(r.documents, 1);
    // (100 + 250) / 30
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select COST from DOCROW where DOCID = %1").arg(sale.id)).toDouble(), 350.0 / 30.0);
    EXPECT_EQ(value(QStringLiteral("select COST from DOCROW where DOCID = %1").arg(old.id)).toDouble(), 3.0);
}

// The opening balances a run would leave out of step are those dated inside
// its period whose values its new costs move.
TEST_F(StockCompanyTest, OpeningsLeftStaleAreThoseInThePeriodItsCostsMove)
{
    const qint64 september = openingBeforeCosting();
    // 5 more sold on 15.11, after a second opening balance on 31.10.
    QString error;
    const std::optional<qint64> october = createFromStock(day(2025, 10, 31), companyDb(), &error);
    ASSERT_TRUE(october && *october > 0) << error.toStdString();
    saved("A", day(2025, 11, 15), {{"KAUP", 5, 20.0, 10.0}}, QStringLiteral("M-2"));
    const QString before = company->dump();

    struct Case {
        QDate from, to;
        std::vector<qint64> stale;
    };
    const Case cases[] = {
        // The April sale moves both.
        {day(2025, 2, 1), day(2025, 12, 31), {september, *october}},
        {day(2025, 2, 1), day(2025, 9, 30), {september}}, // dated on the last day
        {day(2025, 4, 20), day(2025, 9, 30), {september}},
        // Only the November sale is costed anew: both are dated before it.
        {day(2025, 5, 1), day(2025, 12, 31), {}},
        {day(2025, 10, 1), day(2025, 12, 31), {}},
        // No start: from the day after the opening in force for the end...
        {QDate(), day(2025, 12, 31), {}},
        // ...and without one, from the beginning.
        {QDate(), day(2025, 9, 30), {september}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.from.toString(Qt::ISODate).toStdString() + " - " + c.to.toString(Qt::ISODate).toStdString());
        const std::optional<std::vector<StockOpeningRef>> stale = openingsLeftStale(c.from, c.to, companyDb(), &error);
        ASSERT_TRUE(stale) << error.toStdString();
        std::vector<qint64> ids;
        for (const StockOpeningRef &d : *stale) {
            ids.push_back(d.id);
            EXPECT_EQ(d.date, d.id == september ? day(2025, 9, 30) : day(2025, 10, 31));
        }
        EXPECT_EQ(ids, c.stale);
        EXPECT_EQ(company->dump(), before);
    }

    // Costed once, the same period again moves nothing.
    ASSERT_TRUE(recalcStockCost(day(2025, 2, 1), day(2025, 12, 31), companyDb(), &error)) << error.toStdString();
    const std::optional<std::vector<StockOpeningRef>> again =
        openingsLeftStale(day(2025, 2, 1), day(2025, 12, 31), companyDb(), &error);
    ASSERT_TRUE(again) << error.toStdString();
    EXPECT_TRUE(again->empty());

    EXPECT_FALSE(openingsLeftStale(day(2025, 2, 1), QDate(), companyDb(), &error));
    EXPECT_EQ(error, QStringLiteral("Lõppkuupäev peab olema määratud!"));
}

// Every writer, failing at its last statement, leaves the file as it was.
TEST_F(DoneWhenCase, AFailureMidwayLeavesTheFileUnchanged)
{
    opening(day(2025, 1, 5), {{"KAUP", "", 1.0, 1.0}, {"RAAMAT", "", 1.0, 1.0}});
    struct Case {
        const char *trigger;
        std::function<bool(QString *)> run;
    };
    const Case cases[] = {
        {"create trigger t_fail before update on ITEMS when new.ITEMID = 'KAUP' begin select raise(abort, 'laoseis keelatud'); "
         "end",
         [](QString *e) { return recalcStockCost(QDate(2025, 1, 6), QDate(2025, 1, 31), companyDb(), e); }},
        {"create trigger t_fail before update on ENTRIES begin select raise(abort, 'kanne keelatud'); end",
         [](QString *e) { return recalcStockCost(QDate(2025, 1, 6), QDate(2025, 1, 31), companyDb(), e); }},
        {"create trigger t_fail before update on ITEMS when new.ITEMID = 'RAAMAT' begin select raise(abort, 'laoseis keelatud'); "
         "end",
         [](QString *e) { return recalcItemData(companyDb(), e); }},
        {"create trigger t_fail before insert on ITEMINITDATA when new.ITEMID = 'RAAMAT' begin select raise(abort, 'rida "
         "keelatud'); end",
         [](QString *e) { return createFromStock(QDate(2025, 2, 1), companyDb(), e).has_value(); }},
    };
    ASSERT_TRUE(company->exec(QStringLiteral("update ITEMS set AMOUNT = 3, SUM = 4 where ITEMID = 'RAAMAT'")));
    saved("A", day(2025, 1, 21), {{"RAAMAT", 1, 20.0, {}}});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.trigger);
        ASSERT_TRUE(company->exec(QString::fromUtf8(c.trigger)));
        const QString before = company->dump();
        QString error;
        EXPECT_FALSE(c.run(&error));
        EXPECT_TRUE(error.contains(QStringLiteral("keelatud"))) << error.toStdString();
        EXPECT_EQ(company->dump(), before);
        ASSERT_TRUE(company->exec(QStringLiteral("drop trigger t_fail")));
    }
}

} // namespace
