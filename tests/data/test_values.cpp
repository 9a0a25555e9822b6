/*
 * Pins down how stored values become the texts users see, and how typed texts become stored values
 * again. Dates go from a QDate or a QVariant to a year-first text, from there to the
 * day.month.year layout, and back. Numbers are rounded by RoundTo and RoundValue, and the
 * AmountText tables expect the same half rule, so a change to that rule shows up in both groups.
 * The remaining tests cover document type names, template filling and the comparison of values.
 * The tests share no state and run in any order.
 */
#include "data/values.h"

#include <QDateTime>
#include <cfloat>
#include <cmath>
#include <gtest/gtest.h>
#include <iomanip>

// The stored text pads a short year with a space, as year 999 shows, while the text made from a
// typed date pads it with a zero. IsoToLocalDateText must keep reading the space-padded form.
TEST(Values, DateTextsBothWays)
{
    EXPECT_EQ(SqlDateText(QDate(2015, 3, 7)), QStringLiteral("2015-03-07"));
    EXPECT_EQ(SqlDateText(QVariant(QDate(2015, 3, 7))), QStringLiteral("2015-03-07"));
    // The time of day is dropped, not rounded, so 23:59 still belongs to 7 March.
    EXPECT_EQ(SqlDateText(QVariant(QDateTime(QDate(2015, 3, 7), QTime(23, 59)))), QStringLiteral("2015-03-07"));
    EXPECT_EQ(SqlDateText(QVariant()), QString());
    EXPECT_EQ(SqlDateText(QDate(999, 1, 5)), QStringLiteral(" 999-01-05"));
    // A variant may hold a text in either layout; both come out year first.
    EXPECT_EQ(SqlDateText(QVariant(QStringLiteral("07.03.2015"))), QStringLiteral("2015-03-07"));
    EXPECT_EQ(SqlDateText(QVariant(QStringLiteral("2015-03-07"))), QStringLiteral("2015-03-07"));
    EXPECT_EQ(IsoToLocalDateText(QStringLiteral(" 999-01-05")), QStringLiteral("05.01.0999"));

    EXPECT_EQ(LocalToIsoDateValue(QStringLiteral("05.01.0999")).toString(), QStringLiteral("0999-01-05"));
    EXPECT_EQ(LocalToIsoDateValue(QVariant(QDate(2015, 3, 7))).toString(), QStringLiteral("2015-03-07"));
    EXPECT_TRUE(LocalToIsoDateValue(QVariant()).isNull());
    EXPECT_TRUE(LocalToIsoDateValue(QStringLiteral("not a date")).isNull());

    EXPECT_EQ(ToIsoDateText(QStringLiteral("07.03.2015")), QStringLiteral("2015-03-07"));
    EXPECT_EQ(ToIsoDateText(QString()), QString());
    EXPECT_EQ(IsoToLocalDateText(QStringLiteral("2015-03-07")), QStringLiteral("07.03.2015"));
    EXPECT_EQ(IsoToLocalDateText(QString()), QString());

    const QVariant shown = IsoToLocalDateValue(QStringLiteral("2015-12-31"));
    // The displayed value is a plain text, not a QDate that a view would format in its own way.
    EXPECT_EQ(shown.typeId(), QMetaType::QString);
    EXPECT_EQ(shown.toString(), QStringLiteral("31.12.2015"));
    EXPECT_TRUE(IsoToLocalDateValue(QVariant()).isNull());

    EXPECT_EQ(DateTextYear(QStringLiteral("2015-03-07")), 2015);
    EXPECT_EQ(DateTextMonth(QStringLiteral("2015-03-07")), 3);
    EXPECT_EQ(DateTextDay(QStringLiteral("2015-03-07")), 7);
    // No value gives nullopt, but a text that ends after the year gives 0 for month and day, so a
    // caller can tell a missing date from an incomplete one.
    EXPECT_EQ(DateTextYear(QVariant()), std::nullopt);
    EXPECT_EQ(DateTextMonth(QVariant()), std::nullopt);
    EXPECT_EQ(DateTextDay(QString()), std::nullopt);
    EXPECT_EQ(DateTextMonth(QStringLiteral("2015")), 0);
    EXPECT_EQ(DateTextDay(QStringLiteral("2015")), 0);
}

