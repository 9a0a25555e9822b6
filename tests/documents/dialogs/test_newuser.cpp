// A new user's first day on the small-company template: a client and an item
// added in their list editors are offered at once in a sales invoice, which
// is saved, changed, previewed, printed to a PDF and deleted again.

#include "docfixture.h"
#include "docwidgethelpers.h"

#include "data/entries.h"
#include "documents/dialogs/docdlg.h"
#include "documents/dialogs/docbuttons.h"
#include "documents/dialogs/doclistdlg.h"
#include "masterdata/dialogs/accountdlg.h"
#include "masterdata/dialogs/clientdlg.h"
#include "masterdata/dialogs/codelistdlg.h"
#include "masterdata/dialogs/itemdlg.h"
#include "masterdata/dialogs/taxdlg.h"
#include "ui/reportdlg.h"
#include "shell/columnbuttons.h"
#include "shell/mainpage.h"
#include "shell/mainwindow.h"
#include "forms/entriesdlg.h"
#include "ui/lookups.h"
#include "ui/messages.h"
#include "ui/period.h"
#include "shell/columnbuttons_fortests.h"
#include "core/periodpresets_fortests.h"

#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QProcess>
#include <QTest>
#include <QTimer>

namespace {

// The text of a PDF as poppler's pdftotext reads it; empty when it fails.
QString pdfText(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    // A pdftotext that cannot be started or runs past 60 seconds gives an empty string just like a
    // non-zero exit code, so the caller has to check for empty text before searching it.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Fixture for the tests below: a company with its data loaded, the date held fixed and a known
// stock of KAUP. Each test adds its own codes and documents on top of that.
class NewUser : public DocCompanyTest {
protected:
    void SetUp() override
    {
        DocCompanyTest::SetUp();
        // The look-up lists as the main window sets them up: combos show the
        // names of clients.
        SetLookupColumns();
        LoadCompanyData();
        // Presets that depend on today see 31 July 2015 on any day the test runs. The clock
        // outlives the test object, so TearDown has to take it back.
        PeriodPresets::setClock([] { return QDate(2015, 7, 31); });
        // Ten pieces worth 300,00 make a unit cost of 30,00, which the stock and entry sums
        // further down rely on.
        setStock(QStringLiteral("KAUP"), 10, 300);
    }
    void TearDown() override
    {
        // An empty function removes the fixed date before the base fixture is torn down, so later
        // tests do not inherit it.
        PeriodPresets::setClock({});
        DocCompanyTest::TearDown();
    }

    // Opens a new row in a list editor and fills its cells.
    static void addRow(ListEditor &dlg, const QList<std::pair<SqlId, QVariant>> &cells)
    {
        // The cursor is read only after AddRow, because the new row is found as the one the editor
        // leaves it on. Cells are then set in the order the caller lists them.
        dlg.AddRow();
        const int row = dlg.gridCtrl.GetCursor();
        for (const auto &[column, v] : cells)
            dlg.gridCtrl.Set(row, column.toString(), v);
    }
};

// The steps share one document and build on each other: stock, entry ids and the total of one step
// are the starting point of the next. Conditions the rest depends on are therefore ASSERTs, the
// others EXPECTs.
TEST_F(NewUser, ClientAndItemFromTheirListsIntoAnInvoiceAndBack)
{
    // Collects the texts of message boxes and gives the answers queued with answer() or file(). An
    // answer must be queued before the call that raises the box.
    ScriptedDialogs boxes;
    {
        ClientDlg clients;
        addRow(clients, {{col::NAME, QStringLiteral("Uus Klient OÜ")}});
        clients.AcceptEdit(); // no code: refused with the list's message
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Kood peab olema täidetud")});
        clients.gridCtrl.Set(clients.gridCtrl.GetCursor(), col::CLIENTID.toString(), QStringLiteral("UUSKLIENT"));
        // Closing with an edited row asks whether to save. The queued Yes makes ClosePanel write
        // the client, which the count from CLIENT below confirms.
        boxes.answer(ScriptedDialogs::Yes);
        clients.ClosePanel();
    }
    {
        ItemDlg items;
        // The opening stock is 10 pieces for 80,00, so one VIDIN costs 8,00 while it sells for
        // 12,50. CACCOUNT is left out here to provoke the refusal that follows.
        addRow(items,
               {{col::ITEMID, QStringLiteral("VIDIN")},
                {col::NAME, QStringLiteral("Vidin")},
                {col::ITEMTYPE, QStringLiteral("G")},
                {col::TAXID, QStringLiteral("24")},
                {col::PRICE, 12.5},
                {col::AMOUNT, 10.0},
                {col::SUM, 80.0},
                {col::ACCOUNT, QStringLiteral("4000")},
                {col::SACCOUNT, QStringLiteral("1430")}});
        items.AcceptEdit(); // a goods item needs its cost account
        EXPECT_EQ(boxes.lastText(), QStringLiteral("Kulukonto peab olema täidetud"));
        items.gridCtrl.Set(items.gridCtrl.GetCursor(), col::CACCOUNT.toString(), QStringLiteral("5000"));
        boxes.answer(ScriptedDialogs::Yes);
        items.ClosePanel();
    }
    // Read from the database rather than from the editors, so it proves that both rows were really
    // stored before the invoice uses them.
    ASSERT_EQ(value(QStringLiteral("select count(*) from CLIENT where CLIENTID = 'UUSKLIENT'")).toInt(), 1);
    ASSERT_EQ(value(QStringLiteral("select count(*) from ITEMS where ITEMID = 'VIDIN'")).toInt(), 1);
    // Kept as text in the form "amount / value" for both items and compared again after the
    // invoice is deleted.
    const QString stockBefore = stock(QStringLiteral("KAUP")) + QStringLiteral(" ") + stock(QStringLiteral("VIDIN"));
    EXPECT_EQ(stockBefore, QStringLiteral("10,0000 / 300,00 10,0000 / 80,00"));
    const int entriesBefore = value(QStringLiteral("select count(*) from ENTRIES")).toInt();

    DocListDlg list(QStringLiteral("A"));
    // The handler is registered before list.Add(), which opens the editor and returns only when it
    // is done. A failed ASSERT inside leaves just the lambda, not the test, so the list is checked
    // again after Add().
    whenPanelRuns([](xParentCtrl *p) {
        auto *dlg = qobject_cast<DocDlg *>(p);
        ASSERT_NE(dlg, nullptr);
        // Both new codes are offered by the editor's combos.
        ASSERT_NE(dlg->clientEdit.GetList(), nullptr);
        EXPECT_GE(dlg->clientEdit.GetList()->FindKey(QStringLiteral("UUSKLIENT")), 0);
        ASSERT_NE(dlg->gridItemEdit.GetList(), nullptr);
        EXPECT_GE(dlg->gridItemEdit.GetList()->FindKey(QStringLiteral("VIDIN")), 0);
        dlg->docNoEdit.SetData(QStringLiteral("A-7"));
        // Typed as the user types: the client by its name, the account by its code.
        dlg->clientEdit.setFocus();
        // Three letters are enough: the combo completes them to the full name, while GetData()
        // gives the client's code and not the text shown.
        QTest::keyClicks(&dlg->clientEdit, QStringLiteral("Uus"));
        EXPECT_EQ(dlg->clientEdit.text(), QStringLiteral("Uus Klient OÜ"));
        EXPECT_EQ(dlg->clientEdit.GetData().toString(), QStringLiteral("UUSKLIENT"));
        dlg->HeaderChanged();
        QTest::keyClicks(&dlg->accountEdit, QStringLiteral("1200"));
        EXPECT_EQ(dlg->accountEdit.GetData().toString(), QStringLiteral("1200"));
        const struct {
            const char *item;
            double amount;
        } rows[] = {{"VIDIN", 2}, {"KAUP", 1}, {"TEENUS", 1}};
        for (int i = 0; i < 3; ++i) {
            dlg->AddRow();
            // The item goes in before the amount because choosing it fills the rest of the row:
            // the tax code, cost and price checked below are never entered here.
            enter(*dlg, i, col::ITEMID, QString::fromLatin1(rows[i].item));
            enter(*dlg, i, col::AMOUNT, rows[i].amount);
        }
        EXPECT_EQ(dlg->rowGrid.Get(0, QStringLiteral("TAXID")).toString(), QStringLiteral("24"));
        // The unit cost from the opening stock, 80,00 / 10, and not the cost of the two pieces
        // sold.
        EXPECT_DOUBLE_EQ(dlg->rowGrid.Get(0, QStringLiteral("COST")).toDouble(), 8.0);
        // 2 x 12.50 + 10 + 50 = 85.00, VAT 24 % 20.40.
        EXPECT_EQ(dlg->totalSumEdit.text(), QStringLiteral("105,40"));
        dlg->Save();
    });
    list.Add();
    ASSERT_EQ(list.gridCtrl.GetCount(), 1) << boxes.texts().join(QLatin1Char('|')).toStdString();
    const qint64 id = list.gridCtrl.Get(0, QStringLiteral("ID")).toLongLong();
    ASSERT_GT(id, 0);
    // Two pieces at 8,00 leave 10 - 2 = 8 and 80 - 16 = 64,00. One KAUP at 30,00 leaves 9 and
    // 270,00.
    EXPECT_EQ(stock(QStringLiteral("VIDIN")), QStringLiteral("8,0000 / 64,00"));
    EXPECT_EQ(stock(QStringLiteral("KAUP")), QStringLiteral("9,0000 / 270,00"));
    const QStringList firstLines = entryLines(id);
    EXPECT_EQ(firstLines.size(), 6) << firstLines.join(QLatin1Char('\n')).toStdString();
    // Debits and credits of the document must balance. The sums come back as doubles, hence the
    // small tolerance.
    EXPECT_NEAR(value(QStringLiteral("select sum(DSUM) - sum(CSUM) from ENTRIES where DOCID = %1").arg(id)).toDouble(), 0.0,
                1e-9);
    // The inner select fixes the order, so the ids join into one string that can be compared
    // before and after the second save.
    const QString idsSql =
        QStringLiteral("select group_concat(ID) from (select ID from ENTRIES where DOCID = %1 order by ID)").arg(id);
    const QString entryIds = value(idsSql).toString();

    // Reopened, the new item's quantity changed, saved again.
    list.gridCtrl.SetCursor(0);
    whenPanelRuns([](xParentCtrl *p) {
        auto *dlg = qobject_cast<DocDlg *>(p);
        ASSERT_NE(dlg, nullptr);
        ASSERT_EQ(dlg->rowGrid.GetCount(), 3);
        EXPECT_EQ(dlg->clientEdit.GetData().toString(), QStringLiteral("UUSKLIENT"));
        // 3 x 12.50 + 10 + 50 = 97.50, and 24 % VAT of 23.40 makes 120.90.
        enter(*dlg, 0, col::AMOUNT, 3.0);
        EXPECT_EQ(dlg->totalSumEdit.text(), QStringLiteral("120,90"));
        dlg->Save();
    });
    list.Open();
    // Saving a changed invoice keeps the ids of its entries: the rows are updated in place, not
    // deleted and written anew.
    EXPECT_EQ(value(idsSql).toString(), entryIds);
    // Counted from the stock before the invoice, 10 - 3 and 80 - 24. The new amount replaces the
    // earlier two pieces instead of being taken off on top of them.
    EXPECT_EQ(stock(QStringLiteral("VIDIN")), QStringLiteral("7,0000 / 56,00"));
    // The debit side is the invoice total plus the cost of the goods sold: 3 x 8.00 = 24 for VIDIN
    // and 1 x 30.00 = 30 for KAUP.
    EXPECT_NEAR(value(QStringLiteral("select sum(DSUM) from ENTRIES where DOCID = %1").arg(id)).toDouble(), 120.9 + 24.0 + 30.0,
                1e-9);

    // Previewed and printed to a PDF from the editor.
    const QString pdf = company->dir() + QStringLiteral("/arve A-7.pdf");
    // Filled by the innermost handler while list.Open() runs, so it is declared out here and
    // captured by reference.
    QStringList previewAccounts;
    whenPanelRuns([&](xParentCtrl *p) {
        auto *dlg = qobject_cast<DocDlg *>(p);
        ASSERT_NE(dlg, nullptr);
        // ShowEntries and Print each open a panel of their own over the editor. The handler for
        // each is set just before its call, the second one only after the first panel has closed.
        whenPanelRuns([&](xParentCtrl *q) {
            auto *e = qobject_cast<EntriesDlg *>(q);
            ASSERT_NE(e, nullptr);
            for (int r = 0; r < e->gridCtrl.GetCount(); ++r)
                previewAccounts << e->gridCtrl.Get(r, QStringLiteral("ACCOUNT")).toString();
        });
        dlg->ShowEntries();
        whenPanelRuns([&](xParentCtrl *q) {
            auto *r = qobject_cast<ReportDlg *>(q);
            ASSERT_NE(r, nullptr);
            // The click asks for a file name, so the path has to be waiting before it.
            boxes.file(pdf);
            r->pdfBtn.click();
        });
        dlg->Print();
        // Leaves the editor without saving; previewing and printing need no save of their own.
        dlg->Discard();
    });
    list.Open();
    EXPECT_EQ(previewAccounts.size(), 6);
    EXPECT_TRUE(previewAccounts.contains(QStringLiteral("5000")));
    const QString text = pdfText(pdf);
    ASSERT_FALSE(text.isEmpty()) << "no PDF text";
    // The figures are those of the changed invoice: 37,50 is 3 x 12,50, followed by the net sum,
    // the VAT and the total. The literals hold UTF-8, so they are converted with fromUtf8.
    for (const char *expected : {"Näidis OÜ", "Uus Klient OÜ", "A-7", "Vidin", "Näidiskaup", "Konsultatsioonitund", "12,50",
                                 "37,50", "97,50", "23,40", "120,90"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();

    // Deleted from the list: stock and entries as before.
    boxes.answer(ScriptedDialogs::Yes);
    list.Delete();
    EXPECT_EQ(list.gridCtrl.GetCount(), 0);
    // Deleting gives back both the pieces and their value, to 10 / 300,00 and 10 / 80,00, and
    // leaves neither entries nor document rows behind.
    EXPECT_EQ(stock(QStringLiteral("KAUP")) + QStringLiteral(" ") + stock(QStringLiteral("VIDIN")), stockBefore);
    EXPECT_EQ(value(QStringLiteral("select count(*) from ENTRIES")).toInt(), entriesBefore);
    EXPECT_EQ(value(QStringLiteral("select count(*) from DOCROW")).toInt(), 0);
}

// The documents column of the main page opens the list of each type in the
// main window, titled after it, and "&Lisa" there opens that type's editor.
TEST_F(NewUser, DocumentsColumnOpensEachList)
{
    // Declared before the window so that it is destroyed after it: the directory with the settings
    // file still exists while the window closes.
    QTemporaryDir settingsDir;
    ASSERT_TRUE(settingsDir.isValid());
    Lodrek window(settingsDir.path() + QStringLiteral("/Lodrek.cfg"));
    // These functions return references to state shared by the whole program. The test sets them
    // for its window and puts them back at the end.
    companyDbPath() = company->path();
    companyName() = QStringLiteral("Firma");
    companyTitle() = QStringLiteral("Lodrek - Firma");
    window.show();
    registerDocumentButtons(); // before the page, which enables what has a handler
    MainPage page;
    window.host()->SetMainPage(&page);
    const struct {
        QPushButton *button;
        const char *type;
        const char *title;
    } cases[] = {{&page.docs.invoiceReceivableBtn, "A", "Müügiarve"},
                 {&page.docs.invoicePayableBtn, "B", "Ostuarve"},
                 {&page.docs.outgoingBtn, "C", "Väljaminek"},
                 {&page.docs.incomingBtn, "D", "Sissetulek"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_TRUE(c.button->isEnabled());
        QString listType;
        QString editorType;
        QString title;
        // The click opens the list and the handler works through it before the checks below run.
        // The three strings carry the results out of the nested handlers.
        whenPanelOnTop([&](xParentCtrl *top) {
            auto *list = qobject_cast<DocListDlg *>(top);
            ASSERT_NE(list, nullptr);
            // Read while the list is still open, since ClosePanel below takes it off the window.
            title = window.windowTitle();
            whenPanelOnTop([&](xParentCtrl *next) {
                // No assertion is needed here: if another panel comes up, editorType stays empty
                // and the comparison after the click fails.
                if (auto *dlg = qobject_cast<DocDlg *>(next)) {
                    editorType = dlg->DocType();
                    dlg->Discard();
                }
            });
            list->addBtn.click();
            // The two kinds of list are told apart by their columns: eleven mean an invoice list,
            // any other number a stock list.
            listType = list->gridCtrl.GetColumnCount() == 11 ? QStringLiteral("invoice") : QStringLiteral("stock");
            list->ClosePanel();
        });
        c.button->click();
        EXPECT_EQ(editorType, QString::fromLatin1(c.type));
        // Types A and B expect the invoice list, C and D the stock list.
        EXPECT_EQ(listType, QString::fromLatin1(c.type[0] <= 'B' ? "invoice" : "stock"));
        EXPECT_TRUE(title.endsWith(QString::fromUtf8(c.title))) << title.toStdString();
    }
    // Handlers and company names would otherwise stay set for the tests that follow. The title
    // goes back to the program's own title, not to an empty one.
    clearColumnHandlers();
    companyDbPath().clear();
    companyName().clear();
    companyTitle() = programTitle();
}

// An account, a tax, a department and a project added in their lists serve
// the next invoice at once: the account's checks, the tax's rate and
// accounts, the department and project on the entries.
TEST_F(NewUser, NewCodesOfEveryListServeTheInvoice)
{
    ScriptedDialogs boxes;
    // Adds one row and saves it by answering Yes to the question asked on closing. It takes the
    // common base ListEditor, so one helper serves all four lists.
    const auto addAndClose = [&](ListEditor &dlg, const QList<std::pair<SqlId, QVariant>> &cells) {
        addRow(dlg, cells);
        boxes.answer(ScriptedDialogs::Yes);
        dlg.ClosePanel();
    };
    {
        AccountDlg dlg;
        // The two checks set to 1 make this account demand a department and a project, which is
        // what holds up the first two saves below.
        addAndClose(dlg,
                    {{col::ACCOUNT, QStringLiteral("1270")},
                     {col::NAME, QStringLiteral("Ostjad laost")},
                     {col::DC, QStringLiteral("D")},
                     {col::ROWTYPE, QStringLiteral("A")},
                     {col::BALANCEROW, QStringLiteral("113")},
                     {col::DEPARTMENTCHECK, QStringLiteral("1")},
                     {col::PROJECTCHECK, QStringLiteral("1")}});
    }
    {
        TaxDlg dlg;
        addAndClose(dlg,
                    {{col::TAXID, QStringLiteral("20")},
                     {col::NAME, QStringLiteral("Käibemaks 20%")},
                     {col::RATE, 20.0},
                     {col::ACCOUNTIN, QStringLiteral("1300")},
                     {col::ACCOUNTOUT, QStringLiteral("2300")}});
    }
    {
        DepartmentDlg dlg;
        addAndClose(dlg, {{col::DEPARTMENTID, QStringLiteral("LADU")}, {col::NAME, QStringLiteral("Ladu")}});
    }
    {
        ProjectDlg dlg;
        addAndClose(dlg, {{col::PROJECTID, QStringLiteral("P2")}, {col::NAME, QStringLiteral("Teine")}});
    }
    // Exactly one question for each of the four lists, so no row was refused with a message of its
    // own.
    ASSERT_EQ(boxes.texts(), QStringList(4, QStringLiteral("Kas salvestada muutused?")));

    // The editor keeps a reference to id: -1 stands for a new document, and a successful save
    // writes the new id back into it.
    qint64 id = -1;
    DocDlg dlg(id, QStringLiteral("A"));
    EXPECT_GE(dlg.accountEdit.GetList()->FindKey(QStringLiteral("1270")), 0);
    EXPECT_GE(dlg.gridTaxEdit.GetList()->FindKey(QStringLiteral("20")), 0);
    EXPECT_GE(dlg.departmentEdit.GetList()->FindKey(QStringLiteral("LADU")), 0);
    EXPECT_GE(dlg.projectEdit.GetList()->FindKey(QStringLiteral("P2")), 0);
    dlg.docNoEdit.SetData(QStringLiteral("A-8"));
    dlg.clientEdit.SetData(QStringLiteral("OSTJA"));
    dlg.accountEdit.SetData(QStringLiteral("1270"));
    dlg.AddRow();
    enter(dlg, 0, col::ITEMID, QStringLiteral("TEENUS"));
    // Replaces the tax that came with the item. The service's 50,00 at 20 % gives 10,00 of VAT and
    // a total of 60,00, booked to the new tax's ACCOUNTOUT as this is a sale.
    enter(dlg, 0, col::TAXID, QStringLiteral("20"));
    ASSERT_EQ(dlg.sumGrid.GetCount(), 1);
    EXPECT_EQ(dlg.sumGrid.Get(0, QStringLiteral("ACCOUNT")).toString(), QStringLiteral("2300"));
    EXPECT_EQ(dlg.totalSumEdit.text(), QStringLiteral("60,00"));

    // Refused for the missing department, then for the missing project, one message at a time. As
    // id is still -1 after both, nothing was stored until the third save.
    dlg.Save();
    EXPECT_EQ(boxes.lastText(), QStringLiteral("Päise kontol peab olema Osakond: 1270"));
    dlg.departmentEdit.SetData(QStringLiteral("LADU"));
    dlg.Save();
    EXPECT_EQ(boxes.lastText(), QStringLiteral("Päise kontol peab olema Projekt: 1270"));
    EXPECT_EQ(id, -1);
    dlg.projectEdit.SetData(QStringLiteral("P2"));
    dlg.Save();
    ASSERT_GT(id, 0);
    // Department and project appear only on the 1270 line, whose account asks for them; the other
    // two have just the client, as in "OSTJA//". The debit of 60,00 equals 50,00 + 10,00.
    EXPECT_EQ(entryLines(id),
              (QStringList{QStringLiteral("1270 D 60,00 OSTJA/LADU/P2 A-8 #1 A"), QStringLiteral("4010 C 50,00 OSTJA// A-8 #1 A"),
                           QStringLiteral("2300 C 10,00 OSTJA// A-8 #1 A")}));
}

// A company without bank accounts: the sales invoice warns, then prints
// with empty bank lines.
TEST_F(NewUser, SalesInvoiceOfACompanyWithoutBankAccountsIsPrintedAfterAWarning)
{
    // Removed before the editor is built, so the editor never sees a bank account.
    ASSERT_TRUE(company->exec(QStringLiteral("delete from BANKACCOUNTS")));
    ScriptedDialogs boxes;
    qint64 id = -1;
    DocDlg dlg(id, QStringLiteral("A"));
    dlg.docNoEdit.SetData(QStringLiteral("A-9"));
    QString header;
    // The header is copied out while the report dialog is up, because the dialog cannot be reached
    // once Print() returns.
    whenPanelRuns([&](xParentCtrl *p) {
        auto *r = qobject_cast<ReportDlg *>(p);
        ASSERT_NE(r, nullptr);
        header = r->report.header();
    });
    dlg.Print();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Pangakontosid pole määratud")});
    // Nothing stands between the "&" separators where the bank details would be. In the next check
    // the hyphen of A-9 has a backtick before it, as the header text holds it that way.
    EXPECT_TRUE(header.contains(QStringLiteral("Arveldusarve   &Pank   &"))) << header.toStdString();
    EXPECT_TRUE(header.contains(QStringLiteral("Arve nr A`-9")));
    // The invoice was printed without being saved, and it is dropped here.
    dlg.Discard();
}

} // namespace
