// Random documents saved as the editor saves them (discounts, prices below a
// cent, receipts booked days after their date, deletes, opening balances of
// stock and of the stock accounts, an opening balance generated from stock),
// then stock costs of random periods: after every run each item's stock value
// equals its stock account to the cent, every document balances, and a second
// run changes nothing.

#include "stockfixture.h"

#include "data/sql.h"
#include "ledgers/itemstatus.h"
#include "ledgers/itemturnover.h"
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
        // The stock accounts in the chart, as the save asks: 1430 is there.
        for (int i = 1; i < goods.size(); ++i)
            sqlText << QStringLiteral("insert into ACCOUNTS (ACCOUNT, NAME, DC, ROWTYPE) values ('143%1', 'Kaubad %1', 'D', 'A')")
                           .arg(i);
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

    // The stock of 31.12.2024 in both books: a stock opening balance and the
    // stock accounts' opening balance, each item's in its own account.
    void openingBalances(QRandomGenerator &rng)
    {
        std::vector<InitLine> lines;
        std::vector<QByteArray> codes;
        QStringList sqlText{QStringLiteral("insert into ACCOUNTINITLIST (ID, DOCDATE) values (1, '2024-12-31')")};
        for (int i = 0; i < goods.size(); ++i) {
            codes.push_back(goods[i].toUtf8());
            const double amount = double(rng.bounded(400)) / 4.0;
            const double sum = RoundCents(amount * double(1 + rng.bounded(3000)) / 1000.0);
            lines.push_back({codes.back().constData(), i % 2 ? "MYYK" : "", amount, sum});
            sqlText
                << QStringLiteral("insert into ACCOUNTINITDATA (DOCID, ACCOUNT, DSUM) values (1, '143%1', %2)").arg(i).arg(sum);
        }
        opening(QDate(2024, 12, 31), lines);
        ASSERT_TRUE(company->execAll(sqlText));
        QString error;
        ASSERT_TRUE(recalcItemData(companyDb(), &error)) << error.toStdString();
    }

    // Each item's stock value and its stock account's balance, in cents,
    // as "G1 12345/12345; ...".
    QString valuesAndAccounts() const
    {
        QStringList out;
        for (int i = 0; i < goods.size(); ++i) {
            const double stock =
                value(QStringLiteral("select ifnull(SUM, 0) from ITEMS where ITEMID = '%1'").arg(goods[i])).toDouble();
            const double ledger =
                value(QStringLiteral("select ifnull((select sum(ifnull(DSUM, 0) - ifnull(CSUM, 0)) from ACCOUNTINITDATA "
                                     "where ACCOUNT = '143%1'), 0) + ifnull((select sum(ifnull(DSUM, 0) - ifnull(CSUM, 0)) "
                                     "from ENTRIES where ACCOUNT = '143%1'), 0)")
                          .arg(i))
                    .toDouble();
            out << QStringLiteral("%1 %2/%3").arg(goods[i]).arg(CentsOf(stock)).arg(CentsOf(ledger));
        }
        return out.join(QStringLiteral("; "));
    }
    QString expectedAgreement() const
    {
        // Each item's stock value twice: what the accounts must show.
        QStringList out;
        for (const QString &g : goods) {
            const double stock = value(QStringLiteral("select ifnull(SUM, 0) from ITEMS where ITEMID = '%1'").arg(g)).toDouble();
            out << QStringLiteral("%1 %2/%2").arg(g).arg(CentsOf(stock));
        }
        return out.join(QStringLiteral("; "));
    }
    QString itemsText() const
    {
        return value(QStringLiteral("select group_concat(ITEMID || ' ' || printf('%.4f', ifnull(AMOUNT, 0)) || ' ' || "
                                    "printf('%.2f', ifnull(SUM, 0)), '; ') from (select * from ITEMS order by ITEMID)"))
            .toString();
    }
    // `count` random documents of 2025 saved as the editor saves them, now and
    // then one of them deleted again.
    void randomDocuments(QRandomGenerator &rng, int count)
    {
        const QDate start(2025, 1, 1);
        const char *types[] = {"B", "D", "A", "C", "B", "A"};
        const double discounts[] = {0, 0, 5, 10, 12.5, 33};
        std::vector<QByteArray> codes;
        for (const QString &g : goods)
            codes.push_back(g.toUtf8());
        std::vector<qint64> ids;
        for (int n = 0; n < count; ++n) {
            const char *type = types[rng.bounded(6)];
            const bool out = stockGoesOut(QString::fromLatin1(type));
            std::vector<Line> lines;
            const int rows = 1 + int(rng.bounded(3));
            for (int i = 0; i < rows; ++i) {
                // A service on sales only: on purchases it has no account to go to.
                const bool service = out && rng.bounded(8) == 0;
                const char *item = service ? "TEENUS" : codes[rng.bounded(quint32(codes.size()))].constData();
                // Quantities in eighths and prices with a tenth of a cent, now
                // and then below a cent, make halves of a cent to round.
                const double amount = rng.bounded(10) == 0 ? double(100 + rng.bounded(5000)) : double(1 + rng.bounded(80)) / 8.0;
                const double price =
                    rng.bounded(6) == 0 ? double(1 + rng.bounded(9)) / 1000.0 : double(1 + rng.bounded(20000)) / 1000.0;
                lines.push_back({item, amount, price, {}, "", discounts[rng.bounded(6)]});
            }
            // Receipts booked up to six weeks after their date.
            const QDate date = start.addDays(int(rng.bounded(365)));
            const QDate booked = !out && rng.bounded(3) == 0 ? date.addDays(int(rng.bounded(42))) : date;
            const TradeDocument d = saved(type, date, lines, QStringLiteral("N%1").arg(n), booked);
            ASSERT_GT(d.id, 0);
            ids.push_back(d.id);
            if (rng.bounded(15) == 0) {
                QString error;
                ASSERT_TRUE(store->remove(ids[rng.bounded(qint64(ids.size()))], &error) || !error.isEmpty());
            }
        }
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
    openingBalances(rng);
    ASSERT_EQ(valuesAndAccounts(), expectedAgreement());

    const QDate start(2025, 1, 1);
    randomDocuments(rng, 300);
    ASSERT_EQ(unbalanced(), 0);
    ASSERT_EQ(valuesAndAccounts(), expectedAgreement());
    {
        // What the saves left is what the recomputation finds.
        const QString saved = itemsText();
        QString error;
        ASSERT_TRUE(recalcItemData(companyDb(), &error)) << error.toStdString();
        ASSERT_EQ(itemsText(), saved);
    }
    // A stock opening balance generated in the middle of the year: the
    // periods after it start from it.
    QString error;
    const std::optional<qint64> midYear = createFromStock(QDate(2025, 6, 30), companyDb(), &error);
    ASSERT_TRUE(midYear && *midYear > 0) << error.toStdString();

    int costed = 0;
    int moved = 0;
    for (int run = 0; run < 10; ++run) {
        SCOPED_TRACE(run);
        const int a = int(rng.bounded(365));
        const int b = int(rng.bounded(365));
        const QDate from = run % 4 == 3 ? QDate() : start.addDays(std::min(a, b));
        const QDate to = start.addDays(std::max(a, b));
        const QString items0 = itemsText();

        StockCostResult r;
        ASSERT_TRUE(recalcStockCost(from, to, companyDb(), &error, &r)) << error.toStdString();
        EXPECT_EQ(unbalanced(), 0);
        EXPECT_EQ(valuesAndAccounts(), expectedAgreement());
        costed += r.rows;
        moved += itemsText() != items0;

        const QString once = company->dump();
        ASSERT_TRUE(recalcStockCost(from, to, companyDb(), &error)) << error.toStdString();
        EXPECT_EQ(company->dump(), once);
    }
    // The runs did change costs and stock values.
    EXPECT_GT(costed, 50);
    EXPECT_GT(moved, 3);
}

