// A company file with one damaged page, as a failing disk leaves it: every
// store that loads a document or a list, and every report panel, reads the
// rows whole or not at all. Each case fills a table with enough rows to span
// many pages, damages one page of them, and opens what reads them: the
// database's error is shown, no part of the document, list or report is, and
// nothing in the file changes (a save is refused).

#include "../shell/companyfixture.h"
#include "data/globals.h"
#include "data/schema.h"
#include "documents/dialogs/docdlg.h"
#include "documents/dialogs/doclistdlg.h"
#include "documents/docstore.h"
#include "documents/dialogs/taxlookup.h"
#include "documents/tradedocument.h"
#include "exports/dialogs/taxreport.h"
#include "fixedassets/dialogs/assetdlg.h"
#include "fixedassets/dialogs/deprecdocdlg.h"
#include "fixedassets/dialogs/depreclistdlg.h"
#include "journal/dialogs/accountinitdocdlg.h"
#include "journal/dialogs/entryeditdlg.h"
#include "journal/dialogs/journallists.h"
#include "ledgers/dialogs/clientledgerpanel.h"
#include "ledgers/dialogs/fixassetspanel.h"
#include "ledgers/dialogs/itemstatuspanel.h"
#include "ledgers/dialogs/itemturnoverpanel.h"
#include "ledgers/dialogs/ledgerpanels.h"
#include "masterdata/dialogs/accountdlg.h"
#include "masterdata/dialogs/balancedlg.h"
#include "masterdata/dialogs/bankdlg.h"
#include "masterdata/dialogs/clientdlg.h"
#include "masterdata/dialogs/codelistdlg.h"
#include "masterdata/dialogs/itemdlg.h"
#include "masterdata/dialogs/taxdlg.h"
#include "payments/dialogs/paydocdlg.h"
#include "payments/dialogs/paydoclistdlg.h"
#include "payments/dialogs/paymentlistdlg.h"
#include "reports/dialogs/reportpanel.h"
#include "reports/dialogs/statementpanels.h"
#include "shell/companydata.h"
#include "stock/dialogs/iteminitdocdlg.h"
#include "stock/dialogs/iteminitlistdlg.h"
#include "ui/messages.h"
#include "ui/panel.h"
#include "ui/period.h"
#include "ui/progresstest.h"
#include "ui/reportdlg.h"
#include "ui/reportprogress_fortests.h"
#include "core/periodpresets_fortests.h"

#include <QDate>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

namespace {

// Each fill writes this many rows, and the totals written out by hand in the headers below rest on
// it: the receipt's 3000 is 3,000 rows of 1, the depreciation document's 3000 is the same, and the
// tax invoice's 3720 contains 3,000 rows of 0.24. Change those totals along with it.
constexpr int kRows = 3000;

// The small-company template opened as the company, the boxes scripted, the
// report progress never cancelling.
class DamagedFile : public TemplateCompanyTest {
public:
    // The base set-up comes first, since it opens the company that the rest works on. The clock is
    // held at the last day of 2024, the year in which the fills date their documents and entries.
    void SetUp() override
    {
        TemplateCompanyTest::SetUp();
        ParamsLocal().clear();
        reportprogress::setTestHook([](int, int) { return false; });
        PeriodPresets::setClock([] { return QDate(2024, 12, 31); });
        // Notes, at the moment each box shows, how many progress windows are open. The count has
        // to be taken here, because by the time a test looks the windows are gone either way.
        dialogs.watch([this](const ShownDialog &) { progressUnderBox << int(progressWindowsShown().size()); });
    }
    // Undoes the set-up in reverse order, the base last. An empty function takes the clock and the
    // progress hook off again, so neither they nor the local settings carry over into the next
    // test.
    void TearDown() override
    {
        PeriodPresets::setClock({});
        reportprogress::setTestHook({});
        ParamsLocal().clear();
        TemplateCompanyTest::TearDown();
    }

