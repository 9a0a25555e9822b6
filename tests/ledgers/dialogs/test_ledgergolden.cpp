// The documents of the ledgers and the stock registers as their panels show
// them, kept as golden texts: any change of the markup shows here. One
// document per report, over books that hold the cases each layout has
// (opening balances, amounts that round to zero, Null and zero amounts,
// shared and missing entry numbers, codes the lists lack, data text to
// escape). LODREK_UPDATE_GOLDEN=1 writes the files anew.

#include "reportpaneltest.h"

#include "ledgers/dialogs/clientledgerpanel.h"
#include "ledgers/dialogs/fixassetspanel.h"
#include "ledgers/dialogs/itemstatuspanel.h"
#include "ledgers/dialogs/itemturnoverpanel.h"
#include "ledgers/dialogs/ledgerpanels.h"

#include <QFile>

namespace {

// Pins the complete printed output of seven report panels by comparing it with stored text files.
// A test first fills the company database through one of four fixture methods (books, stock,
// invoices or fixAssets), then sets the panel's dates and filters and hands it to expectGolden.
// That method runs the report, captures the header and body and compares them with the file. Three
// tests share books and two share stock, so changing one fixture row can alter several golden
// files at once.
class LedgerGoldenTest : public ReportPanelTest {
protected:
    // Opening balances of 31.12.2023 and the entries of January to April 2024.
    void books()
    {
        openingDoc(1, QStringLiteral("2023-12-31"));
        // The third decimals probe rounding to cents: 100.004 comes to 100.00, and the 0.001 on
        // account 1200 below comes to 0.00 although the stored amount is not zero.
        openingRow(1, "1000", "100.004", "NULL");
        openingRow(1, "2100", "NULL", "250");
        openingRow(1, "1200", "0.001", "NULL");
        // Equal amounts on both sides, so the row exists but its net is 0.
        openingRow(1, "4000", "10", "10");
        openingRow(1, "1100", "33", "NULL");
        openingRow(1, "1210", "5", "NULL");
        openingDoc(5, QStringLiteral("2023-12-31")); // the same date, a higher ID: not used
        openingRow(5, "1000", "9999", "NULL");
        // Dated before 1 February, where the period of the three tests using these books starts;
        // document 10 of 2 April lies past its end on 31 March.
        entry(1, "1", "I", "M1", "2024-01-15", "1000", "50", "NULL");
        entry(1, "1", "I", "M1", "2024-01-15", "2100", "NULL", "50");
        entry(2, "2", "A", "A-1 [x]", "2024-02-03", "1200", "120", "NULL", "'OSTJA'");
        entry(2, "2", "A", "A-1 [x]", "2024-02-03", "4000", "NULL", "100", "'OSTJA'", "'MYYK'", "'P001'");
        entry(2, "2", "A", "A-1 [x]", "2024-02-03", "2300", "NULL", "20", "'OSTJA'");
        // Document 3 repeats entry number 2 of the document above, so the entry number alone does
        // not identify a document here. Document 4 has no number at all.
        entry(3, "2", "A", "A-2", "2024-02-05", "1200", "12.345", "NULL", "'NOSUCH'");
        entry(3, "2", "A", "A-2", "2024-02-05", "4000", "NULL", "12.345", "'NOSUCH'");
        entry(4, "NULL", "B", "O&1", "2024-02-10", "1430", "60", "NULL");
        entry(4, "NULL", "B", "O&1", "2024-02-10", "1300", "12", "NULL");
        entry(4, "NULL", "B", "O&1", "2024-02-10", "2100", "NULL", "72", "'TARNIJA'");
        entry(5, "5", "I", "M5", "2024-02-15", "1000", "0.004", "NULL");
        entry(5, "5", "I", "M5", "2024-02-15", "9XX", "NULL", "0.004");
        // Zero and Null stand side by side: this row stores 0, the next one stores no amount on
        // either side.
        entry(6, "6", "I", "M6", "2024-02-20", "1000", "0", "NULL");
        entry(6, "6", "I", "M6", "2024-02-20", "1010", "NULL", "NULL");
        // Account 12 is a prefix of 1200 and, compared as text, sorts between 1100 and 1200. The
        // document is also inserted ahead of number 7, so insertion order and ID order differ
        // while the dates still ascend.
        entry(12, "12", "I", "M12", "2024-02-29", "12", "7", "NULL");
        entry(12, "12", "I", "M12", "2024-02-29", "1200", "NULL", "7");
        entry(7, "7", "I", "M7", "2024-03-01", "1000", "5", "0");
        entry(7, "7", "I", "M7", "2024-03-01", "1010", "NULL", "5");
        // One amount of 30 stands against two rows on account 1200, 20 and 10, which carry
        // different clients.
        entry(8, "8", "G", "K-1", "2024-03-05", "1000", "NULL", "30", "'OSTJA'", "'YLD'");
        entry(8, "8", "G", "K-1", "2024-03-05", "1200", "20", "NULL", "'TARNIJA'");
        entry(8, "8", "G", "K-1", "2024-03-05", "1200", "10", "NULL", "'OSTJA'");
        entry(9, "9", "H", "K-2", "2024-03-10", "1000", "40", "NULL");
        entry(9, "9", "H", "K-2", "2024-03-10", "1200", "NULL", "40", "'OSTJA'");
        // Repeats the account and client of the row above within one document, with 0.5 after 40,
        // so two rows agree in all but the amount.
        entry(9, "9", "H", "K-2", "2024-03-10", "1200", "NULL", "0.5", "'OSTJA'");
        entry(9, "9", "H", "K-2", "2024-03-10", "1000", "0.5", "NULL");
        // Falls on the last day of the tested period, and its entry number 3 is lower than those
        // of earlier documents.
        entry(11, "3", "J", "PS-1", "2024-03-31", "3210", "NULL", "100");
        entry(11, "3", "J", "PS-1", "2024-03-31", "4000", "100", "NULL");
        entry(10, "10", "I", "M10", "2024-04-02", "1000", "1", "NULL");
        entry(10, "10", "I", "M10", "2024-04-02", "2100", "NULL", "1");
        // The cash documents bracket the period as well: 31 December and January come before it,
        // 31 March is its last day and has a Null sum, and 1 April is the first day after it.
        cashDoc("G", "2023-12-31", "1000", "30");
        cashDoc("G", "2024-01-20", "1000", "30");
        cashDoc("G", "2024-01-21", "1010", "70");
        cashDoc("H", "2024-02-10", "1000", "100", "S-1", "'OSTJA'");
        cashDoc("G", "2024-02-03", "1000", "40.005", "V&1", "'PUUDUB'");
        cashDoc("H", "2024-03-31", "1000", "NULL", "S-2");
        cashDoc("G", "2024-04-01", "1000", "1");
    }

