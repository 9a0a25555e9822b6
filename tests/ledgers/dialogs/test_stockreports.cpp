#include "reportpaneltest.h"

#include "data/globals.h"
#include "documents/stockeffect.h"
#include "ledgers/dialogs/itemstatuspanel.h"
#include "ledgers/dialogs/itemturnoverpanel.h"
#include "ledgers/dialogs/ledgerpanels.h"
#include "ledgers/stockmovements.h"
#include "qtf/qtf.h"
#include "reports/dialogs/reportpanel.h"
#include "shell/columnbuttons.h"
#include "stock/stockbalance.h"
#include "stock/stockcost.h"
#include "support/statementwatch.h"
#include "ui/combo.h"
#include "ui/messages.h"
#include "ui/period.h"
#include "ui/reportprogress_fortests.h"
#include "ui/reporttesthelpers.h"
#include "shell/columnbuttons_fortests.h"
#include "core/periodpresets_fortests.h"

#include <QRegularExpression>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace {

class StockReportTest : public ReportPanelTest {
protected:
    void stockOpening(int id, const QString &date)
    {
        ASSERT_TRUE(company->exec(QStringLiteral("insert into ITEMINITLIST (ID, DOCDATE) values (%1, '%2')").arg(id).arg(date)));
    }
    void stockOpeningRow(int docId, const QString &item, const QString &dept, double amount, double sum)
    {
        ASSERT_TRUE(company->exec(QStringLiteral("insert into ITEMINITDATA (DOCID, ITEMID, DEPARTMENTID, AMOUNT, SUM) values "
                                                 "(%1, '%2', %3, %4, %5)")
                                      .arg(docId)
                                      .arg(item, dept.isEmpty() ? QStringLiteral("NULL") : u'\'' + dept + u'\'')
                                      .arg(amount)
                                      .arg(sum)));
    }
    // A document of one item row: type, document date, item, quantity,
    // price, unit stock cost ("NULL" for none), the row's department and the
    // entry date (the document date when not given). The row sum is quantity
    // x price in cents, as the editor forms it.
    void itemDoc(const QString &type, const QString &date, const QString &item, double amount, double price,
                 const QString &cost = QStringLiteral("NULL"), const QString &dept = QString(), const QString &trDate = QString())
    {
        ASSERT_TRUE(company->exec(QStringLiteral("insert into DOCHEADER (DOCTYPE, DOCNO, DOCDATE, TRDATE, DEPARTMENTID) values "
                                                 "('%1', 'X', '%2', '%3', 'MYYK')")
                                      .arg(type, date, trDate.isEmpty() ? date : trDate)));
        const qint64 id = value(QStringLiteral("select max(ID) from DOCHEADER")).toLongLong();
        ASSERT_TRUE(
            company->exec(QStringLiteral("insert into DOCROW (DOCID, ROWTYPE, ITEMID, DEPARTMENTID, AMOUNT, PRICE, COST, SUM) "
                                         "values (%1, 'R', '%2', %3, %4, %5, %6, %7)")
                              .arg(id)
                              .arg(item, dept.isEmpty() ? QStringLiteral("NULL") : u'\'' + dept + u'\'')
                              .arg(amount)
                              .arg(price)
                              .arg(cost)
                              .arg(RoundCents(amount * price))));
    }
    void item(const QString &code, const QString &type)
    {
        ASSERT_TRUE(company->exec(QStringLiteral("insert into ITEMS (ITEMID, NAME, ITEMTYPE) values ('%1', 'Nimi %1', %2)")
                                      .arg(code, type.isEmpty() ? QStringLiteral("NULL") : u'\'' + type + u'\'')));
    }
    // Goods B0 with a receipt of 3 at 2 on 03.03.2024 whose row's item code
    // another tool stored as bytes.
    void byteCodedItem()
    {
        item(QStringLiteral("B0"), QStringLiteral("G"));
        ASSERT_TRUE(company->exec(QStringLiteral("insert into DOCHEADER (DOCTYPE, DOCNO, DOCDATE, TRDATE) "
                                                 "values ('B', 'P', '2024-03-03', '2024-03-03')")));
        ASSERT_TRUE(company->exec(QStringLiteral("insert into DOCROW (DOCID, ROWTYPE, ITEMID, AMOUNT, PRICE, COST, SUM) "
                                                 "values ((select max(ID) from DOCHEADER), 'R', cast('B0' as blob), 3, 2, "
                                                 "2, 6)")));
    }

    // The figures of the opening 01.01.2024 of 10 KAUP for 50, a stock receipt
    // of 5 at 6 on 01.01, a purchase of 4 at 6,50 on 10.01 and a sale of 3 at
    // a cost of 5,50 on 20.01.
    void januaryStock()
    {
        stockOpening(1, QStringLiteral("2024-01-01"));
        stockOpeningRow(1, QStringLiteral("KAUP"), QString(), 10, 50);
        itemDoc(QStringLiteral("D"), QStringLiteral("2024-01-01"), QStringLiteral("KAUP"), 5, 6);
        itemDoc(QStringLiteral("B"), QStringLiteral("2024-01-10"), QStringLiteral("KAUP"), 4, 6.5);
        itemDoc(QStringLiteral("A"), QStringLiteral("2024-01-20"), QStringLiteral("KAUP"), 3, 9, QStringLiteral("5.5"));
    }

    QString turnoverRows(const ItemTurnoverInputs &in) { return ItemTurnover::BodyRows(turnoverFigures(in)); }

    // Goods MITU0 … MITU<items - 1> with `rows` item rows in turn over 2015,
    // purchases and sales of a hundred rows each.
    void fewItemsOfManyRows(int items, int rows)
    {
        for (int i = 0; i < items; ++i)
            item(QStringLiteral("MITU%1").arg(i), QStringLiteral("G"));
        const int docs = (rows + 99) / 100;
        ASSERT_TRUE(
            company->exec(QStringLiteral("with recursive n(i) as (select 0 union all select i + 1 from n where i + 1 < %1) "
                                         "insert into DOCHEADER (ID, DOCTYPE, DOCNO, DOCDATE, TRDATE) "
                                         "select 800000 + i, case i % 3 when 2 then 'A' else 'B' end, 'M-' || i, "
                                         "date('2015-01-01', '+' || (i * 360 / %1) || ' days'), "
                                         "date('2015-01-01', '+' || (i * 360 / %1) || ' days') from n")
                              .arg(docs)));
        ASSERT_TRUE(
            company->exec(QStringLiteral("with recursive n(i) as (select 0 union all select i + 1 from n where i + 1 < %1) "
                                         "insert into DOCROW (DOCID, ROWTYPE, ITEMID, AMOUNT, PRICE, COST, SUM) "
                                         "select 800000 + i / 100, 'R', 'MITU' || (i % %2), 1 + i % 7 * 0.125, 2.5, 2, "
                                         "round((1 + i % 7 * 0.125) * 2.5, 2) from n")
                              .arg(rows)
                              .arg(items)));
    }

    // Goods items of ten purchases each over 2015: more item rows than a part
    // of the stock status reads.
    void manyItemRows(int items)
    {
        QStringList heads, rows;
        for (int i = 0; i < items; ++i)
            heads << QStringLiteral("('SUUR%1', 'Kaup %1', 'G')").arg(i, 4, 10, QLatin1Char('0'));
        ASSERT_TRUE(company->exec(QStringLiteral("insert into ITEMS (ITEMID, NAME, ITEMTYPE) values ") + heads.join(u',')));
        heads.clear();
        for (int doc = 1; doc <= 10 * items; ++doc) {
            const QString date = QDate(2015, 1, 1).addDays(doc * 364 / (10 * items)).toString(Qt::ISODate);
            heads << QStringLiteral("(%1, 'B', 'O-%1', '%2', '%2')").arg(900000 + doc).arg(date);
            rows << QStringLiteral("(%1, 'R', 'SUUR%2', %3, 2.5, %4)")
                        .arg(900000 + doc)
                        .arg(doc % items, 4, 10, QLatin1Char('0'))
                        .arg(1 + doc % 7 * 0.125)
                        .arg(RoundCents((1 + doc % 7 * 0.125) * 2.5));
            if (heads.size() >= 200 || doc == 10 * items) {
                ASSERT_TRUE(company->exec(QStringLiteral("insert into DOCHEADER (ID, DOCTYPE, DOCNO, DOCDATE, TRDATE) values ")
                                          + heads.join(u',')));
                ASSERT_TRUE(company->exec(
                    QStringLiteral("insert into DOCROW (DOCID, ROWTYPE, ITEMID, AMOUNT, PRICE, SUM) values ") + rows.join(u',')));
                heads.clear();
                rows.clear();
            }
        }
    }

    // The purchase of 10 KAUP at 6,00 from TARNIJA, then the sale of 4 KAUP and 1 TEENUS to OSTJA.
    void purchaseAndSale()
    {
        TradeDocument buy = newDoc(QStringLiteral("B"), QStringLiteral("TARNIJA"), QStringLiteral("2100"), QStringLiteral("O-1"));
        buy.rows.push_back(itemRow(buy.docType, QStringLiteral("KAUP"), 10, 6.0));
        finish(buy);
        QString error;
        ASSERT_TRUE(store->save(buy, &error)) << error.toStdString();
        TradeDocument sale = newDoc(QStringLiteral("A"), QStringLiteral("OSTJA"), QStringLiteral("1200"), QStringLiteral("M-1"));
        sale.rows.push_back(itemRow(sale.docType, QStringLiteral("KAUP"), 4));
        sale.rows.push_back(itemRow(sale.docType, QStringLiteral("TEENUS"), 1));
        finish(sale);
        ASSERT_TRUE(store->save(sale, &error)) << error.toStdString();
    }
};

const QString kKaupRow = QStringLiteral(" KAUP:: Näidiskaup:: ");

} // namespace

TEST_F(StockReportTest, StockStatusAndTurnoverOfAPurchaseAndASaleThenTheInputsComeBack)
{
    purchaseAndSale();
    PeriodPresets::setClock([] { return QDate(2015, 6, 1); });
    {
        ItemStatusReport p;
        Shown shown;
        closeReportWhenShown(&p, shown);
        QTest::keyClick(&p.dateToEdit, Qt::Key_Return, Qt::ControlModifier);
        ASSERT_EQ(shown.windows, 1) << dialogs.texts().join(u'|').toStdString();
        EXPECT_TRUE(shown.body.contains(kKaupRow + QStringLiteral("[> 6,0000]:: [> 6,00]:: [> 36,00]::")))
            << shown.body.toStdString();
        EXPECT_FALSE(shown.body.contains(QStringLiteral("TEENUS")));
        EXPECT_TRUE(shown.body.contains(QStringLiteral("t7 [* Kokku:: :: [> 6,0000]:: :: [> 36,00]}}]]")));
        // The columns are stated before the lines are read: the figures up
        // to the largest the books take, the codes and names their share.
        EXPECT_TRUE(shown.body.startsWith(
            QStringLiteral("[1* {{2:4:1:1:1~t5b5w1-*(Artikkel)*(Kokku)/-*(Nimetus)/(-999999999999,9999)*(Kogus)*(0,0000)/"
                           "(-999999999999,99)*(Laohind)/(-999999999999,99)*(Summa)*(0,00) "
                           "Artikkel:: Nimetus:: Kogus:: Laohind:: Summa}}]&")))
            << shown.body.toStdString();
        EXPECT_TRUE(shown.header.contains(QStringLiteral("[3 [* Laoseis ]]&")));
        EXPECT_FALSE(shown.header.contains(QStringLiteral("Kuupäev")));

        p.dateToEdit.SetData(QDate(2015, 3, 1));
        p.departmentEdit.SetData(QStringLiteral("YLD"));
        p.itemEdit.SetData(QStringLiteral("KAUP"));
        p.frame().Run();
        ASSERT_EQ(shown.windows, 2);
        EXPECT_TRUE(shown.header.endsWith(QStringLiteral("Kuupäev: 01.03.2015&Osakond: YLD Üldosakond &Artikkel: KAUP &]")))
            << shown.header.toStdString();
        // The template's documents carry no row department.
        EXPECT_FALSE(shown.body.contains(kKaupRow));
        EXPECT_TRUE(p.dateToEdit.isEnabled() && !p.dateToEdit.isReadOnly());
        EXPECT_TRUE(p.itemEdit.IsEditable());
        EXPECT_TRUE(p.selectBtn.isEnabled());
    }
    {
        ItemStatusReport again;
        EXPECT_EQ(again.dateToEdit.GetData().toDate(), QDate(2015, 3, 1));
        EXPECT_EQ(again.departmentEdit.GetData().toString(), QStringLiteral("YLD"));
        EXPECT_EQ(again.itemEdit.GetData().toString(), QStringLiteral("KAUP"));
    }
    {
        ItemTurnoverReport p;
        // No type chosen: the field shows the row of all types and selects none.
        EXPECT_EQ(p.itemTypeEdit.GetText(), QStringLiteral("Kõik"));
        EXPECT_TRUE(fieldCode(p.itemTypeEdit).isEmpty());
        p.periodEdit.SetData(5); // "See aasta"
        p.periodEdit.WhenSelect();
        Shown shown;
        closeReportWhenShown(&p, shown);
        QTest::keyClick(&p.itemTypeEdit, Qt::Key_Return, Qt::ControlModifier);
        ASSERT_EQ(shown.windows, 1) << dialogs.texts().join(u'|').toStdString();
        EXPECT_TRUE(shown.body.contains(
            kKaupRow + QStringLiteral("[> 10,0000]:: [> 6,00]:: [> 60,00]:: [> 4,0000]:: [> 6,00]:: [> 24,00]::")))
            << shown.body.toStdString();
        EXPECT_TRUE(shown.body.contains(QStringLiteral(
            " TEENUS:: Konsultatsioonitund:: [> 0,0000]:: [> 0,00]:: [> 0,00]:: [> 1,0000]:: [> 50,00]:: [> 50,00]::")));
        EXPECT_TRUE(
            shown.body.contains(QStringLiteral("t7 [* Kokku:: :: [> 10,0000]:: :: [> 60,00]:: [> 5,0000]:: :: [> 74,00]}}]]")));
        EXPECT_LT(shown.body.indexOf(kKaupRow), shown.body.indexOf(QStringLiteral(" TEENUS::")));
        EXPECT_TRUE(shown.header.contains(QStringLiteral("[3 [* Artiklite käibeandmik ]]&")));
        EXPECT_TRUE(shown.header.contains(QStringLiteral("Periood: 01.01.2015 kuni 31.12.2015&")));
        EXPECT_TRUE(shown.body.contains(QStringLiteral("|2 Artikkel::|2 Nimetus::-2 Sissetulek:: :: ::-2 Väljaminek:: :: ::")));

        p.itemTypeEdit.SetData(QStringLiteral("S"));
        p.departmentEdit.SetData(QStringLiteral("MYYK"));
        p.frame().Run();
        ASSERT_EQ(shown.windows, 2);
        EXPECT_TRUE(shown.header.contains(QStringLiteral("Osakond: MYYK Müügiosakond &")));
        EXPECT_TRUE(p.itemTypeEdit.IsEditable());
        EXPECT_TRUE(p.selectBtn.isEnabled());
    }
    ItemTurnoverReport again;
    EXPECT_EQ(again.dateFromEdit.GetData().toDate(), QDate(2015, 1, 1));
    EXPECT_EQ(again.dateToEdit.GetData().toDate(), QDate(2015, 12, 31));
    EXPECT_EQ(again.periodEdit.GetText(), QStringLiteral("See aasta"));
    EXPECT_EQ(again.departmentEdit.GetData().toString(), QStringLiteral("MYYK"));
    EXPECT_EQ(again.itemTypeEdit.GetData().toString(), QStringLiteral("S"));
    EXPECT_EQ(again.itemTypeEdit.GetText(), QStringLiteral("Teenus"));
    again.clearBtn.click();
    EXPECT_EQ(again.itemTypeEdit.GetText(), QStringLiteral("Kõik"));
    EXPECT_TRUE(fieldCode(again.itemTypeEdit).isEmpty());
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'|').toStdString();
}

