#include "data/centsums.h"
#include "data/sql.h"
#include "data/values.h"
#include "dataconnection.h"
#include "support/exactmoney.h"

#include <QSqlQuery>
#include <gtest/gtest.h>
#include <algorithm>
#include <charconv>
#include <random>
#include <string>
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

namespace {

__extension__ typedef __int128 Wide;

// The decimal a double stands for, as its shortest text that reads back as
// it, in units of 10^-18 (every amount drawn below has no more places).
Wide decimalOf(double x)
{
    char text[64];
    const auto end = std::to_chars(text, text + sizeof text, x, std::chars_format::scientific).ptr;
    const char *e = std::find(text, end, 'e');
    Wide significand = 0;
    int digits = 0;
    for (const char *at = text; at < e; ++at)
        if (*at >= '0' && *at <= '9') {
            significand = significand * 10 + (*at - '0');
            ++digits;
        }
    int exponent = 0;
    std::from_chars(e + 1 + (e[1] == '+'), end, exponent);
    int shift = exponent - (digits - 1) + 18;
    EXPECT_GE(shift, 0) << text;
    for (; shift > 0; --shift)
        significand *= 10;
    return text[0] == '-' ? -significand : significand;
}

// A number of 10^-18 units written out and read back: the double nearest
// to it, as reading its digits gives.
double nearestOf(Wide units)
{
    const bool negative = units < 0;
    if (negative)
        units = -units;
    std::string digits;
    for (int n = 0; n <= 18 || units > 0; ++n) {
        if (n == 18)
            digits.insert(digits.begin(), '.');
        digits.insert(digits.begin(), char('0' + int(units % 10)));
        units /= 10;
    }
    if (negative)
        digits.insert(digits.begin(), '-');
    double v = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), v);
    return v;
}

// An amount of `places` decimals whose whole part is below `whole`, of
// either sign, as the double its text reads as.
double drawAmount(std::mt19937_64 &rng, quint64 whole, int places)
{
    std::string text = (rng() % 2 ? "-" : "") + std::to_string(rng() % whole);
    if (places > 0) {
        std::string fraction;
        for (int n = 0; n < places; ++n)
            fraction += char('0' + rng() % 10);
        text += '.' + fraction;
    }
    double x = 0;
    std::from_chars(text.data(), text.data() + text.size(), x);
    return x;
}

} // namespace

// Sums of random amounts (a fixed seed), each read as its decimal: the sum's
// double, its figure and its cents are those of the decimals added exactly,
// to the digit, whether the amounts have six places or fewer (whole
// millionths) or more, are small or up to 10^15, one or many of them; so
// are the sum negated and taken in parts.
TEST(MoneySum, RandomSumsAreTheirDecimalsAddedExactly)
{
    const struct {
        const char *name;
        quint64 whole; // the whole part below this
        int minPlaces; // decimals from
        int maxPlaces; // to
        int rows;      // amounts in a sum
        int sums;
    } cases[] = {
        {"cents", 1000000, 0, 2, 20, 2000},
        {"six places", 10000, 0, 6, 20, 2000},
        {"six places, up to 10^15", 1000000000000000, 0, 6, 20, 2000},
        {"six places, beyond 2^53 millionths", 8000000000, 6, 6, 3, 40000},
        {"whole, up to 10^15", 1000000000000000, 0, 0, 50, 500},
        {"beyond six places", 1000, 7, 12, 20, 2000},
        {"six places and beyond", 100000000, 0, 12, 20, 2000},
        {"10^15 in many rows", 1000000000000000, 0, 2, 100, 200},
        {"beyond six places, up to 10^12", 1000000000000, 7, 12, 20, 2000},
        {"beyond six places, near nothing", 1, 7, 18, 2, 20000},
        {"twelve to eighteen places", 10, 12, 18, 3, 20000},
    };
    std::mt19937_64 rng(20261217);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        int wrong = 0;
        for (int s = 0; s < c.sums && wrong < 5; ++s) {
            MoneySum sum, half;
            Wide exact = 0;
            for (int r = 0; r < c.rows; ++r) {
                const int places = c.minPlaces + int(rng() % quint64(c.maxPlaces - c.minPlaces + 1));
                const double x = drawAmount(rng, c.whole, places);
                sum.add(x);
                if (r < c.rows / 2)
                    half.add(x);
                exact += decimalOf(x);
            }
            const double expected = nearestOf(exact);
            const bool right = sum.value() == expected && sum.rounded() == RoundCents(expected)
                && sum.cents() == CentsOf(expected) && (-sum).value() == -expected && (-sum).cents() == CentsOf(-expected)
                && half + (sum - half) == sum;
            if (!right) {
                ++wrong;
                ADD_FAILURE() << "sum " << s << ": " << sum.value() << " (" << sum.cents() << ") against "
                              << QByteArray::number(expected, 'f', 6).constData();
            }
        }
    }
}