    void item(const char *code, const char *type)
    {
        ASSERT_TRUE(company->exec(QStringLiteral("insert into ITEMS (ITEMID, NAME, ITEMTYPE) values ('%1', 'Nimi [%1]', '%2')")
                                      .arg(QLatin1String(code), QLatin1String(type))));
    }
    // A document of one item row: type, date, item, quantity, price, unit
    // stock cost and the row's department ("NULL" for none).
    void itemDoc(const char *type, const char *date, const char *item, double amount, double price, const char *cost,
                 const char *dept)
    {
        // The single date fills both DOCDATE and TRDATE. No ID is given, so the row insert below
        // finds this header as the highest ID; the header must therefore go in first, with no
        // higher ID already in the table.
        ASSERT_TRUE(company->exec(QStringLiteral("insert into DOCHEADER (DOCTYPE, DOCNO, DOCDATE, TRDATE) values "
                                                 "('%1', 'X', '%2', '%2')")
                                      .arg(QLatin1String(type), QLatin1String(date))));
        // The row sum is what the save stores: quantity times price, no discount.
        ASSERT_TRUE(
            company->exec(QStringLiteral("insert into DOCROW (DOCID, ROWTYPE, ITEMID, DEPARTMENTID, AMOUNT, PRICE, SUM, COST) "
                                         "values ((select max(ID) from DOCHEADER), 'R', '%1', %2, %3, %4, %5, %6)")
                              .arg(QLatin1String(item), QLatin1String(dept))
                              .arg(amount)
                              .arg(price)
                              .arg(amount * price)
                              .arg(QLatin1String(cost))));
    }
    // Opening stock of 01.01.2024 and the item documents of January and February 2024.
    void stock()
    {
        item("KAUBAD-1", "G");
        ASSERT_TRUE(company->exec(QStringLiteral("insert into ITEMINITLIST (ID, DOCDATE) values (1, '2024-01-01')")));
        ASSERT_TRUE(company->exec(QStringLiteral("insert into ITEMINITDATA (DOCID, ITEMID, DEPARTMENTID, AMOUNT, SUM) values "
                                                 "(1, 'KAUP', NULL, 10, 50), (1, 'RAAMAT', 'MYYK', 3, 12.345)")));
        // Shares the date of the opening stock, the boundary case between opening quantity and
        // movement.
        itemDoc("D", "2024-01-01", "KAUP", 5, 6, "NULL", "NULL");
        itemDoc("B", "2024-01-10", "KAUP", 4, 6.5, "NULL", "NULL");
        // Price and cost differ on purpose: the stored sum is 3 * 9 = 27, while the cost is 3 *
        // 5.5 = 16.5.
        itemDoc("A", "2024-01-20", "KAUP", 3, 9, "5.5", "NULL");
        itemDoc("A", "2024-01-22", "TEENUS", 2, 25, "NULL", "NULL");
        // The cost 4.115 is the opening 12.345 divided by its quantity of 3. The price is 0, so
        // the row sum is 0 as well.
        itemDoc("C", "2024-01-25", "RAAMAT", 1, 0, "4.115", "'MYYK'");
        // A quantity that is not zero but vanishes in rounding; its sum is 0.00004 * 1.5 =
        // 0.00006.
        itemDoc("B", "2024-01-26", "KAUBAD-1", 0.00004, 1.5, "NULL", "NULL");
        // Lies after 31 January, the end date of both stock tests.
        itemDoc("A", "2024-02-05", "KAUP", 1, 9, "5.5", "NULL");
    }