TEST_F(StockReportTest, StockAtADateStartsFromTheOpeningBalanceBeforeIt)
{
    januaryStock();
    struct Case {
        QDate date;
        const char *cells;
    };
    const Case cases[] = {
        {QDate(2024, 1, 31), "[> 11,0000]:: [> 5,41]:: [> 59,50]::"},
        // An opening balance dated on the day is not the start: the documents up to it count from zero.
        {QDate(2024, 1, 1), "[> 5,0000]:: [> 6,00]:: [> 30,00]::"},
        {QDate(2024, 1, 10), "[> 14,0000]:: [> 5,43]:: [> 76,00]::"},
        // Without a date: the latest opening balance and every document after it.
        {QDate(), "[> 11,0000]:: [> 5,41]:: [> 59,50]::"},
    };
    for (const Case &c : cases) {
        const QString rows = statusRows({c.date, QString(), QString()});
        EXPECT_TRUE(rows.contains(kKaupRow + QString::fromUtf8(c.cells)))
            << c.date.toString().toStdString() << " " << rows.toStdString();
    }
}

TEST_F(StockReportTest, StockStatusTakesAReceiptOnItsEntryDateAtWhatTheStockAccountGot)
{
    // 10 at 10,00 less 10 % dated 31.01 and booked 01.02: in the stock of
    // February at 90,00, not in that of January.
    itemDoc(QStringLiteral("B"), QStringLiteral("2024-01-31"), QStringLiteral("KAUP"), 10, 10, "NULL", QString(),
            QStringLiteral("2024-02-01"));
    ASSERT_TRUE(company->exec(QStringLiteral("update DOCROW set DISCOUNT = 10, SUM = 90")));
    QString rows = statusRows({QDate(2024, 1, 31), QString(), QString()});
    EXPECT_FALSE(rows.contains(kKaupRow)) << rows.toStdString();
    rows = statusRows({QDate(2024, 2, 1), QString(), QString()});
    EXPECT_TRUE(rows.contains(kKaupRow + QStringLiteral("[> 10,0000]:: [> 9,00]:: [> 90,00]::"))) << rows.toStdString();
    rows = turnoverRows({QDate(2024, 2, 1), QDate(2024, 2, 29), QString(), QString(), QString()});
    EXPECT_TRUE(rows.contains(kKaupRow + QStringLiteral("[> 10,0000]:: [> 9,00]:: [> 90,00]::"))) << rows.toStdString();
}

TEST_F(StockReportTest, StockStatusWithoutADateCountsOnlyAfterTheLatestOpeningBalance)
{
    // An older opening balance and what came before the latest one are left behind.
    stockOpening(9, QStringLiteral("2023-01-01"));
    stockOpeningRow(9, QStringLiteral("KAUP"), QString(), 100, 1000);
    itemDoc(QStringLiteral("B"), QStringLiteral("2023-06-01"), QStringLiteral("KAUP"), 7, 7);
    januaryStock();
    const QString rows = statusRows({});
    EXPECT_TRUE(rows.contains(kKaupRow + QStringLiteral("[> 11,0000]:: [> 5,41]:: [> 59,50]::"))) << rows.toStdString();
    EXPECT_EQ(rows.count(QStringLiteral("::")), 5 + 4); // one item row and the total
}

TEST_F(StockReportTest, TheFiguresOfEachItemAndTheirTotals)
{
    januaryStock();
    stockOpeningRow(1, QStringLiteral("RAAMAT"), QString(), 3, 12);
    itemDoc(QStringLiteral("C"), QStringLiteral("2024-01-25"), QStringLiteral("RAAMAT"), 1, 0, QStringLiteral("4"));
    itemDoc(QStringLiteral("A"), QStringLiteral("2024-01-26"), QStringLiteral("TEENUS"), 2, 50);
    // The stock on 31.01: the opening balance of 01.01 and every document after it up to the date.
    const ItemStatusFigures status = statusFigures({QDate(2024, 1, 31), QString(), QString()});
    ASSERT_EQ(status.lines.size(), 2);
    EXPECT_EQ(status.lines.at(0).item, QStringLiteral("KAUP"));
    EXPECT_EQ(status.lines.at(0).name, QStringLiteral("Näidiskaup"));
    EXPECT_DOUBLE_EQ(status.lines.at(0).quantity.value(), 11);
    EXPECT_DOUBLE_EQ(status.lines.at(0).value, 59.5);
    EXPECT_EQ(status.lines.at(1).item, QStringLiteral("RAAMAT"));
    EXPECT_DOUBLE_EQ(status.lines.at(1).quantity.value(), 2);
    EXPECT_DOUBLE_EQ(status.lines.at(1).value, 8);
    EXPECT_DOUBLE_EQ(status.quantity.value(), 13);
    EXPECT_DOUBLE_EQ(status.value, 67.5);
    // The movements of January, goods out at their cost and services at their price.
    const ItemTurnoverFigures turnover =
        turnoverFigures({QDate(2024, 1, 1), QDate(2024, 1, 31), QString(), QString(), QString()});
    ASSERT_EQ(turnover.lines.size(), 3);
    EXPECT_EQ(turnover.lines.at(0).item, QStringLiteral("KAUP"));
    EXPECT_DOUBLE_EQ(turnover.lines.at(0).inQuantity.value(), 9);
    EXPECT_DOUBLE_EQ(turnover.lines.at(0).inValue, 56);
    EXPECT_DOUBLE_EQ(turnover.lines.at(0).outQuantity.value(), 3);
    EXPECT_DOUBLE_EQ(turnover.lines.at(0).outValue, 16.5);
    EXPECT_DOUBLE_EQ(turnover.lines.at(1).outValue, 4);
    EXPECT_EQ(turnover.lines.at(2).item, QStringLiteral("TEENUS"));
    EXPECT_DOUBLE_EQ(turnover.lines.at(2).outValue, 100);
    EXPECT_DOUBLE_EQ(turnover.inQuantity.value(), 9);
    EXPECT_DOUBLE_EQ(turnover.outQuantity.value(), 6);
    EXPECT_DOUBLE_EQ(turnover.outValue, 120.5);
}

TEST_F(StockReportTest, SalesAtAnAverageOfThirdsAreValuedAsTheyWerePosted)
{
    // 3 KAUP worth 10,00 in stock and in 1430, sold 1 + 1 + 1 in January,
    // then costed for January at 10 / 3: each sale took 3,33 off, 9,99 in all.
    stockOpening(1, QStringLiteral("2024-12-31"));
    stockOpeningRow(1, QStringLiteral("KAUP"), QString(), 3, 10);
    openingDoc(1, QStringLiteral("2024-12-31"));
    openingRow(1, QStringLiteral("1430"), QStringLiteral("10"), QStringLiteral("NULL"));
    QString error;
    ASSERT_TRUE(recalcItemData(companyDb(), &error)) << error.toStdString();
    for (int day = 10; day <= 12; ++day) {
        TradeDocument d = newDoc(QStringLiteral("A"), QStringLiteral("OSTJA"), QStringLiteral("1200"), QString::number(day));
        d.header.DOCDATE = d.header.TRDATE = QDate(2025, 1, day);
        d.rows.push_back(itemRow(d.docType, QStringLiteral("KAUP"), 1));
        finish(d);
        ASSERT_TRUE(store->save(d, &error)) << error.toStdString();
    }
    ASSERT_TRUE(recalcStockCost(QDate(2025, 1, 1), QDate(2025, 1, 31), companyDb(), &error)) << error.toStdString();
    ASSERT_EQ(
        value(QStringLiteral("select count(*) from DOCROW where ITEMID = 'KAUP' and COST > 3.333 and COST < 3.334")).toInt(), 3);
    EXPECT_EQ(CentsOf(value(QStringLiteral("select SUM from ITEMS where ITEMID = 'KAUP'")).toDouble()), 1);
    EXPECT_EQ(CentsOf(value(QStringLiteral("select 10 + sum(ifnull(DSUM, 0) - ifnull(CSUM, 0)) from ENTRIES "
                                           "where ACCOUNT = '1430'"))
                          .toDouble()),
              1);

    const ItemStatusFigures status = statusFigures({QDate(2025, 1, 31), QString(), QString()});
    ASSERT_EQ(status.lines.size(), 1);
    EXPECT_EQ(CentsOf(status.lines.at(0).value), 1);
    EXPECT_EQ(CentsOf(status.value), 1);
    EXPECT_TRUE(ItemStatus::BodyRows(status).contains(kKaupRow + QStringLiteral("[> 0,0000]:: [> 0,00]:: [> 0,01]::")));
    const ItemTurnoverFigures turnover =
        turnoverFigures({QDate(2025, 1, 1), QDate(2025, 1, 31), QString(), QString(), QString()});
    ASSERT_EQ(turnover.lines.size(), 1);
    EXPECT_DOUBLE_EQ(turnover.lines.at(0).outQuantity.value(), 3);
    EXPECT_EQ(CentsOf(turnover.lines.at(0).outValue), 999);
    EXPECT_EQ(CentsOf(turnover.outValue), 999);
    const QString rows = ItemTurnover::BodyRows(turnover);
    EXPECT_TRUE(rows.contains(QStringLiteral("[> 3,0000]:: [> 3,33]:: [> 9,99]::"))) << rows.toStdString();
}

