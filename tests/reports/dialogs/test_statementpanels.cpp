#include "documents/dialogs/docfixture.h"

#include "reports/dialogs/statementpanels.h"
#include "reports/statementprint.h"
#include "reports/trialbalance.h"
#include "ui/messages.h"
#include "ui/panel.h"
#include "ui/period.h"
#include "ui/report.h"
#include "ui/reportdlg.h"
#include "ui/reporttesthelpers.h"
#include "ui/reportprogress_fortests.h"
#include "core/periodpresets_fortests.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

namespace {

// The naidis company with a sales and a purchase invoice of 1 March 2015,
// on a day of that year.
class StatementPanelTest : public DocCompanyTest {
protected:
    void SetUp() override
    {
        DocCompanyTest::SetUp();
        ParamsLocal().clear();
        reportprogress::setTestHook([](int, int) { return false; });
        PeriodPresets::setClock([] { return QDate(2015, 6, 15); });

        TradeDocument sale = newDoc("A", "OSTJA", "1200", "A-1");
        DocRow row = itemRow("A", "TEENUS", 2);
        row.DEPARTMENTID = "MYYK";
        sale.rows.push_back(row);
        finish(sale);
        QString error;
        ASSERT_TRUE(store->save(sale, &error)) << error.toStdString();

        TradeDocument purchase = newDoc("B", "TARNIJA", "2100", "O-7");
        purchase.rows.push_back(itemRow("B", "KAUP", 3, 8));
        finish(purchase);
        ASSERT_TRUE(store->save(purchase, &error)) << error.toStdString();
    }
    void TearDown() override
    {
        reportprogress::setTestHook({});
        PeriodPresets::setClock({});
        ParamsLocal().clear();
        DocCompanyTest::TearDown();
    }

    // Runs the panel's report with Ctrl+Enter from field and gives back the
    // body of the report window, which work() may use before it closes.
    QString runWithKeys(QWidget &field, const std::function<void(ReportDlg &)> &work = {})
    {
        QString body;
        const auto watch = whenTheReportShows([&body, work](ReportDlg &dlg) {
            body = dlg.report.body();
            EXPECT_TRUE(dlg.report.bodyError().isEmpty()) << dlg.report.bodyError().toStdString();
            EXPECT_GE(dlg.report.pageCount(), 1);
            if (work)
                work(dlg);
            dlg.ClosePanel();
        });
        field.setFocus();
        QTest::keyClick(&field, Qt::Key_Return, Qt::ControlModifier);
        return body;
    }

    // Three slices' worth of entry rows, pairs of 1,25 on 1200 and 2100 from
    // 1 January 2015, their dates spread over days; docType the SQL of each
    // row's type from its number i.
    void addEntryPairs(int days, const QString &docType)
    {
        ASSERT_TRUE(
            company->exec(QStringLiteral("insert into ENTRIES (DOCID, TRDATE, ACCOUNT, DSUM, CSUM, DOCTYPE) "
                                         "with recursive n(i) as (select 0 union all select i + 1 from n where i + 1 < %1) "
                                         "select 5000 + i / 2, date('2015-01-01', '+' || (i * %2 / %1) || ' days'), "
                                         "case i % 2 when 0 then '1200' else '2100' end, case i % 2 when 0 then 1.25 end, "
                                         "case i % 2 when 1 then 1.25 end, %3 from n")
                              .arg(3 * kLedgerSliceRows)
                              .arg(days)
                              .arg(docType)));
    }

    // Takes the entry rows away at the first poll of a run's read, so that
    // its later slices fail: a step is a poll when the position stays, and
    // the first comes after the first slice of rows. held tells whether it
    // came.
    void takeEntriesAwayAtTheFirstPoll(bool &held)
    {
        held = false;
        reportprogress::setTestHook([this, &held, last = -1](int position, int) mutable {
            if (!held && position == last) {
                held = true;
                EXPECT_TRUE(company->exec(QStringLiteral("alter table ENTRIES rename to ENTRIES_AWAY")));
            }
            last = position;
            return false;
        });
    }