// A date is shown as "%02d.%02d.%04d" writes its day, month and year,
// whatever numbers a stored date text or a date gives.
TEST(Values, DateTextsAreWrittenAsTheirPatternWritesThem)
{
    for (const int year : {-999, -1, 0, 1, 9, 10, 99, 100, 999, 1000, 2025, 9999, 10000, 275759})
        for (const int month : {-9, -1, 0, 1, 9, 10, 12, 99})
            for (const int day : {-9, 0, 1, 9, 10, 31, 99}) {
                const QString expected = QString::asprintf("%02d.%02d.%04d", day, month, year);
                SCOPED_TRACE(expected.toStdString());
                // The stored text has four places for the year, and -999 to 9999 are the numbers
                // that fit. Year 10000 would push month and day one place to the right, so it is
                // tried only as a QDate below.
                if (year >= -999 && year <= 9999) {
                    // Spaces pad the numbers: year 1, month 9, day -9 is stored as "   1- 9--9"
                    // and must be shown as "-9.09.0001". The second of the two hyphens is the
                    // day's sign, not a separator.
                    const QString text = QString::asprintf("%4d-%2d-%2d", year, month, day);
                    EXPECT_EQ(IsoToLocalDateText(text), expected);
                    EXPECT_EQ(IsoToLocalDateValue(text).toString(), expected);
                }
                // QDate has no year 0 and rejects days such as 31 February, so only real dates get
                // here. Year -1 is valid and must be shown as -001.
                if (const QDate date(year, month, day); date.isValid()) {
                    EXPECT_EQ(DateDisplayText(date), expected);
                }
            }
}

TEST(Values, DateTextsOutsideTheirLayoutDoNotCrash)
{
    // The results are dropped because only returning at all is tested. The texts are too short,
    // have no digits, overflow an int or, like 31.02.2015, have the right form but name no day.
    for (const char *text : {"1", "x", "2015-1", "--", "999999999999999999999", "31.02.2015"}) {
        const QString t = QString::fromLatin1(text);
        IsoToLocalDateText(t);
        ToIsoDateText(t);
        LocalToIsoDateValue(t);
        IsoToLocalDateValue(t);
        DateTextYear(t);
        DateTextDay(t);
    }
    EXPECT_TRUE(LocalToIsoDateValue(QStringLiteral("31.02.2015")).isNull());
}

TEST(Values, LeapDaysAndDatesThatDoNotExist)
{
    struct Case {
        const char *shown;
        const char *stored; // "" for Null: no such day
    };
    // Century years are leap years only when 400 divides them, so 29 February exists in 2000 but
    // not in 1900. Single digits are accepted as typed and padded when stored: 1.3.2015 becomes
    // 2015-03-01.
    const Case cases[] = {
        {"29.02.2016", "2016-02-29"}, {"29.02.2000", "2000-02-29"}, {"29.02.2015", ""}, {"29.02.1900", ""},
        {"31.04.2015", ""},           {"00.01.2015", ""},           {"01.13.2015", ""}, {"31.12.2015", "2015-12-31"},
        {"01.01.0000", ""},           {"1.3.2015", "2015-03-01"},
    };
    for (const Case &c : cases) {
        const QVariant v = LocalToIsoDateValue(QString::fromLatin1(c.shown));
        if (*c.stored)
            EXPECT_EQ(v.toString(), QString::fromLatin1(c.stored)) << c.shown;
        else
            EXPECT_TRUE(IsNullValue(v)) << c.shown << " gave " << v.toString().toStdString();
        // DisplayTextToDate and LocalToIsoDateValue must agree on which texts name a real day, so
        // both are checked against the same table.
        EXPECT_EQ(DisplayTextToDate(QString::fromLatin1(c.shown)).isValid(), *c.stored != 0) << c.shown;
    }
    EXPECT_EQ(SqlDateText(QDate(2016, 2, 29)), QStringLiteral("2016-02-29"));
    EXPECT_EQ(SqlDateText(QDate(2015, 2, 29)), QString()); // no such date
    // Adding a day to 28 February gives the 29th in 2016 but 1 March in 2015.
    EXPECT_EQ(SqlDateText(QDate(2016, 2, 28).addDays(1)), QStringLiteral("2016-02-29"));
    EXPECT_EQ(SqlDateText(QDate(2015, 2, 28).addDays(1)), QStringLiteral("2015-03-01"));
    EXPECT_EQ(IsoToLocalDateText(QStringLiteral("2016-02-29")), QStringLiteral("29.02.2016"));
    EXPECT_EQ(DateDisplayText(QDate(2015, 2, 29)), QString());
    EXPECT_EQ(DateDisplayText(QDate(2000, 2, 29)), QStringLiteral("29.02.2000"));
}