TEST_F(StockReportTest, StockStatusFiltersByTheRowsOwnDepartmentAndTheExactItem)
{
    item(QStringLiteral("KAUP1"), QStringLiteral("G"));
    item(QStringLiteral("ABI"), QStringLiteral("H"));
    stockOpening(1, QStringLiteral("2023-12-31"));
    stockOpeningRow(1, QStringLiteral("KAUP"), QStringLiteral("YLD"), 2, 20);
    stockOpeningRow(1, QStringLiteral("KAUP"), QStringLiteral("MYYK"), 3, 30);
    itemDoc(QStringLiteral("B"), QStringLiteral("2024-01-05"), QStringLiteral("KAUP"), 1, 12, "NULL", QStringLiteral("YLD"));
    itemDoc(QStringLiteral("B"), QStringLiteral("2024-01-05"), QStringLiteral("KAUP1"), 1, 12, "NULL", QStringLiteral("YLD"));
    itemDoc(QStringLiteral("B"), QStringLiteral("2024-01-05"), QStringLiteral("ABI"), 1, 12, "NULL", QStringLiteral("YLD"));
    itemDoc(QStringLiteral("C"), QStringLiteral("2024-01-06"), QStringLiteral("KAUP"), 2, 0, "10", QStringLiteral("MYYK"));
    itemDoc(QStringLiteral("C"), QStringLiteral("2024-01-07"), QStringLiteral("KAUP"), 1, 0, "10"); // no department
    struct Case {
        const char *department;
        const char *item;
        const char *kaup;  // the KAUP cells, nullptr when not listed
        const char *kaup1; // the KAUP1 cells
    };
    const Case cases[] = {
        {"", "", "[> 3,0000]:: [> 10,67]:: [> 32,00]::", "[> 1,0000]:: [> 12,00]:: [> 12,00]::"},
        {"YLD", "", "[> 3,0000]:: [> 10,67]:: [> 32,00]::", "[> 1,0000]:: [> 12,00]:: [> 12,00]::"},
        {"MYYK", "", "[> 1,0000]:: [> 10,00]:: [> 10,00]::", nullptr},
        {"", "KAUP", "[> 3,0000]:: [> 10,67]:: [> 32,00]::", nullptr},
        {"YLD", "KAUP1", nullptr, "[> 1,0000]:: [> 12,00]:: [> 12,00]::"},
    };
    for (const Case &c : cases) {
        const QString rows = statusRows({QDate(2024, 2, 1), QString::fromUtf8(c.department), QString::fromUtf8(c.item)});
        const QString where = QStringLiteral("%1/%2: ").arg(QString::fromUtf8(c.department), QString::fromUtf8(c.item)) + rows;
        if (c.kaup)
            EXPECT_TRUE(rows.contains(kKaupRow + QString::fromUtf8(c.kaup))) << where.toStdString();
        else
            EXPECT_FALSE(rows.contains(kKaupRow)) << where.toStdString();
        if (c.kaup1)
            EXPECT_TRUE(rows.contains(QStringLiteral(" KAUP1:: Nimi KAUP1:: ") + QString::fromUtf8(c.kaup1)))
                << where.toStdString();
        else
            EXPECT_FALSE(rows.contains(QStringLiteral(" KAUP1::"))) << where.toStdString();
        EXPECT_FALSE(rows.contains(QStringLiteral("ABI"))) << where.toStdString();
    }
}

TEST_F(StockReportTest, AQuantityNettedToAFloatResidueHasNoUnitCost)
{
    EXPECT_NE(0.1 + 0.2 - 0.3, 0.0);
    EXPECT_EQ(stockUnitValue(0.1 + 0.2 - 0.3, 1.0), 0.0);
    EXPECT_EQ(stockUnitValue(0.00004, 1.0), 0.0);
    EXPECT_EQ(stockUnitValue(0.0001, 1.0), 10000.0);
    EXPECT_EQ(stockUnitValue(-2, -3), 1.5);
    EXPECT_EQ(stockCells(MoneySum(0.1 + 0.2 - 0.3), 0.3), QStringLiteral("[> 0,0000]:: [> 0,00]:: [> 0,30]"));

    // In 0,1 and 0,2 at 10, out 0,3 at a cost of 9: no stock, 0,30 of value left.
    itemDoc(QStringLiteral("B"), QStringLiteral("2024-01-02"), QStringLiteral("KAUP"), 0.1, 10);
    itemDoc(QStringLiteral("B"), QStringLiteral("2024-01-03"), QStringLiteral("KAUP"), 0.2, 10);
    itemDoc(QStringLiteral("A"), QStringLiteral("2024-01-04"), QStringLiteral("KAUP"), 0.3, 20, QStringLiteral("9"));
    const QString status = statusRows({QDate(2024, 1, 31), QString(), QString()});
    EXPECT_TRUE(status.contains(kKaupRow + QStringLiteral("[> 0,0000]:: [> 0,00]:: [> 0,30]::"))) << status.toStdString();

    // A receipt of 0,1 and 0,2 taken back by a receipt of -0,3: the incoming side nets to a residue.
    itemDoc(QStringLiteral("D"), QStringLiteral("2024-01-05"), QStringLiteral("KAUP"), -0.3, 10);
    const QString turnover = turnoverRows({QDate(2024, 1, 1), QDate(2024, 1, 31), QString(), QString(), QString()});
    EXPECT_TRUE(
        turnover.contains(kKaupRow + QStringLiteral("[> 0,0000]:: [> 0,00]:: [> 0,00]:: [> 0,3000]:: [> 9,00]:: [> 2,70]::")))
        << turnover.toStdString();
    EXPECT_FALSE(turnover.contains(u'e')) << turnover.toStdString();
}

TEST_F(StockReportTest, TurnoverByEntryDateItemTypeAndRowDepartment)
{
    item(QStringLiteral("A10"), QStringLiteral("G"));
    item(QStringLiteral("A9"), QStringLiteral("G"));
    item(QStringLiteral("ABI"), QStringLiteral("H"));
    item(QStringLiteral("TYHI"), QString());
    // In 1 at 1,00 and 2 at 2,00; out 1 at cost 1,50 (price 9), one without cost.
    itemDoc(QStringLiteral("B"), QStringLiteral("2024-02-01"), QStringLiteral("A9"), 1, 1, "NULL", QStringLiteral("YLD"));
    itemDoc(QStringLiteral("D"), QStringLiteral("2024-02-02"), QStringLiteral("A9"), 2, 2, "NULL", QStringLiteral("MYYK"));
    itemDoc(QStringLiteral("A"), QStringLiteral("2024-02-03"), QStringLiteral("A9"), 1, 9, QStringLiteral("1.5"),
            QStringLiteral("YLD"));
    itemDoc(QStringLiteral("C"), QStringLiteral("2024-02-04"), QStringLiteral("A9"), 1, 9, "NULL", QStringLiteral("YLD"));
    itemDoc(QStringLiteral("A"), QStringLiteral("2024-02-05"), QStringLiteral("A10"), 1, 10, QStringLiteral("4"));
    itemDoc(QStringLiteral("A"), QStringLiteral("2024-02-05"), QStringLiteral("TEENUS"), 2, 50, QStringLiteral("7"));
    itemDoc(QStringLiteral("B"), QStringLiteral("2024-02-05"), QStringLiteral("ABI"), 1, 3);
    itemDoc(QStringLiteral("B"), QStringLiteral("2024-02-05"), QStringLiteral("TYHI"), 1, 3);
    // Dated outside the period, posted inside it (counted: stock moves on
    // the date its entries carry); and the other way round (not counted).
    itemDoc(QStringLiteral("B"), QStringLiteral("2024-01-31"), QStringLiteral("A10"), 5, 5, "NULL", QString(),
            QStringLiteral("2024-02-10"));
    itemDoc(QStringLiteral("B"), QStringLiteral("2024-02-10"), QStringLiteral("A10"), 1, 5, "NULL", QString(),
            QStringLiteral("2024-03-10"));

    const QString a9 = QStringLiteral(" A9:: Nimi A9:: ");
    const QString a10 = QStringLiteral(" A10:: Nimi A10:: ");
    const QString teenus = QStringLiteral(" TEENUS:: Konsultatsioonitund:: ");
    const QDate from(2024, 2, 1), to(2024, 2, 29);

    QString rows = turnoverRows({from, to, QString(), QString(), QString()});
    EXPECT_TRUE(rows.contains(a9 + QStringLiteral("[> 3,0000]:: [> 1,67]:: [> 5,00]:: [> 2,0000]:: [> 0,75]:: [> 1,50]::")))
        << rows.toStdString();
    EXPECT_TRUE(rows.contains(a10 + QStringLiteral("[> 5,0000]:: [> 5,00]:: [> 25,00]:: [> 1,0000]:: [> 4,00]:: [> 4,00]::")))
        << rows.toStdString();
    EXPECT_TRUE(
        rows.contains(teenus + QStringLiteral("[> 0,0000]:: [> 0,00]:: [> 0,00]:: [> 2,0000]:: [> 50,00]:: [> 100,00]::")));
    EXPECT_FALSE(rows.contains(QStringLiteral("ABI")));
    EXPECT_FALSE(rows.contains(QStringLiteral("TYHI")));
    // Code order as text: A10 before A9.
    EXPECT_LT(rows.indexOf(a10), rows.indexOf(a9));
    EXPECT_LT(rows.indexOf(a9), rows.indexOf(teenus));
    EXPECT_TRUE(rows.endsWith(QStringLiteral("t7 [* Kokku:: :: [> 8,0000]:: :: [> 30,00]:: [> 5,0000]:: :: [> 105,50]}}]]")))
        << rows.toStdString();

    rows = turnoverRows({from, to, QString(), QString(), QStringLiteral("G")});
    EXPECT_TRUE(rows.contains(a9));
    EXPECT_FALSE(rows.contains(teenus));
    rows = turnoverRows({from, to, QString(), QString(), QStringLiteral("S")});
    EXPECT_FALSE(rows.contains(a9));
    EXPECT_TRUE(rows.contains(teenus));
    rows = turnoverRows({from, to, QString(), QStringLiteral("A9"), QStringLiteral("S")});
    EXPECT_EQ(rows, QStringLiteral("t7 [* Kokku:: :: [> 0,0000]:: :: [> 0,00]:: [> 0,0000]:: :: [> 0,00]}}]]"));
    // The department of the row, not of the header (all headers are MYYK).
    rows = turnoverRows({from, to, QStringLiteral("YLD"), QString(), QString()});
    EXPECT_TRUE(rows.contains(a9 + QStringLiteral("[> 1,0000]:: [> 1,00]:: [> 1,00]:: [> 2,0000]:: [> 0,75]:: [> 1,50]::")))
        << rows.toStdString();
    EXPECT_FALSE(rows.contains(a10));
    // No dates: every row; the end only: up to it.
    rows = turnoverRows({});
    EXPECT_TRUE(rows.contains(a10 + QStringLiteral("[> 6,0000]:: [> 5,00]:: [> 30,00]::"))) << rows.toStdString();
    rows = turnoverRows({QDate(), QDate(2024, 2, 5), QString(), QString(), QString()});
    EXPECT_TRUE(rows.contains(a10 + QStringLiteral("[> 0,0000]:: [> 0,00]:: [> 0,00]:: [> 1,0000]:: [> 4,00]:: [> 4,00]::")))
        << rows.toStdString();
}

TEST_F(StockReportTest, ACancelledRunShowsNothingAndTheNextRunGivesTheSameFigures)
{
    januaryStock();
    itemDoc(QStringLiteral("A"), QStringLiteral("2024-01-21"), QStringLiteral("TEENUS"), 2, 50);
    ItemStatusReport status;
    status.dateToEdit.SetData(QDate(2024, 1, 31));
    ItemTurnoverReport turnover;
    turnover.dateFromEdit.SetData(QDate(2024, 1, 1));
    turnover.dateToEdit.SetData(QDate(2024, 1, 31));
    struct Panel {
        ReportFrame &frame;
        xCombo &item;
        QPushButton &select;
        int steps;
    };
    const Panel panels[] = {{status.frame(), status.itemEdit, status.selectBtn, 8},
                            {turnover.frame(), turnover.itemEdit, turnover.selectBtn, 7}};
    for (const Panel &panel : panels) {
        Shown shown;
        QObject watch; // its timer ends with this panel's turn
        closeReportWhenShown(&watch, shown);
        panel.frame.Run();
        ASSERT_EQ(shown.windows, 1);
        const QString first = shown.body;
        EXPECT_TRUE(first.contains(kKaupRow)) << first.toStdString();
        for (int cancelAt = 1; cancelAt <= panel.steps; ++cancelAt) {
            reportprogress::setTestHook([cancelAt](int position, int) { return position >= cancelAt; });
            panel.frame.Run();
            EXPECT_EQ(shown.windows, 1) << cancelAt;
            EXPECT_FALSE(panel.frame.isRunning());
            EXPECT_TRUE(panel.item.IsEditable());
            EXPECT_TRUE(panel.select.isEnabled());
            sql::Query q(panel.frame.scratch()->db());
            ASSERT_TRUE(q.exec(QStringLiteral("select (select count(*) from ITEMS) + (select count(*) from ITEMINITDATA)")));
            ASSERT_TRUE(q.next());
            EXPECT_EQ(q.value(0).toInt(), 0) << cancelAt;

            reportprogress::setTestHook([](int, int) { return false; });
            panel.frame.Run();
            ASSERT_EQ(shown.windows, 2) << cancelAt;
            EXPECT_EQ(shown.body, first) << cancelAt;
            shown.windows = 1;
        }
    }
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'|').toStdString();
}

