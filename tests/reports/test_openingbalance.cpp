/*
 * Runs the search for the opening document in force against a temporary company database, and the
 * prefix totals of a code roll-up purely in memory. The document search is exercised through two
 * fixtures, one passing a QDate start and one passing a text bound together with the list to
 * search; both open the database on the temporary company and close it after each test. The
 * roll-up tests follow one order: add every amount, call finish, then ask for totals and own
 * amounts. Expected figures come from hand-picked powers of two or from a plain scan of the same
 * rows.
 */
#include "data/globals.h"
#include "data/schema.h"
#include "reports/coderollup.h"
#include "reports/openingbalance.h"
#include "support/tempcompany.h"

#include <gtest/gtest.h>

namespace {

class OpeningDocumentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(company.ok());
        ASSERT_TRUE(openCompanyDb(company.path()));
    }
    // Runs before the fixture's members are destroyed, so the connection is closed while the
    // temporary company still exists.
    void TearDown() override { closeCompanyDb(); }

    // The id of the document in force on start, -1 for none.
    qint64 inForce(const QDate &start)
    {
        OpeningDocument doc;
        QString error;
        // A failed read also leaves the result at -1, so this check is what tells it apart from
        // "no document". It is EXPECT because ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(FindOpeningDocument(companyDb(), start, doc, &error)) << error.toStdString();
        return doc.found ? doc.id : -1;
    }

    TempCompany company;
};

} // namespace

TEST_F(OpeningDocumentTest, TheLatestBeforeTheStartLowestIdOnItsDate)
{
    // The ids follow neither the dates nor the insertion order, and 9 goes in before 4 on their
    // shared date, so picking by highest id, first row or last row gives a wrong answer somewhere
    // below.
    ASSERT_TRUE(company.execAll({QStringLiteral("insert into ACCOUNTINITLIST (ID, DOCDATE) values (5, '2014-12-31')"),
                                 QStringLiteral("insert into ACCOUNTINITLIST (ID, DOCDATE) values (9, '2015-01-01')"),
                                 QStringLiteral("insert into ACCOUNTINITLIST (ID, DOCDATE) values (4, '2015-01-01')"),
                                 QStringLiteral("insert into ACCOUNTINITLIST (ID, DOCDATE) values (2, '2013-12-31')"),
                                 QStringLiteral("insert into ACCOUNTINITLIST (ID, DOCDATE) values (1, NULL)")}));
    struct Case {
        QDate start;
        qint64 id;
    };
    // The bound is strict: a start of 2015-01-01 leaves out the documents of that day and gives 5,
    // while one day later both 9 and 4 qualify and the lower id, 4, wins.
    for (const Case &c : {Case{QDate(2013, 12, 31), -1}, Case{QDate(2014, 1, 1), 2}, Case{QDate(2014, 12, 31), 2},
                          Case{QDate(2015, 1, 1), 5}, Case{QDate(2015, 1, 2), 4}, Case{QDate(2030, 1, 1), 4}})
        EXPECT_EQ(inForce(c.start), c.id) << c.start.toString(Qt::ISODate).toStdString();

    OpeningDocument doc;
    ASSERT_TRUE(FindOpeningDocument(companyDb(), QDate(2015, 1, 2), doc));
    EXPECT_EQ(doc.date, QStringLiteral("2015-01-01"));
}

