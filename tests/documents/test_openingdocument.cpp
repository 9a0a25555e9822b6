// The opening-balance document in force, one rule for the account and the
// stock opening balances.

#include "data/globals.h"
#include "data/schema.h"
#include "documents/openingdocument.h"
#include "support/tempcompany.h"

#include <gtest/gtest.h>

namespace {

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

INSTANTIATE_TEST_SUITE_P(Lists, OpeningInForce, ::testing::Values(&col::ACCOUNTINITLIST, &col::ITEMINITLIST),
                         [](const ::testing::TestParamInfo<const SqlId *> &p) { return std::string(p.param->name()); });

} // namespace