TEST_F(StockReportTest, NothingFoundStillShowsTheCaptionsAndZeroTotals)
{
    ItemStatusReport status;
    ItemTurnoverReport turnover;
    Shown shown;
    closeReportWhenShown(&status, shown);
    status.frame().Run();
    ASSERT_EQ(shown.windows, 1);
    EXPECT_EQ(shown.body, ItemStatus::BodyStart() + QStringLiteral("t7 [* Kokku:: :: [> 0,0000]:: :: [> 0,00]}}]]"));
    turnover.frame().Run();
    ASSERT_EQ(shown.windows, 2);
    EXPECT_EQ(shown.body,
              ItemTurnover::BodyStart()
                  + QStringLiteral("t7 [* Kokku:: :: [> 0,0000]:: :: [> 0,00]:: [> 0,0000]:: :: [> 0,00]}}]]"));
    EXPECT_TRUE(shown.header.endsWith(QStringLiteral("[3 [* Artiklite käibeandmik ]]&[2 ]"))) << shown.header.toStdString();
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

TEST_F(StockReportTest, ItemCodesAndNamesAreEscaped)
{
    item(QStringLiteral("Q[1&"), QStringLiteral("G"));
    itemDoc(QStringLiteral("B"), QStringLiteral("2024-01-05"), QStringLiteral("Q[1&"), 1, 2);
    const QString row =
        QStringLiteral(" %1:: %2:: ").arg(qtfEscape(QStringLiteral("Q[1&")), qtfEscape(QStringLiteral("Nimi Q[1&")));
    EXPECT_NE(qtfEscape(QStringLiteral("Q[1&")), QStringLiteral("Q[1&"));
    EXPECT_TRUE(statusRows({}).contains(row + QStringLiteral("[> 1,0000]:: [> 2,00]:: [> 2,00]::")));
    EXPECT_TRUE(turnoverRows({}).contains(row + QStringLiteral("[> 1,0000]:: [> 2,00]:: [> 2,00]::")));
}

// Page 1 of the stock status shows before its last items are read, and the
// body read on in steps while it shows is the whole read's.
namespace {

// A stock register's panel over 2015 on manyItemRows' books: run gets its
// frame; body is its whole body as one read prints it.
struct ManyItemsPanel {
    const char *name;
    std::function<void(const std::function<void(ReportFrame &)> &)> run;
    QString body;
};

} // namespace

// Both stock registers read their first items before the report window
// shows, the rest while it shows page 1.
TEST_F(StockReportTest, StockStatusPageOneShowsBeforeItsLastItemsAreRead)
{
    manyItemRows(400);
    const ManyItemsPanel panels[] = {
        {"Laoseis",
         [](const std::function<void(ReportFrame &)> &run) {
             ItemStatusReport p;
             p.dateToEdit.SetData(QDate(2015, 12, 31));
             run(p.frame());
         },
         ItemStatus::BodyStart() + statusRows({QDate(2015, 12, 31), QString(), QString()})},
        {"Laokäive",
         [](const std::function<void(ReportFrame &)> &run) {
             ItemTurnoverReport p;
             p.dateFromEdit.SetData(QDate(2015, 1, 1));
             p.dateToEdit.SetData(QDate(2015, 12, 31));
             run(p.frame());
         },
         ItemTurnover::BodyStart() + turnoverRows({QDate(2015, 1, 1), QDate(2015, 12, 31), QString(), QString(), QString()})},
    };
    for (const ManyItemsPanel &panel : panels) {
        SCOPED_TRACE(panel.name);
        ShownAtFirst run;
        panel.run([&run](ReportFrame &frame) { run = shownAtFirst(frame); });
        EXPECT_FALSE(run.wholeAtFirst);
        EXPECT_TRUE(run.pageOneAtFirst);
        ASSERT_TRUE(run.laidOut);
        const QString &body = run.body;
        EXPECT_EQ(body.toStdString(), panel.body.toStdString());
        EXPECT_TRUE(body.contains(QStringLiteral(" SUUR0399:: Kaup 0399:: ")));
        EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'|').toStdString();
    }
}

// A few items of more rows than page 1 reads before the report window
// shows: page 1 shows before their rows are read whole, and the report
// comes whole after it.
TEST_F(StockReportTest, StockStatusPageOneShowsBeforeTheRowsOfAFewItemsAreReadWhole)
{
    // Three slices more than page 1 reads: the window's first part brings
    // no line.
    const qint64 rows = (ItemStatus::kPageOneSlices + 3) * ItemStatus::kRestSliceRows;
    for (const int items : {1, 3}) {
        SCOPED_TRACE(items);
        ASSERT_TRUE(company->exec(QStringLiteral("delete from DOCROW")));
        ASSERT_TRUE(company->exec(QStringLiteral("delete from DOCHEADER")));
        ASSERT_TRUE(company->exec(QStringLiteral("delete from ITEMS")));
        ASSERT_NO_FATAL_FAILURE(fewItemsOfManyRows(items, int(rows)));
        const ItemStatusInputs in{QDate(2015, 12, 31), QString(), QString()};
        ShownAtFirst run;
        {
            ItemStatusReport p;
            p.dateToEdit.SetData(in.date);
            run = shownAtFirst(p.frame());
        }
        EXPECT_FALSE(run.wholeAtFirst);
        EXPECT_TRUE(run.pageOneAtFirst);
        ASSERT_TRUE(run.laidOut);
        EXPECT_EQ(run.body.toStdString(), (ItemStatus::BodyStart() + statusRows(in)).toStdString());
        EXPECT_EQ(run.body.count(QStringLiteral(" Nimi MITU")), items);
        EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'|').toStdString();
    }
}

// A write to the books while a stock register reads its last items takes
// the report away with "Kanded muutusid aruande koostamise ajal": its parts
// would not be of one moment of the books.
TEST_F(StockReportTest, AWriteWhileTheStockStatusReadsItsLastItemsShowsTheBooksChangedAndNoReport)
{
    manyItemRows(400);
    const std::function<void(const std::function<void(ReportFrame &)> &)> panels[] = {
        [](const std::function<void(ReportFrame &)> &run) {
            ItemStatusReport p;
            p.dateToEdit.SetData(QDate(2015, 12, 31));
            run(p.frame());
        },
        [](const std::function<void(ReportFrame &)> &run) {
            ItemTurnoverReport p;
            p.dateFromEdit.SetData(QDate(2015, 1, 1));
            p.dateToEdit.SetData(QDate(2015, 12, 31));
            run(p.frame());
        },
    };
    for (const auto &panel : panels) {
        dialogs.clear();
        panel([&](ReportFrame &frame) {
            const ChangedUnderTheReport run = changedUnderTheReport(frame, [&] {
                return company->exec(QStringLiteral("update DOCROW set AMOUNT = AMOUNT + 1 where ITEMID = 'SUUR0399'"));
            });
            EXPECT_EQ(run, ChangedUnderTheReport::takenAway());
        });
        ASSERT_EQ(dialogs.texts().size(), 1);
        EXPECT_TRUE(dialogs.texts().front().contains(QStringLiteral("Kanded muutusid aruande koostamise ajal")))
            << dialogs.texts().front().toStdString();
    }
}

TEST_F(StockReportTest, TheReportsColumnRunsTheTwoStockPanels)
{
    registerLedgerButtons();
    EXPECT_TRUE(hasColumnHandler(ColumnButton::ItemStatusReport));
    EXPECT_TRUE(hasColumnHandler(ColumnButton::ItemTurnoverReport));
    clearColumnHandlers();
}

// A company whose document rows do not read: each panel shows the error in
// its one form and no report, and its inputs are given back.
TEST_F(StockReportTest, ADatabaseErrorIsShownAndNoReportFollows)
{
    januaryStock();
    ASSERT_TRUE(company->exec(QStringLiteral("alter table DOCROW rename to OLDROWS")));
    ItemStatusReport status;
    status.dateToEdit.SetData(QDate(2024, 1, 31));
    ItemTurnoverReport turnover;
    turnover.dateFromEdit.SetData(QDate(2024, 1, 1));
    turnover.dateToEdit.SetData(QDate(2024, 1, 31));
    struct Panel {
        ReportFrame &frame;
        xCombo &item;
    };
    const Panel panels[] = {{status.frame(), status.itemEdit}, {turnover.frame(), turnover.itemEdit}};
    for (const Panel &panel : panels) {
        dialogs.clear();
        Shown shown;
        QObject watch;
        closeReportWhenShown(&watch, shown);
        panel.frame.Run();
        EXPECT_EQ(shown.windows, 0);
        ASSERT_EQ(dialogs.count(), 1) << dialogs.texts().join(u'|').toStdString();
        const QString text = dialogs.lastText();
        EXPECT_TRUE(text.startsWith(QStringLiteral("[* ")) && text.endsWith(u']') && text.contains(QStringLiteral("DOCROW")))
            << text.toStdString();
        EXPECT_TRUE(panel.item.IsEditable());
    }
}

namespace {

// A movement's figures as a line to compare: item, department, type,
// quantity at four decimals, value in cents, and the quantity and its value
// at the price at six decimals.
QString movementLine(const StockMovement &m)
{
    return QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
        .arg(m.item, IsNullValue(m.department) ? QStringLiteral("-") : m.department.toString(), m.docType)
        .arg(m.stockQuantity.text(4))
        .arg(CentsOf(m.stockValue))
        .arg(RoundTo(m.amount.value(), 6))
        .arg(RoundTo(m.priceValue, 6));
}

QStringList movementLines(const std::vector<StockMovement> &moves)
{
    QStringList lines;
    for (const StockMovement &m : moves)
        lines << movementLine(m);
    lines.sort();
    return lines;
}

// The item rows the filter selects, each read by the driver and valued by
// the save's rule row by row (rowStockMove), summed per item, department
// and type in whole cents and ten-thousandths: what the registers must show.
// The filter's range of item codes as terms of a condition, its bounds
// added to values.
QString itemRange(const StockMovementFilter &filter, QVariantList &values)
{
    QString terms;
    if (!filter.itemAbove.isNull()) {
        terms += QStringLiteral(" and DOCROW.ITEMID > ?");
        values << filter.itemAbove;
    }
    if (!filter.itemUpTo.isNull()) {
        terms += QStringLiteral(" and DOCROW.ITEMID <= ?");
        values << filter.itemUpTo;
    }
    return terms;
}

QStringList movementsRowByRow(const StockMovementFilter &filter)
{
    QString where = QStringLiteral("DOCROW.ROWTYPE = 'R' and DOCROW.ITEMID is not null");
    QVariantList values;
    const struct {
        const QString &value;
        const char *term;
    } terms[] = {{filter.department, " and DOCROW.DEPARTMENTID = ?"},
                 {filter.item, " and DOCROW.ITEMID = ?"},
                 {filter.after, " and DOCHEADER.TRDATE > ?"},
                 {filter.from, " and DOCHEADER.TRDATE >= ?"},
                 {filter.to, " and DOCHEADER.TRDATE <= ?"}};
    for (const auto &t : terms)
        if (!t.value.isEmpty()) {
            where += QLatin1String(t.term);
            values << t.value;
        }
    where += itemRange(filter, values);
    sql::Query q(companyDb());
    EXPECT_TRUE(q.exec(QStringLiteral("select DOCROW.ITEMID, DOCROW.DEPARTMENTID, DOCHEADER.DOCTYPE, DOCROW.AMOUNT, "
                                      "DOCROW.PRICE, DOCROW.SUM, DOCROW.COST from DOCROW inner join DOCHEADER on "
                                      "DOCROW.DOCID = DOCHEADER.ID where ")
                           + where,
                       values))
        << q.error().toStdString();
    struct Sums {
        StockMovement m;
        qint64 quantity = 0, cents = 0;
    };
    std::map<QString, Sums> groups;
    EXPECT_TRUE(q.forEachRow([&] {
        const QVariant department = q.value(1);
        const QString type = q.value(2).toString();
        const QString key =
            q.value(0).toString() + u'|' + (IsNullValue(department) ? QString() : department.toString()) + u'|' + type;
        Sums &s = groups[key];
        if (s.m.item.isEmpty()) {
            s.m.item = q.value(0).toString();
            s.m.department = department;
            s.m.docType = type;
        }
        const StockMove move = rowStockMove(type, q.value(3), q.value(5), q.value(6));
        s.quantity += std::llround(move.quantity * 10000);
        s.cents += CentsOf(move.value);
        s.m.amount += MoneySum(ValueToDouble(q.value(3)));
        s.m.priceValue += ValueToDouble(q.value(3)) * ValueToDouble(q.value(4));
    }));
    std::vector<StockMovement> moves;
    for (auto &[key, s] : groups) {
        s.m.stockQuantity = MoneySum(double(s.quantity) / 10000);
        s.m.stockValue = double(s.cents) / 100;
        moves.push_back(s.m);
    }
    return movementLines(moves);
}

// Item rows of every kind a register meets: four types, items of one row and
// of many, rows with no department, an empty one or one of two, quantities
// and costs not in whole cents (as the costing stores averages), and values
// as a damaged or hand-made file may hold them (a text that is no number, an
// empty text, an integer, NULL, a blob); and rows that are no item rows.
class StockMovementRows : public StockReportTest {
protected:
    void SetUp() override
    {
        StockReportTest::SetUp();
        QStringList sqlText;
        const char *types[] = {"A", "B", "C", "D"};
        const char *items[] = {"KAUP", "RAAMAT", "KAUP", "X12", "KAUP", "TEENUS"};
        const char *departments[] = {"NULL", "'YLD'", "''", "'MYYK'", "'YLD'"};
        const char *odd[] = {"'2,5'", "''", "3", "NULL", "x'31'", "'abc'"};
        int row = 0;
        for (int doc = 1; doc <= 30; ++doc) {
            const QString date = QDate(2024, 1, 1).addDays(doc * 11).toString(Qt::ISODate);
            sqlText << QStringLiteral("insert into DOCHEADER (DOCTYPE, DOCNO, DOCDATE, TRDATE) values ('%2', 'N%1', "
                                      "'%3', '%4')")
                           .arg(doc)
                           .arg(QLatin1String(types[doc % 4]), date,
                                doc % 5 == 0 ? QDate::fromString(date, Qt::ISODate).addDays(3).toString(Qt::ISODate) : date);
            for (int r = 0; r < 1 + doc % 3; ++r, ++row) {
                const double amount = 0.3 + (row % 9) * 1.23456;
                const double cost = 4.1 + row / 7.0;
                QString amountText = QString::number(amount, 'g', 17), costText = QString::number(cost, 'g', 17);
                QString sumText = QString::number(RoundCents(amount * (5 + row % 4)), 'g', 17);
                if (row % 11 == 5)
                    amountText = QLatin1String(odd[row % 6]);
                if (row % 13 == 6)
                    costText = QLatin1String(odd[(row + 1) % 6]);
                if (row % 17 == 7)
                    sumText = QLatin1String(odd[(row + 2) % 6]);
                sqlText << QStringLiteral("insert into DOCROW (DOCID, ROWTYPE, ITEMID, DEPARTMENTID, AMOUNT, PRICE, COST, SUM) "
                                          "values ((select max(ID) from DOCHEADER), '%2', %3, %4, %5, %6, %7, %8)")
                               .arg(row % 19 == 3 ? QStringLiteral("S") : QStringLiteral("R"),
                                    row % 23 == 4 ? QStringLiteral("NULL") : u'\'' + QLatin1String(items[row % 6]) + u'\'',
                                    QLatin1String(departments[row % 5]), amountText)
                               .arg(5 + row % 4)
                               .arg(costText, sumText);
            }
        }
        ASSERT_TRUE(company->execAll(sqlText));
        m_rows = value(QStringLiteral("select count(*) from DOCROW")).toLongLong();
        m_kaupRows = value(QStringLiteral("select count(*) from DOCROW where ITEMID = 'KAUP'")).toLongLong();
    }

