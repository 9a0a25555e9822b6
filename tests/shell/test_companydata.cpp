/*
 * Checks what loading a company puts into the program-wide state: the lookup lists, the
 * organisation record, the numbering flag, the window title and the per-company settings. Tests
 * write rows into a temporary database, open it through the fixture and compare the globals with
 * what was written. Those globals outlive a single load, so several tests fill them beforehand or
 * open two companies in turn, to tell a value read from the database from one left over. Settings
 * also go the other way: they are stored, then read back by a second open or by a query on the
 * company's own connection.
 */
#include "data/frame.h"
#include "shellfixture.h"
#include "data/globals.h"
#include "data/schema.h"
#include "data/sql.h"
#include "shell/companydata.h"
#include "support/tempcompany.h"
#include "ui/lookups.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

// One value of each row, top to bottom, as text. A null value comes out as an empty string here,
// so a test that cares about the difference asks the cell itself.
QStringList column(const xPopUpTable &t, int index)
{
    QStringList out;
    for (int r = 0; r < t.GetCount(); ++r)
        out << t.Get(r, index).toString();
    return out;
}

class CompanyDataTest : public ShellTest {
protected:
    // Opens the database first, then sets path and name, and loads last, so the load finds an open
    // connection and the title has its name. It checks only that the database opens, not how the
    // load went.
    void open(const TempCompany &c, const QString &name)
    {
        ASSERT_TRUE(openCompanyDb(c.path()));
        companyDbPath() = c.path();
        companyName() = name;
        LoadCompanyData();
    }
    // What the open company's own connection reads: the program holds its
    // books, so no other connection reads them meanwhile.
    static QVariant stored(const char *sql)
    {
        sql::Query q(companyDb());
        return q.scalar({QString::fromLatin1(sql), {}}).value();
    }
};

} // namespace

TEST_F(CompanyDataTest, FillsTheSixListsInTheirOrderAndTheCompanyRecord)
{
    TempCompany c;
    ASSERT_TRUE(c.ok());
    // Rows are inserted out of their expected order, so a list that merely kept the table's order
    // would fail: client 2 comes before 1, account 1020 before 1010, department B before A.
    // Account 1000 has ROWTYPE 'S' and must be missing from the account list.
    ASSERT_TRUE(c.execAll({
        "insert into CLIENT (CLIENTID, NAME) values ('2', 'Tamm OÜ'), ('1', 'Alfa AS')",
        "insert into ACCOUNTS (ACCOUNT, NAME, DC, ROWTYPE) values ('1000', 'Raha', 'D', 'S'), "
        "('1020', 'Pank', 'D', 'A'), ('1010', 'Kassa', 'D', 'A')",
        "insert into DEPARTMENT (DEPARTMENTID, NAME) values ('B', 'Ladu'), ('A', 'Kontor')",
        "insert into PROJECT (PROJECTID, NAME) values ('P9', 'Viimane'), ('P1', 'Esimene')",
        "insert into ITEMS (ITEMID, NAME, CACCOUNT, SACCOUNT) values ('X', 'Kruvi', '4000', '2100')",
        "insert into TAX (TAXID, NAME, RATE, ACCOUNTIN, ACCOUNTOUT) values ('K20', 'Käibemaks', 20, '1500', '2500')",
        "insert into SETTINGS (ID, AUTOADDNO) values (1, '1')",
        "insert into ORGANISATION (ID, NAME, REGNO, MONEY) values (1, 'Näidis OÜ', '12345678', 'EUR')",
    }));
    SetLookupColumns();
    open(c, QStringLiteral("Näidis"));

    // Clients by name, after the empty "no client" row.
    EXPECT_EQ(column(clientLookup(), 0), (QStringList{"", "1", "2"}));
    EXPECT_EQ(column(clientLookup(), 1), (QStringList{"", "Alfa AS", "Tamm OÜ"}));
    // Asked of the cell and not through column(), which would show null and an empty string alike.
    EXPECT_TRUE(clientLookup().Get(0, 0).isNull());
    // Only postable accounts, by code; value 1 is the code, 2 the name, 3 the side.
    EXPECT_EQ(column(accountLookup(), 1), (QStringList{"1010", "1020"}));
    EXPECT_EQ(column(accountLookup(), 2), (QStringList{"Kassa", "Pank"}));
    EXPECT_EQ(accountLookup().Get(0, 3).toString(), "D");
    EXPECT_EQ(column(departmentLookup(), 0), (QStringList{"A", "B"}));
    // Projects in the table's own order.
    EXPECT_EQ(column(projectLookup(), 0), (QStringList{"P9", "P1"}));
    // The code fills both value 0 and value 1; the name and the two accounts follow, CACCOUNT
    // before SACCOUNT.
    EXPECT_EQ(itemLookup().GetRow(0), (QVariantList{"X", "X", "Kruvi", "4000", "2100"}));
    EXPECT_EQ(taxLookup().Get(0, 2).toString(), "Käibemaks");
    EXPECT_EQ(taxLookup().Get(0, 3).toDouble(), 20.0);
    EXPECT_EQ(taxLookup().Get(0, 5).toString(), "2500");

    EXPECT_TRUE(autoEntryNumbering());
    EXPECT_EQ(OrgData().value(col::NAME).toString(), "Näidis OÜ");
    EXPECT_EQ(OrgData().value(col::MONEY).toString(), "EUR");
    // The inserted row names no VATNO, and the record keeps that as null.
    EXPECT_TRUE(OrgData().value(col::VATNO).isNull());
    EXPECT_EQ(companyTitle(), "Lodrek - Näidis");
}