    // Sales invoices of January 2024 and before, with payments settling
    // them in part, in full, twice and beyond; clients the list lacks and
    // none; data text to escape.
    void invoices()
    {
        // The values come as one ready SQL tuple, so Null and quoting are written out by the
        // caller.
        auto doc = [this](const char *values) {
            ASSERT_TRUE(company->exec(QStringLiteral("insert into DOCHEADER (ID, DOCTYPE, DOCNO, DOCDATE, TRDATE, DUEDATE, "
                                                     "CLIENTID, ACCOUNT, TOTALSUM) values %1")
                                          .arg(QLatin1String(values))));
        };
        auto row = [this](const char *values) {
            ASSERT_TRUE(
                company->exec(QStringLiteral("insert into DOCROW (DOCID, ROWTYPE, IDOCID, IDOCNO, ACCOUNT, SUM) values %1")
                                  .arg(QLatin1String(values))));
        };
        // Issued before the tested January but settled within it, by payment 812 for the full 80.
        doc("(801, 'A', 'A-0', '2023-12-20', '2023-12-20', '2023-12-31', 'OSTJA', '1200', 80)");
        doc("(802, 'A', 'A-1 [x]', '2024-01-10', '2024-01-10', '2024-01-31', 'OSTJA', '1200', 100)");
        // No due date, no payment, and an amount that rounds to 0.00.
        doc("(803, 'A', 'A-2', '2024-01-12', '2024-01-12', NULL, 'OSTJA', '1210', 0.004)");
        doc("(804, 'A', 'A-3', '2024-01-20', '2024-01-20', '2024-02-01', 'NOSUCH', '1200', 50.005)");
        doc("(805, 'A', 'A-4', '2024-01-05', '2024-01-05', '2024-01-10', NULL, '1200', 30)");
        doc("(806, 'A', 'A&5', '2024-01-06', '2024-01-06', '2024-01-15', 'TARNIJA', '1200', 10)");
        doc("(807, 'B', 'O-1', '2024-01-06', '2024-01-06', '2024-01-15', 'TARNIJA', '2100', 999)");
        doc("(811, 'F', 'P-1', '2024-01-15', '2024-01-15', NULL, 'OSTJA', '1010', 0)");
        // Invoice 802 gets 40 here and 20 from payment 812, leaving 100 - 60 = 40 open. Invoice
        // 806 of 10 gets 12, 2 too much, from a payment that names another client.
        row("(811, 'R', 802, 'A-1 [x]', '1200', 40), (811, 'R', 806, 'A&5', '1200', 12)");
        doc("(812, 'H', 'P-2', '2024-01-25', '2024-01-25', NULL, 'OSTJA', '1010', 0)");
        row("(812, 'R', 801, 'A-0', '1200', 80), (812, 'R', 802, 'A-1 [x]', '1200', 20)");
        doc("(813, 'H', 'P-3', '2024-01-06', '2024-01-06', NULL, NULL, '1010', 0)");
        // The second row has no invoice ID, only the number X, so it cannot be joined to an
        // invoice by ID.
        row("(813, 'R', 805, 'A-4', '1200', 30), (813, 'R', NULL, 'X', '1200', 5)");
        doc("(814, 'G', 'P-4', '2024-01-07', '2024-01-07', NULL, 'TARNIJA', '1010', 0)");
        // Settles document 807, which is of type B, while the test opens the ledger for type A.
        row("(814, 'R', 807, 'O-1', '2100', 999)");
    }