    qint64 m_rows = 0, m_kaupRows = 0;
};

// Department, item, after, from, to.
const StockMovementFilter kMovementFilters[] = {
    {QString(), QString(), QString(), QString(), QString()},
    {QString(), QStringLiteral("KAUP"), QString(), QString(), QString()},
    {QStringLiteral("YLD"), QString(), QString(), QString(), QString()},
    {QString(), QString(), QString(), QStringLiteral("2024-03-01"), QStringLiteral("2024-09-30")},
    {QString(), QString(), QStringLiteral("2024-05-05"), QString(), QString()},
    {QStringLiteral("MYYK"), QStringLiteral("KAUP"), QString(), QString(), QStringLiteral("2024-12-31")},
};

} // namespace

// The database groups the item rows by the save's own rule of each row, so
// the registers show what each row moved, whatever the values hold; and it
// reads them in slices of the rows asked for, a poll after each: the same
// figures in one slice or in slices of a row.
TEST_F(StockMovementRows, EachRowIsValuedAsItsSaveMovedTheStockInSlicesOfBoundedRows)
{
    ASSERT_GT(m_rows, 40);
    for (const StockMovementFilter &filter : kMovementFilters) {
        SCOPED_TRACE(
            (filter.item + u'/' + filter.department + u'/' + filter.after + u'/' + filter.from + u'/' + filter.to).toStdString());
        const QStringList expected = movementsRowByRow(filter);
        ASSERT_FALSE(expected.isEmpty());
        // Slices are cut from the item's rows when the filter names one.
        const qint64 rows = filter.item.isEmpty() ? m_rows : m_kaupRows;
        for (const qint64 slice : {kLedgerSliceRows, qint64(1), qint64(3), qint64(7)}) {
            SCOPED_TRACE(slice);
            std::vector<StockMovement> moves;
            QString error;
            qint64 polls = 0;
            ASSERT_TRUE(readStockMovements(
                companyDb(), filter, slice, [&polls] { return ++polls > 0; }, moves, error))
                << error.toStdString();
            EXPECT_EQ(movementLines(moves).join(u'\n'), expected.join(u'\n'));
            // Whole slices of `slice` rows, then the rest.
            EXPECT_EQ(polls, rows / slice + 1);
        }
    }
}

namespace {

// The distinct statements that read DOCROW, gathered while it lives.
struct DocrowStatements {
    QStringList texts;
    StatementWatch watch{[this](const QString &text) {
        if (text.contains(QStringLiteral("from DOCROW")) && !texts.contains(text))
            texts << text;
    }};
};

} // namespace

// Each statement of the read goes to its slice's rows through the row ID or
// the item index, and none sorts: no read takes the period as a whole.
TEST_F(StockMovementRows, EachSliceIsReadThroughItsRangeOfRows)
{
    DocrowStatements read;
    ASSERT_NE(read.watch.handle(), nullptr);
    const QStringList &statements = read.texts;
    for (const StockMovementFilter &filter : kMovementFilters) {
        std::vector<StockMovement> moves;
        QString error;
        ASSERT_TRUE(readStockMovements(companyDb(), filter, 4, {}, moves, error)) << error.toStdString();
    }
    ASSERT_GE(statements.size(), 4);
    for (const QString &text : std::as_const(statements)) {
        const QStringList plan = read.watch.plan(text);
        const QString joined = plan.join(u'|');
        SCOPED_TRACE((text + u'\n' + joined).toStdString());
        ASSERT_FALSE(plan.isEmpty());
        EXPECT_FALSE(joined.contains(QStringLiteral("ORDER BY")));
        EXPECT_FALSE(joined.contains(QStringLiteral("SCAN")));
        EXPECT_TRUE(joined.contains(QRegularExpression(QStringLiteral(
            R"(SEARCH DOCROW USING (INTEGER PRIMARY KEY \(rowid>\?|(COVERING )?INDEX IDX_DOCROW\$ITEMID \(ITEMID=\? AND rowid>\?))"))));
    }
}

namespace {

// An item row as bound: type, item, quantity, price, cost and sum.
struct ExactRow {
    const char *type;
    const char *item;
    double amount, price, cost, sum;
};

} // namespace

// A group's sums are exact whatever its rows hold: quantities, amounts and
// products of whole millionths, and a row finer than a millionth, past 64
// bits of millionths or past money coming after them in the group, in one
// slice or across slices, each sum equal to the rows' sum added one by one.
TEST_F(StockReportTest, MovementSumsAreExactWhenARowLeavesWholeMillionths)
{
    const ExactRow rows[] = {
        // Whole millionths throughout.
        {"B", "PLAIN", 2.5, 1.25, 1, 3.13},
        {"A", "PLAIN", 1.5, 1.25, 0.333333, 0},
        // A quantity finer than a millionth after whole ones.
        {"B", "FINE", 2.5, 2, 1, 5},
        {"B", "FINE", 0.1234567, 2, 1, 0.25},
        {"B", "FINE", 0.5, 2, 1, 1},
        // A product finer than a millionth after whole ones.
        {"C", "PRODUCT", 3, 1.5, 0.5, 0},
        {"C", "PRODUCT", 1.000001, 1.000001, 0.5, 0},
        {"C", "PRODUCT", 2, 2, 0.5, 0},
        // Millionths past 64 bits: two quantities of five million millions.
        {"D", "LARGE", 1, 1, 1, 1},
        {"D", "LARGE", 5e12, 1, 1, 5e12},
        {"D", "LARGE", 5e12, 1, 1, 5e12},
        {"D", "LARGE", 0.25, 1, 1, 0.25},
        // Past money, and back.
        {"A", "BEYOND", 1, 3, 2, 0},
        {"A", "BEYOND", 2e18, 1, 0, 0},
        {"A", "BEYOND", -2e18, 1, 0, 0},
        {"A", "BEYOND", 0.75, 3, 2, 0},
    };
    struct Expected {
        MoneySum quantity, amount, priceValue;
        qint64 cents = 0;
    };
    std::map<QString, Expected> expected;
    sql::Query q(companyDb());
    for (const ExactRow &r : rows) {
        ASSERT_TRUE(q.exec(QStringLiteral("insert into DOCHEADER (DOCTYPE, DOCNO, DOCDATE, TRDATE) values "
                                          "(?, 'X', '2024-01-10', '2024-01-10')"),
                           {QString::fromLatin1(r.type)}))
            << q.error().toStdString();
        ASSERT_TRUE(q.exec(QStringLiteral("insert into DOCROW (DOCID, ROWTYPE, ITEMID, AMOUNT, PRICE, COST, SUM) "
                                          "values ((select max(ID) from DOCHEADER), 'R', ?, ?, ?, ?, ?)"),
                           {QString::fromLatin1(r.item), r.amount, r.price, r.cost, r.sum}))
            << q.error().toStdString();
        Expected &e = expected[QString::fromLatin1(r.item) + u'|' + QString::fromLatin1(r.type)];
        const StockMove move = rowStockMove(stockComesIn(QString::fromLatin1(r.type)), r.amount, r.sum, r.cost);
        e.quantity.add(move.quantity);
        e.amount.add(r.amount);
        e.priceValue += MoneySum::product(r.amount, r.price);
        e.cents += CentsOf(move.value);
    }
    for (const qint64 slice : {kLedgerSliceRows, qint64(1), qint64(2), qint64(3)}) {
        SCOPED_TRACE(slice);
        std::vector<StockMovement> moves;
        QString error;
        ASSERT_TRUE(readStockMovements(companyDb(), {}, slice, {}, moves, error)) << error.toStdString();
        ASSERT_EQ(moves.size(), expected.size());
        for (const StockMovement &m : moves) {
            const QString group = m.item + u'|' + m.docType;
            SCOPED_TRACE(group.toStdString());
            ASSERT_TRUE(expected.contains(group));
            const Expected &e = expected[group];
            EXPECT_TRUE(m.stockQuantity == e.quantity) << m.stockQuantity.text(6).toStdString();
            EXPECT_TRUE(m.amount == e.amount) << m.amount.text(6).toStdString();
            EXPECT_EQ(m.priceValue, e.priceValue.value());
            EXPECT_EQ(CentsOf(m.stockValue), e.cents);
        }
    }
}

namespace {

// Every statement's plan reads no table whole and takes from the item index
// only what it holds (the IDs); each read of movements fetches its rows by
// their IDs. How many reads of movements there were.
int expectRowsFetchedByTheirIds(const StatementWatch &watch, const QStringList &statements)
{
    int reads = 0;
    for (const QString &text : statements) {
        const QString joined = watch.plan(text).join(u'|');
        SCOPED_TRACE((text + u'\n' + joined).toStdString());
        EXPECT_FALSE(joined.isEmpty());
        EXPECT_FALSE(joined.contains(QStringLiteral("SCAN")));
        EXPECT_FALSE(joined.contains(QStringLiteral("USING INDEX IDX_DOCROW$ITEMID")));
        if (text.contains(QStringLiteral("lodrek_stock_moves"))) {
            EXPECT_TRUE(joined.contains(QStringLiteral("SEARCH DOCROW USING INTEGER PRIMARY KEY (rowid=?)")));
            ++reads;
        }
    }
    return reads;
}

} // namespace

// A range of items read through the item index gives the movements of its
// rows in slices of as many of them as asked: each statement fetches its
// rows by their IDs, the index giving only the IDs; none reads rows in the
// index's order (a page fetched a row) or the whole books.
TEST_F(StockMovementRows, ARangeOfItemsFoundThroughTheItemIndexIsReadByItsRowsIDs)
{
    // The reader's statements, not the expectation's.
    QStringList statements;
    bool reading = false;
    StatementWatch watch([&statements, &reading](const QString &text) {
        if (reading && text.contains(QStringLiteral("from DOCROW")) && !statements.contains(text))
            statements << text;
    });
    ASSERT_NE(watch.handle(), nullptr);
    const std::pair<QVariant, QVariant> ranges[] = {
        {QVariant(), QStringLiteral("KAUP")},
        {QStringLiteral("KAUP"), QVariant()},
        {QStringLiteral("KAUP"), QStringLiteral("X12")},
        {QStringLiteral("A"), QStringLiteral("Z")},
        {QStringLiteral("Y"), QStringLiteral("Z")},
    };
    for (StockMovementFilter filter : kMovementFilters)
        for (const auto &[above, upTo] : ranges) {
            filter.itemAbove = above;
            filter.itemUpTo = upTo;
            SCOPED_TRACE((filter.item + u'/' + filter.department + u'/' + filter.after + u'/' + filter.from + u'/' + filter.to
                          + u'/' + above.toString() + u'/' + upTo.toString())
                             .toStdString());
            const QStringList expected = movementsRowByRow(filter);
            QVariantList values;
            QString where = QStringLiteral("ITEMID is not null") + itemRange(filter, values);
            if (!filter.item.isEmpty()) {
                where += QStringLiteral(" and ITEMID = ?");
                values << filter.item;
            }
            sql::Query count(companyDb());
            ASSERT_TRUE(count.exec(QStringLiteral("select count(*) from DOCROW where ") + where, values));
            qint64 rows = 0;
            ASSERT_TRUE(count.forEachRow([&] { rows = count.value(0).toLongLong(); }));
            for (const qint64 slice : {kLedgerSliceRows, qint64(1), qint64(3), qint64(7)}) {
                SCOPED_TRACE(slice);
                reading = true;
                StockMovementReader reader(companyDb(), filter, slice, StockRowOrder::ItemIndex);
                qint64 slices = 0;
                while (!reader.atEnd() && slices <= rows) {
                    ASSERT_TRUE(reader.readSlice()) << reader.error().toStdString();
                    ++slices;
                }
                reading = false;
                std::vector<StockMovement> moves;
                ASSERT_TRUE(reader.take(moves)) << reader.error().toStdString();
                EXPECT_EQ(movementLines(moves).join(u'\n'), expected.join(u'\n'));
                // Whole slices of `slice` rows and the rest, the last known
                // as such: no read after it.
                EXPECT_EQ(slices, std::max<qint64>(1, (rows + slice - 1) / slice));
            }
        }
    ASSERT_GE(statements.size(), 4);
    EXPECT_GT(expectRowsFetchedByTheirIds(watch, statements), 0);
}

