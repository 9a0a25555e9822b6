#include "reportpaneltest.h"

#include "data/values.h"
#include "ledgers/dialogs/clientledgerpanel.h"
#include "ledgers/dialogs/ledgerpanels.h"
#include "ui/report.h"
#include "ui/reportdlg.h"
#include "ui/reporttesthelpers.h"

#include <QTest>
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

// The pages of long ledgers: laid out in steps of the event loop as the
// report window lays them out, they are the pages laid out at once; page 1
// shows before the last page is found.

namespace {

std::string lines(const QStringList &items) { return items.join(u'\n').toStdString(); }

class LedgerPagesTest : public ReportPanelTest {
protected:
    // Documents of four entry rows each over 2015 on six accounts of the
    // template, written in batches.
    void manyEntries(int documents)
    {
        const char *accounts[] = {"1000", "1010", "1200", "2100", "4000", "5000"};
        QStringList rows;
        for (int doc = 1; doc <= documents; ++doc) {
            const QString date = QDate(2015, 1, 1).addDays(doc * 364 / documents).toString(Qt::ISODate);
            for (int i = 0; i < 4; ++i)
                rows << QStringLiteral("(%1, %1, 'I', 'D-%1', '%2', '%3', %4, %5)")
                            .arg(doc)
                            .arg(date, QString::fromLatin1(accounts[(doc + i) % 6]),
                                 i % 2 == 0 ? QString::number(doc % 97 + 1.25) : QStringLiteral("NULL"),
                                 i % 2 == 1 ? QString::number(doc % 97 + 1.25) : QStringLiteral("NULL"));
            if (rows.size() >= 200 || doc == documents) {
                ASSERT_TRUE(company->exec(QStringLiteral("insert into ENTRIES (DOCID, ENTRYNO, DOCTYPE, DOCNO, TRDATE, ACCOUNT, "
                                                         "DSUM, CSUM) values ")
                                          + rows.join(u',')));
                rows.clear();
            }
        }
    }

    // Sales invoices to the template's buyer over 2015, half of them paid.
    void manyInvoices(int invoices)
    {
        QStringList rows;
        for (int n = 1; n <= invoices; ++n) {
            const QString date = QDate(2015, 1, 1).addDays(n * 364 / invoices).toString(Qt::ISODate);
            rows << QStringLiteral("('A', 'M-%1', '%2', '%2', 'OSTJA', '1200', %3, %4)")
                        .arg(n)
                        .arg(date, QString::number(n % 89 + 10.5), n % 2 ? QStringLiteral("0") : QString::number(n % 89 + 10.5));
            if (rows.size() >= 200 || n == invoices) {
                ASSERT_TRUE(company->exec(QStringLiteral("insert into DOCHEADER (DOCTYPE, DOCNO, DOCDATE, TRDATE, CLIENTID, "
                                                         "ACCOUNT, TOTALSUM, PAYSUM) values ")
                                          + rows.join(u',')));
                rows.clear();
            }
        }
    }

    // Sales invoices over 2015 to `clients` buyers, `each` to every one, the
    // even ones (or with paidEvery, every paidEvery-th) paid by a receipt
    // naming them: more documents than a slice of the invoice ledger's read.
    void manyClientsInvoices(int clients, int each, int paidEvery = 2)
    {
        QStringList rows;
        for (int n = 1; n <= clients * each; ++n) {
            const QString date = QDate(2015, 1, 1).addDays(n * 364 / (clients * each)).toString(Qt::ISODate);
            const QString client = QStringLiteral("%1").arg(n % clients, 4, 10, QLatin1Char('0'));
            const QString total = QString::number(n % 89 + 10.5);
            rows << QStringLiteral("(%1, 'A', 'M-%2', '%3', '%3', 'K%4', '1200', %5)")
                        .arg(500000 + n)
                        .arg(n)
                        .arg(date, client, total);
            if (n % paidEvery == 0)
                rows << QStringLiteral("(%1, 'H', 'L-%2', '%3', '%3', 'K%4', '1000', %5)")
                            .arg(1500000 + n)
                            .arg(n)
                            .arg(date, client, total);
            if (rows.size() >= 200 || n == clients * each) {
                ASSERT_TRUE(company->exec(QStringLiteral("insert into DOCHEADER (ID, DOCTYPE, DOCNO, DOCDATE, TRDATE, CLIENTID, "
                                                         "ACCOUNT, TOTALSUM) values ")
                                          + rows.join(u',')));
                rows.clear();
            }
        }
        ASSERT_TRUE(company->exec(QStringLiteral("insert into DOCROW (DOCID, ROWTYPE, IDOCID, IDOCNO, ACCOUNT, SUM) select ID, "
                                                 "'R', ID - 1000000, 'M-' || (ID - 1500000), '1200', TOTALSUM from DOCHEADER "
                                                 "where ID > 1500000")));
    }

