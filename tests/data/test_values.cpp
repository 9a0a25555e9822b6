#include "data/values.h"

#include <QDateTime>
#include <cmath>
#include <gtest/gtest.h>

TEST(Values, DateTextsBothWays)
{
    EXPECT_EQ(SqlDateText(QDate(2015, 3, 7)), QStringLiteral("2015-03-07"));
    EXPECT_EQ(SqlDateText(QVariant(QDate(2015, 3, 7))), QStringLiteral("2015-03-07"));
    EXPECT_EQ(SqlDateText(QVariant(QDateTime(QDate(2015, 3, 7), QTime(23, 59)))), QStringLiteral("2015-03-07"));
    EXPECT_EQ(SqlDateText(QVariant()), QString());
    EXPECT_EQ(SqlDateText(QDate(999, 1, 5)), QStringLiteral(" 999-01-05"));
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
    EXPECT_EQ(shown.typeId(), QMetaType::QString);
    EXPECT_EQ(shown.toString(), QStringLiteral("31.12.2015"));
    EXPECT_TRUE(IsoToLocalDateValue(QVariant()).isNull());

    EXPECT_EQ(DateTextYear(QStringLiteral("2015-03-07")), 2015);
    EXPECT_EQ(DateTextMonth(QStringLiteral("2015-03-07")), 3);
    EXPECT_EQ(DateTextDay(QStringLiteral("2015-03-07")), 7);
    EXPECT_EQ(DateTextYear(QVariant()), std::nullopt);
    EXPECT_EQ(DateTextMonth(QVariant()), std::nullopt);
    EXPECT_EQ(DateTextDay(QString()), std::nullopt);
    EXPECT_EQ(DateTextMonth(QStringLiteral("2015")), 0);
    EXPECT_EQ(DateTextDay(QStringLiteral("2015")), 0);
}

TEST(Values, DateTextsOutsideTheirLayoutDoNotCrash)
{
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

struct RoundCase {
    double x;
    int decimals;
    double expected;
};

TEST(Values, RoundToEdgeCases)
{
    const RoundCase cases[] = {
        {0.125, 2, 0.13},   {-0.125, 2, -0.12}, {0.375, 2, 0.38},   {-0.375, 2, -0.37},
        {0.005, 2, 0.01},   {-0.005, 2, -0.01}, {-0.006, 2, -0.01}, {-0.004, 2, 0.0},
        {1.005, 2, 1.00},   {2.5, 0, 3.0},      {-2.5, 0, -2.0},    {0.000000001, 10, 0.0},
        {1234.5678, 2, 1234.57}, {0.00005, 4, 0.0001}, {-1e-9, 2, 0.0}, {100.0, 2, 100.0},
    };
    for (const RoundCase &c : cases) {
        const double r = RoundTo(c.x, c.decimals);
        EXPECT_EQ(r, c.expected) << c.x << " to " << c.decimals;
        if (c.expected == 0.0) {
            EXPECT_FALSE(std::signbit(r)) << c.x << " gives -0";
        }
    }
    EXPECT_EQ(RoundTo(std::nan(""), 2), 0.0);
}

TEST(Values, RoundValueAndValueToDouble)
{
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
    const std::pair<const char *, const char *> names[] = {
        {"A", "Müügiarve"},     {"B", "Ostuarve"},       {"C", "Väljastus"},       {"D", "Saateleht"},
        {"E", "Maksekorraldus"}, {"F", "Laekumine panka"}, {"G", "Kassamakse"},     {"H", "Kassa laekumine"},
        {"I", "Memoriaalorder"}, {"J", "Per.Sulgemine"},  {"L", "PV kulum"},        {"a", "TUNDMATU DOK!!!"},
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
    const Case cases[] = {
        {1234.5, 2, "1234,50"},   {-1234.5, 2, "-1234,50"}, {0.0, 2, "0,00"},       {QVariant(), 2, ""},
        {QString(), 2, ""},       {1234567.891, 2, "1234567,89"}, {2.5, 4, "2,5000"}, {-0.00004, 4, "0,0000"},
        {-0.001, 2, "0,00"},      {0.125, 2, "0,13"},       {-0.125, 2, "-0,12"},   {12.34, 1, "12,3"},
        {qint64(5), 2, "5,00"},   {1e15, 2, "1000000000000000,00"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(AmountText(c.v, c.decimals), QString::fromLatin1(c.text)) << c.v.toString().toStdString();
}

TEST(Values, FormatFieldsFillsInOnePass)
{
    EXPECT_EQ(FormatFields(QStringLiteral("%s: %s %s &"), {QStringLiteral("Konto"), QStringLiteral("%s"), QStringLiteral("%1")}),
              QStringLiteral("Konto: %s %1 &"));
    EXPECT_EQ(FormatFields(QStringLiteral("[> [1 %s: ??P/??C&]]"), {QStringLiteral("Leht")}),
              QStringLiteral("[> [1 Leht: ??P/??C&]]"));
    EXPECT_EQ(FormatFields(QStringLiteral("100%% %d"), {QStringLiteral("5")}), QStringLiteral("100% 5"));
    EXPECT_EQ(FormatFields(QStringLiteral("%s-%s"), {QStringLiteral("a")}), QStringLiteral("a-"));
    EXPECT_EQ(FormatFields(QStringLiteral("%"), {}), QStringLiteral("%"));
}