namespace {

// The most rows one run of a statement on the company connection gave
// while it lives.
class RowsOfAStatement {
public:
    RowsOfAStatement() : m_db(sql::sqliteConnection(companyDb()))
    {
        if (m_db)
            sqlite3_trace_v2(m_db, SQLITE_TRACE_STMT | SQLITE_TRACE_ROW, &RowsOfAStatement::traced, this);
    }
    ~RowsOfAStatement()
    {
        if (m_db)
            sqlite3_trace_v2(m_db, 0, nullptr, nullptr);
    }
    RowsOfAStatement(const RowsOfAStatement &) = delete;
    RowsOfAStatement &operator=(const RowsOfAStatement &) = delete;
    bool watching() const { return m_db != nullptr; }
    qint64 most() const { return m_most; }

private:
    static int traced(unsigned type, void *self, void *statement, void *)
    {
        auto *watch = static_cast<RowsOfAStatement *>(self);
        qint64 &rows = watch->m_rows[statement];
        rows = type == SQLITE_TRACE_STMT ? 0 : rows + 1;
        watch->m_most = std::max(watch->m_most, rows);
        return 0;
    }
    sqlite3 *m_db = nullptr;
    std::map<void *, qint64> m_rows;
    qint64 m_most = 0;
};

} // namespace

// The rows of one item through the item index are walked a slice at a time,
// however many the item has: no statement gives more than a row (the next
// slice's last ID, whether a row follows it, the slice's movements), and
// the slices give the item's movements.
TEST_F(StockMovementRows, OneItemsRowsThroughTheItemIndexAreWalkedASliceAStatement)
{
    ASSERT_GT(m_kaupRows, 7);
    StockMovementFilter filter;
    filter.item = QStringLiteral("KAUP");
    const QStringList expected = movementsRowByRow(filter);
    for (const qint64 slice : {qint64(1), qint64(3), qint64(7)}) {
        SCOPED_TRACE(slice);
        std::vector<StockMovement> moves;
        {
            const RowsOfAStatement rows;
            ASSERT_TRUE(rows.watching());
            StockMovementReader reader(companyDb(), filter, slice, StockRowOrder::ItemIndex);
            for (qint64 slices = 0; !reader.atEnd() && slices <= m_kaupRows; ++slices)
                ASSERT_TRUE(reader.readSlice()) << reader.error().toStdString();
            EXPECT_TRUE(reader.atEnd());
            ASSERT_TRUE(reader.take(moves)) << reader.error().toStdString();
            EXPECT_EQ(rows.most(), 1);
        }
        EXPECT_EQ(movementLines(moves).join(u'\n'), expected.join(u'\n'));
    }
}

// A write to the books between two slices fails both registers: their
// parts would not be of one moment of the books.
namespace {

// A register's Load in slices of five rows, the books written at the second
// poll, before the last slice (a read unwritten polls more often): false,
// with the register's error.
template <class Register, class Inputs>
QString loadAcrossAWrite(const std::function<bool()> &write)
{
    int polls = 0;
    const auto load = [&polls](Register &reader, const std::function<void()> &atSecond) {
        return reader.Load(
            Inputs(), [] { return true; },
            [&] {
                if (++polls == 2)
                    atSecond();
                return true;
            });
    };
    {
        sql::ScratchDatabase scratch;
        EXPECT_TRUE(scratch.execAll(Register::createStatements()));
        Register whole(companyDb(), scratch.db(), 5);
        EXPECT_TRUE(load(whole, [] {})) << whole.error().toStdString();
        EXPECT_GT(polls, 2);
    }
    polls = 0;
    sql::ScratchDatabase scratch;
    EXPECT_TRUE(scratch.execAll(Register::createStatements()));
    Register reader(companyDb(), scratch.db(), 5);
    EXPECT_FALSE(load(reader, [&] { EXPECT_TRUE(write()); }));
    EXPECT_GE(polls, 2);
    return reader.error();
}

} // namespace

TEST_F(StockMovementRows, AWriteBetweenTwoSlicesFailsTheRegisters)
{
    const auto write = [this] { return company->exec(QStringLiteral("update DOCROW set PRICE = PRICE + 1 where ID = 1")); };
    const QString changed = QStringLiteral("Kanded muutusid aruande koostamise ajal");
    EXPECT_EQ((loadAcrossAWrite<ItemStatus, ItemStatusInputs>(write)), changed);
    EXPECT_EQ((loadAcrossAWrite<ItemTurnover, ItemTurnoverInputs>(write)), changed);
}

namespace {

// The rows of StockMovementRows and what other tools write beside them:
// goods items of many rows and of one, an empty code (none), an item's code
// decomposed beside the same code composed, one to escape, an item the
// rows name but the list lacks; an opening balance of three-decimal
// quantities, a huge value, an empty department and an empty quantity;
// three-decimal quantities and amounts and the largest sums on the rows.
class StockStatusParts : public StockMovementRows {
protected:
    void SetUp() override
    {
        StockMovementRows::SetUp();
        const QString decomposed = QStringLiteral("A\u0308X"), composed = QStringLiteral("\u00C4X");
        QStringList goods{QStringLiteral(""), decomposed, composed, QStringLiteral("Q[1&"), QStringLiteral("SUUR")};
        for (int i = 0; i < 24; ++i)
            goods << QStringLiteral("G%1").arg(i, 2, 10, QLatin1Char('0'));
        for (const QString &code : std::as_const(goods))
            item(code, QStringLiteral("G"));
        stockOpening(1, QStringLiteral("2023-12-31"));
        sql::Query q(companyDb());
        const QString opening = QStringLiteral("insert into ITEMINITDATA (DOCID, ITEMID, DEPARTMENTID, AMOUNT, SUM) "
                                               "values (1, ?, ?, ?, ?)");
        const QVariantList openings[] = {
            {QStringLiteral("KAUP"), QVariant(), 10.125, 50.375},
            {QStringLiteral("KAUP"), QStringLiteral(""), 1.001, 2.005},
            {decomposed, QStringLiteral("YLD"), 3.5, 999999999999.99},
            {QStringLiteral("G03"), QVariant(), QStringLiteral(""), 7},
            {QStringLiteral("G23"), QStringLiteral("YLD"), 2.125, 11.111},
            {QStringLiteral(""), QVariant(), 1, 1},
        };
        for (const QVariantList &row : openings)
            ASSERT_TRUE(q.exec(opening, row)) << q.error().toStdString();
        // The rows: type, item, department, quantity, price, cost, sum.
        const QString header = QStringLiteral("insert into DOCHEADER (DOCTYPE, DOCNO, DOCDATE, TRDATE) values (?, 'P', ?, ?)");
        const QString row = QStringLiteral("insert into DOCROW (DOCID, ROWTYPE, ITEMID, DEPARTMENTID, AMOUNT, PRICE, COST, SUM) "
                                           "values ((select max(ID) from DOCHEADER), 'R', ?, ?, ?, ?, ?, ?)");
        const char *types[] = {"B", "A", "D", "C"};
        for (int n = 0; n < 120; ++n) {
            const QString date = QDate(2024, 1, 2).addDays(n * 3).toString(Qt::ISODate);
            ASSERT_TRUE(q.exec(header, {QString::fromLatin1(types[n % 4]), date, date})) << q.error().toStdString();
            const QString code = n % 7 == 0 ? goods.at(n / 7 % 5) : goods.at(5 + n % 24);
            const QVariant department = n % 3 == 0 ? QVariant()
                : n % 3 == 1                       ? QVariant(QStringLiteral("YLD"))
                                                   : QVariant(QString(""));
            const double amount = 1.125 + n % 5 * 0.333;
            const double sum = code == QStringLiteral("SUUR") ? 999999999999.99 : RoundTo(amount * 7.125, 3);
            ASSERT_TRUE(q.exec(row, {code, department, amount, 7.125, 3.3333 + n % 3, sum})) << q.error().toStdString();
        }
        // Rows of an item the list lacks.
        ASSERT_TRUE(q.exec(header, {QStringLiteral("B"), QStringLiteral("2024-02-02"), QStringLiteral("2024-02-02")}));
        ASSERT_TRUE(q.exec(row, {QStringLiteral("POLE"), QVariant(), 2, 3, 3, 6}));
        // An empty code another tool stored as a text, not as NULL: it
        // stands for none, and the items after it are read all the same.
        ASSERT_TRUE(company->exec(QStringLiteral("insert into DOCROW (DOCID, ROWTYPE, ITEMID, AMOUNT, PRICE, COST, SUM) "
                                                 "values ((select max(ID) from DOCHEADER), 'R', '', 2, 3, 3, 6)")));
    }

    // A status reading slices of `sliceRows` rows (four), the first
    // `indexedLines` lines through the item index, the rest's lines handed
    // out `restLines` (two) a part.
    struct Run {
        sql::ScratchDatabase scratch;
        std::unique_ptr<ItemStatus> status;
        explicit Run(qsizetype indexedLines = ItemStatus::kIndexedLines, qint64 sliceRows = 4, qsizetype restLines = 2)
        {
            EXPECT_TRUE(scratch.execAll(ItemStatus::createStatements()));
            status = std::make_unique<ItemStatus>(companyDb(), scratch.db(), sliceRows, indexedLines, restLines);
        }
    };

    // The body read at once, as printed: every row in one slice in the
    // order they are kept, every line in one part.
    static QString wholeBody(const ItemStatusInputs &in)
    {
        constexpr qint64 kEverything = qint64(1) << 30;
        Run run(0, kEverything, kEverything);
        EXPECT_TRUE(run.status->Begin(in, [] { return true; })) << run.status->error().toStdString();
        QList<ItemStatusLine> lines, part;
        for (int parts = 0; !run.status->atEnd() && parts < 10; ++parts) {
            EXPECT_TRUE(run.status->Next(part, kEverything)) << run.status->error().toStdString();
            lines += part;
        }
        EXPECT_TRUE(run.status->atEnd());
        ItemStatusFigures figures = run.status->totals();
        figures.lines = lines;
        return ItemStatus::BodyStart() + ItemStatus::BodyRows(figures);
    }

    // Load's body, as printed.
    static QString loadedBody(const ItemStatusInputs &in)
    {
        Run run;
        EXPECT_TRUE(run.status->Load(in, [] { return true; })) << run.status->error().toStdString();
        ItemStatusFigures figures;
        EXPECT_TRUE(run.status->Figures(figures));
        return ItemStatus::BodyStart() + ItemStatus::BodyRows(figures);
    }

    // The body read in parts of `rows` item rows, the first indexedLines
    // lines through the item index, printed part by part; the parts it took
    // into *parts.
    static QString bodyInParts(const ItemStatusInputs &in, qint64 rows, qsizetype indexedLines, int *parts)
    {
        Run run(indexedLines);
        int steps = 0;
        EXPECT_TRUE(run.status->Begin(in, [&steps] { return ++steps > 0; })) << run.status->error().toStdString();
        EXPECT_EQ(steps, 2);
        QString body = ItemStatus::BodyStart();
        *parts = 0;
        while (!run.status->atEnd() && *parts < 10000) {
            QList<ItemStatusLine> lines;
            if (!run.status->Next(lines, rows)) {
                ADD_FAILURE() << run.status->error().toStdString();
                break;
            }
            ++*parts;
            ItemStatus::AppendRows(lines, body);
        }
        return body + ItemStatus::BodyEnd(run.status->totals());
    }
};

} // namespace