TEST_F(CompanyDataTest, EmptyCompanyOffersTheEmptyClientRowAndIsNamelessWithoutAName)
{
    TempCompany c;
    ASSERT_TRUE(c.ok());
    open(c, QString());
    EXPECT_EQ(clientLookup().GetCount(), 1);
    EXPECT_EQ(accountLookup().GetCount(), 0);
    EXPECT_FALSE(autoEntryNumbering());
    EXPECT_EQ(companyTitle(), "Lodrek - Nimeta");
}

TEST_F(CompanyDataTest, AutomaticNumberingOnlyForExactlyOne)
{
    const struct {
        const char *insert;
        bool expected;
    } cases[] = {
        {"insert into SETTINGS (ID, AUTOADDNO) values (1, '1')", true},
        {"insert into SETTINGS (ID, AUTOADDNO) values (1, '0')", false},
        {"insert into SETTINGS (ID, AUTOADDNO) values (1, ' 1 ')", false},
        {"insert into SETTINGS (ID, AUTOADDNO) values (1, NULL)", false},
        {"insert into SETTINGS (ID, AUTOADDNO) values (2, '1')", false}, // no row 1
    };
    for (const auto &tc : cases) {
        TempCompany c;
        ASSERT_TRUE(c.exec(QString::fromUtf8(tc.insert)));
        // Set to the opposite of the expected result, so a load that left the flag alone would
        // fail. For AUTOADDNO '0', for instance, the flag starts true and has to become false.
        autoEntryNumbering() = !tc.expected;
        open(c, QStringLiteral("X"));
        EXPECT_EQ(autoEntryNumbering(), tc.expected) << tc.insert;
        closeCompanyDb();
    }
}

// A company without its own data row must not show the previous company's.
TEST_F(CompanyDataTest, CompanyWithoutOrganisationRowDoesNotInheritThePreviousOne)
{
    TempCompany first, second;
    ASSERT_TRUE(first.exec("insert into ORGANISATION (ID, NAME, REGNO, VATNO) values (1, 'Esimene OÜ', '111', 'EE111')"));
    open(first, QStringLiteral("Esimene"));
    // Makes sure the record really held the first company's data; without this the nulls below
    // would prove nothing.
    ASSERT_EQ(OrgData().value(col::NAME).toString(), "Esimene OÜ");
    open(second, QStringLiteral("Teine"));
    // Goes through the whole record, so a single field left from the first company, such as REGNO
    // '111', fails with its index.
    for (int i = 0; i < OrgRecord::Count; ++i)
        EXPECT_TRUE(OrgData().at(i).isNull()) << i;
    EXPECT_EQ(companyTitle(), "Lodrek - Teine");
}

