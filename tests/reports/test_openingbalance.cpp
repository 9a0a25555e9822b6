#include "data/globals.h"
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
    void TearDown() override { closeCompanyDb(); }

    // The id of the document in force on start, -1 for none.
    qint64 inForce(const QDate &start)
    {
        OpeningDocument doc;
        QString error;
        EXPECT_TRUE(FindOpeningDocument(companyDb(), start, doc, &error)) << error.toStdString();
        return doc.found ? doc.id : -1;
    }

    TempCompany company;
};

} // namespace

TEST_F(OpeningDocumentTest, TheLatestBeforeTheStartLowestIdOnItsDate)
{
    ASSERT_TRUE(company.execAll({QStringLiteral("insert into ACCOUNTINITLIST (ID, DOCDATE) values (5, '2014-12-31')"),
                                 QStringLiteral("insert into ACCOUNTINITLIST (ID, DOCDATE) values (9, '2015-01-01')"),
                                 QStringLiteral("insert into ACCOUNTINITLIST (ID, DOCDATE) values (4, '2015-01-01')"),
                                 QStringLiteral("insert into ACCOUNTINITLIST (ID, DOCDATE) values (2, '2013-12-31')"),
                                 QStringLiteral("insert into ACCOUNTINITLIST (ID, DOCDATE) values (1, NULL)")}));
    struct Case {
        QDate start;
        qint64 id;
    };
    for (const Case &c : {Case{QDate(2013, 12, 31), -1}, Case{QDate(2014, 1, 1), 2}, Case{QDate(2014, 12, 31), 2},
                          Case{QDate(2015, 1, 1), 5}, Case{QDate(2015, 1, 2), 4}, Case{QDate(2030, 1, 1), 4}})
        EXPECT_EQ(inForce(c.start), c.id) << c.start.toString(Qt::ISODate).toStdString();

    OpeningDocument doc;
    ASSERT_TRUE(FindOpeningDocument(companyDb(), QDate(2015, 1, 2), doc));
    EXPECT_EQ(doc.date, QStringLiteral("2015-01-01"));
}

TEST_F(OpeningDocumentTest, AFailedReadIsReported)
{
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
    EXPECT_EQ(r.total(QString()), 0);
    EXPECT_EQ(r.total(QStringLiteral("")), 1023); // every code
    ASSERT_NE(r.own("111"), nullptr);
    EXPECT_EQ(*r.own("111"), 513);
    EXPECT_EQ(r.own("1_"), nullptr);
    EXPECT_EQ(r.own("13"), nullptr);
}

TEST(CodeRollup, AgreesWithAPlainScanOverRandomCodes)
{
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
        EXPECT_EQ(r.total(prefix), expected) << prefix.toStdString();
    }
}