// The stock status and the stock turnover over random books costed month by
// month (averages unrounded, each sale's value rounded once per row): each
// register's value per item and in total is what ITEMS and the item's stock
// account hold, to the cent, at the year's end and at every quarter's end.
class StockRegisters : public StockProperty, public ::testing::WithParamInterface<quint32> {
protected:
    // The item's stock account's balance at the end of date (all when invalid), in cents.
    qint64 accountCents(int item, const QDate &date) const
    {
        const QString upTo = date.isValid() ? QStringLiteral(" and TRDATE <= '%1'").arg(SqlDateText(date)) : QString();
        return CentsOf(
            value(QStringLiteral("select ifnull((select sum(ifnull(DSUM, 0) - ifnull(CSUM, 0)) from ACCOUNTINITDATA "
                                 "where ACCOUNT = '143%1'), 0) + ifnull((select sum(ifnull(DSUM, 0) - ifnull(CSUM, 0)) "
                                 "from ENTRIES where ACCOUNT = '143%1'%2), 0)")
                      .arg(item)
                      .arg(upTo))
                .toDouble());
    }
    // A register's figures, read in the usual slices of item rows; the same
    // read in slices of three rows gives the same figures.
    template <class Register, class Figures, class Inputs>
    Figures read(const Inputs &in)
    {
        Figures figures[2];
        const qint64 slices[] = {kLedgerSliceRows, 3};
        for (int i = 0; i < 2; ++i) {
            sql::ScratchDatabase scratch;
            EXPECT_TRUE(scratch.execAll(Register::createStatements()));
            Register register_(companyDb(), scratch.db(), slices[i]);
            EXPECT_TRUE(register_.Load(in, [] { return true; })) << register_.error().toStdString();
            EXPECT_TRUE(register_.Figures(figures[i])) << register_.error().toStdString();
        }
        EXPECT_EQ(Register::BodyRows(figures[1]), Register::BodyRows(figures[0]));
        return figures[0];
    }
    ItemStatusFigures status(const QDate &date)
    {
        ItemStatusInputs in;
        in.date = date;
        return read<ItemStatus, ItemStatusFigures>(in);
    }
    ItemTurnoverFigures turnover(const QDate &from, const QDate &to)
    {
        ItemTurnoverInputs in;
        in.from = from;
        in.to = to;
        in.itemType = QStringLiteral("G");
        return read<ItemTurnover, ItemTurnoverFigures>(in);
    }
};