// The stock status read in parts of items, in code order through the item
// index, prints what the whole read prints, byte for byte, whatever the
// part size: every item's line whole in its part, the totals of them all.
TEST_F(StockStatusParts, ReadInPartsOfItemsPrintsWhatTheWholeReadPrints)
{
    const ItemStatusInputs inputs[] = {
        {},
        {QDate(2024, 6, 30), QString(), QString()},
        {QDate(2024, 3, 31), QString(), QString()},
        {QDate(), QStringLiteral("YLD"), QString()},
        {QDate(2024, 12, 31), QString(), QStringLiteral("KAUP")},
    };
    // The books as set up, then with the rows of an item whose code another
    // tool stored as bytes: the item index keeps those after every text,
    // the whole read lists them among the texts.
    for (const bool byteCode : {false, true}) {
        SCOPED_TRACE(byteCode ? "a code stored as bytes" : "codes stored as text");
        if (byteCode) {
            ASSERT_NO_FATAL_FAILURE(byteCodedItem());
            EXPECT_TRUE(wholeBody({}).contains(QStringLiteral(" B0:: Nimi B0:: [> 3,0000]:: [> 2,00]:: [> 6,00]::")));
        }
        for (const ItemStatusInputs &in : inputs) {
            SCOPED_TRACE(qPrintable(in.date.toString(Qt::ISODate) + u'|' + in.department + u'|' + in.item));
            const QString whole = wholeBody(in);
            // The books give many lines, the empty code's, both forms of Ä
            // and the largest values among them.
            EXPECT_GT(whole.count(QStringLiteral("::t7")) + whole.count(QStringLiteral("]:: ")), 3);
            EXPECT_EQ(loadedBody(in).toStdString(), whole.toStdString());
            for (const qint64 rows : {1, 2, 3, 1000})
                for (const qsizetype indexedLines : {0, 1, 5, 1000}) {
                    SCOPED_TRACE(QStringLiteral("%1 rows a part, %2 lines indexed").arg(rows).arg(indexedLines).toStdString());
                    int parts = 0;
                    EXPECT_EQ(bodyInParts(in, rows, indexedLines, &parts).toStdString(), whole.toStdString());
                    // Many parts: of items, or of slices of the rest after them.
                    if (in.item.isEmpty() && rows < 1000) {
                        EXPECT_GT(parts, 10);
                    }
                }
        }
    }
    const QString all = wholeBody({});
    for (const QString &shown :
         {QStringLiteral(" A\u0308X:: "), QStringLiteral(" \u00C4X:: "), QStringLiteral("1999999999992,90")})
        EXPECT_TRUE(all.contains(shown)) << shown.toStdString();
    // An empty code stands for none, as a code the list lacks.
    for (const QString &none : {QStringLiteral(" :: Nimi :: "), QStringLiteral("POLE")})
        EXPECT_FALSE(all.contains(none)) << none.toStdString();
}

// Page 1's items are found through the item index, but their rows are
// fetched by their IDs in ascending order, a slice at a time: no statement
// reads rows in the order of the item index, which fetches a page a row.
TEST_F(StockStatusParts, PageOnesRowsAreFetchedInTheOrderTheyAreKept)
{
    DocrowStatements read;
    ASSERT_NE(read.watch.handle(), nullptr);
    const QStringList &statements = read.texts;
    Run run(1000);
    ASSERT_TRUE(run.status->Begin({}, [] { return true; })) << run.status->error().toStdString();
    qsizetype listed = 0;
    for (int parts = 0; !run.status->atEnd() && parts < 10000; ++parts) {
        QList<ItemStatusLine> lines;
        ASSERT_TRUE(run.status->Next(lines, 3)) << run.status->error().toStdString();
        listed += lines.size();
    }
    EXPECT_GT(listed, 20);
    EXPECT_GT(expectRowsFetchedByTheirIds(read.watch, statements), 0);
}

namespace {

// Books of another shape on top of StockStatusParts': `items` of `rows`
// item rows each, in turn over 2024, and (oneRowItems) sixty more goods
// E000 … E059 of a row each among them.
struct StatusShape {
    const char *name;
    QStringList items;
    int rows;
    bool oneRowItems;
};

const StatusShape kStatusShapes[] = {
    {"OneItemOfManyRows", {QStringLiteral("SUUR")}, 60, false},
    {"ThreeItemsOfManyRows", {QStringLiteral("G00"), QStringLiteral("G01"), QStringLiteral("G02")}, 30, false},
    {"AnItemOfManyRowsFirstAfterTheEmptyCode", {QStringLiteral("A\u0308X")}, 50, false},
    {"ItemsOfOneRowEach", {}, 0, true},
    {"AnItemOfManyRowsAmongItemsOfOneRow", {QStringLiteral("E030")}, 40, true},
};

class StockStatusShapes : public StockStatusParts, public ::testing::WithParamInterface<StatusShape> {
protected:
    void SetUp() override
    {
        StockStatusParts::SetUp();
        const StatusShape &shape = GetParam();
        QStringList codes; // a row's each
        for (int n = 0; n < shape.rows * int(shape.items.size()); ++n)
            codes << shape.items.at(n % shape.items.size());
        if (shape.oneRowItems)
            for (int i = 0; i < 60; ++i) {
                const QString code = QStringLiteral("E%1").arg(i, 3, 10, QLatin1Char('0'));
                item(code, QStringLiteral("G"));
                codes.insert(std::min(codes.size(), qsizetype(2 * i + 1)), code);
            }
        sql::Query q(companyDb());
        for (int n = 0; n < codes.size(); ++n) {
            const QString date = QDate(2024, 1, 3).addDays(n * 360 / int(codes.size())).toString(Qt::ISODate);
            ASSERT_TRUE(q.exec(QStringLiteral("insert into DOCHEADER (DOCTYPE, DOCNO, DOCDATE, TRDATE) values (?, 'K', ?, ?)"),
                               {QString::fromLatin1(n % 3 == 2 ? "A" : "B"), date, date}))
                << q.error().toStdString();
            const double amount = 1.5 + n % 4 * 0.125;
            ASSERT_TRUE(
                q.exec(QStringLiteral("insert into DOCROW (DOCID, ROWTYPE, ITEMID, DEPARTMENTID, AMOUNT, PRICE, COST, "
                                      "SUM) values ((select max(ID) from DOCHEADER), 'R', ?, ?, ?, 4.25, 3.125, ?)"),
                       {codes.at(n), n % 2 ? QVariant(QStringLiteral("YLD")) : QVariant(), amount, RoundTo(amount * 4.25, 3)}))
                << q.error().toStdString();
        }
    }
};

} // namespace

// Whatever the shape of the books (few items of many rows, items of a row
// each, or both), the stock status read in parts prints what the whole read
// prints, byte for byte, its rows fetched by their IDs; and page 1 is read
// once its lines are, at the end, or after a bounded number of slices.
TEST_P(StockStatusShapes, ReadInPartsPrintsWhatTheWholeReadPrints)
{
    const ItemStatusInputs inputs[] = {
        {},
        {QDate(2024, 6, 30), QString(), QString()},
        {QDate(), QStringLiteral("YLD"), QString()},
        {QDate(2024, 12, 31), QString(), QStringLiteral("SUUR")},
    };
    for (const ItemStatusInputs &in : inputs) {
        SCOPED_TRACE(qPrintable(in.date.toString(Qt::ISODate) + u'|' + in.department + u'|' + in.item));
        const QString whole = wholeBody(in);
        EXPECT_EQ(loadedBody(in).toStdString(), whole.toStdString());
        for (const qint64 rows : {1, 3, 1000})
            for (const qsizetype indexedLines : {0, 1, 1000}) {
                SCOPED_TRACE(QStringLiteral("%1 rows a part, %2 lines indexed").arg(rows).arg(indexedLines).toStdString());
                int parts = 0;
                EXPECT_EQ(bodyInParts(in, rows, indexedLines, &parts).toStdString(), whole.toStdString());
            }
    }
    for (const QString &code : GetParam().items)
        EXPECT_TRUE(wholeBody({}).contains(u' ' + code + QStringLiteral(":: Nimi "))) << code.toStdString();

    QStringList statements;
    StatementWatch watch([&statements](const QString &text) {
        if (text.contains(QStringLiteral("from DOCROW")) && !statements.contains(text))
            statements << text;
    });
    ASSERT_NE(watch.handle(), nullptr);
    Run run(1000);
    ASSERT_TRUE(run.status->Begin({}, [] { return true; })) << run.status->error().toStdString();
    qint64 calls = 0;
    while (!run.status->pageOneRead() && calls < 10000) {
        QList<ItemStatusLine> lines;
        ASSERT_TRUE(run.status->Next(lines, 3)) << run.status->error().toStdString();
        ++calls;
    }
    // A slice a call, lines or not: no more calls than page 1's slices and
    // a call a range besides.
    EXPECT_FALSE(run.status->atEnd());
    EXPECT_LE(calls, 2 * ItemStatus::kPageOneSlices);
    for (int parts = 0; !run.status->atEnd() && parts < 10000; ++parts) {
        QList<ItemStatusLine> lines;
        ASSERT_TRUE(run.status->Next(lines, 3)) << run.status->error().toStdString();
    }
    EXPECT_GT(expectRowsFetchedByTheirIds(watch, statements), 0);
}

INSTANTIATE_TEST_SUITE_P(Shapes, StockStatusShapes, ::testing::ValuesIn(kStatusShapes),
                         [](const ::testing::TestParamInfo<StatusShape> &shape) { return std::string(shape.param.name); });

// A write to the books between two parts fails the read with the error of
// the registers, and a poll that says no stops it.
TEST_F(StockStatusParts, AWriteBetweenTwoPartsFailsTheReadAndAPollStopsIt)
{
    QList<ItemStatusLine> lines;
    // The same through the item index and in the slices of the rest.
    for (const qsizetype indexedLines : {qsizetype(1000), qsizetype(0)}) {
        SCOPED_TRACE(indexedLines);
        lines.clear();
        Run written(indexedLines);
        ASSERT_TRUE(written.status->Begin({}, [] { return true; }));
        // The first part's lines: a range of items takes a call a slice.
        for (int calls = 0; lines.isEmpty() && calls < 100; ++calls)
            ASSERT_TRUE(written.status->Next(lines, 3));
        ASSERT_FALSE(lines.isEmpty());
        ASSERT_TRUE(company->exec(QStringLiteral("update DOCROW set PRICE = PRICE + 1 where ID = 1")));
        EXPECT_FALSE(written.status->Next(lines, 3));
        EXPECT_EQ(written.status->error(), QStringLiteral("Kanded muutusid aruande koostamise ajal"));

        Run stopped(indexedLines);
        ASSERT_TRUE(stopped.status->Begin({}, [] { return true; }));
        lines.clear();
        for (int calls = 0; lines.isEmpty() && calls < 100; ++calls)
            ASSERT_TRUE(stopped.status->Next(lines, 3));
        ASSERT_FALSE(lines.isEmpty());
        int polls = 0;
        EXPECT_FALSE(stopped.status->Next(lines, 3, [&polls] { return ++polls > 1; }));
        EXPECT_EQ(polls, 1);
        EXPECT_TRUE(stopped.status->error().isEmpty()) << stopped.status->error().toStdString();
    }
}

namespace {

// The stock turnover of `in` read as printed: in slices of sliceRows item
// rows, the first firstLines lines' items first, the rest's lines
// restLines a part; the parts it took into *parts.
QString turnoverInParts(const ItemTurnoverInputs &in, qint64 sliceRows, qsizetype firstLines, qsizetype restLines, int *parts)
{
    sql::ScratchDatabase scratch;
    EXPECT_TRUE(scratch.execAll(ItemTurnover::createStatements()));
    ItemTurnover turnover(companyDb(), scratch.db(), sliceRows, firstLines, restLines);
    int steps = 0;
    EXPECT_TRUE(turnover.Begin(in, [&steps] { return ++steps > 0; })) << turnover.error().toStdString();
    EXPECT_EQ(steps, 1);
    QString body = ItemTurnover::BodyStart();
    *parts = 0;
    while (!turnover.atEnd() && *parts < 10000) {
        QList<ItemTurnoverLine> lines;
        if (!turnover.Next(lines)) {
            ADD_FAILURE() << turnover.error().toStdString();
            break;
        }
        ++*parts;
        ItemTurnover::AppendRows(lines, body);
    }
    return body + ItemTurnover::BodyEnd(turnover.totals());
}

} // namespace

