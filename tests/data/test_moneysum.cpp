#include "data/centsums.h"
#include "data/sql.h"
#include "data/values.h"
#include "dataconnection.h"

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
