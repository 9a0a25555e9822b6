#include "core/convert.h"
#include "ui/dateedit.h"
#include "ui/editfield.h"

#include "data/values.h"

#include "pastedfigures.h"
#include "support/uncarried.h"
#include "uitest.h"

#include <QTest>
#include <gtest/gtest.h>
#include <limits>

namespace {

QString filtered(const Converter &c, const QString &typed) { return c.FilterText(typed); }

} // namespace

TEST(ErrorValueTest, ReadsAsNullAndKeepsItsText)
{
    const QVariant e = MakeError(QStringLiteral("Vigane kuupäev"));
    EXPECT_TRUE(IsError(e));
    EXPECT_TRUE(IsNull(e));
    EXPECT_EQ(ErrorText(e), QStringLiteral("Vigane kuupäev"));
    EXPECT_EQ(DisplayText(e), QString());
    EXPECT_TRUE(IsNull(QVariant()));
    EXPECT_TRUE(IsNull(QString()));
    EXPECT_TRUE(IsNull(QStringLiteral("")));
    EXPECT_FALSE(IsNull(QStringLiteral(" ")));
    EXPECT_FALSE(IsNull(0));
    EXPECT_FALSE(IsError(QStringLiteral("x")));
}

struct DateTextCase {
    QVariant in;
    QVariant out;
};

void PrintTo(const DateTextCase &c, std::ostream *os) { *os << '"' << c.in.toString().toStdString() << '"'; }

class AxConvertDateFormat : public ::testing::TestWithParam<DateTextCase> {};

TEST_P(AxConvertDateFormat, ReadsStoredDateTextAtFixedPositions)
{
    const AxConvertDate c;
    EXPECT_EQ(c.Format(GetParam().in), GetParam().out) << GetParam().in.toString().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, AxConvertDateFormat,
                         ::testing::Values(DateTextCase{QStringLiteral(" 2015-07-31 "), QDate(2015, 7, 31)},
                                           DateTextCase{QStringLiteral("2015-07-31"), QDate(2015, 7, 31)},
                                           DateTextCase{QStringLiteral("2015-7-31"), QDate(2015, 7, 1)},
                                           DateTextCase{QStringLiteral("2015"), QStringLiteral("00.00.2015")},
                                           DateTextCase{QVariant(), QVariant()}));

TEST(AxConvertDateTest, ScanKeepsTheValueAndGridShowsDisplayText)
{
    const AxConvertDate c;
    EXPECT_EQ(c.Scan(QStringLiteral("abc")), QVariant(QStringLiteral("abc")));
    EXPECT_EQ(c.FormatText(QStringLiteral("2015-03-07")), QStringLiteral("07.03.2015"));
}

struct FilterCase {
    QString typed;
    QString result;
};

void PrintTo(const FilterCase &c, std::ostream *os) { *os << '"' << c.typed.toStdString() << '"'; }

class UpperAsciiFilter : public ::testing::TestWithParam<FilterCase> {};

TEST_P(UpperAsciiFilter, FoldsToUpperCaseAsciiOrRefuses)
{
    const convertToUpperAscii c;
    EXPECT_EQ(filtered(c, GetParam().typed), GetParam().result) << GetParam().typed.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Table, UpperAsciiFilter,
    ::testing::Values(
        FilterCase{QStringLiteral("õun"), QStringLiteral("OUN")},
        FilterCase{QStringLiteral("abc xyz"), QStringLiteral("ABC XYZ")},
        FilterCase{QStringLiteral("09-/.;"), QStringLiteral("09-/.;")}, FilterCase{QStringLiteral("€"), QString()},
        FilterCase{QStringLiteral("§"), QString()}, FilterCase{QStringLiteral("ÀÅàåÆæ"), QStringLiteral("AAAAAA")},
        FilterCase{QStringLiteral("Çç"), QStringLiteral("CC")}, FilterCase{QStringLiteral("ÈËèëÐð"), QStringLiteral("EEEEEE")},
        FilterCase{QStringLiteral("ÌÏìï"), QStringLiteral("IIII")}, FilterCase{QStringLiteral("Ññ"), QStringLiteral("NN")},
        FilterCase{QStringLiteral("ÒÕÖØòõöø"), QStringLiteral("OOOOOOOO")},
        FilterCase{QStringLiteral("ÙÜùü"), QStringLiteral("UUUU")}, FilterCase{QStringLiteral("ÝýÿŸ"), QStringLiteral("YYYY")},
        FilterCase{QStringLiteral("Þþ"), QStringLiteral("TT")}, FilterCase{QStringLiteral("ß"), QStringLiteral("s")},
        FilterCase{QStringLiteral("ŠšŽž"), QStringLiteral("SSZZ")},
        FilterCase{QStringLiteral("ĀąĆčĐđĘğĦħıĽłŃŐŔśŦűŹż"), QStringLiteral("AACCDDEGHHILLNORSTUZZ")},
        FilterCase{QString(QChar(330)) + QChar(331) + QChar(383), QStringLiteral("EES")},
        FilterCase{QString(QChar(312)) + QChar(329), QStringLiteral("kn")}, FilterCase{QString(QChar(160)), QStringLiteral(" ")},
        FilterCase{QString(QChar(306)) + QChar(307) + QChar(338) + QChar(339), QString()},
        FilterCase{QString(QChar(215)) + QChar(247) + QChar(0x80) + QChar(0x9F) + QChar(161) + QChar(191), QString()},
        FilterCase{QStringLiteral("αβЖж"), QString()}, FilterCase{QString(QChar(9)), QString()},
        // No control character enters a code, pasted or typed.
        FilterCase{QStringLiteral("1234\tKassa\r\n"), QStringLiteral("1234 KASSA")}));

