// The parts of a figure the books carry on add up to the figure as printed:
// the exact sum of the parts rounded once.

#include "journal/roundedparts.h"
#include "support/exactmoney.h"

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

} // namespace
