#include "data/codecolumns.h"
#include "support/tempcompany.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// How the books may index a code column: as the program makes them, or as
// another tool did (the program's index of the column dropped first).
struct Indexing {
    const char *what;
    const char *make; // nullptr: as made; %1 the table, %2 the column
};
const Indexing kIndexings[] = {
    {"as the program makes them", nullptr},
    {"no index", ""},
    {"an index in the order of letters of either case", "create index X on %1(%2 collate nocase)"},
    {"a partial index leaving the code out", "create index X on %1(%2) where %2 glob '[A-J]*'"},
    {"an index of the column and another after it", "create index X on %1(%2, ID)"},
};

// A code another tool stored with its letter decomposed, and the program's
// spelling of it: one sorting among the plain codes, one after every text.
struct Code {
    const char *what;
    QString stored;
    QString spelled;
};
const Code kCodes[] = {
    {"among the others", QStringLiteral("Lo\u03032"), QStringLiteral("Lõ2")},
    {"last of the texts", QStringLiteral("zo\u0303"), QStringLiteral("zõ")},
};

// The rows of table holding only column: plain codes, one already in the
// program's spelling, values that are no text.
QString rowsOf(const CodeColumns &table, const SqlId &column)
{
    QStringList values;
    for (int i = 1; i <= 40; ++i)
        values << QStringLiteral("('A%1')").arg(i);
    values << QStringLiteral("('Kõ1')") << QStringLiteral("('Z9')") << QStringLiteral("(x'4b6f')") << QStringLiteral("(7)")
           << QStringLiteral("(null)");
    return QStringLiteral("insert into %1 (%2) values %3")
        .arg(table.table.toString(), column.toString(), values.join(QStringLiteral(", ")));
}

// Drops the program's indexes of column in table and makes the one of
// indexing instead.
bool reindexed(const TempCompany &books, const CodeColumns &table, const SqlId &column, const Indexing &indexing)
{
    if (!indexing.make)
        return true;
    const QList<QVariantList> indexes =
        books.rows(QStringLiteral("select l.name from pragma_index_list('%1') as l, pragma_index_info(l.name) as i "
                                  "where i.name = '%2'")
                       .arg(table.table.toString(), column.toString()));
    for (const QVariantList &index : indexes)
        if (!books.exec(QStringLiteral("drop index \"%1\"").arg(index.value(0).toString())))
            return false;
    return QLatin1String(indexing.make).isEmpty()
        || books.exec(QString::fromLatin1(indexing.make).arg(table.table.toString(), column.toString()));
}

} // namespace

// A code not in the program's spelling is found and rewritten in every
// column that holds or names one, however the books index that column, when
// it is the only such code among many plain ones and values that are no
// text; books whose codes are all in the program's spelling are found so
// and not written.
TEST(CodeSpelling, EveryColumnsOneCodeNotInTheProgramsSpellingIsFoundHoweverItIsIndexed)
{
    const TempCompany made;
    ASSERT_TRUE(made.ok());
    for (const Indexing &indexing : kIndexings) {
        SCOPED_TRACE(indexing.what);
        for (const CodeColumns &table : codeColumns()) {
            for (const SqlId &column : table.columns) {
                SCOPED_TRACE(std::string(table.table.name()) + '.' + column.name());
                const TempCompany books(made.path());
                ASSERT_TRUE(books.ok());
                ASSERT_TRUE(reindexed(books, table, column, indexing));
                ASSERT_TRUE(books.exec(rowsOf(table, column)));
                const QByteArray before = books.bytes();
                for (const bool write : {false, true}) {
                    const CodeSpelling found = spellBooksCodes(books.path(), write);
                    EXPECT_FALSE(found.refused());
                    EXPECT_FALSE(found.rewritten);
                }
                EXPECT_EQ(books.bytes(), before);
                // Each code in turn, the one before rewritten.
                const QString count =
                    QStringLiteral("select count(*) from %1 where %2 = '%3'").arg(table.table.toString(), column.toString());
                for (const Code &code : kCodes) {
                    SCOPED_TRACE(code.what);
                    ASSERT_TRUE(books.exec(QStringLiteral("insert into %1 (%2) values ('%3')")
                                               .arg(table.table.toString(), column.toString(), code.stored)));
                    const CodeSpelling seen = spellBooksCodes(books.path(), false);
                    EXPECT_FALSE(seen.refused());
                    EXPECT_TRUE(seen.rewritten);
                    const CodeSpelling taken = spellBooksCodes(books.path(), true);
                    EXPECT_FALSE(taken.refused());
                    EXPECT_TRUE(taken.rewritten);
                    EXPECT_EQ(books.scalar(count.arg(code.spelled)).toInt(), 1);
                    EXPECT_EQ(books.scalar(count.arg(code.stored)).toInt(), 0);
                    EXPECT_EQ(books.scalar(count.arg(QStringLiteral("Kõ1"))).toInt(), 1);
                    EXPECT_FALSE(spellBooksCodes(books.path(), true).rewritten);
                }
                EXPECT_EQ(books.scalar(QStringLiteral("pragma integrity_check")).toString(), QStringLiteral("ok"));
            }
        }
    }
}
