/*
 * Drives the master data editors through their own widgets against a company database, then checks
 * what the user sees and what the tables hold. New rows go in through addRow, the answer to the
 * save question is queued in boxes beforehand, and accepting or closing the editor writes them.
 * Modal windows are steered by a zero-delay timer set before the call that opens them, because
 * that call does not return until the window is closed. Printouts pass through printAndInspect,
 * which takes one function to start the printing and another to examine the report window. Kept
 * layouts and look-up lists outlive a dialog, so several tests close one in an inner block and
 * then open a second or read the shared state.
 */
#include "mdfixture.h"
#include "ui/readablefigures.h"

#include "masterdata/dialogs/accountdlg.h"
#include "masterdata/dialogs/balancedlg.h"
#include "masterdata/dialogs/bankdlg.h"
#include "masterdata/dialogs/clientdlg.h"
#include "masterdata/dialogs/codelistdlg.h"
#include "masterdata/dialogs/itemdlg.h"
#include "masterdata/organisation.h"
#include "masterdata/dialogs/organisationdlg.h"
#include "masterdata/dialogs/registration.h"
#include "masterdata/dialogs/taxdlg.h"
#include "ui/reporttesthelpers.h"
#include "shell/columnbuttons.h"
#include "forms/smalldialogs.h"
#include "ui/damagedstate.h"
#include "ui/dropdowntest.h"
#include "ui/keptplacement.h"
#include "ui/lookups.h"
#include "shell/columnbuttons_fortests.h"

#include <QFile>
#include <QHeaderView>
#include <QTest>

// Each editor's own columns, statements, refills and printed lists; the
// company data form, the bank account picker and the report chooser.

using EditorsTest = MasterDataTest;

// Both schemes live in ACCTYPE and differ by REPORT, so the grid's row count must equal the count
// for that letter alone.
TEST_F(EditorsTest, SchemesLoadTheirOwnRowsInTextOrderAndStoreTheLetter)
{
    BalanceDlg b(QStringLiteral("B"));
    BalanceDlg c(QStringLiteral("C"));
    EXPECT_EQ(b.gridCtrl.GetCount(), count(QStringLiteral("ACCTYPE"), QStringLiteral("REPORT = 'B'")));
    // Row numbers sort as text: "11" comes straight after "1", and would also come before "2",
    // which a numeric sort would reverse.
    EXPECT_EQ(b.gridCtrl.Get(0, QStringLiteral("ROWNO")), QStringLiteral("1"));
    EXPECT_EQ(b.gridCtrl.Get(1, QStringLiteral("ROWNO")), QStringLiteral("11"));
    // Either way of keeping the column out of sight will do, hidden or zero pixels wide.
    EXPECT_TRUE(c.gridCtrl.Column(QStringLiteral("SIGN")).IsHidden()
                || c.gridCtrl.Column(QStringLiteral("SIGN")).GetWidth() == 0);

    // The sign's shown texts store "+" and "-".
    ASSERT_EQ(b.signList.GetCount(), 2);
    // Column 0 of the list is the stored value and column 1 the text shown for it, so "Aktiva" is
    // written to the table as "-".
    EXPECT_EQ(b.signList.Get(0, 0), QStringLiteral("-"));
    EXPECT_EQ(b.signList.Get(0, 1), QStringLiteral("Aktiva"));
    EXPECT_EQ(b.signList.Get(1, 1), QStringLiteral("Passiva"));

    // Neither the sign nor the scheme letter is given here; the query at the end shows what the
    // editor stores for both.
    addRow(c, {{col::ROWNO, QStringLiteral("9")}, {col::NAME, QStringLiteral("Uus")}, {col::ROWTYPE, QStringLiteral("A")}});
    // The answer has to be waiting before AcceptEdit, since the question is asked inside that
    // call.
    boxes->answer(ScriptedDialogs::Yes);
    c.AcceptEdit();
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("Kas salvestada muutused?")});
    // The new row must carry the letter the dialog was opened with, and its missing sign must be a
    // database null: "is null" would not match an empty string.
    EXPECT_EQ(count(QStringLiteral("ACCTYPE"), QStringLiteral("ROWNO = '9' and REPORT = 'C' and SIGN is null")), 1);
}

// Forces the sign column into view before the first dialog closes, so that a layout showing it is
// what the second dialog finds. The scheme's own rule has to win over that layout.
TEST_F(EditorsTest, SchemeCashFlowSignStaysHiddenAfterASavedLayout)
{
    {
        BalanceDlg c(QStringLiteral("C"));
        c.gridCtrl.Column(QStringLiteral("SIGN")).Hidden(false).Width(60);
        c.ClosePanel();
    }
    BalanceDlg again(QStringLiteral("C"));
    EXPECT_TRUE(again.gridCtrl.isColumnHidden(again.gridCtrl.FindCol(QStringLiteral("SIGN"))));
}