    // What the report window of a panel's run held.
    struct Printout {
        const char *name;
        Shown shown;
    };

    // The general ledger and the day book of 2015 and the sales invoice
    // ledger, each run through its panel.
    std::vector<Printout> printouts()
    {
        std::vector<Printout> out;
        {
            LedgerReport p;
            p.dateFromEdit.SetData(QDate(2015, 1, 1));
            p.dateToEdit.SetData(QDate(2015, 12, 31));
            out.push_back({"general ledger", {}});
            closeReportWhenShown(&p, out.back().shown);
            p.frame().Run();
        }
        {
            DayBookReport p;
            p.dateFromEdit.SetData(QDate(2015, 1, 1));
            p.dateToEdit.SetData(QDate(2015, 12, 31));
            out.push_back({"day book", {}});
            closeReportWhenShown(&p, out.back().shown);
            p.frame().Run();
        }
        {
            ClientLedgerReport p(QStringLiteral("A"));
            out.push_back({"sales invoice ledger", {}});
            closeReportWhenShown(&p, out.back().shown);
            QTest::keyClick(&p.clientEdit, Qt::Key_Return, Qt::ControlModifier);
        }
        return out;
    }

    // The panel of the general ledger or the day book of 2015.
    static std::unique_ptr<LedgerFormPanel> ledgerOf2015(bool dayBook)
    {
        std::unique_ptr<LedgerFormPanel> p;
        if (dayBook)
            p = std::make_unique<DayBookReport>();
        else
            p = std::make_unique<LedgerReport>();
        p->dateFromEdit.SetData(QDate(2015, 1, 1));
        p->dateToEdit.SetData(QDate(2015, 12, 31));
        return p;
    }

    static void fill(Report &r, const Shown &shown)
    {
        r.SetPaper(shown.pageWidth > shown.pageHeight ? QStringLiteral("A4R") : QStringLiteral("A4"));
        r.setDate(QDate(2015, 6, 1));
        r.AddHeader(shown.header);
        r.AddText(shown.body);
    }

    // A run whose report window is watched: what it showed at first, then
    // every page once the layout in steps has found the last.
    struct Streamed {
        bool wholeAtFirst = true;    // the body was whole when the window showed
        bool pageOneAtFirst = false; // page 1 was on the screen and drew something
        bool laidOut = false;
        std::vector<QStringList> pages;
        Shown shown;
    };
    static Streamed runStreamed(ReportFrame &frame)
    {
        Streamed out;
        const auto watch = whenTheReportShows([&](ReportDlg &dlg) {
            Report &r = dlg.report;
            out.wholeAtFirst = r.isBodyWhole();
            out.pageOneAtFirst = r.currentPage() == 1 && !pageItems(r, 1).isEmpty();
            out.laidOut = laidOutInSteps(r);
            r.setDate(QDate(2015, 6, 1));
            for (int n = 1; n <= r.pageCount(); ++n)
                out.pages.push_back(pageItems(r, n));
            ++out.shown.windows;
            out.shown.header = r.header();
            out.shown.body = r.body();
            out.shown.pageWidth = r.pageWidth();
            out.shown.pageHeight = r.pageHeight();
            dlg.ClosePanel();
        });
        frame.Run();
        return out;
    }
    // The pages of the run are those of its body laid out at once; their count.
    static int expectPagesOfTheWholeBody(const Streamed &run)
    {
        Report atOnce;
        fill(atOnce, run.shown);
        atOnce.Render();
        EXPECT_EQ(int(run.pages.size()), atOnce.pageCount());
        for (int n = 1; n <= std::min(atOnce.pageCount(), int(run.pages.size())); ++n)
            EXPECT_EQ(lines(run.pages[size_t(n - 1)]), lines(pageItems(atOnce, n))) << "page " << n;
        return atOnce.pageCount();
    }
};

} // namespace

