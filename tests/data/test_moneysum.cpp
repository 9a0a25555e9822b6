#include "data/centsums.h"
#include "data/sql.h"
#include "data/values.h"
#include "dataconnection.h"
#include "support/exactmoney.h"

#include <QSqlQuery>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Amounts of three decimals whose sum lies on half a cent: 35,005, which
// rounds to 35,01.
const std::vector<double> kHalfCentRows{9.331, 6.648, 2.846, 5.509, 8.516, 2.155};

// The sums of amounts in consecutive parts of `size`, added up.
MoneySum inParts(const std::vector<double> &amounts, size_t size)
{
    MoneySum total;
    for (size_t from = 0; from < amounts.size(); from += size) {
        MoneySum part;
        for (size_t i = from; i < std::min(amounts.size(), from + size); ++i)
            part.add(amounts[i]);
        total += part;
    }
    return total;
}

} // namespace

// A sum taken in parts is the sum taken at once, to the bit, whatever the
// parts; and it is the decimal sum of the amounts as written, so that it
// rounds to cents as that does.
TEST(MoneySum, PartsAddUpToTheSumOfTheWhole)
{
    const struct {
        const char *name;
        std::vector<double> amounts;
        double sum;
    } cases[] = {
        {"half a cent", kHalfCentRows, 35.005},
        {"signs", {-9.331, 6.648, -2.846, 5.509, -8.516, 2.155}, -6.381},
        {"tenths", std::vector<double>(30, 0.1), 3.0},
        {"large", {999999999999.001, 999999999999.002, 0.0005, -0.0005}, 1999999999998.003},
        {"whole", {1, 2, 3}, 6},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const MoneySum whole = inParts(c.amounts, c.amounts.size());
        EXPECT_EQ(whole.value(), c.sum);
        for (const size_t size : {size_t(1), size_t(2), size_t(3), size_t(4), size_t(7)}) {
            SCOPED_TRACE(size);
            EXPECT_EQ(inParts(c.amounts, size), whole);
        }
    }
    EXPECT_EQ(RoundCents(inParts(kHalfCentRows, 1).value()), 35.01);
    // What adding the parts' doubles gives: a cent less.
    double doubles = 0;
    for (size_t from = 0; from < kHalfCentRows.size(); from += 2)
        doubles += kHalfCentRows[from] + kHalfCentRows[from + 1];
    EXPECT_EQ(RoundCents(doubles), 35.0);

    MoneySum empty;
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_EQ(empty.value(), 0.0);
    MoneySum zero;
    zero.add(0);
    EXPECT_FALSE(zero.isEmpty());
    EXPECT_EQ(zero.value(), 0.0);
}

// The database's lodrek_money_sum over the rows in any slices, the slices'
// sums added as MoneySums, gives the one sum; NULL rows are left out and a
// group of NULLs has no sum, as SQL's sum(); a sum beyond an integer's
// range and amounts beyond money come back whole.
TEST(MoneySum, TheDatabaseSumsInSlicesAddUpToOneSum)
{
    DataConnection c(QStringLiteral(":memory:"));
    ASSERT_TRUE(c.db().isOpen());
    ASSERT_TRUE(sql::registerCentFunctions(c.db()));
    QSqlQuery q(c.db());
    ASSERT_TRUE(q.exec(QStringLiteral("create table T (ID integer primary key, G text, X)")));
    QVariantList amounts{9.331, 6.648, QVariant(), 2.846, 5.509, qlonglong(3), 8.516, QStringLiteral("2.155"), 1e30, -1e30};
    // Millionths beyond an integer's range.
    for (int i = 0; i < 12; ++i)
        amounts.insert(5, 999999999999.0);
    for (const QVariant &x : amounts) {
        q.prepare(QStringLiteral("insert into T (G, X) values ('a', ?)"));
        q.addBindValue(x);
        ASSERT_TRUE(q.exec());
    }
    ASSERT_TRUE(q.exec(QStringLiteral("insert into T (G, X) values ('b', NULL)")));
    const qlonglong rows = amounts.size();
    auto sumOf = [&](qlonglong size) {
        MoneySum total;
        for (qlonglong from = 1; from <= rows; from += size) {
            q.prepare(QStringLiteral("select ") + sql::moneySum(sql::Expr::fromParts(QStringLiteral("X"), {})).text()
                      + QStringLiteral(" from T where G = 'a' and ID between ? and ?"));
            q.addBindValue(from);
            q.addBindValue(from + size - 1);
            EXPECT_TRUE(q.exec());
            EXPECT_TRUE(q.next());
            MoneySum part;
            EXPECT_TRUE(MoneySum::fromValue(q.value(0), part)) << q.value(0).typeName();
            total += part;
        }
        return total;
    };
    const MoneySum whole = sumOf(rows);
    EXPECT_EQ(whole.value(), 12000000000026.005);
    for (qlonglong size = 1; size < rows; ++size) {
        SCOPED_TRACE(size);
        EXPECT_EQ(sumOf(size), whole);
    }
    ASSERT_TRUE(q.exec(QStringLiteral("select lodrek_money_sum(X) from T where G = 'b'")));
    ASSERT_TRUE(q.next());
    EXPECT_TRUE(q.value(0).isNull());
    MoneySum none;
    EXPECT_TRUE(MoneySum::fromValue(q.value(0), none));
    EXPECT_TRUE(none.isEmpty());
    EXPECT_FALSE(MoneySum::fromValue(QStringLiteral("12"), none));
}