// Runs one round of widen, close and reopen for each scheme letter, comparing the whole layout
// string and not just the widened column.
TEST_F(EditorsTest, EverySchemeKeepsTheWidthsTheUserGaveItsColumns)
{
    for (const char *scheme : {"B", "P", "C"}) {
        SCOPED_TRACE(scheme);
        QString widened;
        {
            BalanceDlg dlg{QString::fromLatin1(scheme)};
            // The layout is measured after the window is exposed, so that any sizing done on
            // showing is in both strings and the widening is the difference between them.
            dlg.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
            const QString before = dlg.gridCtrl.StoreAsString();
            // "Nimetus" widened by the user.
            QHeaderView *header = dlg.gridCtrl.horizontalHeader();
            const int name = dlg.gridCtrl.FindCol(QStringLiteral("NAME"));
            header->resizeSection(name, header->sectionSize(name) + 120);
            widened = dlg.gridCtrl.StoreAsString();
            // Without this check the final comparison would also pass when the widening had no
            // effect and nothing was kept.
            ASSERT_NE(widened, before);
            dlg.ClosePanel();
        }
        // A new dialog has to take its widths from what the closed one left. The hidden-column
        // check below converts one side to std::string because comparing two char pointers would
        // compare addresses, not letters.
        BalanceDlg again{QString::fromLatin1(scheme)};
        again.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&again));
        EXPECT_EQ(again.gridCtrl.StoreAsString(), widened);
        // The cash-flow scheme's sign column stays out of the view.
        EXPECT_EQ(again.gridCtrl.isColumnHidden(again.gridCtrl.FindCol(QStringLiteral("SIGN"))), scheme == std::string("C"));
    }
}

namespace {
// Every row of the six look-up lists.
QList<QList<QVariantList>> lookupRows()
{
    QList<QList<QVariantList>> out;
    // The fixed order of the lists lets two snapshots be compared position by position, so a
    // difference in row order counts as well as one in content.
    for (xPopUpTable *t :
         {&clientLookup(), &accountLookup(), &departmentLookup(), &projectLookup(), &itemLookup(), &taxLookup()}) {
        QList<QVariantList> rows;
        for (int r = 0; r < t->GetCount(); ++r)
            rows.append(t->GetRow(r));
        out.append(rows);
    }
    return out;
}
} // namespace

// Saves an item and a client through their editors, then reopens the company and demands identical
// look-up rows. This catches a refill on close that uses another order or other columns than the
// load at opening.
TEST_F(EditorsTest, ItemsAndClientsRefillTheirLookupsOnCloseAsTheOpeningFillsThem)
{
    {
        ItemDlg dlg;
        addRow(dlg,
               {{col::ITEMID, QStringLiteral("ABI1")},
                {col::NAME, QStringLiteral("Abiartikkel")},
                {col::ITEMTYPE, QStringLiteral("H")}});
        boxes->answer(ScriptedDialogs::Yes);
        // Closing asks the question, writes the row and refills the look-up, so the new key can be
        // found without reopening the company.
        dlg.ClosePanel();
    }
    EXPECT_GE(itemLookup().FindKey(QStringLiteral("ABI1")), 0);
    {
        ClientDlg dlg;
        addRow(
            dlg,
            {{col::CLIENTID, QStringLiteral("AAA")}, {col::NAME, QStringLiteral("Aaa OÜ")}, {col::VATNO, QStringLiteral("EE1")}});
        boxes->answer(ScriptedDialogs::Yes);
        dlg.ClosePanel();
    }
    // The list needs the empty row and at least one client before row 1 can be read below, hence
    // the assertion that stops the test.
    ASSERT_GT(clientLookup().GetCount(), 1);
    EXPECT_TRUE(clientLookup().Get(0, 0).toString().isEmpty()); // the "no client" row stays first
    EXPECT_EQ(clientLookup().Get(1, 0), QStringLiteral("AAA")); // then name order
    EXPECT_EQ(count(QStringLiteral("CLIENT"), QStringLiteral("CLIENTID = 'AAA' and VATNO = 'EE1'")), 1);

    // The same rows, hidden columns included, as reopening the company gives.
    const auto afterSave = lookupRows();
    // Reopening fills the same shared lists again, so the snapshot had to be taken before this
    // point. LoadCompanyData must follow a successful open, as it reads from the company database.
    closeCompanyDb();
    ASSERT_TRUE(openCompanyDb(company->path()));
    ASSERT_TRUE(LoadCompanyData());
    EXPECT_EQ(lookupRows(), afterSave);
}