// The stock turnover read in parts prints what one read of every item in
// one slice prints, byte for byte, whatever the slice, the first items'
// lines and the rest's lines a part: every item's line whole, in code order,
// the totals of them all.
TEST_F(StockStatusParts, TheTurnoverReadInPartsPrintsWhatTheWholeReadPrints)
{
    // Services beside the goods, and items of no listed type.
    item(QStringLiteral("S1"), QStringLiteral("S"));
    item(QStringLiteral("G05X"), QStringLiteral("S"));
    item(QStringLiteral("HH"), QStringLiteral("H"));
    item(QStringLiteral("NT"), QString());
    sql::Query q(companyDb());
    const char *types[] = {"A", "B", "C", "D"};
    const char *codes[] = {"S1", "G05X", "HH", "NT"};
    for (int n = 0; n < 24; ++n) {
        const QString date = QDate(2024, 1, 5).addDays(n * 13).toString(Qt::ISODate);
        ASSERT_TRUE(q.exec(QStringLiteral("insert into DOCHEADER (DOCTYPE, DOCNO, DOCDATE, TRDATE) values (?, 'S', ?, ?)"),
                           {QString::fromLatin1(types[n % 4]), date, date}))
            << q.error().toStdString();
        ASSERT_TRUE(q.exec(QStringLiteral("insert into DOCROW (DOCID, ROWTYPE, ITEMID, DEPARTMENTID, AMOUNT, PRICE, COST, SUM) "
                                          "values ((select max(ID) from DOCHEADER), 'R', ?, ?, ?, 12.345, NULL, ?)"),
                           {QString::fromLatin1(codes[n % 4]), n % 2 ? QVariant(QStringLiteral("YLD")) : QVariant(),
                            0.125 + n % 3, RoundTo((0.125 + n % 3) * 12.345, 3)}))
            << q.error().toStdString();
    }
    const ItemTurnoverInputs inputs[] = {
        {},
        {QDate(2024, 3, 1), QDate(2024, 8, 31), QString(), QString(), QString()},
        {QDate(), QDate(2024, 5, 31), QString(), QString(), QString()},
        {QDate(), QDate(), QStringLiteral("YLD"), QString(), QString()},
        {QDate(2024, 1, 1), QDate(2024, 12, 31), QString(), QStringLiteral("KAUP"), QString()},
        {QDate(), QDate(), QString(), QString(), QStringLiteral("S")},
        {QDate(2024, 2, 1), QDate(), QString(), QString(), QStringLiteral("G")},
    };
    // The books as set up, then with the rows of an item whose code another
    // tool stored as bytes: the item index keeps those after every text,
    // the lines list them among the texts.
    for (const bool byteCode : {false, true}) {
        SCOPED_TRACE(byteCode ? "a code stored as bytes" : "codes stored as text");
        if (byteCode) {
            ASSERT_NO_FATAL_FAILURE(byteCodedItem());
        }
        for (const ItemTurnoverInputs &in : inputs) {
            SCOPED_TRACE(qPrintable(in.from.toString(Qt::ISODate) + u'|' + in.to.toString(Qt::ISODate) + u'|' + in.department
                                    + u'|' + in.item + u'|' + in.itemType));
            int parts = 0;
            const QString whole = turnoverInParts(in, 1000000, 0, 1000000, &parts);
            EXPECT_LE(parts, 3);
            // Lines, for every input.
            EXPECT_GT(whole.count(QStringLiteral("]:: ")), 4);
            for (const qint64 slice : {1, 3, 1000})
                for (const qsizetype firstLines : {0, 1, 5, 1000})
                    for (const qsizetype restLines : {2, 1000}) {
                        SCOPED_TRACE(QStringLiteral("slices of %1, %2 first lines, %3 lines a part")
                                         .arg(slice)
                                         .arg(firstLines)
                                         .arg(restLines)
                                         .toStdString());
                        EXPECT_EQ(turnoverInParts(in, slice, firstLines, restLines, &parts).toStdString(), whole.toStdString());
                        if (in.item.isEmpty() && slice < 1000) {
                            EXPECT_GT(parts, 10);
                        }
                    }
        }
    }
    int parts = 0;
    const QString all = turnoverInParts({}, 1000000, 0, 1000000, &parts);
    for (const QString &shown :
         {QStringLiteral(" A\u0308X:: "), QStringLiteral(" \u00C4X:: "), QStringLiteral(" B0:: Nimi B0:: "),
          QStringLiteral(" S1:: Nimi S1:: "), QStringLiteral(" G05X:: Nimi G05X:: ")})
        EXPECT_TRUE(all.contains(shown)) << shown.toStdString();
    // Items of type "H" or of none, and a code the list lacks, never show.
    for (const QString &none : {QStringLiteral(" HH:: "), QStringLiteral(" NT:: "), QStringLiteral("POLE")})
        EXPECT_FALSE(all.contains(none)) << none.toStdString();
}

// The turnover's first items' rows, page 1's, are found through the item
// index and fetched by their IDs, a slice at a time: no statement before
// page 1's lines tests every row of the books.
TEST_F(StockStatusParts, TheTurnoversFirstItemsRowsAreFetchedByTheirIds)
{
    DocrowStatements read;
    ASSERT_NE(read.watch.handle(), nullptr);
    const QStringList &statements = read.texts;
    sql::ScratchDatabase scratch;
    ASSERT_TRUE(scratch.execAll(ItemTurnover::createStatements()));
    ItemTurnover turnover(companyDb(), scratch.db(), 4, 5, 2);
    ASSERT_TRUE(turnover.Begin({}, [] { return true; })) << turnover.error().toStdString();
    QList<ItemTurnoverLine> lines;
    for (int calls = 0; lines.isEmpty() && !turnover.atEnd() && calls < 1000; ++calls)
        ASSERT_TRUE(turnover.Next(lines)) << turnover.error().toStdString();
    EXPECT_GE(lines.size(), 5);
    EXPECT_FALSE(turnover.atEnd());
    EXPECT_GT(expectRowsFetchedByTheirIds(read.watch, statements), 0);
}

// A write to the books between two parts of the stock turnover fails the
// read with the error of the registers, and a poll that says no stops it.
TEST_F(StockStatusParts, AWriteBetweenTwoPartsOfTheTurnoverFailsTheReadAndAPollStopsIt)
{
    // The first items' range, and the rest's.
    for (const qsizetype firstLines : {qsizetype(3), qsizetype(0)}) {
        SCOPED_TRACE(firstLines);
        sql::ScratchDatabase scratch;
        ASSERT_TRUE(scratch.execAll(ItemTurnover::createStatements()));
        ItemTurnover written(companyDb(), scratch.db(), 4, firstLines, 2);
        ASSERT_TRUE(written.Begin({}, [] { return true; }));
        QList<ItemTurnoverLine> lines;
        ASSERT_TRUE(written.Next(lines));
        ASSERT_TRUE(company->exec(QStringLiteral("update DOCROW set PRICE = PRICE + 1 where ID = 1")));
        EXPECT_FALSE(written.Next(lines));
        EXPECT_EQ(written.error(), QStringLiteral("Kanded muutusid aruande koostamise ajal"));

        sql::ScratchDatabase scratch2;
        ASSERT_TRUE(scratch2.execAll(ItemTurnover::createStatements()));
        ItemTurnover stopped(companyDb(), scratch2.db(), 4, firstLines, 2);
        ASSERT_TRUE(stopped.Begin({}, [] { return true; }));
        int polls = 0;
        EXPECT_FALSE(stopped.Next(lines, [&polls] { return ++polls > 1; }));
        EXPECT_EQ(polls, 1);
        EXPECT_TRUE(stopped.error().isEmpty()) << stopped.error().toStdString();
    }
}

namespace {

// A service's rows: document type, department, quantity and price, each in
// ten-thousandths.
struct ServiceRow {
    const char *type;
    const char *department;
    qint64 quantity;
    qint64 price;
};

struct ServiceCase {
    const char *name;
    std::vector<ServiceRow> rows;
};

class StockTurnoverServices : public StockReportTest, public ::testing::WithParamInterface<ServiceCase> {};

std::string serviceCaseName(const ::testing::TestParamInfo<ServiceCase> &info) { return info.param.name; }

} // namespace

// A service's value in the stock turnover is the exact sum of its rows'
// quantity x price, rounded once: in one group of rows and over the groups of
// several types and departments, on the item's line and in the total.
TEST_P(StockTurnoverServices, ValueIsTheExactSumOfTheProductsRoundedOnce)
{
    const ServiceCase c = GetParam();
    qint64 value = 0; // 10^-8
    qint64 quantity = 0;
    for (const ServiceRow &r : c.rows) {
        itemDoc(QString::fromLatin1(r.type), QStringLiteral("2024-02-05"), QStringLiteral("TEENUS"), double(r.quantity) / 10000.0,
                double(r.price) / 10000.0, QStringLiteral("NULL"), QString::fromLatin1(r.department));
        value += r.quantity * r.price;
        quantity += r.quantity;
    }
    const double expected = RoundCents(double(value) / 1e8);
    const ItemTurnoverFigures f = turnoverFigures({QDate(2024, 2, 1), QDate(2024, 2, 29), QString(), QString(), QString()});
    ASSERT_EQ(f.lines.size(), 1);
    EXPECT_EQ(f.lines[0].item, QStringLiteral("TEENUS"));
    EXPECT_EQ(RoundTo(f.lines[0].outQuantity.value(), 4), RoundTo(double(quantity) / 10000.0, 4));
    EXPECT_EQ(RoundCents(f.lines[0].outValue), expected);
    EXPECT_EQ(RoundCents(f.outValue), expected);
    EXPECT_TRUE(ItemTurnover::BodyRows(f).contains(QStringLiteral(":: [> %1]::").arg(AmountText(expected))));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, StockTurnoverServices,
    ::testing::Values(ServiceCase{"OneRowBelowHalfACent", {{"A", "", 33333, 15}}},
                      ServiceCase{"TwoRowsBelowHalfACent", {{"A", "", 10000, 3100}, {"A", "", 19999, 25}}},
                      ServiceCase{"GroupsOfTypesAndDepartments",
                                  {{"A", "", 10000, 3100}, {"C", "", 19999, 25}, {"A", "YLD", 33333, 15}, {"A", "", 33333, 15}}},
                      ServiceCase{"TwoHalvesMakeACent", {{"A", "", 33333, 15}, {"C", "YLD", 33333, 15}}}),
    serviceCaseName);

namespace {

// Item rows of one goods item in January 2024 and the quantities the stock
// registers print of them: each line's and the total.
struct LargeQuantityCase {
    const char *name;
    std::vector<std::pair<const char *, double>> rows; // type and quantity
    QString status;                                    // the stock on 31.01
    QString in;                                        // the turnover's
    QString out;
};

class StockQuantities : public StockReportTest, public ::testing::WithParamInterface<LargeQuantityCase> {};

const LargeQuantityCase kLargeQuantities[] = {
    {"ThirtyOfTheLargest", std::vector<std::pair<const char *, double>>(30, {"B", 999999999999.0}),
     QStringLiteral("29999999999970,0000"), QStringLiteral("29999999999970,0000"), QStringLiteral("0,0000")},
    {"LargestInAndOut",
     {{"B", 999999999999.0}, {"D", 999999999999.0}, {"B", 999999999999.0}, {"A", 999999999998.0}},
     QStringLiteral("1999999999999,0000"),
     QStringLiteral("2999999999997,0000"),
     QStringLiteral("999999999998,0000")},
    {"TenthsOfFiftyLarge", std::vector<std::pair<const char *, double>>(50, {"D", 100000000000.1}),
     QStringLiteral("5000000000005,0000"), QStringLiteral("5000000000005,0000"), QStringLiteral("0,0000")},
    {"Small",
     {{"B", 0.0001}, {"B", 0.0002}, {"C", 0.0001}},
     QStringLiteral("0,0002"),
     QStringLiteral("0,0003"),
     QStringLiteral("0,0001")},
};

std::string largeQuantityName(const ::testing::TestParamInfo<LargeQuantityCase> &info) { return info.param.name; }

} // namespace

// The stock status and the stock turnover sum the quantities exactly and
// round them to four decimals once, as printed, beyond the size where a
// double holds four places: on the item's line and in the total.
TEST_P(StockQuantities, AreSummedExactlyAndRoundedOnce)
{
    const LargeQuantityCase &c = GetParam();
    item(QStringLiteral("SUUR"), QStringLiteral("G"));
    sql::Query q(companyDb());
    for (const auto &[type, quantity] : c.rows) {
        // The quantity bound as its double, at a cost and price of 1.
        ASSERT_TRUE(q.exec(QStringLiteral("insert into DOCHEADER (DOCTYPE, DOCNO, DOCDATE, TRDATE, DEPARTMENTID) values "
                                          "(?, 'X', '2024-01-10', '2024-01-10', 'MYYK')"),
                           {QString::fromLatin1(type)}))
            << q.error().toStdString();
        ASSERT_TRUE(q.exec(QStringLiteral("insert into DOCROW (DOCID, ROWTYPE, ITEMID, AMOUNT, PRICE, COST, SUM) "
                                          "values ((select max(ID) from DOCHEADER), 'R', 'SUUR', ?, 1, 1, ?)"),
                           {quantity, RoundCents(quantity)}))
            << q.error().toStdString();
    }
    const QString status = statusRows({QDate(2024, 1, 31), QString(), QString()});
    EXPECT_TRUE(status.contains(QStringLiteral("[> %1]:: ").arg(c.status))) << status.toStdString();
    EXPECT_TRUE(status.contains(QStringLiteral("Kokku:: :: [> %1]").arg(c.status))) << status.toStdString();
    const QString turnover = turnoverRows({QDate(2024, 1, 1), QDate(2024, 1, 31), QString(), QString(), QString()});
    EXPECT_TRUE(turnover.contains(QStringLiteral(" SUUR:: Nimi SUUR:: [> %1]:: ").arg(c.in))) << turnover.toStdString();
    EXPECT_TRUE(turnover.contains(QStringLiteral("Kokku:: :: [> %1]:: ").arg(c.in))) << turnover.toStdString();
    // The quantity out follows the value in, on the line and in the total.
    EXPECT_TRUE(turnover.contains(QStringLiteral("]:: [> %1]:: [> ").arg(c.out))) << turnover.toStdString();
    EXPECT_TRUE(turnover.contains(QStringLiteral("]:: [> %1]:: :: [> ").arg(c.out))) << turnover.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Large, StockQuantities, ::testing::ValuesIn(kLargeQuantities), largeQuantityName);