TEST_F(LedgerPagesTest, PagesLaidOutInStepsAreThePagesLaidOutAtOnce)
{
    manyEntries(700);
    manyInvoices(1500);
    for (const Printout &p : printouts()) {
        SCOPED_TRACE(p.name);
        ASSERT_EQ(p.shown.windows, 1) << dialogs.texts().join(u'|').toStdString();
        Report atOnce;
        Report inSteps;
        fill(atOnce, p.shown);
        fill(inSteps, p.shown);
        atOnce.Render();
        const int pages = atOnce.pageCount();
        ASSERT_GT(pages, Report::kPagesAtOnce);

        inSteps.RenderInSteps();
        EXPECT_FALSE(inSteps.isLaidOut());
        EXPECT_EQ(lines(pageItems(inSteps, 1, true)), lines(pageItems(atOnce, 1, true)));
        ASSERT_TRUE(laidOutInSteps(inSteps));
        ASSERT_EQ(inSteps.pageCount(), pages);
        // Break places and text of every page, the header's page count too.
        for (int n = 1; n <= pages; ++n)
            ASSERT_EQ(lines(pageItems(inSteps, n)), lines(pageItems(atOnce, n))) << "page " << n;
    }
}

TEST_F(LedgerPagesTest, PageOneOfALongLedgerShowsBeforeItsLastPageIsLaidOut)
{
    manyEntries(700);
    std::vector<Printout> runs = printouts();
    const Shown &ledger = runs.front().shown;
    ASSERT_EQ(ledger.windows, 1);
    ReportDlg dlg;
    fill(dlg.report, ledger);
    QStringList order;
    QObject::connect(&dlg.report, &Report::laidOut, &dlg, [&] { order << QStringLiteral("last page laid out"); });
    dlg.Setup();
    dlg.show();
    if (!dlg.report.isLaidOut() && dlg.report.currentPage() == 1 && !pageItems(dlg.report, 1).isEmpty())
        order << QStringLiteral("page 1 shown");
    EXPECT_EQ(dlg.pageEdit.text(), QStringLiteral("1"));
    EXPECT_EQ(dlg.pagesLabel.text(), QStringLiteral("…"));
    ASSERT_TRUE(laidOutInSteps(dlg.report));
    EXPECT_EQ(order, QStringList({QStringLiteral("page 1 shown"), QStringLiteral("last page laid out")}));
    EXPECT_EQ(dlg.pagesLabel.text(), QString::number(dlg.report.pageCount()));
}

// With nothing to list, the invoice ledger is one page, its header: "1 / 1".
TEST_F(LedgerPagesTest, AnEmptyInvoiceLedgerIsPageOneOfOne)
{
    ClientLedgerReport p(QStringLiteral("A"));
    Shown shown;
    closeReportWhenShown(&p, shown);
    QTest::keyClick(&p.clientEdit, Qt::Key_Return, Qt::ControlModifier);
    ASSERT_EQ(shown.windows, 1) << dialogs.texts().join(u'|').toStdString();
    EXPECT_TRUE(shown.body.isEmpty());
    EXPECT_EQ(shown.pageNumber, QStringLiteral("1 / 1"));
}

// The report window of a long general ledger or day book shows page 1 while
// the rest of the body is still read and printed; its pages, once all are
// there, are those of the whole body laid out at once.
TEST_F(LedgerPagesTest, ALedgerInPartsGivesThePagesOfItsWholeBody)
{
    manyEntries(700);
    for (const bool dayBook : {false, true}) {
        SCOPED_TRACE(dayBook ? "day book" : "general ledger");
        const std::unique_ptr<LedgerFormPanel> p = ledgerOf2015(dayBook);
        const Streamed run = runStreamed(p->frame());
        ASSERT_EQ(run.shown.windows, 1) << dialogs.texts().join(u'|').toStdString();
        EXPECT_FALSE(run.wholeAtFirst);
        EXPECT_TRUE(run.pageOneAtFirst);
        ASSERT_TRUE(run.laidOut);
        EXPECT_GT(expectPagesOfTheWholeBody(run), Report::kPagesAtOnce);
    }
}