    // The amount after "name kokku" in a statement body.
    static QString totalOf(const QString &body, const QString &name)
    {
        const QRegularExpression re(QRegularExpression::escape("[* " + name + " kokku:: [> ") + "([-0-9,]+)");
        const auto m = re.match(body);
        return m.hasMatch() ? m.captured(1) : QString();
    }

    ScriptedDialogs dialogs;
};

} // namespace

TEST_F(StatementPanelTest, TrialBalanceThisYearByClientAndAsPdf)
{
    TBalanceReport panel;
    panel.show();
    // "See aasta" chosen by typing into the period field.
    panel.periodEdit.setFocus();
    QTest::keyClicks(&panel.periodEdit, "See a");
    EXPECT_EQ(panel.dateFromEdit.GetData().toDate(), QDate(2015, 1, 1));
    EXPECT_EQ(panel.dateToEdit.GetData().toDate(), QDate(2015, 12, 31));

    const QString body = runWithKeys(panel.dateToEdit);
    ASSERT_FALSE(body.isEmpty()) << dialogs.texts().join('|').toStdString();
    EXPECT_TRUE(body.contains(" 1200 Nõuded ostjate vastu:: :: [> 0,00]:: [> 0,00]:: [> ")) << body.toStdString();
    const QRegularExpression total(QRegularExpression::escape("t5 [* Kokku:: :: [> 0,00]:: [> 0,00]:: [> ")
                                   + "([0-9,]+)\\]:: \\[> ([0-9,]+)\\]");
    const auto m = total.match(body);
    ASSERT_TRUE(m.hasMatch()) << body.toStdString();
    EXPECT_EQ(m.captured(1), m.captured(2));
    EXPECT_NE(m.captured(1), "0,00");

    // Itemised by client: the client's name in the itemisation column; saved as PDF.
    panel.specifySwitch.SetData(3);
    const QString pdf = company->dir() + "/kaibeandmik.pdf";
    dialogs.file(pdf);
    const QString byClient = runWithKeys(panel.periodEdit, [](ReportDlg &dlg) { dlg.SavePdf(); });
    EXPECT_TRUE(byClient.contains(":: Ostja AS:: ")) << byClient.toStdString();
    EXPECT_TRUE(byClient.contains(":: Tarnija OÜ:: ")) << byClient.toStdString();
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(5).startsWith("%PDF"));
}

TEST_F(StatementPanelTest, BalanceSheetBalancesAndReopensWithItsDates)
{
    {
        BalanceReport panel;
        panel.show();
        panel.periodEdit.SetData(PeriodPresets::ThisYear);
        panel.frame().trio()->PeriodChanged();
        const QString body = runWithKeys(panel.dateFromEdit);
        const QString assets = totalOf(body, "Aktiva");
        EXPECT_FALSE(assets.isEmpty()) << body.toStdString();
        EXPECT_EQ(assets, totalOf(body, "Passiva"));
    }
    BalanceReport again;
    EXPECT_EQ(again.dateFromEdit.GetData().toDate(), QDate(2015, 1, 1));
    EXPECT_EQ(again.dateToEdit.GetData().toDate(), QDate(2015, 12, 31));
    EXPECT_EQ(again.periodEdit.GetText(), "See aasta");
}

TEST_F(StatementPanelTest, IncomeStatementWithProfitThenForOneDepartment)
{
    ProfitReport panel;
    panel.show();
    const QString all = runWithKeys(panel.periodEdit);
    EXPECT_TRUE(all.contains("[* Kasum:: [> ")) << all.toStdString();
    EXPECT_FALSE(all.contains("[* Kasum:: [> 0,00]"));

    panel.departmentEdit.SetData("MYYK");
    const QString sales = runWithKeys(panel.departmentEdit);
    EXPECT_TRUE(sales.contains("[* Kasum:: [> 100,00]]")) << sales.toStdString(); // two hours of service
    ProfitReport again;
    EXPECT_EQ(again.departmentEdit.GetData().toString(), "MYYK");
}