// Products of two random amounts (a quantity and a price) are their
// decimals' product exactly, with six places or more.
TEST(MoneySum, RandomProductsAreTheirDecimalsMultipliedExactly)
{
    std::mt19937_64 rng(1217);
    int wrong = 0;
    for (int n = 0; n < 20000 && wrong < 5; ++n) {
        const double a = drawAmount(rng, n % 2 ? 1000000 : 1000000000, int(rng() % 5));
        const double b = drawAmount(rng, 100000, int(rng() % (n % 3 ? 7 : 9)));
        // a in 10^-4 (four places at most), b in 10^-8: their product in
        // 10^-12, written in 10^-18.
        const Wide product = decimalOf(a) / Wide(100000000000000) * (decimalOf(b) / Wide(10000000000));
        const double expected = nearestOf(product * 1000000);
        const MoneySum p = MoneySum::product(a, b);
        if (p.value() != expected || p.cents() != CentsOf(expected)) {
            ++wrong;
            ADD_FAILURE() << a << " x " << b << ": " << p.value() << " against " << expected;
        }
    }
}

// Sums carried on through a table as lodrek_money_sum gives them (an
// integer, bytes) and amounts beside them add up in lodrek_sums_sum to the
// one exact sum; bytes that are no sum count as SQL's sum() counts them.
TEST(MoneySum, SumsCarriedThroughATableAddUpWhole)
{
    DataConnection c(QStringLiteral(":memory:"));
    ASSERT_TRUE(c.db().isOpen());
    ASSERT_TRUE(sql::registerCentFunctions(c.db()));
    QSqlQuery q(c.db());
    ASSERT_TRUE(q.exec(QStringLiteral("create table T (X)")));
    MoneySum large;
    for (int i = 0; i < 30; ++i)
        large.add(999999999999.0001);
    const QVariantList values{large.toValue(), MoneySum(12.0).toValue(), (-MoneySum(0.1234567)).toValue(), 0.25,
                              QVariant(),      QByteArray("12")};
    MoneySum expected = large + MoneySum(12.0) - MoneySum(0.1234567) + MoneySum(0.25);
    for (const QVariant &v : values) {
        q.prepare(QStringLiteral("insert into T (X) values (?)"));
        q.addBindValue(v);
        ASSERT_TRUE(q.exec());
    }
    ASSERT_TRUE(q.exec(QStringLiteral("select ") + sql::sumsSum(sql::Expr::fromParts(QStringLiteral("X"), {})).text()
                       + QStringLiteral(" from T")));
    ASSERT_TRUE(q.next());
    MoneySum sum;
    ASSERT_TRUE(MoneySum::fromValue(q.value(0), sum));
    EXPECT_EQ(sum, expected + MoneySum(12.0));
    EXPECT_EQ(sum.text(4), QStringLiteral("29999999999994,1295"));
}