// An invoice ledger of the open lines whose first clients' invoices are all
// settled lists nothing of the first clients read: the report window shows
// page 1 (its header, and the lines come so far: none) while the rest is
// still read, not once every client is read. The lines of a later client
// still open come with the rest, and the pages at the end are those of the
// whole read's body laid out at once. Both variants of the open lines, the
// report empty and not.
TEST_F(LedgerPagesTest, AnInvoiceLedgerWhoseFirstClientsAreSettledShowsPageOneWhileTheRestIsRead)
{
    // Every invoice paid, over more documents than the first clients' slices
    // of the client index hold.
    manyClientsInvoices(500, 17, 1);
    ASSERT_GT(500 * 17 * 2, 5 * (kLedgerSliceRows / kScatteredRowsSlower));
    for (const bool laterOpen : {false, true}) {
        if (laterOpen) {
            ASSERT_TRUE(company->exec(QStringLiteral(
                "insert into DOCHEADER (DOCTYPE, DOCNO, DOCDATE, TRDATE, DUEDATE, CLIENTID, ACCOUNT, TOTALSUM) values "
                "('A', 'Z-1', '2015-12-01', '2015-12-01', '2015-12-15', 'Z1', '1200', 50.25), "
                "('A', 'Z-2', '2015-12-02', '2015-12-02', '2015-12-16', 'Z1', '1200', 9.999)")));
        }
        for (const ClientLedgerVariant variant : {ClientLedgerVariant::Unpaid, ClientLedgerVariant::Due}) {
            SCOPED_TRACE(laterOpen ? "a later client open" : "all settled");
            SCOPED_TRACE(int(variant));
            dialogs.clear();
            ClientLedgerReport p(QStringLiteral("A"));
            p.dateFromEdit.SetData(QDate(2015, 1, 1));
            p.dateToEdit.SetData(QDate(2015, 12, 31));
            p.gridCtrl.SetCursor(int(variant));
            const QDate due(2015, 12, 31);
            if (variant == ClientLedgerVariant::Due)
                p.dueDateEdit.SetData(due);
            const Streamed run = runStreamed(p.frame());
            ASSERT_EQ(run.shown.windows, 1) << dialogs.texts().join(u'|').toStdString();
            EXPECT_FALSE(run.wholeAtFirst);
            EXPECT_TRUE(run.pageOneAtFirst);
            ASSERT_TRUE(run.laidOut);
            // The body of the whole read, the later client's lines in it.
            ClientLedger whole(companyDb());
            const ClientLedgerInputs in = p.inputs();
            ASSERT_TRUE(whole.Load(in, [] { return true; })) << whole.error().toStdString();
            ClientLedgerFigures figures;
            whole.Figures(variant, SqlDateText(due), figures);
            EXPECT_EQ(run.shown.body, ClientLedger::Body(figures, in.names));
            EXPECT_EQ(run.shown.body.contains(QStringLiteral("50,25")), laterOpen);
            expectPagesOfTheWholeBody(run);
        }
    }
}