TEST_F(EditorsTest, TaxesRefillAndBankAccountsWrite)
{
    {
        TaxDlg dlg;
        addRow(dlg, {{col::TAXID, QStringLiteral("X")}, {col::NAME, QStringLiteral("Maksuvaba")}, {col::RATE, 0.0}});
        boxes->answer(ScriptedDialogs::Yes);
        dlg.ClosePanel();
    }
    EXPECT_GE(taxLookup().FindKey(QStringLiteral("X")), 0);
    // Drops the question asked by the tax editor, so that the list of texts checked below holds
    // the bank editor's question alone.
    boxes->clear();
    {
        BankDlg dlg;
        addRow(dlg,
               {{col::ACCOUNTNO, QStringLiteral("EE11")},
                {col::NAME, QStringLiteral("Teine")},
                {col::BANK, QStringLiteral("XX")},
                {col::ACCOUNT, QStringLiteral("1000")}});
        boxes->answer(ScriptedDialogs::Yes);
        dlg.ClosePanel();
        EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("Kas salvestada muutused?")});
    }
    // One account comes with the test company and one was added above.
    EXPECT_EQ(count(QStringLiteral("BANKACCOUNTS")), 2);
    EXPECT_FALSE(Params().slot(42).isEmpty());
}

TEST_F(EditorsTest, PrintedListsCarryTitleColumnsAndEscapedRows)
{
    // Square brackets are marks of the report layout, so this name shows whether data is escaped
    // on its way into the report text. The row is inserted before the dialog is built, which reads
    // its rows then.
    ASSERT_TRUE(company->exec(QStringLiteral("insert into DEPARTMENT (DEPARTMENTID, NAME) values ('Z', 'Nurk [x]')")));
    DepartmentDlg dlg;
    printAndInspect([&] { dlg.Print(); },
                    [&](ReportDlg &r) {
                        EXPECT_TRUE(r.report.header().contains(QStringLiteral("Osakonnad")));
                        EXPECT_TRUE(r.report.header().contains(QStringLiteral("[* Kood:: Nimetus]")));
                        EXPECT_TRUE(r.report.body().startsWith(QStringLiteral("[1 {{4:20~ MYYK:: Müügiosakond :: ")));
                        // A backquote before each bracket makes it plain text: "Nurk [x]" becomes
                        // "Nurk `[x`]".
                        EXPECT_TRUE(r.report.body().contains(QStringLiteral("Nurk `[x`]")));
                        EXPECT_TRUE(r.report.body().endsWith(QStringLiteral("}}]")));
                        EXPECT_TRUE(r.report.bodyError().isEmpty());
                    });

    TaxDlg tax;
    printAndInspect([&] { tax.Print(); },
                    [&](ReportDlg &r) {
                        EXPECT_TRUE(r.report.header().contains(QStringLiteral("Määr")));
                        // Formatted figures are escaped too: a rate of 24 is shown as "24,00%" and
                        // goes into the body as "24`,00`%", with the comma and the percent sign
                        // both marked.
                        EXPECT_TRUE(r.report.body().contains(QStringLiteral("[> 24`,00`%]")));
                    });

    BalanceDlg b(QStringLiteral("B"));
    printAndInspect([&] { b.Print(); },
                    [&](ReportDlg &r) {
                        EXPECT_TRUE(r.report.header().contains(QStringLiteral("Bilansiskeem")));
                        EXPECT_TRUE(r.report.header().contains(QStringLiteral("[*+117 Bilansiskeem]:: ")));
                        // The sign is printed as its stored "-", escaped with a backquote, and not
                        // as the text its drop-down shows.
                        EXPECT_TRUE(r.report.body().contains(QStringLiteral("Aktiva:: S:: `-:: 11")));
                    });

    ItemDlg items;
    printAndInspect([&] { items.Print(); },
                    [&](ReportDlg &r) { EXPECT_TRUE(r.report.header().contains(QStringLiteral("Artiklid"))); });
}