// A row of the rounding tables. The result is compared with expected by EXPECT_EQ, with no
// tolerance, so a neighbouring double already fails.
struct RoundCase {
    double x;
    int decimals;
    double expected;
};

TEST(Values, RoundToEdgeCases)
{
    // Halves go up, not away from zero: 0.125 gives 12.5 + 0.5 = 13 and so 0.13, while -0.125
    // gives -12.5 + 0.5 = -12 and so -0.12. -0.005 still becomes -0.01 because its double lies
    // slightly beyond the half.
    const RoundCase cases[] = {
        {0.125, 2, 0.13},        {-0.125, 2, -0.12},   {0.375, 2, 0.38},   {-0.375, 2, -0.37},
        {0.005, 2, 0.01},        {-0.005, 2, -0.01},   {-0.006, 2, -0.01}, {-0.004, 2, 0.0},
        {1.005, 2, 1.00},        {2.5, 0, 3.0},        {-2.5, 0, -2.0},    {0.000000001, 10, 0.0},
        {1234.5678, 2, 1234.57}, {0.00005, 4, 0.0001}, {-1e-9, 2, 0.0},    {100.0, 2, 100.0},
    };
    for (const RoundCase &c : cases) {
        const double r = RoundTo(c.x, c.decimals);
        EXPECT_EQ(r, c.expected) << c.x << " to " << c.decimals;
        // -0.0 compares equal to 0.0, so the check above would let a negative zero pass; the sign
        // bit has to be tested by itself.
        if (c.expected == 0.0) {
            EXPECT_FALSE(std::signbit(r)) << c.x << " gives -0";
        }
    }
    // NaN counts as zero here, whereas AmountText turns it into an empty text.
    EXPECT_EQ(RoundTo(std::nan(""), 2), 0.0);
}

// For 2.675 the sum x * 100 + 0.5 is about 267.99999999999998. Doubles of that size are about
// 5.7e-14 apart, so it becomes 268 and gives 2.68. For 1.005 the sum is about 100.99999999999999,
// where doubles lie closer together, so it stays below 101 and gives 1.00.
TEST(Values, RoundToHalvesFollowTheNearestDouble)
{
    // The extended sum rounded to double once: a half whose double lies a
    // hair below it may still reach the next cent (2.675), or not (1.005).
    const RoundCase cases[] = {
        {2.675, 2, 2.68},
        {-2.675, 2, -2.67},
        {1.015, 2, 1.01},
        {1.045, 2, 1.05},
        {-1.005, 2, -1.0},
        {0.285, 2, 0.28},
        {1.255, 2, 1.25},
        {8.345, 2, 8.35},
        {-0.5, 0, 0.0},
        {-1.5, 0, -1.0},
        {0.5, 0, 1.0},
        {-0.0, 2, 0.0},
        {123456789012.345, 2, 123456789012.35},
        {-123456789012.345, 2, -123456789012.34},
    };
    for (const RoundCase &c : cases) {
        const double r = RoundTo(c.x, c.decimals);
        EXPECT_EQ(r, c.expected) << c.x << " to " << c.decimals;
        if (c.expected == 0.0) {
            EXPECT_FALSE(std::signbit(r)) << c.x << " gives -0";
        }
    }
}

// Near 10^12 doubles are 1/8192 apart, so 999999999999.0007 is held as about 999999999999.00073.
// Times 10^4 that is about 9999999999990007.3, beyond 2^53, where doubles are 2 apart and can hold
// neither an odd number nor an added half.
TEST(Values, RoundToIsExactWhereADoubleCannotHoldTheHalf)
{
    // From 2^51 a double holds x * 10^n + 0.5 to a half or coarser: the sum
    // is taken exactly there, and the result is the double nearest to it.
    // Each of these but two was off before, most by the half lost.
    const RoundCase cases[] = {
        {999999999999.0007, 4, 999999999999.0007},     // was ...,0009
        {999999999999.0001, 4, 999999999999.0001},     // was ...,0002
        {999999999999.9999, 4, 999999999999.9999},     // was 1000000000000
        {-999999999999.0007, 4, -999999999999.0007},   // was ...,0006
        {-999999999999.00015, 4, -999999999999.0001},  // was -999999999999
        {999999999999.00005, 4, 999999999999.0},       // the double lies below the half
        {45035996273704.95, 2, 45035996273704.95},     // was ...,96
        {133769337190478.47, 2, 133769337190478.47},   // was ...,48
        {-52602097397962.195, 2, -52602097397962.2},   // the double lies beyond the half; was ...,19
        {-113989212712751.67, 2, -113989212712751.67}, // was ...,66
        {4503599627370.4955, 3, 4503599627370.495},    // the double lies below the half
        {-12345678.123456789, 9, -12345678.12345679},  // was -12345678,123456787
    };
    // Twenty digits make a failure show the double really tested, such as 999999999999.00073242,
    // instead of the shorter literal.
    for (const RoundCase &c : cases) {
        EXPECT_EQ(RoundTo(c.x, c.decimals), c.expected) << std::setprecision(20) << c.x << " to " << c.decimals;
        EXPECT_EQ(RoundValue(c.x, c.decimals), c.expected) << std::setprecision(20) << c.x << " to " << c.decimals;
    }
    // The stored and printed quantity of the largest amounts: four places as
    // they are.
    EXPECT_EQ(AmountText(999999999999.0007, 4), QStringLiteral("999999999999,0007"));
    EXPECT_EQ(AmountText(-999999999999.0007, 4), QStringLiteral("-999999999999,0007"));
    EXPECT_EQ(AmountText(999999999999.9999, 4), QStringLiteral("999999999999,9999"));
    EXPECT_EQ(AmountText(QVariant(999999999999.0001), 4), QStringLiteral("999999999999,0001"));
}

