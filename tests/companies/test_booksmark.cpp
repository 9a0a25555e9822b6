#include "companies/booksmark.h"
#include "companies/wholebooks.h"
#include "companyfiles.h"
#include "data/filekind.h"
#include "support/tempcompany.h"

#include <unistd.h>

// The note of books left whole holds only while nothing found them not
// whole: any whole check that finds them not whole, under whatever name,
// voids it, and a later check that finds them whole lets them be noted again.

using namespace companytest;

TEST_F(InFolder, BooksACheckFoundNotWholeAreNotNotedAsLeftWhole)
{
    const QString file = QStringLiteral("Lodrek0001.db");
    ASSERT_TRUE(writeBytes(file, readBytes(templateDb())));
    markBooksLeft(file);
    ASSERT_TRUE(booksAsLeft(file));
    ASSERT_TRUE(insertPastIndexes(file, QStringLiteral("DEPARTMENT"),
                                  QStringLiteral("insert into DEPARTMENT (DEPARTMENTID, NAME) values ('P', 'peidus')")));
    // Another name of the same file.
    ASSERT_EQ(::link("Lodrek0001.db", "teine.db"), 0);
    ASSERT_EQ(booksStatus(QStringLiteral("teine.db")), kIndexOutOfStep);
    EXPECT_FALSE(booksAsLeft(file));
    // Noted again by one who knew them whole before: still not noted.
    markBooksLeft(file);
    EXPECT_FALSE(booksAsLeft(file));
    // Found whole again (mended): noted as the program leaves them.
    ASSERT_EQ(rebuiltBooksStatus(file), 0);
    markBooksLeft(file);
    EXPECT_TRUE(booksAsLeft(file));
}