    // Runs insert once for each i from 1 to kRows (the statement reads the
    // numbers from a table n(i)).
    void rows(const QString &insert) const
    {
        // The insert is joined on after the "with" clause, so it must be a whole "insert ...
        // select ... from n". The recursion starts at 1 and adds i + 1 while i is below 3000, so n
        // holds exactly 1 to 3000. Only the row count goes through arg() here; a caller's own
        // placeholders must be filled before the call. A failed assertion leaves this method only,
        // so the caller goes on until the test looks for a fatal failure.
        ASSERT_TRUE(company->exec(
            QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) ").arg(kRows) + insert));
    }
    // Inserts one header row into table; its ID.
    qint64 header(const char *table, const char *insert) const
    {
        // An expectation and not an assertion, because an assertion can't return from a method
        // that has a value to give. The new row is taken to be the one with the highest ID, so
        // this holds only for tables whose IDs grow.
        EXPECT_TRUE(company->exec(QString::fromUtf8(insert)));
        return company->scalar(QStringLiteral("select max(ID) from %1").arg(QString::fromLatin1(table))).toLongLong();
    }

    ScriptedDialogs dialogs;
    QList<int> progressUnderBox; // the progress windows open as each box showed
    qint64 docId = -1;           // the document a case opens
};

// How many report windows a run showed; each is closed at once.
struct ReportWatch {
    // Looks every millisecond at the panel now current, from within the event loop that the
    // panel's own run keeps going. The timer belongs to owner but calls back into this object, so
    // the watch must stay where it was made and no event loop may run on that owner after the
    // watch has gone.
    explicit ReportWatch(QObject *owner)
    {
        auto *timer = new QTimer(owner);
        timer->setInterval(1);
        QObject::connect(timer, &QTimer::timeout, timer, [this] {
            // Closing the window lets the run under it come to its end, so a report shown against
            // expectation fails the test and doesn't hang it. A window still current at the next
            // tick would be counted again, which does no harm where the count is compared with
            // zero.
            if (auto *dlg = qobject_cast<ReportDlg *>(currentPanel())) {
                ++windows;
                dlg->ClosePanel();
            }
        });
        timer->start();
    }
    int windows = 0;
};

// One thing that reads rows. The test calls fill, damages a page of the table named, then calls
// open, so fill has to make that same table long, and has to set docId when open needs a document.
// The name becomes part of the test's name and must be unique, of letters, digits and underscores.
struct Case {
    const char *name;
    const char *damaged; // the table whose page is overwritten
    std::function<void(DamagedFile &)> fill;
    // Opens what reads the rows; asserts that none of them is shown.
    std::function<void(DamagedFile &)> open;
};

// The rows of a document's kind, with its header.
void tradeDocument(DamagedFile &f)
{
    // The case of the report: a sales invoice of 3,000 rows, saved as the editor saves it.
    DocumentStore store(companyDb());
    // Built through the store and the document calculations and not by SQL. One row is worked out
    // and copied 3,000 times, then the whole document is calculated again with the taxes before it
    // is saved.
    TradeDocument d = store.create(QStringLiteral("A"), QDate(2024, 6, 15));
    d.header.CLIENTID = QStringLiteral("OSTJA");
    d.header.ACCOUNT = QStringLiteral("1200");
    d.header.DOCNO = QStringLiteral("A-1");
    // The item has to be in the template company; without it there is nothing to apply to the row,
    // and the fill stops here with a fatal failure that the test picks up.
    const std::optional<ItemRecord> item = store.item(QStringLiteral("TEENUS"));
    ASSERT_TRUE(item);
    DocRow r;
    r.ITEMID = QStringLiteral("TEENUS");
    // The item is applied first and the amount and price are set after it, so 1 and 10 stand
    // whatever the item brought along; only then are the price change and the row's sums worked
    // out from them.
    docCalc::applyItem(r, d.docType, *item);
    r.AMOUNT = 1.0;
    r.PRICE = 10.0;
    docCalc::priceChanged(r, d.docType);
    docCalc::recalcRow(r);
    d.rows.assign(kRows, r);
    docCalc::recalcAll(d, lookupTaxes());
    QString error;
    ASSERT_TRUE(store.save(d, &error)) << error.toStdString();
    f.docId = d.id;
}
void paymentDocument(DamagedFile &f)
{
    // The header goes in first because the rows need its ID. Its total of 3000 agrees with the
    // 3,000 rows of 1 that follow.
    f.docId = f.header("DOCHEADER",
                       "insert into DOCHEADER (DOCTYPE, DOCNO, DOCDATE, TRDATE, CLIENTID, ACCOUNT, TOTALSUM) "
                       "values ('F', 'L-1', '2024-06-15', '2024-06-15', 'OSTJA', '1010', 3000)");
    f.rows(QStringLiteral("insert into DOCROW (DOCID, ROWTYPE, DESCRIPTION, SUM, ACCOUNT) select %1, 'R', 'Laekumine ' || i, 1, "
                          "'1200' from n")
               .arg(f.docId));
}
void journalVoucher(DamagedFile &f)
{
    f.docId = f.header("DOCHEADER",
                       "insert into DOCHEADER (DOCTYPE, DOCNO, DOCDATE, TRDATE) values ('I', 'M-1', '2024-06-15', '2024-06-15')");
    // Even numbers debit account 1000 by 1 and odd ones credit account 4000 by 1: row 1 is a
    // credit, row 2 a debit. That makes 1,500 on each side, so the voucher balances. A case
    // without an else gives null, which leaves the other side of each entry empty. The number,
    // type and date repeat the header's, and several report cases use this fill as well.
    f.rows(QStringLiteral("insert into ENTRIES (DOCID, DOCTYPE, DOCNO, TRDATE, ACCOUNT, DSUM, CSUM) select %1, 'I', 'M-1', "
                          "'2024-06-15', case i % 2 when 0 then '1000' else '4000' end, case i % 2 when 0 then 1 end, "
                          "case i % 2 when 1 then 1 end from n")
               .arg(f.docId));
}
void openingBalances(DamagedFile &f)
{
    f.docId = f.header("ACCOUNTINITLIST", "insert into ACCOUNTINITLIST (DOCDATE) values ('2024-01-01')");
    f.rows(QStringLiteral("insert into ACCOUNTINITDATA (DOCID, ACCOUNT, DSUM) select %1, '1000', 1 from n").arg(f.docId));
}
void stockOpening(DamagedFile &f)
{
    f.docId = f.header("ITEMINITLIST", "insert into ITEMINITLIST (DOCDATE) values ('2024-01-01')");
    f.rows(QStringLiteral("insert into ITEMINITDATA (DOCID, ITEMID, AMOUNT, SUM) select %1, 'KAUP', 1, 1 from n").arg(f.docId));
}
void depreciationDocument(DamagedFile &f)
{
    f.docId = f.header("DOCHEADER",
                       "insert into DOCHEADER (DOCTYPE, DOCNO, DOCDATE, TRDATE, TOTALSUM) values ('L', 'K-1', '2024-06-30', "
                       "'2024-06-30', 3000)");
    // The rows name assets PV1 to PV3000, but this fill adds nothing to FIXASSETS: the page to be
    // damaged is one of DOCROW.
    f.rows(QStringLiteral("insert into DOCROW (DOCID, ROWTYPE, ITEMID, SUM, CACCOUNT, SACCOUNT) select %1, 'D', 'PV' || i, 1, "
                          "'4000', '1000' from n")
               .arg(f.docId));
}
void headers(DamagedFile &f, const char *type, const char *account)
{
    // Here the headers themselves are the many rows, N1 to N3000, and none gets rows of its own.
    // docId stays at -1, since lists open no single document. The depreciation list passes an
    // empty account.
    f.rows(QStringLiteral("insert into DOCHEADER (DOCTYPE, DOCNO, DOCDATE, TRDATE, DUEDATE, CLIENTID, ACCOUNT, TOTALSUM, PAYSUM) "
                          "select '%1', 'N' || i, '2024-06-15', '2024-06-15', '2024-07-15', 'OSTJA', '%2', 10, 10 from n")
               .arg(QString::fromLatin1(type), QString::fromLatin1(account)));
}
void stockRows(DamagedFile &f)
{
    // One purchase document with 3,000 rows of the same item, each an amount of 1 at 2, dated in
    // June so that it falls within the year the stock panels are given.
    f.docId = f.header("DOCHEADER",
                       "insert into DOCHEADER (DOCTYPE, DOCNO, DOCDATE, TRDATE, CLIENTID, ACCOUNT) "
                       "values ('B', 'O-1', '2024-06-15', '2024-06-15', 'TARNIJA', '2100')");
    f.rows(
        QStringLiteral("insert into DOCROW (DOCID, ROWTYPE, ITEMID, AMOUNT, PRICE, SUM, COST) select %1, 'R', 'KAUP', 1, 2, 2, 2 "
                       "from n")
            .arg(f.docId));
}
void taxRows(DamagedFile &f)
{
    // The rows are tax rows only: 3,000 of 0.24 make 720, and the header's 3720 leaves 3000 for
    // the net sum.
    f.docId = f.header("DOCHEADER",
                       "insert into DOCHEADER (DOCTYPE, DOCNO, DOCDATE, TRDATE, CLIENTID, ACCOUNT, TOTALSUM) "
                       "values ('A', 'A-1', '2024-06-15', '2024-06-15', 'OSTJA', '1200', 3720)");
    f.rows(QStringLiteral("insert into DOCROW (DOCID, ROWTYPE, TAXID, DESCRIPTION, AMOUNT, PRICE, SUM, ACCOUNT) select %1, 'S', "
                          "'24', 'Käibemaks ' || i, 1, 24, 0.24, '2400' from n")
               .arg(f.docId));
}

// An editor opened on the damaged document: no row shown, a save refused.
template <class Dlg, class Save>
std::function<void(DamagedFile &)> editor(std::function<std::unique_ptr<Dlg>(qint64 &)> make, Save save)
{
    // Both callables are captured by value, because the case list is built long before a case
    // runs. The ID is copied into a local, declared before the dialog so that it outlives it: the
    // dialog's maker takes it by reference, and docId itself stays as the fill left it. That the
    // save wrote nothing is seen later, when the test compares the dumps.
    return [make, save](DamagedFile &f) {
        qint64 id = f.docId;
        const std::unique_ptr<Dlg> dlg = make(id);
        EXPECT_EQ(dlg->rowGrid.GetCount(), 0);
        save(*dlg);
    };
}

// A list opened on the damaged rows: none of them shown.
template <class Dlg>
std::function<void(DamagedFile &)> list(std::function<std::unique_ptr<Dlg>()> make)
{
    // Callers name the dialog type themselves, since it can't be deduced from a lambda passed
    // where a std::function is wanted.
    return [make](DamagedFile &) {
        const std::unique_ptr<Dlg> dlg = make();
        EXPECT_EQ(dlg->gridCtrl.GetCount(), 0);
    };
}

// A report panel run on the damaged rows: no report window.
template <class Panel>
std::function<void(DamagedFile &)> report(std::function<std::unique_ptr<Panel>()> make, std::function<void(Panel &)> inputs = {})
{
    // The inputs are optional; a panel without them runs with the values it opens with. The watch
    // is made before the run because Run doesn't return until the panel ends, and a report window
    // that did come up has to be closed from inside it.
    return [make, inputs](DamagedFile &) {
        const std::unique_ptr<Panel> p = make();
        if (inputs)
            inputs(*p);
        ReportWatch watch(p.get());
        p->frame().Run();
        EXPECT_EQ(watch.windows, 0);
    };
}

// A report panel whose rows come in parts (one long document is read in runs
// of its rows): the window may show its first pages before the part with the
// damaged rows comes, and that part closes it with the error.
template <class Panel>
std::function<void(DamagedFile &)> reportInParts(std::function<std::unique_ptr<Panel>()> make,
                                                 std::function<void(Panel &)> inputs = {})
{
    // No ReportWatch here: it would close the first pages as soon as they showed, and the part
    // with the damaged rows might never be reached. The run is left to end by itself, with a time
    // limit behind it.
    return [make, inputs](DamagedFile &) {
        const std::unique_ptr<Panel> p = make();
        if (inputs)
            inputs(*p);
        bool stillOpen = false;
        QTimer giveUp;
        giveUp.setSingleShot(true);
        QObject::connect(&giveUp, &QTimer::timeout, [&stillOpen] {
            // After a minute a report still on show means that no error closed it. It is marked
            // and closed, so that Run returns and the expectation below can fail with its message.
            if (auto *dlg = qobject_cast<ReportDlg *>(currentPanel())) {
                stillOpen = true;
                dlg->ClosePanel();
            }
        });
        giveUp.start(60000);
        p->frame().Run();
        EXPECT_FALSE(stillOpen) << "the damaged rows were never read";
    };
}

// Fits any panel that has both date fields. The whole of 2024 takes in the June documents of the
// fills, so the damaged rows lie within the period asked for.
template <class Panel>
void dates(Panel &p)
{
    p.dateFromEdit.SetData(QDate(2024, 1, 1));
    p.dateToEdit.SetData(QDate(2024, 12, 31));
}

// In each entry the damaged table is the one its fill makes long. Several readers may share a
// fill, and one fill may serve both an editor and the reports over the same rows.
std::vector<Case> cases()
{
    using F = DamagedFile;
    // Turns one insert into a fill, for tables that need no header. Only the pointer to the text
    // is kept, so the insert must be a string literal or something else that lives until the case
    // runs.
    const auto fillRows = [](const char *insert) { return [insert](F &f) { f.rows(QString::fromUtf8(insert)); }; };
    return {
        // The stores of documents, through their editors.
        {"TradeDocumentOf3000Rows", "DOCROW", tradeDocument,
         editor<DocDlg>([](qint64 &id) { return std::make_unique<DocDlg>(id, QStringLiteral("A")); },
                        [](DocDlg &d) { d.Save(); })},
        {"PaymentDocument", "DOCROW", paymentDocument,
         editor<PayDocDlg>([](qint64 &id) { return std::make_unique<PayDocDlg>(id, QStringLiteral("F")); },
                           [](PayDocDlg &d) { d.Save(); })},
        {"JournalVoucher", "ENTRIES", journalVoucher,
         editor<EntryEditDlg>([](qint64 &id) { return std::make_unique<EntryEditDlg>(id, QStringLiteral("I")); },
                              [](EntryEditDlg &d) { d.Save(); })},
        {"OpeningBalances", "ACCOUNTINITDATA", openingBalances,
         editor<AccountInitDocDlg>([](qint64 &id) { return std::make_unique<AccountInitDocDlg>(id); },
                                   [](AccountInitDocDlg &d) { d.SaveInitDoc(); })},
        {"StockOpeningBalances", "ITEMINITDATA", stockOpening,
         editor<ItemInitDocDlg>([](qint64 &id) { return std::make_unique<ItemInitDocDlg>(id); },
                                [](ItemInitDocDlg &d) { d.Save(); })},
        {"DepreciationDocument", "DOCROW", depreciationDocument,
         editor<DepreciationDocDlg>([](qint64 &id) { return std::make_unique<DepreciationDocDlg>(id); },
                                    [](DepreciationDocDlg &d) { d.Save(); })},

        // The lists of documents.
        {"SalesInvoiceList", "DOCHEADER", [](F &f) { headers(f, "A", "1200"); },
         list<DocListDlg>([] { return std::make_unique<DocListDlg>(QStringLiteral("A")); })},
        {"ReceiptList", "DOCHEADER", [](F &f) { headers(f, "F", "1010"); },
         list<PayDocListDlg>([] { return std::make_unique<PayDocListDlg>(QStringLiteral("F")); })},
        {"JournalVoucherList", "DOCHEADER", [](F &f) { headers(f, "I", "1000"); },
         list<EntryListDlg>([] { return std::make_unique<EntryListDlg>(QStringLiteral("I")); })},
        {"OpeningBalanceList", "ACCOUNTINITLIST",
         fillRows("insert into ACCOUNTINITLIST (DOCDATE) select date('2000-01-01', '+' || i || ' days') from n"),
         list<AccountInitListDlg>([] { return std::make_unique<AccountInitListDlg>(); })},
        {"StockOpeningList", "ITEMINITLIST",
         fillRows("insert into ITEMINITLIST (DOCDATE) select date('2000-01-01', '+' || i || ' days') from n"),
         list<ItemInitListDlg>([] { return std::make_unique<ItemInitListDlg>(); })},
        {"DepreciationList", "DOCHEADER", [](F &f) { headers(f, "L", ""); },
         list<DepreciationListDlg>([] { return std::make_unique<DepreciationListDlg>(); })},
        // The open invoices a receipt may pay.
        {"OpenInvoicesOfAReceipt", "DOCHEADER", [](F &f) { headers(f, "A", "1200"); }, list<PaymentListDlg>([] {
             return std::make_unique<PaymentListDlg>(QStringLiteral("OSTJA"), QStringLiteral("F"), QString(), false);
         })},

        // The master-data lists.
        {"Clients", "CLIENT", fillRows("insert into CLIENT (CLIENTID, NAME) select 'K' || i, 'Klient ' || i from n"),
         list<ClientDlg>([] { return std::make_unique<ClientDlg>(); })},
        {"Items", "ITEMS",
         fillRows("insert into ITEMS (ITEMID, NAME, ITEMTYPE, ACCOUNT) select 'T' || i, 'Teenus ' || i, 'S', '3000' from n"),
         list<ItemDlg>([] { return std::make_unique<ItemDlg>(); })},
        {"Taxes", "TAX", fillRows("insert into TAX (TAXID, NAME, RATE) select 'M' || i, 'Maks ' || i, 1 from n"),
         list<TaxDlg>([] { return std::make_unique<TaxDlg>(); })},
        {"BankAccounts", "BANKACCOUNTS",
         fillRows("insert into BANKACCOUNTS (NAME, ACCOUNTNO, BANK, ACCOUNT) select 'Pank ' || i, 'EE00' || i, 'Pank', '9' || i "
                  "from n"),
         list<BankDlg>([] { return std::make_unique<BankDlg>(); })},
        {"ChartOfAccounts", "ACCOUNTS",
         fillRows("insert into ACCOUNTS (ACCOUNT, NAME, DC, ROWTYPE, BALANCEROW) select '9' || i, 'Konto ' || i, 'D', 'A', '111' "
                  "from n"),
         list<AccountDlg>([] { return std::make_unique<AccountDlg>(); })},
        {"BalanceSheetScheme", "ACCTYPE",
         fillRows("insert into ACCTYPE (ROWNO, NAME, REPORT, ROWTYPE, SIGN) select '9' || i, 'Rida ' || i, 'B', 'A', '+' from n"),
         list<BalanceDlg>([] { return std::make_unique<BalanceDlg>(QStringLiteral("B")); })},
        {"Departments", "DEPARTMENT",
         fillRows("insert into DEPARTMENT (DEPARTMENTID, NAME) select 'O' || i, 'Osakond ' || i from n"),
         list<DepartmentDlg>([] { return std::make_unique<DepartmentDlg>(); })},
        {"Projects", "PROJECT", fillRows("insert into PROJECT (PROJECTID, NAME) select 'P' || i, 'Projekt ' || i from n"),
         list<ProjectDlg>([] { return std::make_unique<ProjectDlg>(); })},
        {"FixedAssets", "FIXASSETS",
         fillRows("insert into FIXASSETS (ITEMID, NAME, ITEMTYPE, PDATE, PRICE, RATE) select 'PV' || i, 'Vara ' || i, 'ARVUTI', "
                  "'2024-01-01', 1000, 20 from n"),
         list<FixAssetsDlg>([] { return std::make_unique<FixAssetsDlg>(); })},
        {"FixedAssetTypes", "FIXASSETSTYPE",
         fillRows("insert into FIXASSETSTYPE (ITEMTYPE, NAME, RATE) select 'L' || i, 'Liik ' || i, 20 from n"),
         list<FixAssetsTypeDlg>([] { return std::make_unique<FixAssetsTypeDlg>(); })},

        // The report panels.
        {"GeneralLedger", "ENTRIES", journalVoucher, report<LedgerReport>([] { return std::make_unique<LedgerReport>(); })},
        {"DayBook", "ENTRIES", journalVoucher, reportInParts<DayBookReport>([] { return std::make_unique<DayBookReport>(); })},
        {"CashBook", "DOCHEADER", [](F &f) { headers(f, "H", "1000"); },
         reportInParts<CashBookReport>([] { return std::make_unique<CashBookReport>(); },
                                       [](CashBookReport &p) { p.accountEdit.SetData(QStringLiteral("1000")); })},
        {"SalesLedger", "DOCHEADER", [](F &f) { headers(f, "A", "1200"); },
         report<ClientLedgerReport>([] { return std::make_unique<ClientLedgerReport>(QStringLiteral("A")); })},
        {"PurchaseLedger", "DOCHEADER", [](F &f) { headers(f, "B", "2100"); },
         report<ClientLedgerReport>([] { return std::make_unique<ClientLedgerReport>(QStringLiteral("B")); })},
        {"FixedAssetRegister", "FIXASSETS",
         fillRows("insert into FIXASSETS (ITEMID, NAME, ITEMTYPE, PDATE, PRICE, RATE) select 'PV' || i, 'Vara ' || i, 'ARVUTI', "
                  "'2024-01-01', 1000, 20 from n"),
         report<FixAssetsReport>([] { return std::make_unique<FixAssetsReport>(); },
                                 [](FixAssetsReport &p) { p.dateToEdit.SetData(QDate(2024, 12, 31)); })},
        {"StockStatus", "DOCROW", stockRows,
         report<ItemStatusReport>([] { return std::make_unique<ItemStatusReport>(); },
                                  [](ItemStatusReport &p) { p.dateToEdit.SetData(QDate(2024, 12, 31)); })},
        {"StockTurnover", "DOCROW", stockRows,
         report<ItemTurnoverReport>([] { return std::make_unique<ItemTurnoverReport>(); }, dates<ItemTurnoverReport>)},
        {"BalanceSheet", "ENTRIES", journalVoucher,
         report<BalanceReport>([] { return std::make_unique<BalanceReport>(); }, dates<BalanceReport>)},
        {"IncomeStatement", "ENTRIES", journalVoucher,
         report<ProfitReport>([] { return std::make_unique<ProfitReport>(); }, dates<ProfitReport>)},
        {"CashFlowStatement", "ENTRIES", journalVoucher,
         report<CashFlowReport>([] { return std::make_unique<CashFlowReport>(); }, dates<CashFlowReport>)},
        {"TrialBalance", "ENTRIES", journalVoucher,
         report<TBalanceReport>([] { return std::make_unique<TBalanceReport>(); }, dates<TBalanceReport>)},
        {"TaxReport", "DOCROW", taxRows,
         report<TaxReport>([] { return std::make_unique<TaxReport>(); },
                           [](TaxReport &p) {
                               dates(p);
                               // The one panel holds several reports, and the row under the cursor
                               // says which of them the run makes.
                               p.gridCtrl.SetCursor(TaxReport::Taxes);
                           })},
        {"KmdInfAnnex", "DOCROW", taxRows,
         report<TaxReport>([] { return std::make_unique<TaxReport>(); },
                           [](TaxReport &p) {
                               // The annex is asked for June alone, the month of the tax invoice
                               // dated 15 June, where the tax report above takes the whole year.
                               p.dateFromEdit.SetData(QDate(2024, 6, 1));
                               p.dateToEdit.SetData(QDate(2024, 6, 30));
                               p.gridCtrl.SetCursor(TaxReport::KmdInf);
                           })},
    };
}

// GoogleTest finds this by argument lookup and prints the case's name with a failure; without it
// the parameter would be printed as raw bytes.
void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }

// Kept apart from DamagedFile so that a test without a parameter can use the same set-up, as the
// last one does.
class DamagedFileCase : public DamagedFile, public ::testing::WithParamInterface<Case> {};

} // namespace

