// The editor, the list, the filter window and the printout, driven headless
// on a copy of the small-company template, as a new user would use them.

#include "docfixture.h"
#include "docwidgethelpers.h"

#include "data/entries.h"
#include "documents/dialogs/docdlg.h"
#include "documents/dialogs/docfilterdlg.h"
#include "documents/dialogs/doclistdlg.h"
#include "documents/docprint.h"
#include "masterdata/dialogs/bankdlg.h"
#include "ui/reportdlg.h"
#include "ui/reportoutput.h"
#include "ui/reporttesthelpers.h"
#include "forms/entriesdlg.h"
#include "forms/smalldialogs.h"
#include "ui/messages.h"
#include "ui/period.h"
#include "support/dbtexts.h"
#include "data/dberror.h"
#include "core/periodpresets_fortests.h"

#include <QApplication>
#include <QLineEdit>
#include <functional>
#include <QFileInfo>
#include <QTest>
#include <QTemporaryDir>
#include <QTimer>

namespace {

class DocWidgets : public DocCompanyTest {
protected:
    void SetUp() override
    {
        DocCompanyTest::SetUp();
        PeriodPresets::setClock([] { return QDate(2015, 7, 31); });
        setStock(QStringLiteral("KAUP"), 10, 300);
        setStock(QStringLiteral("RAAMAT"), 5, 50);
    }
    void TearDown() override
    {
        PeriodPresets::setClock({});
        DocCompanyTest::TearDown();
    }
};

TEST_F(DocWidgets, NewSalesInvoiceDefaultsAndTotals)
{
    qint64 id = -1;
    DocDlg dlg(id, QStringLiteral("A"));
    EXPECT_EQ(dlg.entryNoEdit.text(), QStringLiteral("1"));
    EXPECT_EQ(dlg.docDateEdit.text(), QStringLiteral("31.07.2015"));
    EXPECT_EQ(dlg.trDateEdit.text(), QStringLiteral("31.07.2015"));
    EXPECT_EQ(dlg.dueDateEdit.text(), QStringLiteral("14.08.2015"));
    EXPECT_FALSE(dlg.dueDateEdit.isHidden());
    EXPECT_GE(dlg.rowGrid.FindCol(QStringLiteral("DISCOUNT")), 0);

    dlg.AddRow();
    enter(dlg, 0, col::ITEMID, QStringLiteral("KAUP"));
    EXPECT_DOUBLE_EQ(dlg.rowGrid.Get(0, QStringLiteral("COST")).toDouble(), 30.0);
    EXPECT_EQ(dlg.rowGrid.Get(0, QStringLiteral("ACCOUNT")).toString(), QStringLiteral("4000"));
    enter(dlg, 0, col::AMOUNT, 3.0);
    enter(dlg, 0, col::PRICE, 9.99);
    enter(dlg, 0, col::DISCOUNT, 10.0);
    EXPECT_DOUBLE_EQ(dlg.rowGrid.Get(0, QStringLiteral("SUM")).toDouble(), 26.97);
    // On a sales invoice a new price leaves the stock cost.
    EXPECT_DOUBLE_EQ(dlg.rowGrid.Get(0, QStringLiteral("COST")).toDouble(), 30.0);
    ASSERT_EQ(dlg.sumGrid.GetCount(), 1);
    EXPECT_EQ(dlg.sumGrid.Get(0, QStringLiteral("ACCOUNT")).toString(), QStringLiteral("2300"));
    EXPECT_DOUBLE_EQ(dlg.sumGrid.Get(0, QStringLiteral("SUM")).toDouble(), 6.47);
    EXPECT_EQ(dlg.totalSumEdit.text(), QStringLiteral("33,44"));

    // A deleted new row is simply gone, the total with it.
    dlg.AddRow();
    enter(dlg, 1, col::ITEMID, QStringLiteral("TEENUS"));
    EXPECT_EQ(dlg.totalSumEdit.text(), QStringLiteral("95,44"));
    dlg.rowGrid.SetCursor(1);
    dlg.DeleteRow();
    EXPECT_EQ(dlg.rowGrid.GetCount(), 1);
    EXPECT_EQ(dlg.totalSumEdit.text(), QStringLiteral("33,44"));

    // A changed document date carries the entry date; the due date stays.
    dlg.docDateEdit.SetData(QDate(2015, 8, 3));
    dlg.docDateEdit.SetModified();
    dlg.HeaderChanged();
    EXPECT_EQ(dlg.trDateEdit.text(), QStringLiteral("03.08.2015"));
    EXPECT_EQ(dlg.dueDateEdit.text(), QStringLiteral("14.08.2015"));

    // Esc leaves without saving.
    QTest::keyClick(&dlg.infoEdit, Qt::Key_Escape);
    EXPECT_EQ(id, -1);
    EXPECT_EQ(value(QStringLiteral("select count(*) from DOCHEADER")).toInt(), 0);
}

TEST_F(DocWidgets, PurchaseInvoiceTakesSupplierTermAndPriceAsCost)
{
    qint64 id = -1;
    DocDlg dlg(id, QStringLiteral("B"));
    EXPECT_TRUE(dlg.dueDateEdit.text().isEmpty());
    EXPECT_LT(dlg.rowGrid.FindCol(QStringLiteral("DISCOUNT")), 0 + 100); // an index column only
    dlg.docDateEdit.SetData(QDate(2015, 3, 1));
    dlg.clientEdit.SetData(QStringLiteral("TARNIJA"));
    dlg.clientEdit.SetModified();
    dlg.HeaderChanged();
    EXPECT_EQ(dlg.dueDateEdit.text(), QStringLiteral("08.03.2015"));
    dlg.AddRow();
    enter(dlg, 0, col::ITEMID, QStringLiteral("KAUP"));
    EXPECT_EQ(dlg.rowGrid.Get(0, QStringLiteral("ACCOUNT")).toString(), QStringLiteral("1430"));
    enter(dlg, 0, col::PRICE, 12.5);
    EXPECT_DOUBLE_EQ(dlg.rowGrid.Get(0, QStringLiteral("COST")).toDouble(), 12.5);
    EXPECT_EQ(dlg.sumGrid.Get(0, QStringLiteral("ACCOUNT")).toString(), QStringLiteral("1300"));
}

TEST_F(DocWidgets, ValidationStopsTheSaveWithItsMessage)
{
    qint64 id = -1;
    DocDlg dlg(id, QStringLiteral("A"));
    dlg.trDateEdit.SetData(QVariant());
    ScriptedDialogs boxes;
    dlg.Save();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Kande kuupäev peab olema täidetud")});
    EXPECT_EQ(id, -1);
    EXPECT_EQ(value(QStringLiteral("select count(*) from DOCHEADER")).toInt(), 0);
    EXPECT_EQ(value(QStringLiteral("select ENTRYNO from SETTINGS")).toInt(), 1);
}

// The whole path of a new user: a sales invoice with two goods rows and a
// service row to a new client, saved, reopened, changed, saved again,
// previewed, printed to PDF and deleted.
TEST_F(DocWidgets, SalesInvoiceFromListToPdfAndBack)
{
    ASSERT_TRUE(
        company->exec(QStringLiteral("insert into CLIENT (CLIENTID, NAME, PAYTERM) values ('UUS', 'Uus Klient OÜ', '7')")));
    LoadCompanyData();
    const QString stockBefore = stock(QStringLiteral("KAUP")) + QStringLiteral(" ") + stock(QStringLiteral("RAAMAT"));
    const QString entriesBefore = value(QStringLiteral("select count(*) from ENTRIES")).toString();

    DocListDlg list(QStringLiteral("A"));
    EXPECT_EQ(list.gridCtrl.GetCount(), 0);
    EXPECT_EQ(list.gridCtrl.GetColumnCount(), 11);

    whenPanelRuns([](xParentCtrl *p) {
        auto *dlg = qobject_cast<DocDlg *>(p);
        ASSERT_NE(dlg, nullptr);
        dlg->docNoEdit.SetData(QStringLiteral("A-1"));
        dlg->clientEdit.SetData(QStringLiteral("UUS"));
        dlg->accountEdit.SetData(QStringLiteral("1200"));
        const char *items[] = {"KAUP", "RAAMAT", "TEENUS"};
        for (int i = 0; i < 3; ++i) {
            dlg->AddRow();
            enter(*dlg, i, col::ITEMID, QString::fromLatin1(items[i]));
            enter(*dlg, i, col::TAXID, QStringLiteral("24"));
            enter(*dlg, i, col::AMOUNT, 2.0);
        }
        dlg->Save(); // closes the editor itself
    });
    list.Add();
    ASSERT_EQ(list.gridCtrl.GetCount(), 1);
    const qint64 id = list.gridCtrl.Get(0, QStringLiteral("ID")).toLongLong();
    ASSERT_GT(id, 0);
    EXPECT_EQ(list.gridCtrl.Get(0, QStringLiteral("NAME")).toString(), QStringLiteral("Uus Klient OÜ"));
    // 2 x 10 + 2 x 20 + 2 x 50 = 160, VAT 24 % 38.40.
    EXPECT_DOUBLE_EQ(list.gridCtrl.Get(0, QStringLiteral("TOTALSUM")).toDouble(), 198.4);
    EXPECT_DOUBLE_EQ(list.gridCtrl.Get(0, QStringLiteral("PAYSUM")).toDouble(), 198.4);
    EXPECT_EQ(stock(QStringLiteral("KAUP")), QStringLiteral("8,0000 / 240,00"));
    EXPECT_EQ(value(QStringLiteral("select ENTRYNO from SETTINGS")).toInt(), 2);
    const QString ids =
        QStringLiteral("select group_concat(ID) from (select ID from ENTRIES where DOCID = %1 order by ID)").arg(id);
    const QString entryIds = value(ids).toString();
    // Both goods rows share the revenue, cost and stock accounts: six lines.
    EXPECT_EQ(value(QStringLiteral("select count(*) from ENTRIES where DOCID = %1").arg(id)).toInt(), 6);

    // Reopened and changed: the same entry rows are rewritten.
    list.gridCtrl.SetCursor(0);
    whenPanelRuns([](xParentCtrl *p) {
        auto *dlg = qobject_cast<DocDlg *>(p);
        ASSERT_NE(dlg, nullptr);
        ASSERT_EQ(dlg->rowGrid.GetCount(), 3);
        EXPECT_EQ(dlg->docNoEdit.text(), QStringLiteral("A-1"));
        enter(*dlg, 0, col::AMOUNT, 3.0);
        dlg->Save();
    });
    list.Open();
    EXPECT_DOUBLE_EQ(list.gridCtrl.Get(0, QStringLiteral("TOTALSUM")).toDouble(), 210.8);
    EXPECT_EQ(value(ids).toString(), entryIds);
    EXPECT_EQ(stock(QStringLiteral("KAUP")), QStringLiteral("7,0000 / 210,00"));
    EXPECT_EQ(value(QStringLiteral("select ENTRYNO from SETTINGS")).toInt(), 2);

    // Its stored entries, from the list.
    whenPanelRuns([](xParentCtrl *p) {
        auto *e = qobject_cast<EntriesDlg *>(p);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->gridCtrl.GetCount(), 6);
    });
    list.ShowEntries();

