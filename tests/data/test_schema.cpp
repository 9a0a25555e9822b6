/*
 * Pins down the schema's shape: the identifier list must match the declared one in order and size,
 * and the creation statements must agree in number with the indexes found in a company database.
 */
#include "data/schema.h"
#include "support/tempcompany.h"

#include <gtest/gtest.h>

TEST(Schema, IdentifiersFollowFirstOccurrence)
{
    const QList<SqlId> derived = schema::identifiersInFirstOccurrence();
    const auto declared = schema::declaredIdentifiers();
    ASSERT_EQ(derived.size(), 96);
    // Fatal on a mismatch, since the loop below uses one index for both lists.
    ASSERT_EQ(qsizetype(declared.size()), derived.size());
    for (qsizetype i = 0; i < derived.size(); ++i)
        EXPECT_STREQ(derived[i].name(), declared[size_t(i)].name()) << "at " << i;
    EXPECT_EQ(schema::tables().size(), 21u);
}

TEST(Schema, CreationStatementsMakeTheSchema)
{
    const QStringList s = schema::creationStatements();
    // One statement per table plus one per index, 50 in all.
    ASSERT_EQ(s.size(), 21 + 29);
    EXPECT_EQ(s.first(), QStringLiteral("create table VERSION (ID integer primary key, DB text);"));
    EXPECT_TRUE(s.contains(QStringLiteral("create unique index IDX_ACCOUNTS$ACCOUNT on ACCOUNTS(ACCOUNT);")));
    EXPECT_TRUE(s.contains(QStringLiteral("create index IDX_ITEMS$ITEMID on ITEMS(ITEMID);")));
    EXPECT_EQ(s.filter(QStringLiteral("create unique index")).size(), 4);
    TempCompany company;
    ASSERT_TRUE(company.ok());
    // The name prefix leaves out the sqlite_autoindex entries SQLite adds itself.
    EXPECT_EQ(
        company.scalar(QStringLiteral("select count(*) from sqlite_master where type='index' and name like 'IDX_%'")).toInt(),
        29);
}