TEST_P(DamagedFileCase, ShowsTheErrorAndNoPartAndWritesNothing)
{
    const Case &c = GetParam();
    c.fill(*this);
    // A failed assertion inside a fill returns from the fill only; without this check the test
    // would go on with a table that is missing its rows.
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(company->damageTablePage(QString::fromLatin1(c.damaged)));
    // Taken after the damage and before anything is opened, so the unreadable rows are part of
    // what is compared. The marker must be there: if the damaged page held nothing the dump reads,
    // the case would prove nothing.
    const QString before = company->dump();
    ASSERT_TRUE(before.contains(QStringLiteral("(rows unreadable: "))) << "the damage reads as no damage";
    // An annex, were one written, would go here.
    QTemporaryDir dir;
    dialogs.file(dir.filePath(QStringLiteral("kmdinf.csv")));
    // Forgets the boxes shown so far, so that the texts looked at below come from opening alone.
    dialogs.clear();
    // The report panels run under their own progress windows, shown at once:
    // none is open as a box shows.
    reportprogress::setTestHook({});
    // Held in a named variable so that it lasts to the end of the test; a temporary would be gone
    // before the panel runs.
    const ProgressShownAtOnce atOnce;
    progressUnderBox.clear();

    c.open(*this);

    const QStringList texts = dialogs.texts();
    // One matching box is enough, whatever else was shown. The text must have the bracketed form
    // as well as the words: "[* andmebaas on rikutud]" counts, the same words without the brackets
    // don't.
    const bool said = std::any_of(texts.begin(), texts.end(), [](const QString &t) {
        return t.startsWith(QStringLiteral("[* ")) && t.endsWith(u']') && t.contains(QStringLiteral("andmebaas on rikutud"));
    });
    EXPECT_TRUE(said) << texts.join(QStringLiteral(" | ")).toStdString();
    // Each box must have been noted with 0 windows. With 0, 1, 0 the count of zeros is 2 against a
    // size of 3, and the message tells of 1 box.
    EXPECT_EQ(progressUnderBox.count(0), progressUnderBox.size())
        << "boxes under a progress window: " << progressUnderBox.size() - progressUnderBox.count(0);
    // For the editors this is also the proof that the save was refused, since the open step only
    // calls it.
    EXPECT_EQ(company->dump(), before);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("kmdinf.csv"))));
}