TEST(ConvertToUpperTest, UpperCasesEstonianLettersAndPassesHighCharacters)
{
    const convertToUpper c;
    EXPECT_EQ(filtered(c, QStringLiteral("šokk")), QStringLiteral("ŠOKK"));
    EXPECT_EQ(filtered(c, QStringLiteral("õäöüž")), QStringLiteral("ÕÄÖÜŽ"));
    EXPECT_EQ(filtered(c, QStringLiteral("1-a€")), QStringLiteral("1-A€"));
}

TEST(TrimmingConvertersTest, ScanDropsOuterBlanksOnly)
{
    const convertTrim t;
    const convertToUpper u;
    const convertToUpperAscii a;
    for (const Converter *c : std::initializer_list<const Converter *>{&t, &u, &a}) {
        EXPECT_EQ(c->Scan(QStringLiteral("  AB  CD \t")), QVariant(QStringLiteral("AB  CD")));
        EXPECT_TRUE(IsNull(c->Scan(QStringLiteral("   "))));
        EXPECT_TRUE(IsNull(c->Scan(QVariant())));
    }
}

TEST(ConvertZeroBlankTest, ZeroAndNullBlankOthersByPattern)
{
    convertZeroBlank c;
    c.Pattern(QStringLiteral("%2@!nl"));
    EXPECT_EQ(c.FormatText(0), QString());
    EXPECT_EQ(c.FormatText(0.0), QString());
    EXPECT_EQ(c.FormatText(QVariant()), QString());
    EXPECT_EQ(c.FormatText(0.004), QStringLiteral("0,00"));
    EXPECT_EQ(c.FormatText(1234.5), QStringLiteral("1234,50"));
    EXPECT_EQ(c.FormatText(-3), QStringLiteral("-3,00"));
}

TEST(XGDateConvertTest, ScanChecksRealDatesAndKeepsText)
{
    const xGDateConvert c;
    EXPECT_EQ(c.Scan(QStringLiteral("31.07.2015")), QVariant(QStringLiteral("31.07.2015")));
    EXPECT_TRUE(IsError(c.Scan(QStringLiteral("32.07.2015"))));
    EXPECT_TRUE(IsError(c.Scan(QStringLiteral("31.02.2015"))));
    EXPECT_TRUE(IsError(c.Scan(QStringLiteral("kuupäev"))));
    EXPECT_TRUE(IsNull(c.Scan(QString())));
    EXPECT_EQ(c.Format(QDate(2015, 7, 31)), QVariant(QStringLiteral("31.07.2015")));
    EXPECT_EQ(c.Format(QDateTime(QDate(2015, 7, 31), QTime(12, 0))), QVariant(QStringLiteral("31.07.2015")));
    EXPECT_EQ(c.Format(QStringLiteral("abc")), QVariant(QStringLiteral("abc")));
    EXPECT_EQ(c.Filter('5'), char32_t('5'));
    EXPECT_EQ(c.Filter('/'), char32_t('.'));
    EXPECT_EQ(c.Filter('x'), char32_t(0));
}

struct DateScanCase {
    QString text;
    QDate date; // invalid: an error
};

void PrintTo(const DateScanCase &c, std::ostream *os) { *os << '"' << c.text.toStdString() << '"'; }

class ConvertDateScan : public ::testing::TestWithParam<DateScanCase> {};