// The lists of the largest figures the books take print each no smaller
// than four fifths of the rows' size (against the row's code on its line),
// on the screen and in the PDF: the items' sales price, the tax codes' rate.
TEST_F(EditorsTest, ListsPrintTheLargestFiguresNoSmallerThanReadable)
{
    // The price has 14 significant digits, within the 15 a double can hold, so the cents survive
    // storing and printing.
    ASSERT_TRUE(company->exec(QStringLiteral("insert into ITEMS (ITEMID, NAME, ITEMTYPE, TAXID, PRICE) values "
                                             "('SUUR', 'Kaup', 'G', '24', 999999999999.99)")));
    ASSERT_TRUE(company->exec(QStringLiteral("insert into TAX (TAXID, NAME, RATE, ACCOUNTIN, ACCOUNTOUT) values "
                                             "('SUUR', 'Käibemaks', 999999999999.99, '1300', '2300')")));
    // The editors are built after the inserts so that their grids contain the large rows.
    ItemDlg items;
    TaxDlg taxes;
    const struct {
        const char *name;
        ListEditor *list;
        const char *figure;
    } cases[] = {{"items", &items, "999999999999,99"}, {"taxes", &taxes, "999999999999,99%"}};
    // Both tables use the key SUUR for the large row, so one reference text serves to judge the
    // size of the figure printed beside it. The trace tells which list failed.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        printAndInspect(
            [&] { c.list->Print(); },
            [&](ReportDlg &r) { expectReadableFigures(r.report, {QString::fromLatin1(c.figure)}, QStringLiteral("SUUR"), 1); });
    }
}

TEST_F(EditorsTest, EveryListPrintsToPdf)
{
    const QString pdf = company->dir() + QStringLiteral("/kontoplaan.pdf");
    AccountDlg dlg;
    printAndInspect([&] { dlg.Print(); },
                    [&](ReportDlg &r) {
                        // The file name is queued before SavePdf, which asks for it.
                        boxes->file(pdf);
                        r.SavePdf();
                    });
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // A PDF file starts with these bytes, so an empty file or one of another format fails here.
    EXPECT_TRUE(f.read(5).startsWith("%PDF"));
}

// Each list editor's printout saved to a PDF from its report window, as the
// user saves it, reads back with its title and a row of the template.
TEST_F(EditorsTest, EachListPrintsItsRowsToPdf)
{
    // Holds a function that makes the editor instead of the editor itself, so that one dialog at a
    // time is built, printed and destroyed as the loop goes.
    struct Case {
        const char *file;
        std::function<std::unique_ptr<ListEditor>()> make;
        QStringList texts; // in the PDF's text
    };
    const std::vector<Case> cases{
        {"kontod", [] { return std::make_unique<AccountDlg>(); }, {"Kontoplaan", "1000", "Kassa"}},
        {"bilanss", [] { return std::make_unique<BalanceDlg>(QStringLiteral("B")); }, {"Bilansiskeem", "Aktiva"}},
        {"kasum", [] { return std::make_unique<BalanceDlg>(QStringLiteral("P")); }, {"Kasumiaruande", "Tulu"}},
        {"rahavoog", [] { return std::make_unique<BalanceDlg>(QStringLiteral("C")); }, {"Rahavoogude", "Rahavood äritegevusest"}},
        {"artiklid", [] { return std::make_unique<ItemDlg>(); }, {"Artiklid", "KAUP", "Näidiskaup", "10,00"}},
        {"kliendid", [] { return std::make_unique<ClientDlg>(); }, {"Klientide nimekiri", "OSTJA", "Ostja AS"}},
        {"osakonnad", [] { return std::make_unique<DepartmentDlg>(); }, {"Osakonnad", "MYYK", "Müügiosakond"}},
        {"projektid", [] { return std::make_unique<ProjectDlg>(); }, {"Projektid", "P001", "Näidisprojekt"}},
        {"maksud", [] { return std::make_unique<TaxDlg>(); }, {"Maksud", "Käibemaks 24%", "24,00%"}},
        {"pangad", [] { return std::make_unique<BankDlg>(); }, {"Pangakontod", "Arvelduskonto", "HABAEE2X"}},
    };
    for (const Case &c : cases) {
        const QString pdf = company->dir() + QLatin1Char('/') + QString::fromLatin1(c.file) + QStringLiteral(".pdf");
        std::unique_ptr<ListEditor> dlg = c.make();
        // The client list first asks which report to print, in a modal window that would block the
        // loop. The timer fires inside that window's event loop and accepts the row the chooser
        // starts on.
        if (dynamic_cast<ClientDlg *>(dlg.get()))
            QTimer::singleShot(0, [] {
                auto *chooser = qobject_cast<ReportListDlg *>(QApplication::activeModalWidget());
                // A failed ASSERT returns from this small function alone, not from the test, but
                // it keeps the null pointer from being used.
                ASSERT_NE(chooser, nullptr);
                chooser->Select();
            });
        printAndInspect([&] { dlg->Print(); },
                        [&](ReportDlg &r) {
                            boxes->file(pdf);
                            // Goes through the button, so its connection to the saving is tested
                            // as well as the saving.
                            r.pdfBtn.click();
                        });
        const QString text = pdfText(pdf, false);
        // Stops before the text search, since with nothing read back each expected text would fail
        // for the same reason.
        ASSERT_FALSE(text.isEmpty()) << c.file;
        for (const QString &t : c.texts)
            EXPECT_TRUE(text.contains(t)) << c.file << ": " << t.toStdString() << "\n" << text.toStdString();
    }
    // Looked at once after the loop: none of the messages gathered from the ten printouts may
    // speak of a failure.
    EXPECT_EQ(boxes->texts().filter(QStringLiteral("ei õnnestunud")).size(), 0);
}