    void fixAssets()
    {
        ASSERT_TRUE(company->exec(QStringLiteral("insert into FIXASSETSTYPE (ITEMTYPE, NAME) values ('M', 'Masinad'), "
                                                 "('S&2', 'Sõidukid')")));
        // Seen from the test's date of 29 February 2024, M3 is already written off and M4 not yet
        // bought. A1 and A2 have no type, and Null appears in both PRICE and DEPREC.
        ASSERT_TRUE(company->exec(QStringLiteral(
            "insert into FIXASSETS (ITEMID, NAME, ITEMTYPE, PRICE, DEPREC, PDATE, WRITEOFFDATE, DEPARTMENTID, PROJECTID) values "
            "('A1', 'Arvuti', NULL, 100, NULL, '2023-05-02', NULL, 'YLD', NULL), "
            "('A2', 'Kapp [2]', NULL, NULL, 40, '2023-05-02', NULL, NULL, 'P001'), "
            "('M1', 'Treipink', 'M', 1200, 300, '2023-01-10', NULL, NULL, NULL), "
            "('M2', 'Puur', 'M', 600.005, 60, '2023-07-01', NULL, 'MYYK', 'P001'), "
            "('M3', 'Saag', 'M', 500, 50, '2023-01-10', '2024-02-15', NULL, NULL), "
            "('M4', 'Frees', 'M', 900, NULL, '2024-03-01', NULL, NULL, NULL), "
            "('S1', 'Auto', 'S&2', 20000, 5000, '2022-01-01', NULL, NULL, NULL)")));
        ASSERT_TRUE(company->exec(QStringLiteral("insert into DOCHEADER (ID, DOCTYPE, DOCNO, DOCDATE, TRDATE) values "
                                                 "(901, 'L', 'K1', '2024-01-31', '2024-01-31'), "
                                                 "(902, 'L', 'K2', '2024-03-31', '2024-03-31')")));
        // M1 has one depreciation row before the test's date and one after it; the only row of S1
        // comes after it.
        ASSERT_TRUE(company->exec(QStringLiteral("insert into DOCROW (DOCID, ROWTYPE, ITEMID, SUM) values "
                                                 "(901, 'D', 'M1', 100), (902, 'D', 'M1', 100), (902, 'D', 'S1', 500)")));
    }

