// The parts of a figure the books carry on add up to the figure as printed:
// the exact sum of the parts rounded once.

#include "journal/roundedparts.h"
#include "support/exactmoney.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>
#include <numeric>

namespace {

struct PartsCase {
    const char *name;
    std::vector<qint64> thousandths; // the parts' exact amounts
    std::vector<qint64> cents;       // what they are carried on as
};

std::vector<MoneySum> sums(const std::vector<qint64> &thousandths)
{
    std::vector<MoneySum> out;
    for (const qint64 t : thousandths)
        out.emplace_back(exactmoney::amount(t));
    return out;
}

class RoundedPartsTable : public ::testing::TestWithParam<PartsCase> {};

TEST_P(RoundedPartsTable, AddUpToTheFigure)
{
    const PartsCase &c = GetParam();
    EXPECT_EQ(RoundedParts(sums(c.thousandths)), c.cents);
}

std::string partsName(const ::testing::TestParamInfo<PartsCase> &info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(
    Cases, RoundedPartsTable,
    ::testing::Values(PartsCase{"None", {}, {}}, PartsCase{"OnePart", {12344}, {1234}},
                      PartsCase{"AlreadyInCents", {10000, 2500, -300}, {1000, 250, -30}},
                      // 74,064 twice is 148,128: 148,13, the cent to the first of equals.
                      PartsCase{"TwoEqualHalves", {74064, 74064}, {7407, 7406}},
                      // The cent goes to the part rounded down the most.
                      PartsCase{"RoundedDownTheMost", {1001, 1004, 1003}, {100, 101, 100}},
                      // Rounded up too far: the cent comes off the part rounded up the most.
                      PartsCase{"RoundedUpTheMost", {1006, 1008, 1007}, {100, 101, 101}},
                      // Of parts rounded equally far, the larger takes the cent.
                      PartsCase{"EqualRemaindersLargerFirst", {5004, 90004, 7004}, {500, 9001, 700}},
                      // A part of the other sign rounds like any other: 12,346 + 12,346
                      // - 0,006 is 24,686, 24,69, as the parts' own roundings add up.
                      PartsCase{"OppositeSign", {12346, 12346, -6}, {1235, 1235, -1}},
                      PartsCase{"OppositeSignTakesTheCent", {-4, -4, 20}, {-1, 0, 2}},
                      // A part of nothing keeps nothing.
                      PartsCase{"ZeroPartsStayZero", {0, 4, 0, 4}, {0, 1, 0, 0}},
                      // Parts of a figure of nothing.
                      PartsCase{"CancellingParts", {12344, -12344}, {1234, -1234}},
                      PartsCase{"NegativeFigure", {-74064, -74064}, {-7407, -7406}},
                      // Twelve parts of 0,004 are 0,048: five cents, each to one part.
                      PartsCase{"ManyCentsOneEach", std::vector<qint64>(12, 4), {1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0}}),
    partsName);

// Random parts of either sign: their cents add up to the figure, and each is
// within a cent of its exact amount.
TEST(RoundedParts, RandomPartsAddUpAndStayWithinACent)
{
    QRandomGenerator rng(112);
    for (int round = 0; round < 2000; ++round) {
        std::vector<qint64> t(1 + rng.bounded(12));
        for (qint64 &v : t)
            v = qint64(rng.bounded(2000001)) - 1000000;
        const std::vector<qint64> cents = RoundedParts(sums(t));
        ASSERT_EQ(cents.size(), t.size());
        const qint64 total = std::accumulate(t.begin(), t.end(), qint64(0));
        EXPECT_EQ(std::accumulate(cents.begin(), cents.end(), qint64(0)), CentsOf(exactmoney::figure(total))) << round;
        for (size_t i = 0; i < t.size(); ++i)
            EXPECT_LT(std::abs(cents[i] * 10 - t[i]), 10) << round << " part " << i;
    }
}

// Parts of a figure the caller sets, within a cent of their exact sum (an
// account's figure in an opening): the cents to it go as to a figure of
// their own.
struct FigureCase {
    const char *name;
    std::vector<qint64> thousandths;
    qint64 figure;
    std::vector<qint64> cents;
};

class RoundedPartsOfAFigure : public ::testing::TestWithParam<FigureCase> {};

TEST_P(RoundedPartsOfAFigure, AddUpToIt)
{
    const FigureCase &c = GetParam();
    EXPECT_EQ(RoundedParts(sums(c.thousandths), c.figure), c.cents);
}

std::string figureName(const ::testing::TestParamInfo<FigureCase> &info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Cases, RoundedPartsOfAFigure,
                         ::testing::Values(FigureCase{"ItsOwn", {74064, 74064}, 14813, {7407, 7406}},
                                           // 0,009 in three parts at 0,01: the first of equals.
                                           FigureCase{"ThreeFractions", {3, 3, 3}, 1, {1, 0, 0}},
                                           // 2,009 opening at 2,00, a cent below its own 2,01: the parts
                                           // as they round.
                                           FigureCase{"ACentBelowItsOwn", {1003, 1006}, 200, {100, 100}},
                                           // 3,012 opening at 3,02, a cent above its own 3,01: two cents
                                           // to the parts rounded down.
                                           FigureCase{"ACentAboveItsOwn", {1004, 1004, 1004}, 302, {101, 101, 100}},
                                           FigureCase{"NegativeFigure", {-1004, -1004, -1004}, -302, {-101, -101, -100}},
                                           // A part of whole cents keeps them; the cent goes to a part rounded down.
                                           FigureCase{"WholeCentsKeepTheirs", {5000, 1004, 1003}, 701, {500, 101, 100}}),
                         figureName);

// The accounts' figures of an opening (debit less credit) are the parts of
// its total: they balance when the books do.
struct OpeningCase {
    const char *name;
    std::vector<qint64> thousandths; // each account's exact debit less credit
    std::vector<qint64> cents;
};

class OpeningFiguresTable : public ::testing::TestWithParam<OpeningCase> {};

TEST_P(OpeningFiguresTable, BalanceWithinACentOfEachAccount)
{
    const OpeningCase &c = GetParam();
    EXPECT_EQ(OpeningFigures(sums(c.thousandths)), c.cents);
}

std::string openingName(const ::testing::TestParamInfo<OpeningCase> &info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Cases, OpeningFiguresTable,
                         ::testing::Values(OpeningCase{"None", {}, {}},
                                           // Figures that balance as they are stay.
                                           OpeningCase{"BalancedAsTheyAre", {10004, 20003, -30004, -3}, {1000, 2000, -3000, 0}},
                                           // 10,003 + 20,003 against 30,01 and a result account's 0,004:
                                           // the cent goes to the larger of the accounts that open, not
                                           // to the result account rounded down the most.
                                           OpeningCase{"ToAnAccountThatOpens", {10003, 20003, -30010, 4}, {1000, 2001, -3001, 0}},
                                           // Cents over come off accounts rounded up the most.
                                           OpeningCase{"CentsOver", {10006, 20007, -30013}, {1000, 2001, -3001}},
                                           // An account that would open at nothing takes a cent only when no
                                           // account that opens can: 0,01 of whole cents against fractions.
                                           OpeningCase{"ToAZeroFigureWhenNothingElseCan", {4, 4, 2, -10}, {1, 0, 0, -1}},
                                           // An account of whole cents keeps them, even when it alone opens.
                                           OpeningCase{"WholeCentsKeepTheirs", {1000, 4, 4, 4, -1012}, {100, 1, 0, 0, -101}},
                                           // Books that do not balance (accounts no longer carried): the
                                           // figures add up to their exact total rounded once, 0,012.
                                           OpeningCase{"TotalOfBooksThatDoNotBalance", {4004, 4004, 4004}, {401, 400, 400}}),
                         openingName);

// Random accounts of balanced books, some of whole cents, some result
// accounts left with a fraction: the figures balance, each is within a cent
// of its account's exact sum, whole cents are kept, as few accounts as need
// be are moved, and an account of a figure of nothing takes a cent only when
// no account that opens could.
TEST(OpeningFigures, RandomBooksBalanceWithinACentOfEachAccount)
{
    QRandomGenerator rng(1120);
    for (int round = 0; round < 3000; ++round) {
        std::vector<qint64> t(2 + rng.bounded(14));
        qint64 total = 0;
        for (size_t i = 0; i + 1 < t.size(); ++i) {
            switch (rng.bounded(3)) {
            case 0: // whole cents
                t[i] = (qint64(rng.bounded(200001)) - 100000) * 10;
                break;
            case 1: // a result account's fraction after the closing
                t[i] = qint64(rng.bounded(9)) - 4;
                break;
            default:
                t[i] = qint64(rng.bounded(2000001)) - 1000000;
            }
            total += t[i];
        }
        t.back() = -total;
        const std::vector<MoneySum> accounts = sums(t);
        const std::vector<qint64> cents = OpeningFigures(accounts);
        ASSERT_EQ(cents.size(), t.size());
        EXPECT_EQ(std::accumulate(cents.begin(), cents.end(), qint64(0)), 0) << round;
        qint64 own = 0;
        for (const MoneySum &a : accounts)
            own += a.cents();
        const int toward = own > 0 ? -1 : 1;
        qint64 changed = 0;
        bool zeroTook = false;
        bool openingCouldTake = false;
        for (size_t i = 0; i < t.size(); ++i) {
            EXPECT_LT(std::abs(cents[i] * 10 - t[i]), 10) << round << " account " << i;
            if (t[i] % 10 == 0) {
                EXPECT_EQ(cents[i] * 10, t[i]) << round << " account " << i;
            }
            const qint64 figure = accounts[i].cents();
            if (cents[i] != figure) {
                ++changed;
                zeroTook = zeroTook || figure == 0;
            } else if (figure != 0 && (t[i] - figure * 10) * toward > 0) {
                openingCouldTake = true;
            }
        }
        EXPECT_EQ(changed, std::abs(own)) << round;
        EXPECT_FALSE(zeroTook && openingCouldTake) << round;
    }
}

} // namespace
