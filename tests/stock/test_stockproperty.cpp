// Random documents saved as the editor saves them, then stock costs of random
// periods: the books stay balanced, a second run changes nothing, the stock
// value follows the stock accounts to the cent, and the item recomputation
// finds what the saves and the costing left in ITEMS.

#include "stockfixture.h"

#include "stock/stockbalance.h"
#include "stock/stockcost.h"

#include <QMap>
#include <QRandomGenerator>

namespace {

class StockProperty : public StockCompanyTest {
protected:
    // The goods items, each with a stock account of its own.
    const QStringList goods{QStringLiteral("G1"), QStringLiteral("G2"), QStringLiteral("G3"), QStringLiteral("G4")};

    void SetUp() override
    {
        StockCompanyTest::SetUp();
        QStringList sqlText;
        for (int i = 0; i < goods.size(); ++i)
            sqlText << QStringLiteral("insert into ITEMS (ITEMID, NAME, ITEMTYPE, TAXID, PRICE, ACCOUNT, CACCOUNT, SACCOUNT) "
                                      "values ('%1', 'Kaup %1', 'G', '%2', %3, '4000', '5000', '143%4')")
                           .arg(goods[i])
                           .arg(i % 2 ? QStringLiteral("24") : QStringLiteral("9"))
                           .arg(1.25 + i)
                           .arg(i);
        sqlText << QStringLiteral("update ITEMS set AMOUNT = null, SUM = null");
        ASSERT_TRUE(company->execAll(sqlText));
        LoadCompanyData();
    }

    QMap<QString, double> itemValues() const
    {
        QMap<QString, double> out;
        for (const QString &g : goods)
            out[g] = value(QStringLiteral("select ifnull(SUM, 0) from ITEMS where ITEMID = '%1'").arg(g)).toDouble();
        return out;
    }
    QMap<QString, double> stockCredits() const
    {
        QMap<QString, double> out;
        for (int i = 0; i < goods.size(); ++i)
            out[goods[i]] =
                value(QStringLiteral("select ifnull(sum(CSUM), 0) from ENTRIES where ACCOUNT = '143%1'").arg(i)).toDouble();
        return out;
    }
    QString itemsText() const
    {
        return value(QStringLiteral("select group_concat(ITEMID || ' ' || printf('%.4f', ifnull(AMOUNT, 0)) || ' ' || "
                                    "printf('%.2f', ifnull(SUM, 0)), '; ') from (select * from ITEMS order by ITEMID)"))
            .toString();
    }
    int unbalanced() const
    {
        return value(QStringLiteral("select count(*) from (select DOCID from ENTRIES group by DOCID "
                                    "having round(sum(ifnull(DSUM, 0)) * 100) <> round(sum(ifnull(CSUM, 0)) * 100))"))
            .toInt();
    }
};

TEST_F(StockProperty, RandomDocumentsAndPeriods)
{
    sql::Query(companyDb()).exec(QStringLiteral("pragma synchronous = off"));
    QRandomGenerator rng(2112);
    const QDate start(2025, 1, 1);
    const char *types[] = {"B", "D", "A", "C", "B", "A"};
    std::vector<QByteArray> codes;
    for (const QString &g : goods)
        codes.push_back(g.toUtf8());
    std::vector<qint64> ids;
    for (int n = 0; n < 300; ++n) {
        const char *type = types[rng.bounded(6)];
        std::vector<Line> lines;
        const int count = 1 + int(rng.bounded(3));
        for (int i = 0; i < count; ++i) {
            // A service on sales only: on purchases it has no account to go to.
            const bool service = stockGoesOut(QString::fromLatin1(type)) && rng.bounded(8) == 0;
            const char *item = service ? "TEENUS" : codes[rng.bounded(quint32(codes.size()))].constData();
            // Quantities in eighths and prices with a tenth of a cent make
            // halves of a cent to round.
            const double amount = double(1 + rng.bounded(80)) / 8.0;
            const double price = double(1 + rng.bounded(20000)) / 1000.0;
            lines.push_back({item, amount, price, {}});
        }
        const TradeDocument d = saved(type, start.addDays(int(rng.bounded(365))), lines, QStringLiteral("N%1").arg(n));
        ASSERT_GT(d.id, 0);
        ids.push_back(d.id);
        // Now and then one is deleted again.
        if (rng.bounded(15) == 0) {
            QString error;
            ASSERT_TRUE(store->remove(ids[rng.bounded(qint64(ids.size()))], &error) || !error.isEmpty());
        }
    }
    ASSERT_EQ(unbalanced(), 0);
    {
        // What the saves left is what the recomputation finds.
        const QString saved = itemsText();
        QString error;
        ASSERT_TRUE(recalcItemData(companyDb(), &error)) << error.toStdString();
        ASSERT_EQ(itemsText(), saved);
    }

    int costed = 0;
    int moved = 0;
    for (int run = 0; run < 8; ++run) {
        SCOPED_TRACE(run);
        const int a = int(rng.bounded(365));
        const int b = int(rng.bounded(365));
        const QDate from = run % 4 == 3 ? QDate() : start.addDays(std::min(a, b));
        const QDate to = start.addDays(std::max(a, b));
        const QMap<QString, double> values0 = itemValues();
        const QMap<QString, double> credits0 = stockCredits();

        QString error;
        StockCostResult r;
        ASSERT_TRUE(recalcStockCost(from, to, companyDb(), &error, &r)) << error.toStdString();
        EXPECT_EQ(unbalanced(), 0);
        const QMap<QString, double> values1 = itemValues();
        const QMap<QString, double> credits1 = stockCredits();
        for (const QString &g : goods) {
            EXPECT_EQ(RoundCents((values1[g] - values0[g]) + (credits1[g] - credits0[g])), 0.0) << g.toStdString();
            moved += RoundCents(values1[g] - values0[g]) != 0;
        }
        costed += r.rows;

        const QString once = company->dump();
        ASSERT_TRUE(recalcStockCost(from, to, companyDb(), &error)) << error.toStdString();
        EXPECT_EQ(company->dump(), once);

        const QString items = itemsText();
        ASSERT_TRUE(recalcItemData(companyDb(), &error)) << error.toStdString();
        EXPECT_EQ(itemsText(), items);
    }
    // The runs did change costs and stock values.
    EXPECT_GT(costed, 50);
    EXPECT_GT(moved, 5);
}

} // namespace