TEST_F(EditorsTest, ClientsPrintChooserAndAddressList)
{
    // Print is called directly the first time because a cancelled chooser opens no report window
    // for printAndInspect to examine.
    ClientDlg dlg;
    // The chooser cancelled: nothing printed.
    QTimer::singleShot(0, [] {
        auto *chooser = qobject_cast<ReportListDlg *>(QApplication::activeModalWidget());
        ASSERT_NE(chooser, nullptr);
        EXPECT_EQ(chooser->windowTitle(), QStringLiteral("Vali raport"));
        EXPECT_EQ(chooser->gridCtrl.GetCount(), 2);
        chooser->Cancel();
    });
    dlg.Print();

    // The earlier timer fired once and is spent, so the second chooser needs its own.
    QTimer::singleShot(0, [] {
        auto *chooser = qobject_cast<ReportListDlg *>(QApplication::activeModalWidget());
        ASSERT_NE(chooser, nullptr);
        // The second row is the address list; the first row is what the chooser takes when
        // accepted unmoved.
        chooser->gridCtrl.SetCursor(1);
        chooser->Select();
    });
    printAndInspect([&] { dlg.Print(); },
                    [&](ReportDlg &r) {
                        EXPECT_EQ(r.report.pageWidth(), 7015); // landscape
                        // The parts of the address are joined by single spaces into one cell.
                        EXPECT_TRUE(r.report.body().contains(QStringLiteral("Turu 1 Tartu Tartumaa 50090 Eesti")));
                    });
}

// The result is the index of the chosen row, or -1 for no choice. The active modal window is
// looked up when the timer fires, as it does not exist yet when the timer is set.
TEST_F(EditorsTest, SelectFromListFirstRowAtOnceAndEmptyList)
{
    QTimer::singleShot(0, [] { QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Return); });
    EXPECT_EQ(SelectFromList({QStringLiteral("Üks"), QStringLiteral("Kaks")}), 0);
    QTimer::singleShot(0, [] { QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Return); });
    // Return on an empty list has no row to give and must come back as -1, the same as Escape,
    // rather than as index 0.
    EXPECT_EQ(SelectFromList({}), -1);
    QTimer::singleShot(0, [] { QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Escape); });
    EXPECT_EQ(SelectFromList({QStringLiteral("Üks")}), -1);
}

TEST_F(EditorsTest, BankPickerListsAccountsAndKeepsItsState)
{
    ASSERT_TRUE(company->exec(
        QStringLiteral("insert into BANKACCOUNTS (NAME, ACCOUNTNO, BANK, ACCOUNT) values ('Teine', 'EE22', 'BANKB', '1000')")));
    {
        BankSelectDlg pick;
        EXPECT_EQ(pick.windowTitle(), QStringLiteral("Vali pangakonto"));
        ASSERT_EQ(pick.GetCount(), 2);
        // The getters read the row under the cursor and already answer before the window has been
        // run.
        EXPECT_EQ(pick.GetAccountNo(), QStringLiteral("EE382200221020145685"));
        EXPECT_EQ(pick.GetBank(), QStringLiteral("HABAEE2X"));
        EXPECT_EQ(pick.GetAccount(), QStringLiteral("1010"));
        pick.gridCtrl.SetCursor(1);
        // The key is sent to the grid, where the focus would be, so this also covers the grid
        // passing Return on to the dialog as acceptance.
        QTimer::singleShot(0, [&] { QTest::keyClick(&pick.gridCtrl, Qt::Key_Return); });
        EXPECT_EQ(pick.exec(), IDOK);
        EXPECT_EQ(pick.GetAccountNo(), QStringLiteral("EE22"));
        // The same dialog object is run a second time and must report the cancel, not the result
        // left from the first run.
        QTimer::singleShot(0, [&] { QTest::keyClick(&pick.gridCtrl, Qt::Key_Escape); });
        EXPECT_EQ(pick.exec(), IDCANCEL);
    }
    // Checked after the block because the picker keeps its state as it is destroyed.
    EXPECT_FALSE(Params().slot(53).isEmpty());
    BankSelectDlg again; // starts on the first row again
    EXPECT_EQ(again.GetAccountNo(), QStringLiteral("EE382200221020145685"));

    ASSERT_TRUE(company->exec(QStringLiteral("delete from BANKACCOUNTS")));
    BankSelectDlg none;
    EXPECT_EQ(none.GetCount(), 0);
    // Without accounts there is no current row, and the getter gives an empty string.
    EXPECT_EQ(none.GetAccountNo(), QString());
}