namespace {

// Two amounts of three decimals, in thousandths, whose sum ends on half a
// cent; the larger beyond the size where its double lies more than half a
// millionth from its decimal.
struct HalfCentPair {
    qint64 a;
    qint64 b;
};

class MoneySumLargeRows : public ::testing::TestWithParam<HalfCentPair> {};

} // namespace

// Each amount is read as the decimal its double stands for, so the sum of
// two large three-decimal rows ending on half a cent takes the cent the
// decimals give, at once, in parts, negated and through the database.
TEST_P(MoneySumLargeRows, SumsToTheCentOfTheDecimals)
{
    const HalfCentPair p = GetParam();
    const double a = exactmoney::amount(p.a);
    const double b = exactmoney::amount(p.b);
    MoneySum sum;
    sum.add(a);
    sum.add(b);
    EXPECT_EQ(sum.value(), exactmoney::amount(p.a + p.b));
    EXPECT_EQ(sum.rounded(), exactmoney::figure(p.a + p.b));
    EXPECT_EQ(sum.cents(), CentsOf(exactmoney::figure(p.a + p.b)));
    EXPECT_EQ(MoneySum(a) + MoneySum(b), sum);
    EXPECT_EQ((-sum).rounded(), exactmoney::figure(-(p.a + p.b)));
    EXPECT_EQ((MoneySum(-a) - MoneySum(b)).rounded(), exactmoney::figure(-(p.a + p.b)));
    EXPECT_EQ((sum - MoneySum(b)).value(), a);

    DataConnection c(QStringLiteral(":memory:"));
    ASSERT_TRUE(c.db().isOpen());
    ASSERT_TRUE(sql::registerCentFunctions(c.db()));
    QSqlQuery q(c.db());
    ASSERT_TRUE(q.prepare(QStringLiteral("select lodrek_money_sum(X) from (select ? as X union all select ? as X)")));
    q.addBindValue(a);
    q.addBindValue(b);
    ASSERT_TRUE(q.exec());
    ASSERT_TRUE(q.next());
    MoneySum fromDatabase;
    ASSERT_TRUE(MoneySum::fromValue(q.value(0), fromDatabase));
    EXPECT_EQ(fromDatabase, sum);
}

INSTANTIATE_TEST_SUITE_P(HalfCents, MoneySumLargeRows,
                         ::testing::Values(HalfCentPair{82140099606506, 10398499}, HalfCentPair{41985499540003, 60760312},
                                           HalfCentPair{10198074726946, 30844459}, HalfCentPair{999999999999999, 999999999999996},
                                           HalfCentPair{-82140099606506, -10398499}, HalfCentPair{9331, 25674}));

// Amounts of many decimals and products of two amounts are added as their
// decimals: only the sum is rounded.
TEST(MoneySum, ManyDecimalsAndProductsAreExact)
{
    // 3.3333 x 0.0015 = 0.00499995: no cent.
    EXPECT_EQ(MoneySum::product(3.3333, 0.0015).rounded(), 0.0);
    EXPECT_EQ(MoneySum::product(3.3333, 0.0015).value(), 0.00499995);
    // 0.31 + 1.9999 x 0.0025 = 0.31499975.
    EXPECT_EQ((MoneySum(0.31) + MoneySum::product(1.9999, 0.0025)).rounded(), 0.31);
    EXPECT_EQ(MoneySum::product(-3.3333, 0.0015).value(), -0.00499995);
    EXPECT_EQ(MoneySum::product(12345.6789, 98765.4321).value(), 1219326311.12635269);
    EXPECT_EQ(MoneySum::product(1.5, 0).value(), 0.0);
    EXPECT_FALSE(MoneySum::product(1.5, 0).isEmpty());
    // 0.0049999999999999 and 0.0000000000000001: 0.005 exactly.
    MoneySum fine;
    fine.add(0.0049999999999999);
    fine.add(0.0000000000000001);
    EXPECT_EQ(fine.value(), 0.005);
    // A thousand rows of 0.000015: 0.015, not a thousand doubles' sum.
    MoneySum many;
    for (int i = 0; i < 1000; ++i)
        many.add(0.000015);
    EXPECT_EQ(many.value(), 0.015);
    EXPECT_EQ((MoneySum(0.1) - MoneySum(0.125)).value(), -0.025);
    // Beyond money: a double beside the decimals.
    EXPECT_EQ((MoneySum(1e30) + MoneySum(0.5)).value(), 1e30);
}