TEST_P(StockRegisters, ValueEachItemAsTheStockAccountHoldsIt)
{
    sql::Query(companyDb()).exec(QStringLiteral("pragma synchronous = off"));
    QRandomGenerator rng(GetParam());
    openingBalances(rng);
    randomDocuments(rng, 150);
    QString error;
    StockCostResult costed;
    for (int month = 1; month <= 12; ++month) {
        const QDate from(2025, month, 1);
        StockCostResult r;
        ASSERT_TRUE(recalcStockCost(from, from.addMonths(1).addDays(-1), companyDb(), &error, &r)) << error.toStdString();
        costed.rows += r.rows;
    }
    ASSERT_GT(costed.rows, 20);
    ASSERT_EQ(valuesAndAccounts(), expectedAgreement());
    // The averages are not in whole cents: a sum of products would part.
    ASSERT_GT(value(QStringLiteral("select count(*) from DOCROW where abs(COST * 100 - round(COST * 100)) > 0.001")).toInt(), 10);

    const QDate yearEnd(2025, 12, 31);
    // Far enough for the receipts booked after their date.
    const QDate end(2026, 3, 31);
    for (const QDate &date : {QDate(2025, 3, 31), QDate(2025, 6, 30), QDate(2025, 9, 30), yearEnd, end, QDate()}) {
        SCOPED_TRACE(date.toString(Qt::ISODate).toStdString());
        const ItemStatusFigures figures = status(date);
        QStringList got, want;
        qint64 total = 0;
        for (const ItemStatusLine &l : figures.lines) {
            const int i = int(goods.indexOf(l.item));
            ASSERT_GE(i, 0) << l.item.toStdString();
            got << QStringLiteral("%1 %2").arg(l.item).arg(CentsOf(l.value));
            want << QStringLiteral("%1 %2").arg(l.item).arg(accountCents(i, date));
            total += accountCents(i, date);
            if (!date.isValid()) {
                // ITEMS holds the stock after every document.
                const QString stored = QStringLiteral("select ifnull(%1, 0) from ITEMS where ITEMID = '%2'");
                EXPECT_EQ(CentsOf(l.value), CentsOf(value(stored.arg(QStringLiteral("SUM"), l.item)).toDouble()));
                EXPECT_DOUBLE_EQ(RoundTo(l.quantity.value(), 4), value(stored.arg(QStringLiteral("AMOUNT"), l.item)).toDouble());
            }
        }
        EXPECT_EQ(got.join(u';'), want.join(u';'));
        EXPECT_EQ(got.size(), goods.size());
        EXPECT_EQ(CentsOf(figures.value), total);
    }

    // A quarter's turnover moves each account by what came in less what went out.
    const QDate quarters[] = {QDate(2024, 12, 31), QDate(2025, 3, 31), QDate(2025, 6, 30), QDate(2025, 9, 30), yearEnd, end};
    for (int q = 1; q < 6; ++q) {
        SCOPED_TRACE(q);
        const ItemTurnoverFigures figures = turnover(quarters[q - 1].addDays(1), quarters[q]);
        QStringList got, want;
        qint64 total = 0;
        for (const ItemTurnoverLine &l : figures.lines) {
            const int i = int(goods.indexOf(l.item));
            ASSERT_GE(i, 0) << l.item.toStdString();
            got << QStringLiteral("%1 %2").arg(l.item).arg(CentsOf(l.inValue) - CentsOf(l.outValue));
            const qint64 moved = accountCents(i, quarters[q]) - accountCents(i, quarters[q - 1]);
            want << QStringLiteral("%1 %2").arg(l.item).arg(moved);
            total += moved;
        }
        EXPECT_EQ(got.join(u';'), want.join(u';'));
        EXPECT_EQ(CentsOf(figures.inValue) - CentsOf(figures.outValue), total);
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, StockRegisters, ::testing::Values(7u, 2112u, 4242u));

} // namespace