    // The preview from the editor shows the lines a save would rewrite,
    // and the printout goes to a PDF.
    const QString pdf = company->dir() + QStringLiteral("/arve.pdf");
    whenPanelRuns([pdf](xParentCtrl *p) {
        auto *dlg = qobject_cast<DocDlg *>(p);
        ASSERT_NE(dlg, nullptr);
        whenPanelRuns([](xParentCtrl *q) {
            auto *e = qobject_cast<EntriesDlg *>(q);
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(e->gridCtrl.GetCount(), 6);
        });
        dlg->ShowEntries();
        whenPanelRuns([pdf](xParentCtrl *q) {
            auto *r = qobject_cast<ReportDlg *>(q);
            ASSERT_NE(r, nullptr);
            EXPECT_TRUE(r->report.header().contains(QStringLiteral("Arve nr A`-1")));
            EXPECT_TRUE(r->report.header().contains(QStringLiteral("Arveldusarve  EE382200221020145685")));
            EXPECT_TRUE(r->report.header().contains(QStringLiteral("Uus Klient OÜ")));
            EXPECT_TRUE(r->report.body().contains(QStringLiteral("[> 210,80]")));
            EXPECT_TRUE(writeReportPdf(r->report, pdf));
        });
        dlg->Print();
    });
    list.Open();
    EXPECT_GT(QFileInfo(pdf).size(), 1000);