TEST_P(ConvertDateScan, OnlyRealDates)
{
    const ConvertDate c;
    const QVariant v = c.Scan(GetParam().text);
    if (GetParam().date.isValid()) {
        EXPECT_EQ(v, QVariant(GetParam().date)) << GetParam().text.toStdString();
    } else {
        EXPECT_TRUE(IsError(v)) << GetParam().text.toStdString();
        EXPECT_TRUE(IsNull(v));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConvertDateScan,
    ::testing::Values(DateScanCase{QStringLiteral("31.07.2015"), QDate(2015, 7, 31)},
                      DateScanCase{QStringLiteral("1.2.2016"), QDate(2016, 2, 1)},
                      DateScanCase{QStringLiteral("29.02.2016"), QDate(2016, 2, 29)},
                      DateScanCase{QStringLiteral("29.02.2015"), QDate()}, DateScanCase{QStringLiteral("31.02.2015"), QDate()},
                      DateScanCase{QStringLiteral("00.01.2015"), QDate()}, DateScanCase{QStringLiteral("15.13.2015"), QDate()},
                      DateScanCase{QStringLiteral("15.12"), QDate()}, DateScanCase{QStringLiteral("a.b.c"), QDate()}));

TEST(AxEditDateTest, FieldThatCannotBeEmptyHoldsAnErrorWhenEmptied)
{
    AxEditDate f;
    f.NotNull();
    for (const QVariant &empty : {QVariant(), QVariant(QString()), QVariant(QDate())}) {
        f.SetData(empty);
        EXPECT_TRUE(IsError(f.GetData()));
        EXPECT_EQ(ErrorText(f.GetData()), QStringLiteral("Sisesta kuupäev!"));
    }
    f.SetData(QStringLiteral("2015-07-31"));
    EXPECT_EQ(f.GetData(), QVariant(QDate(2015, 7, 31)));
    f.setText(QStringLiteral("31.02.2015"));
    EXPECT_EQ(ErrorText(f.GetData()), QStringLiteral("Vigane kuupäev"));
    f.NotNull(false);
    f.setText(QString());
    EXPECT_FALSE(IsError(f.GetData()));
}

TEST(AxEditDateTest, SetDataOfStoredTextDisplayTextAndNull)
{
    AxEditDate f;
    f.SetData(QStringLiteral("2015-07-31"));
    EXPECT_EQ(f.text(), QStringLiteral("31.07.2015"));
    EXPECT_EQ(f.GetData(), QVariant(QDate(2015, 7, 31)));
    f.SetData(QStringLiteral("31.07.2015"));
    EXPECT_EQ(f.text(), QStringLiteral("31.07.2015"));
    f.SetData(QDate(2016, 1, 2));
    EXPECT_EQ(f.text(), QStringLiteral("02.01.2016"));
    f.SetData(QVariant());
    EXPECT_EQ(f.text(), QString());
    EXPECT_TRUE(IsNull(f.GetData()));
    EXPECT_FALSE(IsError(f.GetData()));
    EXPECT_TRUE(f.hasFrame());
}

TEST(AxEditDateTest, TypedImpossibleDateIsAnErrorNeverADate)
{
    AxEditDate f;
    QTest::keyClicks(&f, QStringLiteral("31-02/2015x"));
    EXPECT_EQ(f.text(), QStringLiteral("31.02.2015"));
    const QVariant v = f.GetData();
    EXPECT_TRUE(IsError(v));
    EXPECT_TRUE(IsNull(v));
    EXPECT_FALSE(ErrorText(v).isEmpty());
    EXPECT_TRUE(f.IsModified());
}

TEST(EditFieldTest, TypedCharactersPassTheFilter)
{
    convertToUpperAscii conv;
    EditField f;
    f.SetConvert(conv);
    int actions = 0;
    f.WhenAction = [&] { ++actions; };
    typeText(&f, QStringLiteral("õun€"));
    EXPECT_EQ(f.text(), QStringLiteral("OUN"));
    EXPECT_GE(actions, 3);
    f.SetData(QStringLiteral("  väike "));
    EXPECT_FALSE(f.IsModified());
    EXPECT_EQ(f.GetData(), QVariant(QStringLiteral("väike")));
}

TEST(NumberFieldsTest, ScanNumbersAndReportErrors)
{
    EditDouble d;
    d.SetData(12.5);
    EXPECT_EQ(d.GetData(), QVariant(12.5));
    d.setText(QStringLiteral("1 234,75"));
    EXPECT_EQ(d.GetData(), QVariant(1234.75));
    d.setText(QStringLiteral("1,2,3"));
    EXPECT_TRUE(IsError(d.GetData()));
    EditInt64 i;
    i.setText(QStringLiteral("42"));
    EXPECT_EQ(i.GetData(), QVariant(qlonglong(42)));
    i.setText(QString());
    EXPECT_TRUE(IsNull(i.GetData()));
    EXPECT_FALSE(IsError(i.GetData()));
}

TEST(NumberFieldsTest, DoublesOutsideTheRangeOrNotFiniteAreRefused)
{
    const ConvertDouble plain;
    const ConvertDouble money(QStringLiteral("%2@!nl"));
    const ConvertDouble quantity(QStringLiteral("%4@!nl"));
    const struct {
        const char *typed;
        bool plainTakes;
        bool amountTakes;
    } cases[] = {
        {"1e308", false, false},       {"-1e308", false, false},       {"inf", false, false},
        {"-inf", false, false},        {"nan", false, false},          {"1e307", true, false},
        {"-1e307", true, false},       {"1e20", true, false},          {"999999999999", true, true},
        {"-999999999999", true, true}, {"1000000000000", true, false}, {"999999999999,99", true, false},
        {"12,5", true, true},
    };
    for (const auto &k : cases) {
        const QString t = QString::fromUtf8(k.typed);
        EXPECT_EQ(!IsError(plain.Scan(t)), k.plainTakes) << k.typed;
        EXPECT_EQ(!IsError(money.Scan(t)), k.amountTakes) << k.typed;
        EXPECT_EQ(!IsError(quantity.Scan(t)), k.amountTakes) << k.typed;
    }
    EXPECT_EQ(ErrorText(money.Scan(QStringLiteral("1e20"))), QStringLiteral("Vigane number"));
    // Numbers given as numbers are held to the same range.
    EXPECT_TRUE(IsError(plain.Scan(std::numeric_limits<double>::infinity())));
    EXPECT_TRUE(IsError(plain.Scan(std::numeric_limits<double>::quiet_NaN())));
    EXPECT_TRUE(IsError(money.Scan(1e13)));
    EXPECT_EQ(money.Scan(1e11), QVariant(1e11));
    ConvertDouble percent;
    percent.MinMax(0, 100);
    EXPECT_TRUE(IsError(percent.Scan(QStringLiteral("101"))));
    EXPECT_EQ(percent.Scan(QStringLiteral("100")), QVariant(100.0));
}

TEST(XGDateConvertTest, AcceptedTextIsTheDateInItsDisplayLayout)
{
    // The owner turns the cell's text into a stored date when it saves; a
    // short form such as 1.2.15 must reach it as the date it was taken for.
    const xGDateConvert c;
    const struct {
        const char *typed;
        const char *kept;
        const char *stored;
    } cases[] = {{"1.2.15", "01.02.2015", "2015-02-01"},
                 {"1.2.2015", "01.02.2015", "2015-02-01"},
                 {"31.7.2015", "31.07.2015", "2015-07-31"},
                 {"05.01.0999", "05.01.0999", "0999-01-05"},
                 {" 31.07.2015 ", "31.07.2015", "2015-07-31"}};
    for (const auto &k : cases) {
        const QVariant v = c.Scan(QString::fromUtf8(k.typed));
        EXPECT_EQ(v.typeId(), QMetaType::QString) << k.typed;
        EXPECT_EQ(v.toString(), QString::fromUtf8(k.kept)) << k.typed;
        EXPECT_EQ(LocalToIsoDateValue(v).toString(), QString::fromUtf8(k.stored)) << k.typed;
        EXPECT_EQ(ToIsoDateText(v.toString()), QString::fromUtf8(k.stored)) << k.typed;
    }
}

TEST(NumberFieldsTest, UntouchedFieldGivesBackTheNumberItWasGiven)
{
    // What the field shows is rounded by its pattern (or to the digits it
    // shows); a number the user did not touch must not be stored rounded.
    EditDouble money;
    money.Convert().Pattern(QStringLiteral("%2@!nl"));
    money.SetData(1234.5678);
    EXPECT_EQ(money.text(), QStringLiteral("1234,57"));
    EXPECT_EQ(money.GetData(), QVariant(1234.5678));
    EditDouble plain;
    plain.SetData(123456789.12);
    EXPECT_EQ(plain.GetData(), QVariant(123456789.12));
    plain.SetData(12345678901.0);
    EXPECT_EQ(plain.GetData(), QVariant(12345678901.0));

    // Typed over, or given another text, the field reads its text.
    money.selectAll();
    typeText(&money, QStringLiteral("7,5"));
    EXPECT_EQ(money.GetData(), QVariant(7.5));
    money.SetData(1234.5678);
    money.setText(QStringLiteral("8"));
    EXPECT_EQ(money.GetData(), QVariant(8.0));
    money.SetData(QVariant());
    EXPECT_TRUE(IsNull(money.GetData()));

    // A plain text field shows a number as text and reads back text.
    EditField text;
    text.SetData(5);
    EXPECT_EQ(text.GetData(), QVariant(QStringLiteral("5")));
}

TEST(UpperAsciiFilterTest, EveryLatinLetterBelow384FoldsToALetter)
{
    // Latin-1 letters and the Latin Extended-A block: each gives an ASCII
    // letter (upper case but for ß, kra and n preceded by apostrophe); only
    // the ligatures IJ and OE and the two arithmetic signs are refused.
    const convertToUpperAscii c;
    const QList<char32_t> refused{215, 247, 306, 307, 338, 339};
    const QList<char32_t> lower{223, 312, 329};
    for (char32_t ch = 192; ch < 384; ++ch) {
        const char32_t f = c.Filter(ch);
        if (refused.contains(ch)) {
            EXPECT_EQ(f, char32_t(0)) << unsigned(ch);
        } else if (lower.contains(ch)) {
            EXPECT_TRUE(f >= 'a' && f <= 'z') << unsigned(ch);
        } else {
            EXPECT_TRUE(f >= 'A' && f <= 'Z') << unsigned(ch) << " gave " << unsigned(f);
        }
    }
}

// A number or date filter never changes without a word what its reader makes
// of a text: a character it refuses the reader reads past or refuses too, and
// one it maps the reader takes as what it maps to. A text the reader refuses
// is refused pasted (nothing goes in, or the field reports what went in);
// one it reads is read the same pasted, or refused. So a text means one
// value however it enters the field, typed or pasted.
TEST(FilterAndReaderTest, NoFilteredCharacterChangesTheValueRead)
{
    const ConvertInt64 integer;
    const ConvertDouble number;
    const MoneyConvert money;
    const ConvertDate date;
    const xGDateConvert gridDate;
    const struct {
        const char *name;
        const Converter &conv;
        QStringList around; // the texts the character goes into, at '#'
    } readers[] = {
        {"integer", integer, {QStringLiteral("#5"), QStringLiteral("5#5"), QStringLiteral("5#")}},
        {"number", number, {QStringLiteral("#5"), QStringLiteral("5#5"), QStringLiteral("5#")}},
        {"money", money, {QStringLiteral("#5"), QStringLiteral("5#5"), QStringLiteral("5#")}},
        {"date", date, {QStringLiteral("31#07.2015"), QStringLiteral("31.07.2015#")}},
        {"grid date", gridDate, {QStringLiteral("31#07.2015"), QStringLiteral("31.07.2015#")}},
    };
    for (const auto &r : readers) {
        int failures = 0;
        for (char32_t c = 1; c < 0x10000 && failures < 5; ++c) {
            if (QChar::isSurrogate(c))
                continue;
            const char32_t f = r.conv.Filter(c);
            if (f == c)
                continue;
            for (const QString &around : r.around) {
                QString raw = around;
                raw.replace(u'#', QString::fromUcs4(&c, 1));
                const QVariant read = r.conv.Scan(raw);
                // The text pasted: refused whole ("" goes in), or read.
                const QString taken = r.conv.FilterText(raw);
                const QVariant pasted = taken.isEmpty() ? MakeError(QStringLiteral("refused")) : r.conv.Scan(taken);
                const bool same = IsError(read) ? IsError(pasted) : IsError(pasted) || SameCellValue(read, pasted);
                if (!same) {
                    ++failures;
                    ADD_FAILURE() << r.name << ": U+" << std::hex << unsigned(c) << " in " << around.toStdString() << " reads "
                                  << (IsError(read) ? "refused" : DisplayText(read).toStdString()) << ", pasted "
                                  << DisplayText(pasted).toStdString();
                }
            }
        }
    }
}

// The converters of amounts, quantities, rates and integers, by the text of
// a figure's digits they read.
struct FigureReader {
    const char *name;
    const Converter &conv;
    QString digits;
    QVariant negative; // what a minus before the digits reads as
};

const ConvertInt64 kInteger;
const ConvertDouble kNumber;
const MoneyConvert kMoneyConv;
const ConvertDouble kQuantity(QStringLiteral("%4@!nl"));
const convertZeroBlank kZeroBlank(QStringLiteral("%2@!nl"));

const std::vector<FigureReader> &figureReaders()
{
    static const std::vector<FigureReader> all{
        {"integer", kInteger, QStringLiteral("42"), qlonglong(-42)}, {"number", kNumber, QStringLiteral("7,5"), -7.5},
        {"amount", kMoneyConv, QStringLiteral("12,50"), -12.5},      {"quantity", kQuantity, QStringLiteral("1,2345"), -1.2345},
        {"rate", kZeroBlank, QStringLiteral("20"), -20.0},
    };
    return all;
}

TEST(FilterAndReaderTest, EveryMinusOfAFigureReadsAndFiltersAsMinus)
{
    const QList<char32_t> minuses = pastedfigures::minuses();
    ASSERT_EQ(minuses.size(), 16);
    for (const FigureReader &r : figureReaders()) {
        for (const char32_t minus : minuses) {
            const QString text = QString::fromUcs4(&minus, 1) + r.digits;
            const std::string what = std::string(r.name) + ": U+" + QString::number(minus, 16).toStdString();
            EXPECT_EQ(r.conv.Filter(minus), U'-') << what;
            EXPECT_TRUE(SameCellValue(r.conv.Scan(text), r.negative)) << what;
            EXPECT_TRUE(SameCellValue(r.conv.Scan(r.conv.FilterText(text)), r.negative)) << what;
        }
    }
    // Nothing else is a minus.
    for (char32_t c = 1; c <= QChar::LastValidCodePoint; ++c)
        if (kInteger.Filter(c) == U'-' && !minuses.contains(c))
            ADD_FAILURE() << "U+" << std::hex << unsigned(c) << " reads as a minus";
}

// The dashes that mean no minus: the wave dashes of East Asian input
// ("〜12" is about twelve, or up to it), other scripts' hyphens, the double,
// oblique, two- and three-em dashes and the vertical forms. Each before a
// figure, typed or pasted, is no figure in any field of figures.
TEST(FilterAndReaderTest, ADashThatMeansNoMinusIsNoPartOfAFigure)
{
    const QList<char32_t> minuses = pastedfigures::minuses();
    QList<char32_t> others;
    for (char32_t c = 1; c <= QChar::LastValidCodePoint; ++c)
        if (QChar::category(c) == QChar::Punctuation_Dash && !minuses.contains(c))
            others.append(c);
    ASSERT_TRUE(others.contains(0x301C) && others.contains(0x3030)) << others.size();
    for (const FigureReader &r : figureReaders()) {
        for (const char32_t dash : others) {
            const QString text = QString::fromUcs4(&dash, 1) + r.digits;
            const std::string what = std::string(r.name) + ": U+" + QString::number(dash, 16).toStdString();
            EXPECT_EQ(r.conv.Filter(dash), char32_t(0)) << what;
            EXPECT_EQ(r.conv.FilterText(text), QString()) << what;
            EXPECT_TRUE(IsError(r.conv.Scan(text))) << what << " reads " << DisplayText(r.conv.Scan(text)).toStdString();
        }
    }
}

// Figures as bank statements, spreadsheets and accountants write them: each
// read, through a field's filter, as the figure meant, or refused, never
// with the sign turned.
TEST(FilterAndReaderTest, FiguresAsStatementsWriteThemReadAsMeantOrRefused)
{
    const QVariant refused = MakeError(QStringLiteral("Vigane number"));
    const struct {
        const Converter &conv;
        QString text;
        QVariant value;
    } cases[] = {
        {kMoneyConv, QStringLiteral("(12,50)"), -12.5},
        {kMoneyConv, QStringLiteral("( 1 234,56 )"), -1234.56},
        {kMoneyConv, QStringLiteral("(12,50 €)"), -12.5},
        {kMoneyConv, QStringLiteral("(12,50"), refused},
        {kMoneyConv, QStringLiteral("12,50)"), refused},
        {kMoneyConv, QStringLiteral("-(12,50)"), refused},
        {kMoneyConv, QStringLiteral("(−12,50)"), refused},
        {kMoneyConv, QStringLiteral("()"), refused},
        {kMoneyConv, QStringLiteral("12,50-"), refused},
        {kMoneyConv, QStringLiteral("12,50 −"), refused},
        {kMoneyConv, QStringLiteral("‐12,50"), -12.5},
        {kMoneyConv, QStringLiteral("‑12,50"), -12.5},
        {kMoneyConv, QStringLiteral("—12,50"), -12.5},
        {kMoneyConv, QStringLiteral("⁻12,50"), -12.5},
        {kMoneyConv, QStringLiteral("➖12,50"), -12.5},
        {kMoneyConv, QStringLiteral("−1 234,56"), -1234.56},
        {kMoneyConv, QStringLiteral("-1\u00A0234,56"), -1234.56},
        {kMoneyConv, QStringLiteral("-1\u202F234,56"), -1234.56},
        {kMoneyConv, QStringLiteral("−12,50 €"), -12.5},
        {kMoneyConv, QStringLiteral("EUR -12,50"), refused},
        {kMoneyConv, QStringLiteral("-12,50\r\n"), -12.5},
        {kMoneyConv, QStringLiteral("+12,50"), 12.5},
        {kMoneyConv, QStringLiteral("1.234,56"), refused},
        {kMoneyConv, QStringLiteral("1,234.56"), refused},
        {kMoneyConv, QStringLiteral("12–13"), refused},
        {kQuantity, QStringLiteral("(0,5)"), -0.5},
        {kQuantity, QStringLiteral("‒0,5"), -0.5},
        {kInteger, QStringLiteral("(42)"), qlonglong(-42)},
        {kInteger, QStringLiteral("( 4 200 )"), qlonglong(-4200)},
        {kInteger, QStringLiteral("‐42"), qlonglong(-42)},
        {kInteger, QStringLiteral("\t-42\n"), qlonglong(-42)},
        {kInteger, QStringLiteral("+42"), qlonglong(42)},
        {kInteger, QStringLiteral("(42"), refused},
        {kInteger, QStringLiteral("42)"), refused},
        {kInteger, QStringLiteral("(−42)"), refused},
        {kInteger, QStringLiteral("42-"), refused},
        {kInteger, QStringLiteral("42–43"), refused},
    };
    for (const auto &c : cases) {
        // A text refused whole puts nothing in: refused as an error is.
        const QString taken = c.conv.FilterText(c.text);
        const QVariant read = taken.isEmpty() ? refused : c.conv.Scan(taken);
        EXPECT_TRUE(SameCellValue(read, c.value)) << c.text.toStdString() << " reads " << DisplayText(read).toStdString();
    }
}

// What a one-line field takes of a text: no control or format character,
// a tab or line break within it one space (the cells of a spreadsheet's row
// keep their words apart), none at its ends.
TEST(OneLineTextTest, ControlCharactersDroppedLineBreaksWithinASpace)
{
    const struct {
        QString text;
        QString taken;
    } cases[] = {
        {QStringLiteral("1234\tKassa"), QStringLiteral("1234 Kassa")},
        {QStringLiteral("Kaup A\t2\t10,00"), QStringLiteral("Kaup A 2 10,00")},
        {QStringLiteral("Alfa AS\tTallinn"), QStringLiteral("Alfa AS Tallinn")},
        {QStringLiteral("Alfa AS \t\t\r\nTallinn\t"), QStringLiteral("Alfa AS Tallinn")},
        {QStringLiteral("\tKassa\t\t"), QStringLiteral("Kassa")},
        {QStringLiteral("Alfa AS\nTallinn"), QStringLiteral("Alfa AS Tallinn")},
        {QStringLiteral("Alfa AS\r\nTallinn"), QStringLiteral("Alfa AS Tallinn")},
        {QStringLiteral("Alfa\r\n\r\nAS\rTallinn"), QStringLiteral("Alfa AS Tallinn")},
        {QStringLiteral("A\vB\fC\u0085D\u2028E\u2029F"), QStringLiteral("A B C D E F")},
        {QStringLiteral("\r\nKassa\n"), QStringLiteral("Kassa")},
        {QStringLiteral("\n\t\n"), QString()},
        {QStringLiteral("\uFEFFKas\u200Bsa\u00AD\u200E"), QStringLiteral("Kassa")},
        {QStringLiteral("A\x1B[1mB\x7F\u0080\u009F"), QStringLiteral("A[1mB")},
        {QStringLiteral("Müük \u2212 õun €"), QStringLiteral("Müük \u2212 õun €")},
        {QString::fromUcs4(U"\U0001F600\U000E0001x"), QString::fromUcs4(U"\U0001F600x")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(oneLineText(c.text), c.taken) << c.text.toStdString();
    // Every converter's filter goes by it; a figure of two cells is none.
    EXPECT_EQ(StdConvert().FilterText(QStringLiteral("Alfa\tAS\nTallinn")), QStringLiteral("Alfa AS Tallinn"));
    EXPECT_EQ(kInteger.FilterText(QStringLiteral("4\t2\n")), QString());
    EXPECT_EQ(kInteger.FilterText(QStringLiteral("\t42\n")), QStringLiteral("42"));
}

// A text with each character no file can carry, and a lone surrogate of
// each kind, keeps the rest: the one-line rule leaves them out, and so does
// every Scan of a text.
TEST(OneLineTextTest, NoCharacterAFileCannotCarryIsTaken)
{
    const QStringList uncarried = everyUncarriedCharacter();
    ASSERT_EQ(uncarried.size(), 32 + 34 + 2);
    QStringList texts;
    for (const QString &u : uncarried)
        texts.append(QStringLiteral("Alfa") + u + QStringLiteral(" AS"));
    texts.append(QStringLiteral("Alfa AS") + QChar(0xDBFF));
    const convertTrim name;
    const convertToUpper upper;
    for (const QString &text : texts) {
        const std::string what = text.toStdString();
        EXPECT_EQ(oneLineText(text), QStringLiteral("Alfa AS")) << what;
        EXPECT_EQ(StdConvert().FilterText(text), QStringLiteral("Alfa AS")) << what;
        EXPECT_EQ(StdConvert().Scan(text), QVariant(QStringLiteral("Alfa AS"))) << what;
        EXPECT_EQ(name.Scan(text), QVariant(QStringLiteral("Alfa AS"))) << what;
        EXPECT_EQ(upper.FilterText(text), QStringLiteral("ALFA AS")) << what;
    }
    // A character beyond the first plane that a file carries stays.
    const QString emoji = QString::fromUcs4(U"A\U0001F600\U0010FFFD");
    EXPECT_EQ(oneLineText(emoji), emoji);
}

// A letter typed as one character and one pasted as its base letter and a
// combining mark (as file names and PDF texts give it) are one text in every
// field: a name, a code, a plain text.
TEST(OneLineTextTest, ALetterReadsTheSameHoweverItWasEntered)
{
    const convertTrim name;
    const convertToUpper upper;
    const convertToUpperAscii ascii;
    const struct {
        const char *kind;
        const Converter &conv;
        QString decomposed;
        QString entered;
    } cases[] = {
        {"text", StdConvert(), QStringLiteral("O\u0303unapuu"), QStringLiteral("\u00D5unapuu")},
        {"text", StdConvert(), QStringLiteral("Mu\u0308u\u0308k"), QStringLiteral("M\u00FC\u00FCk")},
        {"name", name, QStringLiteral(" S\u030Cokk\u200B\u0303 "), QStringLiteral(" \u0160okk\u0303 ")},
        {"upper", upper, QStringLiteral("mu\u0308u\u0308k"), QStringLiteral("M\u00DC\u00DCK")},
        {"upper", upper, QStringLiteral("o\u0303un"), QStringLiteral("\u00D5UN")},
        {"ascii", ascii, QStringLiteral("o\u0303un"), QStringLiteral("OUN")},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.conv.FilterText(c.decomposed), c.entered) << c.kind << " " << c.decomposed.toStdString();
        // What is read of a text however it came into the field.
        EXPECT_EQ(c.conv.Scan(c.decomposed), c.conv.Scan(c.decomposed.normalized(QString::NormalizationForm_C)))
            << c.kind << " " << c.decomposed.toStdString();
    }
    EXPECT_EQ(upper.Scan(QStringLiteral("MU\u0308U\u0308K")), QVariant(QStringLiteral("M\u00DC\u00DCK")));
}

// A figure pasted reads as the value it shows or is refused whole: no
// character dropped from inside it, two cells never one figure. Each text
// read through the filter and the reader of whole numbers and of decimals.
TEST(FilterAndReaderTest, APastedFigureReadsWholeOrIsRefused)
{
    const ConvertDouble discount(QStringLiteral("%1@!nl"));
    pastedfigures::expectEachReads(kInteger, true, "integer");
    const std::vector<std::pair<const char *, const Converter *>> decimals{
        {"number", &kNumber}, {"amount", &kMoneyConv}, {"quantity", &kQuantity}, {"rate", &kZeroBlank}, {"discount", &discount},
    };
    for (const auto &[name, conv] : decimals)
        pastedfigures::expectEachReads(*conv, false, name);
}

// A date pasted reads whole or is refused: a character dropped from inside
// it would make another date ("1.2.15x5" the year 155).
TEST(FilterAndReaderTest, APastedDateReadsWholeOrIsRefused)
{
    const ConvertDate date;
    const xGDateConvert gridDate;
    const struct {
        QString text;
        QString taken;
    } cases[] = {
        {QStringLiteral("1.2.15x5"), QString()},
        {QStringLiteral("31.07\t2015"), QString()},
        {QStringLiteral("31.07\n2015"), QString()},
        {QStringLiteral("1.1\u00A02.2015"), QString()},
        {QStringLiteral("31.07.2015 kell 12"), QString()},
        {QStringLiteral("\t31/07/2015\r\n"), QStringLiteral("31.07.2015")},
        {QStringLiteral("31-07-2015"), QStringLiteral("31.07.2015")},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(date.FilterText(c.text), c.taken) << c.text.toStdString();
        EXPECT_EQ(gridDate.FilterText(c.text), c.taken) << c.text.toStdString();
    }
}