// Kept on a larger screen, the picker opens whole on a smaller one.
TEST_F(EditorsTest, BankPickerKeptPlacementOpensWhole)
{
    // The first function leaves a placement behind and the second opens a new picker to be judged
    // against it. The geometry is read back after being set, since the window may not take the
    // rectangle exactly as asked.
    keptplacement::expectOpensWhole({"the bank account picker",
                                     [](const QRect &r) {
                                         BankSelectDlg pick; // keeps its placement as it goes
                                         pick.setGeometry(r);
                                         return pick.geometry();
                                     },
                                     [](const keptplacement::Check &check) {
                                         BankSelectDlg pick;
                                         check(pick);
                                     }});
}

// A kept state whose placement is damaged changes nothing: the picker opens
// placed first and whole, with the columns it is built with.
TEST_F(EditorsTest, BankPickerTakesNothingOfADamagedStateAndOpensPlacedFirst)
{
    damagedstate::expectEachPlacedFirstWhenDamaged(
        {{"the bank account picker", damagedstate::base64First(u'\n'), QByteArray(), damagedstate::splitterState(),
          [](const QRect &r) {
              BankSelectDlg pick; // keeps its state as it goes
              // Makes the kept columns differ from the built-in ones; otherwise a picker that
              // wrongly took the damaged state's columns would look just like one that ignored it.
              damagedstate::widenFirstColumn(pick.gridCtrl);
              pick.setGeometry(r);
          },
          [](const std::function<void(QWidget &)> &check) {
              BankSelectDlg pick;
              // The picker is handed over as a plain QWidget. The last function casts it back to
              // read its columns, which holds as long as this is the type passed here.
              check(pick);
          },
          [](QWidget &w) { return static_cast<BankSelectDlg &>(w).gridCtrl.StoreAsString(); }}});
}

TEST_F(EditorsTest, CompanyDataSavesRowOneAndFollowsOrgDataOnlyWhenStored)
{
    {
        OrganisationDlg dlg;
        EXPECT_TRUE(dlg.IsLoaded());
        EXPECT_EQ(dlg.nameEdit.text(), OrgData().value(col::NAME).toString());
        EXPECT_FALSE(dlg.IsModified());
        dlg.nameEdit.setText(QStringLiteral("Uus Nimi OÜ"));
        // Text set by code does not count as a user's change in a Qt line edit, so the mark that
        // typing would leave is set by hand.
        dlg.nameEdit.SetModified();
        ASSERT_TRUE(dlg.Save());
    }
    // Saving has two effects to check, the row in the table and the copy in OrgData that the rest
    // of the program reads.
    EXPECT_EQ(scalar(QStringLiteral("select NAME from ORGANISATION where ID = 1")).toString(), QStringLiteral("Uus Nimi OÜ"));
    EXPECT_EQ(OrgData().value(col::NAME).toString(), QStringLiteral("Uus Nimi OÜ"));

    // A failed write keeps the stored data in OrgData, and the form open.
    ASSERT_TRUE(company->exec(
        QStringLiteral("create trigger no_org before update on ORGANISATION begin select raise(abort, 'lukus'); end")));
    {
        // The trigger now aborts any update of the table, and its text "lukus" must reach the user
        // in the message.
        OrganisationDlg dlg;
        dlg.nameEdit.setText(QStringLiteral("Teine"));
        dlg.nameEdit.SetModified();
        EXPECT_FALSE(dlg.Save());
        EXPECT_TRUE(boxes->lastText().contains(QStringLiteral("lukus")));
    }
    // OrgData still has the name from the first save: it follows a write that succeeded, not the
    // text in the form.
    EXPECT_EQ(OrgData().value(col::NAME).toString(), QStringLiteral("Uus Nimi OÜ"));
}

// A company row that cannot be read is said so at once, not shown as a company
// without data, and the empty form is never saved over it.
TEST_F(EditorsTest, CompanyDataThatDoesNotReadIsNeitherShownNorSavedOver)
{
    // With the column renamed, reading MONEY fails although the company's row is still there. That
    // sets this case apart from a missing row, which may be saved.
    ASSERT_TRUE(company->exec(QStringLiteral("alter table ORGANISATION rename column MONEY to CURRENCY")));
    // Taken after the renaming, so that the comparison at the end shows what the form did and
    // nothing else.
    const QString before = company->dump();
    boxes->clear();
    OrganisationDlg dlg;
    ASSERT_EQ(boxes->count(), 1);
    EXPECT_TRUE(boxes->lastText().startsWith(QStringLiteral("[* ")) && boxes->lastText().contains(QStringLiteral("MONEY")))
        << boxes->lastText().toStdString();
    EXPECT_TRUE(dlg.nameEdit.text().isEmpty());
    dlg.nameEdit.setText(QStringLiteral("Uus"));
    dlg.nameEdit.SetModified();
    // The refusal gives a second message, and the dump proves that not even a part of the row was
    // written.
    EXPECT_FALSE(dlg.Save());
    EXPECT_EQ(boxes->count(), 2);
    EXPECT_EQ(company->dump(), before);
}