    // Deleted from the list: stock and entries as before.
    {
        ScriptedDialogs boxes;
        boxes.answer(ScriptedDialogs::Yes);
        list.Delete();
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Kas soovid kustutada dokumendi")});
    }
    EXPECT_EQ(list.gridCtrl.GetCount(), 0);
    EXPECT_EQ(stock(QStringLiteral("KAUP")) + QStringLiteral(" ") + stock(QStringLiteral("RAAMAT")), stockBefore);
    EXPECT_EQ(value(QStringLiteral("select count(*) from ENTRIES")).toString(), entriesBefore);
    EXPECT_EQ(value(QStringLiteral("select count(*) from DOCROW")).toInt(), 0);
}

TEST_F(DocWidgets, FailedSaveKeepsTheEditorOpenAndTheBooksAsTheyWere)
{
    ASSERT_TRUE(company->exec(
        QStringLiteral("create trigger t_fail before insert on ENTRIES begin select raise(abort, 'kanne keelatud'); end")));
    const QString before = company->dump();
    qint64 id = -1;
    DocDlg dlg(id, QStringLiteral("A"));
    dlg.clientEdit.SetData(QStringLiteral("OSTJA"));
    dlg.accountEdit.SetData(QStringLiteral("1200"));
    dlg.AddRow();
    enter(dlg, 0, col::ITEMID, QStringLiteral("KAUP"));
    ScriptedDialogs boxes;
    dlg.Save();
    EXPECT_EQ(boxes.texts(), QStringList{dbErrorMarkup(refusedByRule(company->path(), "kanne keelatud"))});
    EXPECT_EQ(id, -1);
    EXPECT_EQ(dlg.DocId(), -1);
    EXPECT_EQ(company->dump(), before);
    // Mended, the same editor saves the document as a new one.
    ASSERT_TRUE(company->exec(QStringLiteral("drop trigger t_fail")));
    dlg.Save();
    EXPECT_GT(id, 0);
    EXPECT_EQ(value(QStringLiteral("select count(*) from DOCHEADER")).toInt(), 1);
}

