/*
 * Checks the date ranges of the period presets against a day the test chooses, and the way back
 * from a pair of dates to the preset. The parameterised part sets a fake clock, asks for a range
 * by key and hands the range to find without naming a day, so that both calls have to go by the
 * same clock. The find tests pass the day as an argument instead and leave the clock alone. The
 * last test compares the rows of the list with the keys and texts the presets give.
 */
#include "ui/period.h"
#include "core/periodpresets_fortests.h"

#include <gtest/gtest.h>

using namespace PeriodPresets;

namespace {

QDate d(int y, int m, int day) { return QDate(y, m, day); }

// Both ends belong to the range, so a preset of one day has from equal to to.
struct PresetCase {
    QDate today;
    int key;
    QDate from;
    QDate to;
};

class PeriodPresetsTest : public ::testing::TestWithParam<PresetCase> {
protected:
    // An empty function takes the fake clock away after each case. The fake reads a local of the
    // test body by reference, so it must not stay set once that body has returned.
    void TearDown() override { setClock({}); }
};

} // namespace

TEST_P(PeriodPresetsTest, RangeOfEachPresetOnAFakedToday)
{
    const PresetCase c = GetParam();
    setClock([&] { return c.today; });
    const Range r = range(c.key);
    EXPECT_EQ(r.from, c.from) << c.today.toString(Qt::ISODate).toStdString() << " key " << c.key;
    EXPECT_EQ(r.to, c.to) << c.today.toString(Qt::ISODate).toStdString() << " key " << c.key;
    // The range is recognised back as its own preset on the same day.
    EXPECT_EQ(find(QVariant(c.from), QVariant(c.to)), c.key);
}

// The century years show the whole leap rule: 2100 divides by 100 but not by 400, so the day
// before 1 March is the 28th, while 2000 divides by 400 and has a 29th. LastMonth on 31 March has
// no 31st to step back to and must still give 1 to 29 February.
INSTANTIATE_TEST_SUITE_P(FakedToday, PeriodPresetsTest,
                         ::testing::Values(
                             // 1 January: yesterday and last month fall in the previous year.
                             PresetCase{d(2016, 1, 1), Today, d(2016, 1, 1), d(2016, 1, 1)},
                             PresetCase{d(2016, 1, 1), Yesterday, d(2015, 12, 31), d(2015, 12, 31)},
                             PresetCase{d(2016, 1, 1), ThisMonth, d(2016, 1, 1), d(2016, 1, 31)},
                             PresetCase{d(2016, 1, 1), LastMonth, d(2015, 12, 1), d(2015, 12, 31)},
                             PresetCase{d(2016, 1, 1), ThisYear, d(2016, 1, 1), d(2016, 12, 31)},
                             PresetCase{d(2016, 1, 1), LastYear, d(2015, 1, 1), d(2015, 12, 31)},
                             PresetCase{d(2016, 1, 15), LastMonth, d(2015, 12, 1), d(2015, 12, 31)},
                             // 29 February of a leap year, and the days around it.
                             PresetCase{d(2016, 2, 29), Yesterday, d(2016, 2, 28), d(2016, 2, 28)},
                             PresetCase{d(2016, 2, 29), ThisMonth, d(2016, 2, 1), d(2016, 2, 29)},
                             PresetCase{d(2016, 2, 29), LastMonth, d(2016, 1, 1), d(2016, 1, 31)},
                             PresetCase{d(2016, 3, 1), Yesterday, d(2016, 2, 29), d(2016, 2, 29)},
                             PresetCase{d(2016, 3, 31), LastMonth, d(2016, 2, 1), d(2016, 2, 29)},
                             PresetCase{d(2015, 3, 1), Yesterday, d(2015, 2, 28), d(2015, 2, 28)},
                             PresetCase{d(2100, 3, 1), Yesterday, d(2100, 2, 28), d(2100, 2, 28)},
                             PresetCase{d(2000, 3, 1), Yesterday, d(2000, 2, 29), d(2000, 2, 29)},
                             // 31 December.
                             PresetCase{d(2015, 12, 31), Today, d(2015, 12, 31), d(2015, 12, 31)},
                             PresetCase{d(2015, 12, 31), ThisMonth, d(2015, 12, 1), d(2015, 12, 31)},
                             PresetCase{d(2015, 12, 31), LastMonth, d(2015, 11, 1), d(2015, 11, 30)},
                             PresetCase{d(2015, 12, 31), ThisYear, d(2015, 1, 1), d(2015, 12, 31)},
                             PresetCase{d(2015, 12, 31), LastYear, d(2014, 1, 1), d(2014, 12, 31)},
                             // An ordinary day.
                             PresetCase{d(2015, 4, 10), ThisMonth, d(2015, 4, 1), d(2015, 4, 30)},
                             PresetCase{d(2015, 4, 10), LastMonth, d(2015, 3, 1), d(2015, 3, 31)}),
                         [](const ::testing::TestParamInfo<PresetCase> &pinfo) {
                             // googletest takes only letters, digits and underscores in these
                             // names, hence a date without dashes: Yesterday on 1 January 2016
                             // becomes 20160101_key2. Names must also differ, so a day and key
                             // pair may stand in the table once.
                             return pinfo.param.today.toString(QStringLiteral("yyyyMMdd")).toStdString() + "_key"
                                 + std::to_string(pinfo.param.key);
                         });