TEST_F(CompanyDataTest, PerCompanySettingsGoToRowOneAndComeBack)
{
    TempCompany c;
    open(c, QStringLiteral("A"));
    ParamsLocal().setSlot(13, QStringLiteral("käibeandmik"));
    ParamsLocal().setSlot(31, QStringLiteral("2024-12-31"));
    QString error;
    ASSERT_TRUE(StoreParamsLocal(&error)) << error.toStdString();
    EXPECT_EQ(stored("select count(*) from PARAMSLOCAL").toInt(), 1);
    EXPECT_EQ(stored("select ID from PARAMSLOCAL").toInt(), 1);
    // Stored again: the row is updated, not added.
    ParamsLocal().setSlot(13, QStringLiteral("teine"));
    // Only slot 13 was changed since the first store. Slot 31 is expected back as well, so the
    // update must write the settings as a whole.
    ASSERT_TRUE(StoreParamsLocal(&error));
    EXPECT_EQ(stored("select count(*) from PARAMSLOCAL").toInt(), 1);
    EXPECT_EQ(stored("select typeof(PARAMS) from PARAMSLOCAL").toString(), "blob");

    // Emptied before the second open, because a company without stored settings leaves those in
    // memory as they are: the values would seem to come back even if nothing had been read.
    ParamsLocal().clear();
    open(c, QStringLiteral("A"));
    EXPECT_EQ(ParamsLocal().slot(13), "teine");
    EXPECT_EQ(ParamsLocal().slot(31), "2024-12-31");
}

TEST_F(CompanyDataTest, RowWithAnotherIdIsNotRowOne)
{
    // A row left with another id by an earlier program is never read; the
    // settings go into row 1, where the next load finds them.
    TempCompany c;
    ASSERT_TRUE(c.exec("insert into PARAMSLOCAL (ID, PARAMS) values (7, NULL)"));
    open(c, QStringLiteral("A"));
    ParamsLocal().setSlot(1, QStringLiteral("filter"));
    ASSERT_TRUE(StoreParamsLocal());
    EXPECT_EQ(stored("select count(*) from PARAMSLOCAL where ID = 1").toInt(), 1);
    ParamsLocal().clear();
    open(c, QStringLiteral("A"));
    EXPECT_EQ(ParamsLocal().slot(1), "filter");
}

TEST_F(CompanyDataTest, CompanyWithoutSettingsKeepsThoseInMemoryAndDamagedOnesAreIgnored)
{
    TempCompany empty, damaged;
    // A row 1 exists here, but its bytes do not read as settings. The load must find that out
    // before it touches the values in memory.
    ASSERT_TRUE(damaged.exec("insert into PARAMSLOCAL (ID, PARAMS) values (1, x'6461746101020304')"));
    ParamsLocal().setSlot(0, QStringLiteral("ostuarvete filter"));
    open(empty, QStringLiteral("A"));
    EXPECT_EQ(ParamsLocal().slot(0), "ostuarvete filter");
    // Opened with the value still in memory from before the first open, so one slot serves both
    // cases.
    open(damaged, QStringLiteral("B"));
    EXPECT_EQ(ParamsLocal().slot(0), "ostuarvete filter");
}

TEST_F(CompanyDataTest, StoringFailsWithTheDatabaseErrorAndNothingWhenNoCompanyIsOpen)
{
    EXPECT_TRUE(StoreParamsLocal()); // no company open: nothing to do

    TempCompany c;
    // The table is dropped before the company opens, yet the failure is expected only from the
    // store, which must return false and fill in the error text.
    ASSERT_TRUE(c.exec("drop table PARAMSLOCAL"));
    open(c, QStringLiteral("A"));
    QString error;
    EXPECT_FALSE(StoreParamsLocal(&error));
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(CompanyDataTest, LookupColumnsShowCodeAndNameAndHideTheRest)
{
    // No company is opened in this test: the columns are set up without any data.
    SetLookupColumns();
    const struct {
        xPopUpTable &table;
        int values;
        QStringList shown;
        int dropWidth;
    } cases[] = {
        {clientLookup(), 2, {"Klient"}, 300},
        {accountLookup(), 4, {"Konto", "Nimetus"}, 270},
        {departmentLookup(), 3, {"Osakond", "Nimi"}, 220},
        {projectLookup(), 3, {"Projekt", "Nimi"}, 220},
        {itemLookup(), 5, {"Artikkel", "Nimi"}, 220},
        {taxLookup(), 6, {"Maks", "Nimi"}, 220},
    };
    for (const auto &c : cases) {
        // A row holds more values than the list shows. A tax row has 6 values but only the 2
        // captions "Maks" and "Nimi"; the others stay readable by index.
        EXPECT_EQ(c.table.GetIndexCount(), c.values);
        QStringList captions;
        for (int i = 0; i < c.table.columnCount(); ++i)
            captions << c.table.headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
        EXPECT_EQ(captions, c.shown);
        EXPECT_EQ(c.table.displayColumn, 1);
        EXPECT_EQ(c.table.dropWidth, c.dropWidth);
    }
}