TEST(Values, RoundToKeepsValuesTooLargeToHaveCents)
{
    // Such values have no fraction left to round; they must not become infinite.
    for (double x : {DBL_MAX, -DBL_MAX, 1e306, -1e307, 9007199254740992.0, 1e300}) {
        // DBL_MAX * 100 is beyond the double range, so plain scaling would give infinity. The
        // smallest magnitude in the list is 2^53, from where doubles are whole numbers.
        EXPECT_EQ(RoundTo(x, 2), x) << x;
        EXPECT_EQ(RoundValue(x, 2), x) << x;
    }
    // A scale beyond the double range keeps the value as it is, at once.
    EXPECT_EQ(RoundTo(1.5, 400), 1.5);
    EXPECT_EQ(RoundTo(-2.25, 2000000000), -2.25);
    EXPECT_EQ(RoundTo(0.0, 5000), 0.0);
    // Infinity stays infinity; scaling it must not produce NaN.
    EXPECT_TRUE(std::isinf(RoundTo(HUGE_VAL, 2)));
}

TEST(Values, RoundValueAndValueToDouble)
{
    // Null and a null string count as zero in arithmetic, while AmountText shows both as an empty
    // text.
    EXPECT_EQ(RoundValue(QVariant(), 2), 0.0);
    EXPECT_EQ(RoundValue(QString(), 2), 0.0);
    EXPECT_EQ(RoundValue(-0.005, 2), -0.01);
    EXPECT_EQ(RoundValue(qint64(7), 2), 7.0);
    EXPECT_EQ(RoundValue(1e-9, 2), 0.0);
    EXPECT_EQ(ValueToDouble(QVariant()), 0.0);
    EXPECT_EQ(ValueToDouble(5), 5.0);
    EXPECT_EQ(ValueToDouble(true), 1.0);
    EXPECT_EQ(ValueToDouble(2.25), 2.25);
}

TEST(Values, DocTypeNames)
{
    // The whole text must match, case included: "a" and "AB" are unknown although "A" is a type.
    // Unknown or empty input gives the fallback text, not an empty one.
    const std::pair<const char *, const char *> names[] = {
        {"A", "Müügiarve"},       {"B", "Ostuarve"},         {"C", "Väljastus"},      {"D", "Saateleht"},
        {"E", "Maksekorraldus"},  {"F", "Laekumine panka"},  {"G", "Kassamakse"},     {"H", "Kassa laekumine"},
        {"I", "Memoriaalorder"},  {"J", "Per.Sulgemine"},    {"L", "PV kulum"},       {"a", "TUNDMATU DOK!!!"},
        {"K", "TUNDMATU DOK!!!"}, {"AB", "TUNDMATU DOK!!!"}, {"", "TUNDMATU DOK!!!"},
    };
    for (const auto &[letter, name] : names)
        EXPECT_EQ(DocTypeName(QString::fromUtf8(letter)), QString::fromUtf8(name)) << letter;
}