INSTANTIATE_TEST_SUITE_P(EveryStoreAndPanel, DamagedFileCase, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case> &p) { return std::string(p.param.name); });

// A report run on the damaged file, its progress window shown ("Katkesta"):
// the window closes before the database's error shows, so nothing covers
// the box or keeps the focus from it.
TEST_F(DamagedFile, AReportsErrorShowsWithNoProgressWindowOverIt)
{
    journalVoucher(*this);
    ASSERT_TRUE(company->damageTablePage(QStringLiteral("ENTRIES")));
    reportprogress::setTestHook({});
    const ProgressShownAtOnce atOnce;
    BalanceReport p;
    dates(p);
    p.setGeometry(60, 40, 760, 520);
    p.show();
    // Has to exist before the run, as it gathers the titles of progress windows while they show.
    ProgressWatch watch;
    dialogs.clear();
    progressUnderBox.clear();
    ReportWatch reports(&p);
    p.frame().Run();
    EXPECT_EQ(reports.windows, 0);
    // An assertion, because the text of the last box is read next and there must be one. Exactly
    // one also means that the error isn't repeated.
    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_TRUE(dialogs.lastText().contains(QStringLiteral("andmebaas on rikutud"))) << dialogs.lastText().toStdString();
    // The run ends with the box: the window seen showed before it.
    EXPECT_FALSE(watch.titles.isEmpty()) << "no progress window showed";
    // One box, with no progress window open as it showed. A 1 here would mean that the box came up
    // while the window was still there. Together with the titles seen above, this shows that the
    // window was up and had closed before the error.
    EXPECT_EQ(progressUnderBox, QList<int>{0});
}