TEST(PeriodPresetsFind, NoDateOrNoMatchGivesNoPreset)
{
    const QDate t = d(2016, 4, 10);
    EXPECT_EQ(find(QVariant(), QVariant(), t), None);
    EXPECT_EQ(find(QVariant(t), QVariant(), t), None);
    EXPECT_EQ(find(QVariant(), QVariant(t), t), None);
    // A text that spells the right day is still no date: the variant must hold a QDate.
    EXPECT_EQ(find(QVariant(QStringLiteral("2016-04-10")), QVariant(t), t), None);
    // One day short of the whole year 2016, so a near match is not rounded to ThisYear.
    EXPECT_EQ(find(QVariant(d(2016, 1, 1)), QVariant(d(2016, 12, 30)), t), None);
    // Keys of presets run from 1 to 6. The empty row 0 and the numbers just outside the list give
    // an empty range.
    EXPECT_EQ(range(0, t), Range{});
    EXPECT_EQ(range(7, t), Range{});
    EXPECT_EQ(range(-1, t), Range{});
}

TEST(PeriodPresetsFind, RecognitionDependsOnTheDay)
{
    const QDate day = d(2016, 5, 17);
    // One and the same pair, 17 May to 17 May, is judged from the 17th, the 18th and the 19th.
    EXPECT_EQ(find(QVariant(day), QVariant(day), day), Today);
    EXPECT_EQ(find(QVariant(day), QVariant(day), day.addDays(1)), Yesterday);
    EXPECT_EQ(find(QVariant(day), QVariant(day), day.addDays(2)), None);
}

TEST(PeriodPresetsFind, TextsInListOrder)
{
    // The position in this list is the key. A Count above seven would make at() run past the end,
    // so a new preset needs its text here too.
    const QStringList expected{QString(),
                               QStringLiteral("Täna"),
                               QStringLiteral("Eile"),
                               QStringLiteral("See kuu"),
                               QStringLiteral("Eelmine kuu"),
                               QStringLiteral("See aasta"),
                               QStringLiteral("Eelmine aasta")};
    for (int k = 0; k < Count; ++k)
        EXPECT_EQ(text(k), expected.at(k));
}

TEST(PeriodList, RowsKeysAndSettings)
{
    Period list;
    EXPECT_EQ(list.displayColumn, 1);
    EXPECT_EQ(list.dropWidth, 100);
    // The loop below reads row k for every key, so a wrong row count ends the test here.
    ASSERT_EQ(list.GetCount(), Count);
    for (int k = 0; k < Count; ++k) {
        EXPECT_EQ(list.Get(k, 0).toInt(), k);
        EXPECT_EQ(list.Get(k, 1).toString(), text(k));
    }
    // The first row that begins with e is "Eile", not "Eelmine kuu".
    EXPECT_EQ(list.FindPrefix(QStringLiteral("e"), 1), int(Yesterday));
    EXPECT_EQ(list.FindPrefix(QStringLiteral("x"), 1), -1);
}