TEST(Values, AmountTexts)
{
    struct Case {
        QVariant v;
        int decimals;
        const char *text;
    };
    // Amounts have a decimal comma, padded decimals and no thousands separator. The sign belongs
    // to the rounded value: -0.004999 prints as 0,00 but -0.005 as -0,01. Null, NaN and infinity
    // give an empty text, which keeps them apart from a real zero.
    const Case cases[] = {
        {1234.5, 2, "1234,50"},
        {-1234.5, 2, "-1234,50"},
        {0.0, 2, "0,00"},
        {QVariant(), 2, ""},
        {QString(), 2, ""},
        {1234567.891, 2, "1234567,89"},
        {2.5, 4, "2,5000"},
        {-0.00004, 4, "0,0000"},
        {-0.001, 2, "0,00"},
        {0.125, 2, "0,13"},
        {-0.125, 2, "-0,12"},
        {12.34, 1, "12,3"},
        {qint64(5), 2, "5,00"},
        {1e15, 2, "1000000000000000,00"},
        {-0.0, 2, "0,00"},
        {-0.004999, 2, "0,00"},
        {-0.005, 2, "-0,01"},
        {2.675, 2, "2,68"},
        {1.005, 2, "1,00"},
        {-2.675, 2, "-2,67"},
        {0.00005, 4, "0,0001"},
        {-0.04, 1, "0,0"},
        {-0.05, 1, "-0,1"},
        {-0.06, 1, "-0,1"},
        {1e20, 2, "100000000000000000000,00"},
        {-123456789012.345, 2, "-123456789012,34"},
        {std::nan(""), 2, ""},
        {HUGE_VAL, 2, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(AmountText(c.v, c.decimals), QString::fromLatin1(c.text)) << c.v.toString().toStdString();

    // The largest amounts print whole, never as "inf".
    const QString max = AmountText(-DBL_MAX, 2);
    EXPECT_TRUE(max.startsWith(QStringLiteral("-17976931348623157"))) << max.toStdString();
    EXPECT_TRUE(max.endsWith(QStringLiteral(",00"))) << max.toStdString();
    // One minus sign, the 309 digits before the comma in DBL_MAX, then the comma and two decimals:
    // 313 characters.
    EXPECT_EQ(max.size(), 1 + 309 + 3);
}

TEST(Values, FormatFieldsFillsInOnePass)
{
    // An inserted text is not scanned again, so a value that is itself "%s" or "%1" stays as it
    // is. Filling the fields one after another would put the third value into the second.
    EXPECT_EQ(FormatFields(QStringLiteral("%s: %s %s &"), {QStringLiteral("Konto"), QStringLiteral("%s"), QStringLiteral("%1")}),
              QStringLiteral("Konto: %s %1 &"));
    EXPECT_EQ(FormatFields(QStringLiteral("[> [1 %s: ??P/??C&]]"), {QStringLiteral("Leht")}),
              QStringLiteral("[> [1 Leht: ??P/??C&]]"));
    // A doubled percent sign becomes one and uses up no value, and "%d" takes the next text just
    // as "%s" does.
    EXPECT_EQ(FormatFields(QStringLiteral("100%% %d"), {QStringLiteral("5")}), QStringLiteral("100% 5"));
    // A field without a value is left empty, and a lone percent sign at the end is kept.
    EXPECT_EQ(FormatFields(QStringLiteral("%s-%s"), {QStringLiteral("a")}), QStringLiteral("a-"));
    EXPECT_EQ(FormatFields(QStringLiteral("%"), {}), QStringLiteral("%"));
}

TEST(Values, OneRuleOfSameValues)
{
    // Null and a null string are the same, but neither equals zero. A number compares by value
    // even with a text, so "1200" equals 1200, while two texts compare letter by letter, so "10"
    // differs from "10.0".
    const struct {
        QVariant a;
        QVariant b;
        bool same;
    } cases[] = {
        {QVariant(), QVariant(), true},
        {QVariant(), QString(), true},
        {QString(), QVariant(QMetaType::fromType<double>()), true},
        {QVariant(), 0.0, false},
        {QVariant(), QStringLiteral("0"), false},
        {1, 1.0, true},
        {qlonglong(3), 3.0, true},
        {1.5, 1.25, false},
        {QStringLiteral("1200"), 1200, true},
        {QStringLiteral("1200"), QStringLiteral("1200"), true},
        {QStringLiteral("abc"), QStringLiteral("ABC"), false},
        {QDate(2015, 7, 31), QDate(2015, 7, 31), true},
        {QStringLiteral("10"), QStringLiteral("10.0"), false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(SameValue(c.a, c.b), c.same) << c.a.toString().toStdString() << " / " << c.b.toString().toStdString();
        // The order of the arguments must not matter, even when their types differ.
        EXPECT_EQ(SameValue(c.b, c.a), c.same);
    }
}