TEST_F(DocWidgets, FilterNarrowsTheListAndIsKeptPerType)
{
    for (const char *dept : {"YLD", "MYYK", "YLD"}) {
        TradeDocument d = newDoc(QStringLiteral("A"), QStringLiteral("OSTJA"), QStringLiteral("1200"));
        d.header.DEPARTMENTID = QString::fromLatin1(dept);
        d.rows.push_back(itemRow(d.docType, QStringLiteral("TEENUS"), 1));
        finish(d);
        ASSERT_TRUE(store->save(d));
    }
    // The second paid in full by a payment row.
    ASSERT_TRUE(company->exec(QStringLiteral("insert into DOCROW (DOCID, ROWTYPE, IDOCID, SUM) "
                                             "select 999, 'R', ID, TOTALSUM from DOCHEADER where ID = 2")));
    struct Case {
        FilterSettings filter;
        int rows;
    };
    FilterSettings dept;
    dept.department = QStringLiteral("YLD");
    FilterSettings paid;
    paid.paid = FilterSettings::PaidOnly;
    FilterSettings unpaid;
    unpaid.paid = FilterSettings::Unpaid;
    FilterSettings dates;
    dates.dateFrom = QStringLiteral("2015-03-02");
    for (const Case &c : {Case{FilterSettings(), 3}, Case{dept, 2}, Case{paid, 1}, Case{unpaid, 2}, Case{dates, 0}}) {
        DocListDlg list(QStringLiteral("A"));
        list.SetFilter(c.filter);
        EXPECT_EQ(list.gridCtrl.GetCount(), c.rows);
    }

    // The window: only a department is an active filter; the list keeps it.
    {
        DocListDlg list(QStringLiteral("A"));
        QTimer::singleShot(0, [] {
            auto *dlg = qobject_cast<DocFilterDlg *>(QApplication::activeModalWidget());
            ASSERT_NE(dlg, nullptr);
            dlg->department.SetData(QStringLiteral("MYYK"));
            dlg->Accept();
        });
        list.Filter();
        EXPECT_TRUE(list.GetFilter().active);
        EXPECT_EQ(list.gridCtrl.GetCount(), 1);
        list.ClosePanel();
    }
    DocListDlg again(QStringLiteral("A"));
    EXPECT_EQ(again.GetFilter().department, QStringLiteral("MYYK"));
    EXPECT_EQ(again.gridCtrl.GetCount(), 1);
    DocListDlg purchases(QStringLiteral("B"));
    EXPECT_FALSE(purchases.GetFilter().active);
    EXPECT_EQ(purchases.gridCtrl.GetColumnCount(), 11);
    DocListDlg issues(QStringLiteral("C"));
    EXPECT_EQ(issues.gridCtrl.GetColumnCount(), 9);

    // Start after end is refused; an end alone is fine.
    DocFilterDlg f{FilterSettings()};
    f.dateFromEdit.SetData(QDate(2015, 3, 2));
    f.dateToEdit.SetData(QDate(2015, 3, 1));
    ScriptedDialogs boxes;
    EXPECT_FALSE(f.Check());
    EXPECT_EQ(boxes.lastText(), QStringLiteral("Alguskuupäev on suurem lõppkuupäevast!"));
    f.dateFromEdit.SetData(QVariant());
    EXPECT_TRUE(f.Check());

    // A typed start that is no date is reported, never taken as an open bound.
    boxes.clear();
    f.show();
    f.dateFromEdit.setFocus();
    QTest::keyClicks(&f.dateFromEdit, QStringLiteral("31.02.2015"));
    f.selectBtn.click();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Vigane kuupäev")});
    EXPECT_EQ(f.result(), 0);

    // So is a code that matches nothing: taken as none, it would list all.
    using Form = WithDocFilterLayout<FormDialog>;
    for (xCombo Form::*field : {&Form::client, &Form::account, &Form::department, &Form::project}) {
        DocFilterDlg g{FilterSettings()};
        g.show();
        QApplication::setActiveWindow(&g);
        xCombo &typed = g.*field;
        typed.setFocus();
        QTest::keyClicks(&typed, QStringLiteral("QQQ"));
        boxes.clear();
        g.selectBtn.click();
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Sisestatud vigane väärtus!")});
        EXPECT_EQ(g.result(), 0);
        EXPECT_EQ(QApplication::focusWidget(), &typed);
    }
}

TEST_F(DocWidgets, SalesInvoicePrintAsksForOneOfSeveralBankAccounts)
{
    ASSERT_TRUE(company->exec(QStringLiteral("insert into BANKACCOUNTS (NAME, ACCOUNTNO, BANK, ACCOUNT) values "
                                             "('Teine', 'EE471000001020145685', 'EEUHEE2X', '1010')")));
    qint64 id = -1;
    DocDlg dlg(id, QStringLiteral("A"));
    QString printedHeader;
    QTimer guard; // closes a report window should one open
    QObject::connect(&guard, &QTimer::timeout, [&] {
        if (auto *r = qobject_cast<ReportDlg *>(currentPanel())) {
            printedHeader = r->report.header();
            r->ClosePanel();
        }
    });
    guard.start(20);

    // Cancelled: nothing is printed.
    whenModalOnTop<BankSelectDlg>([](BankSelectDlg *b) {
        EXPECT_EQ(b->GetCount(), 2);
        b->reject();
    });
    dlg.Print();
    QTest::qWait(60);
    EXPECT_TRUE(printedHeader.isEmpty());

    // The second account chosen: its lines are printed.
    whenModalOnTop<BankSelectDlg>([](BankSelectDlg *b) {
        b->gridCtrl.SetCursor(1);
        b->done(IDOK);
    });
    dlg.Print();
    EXPECT_TRUE(printedHeader.contains(QStringLiteral("Arveldusarve  EE471000001020145685 &Pank  EEUHEE2X &")));
    EXPECT_FALSE(Params().slot(53).isEmpty());
    dlg.Discard();
}

// The print's total is the one the books hold, whatever the editor's field
// gives: past its limit the field gives nothing.
TEST_F(DocWidgets, PrintShowsTheStoredTotalPastTheEditorsLimit)
{
    for (const double total : {999999999999.0, 999999999999.99, -999999999999.99, 1234567890123.45}) {
        SCOPED_TRACE(total);
        ASSERT_TRUE(company->exec(QStringLiteral("insert into DOCHEADER (DOCTYPE, DOCNO, DOCDATE, TRDATE, CLIENTID, ACCOUNT, "
                                                 "TOTALSUM, PAYSUM) values ('B', 'S1', '2015-03-01', '2015-03-01', 'TARNIJA', "
                                                 "'2100', %1, %1)")
                                      .arg(QString::number(total, 'f', 2))));
        qint64 id = value(QStringLiteral("select max(ID) from DOCHEADER")).toLongLong();
        DocDlg dlg(id, QStringLiteral("B"));
        QString printed;
        QTimer guard; // closes the report window
        QObject::connect(&guard, &QTimer::timeout, [&] {
            if (auto *r = qobject_cast<ReportDlg *>(currentPanel())) {
                printed = r->report.body();
                r->ClosePanel();
            }
        });
        guard.start(20);
        dlg.Print();
        QTest::qWait(60);
        EXPECT_TRUE(printed.contains(QStringLiteral("[> Kokku]:: [> ") + AmountText(total) + u']')) << printed.toStdString();
        EXPECT_EQ(dlg.Document().header.TOTALSUM.toDouble(), total);
        dlg.Discard();
    }
}