    // Runs the panel's report and compares its header and body with the golden file.
    template <class Panel>
    void expectGolden(Panel &panel, const char *name)
    {
        Shown shown;
        // Has to be set up before Run, since the captured texts are read as soon as Run returns.
        closeReportWhenShown(&panel, shown);
        panel.frame().Run();
        ASSERT_EQ(shown.windows, 1) << dialogs.texts().join(u'|').toStdString();
        const QString text = shown.header + u'\n' + shown.body + u'\n';
        const QString file = QStringLiteral(LODREK_SOURCE_DIR "/tests/ledgers/golden/%1.qtf").arg(QLatin1String(name));
        QFile f(file);
        // Only the presence of the variable counts, so a value of 0 also rewrites the files.
        if (qEnvironmentVariableIsSet("LODREK_UPDATE_GOLDEN")) {
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(text.toUtf8());
            // The same QFile is opened again for reading below, which needs it closed first;
            // closing also flushes the new text. After a rewrite the comparison therefore reads
            // back what was just stored.
            f.close();
        }
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "missing " << file.toStdString();
        EXPECT_EQ(QString::fromUtf8(f.readAll()), text) << name;
    }
};

} // namespace

TEST_F(LedgerGoldenTest, GeneralLedger)
{
    books();
    LedgerReport p;
    p.dateFromEdit.SetData(QDate(2024, 2, 1));
    p.dateToEdit.SetData(QDate(2024, 3, 31));
    expectGolden(p, "generalledger");
}

TEST_F(LedgerGoldenTest, DayBook)
{
    books();
    DayBookReport p;
    p.dateFromEdit.SetData(QDate(2024, 2, 1));
    p.dateToEdit.SetData(QDate(2024, 3, 31));
    expectGolden(p, "daybook");
}

TEST_F(LedgerGoldenTest, CashBook)
{
    books();
    CashBookReport p;
    p.dateFromEdit.SetData(QDate(2024, 2, 1));
    p.dateToEdit.SetData(QDate(2024, 3, 31));
    // Restricts the book to account 1000, which leaves out the cash document on 1010.
    p.accountEdit.SetData(QStringLiteral("1000"));
    expectGolden(p, "cashbook");
}

TEST_F(LedgerGoldenTest, StockStatus)
{
    stock();
    ItemStatusReport p;
    p.dateToEdit.SetData(QDate(2024, 1, 31));
    expectGolden(p, "itemstatus");
}

TEST_F(LedgerGoldenTest, StockTurnover)
{
    stock();
    ItemTurnoverReport p;
    p.dateFromEdit.SetData(QDate(2024, 1, 1));
    p.dateToEdit.SetData(QDate(2024, 1, 31));
    expectGolden(p, "itemturnover");
}

TEST_F(LedgerGoldenTest, SalesInvoiceLedger)
{
    invoices();
    ClientLedgerReport p(QStringLiteral("A"));
    p.dateFromEdit.SetData(QDate(2024, 1, 1));
    p.dateToEdit.SetData(QDate(2024, 1, 31));
    // The variant's enum value serves as the row number in the grid, so the order of the enum and
    // of the grid rows must agree.
    p.gridCtrl.SetCursor(int(ClientLedgerVariant::All));
    expectGolden(p, "clientledger");
}

TEST_F(LedgerGoldenTest, FixedAssetRegister)
{
    fixAssets();
    FixAssetsReport p;
    p.dateToEdit.SetData(QDate(2024, 2, 29));
    expectGolden(p, "fixassets");
}
