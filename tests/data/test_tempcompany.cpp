#include "data/globals.h"
#include "support/tempcompany.h"

#include <gtest/gtest.h>

// The test fixture's books stand for what another tool or a disk leaves,
// whether the program holds them open (the fixture then works through the
// company's own connection) or not.

// A row written past the indexes is in its table and missing from every
// index of it, as SQLite's full check then says.
TEST(TempCompanyFixture, ARowWrittenPastTheIndexesIsMissingFromThemWhetherHeldOrNot)
{
    for (const bool held : {false, true}) {
        SCOPED_TRACE(held ? "held by the program" : "closed");
        TempCompany books;
        ASSERT_TRUE(books.ok());
        if (held) {
            ASSERT_TRUE(openCompanyDb(books.path()));
        }
        ASSERT_TRUE(insertPastIndexes(books.path(), QStringLiteral("DEPARTMENT"),
                                      QStringLiteral("insert into DEPARTMENT (DEPARTMENTID, NAME) values ('P', 'peidus')")));
        EXPECT_EQ(books.scalar(QStringLiteral("select count(*) from DEPARTMENT not indexed where DEPARTMENTID = 'P'")).toInt(),
                  1);
        EXPECT_NE(books.scalar(QStringLiteral("pragma integrity_check")).toString(), QStringLiteral("ok"));
        closeCompanyDb();
        EXPECT_NE(books.scalar(QStringLiteral("pragma integrity_check")).toString(), QStringLiteral("ok"));
    }
}