TEST_F(StatementPanelTest, ACodeThatMatchesNothingStopsTheRun)
{
    ProfitReport panel;
    panel.show();
    panel.departmentEdit.setFocus();
    QTest::keyClicks(&panel.departmentEdit, "Xyz");
    panel.Print();
    EXPECT_EQ(dialogs.lastText(), "Sisestatud vigane väärtus!");
    EXPECT_TRUE(ParamsLocal().slot(ReportSlot::Profit).isEmpty());

    TBalanceReport tb;
    tb.show();
    tb.clientEdit.setFocus();
    QTest::keyClicks(&tb.clientEdit, "Keegi");
    tb.Print();
    EXPECT_EQ(dialogs.lastText(), "Sisestatud vigane väärtus!");
}

TEST_F(StatementPanelTest, CashFlowStatementRuns)
{
    CashFlowReport panel;
    panel.show();
    const QString body = runWithKeys(panel.periodEdit);
    EXPECT_EQ(body, "[2 {{2:1:2~ }}"); // invoices move no cash
}

// Itemised by date, a trial balance of many lines comes in parts while the
// report window shows its first page, so that no step of the window grows
// with the books; the body, once whole, is that of every line at once.
TEST_F(StatementPanelTest, TrialBalanceByDateComesInPartsWithTheWholeBody)
{
    QStringList inserts{QStringLiteral("begin")};
    for (int d = 0; d < 365; ++d) {
        const QString date = QDate(2015, 1, 1).addDays(d).toString(Qt::ISODate);
        for (const char *row : {"'1200', 1.5, NULL", "'2100', NULL, 1.5"})
            inserts << QStringLiteral("insert into ENTRIES (DOCID, TRDATE, ACCOUNT, DSUM, CSUM, DOCTYPE) "
                                      "values (%1, '%2', %3, 'I')")
                           .arg(1000 + d)
                           .arg(date, QLatin1String(row));
    }
    inserts << QStringLiteral("commit");
    ASSERT_TRUE(company->execAll(inserts));

    TBalanceReport panel;
    panel.dateFromEdit.SetData(QDate(2015, 1, 1));
    panel.dateToEdit.SetData(QDate(2015, 12, 31));
    panel.specifySwitch.SetData(1);
    bool shown = false, wholeAtFirst = true, whole = false;
    QString body;
    const auto watch = whenTheReportShows([&](ReportDlg &dlg) {
        shown = true;
        Report &r = dlg.report;
        wholeAtFirst = r.isBodyWhole();
        whole = QTest::qWaitFor([&r] { return r.isBodyWhole(); }, 120000);
        EXPECT_TRUE(r.bodyError().isEmpty()) << r.bodyError().toStdString();
        body = r.body();
        dlg.ClosePanel();
    });
    panel.Print();
    ASSERT_TRUE(shown) << dialogs.texts().join(u'|').toStdString();
    EXPECT_FALSE(wholeAtFirst);
    ASSERT_TRUE(whole);

    TrialBalanceData data;
    QString error;
    ASSERT_EQ(LoadTrialBalance(
                  companyDb(), panel.Options(), [] { return true; }, data, &error),
              ReportOutcome::Done)
        << error.toStdString();
    const TrialBalance tb = ComputeTrialBalance(data);
    ASSERT_GT(tb.lines.size(), 2 * 365);
    EXPECT_EQ(body, TrialBalanceBody(tb, TrialBalanceColumns(data)));
}