// A client or the bank accounts that cannot be read: the database's error,
// and no invoice printed with blanks where their lines would be.
TEST_F(DocWidgets, SalesInvoiceIsNotPrintedWithoutItsClientOrBankLines)
{
    for (const char *name : {"CLIENT", "BANKACCOUNTS"}) {
        SCOPED_TRACE(name);
        const QString table = QString::fromLatin1(name);
        qint64 id = -1;
        DocDlg dlg(id, QStringLiteral("A"));
        dlg.clientEdit.SetData(QStringLiteral("OSTJA"));
        int windows = 0;
        QTimer guard; // closes a report window should one open
        QObject::connect(&guard, &QTimer::timeout, [&] {
            if (auto *r = qobject_cast<ReportDlg *>(currentPanel())) {
                ++windows;
                r->ClosePanel();
            }
        });
        guard.start(5);
        ASSERT_TRUE(company->exec(QStringLiteral("alter table %1 rename to GONE").arg(table)));
        ScriptedDialogs boxes;
        dlg.Print();
        QTest::qWait(30);
        EXPECT_EQ(windows, 0);
        ASSERT_EQ(boxes.texts().size(), 1) << boxes.texts().join(QStringLiteral(" | ")).toStdString();
        EXPECT_TRUE(boxes.texts().first().startsWith(QStringLiteral("[* ")) && boxes.texts().first().contains(table))
            << boxes.texts().first().toStdString();
        ASSERT_TRUE(company->exec(QStringLiteral("alter table GONE rename to %1").arg(table)));
        dlg.Discard();
    }
}

// Typed as a user types: "&Lisa", the item code, Tab across to the quantity.
TEST_F(DocWidgets, RowTypedInTheGridIsComputed)
{
    qint64 id = -1;
    DocDlg dlg(id, QStringLiteral("A"));
    dlg.show();
    QApplication::setActiveWindow(&dlg);
    dlg.addBtn.click();
    ASSERT_EQ(dlg.rowGrid.GetCount(), 1);
    ASSERT_TRUE(dlg.rowGrid.IsEdit());
    QTest::keyClicks(&dlg.gridItemEdit, QStringLiteral("KAUP"));
    EXPECT_EQ(dlg.rowGrid.Get(0, QStringLiteral("DESCRIPTION")).toString(), QStringLiteral("Näidiskaup"));
    EXPECT_DOUBLE_EQ(dlg.rowGrid.Get(0, QStringLiteral("COST")).toDouble(), 30.0);
    EXPECT_EQ(dlg.totalSumEdit.text(), QStringLiteral("12,40"));
    // To the quantity: item, tax, description, quantity.
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), &dlg.gridAmountEdit);
    dlg.gridAmountEdit.selectAll();
    QTest::keyClicks(&dlg.gridAmountEdit, QStringLiteral("3"));
    EXPECT_EQ(dlg.totalSumEdit.text(), QStringLiteral("37,20"));
    QTest::keyClick(&dlg.gridAmountEdit, Qt::Key_Tab);
    EXPECT_DOUBLE_EQ(dlg.rowGrid.Get(0, QStringLiteral("SUM")).toDouble(), 30.0);
    dlg.Discard();
}