TEST_F(OpeningDocumentTest, AFailedReadIsReported)
{
    // With the table gone the query itself fails, which must come back as false with a message,
    // unlike an empty search, which succeeds with found unset.
    ASSERT_TRUE(company.exec(QStringLiteral("drop table ACCOUNTINITLIST")));
    OpeningDocument doc;
    QString error;
    EXPECT_FALSE(FindOpeningDocument(companyDb(), QDate(2015, 1, 2), doc, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(doc.found);
}

TEST(CodeRollup, TotalsCoverExactlyTheCodesThatBeginWithThePrefix)
{
    CodeRollup<double> r;
    // Each value is a different power of two, so a wrong total shows exactly which rows were
    // missed or counted in excess. "111" comes twice to check that amounts of one code add up.
    const QList<std::pair<QString, double>> rows{{"111", 1},  {"12", 2},  {"1", 4},    {"11", 8},   {"2", 16},
                                                 {"1_1", 32}, {"1%", 64}, {"a1", 128}, {"A1", 256}, {"111", 512}};
    for (const auto &[code, v] : rows)
        r.add(code, v);
    r.add(QString(), 1000); // no code: covered by nothing
    r.finish();
    EXPECT_EQ(r.total("1"), 1 + 2 + 4 + 8 + 32 + 64 + 512);
    EXPECT_EQ(r.total("11"), 1 + 8 + 512);
    EXPECT_EQ(r.total("111"), 1 + 512);
    EXPECT_EQ(r.total("1_"), 32); // "_" and "%" are plain characters
    EXPECT_EQ(r.total("1%"), 64);
    EXPECT_EQ(r.total("a"), 128); // case counts
    EXPECT_EQ(r.total("3"), 0);
    // A null prefix covers nothing, not even the amount added under a null code.
    EXPECT_EQ(r.total(QString()), 0);
    EXPECT_EQ(r.total(QStringLiteral("")), 1023); // every code
    // own looks up the exact code, without the longer ones: 1 + 512 for "111". It is null for
    // "1_", which only begins another code, and for "13", which nothing has.
    ASSERT_NE(r.own("111"), nullptr);
    EXPECT_EQ(*r.own("111"), 513);
    EXPECT_EQ(r.own("1_"), nullptr);
    EXPECT_EQ(r.own("13"), nullptr);
}

TEST(CodeRollup, AgreesWithAPlainScanOverRandomCodes)
{
    // A fixed seed repeats the same sequence on each run of one C library. Codes of one to four
    // digits out of three allow only 120 different ones, so 500 rows are bound to repeat codes.
    std::srand(7);
    CodeRollup<double> r;
    QList<std::pair<QString, double>> rows;
    for (int i = 0; i < 500; ++i) {
        QString code;
        const int len = 1 + std::rand() % 4;
        for (int k = 0; k < len; ++k)
            code += QChar(u'0' + std::rand() % 3);
        rows.append({code, double(std::rand() % 1000)});
        r.add(code, rows.back().second);
    }
    r.finish();
    for (const char *p : {"0", "1", "12", "201", "2220", "00"}) {
        const QString prefix = QString::fromLatin1(p);
        double expected = 0;
        for (const auto &[code, v] : rows)
            if (code.startsWith(prefix))
                expected += v;
        // Exact comparison of doubles holds here: the values are whole numbers and their sum stays
        // below 500,000, whatever the order of adding.
        EXPECT_EQ(r.total(prefix), expected) << prefix.toStdString();
    }
}

namespace {

// An amount that counts the times it is copied: a roll-up's amounts may be
// whole maps (the trial balance by date keeps every date of every account),
// which it is handed once the reading ends.
struct CopyCounted {
    // Shared by all instances, so a test must reset it before counting. Only the copy constructor
    // and copy assignment raise it; moves and += leave it alone, since merging into an existing
    // amount makes no new one.
    static inline int copies = 0;
    double value = 0;
    CopyCounted() = default;
    explicit CopyCounted(double v) : value(v) {}
    CopyCounted(const CopyCounted &o) : value(o.value) { ++copies; }
    CopyCounted(CopyCounted &&) noexcept = default;
    CopyCounted &operator=(const CopyCounted &o)
    {
        ++copies;
        value = o.value;
        return *this;
    }
    CopyCounted &operator=(CopyCounted &&) noexcept = default;
    CopyCounted &operator+=(const CopyCounted &o)
    {
        value += o.value;
        return *this;
    }
};

} // namespace

TEST(CodeRollup, TakesTheAmountsHandedToItWithoutCopyingThem)
{
    CodeRollup<CopyCounted> r;
    CopyCounted::copies = 0;
    const QStringList codes{"12", "111", "2", "11", "111", "1"};
    for (int i = 0; i < codes.size(); ++i) {
        CopyCounted amount(1 << i);
        r.add(codes[i], std::move(amount));
    }
    r.finish();
    // Checked before any figure is asked for, so the count covers adding and finishing alone.
    EXPECT_EQ(CopyCounted::copies, 0) << "the amounts handed over were copied";
    ASSERT_NE(r.own("111"), nullptr);
    // The amounts are 1 shifted by the position in the list: "111" stands at 1 and 4, giving 2 +
    // 16, and the total of "1" lacks only the 4 of "2".
    EXPECT_EQ(r.own("111")->value, 2 + 16);
    EXPECT_EQ(r.total("1").value, 1 + 2 + 8 + 16 + 32);
}

// The opening-balance document in force, one rule for the account and the
// stock opening balances.
namespace {

// The parameter points to the name of the list table, so the same rows and expectations run
// against each list.
class OpeningInForce : public ::testing::TestWithParam<const SqlId *> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(company.ok());
        ASSERT_TRUE(openCompanyDb(company.path()));
        const QString list = GetParam()->toString();
        for (const char *row : {"(5, '2014-12-31')", "(9, '2015-01-01')", "(4, '2015-01-01')", "(2, '2013-12-31')", "(1, NULL)"})
            ASSERT_TRUE(company.exec(QStringLiteral("insert into %1 (ID, DOCDATE) values %2").arg(list, QLatin1String(row))));
    }
    void TearDown() override { closeCompanyDb(); }

    // The id and date of the document in force before `before`, "-" for none.
    QString inForce(const char *before)
    {
        OpeningDocument doc;
        QString error;
        EXPECT_TRUE(FindOpeningDocument(companyDb(), *GetParam(), QString::fromLatin1(before), doc, &error))
            << error.toStdString();
        return doc.found ? QStringLiteral("%1 %2").arg(doc.id).arg(doc.date) : QStringLiteral("-");
    }

    TempCompany company;
};

TEST_P(OpeningInForce, TheLatestBeforeTheBoundLowestIdOnItsDate)
{
    EXPECT_EQ(inForce("2013-12-31"), QStringLiteral("-"));
    EXPECT_EQ(inForce("2014-01-01"), QStringLiteral("2 2013-12-31"));
    EXPECT_EQ(inForce("2015-01-01"), QStringLiteral("5 2014-12-31"));
    EXPECT_EQ(inForce("2015-01-02"), QStringLiteral("4 2015-01-01"));
    // No bound: the latest of all; a document without a date is none.
    EXPECT_EQ(inForce(""), QStringLiteral("4 2015-01-01"));
}

TEST_P(OpeningInForce, AFailedReadIsReported)
{
    ASSERT_TRUE(company.exec(QStringLiteral("drop table ") + GetParam()->toString()));
    OpeningDocument doc;
    QString error;
    EXPECT_FALSE(FindOpeningDocument(companyDb(), *GetParam(), QString(), doc, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(doc.found);
}

// The table's name becomes the suffix of the test name; GoogleTest requires these suffixes to be
// unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Lists, OpeningInForce, ::testing::Values(&col::ACCOUNTINITLIST, &col::ITEMINITLIST),
                         [](const ::testing::TestParamInfo<const SqlId *> &p) { return std::string(p.param->name()); });

} // namespace