TEST_F(EditorsTest, CompanyDataWithoutRowOneWritesRowOne)
{
    // Leaves a row with another ID, to show that the form looks for ID 1 and does not take
    // whatever row comes first.
    ASSERT_TRUE(company->execAll({QStringLiteral("delete from ORGANISATION"),
                                  QStringLiteral("insert into ORGANISATION (ID, NAME) values (7, 'Muu rida')")}));
    OrganisationDlg dlg;
    EXPECT_FALSE(dlg.IsLoaded());
    EXPECT_TRUE(dlg.nameEdit.text().isEmpty());
    dlg.nameEdit.setText(QStringLiteral("Ettevõte AS"));
    dlg.vatOption.setChecked(true);
    // A missing row does not bar saving: the form inserts row 1 and leaves row 7 alone, which
    // makes the two rows counted below.
    ASSERT_TRUE(dlg.Save());
    EXPECT_EQ(scalar(QStringLiteral("select NAME from ORGANISATION where ID = 1")).toString(), QStringLiteral("Ettevõte AS"));
    EXPECT_EQ(scalar(QStringLiteral("select VAT from ORGANISATION where ID = 1")).toString(), QStringLiteral("1"));
    EXPECT_EQ(count(QStringLiteral("ORGANISATION")), 2);
    // Saved again: the same row.
    dlg.nameEdit.setText(QStringLiteral("Ettevõte AS 2"));
    dlg.nameEdit.SetModified();
    // The second save has to update the row the first one inserted; another insert would raise the
    // count to three or break on the ID.
    ASSERT_TRUE(dlg.Save());
    EXPECT_EQ(count(QStringLiteral("ORGANISATION")), 2);
    EXPECT_EQ(organisation::load(companyDb())->value(col::NAME).toString(), QStringLiteral("Ettevõte AS 2"));
}

TEST_F(EditorsTest, CompanyDataEscAsksOnlyAfterAChange)
{
    {
        OrganisationDlg dlg;
        // No answer is queued here, as an untouched form must close without asking.
        QTest::keyClick(&dlg, Qt::Key_Escape);
        EXPECT_EQ(boxes->count(), 0);
    }
    {
        OrganisationDlg dlg;
        // A real click is used so that the change is noticed the way a user's would be, without
        // setting a mark by hand.
        QTest::mouseClick(&dlg.vatOption, Qt::LeftButton);
        EXPECT_TRUE(dlg.IsModified());
        boxes->answer(ScriptedDialogs::No);
        QTest::keyClick(&dlg, Qt::Key_Escape);
        EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("Kas salvestada muutused?")});
    }
}

TEST_F(EditorsTest, ListsColumnButtonsAreRegistered)
{
    // Starts from an empty registry, so that a handler found below can come from
    // registerMasterDataButtons alone. It is emptied again at the end because it is shared with
    // other tests.
    clearColumnHandlers();
    registerMasterDataButtons();
    for (ColumnButton b :
         {ColumnButton::AccountList, ColumnButton::BalanceRows, ColumnButton::ProfitRows, ColumnButton::CashFlowRows,
          ColumnButton::ItemList, ColumnButton::ClientList, ColumnButton::DepartmentList, ColumnButton::ProjectList,
          ColumnButton::TaxList, ColumnButton::BankList, ColumnButton::Organisation})
        EXPECT_TRUE(hasColumnHandler(b)) << columnButtonInfo(b).member;
    clearColumnHandlers();
}

// Tries both ways out on one changed form. Unlike Esc, neither of them asks about saving, and the
// table and OrgData must both stay as they were.
TEST_F(EditorsTest, CompanyDataCancelAndCtrlQWriteNothing)
{
    const QString before = company->dump();
    {
        OrganisationDlg dlg;
        dlg.nameEdit.setText(QStringLiteral("Ei salvestata"));
        dlg.nameEdit.SetModified();
        QTest::keyClick(&dlg, Qt::Key_Q, Qt::ControlModifier);
        dlg.rejectBtn.click();
    }
    EXPECT_EQ(boxes->count(), 0);
    EXPECT_EQ(company->dump(), before);
    EXPECT_NE(OrgData().value(col::NAME).toString(), QStringLiteral("Ei salvestata"));
}