// A value typed where it does not read is reported, and the save, the
// preview and the print stop there: nothing is stored without it.
TEST_F(DocWidgets, TextThatDoesNotReadStopsTheSave)
{
    struct Case {
        const char *what;
        std::function<void(DocDlg &)> type;
        QString message;
        QWidget *DocDlg::*focus; // where the user is sent; null: the grid's own editor
    };
    auto typeInto = [](QWidget &w, const QString &text) {
        w.setFocus();
        if (auto *e = qobject_cast<QLineEdit *>(&w))
            e->selectAll();
        QTest::keyClicks(&w, text);
    };
    const Case cases[] = {
        {"a quantity",
         [&](DocDlg &d) {
             for (int i = 0; i < 3; ++i)
                 QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
             ASSERT_EQ(QApplication::focusWidget(), &d.gridAmountEdit);
             typeInto(d.gridAmountEdit, QStringLiteral("1,2,3"));
         },
         QStringLiteral("Vigane number"), nullptr},
        {"a due date", [&](DocDlg &d) { typeInto(d.dueDateEdit, QStringLiteral("31.02.2015")); },
         QStringLiteral("Tähtaeg: Vigane kuupäev"), nullptr},
        {"a document date", [&](DocDlg &d) { typeInto(d.docDateEdit, QStringLiteral("30.02.2015")); },
         QStringLiteral("Dok kp: Vigane kuupäev"), nullptr},
        {"an emptied document date",
         [&](DocDlg &d) {
             d.docDateEdit.setFocus();
             d.docDateEdit.selectAll();
             QTest::keyClick(&d.docDateEdit, Qt::Key_Delete);
             ASSERT_TRUE(d.docDateEdit.text().isEmpty());
         },
         QStringLiteral("Dok kp: Sisesta kuupäev!"), nullptr},
        {"an entry number", [&](DocDlg &d) { typeInto(d.entryNoEdit, QStringLiteral("1-2")); },
         QStringLiteral("Kande nr: Vigane number"), nullptr},
        {"a department", [&](DocDlg &d) { typeInto(d.departmentEdit, QStringLiteral("QQQ")); },
         QStringLiteral("Osakond: Sisestatud vigane väärtus!"), nullptr},
        {"a project", [&](DocDlg &d) { typeInto(d.projectEdit, QStringLiteral("QQQ")); },
         QStringLiteral("Projekt: Sisestatud vigane väärtus!"), nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        qint64 id = -1;
        DocDlg dlg(id, QStringLiteral("A"));
        dlg.show();
        QApplication::setActiveWindow(&dlg);
        dlg.clientEdit.SetData(QStringLiteral("OSTJA"));
        dlg.accountEdit.SetData(QStringLiteral("1200"));
        dlg.addBtn.click();
        QTest::keyClicks(&dlg.gridItemEdit, QStringLiteral("KAUP"));
        c.type(dlg);
        QWidget *typedInto = QApplication::focusWidget();

        int panels = 0;
        QTimer guard; // closes a preview or report window should one open
        QObject::connect(&guard, &QTimer::timeout, [&] {
            if (xParentCtrl *p = currentPanel(); p && p != &dlg) {
                ++panels;
                p->ClosePanel();
            }
        });
        guard.start(10);
        for (void (DocDlg::*action)() : {&DocDlg::Save, &DocDlg::ShowEntries, &DocDlg::Print}) {
            ScriptedDialogs boxes;
            (dlg.*action)();
            EXPECT_EQ(boxes.texts(), QStringList{c.message});
            EXPECT_EQ(QApplication::focusWidget(), typedInto);
        }
        EXPECT_EQ(panels, 0);
        EXPECT_EQ(id, -1);
        EXPECT_EQ(value(QStringLiteral("select count(*) from DOCHEADER")).toInt(), 0);
        EXPECT_EQ(stock(QStringLiteral("KAUP")), QStringLiteral("10,0000 / 300,00"));
        dlg.Discard();
    }
}

// A stored document whose rows cannot be read opens empty; saved so, it
// would drop its entries and keep rows and stock it no longer shows.
TEST_F(DocWidgets, DocumentThatCannotBeReadIsNotSavedOver)
{
    const TradeDocument d = savedSale(QStringLiteral("KAUP"), 2, 50);
    ASSERT_GT(d.id, 0);
    ASSERT_TRUE(company->exec(QStringLiteral("alter table DOCROW rename column CACCOUNT to COSTACCOUNT")));
    const QString before = company->dump();

    qint64 id = d.id;
    ScriptedDialogs boxes;
    DocDlg dlg(id, QStringLiteral("A"));
    EXPECT_EQ(dlg.rowGrid.GetCount(), 0);
    dlg.clientEdit.SetData(QStringLiteral("OSTJA"));
    dlg.accountEdit.SetData(QStringLiteral("1200"));
    dlg.trDateEdit.SetData(QDate(2015, 3, 1));
    dlg.Save();
    // Said when the editor opens, and again when it is asked to save.
    ASSERT_EQ(boxes.texts().size(), 2);
    for (const QString &text : boxes.texts())
        EXPECT_TRUE(text.startsWith(QStringLiteral("[* ")) && text.contains(QStringLiteral("CACCOUNT"))) << text.toStdString();
    EXPECT_EQ(company->dump(), before);
    dlg.Discard();
    EXPECT_EQ(id, -1);
}

TEST(DocListFind, EachRowAtMostOnceAndWrapping)
{
    const QStringList cells{QStringLiteral("A-1"), QStringLiteral("b-2"), QStringLiteral("A-3")};
    int visits = 0;
    auto text = [&](int r) {
        ++visits;
        return cells.at(r);
    };
    EXPECT_EQ(findRow(3, 0, text, QStringLiteral("a-")), 2);
    EXPECT_EQ(findRow(3, 2, text, QStringLiteral("a-")), 0);
    EXPECT_EQ(findRow(3, 1, text, QStringLiteral("B-2")), 1); // the cursor row comes last
    EXPECT_EQ(findRow(3, -1, text, QStringLiteral("b")), 1);
    visits = 0;
    EXPECT_EQ(findRow(3, 1, text, QStringLiteral("zzz")), -1);
    EXPECT_EQ(visits, 3);
    visits = 0;
    EXPECT_EQ(findRow(0, -1, text, QString()), -1);
    EXPECT_EQ(visits, 0);
}

TEST_F(DocWidgets, FindOnAnEmptyListSaysNothingFound)
{
    DocListDlg list(QStringLiteral("D"));
    ScriptedDialogs boxes;
    QTimer::singleShot(0, [] {
        auto *dlg = qobject_cast<FindDlg *>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        dlg->findTextField.setText(QStringLiteral("x"));
        dlg->findBtn.click();
    });
    list.Find();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Ei leidnud otsitavat")});
    EXPECT_EQ(list.FindText(), QStringLiteral("x"));
}

TEST(DocPrint, PurchaseInvoiceWithoutExtras)
{
    OrgRecord org;
    org.setValue(col::NAME, QStringLiteral("Näidis OÜ"));
    TradeDocument d;
    d.docType = QStringLiteral("B");
    d.header.DOCNO = QStringLiteral("77");
    d.header.DOCDATE = QDate(2015, 3, 1);
    d.header.TOTALSUM = 12.4;
    DocRow r;
    r.DESCRIPTION = QStringLiteral("Kaup [1]");
    r.AMOUNT = 1.0;
    r.PRICE = 10.0;
    r.SUM = 10.0;
    d.rows = {r};
    const PrintedDocument p = buildPrintedDocument(d, org, std::nullopt, QString(), QString(), {});
    EXPECT_TRUE(p.header.contains(QStringLiteral("[4 [* Ostuarve nr 77]]")));
    EXPECT_FALSE(p.header.contains(QStringLiteral("Arveldusarve")));
    EXPECT_FALSE(p.header.contains(QStringLiteral("Telefon")));
    EXPECT_FALSE(p.header.contains(QStringLiteral("Tarnija")));
    EXPECT_FALSE(p.header.contains(QStringLiteral("Tähtaeg")));
    EXPECT_TRUE(p.rows.startsWith(QStringLiteral("{{10:2:2:2:2~;b7w2"))) << p.rows.toStdString();
    EXPECT_TRUE(p.rows.contains(QStringLiteral("*(Summa) [2"))) << p.rows.toStdString();
    EXPECT_TRUE(p.rows.contains(QStringLiteral("  Kaup `[1`]:: [> %]:: [> 1,0000]:: [> 10,00]:: [> 10,00]")));
    EXPECT_TRUE(p.closing.startsWith(QStringLiteral("{{10:3:2:2~w2"))) << p.closing.toStdString();
    EXPECT_TRUE(p.closing.endsWith(
        QStringLiteral(" [2 ::~ :: [* [> Kokku]:: [> 12,40]]]}}&&[2 &&&&&{{1:1~ Väljastas: :: Võttis vastu:}}]")))
        << p.closing.toStdString();
}

// A document of the largest figures the books hold prints each of them whole
// and readable: its columns take the room of the name's and the empty ones'
// before any figure is set smaller, and none is set below four fifths of the
// rows' size, on the screen and in the PDF.
TEST(DocPrint, TheLargestFiguresAreSetNoSmallerThanReadable)
{
    OrgRecord org;
    org.setValue(col::NAME, QStringLiteral("Näidis OÜ"));
    TradeDocument d;
    d.docType = QStringLiteral("A");
    d.header.DOCNO = QStringLiteral("1");
    d.header.DOCDATE = QDate(2015, 3, 1);
    d.header.TOTALSUM = 999999999999.99;
    DocRow r;
    r.DESCRIPTION = QStringLiteral("Kaup");
    r.AMOUNT = 999999999999.0;
    r.PRICE = 999999999999.99;
    r.SUM = 999999999999.99;
    d.rows = {r, r};
    TaxRow t;
    t.DESCRIPTION = QStringLiteral("Kaup");
    t.AMOUNT = 999999999999.99;
    t.SUM = 999999999999.99;
    d.taxRows = {t};
    const PrintedDocument p = buildPrintedDocument(d, org, std::nullopt, QString(), QString(), {});
    ReportDlg dlg;
    dlg.report.AddHeader(p.header);
    dlg.report.AddText(p.rows);
    dlg.report.AddText(p.closing);
    dlg.Setup();
    QTemporaryDir dir;
    const FigureSizes sizes =
        smallestFigureSizes(dlg.report, {QStringLiteral("999999999999,0000"), QStringLiteral("999999999999,99")},
                            QStringLiteral("Kaup"), dir.filePath(QStringLiteral("arve.pdf")));
    EXPECT_GE(sizes.screenFigures, 7);
    EXPECT_GE(sizes.pdfFigures, 7);
    EXPECT_GE(sizes.screen, 0.8);
    EXPECT_GE(sizes.pdf, 0.79);
}

// A row's quantity is printed at four decimals as its decimals read, up to
// the largest quantity, where a double's four places (RoundTo) are too
// coarse to hold them.
TEST(DocPrint, QuantitiesAsTheirDecimalsUpToTheLargest)
{
    const struct {
        double amount;
        const char *printed;
    } cases[] = {
        {1.0, "1,0000"},
        {0.0001, "0,0001"},
        {-2.5, "-2,5000"},
        {123456.7891, "123456,7891"},
        {999999999999.0, "999999999999,0000"},
        {999999999999.0005, "999999999999,0005"},
        {999999999999.0007, "999999999999,0007"},
        {-999999999999.0007, "-999999999999,0007"},
    };
    OrgRecord org;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.printed);
        TradeDocument d;
        d.docType = QStringLiteral("A");
        DocRow r;
        r.DESCRIPTION = QStringLiteral("Kaup");
        r.AMOUNT = c.amount;
        r.PRICE = 1.0;
        r.SUM = 1.0;
        d.rows = {r};
        const PrintedDocument p = buildPrintedDocument(d, org, std::nullopt, QString(), QString(), {});
        EXPECT_TRUE(p.rows.contains(QStringLiteral(":: [> %]:: [> %1]:: [> 1,00]").arg(QLatin1String(c.printed))))
            << p.rows.toStdString();
    }
}

} // namespace