// lodrek_money_sum hands a sum on in the cheapest form that keeps it
// whole: an integer of its millionths where one holds it, bytes only where
// not (finer than a millionth, beyond money, beyond an integer), NULL for
// no amount; and what it hands on reads back as the sum added here.
TEST(MoneySum, ASumGoesAsAnIntegerOfMillionthsWhereOneHoldsIt)
{
    DataConnection c(QStringLiteral(":memory:"));
    ASSERT_TRUE(c.db().isOpen());
    ASSERT_TRUE(sql::registerCentFunctions(c.db()));
    const struct {
        const char *name;
        QVariantList amounts;
        const char *type; // as typeof() names it
    } cases[] = {
        {"cents", {0.1, 0.25, -3.5}, "integer"},
        {"six places", {0.123456, 1.000001}, "integer"},
        {"whole", {qlonglong(12), 3.0}, "integer"},
        {"up to 10^12", {999999999999.99, 999999999999.99, 999999999999.99}, "integer"},
        {"zero", {0.1, -0.1}, "integer"},
        {"seven places", {0.1234567}, "blob"},
        {"beyond money", {1e30}, "blob"},
        {"beyond an integer's millionths", QVariantList(10, 999999999999.0), "blob"},
        {"no amount", {QVariant()}, "null"},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.name);
        QSqlQuery q(c.db());
        ASSERT_TRUE(q.exec(QStringLiteral("create temp table T (X)")));
        MoneySum expected;
        for (const QVariant &x : k.amounts) {
            q.prepare(QStringLiteral("insert into T (X) values (?)"));
            q.addBindValue(x);
            ASSERT_TRUE(q.exec());
            if (!x.isNull())
                expected.add(x.toDouble());
        }
        ASSERT_TRUE(q.exec(QStringLiteral("select typeof(lodrek_money_sum(X)), lodrek_money_sum(X) from T")));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toString(), QString::fromLatin1(k.type));
        MoneySum read;
        ASSERT_TRUE(MoneySum::fromValue(q.value(1), read));
        EXPECT_EQ(read, expected);
        EXPECT_EQ(expected.toValue().isNull(), expected.isEmpty());
        MoneySum back;
        ASSERT_TRUE(MoneySum::fromValue(expected.toValue(), back));
        EXPECT_EQ(back, expected);
        ASSERT_TRUE(q.exec(QStringLiteral("drop table T")));
    }
}

// Stored amounts carried into a table of the program's own beside the sums
// lodrek_money_sum gave count as amounts, whatever their type: an integer
// amount is not a sum's millionths.
TEST(MoneySum, StoredAmountsCarriedBesideSumsCountAsAmounts)
{
    DataConnection c(QStringLiteral(":memory:"));
    ASSERT_TRUE(c.db().isOpen());
    ASSERT_TRUE(sql::registerCentFunctions(c.db()));
    QSqlQuery q(c.db());
    ASSERT_TRUE(q.exec(QStringLiteral("create table STORED (X)")));
    ASSERT_TRUE(q.exec(QStringLiteral("create table CARRIED (Y)")));
    for (const QVariant &x : {QVariant(qlonglong(5)), QVariant(2.5), QVariant(QByteArray("7")), QVariant()}) {
        q.prepare(QStringLiteral("insert into STORED (X) values (?)"));
        q.addBindValue(x);
        ASSERT_TRUE(q.exec());
    }
    ASSERT_TRUE(q.exec(QStringLiteral("insert into CARRIED (Y) select ")
                       + sql::storedAmount(sql::Expr::fromParts(QStringLiteral("X"), {})).text()
                       + QStringLiteral(" from STORED")));
    for (const MoneySum &sum : {MoneySum(0.25), MoneySum(3.0), MoneySum(0.1234567)}) {
        q.prepare(QStringLiteral("insert into CARRIED (Y) values (?)"));
        q.addBindValue(sum.toValue());
        ASSERT_TRUE(q.exec());
    }
    ASSERT_TRUE(q.exec(QStringLiteral("select ") + sql::sumsSum(sql::Expr::fromParts(QStringLiteral("Y"), {})).text()
                       + QStringLiteral(" from CARRIED")));
    ASSERT_TRUE(q.next());
    MoneySum sum;
    ASSERT_TRUE(MoneySum::fromValue(q.value(0), sum));
    EXPECT_EQ(sum, MoneySum(5.0) + MoneySum(2.5) + MoneySum(7.0) + MoneySum(0.25) + MoneySum(3.0) + MoneySum(0.1234567));
    EXPECT_EQ(sum.text(4), QStringLiteral("17,8735"));
}