TEST_F(EditorsTest, ChartOfAccountsShowsAFailedReadAndOffersSchemeRows)
{
    AccountDlg dlg;
    // Each statement-row list starts with an empty row to clear a cell.
    ASSERT_GT(dlg.balanceRowList.GetCount(), 1);
    EXPECT_TRUE(dlg.balanceRowList.Get(0, 0).toString().isEmpty());
    // The list is the empty row plus the scheme's rows of type A; rows of other types are not
    // offered for an account.
    EXPECT_EQ(dlg.balanceRowList.GetCount(),
              1 + count(QStringLiteral("ACCTYPE"), QStringLiteral("REPORT = 'B' and ROWTYPE = 'A'")));
    EXPECT_EQ(dlg.cashFlowDList.GetCount(), dlg.cashFlowCList.GetCount());
    // Account numbers sort as text, which puts "10" directly after "1" and groups accounts under
    // their leading digits.
    EXPECT_EQ(dlg.gridCtrl.Get(0, QStringLiteral("ACCOUNT")), QStringLiteral("1"));
    EXPECT_EQ(dlg.gridCtrl.Get(1, QStringLiteral("ACCOUNT")), QStringLiteral("10"));

    // Renaming the table makes the next dialog's read fail. That dialog must still be built, with
    // no rows and a single message; the count of one also shows that the first dialog reported
    // nothing.
    ASSERT_TRUE(company->exec(QStringLiteral("alter table ACCOUNTS rename to ACCOUNTS_OLD")));
    AccountDlg broken;
    EXPECT_EQ(broken.gridCtrl.GetCount(), 0);
    ASSERT_EQ(boxes->count(), 1);
    EXPECT_TRUE(boxes->lastText().startsWith(QStringLiteral("[* ")));
}

// The chart of accounts' drop-downs (the report rows' 400 pixels wide) open
// whole under a cell of the open row at the screen's right and bottom edges.
TEST_F(EditorsTest, ChartOfAccountsDropDownsOpenWholeAtTheEdgeOfTheScreen)
{
    AccountDlg dlg;
    dlg.resize(900, 400);
    dlg.show();
    // The window has to be active before editing starts, so that focus and the drop-downs behave
    // as they do for a user.
    QApplication::setActiveWindow(&dlg);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    dlg.gridCtrl.setFocus();
    dlg.gridCtrl.SetCursor(0);
    // The row's fields are searched for after editing has begun, when they stand over the cells of
    // row 0.
    ASSERT_TRUE(dlg.gridCtrl.StartEdit());
    // D/K, the row type, the balance and profit rows, the cash flows.
    const QList<xCombo *> fields = dlg.findChildren<xCombo *>();
    // An exact count keeps the loop from passing quietly when a field is missing or has not been
    // created.
    ASSERT_EQ(fields.size(), 6);
    for (xCombo *field : fields) {
        ASSERT_NE(field->GetList(), nullptr);
        // Names the failing field by the heading of the column under its centre.
        SCOPED_TRACE(dlg.gridCtrl.model()
                         ->headerData(dlg.gridCtrl.indexAt(field->geometry().center()).column(), Qt::Horizontal)
                         .toString()
                         .toStdString());
        // A fatal failure inside the helper would end the helper alone; the macro carries it on
        // and stops the test here.
        ASSERT_NO_FATAL_FAILURE(dropdowntest::expectDropsWholeAtEveryEdge(*field->GetList(), *field));
    }
}

// Names holding the printed layout's own marks print as they are.
TEST_F(EditorsTest, PrintedListShowsLayoutMarksInDataAsText)
{
    // The key and the name both hold marks such as "::", "~" and "{{", which would split cells or
    // rows if they reached the layout unescaped.
    ASSERT_TRUE(
        company->exec(QStringLiteral("insert into PROJECT (PROJECTID, NAME) values ('Q:: 1', 'Pool :: teine ??P {{x}} ~')")));
    const QString pdf = company->dir() + QStringLiteral("/projektid.pdf");
    ProjectDlg dlg;
    printAndInspect([&] { dlg.Print(); },
                    [&](ReportDlg &r) {
                        // An empty error means the body was understood as layout; the texts read
                        // from the PDF then show that the marks came out literally and without
                        // backquotes.
                        EXPECT_TRUE(r.report.bodyError().isEmpty());
                        boxes->file(pdf);
                        r.pdfBtn.click();
                    });
    const QString text = pdfText(pdf, false);
    EXPECT_TRUE(text.contains(QStringLiteral("Pool :: teine ??P {{x}} ~"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Q:: 1"))) << text.toStdString();
}