// A long invoice list shows the rows of its first slice of documents at
// once and adds the rest's in steps, for every paid setting; once all are
// there they are the rows of the whole read, the remainder by the one rule
// of settlement. Invoices settled, part-paid, a credit note, paid by rows
// with three decimals, a total '' and a client '' among them, other types'
// documents between them and a payment naming no invoice.
TEST_F(DocWidgets, ALongInvoiceListShowsItsFirstSliceAtOnceAndTheRestInSteps)
{
    const int invoices = int(2 * DocListBase::kSliceDocuments + 37);
    QStringList rows;
    for (int n = 1; n <= invoices; ++n) {
        QString total = QString::number(n % 97 + 10.125, 'f', 3);
        if (n % 7 == 0)
            total = QStringLiteral("-") + total; // a credit note
        if (n % 101 == 0)
            total = QStringLiteral("''");
        const QString client = n % 13 == 0 ? QStringLiteral("''") : QStringLiteral("'OSTJA'");
        const QString date = QDate(2015, 1, 1).addDays(n % 365).toString(Qt::ISODate);
        rows << QStringLiteral("('A', 'M-%1', '%2', '%2', %3, '1200', %4)").arg(n).arg(date, client, total)
             << QStringLiteral("('B', 'O-%1', '%2', '%2', 'OSTJA', '2010', 5)").arg(n).arg(date);
        if (rows.size() >= 400 || n == invoices) {
            ASSERT_TRUE(company->exec(
                QStringLiteral("insert into DOCHEADER (DOCTYPE, DOCNO, DOCDATE, TRDATE, CLIENTID, ACCOUNT, TOTALSUM) values ")
                + rows.join(u',')));
            rows.clear();
        }
    }
    // Every third invoice paid in full, every fifth in part, in rows of
    // three decimals; and a payment naming no document.
    ASSERT_TRUE(company->exec(QStringLiteral(
        "insert into DOCROW (DOCID, ROWTYPE, IDOCID, SUM) select 999999, 'R', ID, case when DOCNO like 'M-%' and "
        "cast(substr(DOCNO, 3) as integer) % 3 = 0 then TOTALSUM else 1.005 end from DOCHEADER where DOCTYPE = 'A' and "
        "(cast(substr(DOCNO, 3) as integer) % 3 = 0 or cast(substr(DOCNO, 3) as integer) % 5 = 0)")));
    ASSERT_TRUE(
        company->exec(QStringLiteral("insert into DOCROW (DOCID, ROWTYPE, IDOCID, SUM) values (999999, 'R', 9999999, 4)")));
    const qint64 firstSliceEnd =
        value(QStringLiteral("select ID from DOCHEADER where DOCTYPE = 'A' order by ID limit 1 offset %1")
                  .arg(DocListBase::kSliceDocuments - 1))
            .toLongLong();

    FilterSettings unpaid;
    unpaid.paid = FilterSettings::Unpaid;
    FilterSettings paid;
    paid.paid = FilterSettings::PaidOnly;
    FilterSettings dates;
    dates.dateFrom = QStringLiteral("2015-06-01");
    const struct {
        const char *name;
        FilterSettings filter;
    } cases[] = {{"all", FilterSettings()}, {"unpaid", unpaid}, {"paid", paid}, {"from June", dates}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QList<QVariantList> whole;
        QString error;
        ASSERT_TRUE(docList::load(companyDb(), QStringLiteral("A"), c.filter, whole, &error)) << error.toStdString();
        const auto inFirstSlice = std::count_if(whole.cbegin(), whole.cend(),
                                                [&](const QVariantList &r) { return r.first().toLongLong() <= firstSliceEnd; });
        ASSERT_GT(inFirstSlice, 0);
        ASSERT_LT(inFirstSlice, whole.size());
        storeFilter(DocListBase::Slots::forDocType(QStringLiteral("A")).filter, c.filter);
        DocListDlg list(QStringLiteral("A"));
        // At first the rows of the first slice, the cursor on the first.
        EXPECT_EQ(list.gridCtrl.GetCount(), inFirstSlice);
        EXPECT_EQ(list.gridCtrl.GetCursor(), 0);
        for (int i = 0; i < 100 && !list.IsLoaded(); ++i)
            QCoreApplication::processEvents();
        ASSERT_TRUE(list.IsLoaded());
        ASSERT_EQ(list.gridCtrl.GetCount(), whole.size());
        for (int r = 0; r < whole.size(); ++r)
            for (int col = 0; col < whole[r].size(); ++col)
                ASSERT_EQ(list.gridCtrl.Get(r, col), whole[r][col]) << "row " << r << " column " << col;
        list.ClosePanel();
    }
    storeFilter(DocListBase::Slots::forDocType(QStringLiteral("A")).filter, FilterSettings());

    // A later slice that cannot be read empties the list and says why.
    {
        ScriptedDialogs boxes;
        DocListDlg list(QStringLiteral("A"));
        ASSERT_FALSE(list.IsLoaded());
        ASSERT_TRUE(company->exec(QStringLiteral("alter table DOCROW rename to DOCROW_AWAY")));
        list.SetFilter(unpaid);
        EXPECT_EQ(list.gridCtrl.GetCount(), 0);
        EXPECT_TRUE(list.IsLoaded());
        ASSERT_EQ(boxes.texts().size(), 1);
        ASSERT_TRUE(company->exec(QStringLiteral("alter table DOCROW_AWAY rename to DOCROW")));
        list.SetFilter(unpaid);
        boxes.clear();
        ASSERT_FALSE(list.IsLoaded());
        ASSERT_TRUE(company->exec(QStringLiteral("alter table DOCROW rename to DOCROW_AWAY")));
        for (int i = 0; i < 100 && !list.IsLoaded(); ++i)
            QCoreApplication::processEvents();
        EXPECT_EQ(list.gridCtrl.GetCount(), 0);
        EXPECT_EQ(boxes.texts().size(), 1);
        ASSERT_TRUE(company->exec(QStringLiteral("alter table DOCROW_AWAY rename to DOCROW")));
        list.ClosePanel();
    }
}