// Itemised by date, page 1 of a trial balance shows while its period is
// still read: held after its first slice of entry rows (the rows are then
// no longer there to read), the report window shows the first lines of the
// whole report; the read of the rest then fails, and the failure takes the
// report away with the database's error.
TEST_F(StatementPanelTest, TrialBalanceByDateShowsPageOneBeforeItsPeriodIsRead)
{
    // Slices' worth of entry rows over four years, a day's rows few enough
    // that the first slice's dates fill page 1.
    ASSERT_NO_FATAL_FAILURE(addEntryPairs(1460, QStringLiteral("'I'")));

    TBalanceReport panel;
    panel.accountEdit.SetData(QStringLiteral("1200"));
    panel.dateToEdit.SetData(QDate(2018, 12, 31));
    panel.specifySwitch.SetData(int(TbSpecify::Date));
    TrialBalanceData data;
    QString error;
    ASSERT_EQ(LoadTrialBalance(
                  companyDb(), panel.Options(), [] { return true; }, data, &error),
              ReportOutcome::Done)
        << error.toStdString();
    const TrialBalance whole = ComputeTrialBalance(data);
    ASSERT_GT(whole.lines.size(), 300);

    bool held = false;
    takeEntriesAwayAtTheFirstPoll(held);
    int windows = 0;
    bool wholeAtFirst = true;
    QString pageOne;
    const auto watch = whenTheReportShows([&](ReportDlg &dlg) {
        ++windows;
        wholeAtFirst = dlg.report.isBodyWhole();
        pageOne = pageItems(dlg.report, 1, true).join(u'\n');
    });
    panel.Print(); // returns when the failure has closed the window
    ASSERT_TRUE(company->exec(QStringLiteral("alter table ENTRIES_AWAY rename to ENTRIES")));
    EXPECT_TRUE(held);
    ASSERT_EQ(windows, 1) << dialogs.texts().join(u'|').toStdString();
    EXPECT_FALSE(wholeAtFirst);
    for (qsizetype i = 0; i < 5; ++i) {
        const TbLine &l = whole.lines.at(i);
        EXPECT_TRUE(pageOne.contains(l.keyCell)) << l.keyCell.toStdString() << "\n" << pageOne.toStdString();
        EXPECT_TRUE(pageOne.contains(AmountText(l.closeD, 2))) << AmountText(l.closeD, 2).toStdString();
    }
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_TRUE(dialogs.texts().front().contains(QLatin1String("ENTRIES"))) << dialogs.texts().front().toStdString();
    EXPECT_FALSE(panel.frame().isRunning());
}

// The plain trial balance and the statements over the whole books read their
// rows slice by slice in the order they are kept: a slice that fails after
// the first shows the database's error, and no report window.
TEST_F(StatementPanelTest, WholeBooksReadInSlicesShowTheErrorOfALaterSlice)
{
    ASSERT_NO_FATAL_FAILURE(addEntryPairs(365, QStringLiteral("case i % 4 when 0 then 'F' else 'I' end")));
    const std::vector<std::pair<const char *, std::function<void()>>> panels{
        {"Käibeandmik",
         [] {
             TBalanceReport panel;
             panel.Print();
         }},
        {"Bilanss",
         [] {
             BalanceReport panel;
             panel.Print();
         }},
        {"Kasumiaruanne",
         [] {
             ProfitReport panel;
             panel.Print();
         }},
        {"Rahavood",
         [] {
             CashFlowReport panel;
             panel.Print();
         }},
    };
    for (const auto &[name, print] : panels) {
        SCOPED_TRACE(name);
        dialogs.clear();
        bool held = false;
        takeEntriesAwayAtTheFirstPoll(held);
        int windows = 0;
        QTimer timer;
        timer.setInterval(1);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            if (auto *dlg = qobject_cast<ReportDlg *>(currentPanel())) {
                ++windows;
                dlg->ClosePanel();
            }
        });
        timer.start();
        print();
        timer.stop();
        if (held) {
            ASSERT_TRUE(company->exec(QStringLiteral("alter table ENTRIES_AWAY rename to ENTRIES")));
        }
        EXPECT_TRUE(held);
        EXPECT_EQ(windows, 0);
        ASSERT_EQ(dialogs.texts().size(), 1);
        EXPECT_TRUE(dialogs.texts().front().contains(QLatin1String("ENTRIES"))) << dialogs.texts().front().toStdString();
    }
}