// A later part that cannot be read takes the report away as a failed read
// before the window does: the database error shown, the window closed, and
// no PDF of the part that was there. So page 1 shows before the last part
// is read: the general ledger's and the day book's entries, the invoice
// ledger's last clients' documents.
TEST_F(LedgerPagesTest, AFailedLaterPartShowsTheErrorAndNoReport)
{
    manyEntries(700);
    manyClientsInvoices(400, 12);
    struct Case {
        const char *name;
        // The panel, its frame set
        std::function<std::unique_ptr<QWidget>(ReportFrame *&)> panel;
        const char *table; // taken away when the window shows
    };
    const Case cases[] = {
        {"general ledger",
         [](ReportFrame *&frame) {
             std::unique_ptr<LedgerFormPanel> p = ledgerOf2015(false);
             frame = &p->frame();
             return std::unique_ptr<QWidget>(std::move(p));
         },
         "ENTRIES"},
        {"day book",
         [](ReportFrame *&frame) {
             std::unique_ptr<LedgerFormPanel> p = ledgerOf2015(true);
             frame = &p->frame();
             return std::unique_ptr<QWidget>(std::move(p));
         },
         "ENTRIES"},
        {"sales invoice ledger",
         [](ReportFrame *&frame) {
             auto p = std::make_unique<ClientLedgerReport>(QStringLiteral("A"));
             p->dateFromEdit.SetData(QDate(2015, 1, 1));
             p->dateToEdit.SetData(QDate(2015, 12, 31));
             p->gridCtrl.SetCursor(int(ClientLedgerVariant::All));
             frame = &p->frame();
             return std::unique_ptr<QWidget>(std::move(p));
         },
         "DOCHEADER"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.clear();
        ReportFrame *framePtr = nullptr;
        const std::unique_ptr<QWidget> p = c.panel(framePtr);
        ReportFrame &frame = *framePtr;
        const QString table = QString::fromLatin1(c.table);
        // The rows go away under the report: the next part cannot be read.
        const ChangedUnderTheReport run = changedUnderTheReport(
            frame, [&] { return company->exec(QStringLiteral("alter table %1 rename to %1_AWAY").arg(table)); });
        ASSERT_TRUE(company->exec(QStringLiteral("alter table %1_AWAY rename to %1").arg(table)));
        EXPECT_EQ(run, ChangedUnderTheReport::takenAway());
        ASSERT_EQ(dialogs.texts().size(), 1);
        EXPECT_TRUE(dialogs.texts().front().contains(table)) << dialogs.texts().front().toStdString();
    }
}

// A period that holds every row of the books, a period that leaves rows out
// and an account are read from the first slices, counted as far as each part
// reads; a write to the books while the rest is read takes the report away
// with "Kanded muutusid aruande koostamise ajal": its parts would not be of
// one moment of the books.
TEST_F(LedgerPagesTest, AWriteWhileTheRestIsReadShowsTheBooksChangedAndNoReport)
{
    manyEntries(700);
    // An account of more rows than a first part reads.
    ASSERT_TRUE(company->exec(QStringLiteral(
        "insert into ENTRIES (DOCID, ENTRYNO, DOCTYPE, DOCNO, TRDATE, ACCOUNT, DSUM, CSUM) "
        "with recursive n(i) as (select 0 union all select i + 1 from n where i < 2399) "
        "select 2000 + i / 4, 2000 + i / 4, 'I', 'E-' || i, date('2015-01-01', '+' || (i / 4 % 360) || ' days'), '1200', "
        "case when i % 2 = 0 then 1.5 end, case when i % 2 = 1 then 1.5 end from n")));
    struct Selection {
        const char *name;
        QDate from, to;
        const char *account;
    };
    const Selection selections[] = {{"every row", QDate(2015, 1, 1), QDate(2015, 12, 31), ""},
                                    {"a period within", QDate(2015, 3, 1), QDate(2015, 10, 31), ""},
                                    {"from a later date", QDate(2015, 5, 1), QDate(2015, 12, 31), ""},
                                    {"an account", QDate(2015, 1, 1), QDate(2015, 12, 31), "1200"},
                                    {"an account within a period", QDate(2015, 3, 1), QDate(2015, 10, 31), "1200"}};
    for (const auto &[name, from, to, account] : selections)
        for (const bool dayBook : {false, true}) {
            SCOPED_TRACE(name);
            SCOPED_TRACE(dayBook ? "day book" : "general ledger");
            dialogs.clear();
            const std::unique_ptr<LedgerFormPanel> p = ledgerOf2015(dayBook);
            p->dateFromEdit.SetData(from);
            p->dateToEdit.SetData(to);
            p->accountEdit.SetData(QString::fromLatin1(account));
            const ChangedUnderTheReport run = changedUnderTheReport(p->frame(), [&] {
                return company->exec(QStringLiteral("insert into ENTRIES (DOCID, TRDATE, ACCOUNT, DSUM) values "
                                                    "(9001, '2015-06-01', '1000', 1)"));
            });
            ASSERT_TRUE(company->exec(QStringLiteral("delete from ENTRIES where DOCID = 9001")));
            EXPECT_EQ(run, ChangedUnderTheReport::takenAway());
            ASSERT_EQ(dialogs.texts().size(), 1);
            EXPECT_TRUE(dialogs.texts().front().contains(QStringLiteral("Kanded muutusid aruande koostamise ajal")))
                << dialogs.texts().front().toStdString();
        }
}
