// The table of a print that states its columns' widest texts: the one
// piece the journal, depreciation and list prints write it with.

#include "qtf/widestrows.h"

#include <gtest/gtest.h>

namespace {

// Every text of a row is escaped, the figures too; the widths are gathered
// from the texts as read, the headings in bold, and stated once the rows are
// in, where the table opens.
TEST(StatedWidthsTable, WritesTheTableWholeEveryTextEscaped)
{
    StatedWidthsTable table({QStringLiteral("Konto"), QStringLiteral("Nimetus"), QStringLiteral("Deebet")}, {false, true, false},
                            1);
    QString rows;
    for (const QStringList &row : {QStringList{QStringLiteral("1010"), QStringLiteral("Pank [EUR]"), QStringLiteral("-1 234,50")},
                                   QStringList{QStringLiteral("12*"), QString(), QStringLiteral("0,00")}}) {
        const QStringList escaped = table.add(row);
        EXPECT_EQ(escaped.size(), 3);
        rows += u' ' + escaped.join(QStringLiteral(":: ")) + QStringLiteral(":: ");
    }
    EXPECT_EQ(table.headings(), (QStringList{QStringLiteral("Konto"), QStringLiteral("Nimetus"), QStringLiteral("Deebet")}));
    EXPECT_EQ(table.code(), QStringLiteral("w1(1010)(12*)*(Konto)/-(Pank [EUR])()*(Nimetus)/(-1 234,50)(0,00)*(Deebet)"));
    EXPECT_EQ(table.whole(QStringLiteral("[2* {{1:2:1~"), QStringLiteral(" Konto:: Nimetus:: Deebet:: "), rows),
              QStringLiteral("[2* {{1:2:1~w1(1010)(12*)*(Konto)/-(Pank [EUR])()*(Nimetus)/(-1 234,50)(0,00)*(Deebet)"
                             " Konto:: Nimetus:: Deebet:: ][1  1010:: Pank `[EUR`]:: `-1 234`,50::  12`*:: :: 0`,00::  }} ] "
                             "&&&&&&"));
}

// Headings holding the markup's characters are escaped as data is.
TEST(StatedWidthsTable, HeadingsAreEscaped)
{
    const StatedWidthsTable table({QStringLiteral("Nr."), QStringLiteral("A/B")}, {false, false});
    EXPECT_EQ(table.headings(), (QStringList{QStringLiteral("Nr`."), QStringLiteral("A`/B")}));
    EXPECT_EQ(table.code(), QStringLiteral("w*(Nr.)/*(A/B)"));
}

} // namespace
