/*
 * Drives the ledger, day book and cash book panels as a user would: inputs are filled, a run is
 * started, and the outcome is read from a Shown record and from the messages collected in dialogs.
 * closeReportWhenShown is armed before each run, so its counts can be checked as soon as the run
 * returns. A run that starts stores its inputs in a ParamsLocal slot, which a later panel reads
 * back. The preset clock and the progress hook are set through free functions, before the step
 * that consults them.
 */
#include "reportpaneltest.h"

#include "data/globals.h"
#include "ledgers/dialogs/ledgerpanels.h"
#include "ui/reportoutput.h"
#include "reports/dialogs/reportpanel.h"
#include "shell/columnbuttons.h"
#include "ui/messages.h"
#include "ui/period.h"
#include "ui/reportdlg.h"
#include "ui/reportprogress_fortests.h"
#include "shell/columnbuttons_fortests.h"
#include "core/periodpresets_fortests.h"

#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// The key goes to the input itself, so a run starts only if the shortcut gets from the field to
// its panel.
void ctrlEnter(QWidget *w) { QTest::keyClick(w, Qt::Key_Return, Qt::ControlModifier); }

class LedgerPanelTest : public ReportPanelTest {
protected:
    // A sales invoice of 2 KAUP to OSTJA and a purchase invoice of 1 KAUP from
    // TARNIJA, both of 1 March 2015.
    void twoInvoices()
    {
        savedSale(QStringLiteral("KAUP"), 2);
        TradeDocument d = newDoc(QStringLiteral("B"), QStringLiteral("TARNIJA"), QStringLiteral("2100"), QStringLiteral("O-1"));
        d.rows.push_back(itemRow(d.docType, QStringLiteral("KAUP"), 1, 6.0));
        finish(d);
        QString error;
        // A fatal assertion in a helper leaves only the helper; the calling test goes on with its
        // own checks.
        ASSERT_TRUE(store->save(d, &error)) << error.toStdString();
    }
};

} // namespace

TEST_F(LedgerPanelTest, LedgerOfThisYearForReceivablesThenTheInputsComeBack)
{
    twoInvoices();
    // Fixes today in 2015, so that "this year" spans 1 January to 31 December 2015 and takes in
    // the invoices of 1 March.
    PeriodPresets::setClock([] { return QDate(2015, 6, 1); });
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("pearaamat.pdf"));
    {
        // The inner block destroys this panel before the next is made, so the second can only get
        // its inputs from what was stored.
        LedgerReport p;
        p.periodEdit.SetData(5); // "See aasta"
        p.periodEdit.WhenSelect();
        EXPECT_EQ(p.dateFromEdit.GetData().toDate(), QDate(2015, 1, 1));
        EXPECT_EQ(p.dateToEdit.GetData().toDate(), QDate(2015, 12, 31));
        p.accountEdit.SetData(QStringLiteral("1200"));
        Shown shown;
        closeReportWhenShown(&p, shown, pdf);
        ctrlEnter(&p.accountEdit);
        // The messages are printed on failure because a refused run opens no window and gives its
        // reason there.
        ASSERT_EQ(shown.windows, 1) << dialogs.texts().join(u'|').toStdString();
        EXPECT_TRUE(shown.pdfWritten);
        // An opening balance line is headed by its account, so a single one shows that the account
        // input left out the others.
        EXPECT_EQ(shown.body.count(QStringLiteral("algsaldo")), 1);
        EXPECT_TRUE(shown.body.contains(QStringLiteral("::-2 Konto 1200 lõppsaldo:: :: :: [> 24,80]:: [>  ]")))
            << shown.body.toStdString();
        EXPECT_TRUE(
            shown.header.contains(QStringLiteral("Periood: 01.01.2015 kuni 31.12.2015&Konto: 1200 Nõuded ostjate vastu &")));
        // Back in the panel: every input editable again.
        EXPECT_TRUE(p.accountEdit.IsEditable());
        EXPECT_TRUE(p.periodEdit.IsEditable());
        EXPECT_FALSE(p.dateFromEdit.isReadOnly());
        EXPECT_FALSE(p.frame().isRunning());
        EXPECT_TRUE(dialogs.texts().isEmpty());
    }
    EXPECT_TRUE(QFile::exists(pdf));
    LedgerReport again;
    EXPECT_EQ(again.dateFromEdit.GetData().toDate(), QDate(2015, 1, 1));
    EXPECT_EQ(again.accountEdit.GetData().toString(), QStringLiteral("1200"));
    EXPECT_EQ(again.periodEdit.GetText(), QStringLiteral("See aasta"));
}

TEST_F(LedgerPanelTest, DayBookShowsBothInvoicesAndAnAccountNarrowsItsLines)
{
    twoInvoices();
    DayBookReport p;
    Shown shown;
    // Armed once for both runs: the window count goes on from 1 to 2.
    closeReportWhenShown(&p, shown);
    p.frame().Run();
    ASSERT_EQ(shown.windows, 1);
    EXPECT_EQ(shown.body.count(QStringLiteral("[1* Müügiarve")), 1);
    EXPECT_EQ(shown.body.count(QStringLiteral("[1* Ostuarve")), 1);
    p.accountEdit.SetData(QStringLiteral("4000"));
    p.frame().Run();
    ASSERT_EQ(shown.windows, 2);
    // The body is that of the latest report. Added to the first run's two entry titles, this one
    // would make three.
    EXPECT_EQ(shown.body.count(QStringLiteral("[1* ")), 1);
    EXPECT_TRUE(shown.body.contains(QStringLiteral("[1* Müügiarve")));
    EXPECT_EQ(shown.body.count(QStringLiteral(" 4000:: ")), 1);
    // The account narrows the lines inside an entry too: the sale stays for its 4000 line, without
    // its 1200 line.
    EXPECT_FALSE(shown.body.contains(QStringLiteral(" 1200:: ")));
}

TEST_F(LedgerPanelTest, CashBookWantsAnAccount)
{
    CashBookReport p;
    Shown shown;
    closeReportWhenShown(&p, shown);
    p.frame().Run();
    EXPECT_EQ(shown.windows, 0);
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("Konto väli ei tohi olla tühi"));
    // Nothing was stored for a run that did not start.
    EXPECT_TRUE(ParamsLocal().slot(20).isEmpty());
    p.accountEdit.SetData(QStringLiteral("1000"));
    p.frame().Run();
    EXPECT_EQ(shown.windows, 1);
    EXPECT_FALSE(ParamsLocal().slot(20).isEmpty());
    // This test books no cash documents; the report still opens and closes on a zero balance.
    EXPECT_TRUE(shown.body.contains(QStringLiteral("Lõppsaldo :: :: :: :: [> 0,00]")));
}

TEST_F(LedgerPanelTest, InputsThatDoNotReadOrDatesOutOfOrderStopTheRun)
{
    struct Case {
        const char *from;
        const char *to;
        const char *account;
        const char *message;
    };
    // A start date with an empty end date is refused as out of order, so a blank end does not mean
    // an open period. A null message checks only that one message came.
    const Case cases[] = {
        {"31.02.2024", "", "", nullptr}, // the date field's own error
        {"", "", "ZZZZ", "Sisestatud vigane väärtus!"},
        {"01.02.2024", "", "", "Alguskuupäev on suurem lõppkuupäevast!"},
        {"01.02.2024", "31.01.2024", "", "Alguskuupäev on suurem lõppkuupäevast!"},
    };
    for (const Case &c : cases) {
        dialogs.clear();
        for (int panel = 0; panel < 3; ++panel) {
            // Both owners live outside the branches because the raw pointers below point into the
            // panel they hold.
            std::unique_ptr<LedgerFormPanel> ledgerForm;
            std::unique_ptr<CashBookReport> cash;
            AxEditDate *from, *to;
            xCombo *account;
            ReportFrame *frame;
            if (panel < 2) {
                // The cast gives the two branches of the conditional a common pointer type.
                ledgerForm.reset(panel == 0 ? static_cast<LedgerFormPanel *>(new LedgerReport) : new DayBookReport);
                from = &ledgerForm->dateFromEdit, to = &ledgerForm->dateToEdit, account = &ledgerForm->accountEdit;
                frame = &ledgerForm->frame();
            } else {
                cash = std::make_unique<CashBookReport>();
                from = &cash->dateFromEdit, to = &cash->dateToEdit, account = &cash->accountEdit;
                frame = &cash->frame();
            }
            // Set as text, since 31.02.2024 is no valid QDate and could not be passed as a date
            // value.
            from->setText(QString::fromUtf8(c.from));
            from->SetModified();
            to->setText(QString::fromUtf8(c.to));
            to->SetModified();
            account->setText(QString::fromUtf8(c.account));
            account->SetModified();
            Shown shown;
            closeReportWhenShown(frame->period(), shown);
            frame->Run();
            EXPECT_EQ(shown.windows, 0) << c.from << c.account;
            // The first fault ends the checks. In the two date order cases the cash book also has
            // an empty account, yet shows only the date message, so it checks the dates first.
            ASSERT_EQ(dialogs.count(), 1) << c.from << c.account << " " << dialogs.texts().join(u'|').toStdString();
            if (c.message) {
                EXPECT_EQ(dialogs.lastText(), QString::fromUtf8(c.message));
            }
            // Slots 21, 17 and 20 belong to the ledger, the day book and the cash book; a refused
            // run leaves its slot empty.
            EXPECT_TRUE(ParamsLocal().slot(panel == 0 ? 21 : panel == 1 ? 17 : 20).isEmpty());
            dialogs.clear();
        }
    }
}

TEST_F(LedgerPanelTest, ASecondRunWhileTheFirstPollsIsIgnored)
{
    openingDoc(1, QStringLiteral("2014-12-31"));
    openingRow(1, QStringLiteral("1000"), QStringLiteral("100"), QStringLiteral("NULL"));
    entry(1, "1", "I", "M1", "2015-01-10", "1000", "5", "NULL");
    LedgerReport p;
    p.dateFromEdit.SetData(QDate(2015, 1, 1));
    p.dateToEdit.SetData(QDate(2015, 1, 31));
    int nested = 0;
    // Returning false lets the run continue. The second start is tried from inside the hook, while
    // the first run is still under way.
    reportprogress::setTestHook([&](int position, int) {
        if (position == 2) {
            ++nested;
            ctrlEnter(&p.dateToEdit); // reaches the panel while the run polls
        }
        return false;
    });
    Shown shown;
    closeReportWhenShown(&p, shown);
    p.frame().Run();
    // Without this the test would also pass if the hook had never reached position 2 and no second
    // start had been tried.
    EXPECT_GE(nested, 1);
    ASSERT_EQ(shown.windows, 1);
    EXPECT_TRUE(shown.body.contains(QStringLiteral("Konto 1000 Kassa algsaldo:: :: :: [> 100,00]")));
    // The opening 100 plus the 5 debited on 10 January gives 105; both dates lie within reach of
    // the January period.
    EXPECT_TRUE(shown.body.contains(QStringLiteral("Konto 1000 lõppsaldo:: :: :: [> 105,00]")));
}

TEST_F(LedgerPanelTest, ACancelledRunShowsNothingButKeepsItsSettings)
{
    {
        LedgerReport p;
        p.dateFromEdit.SetData(QDate(2015, 1, 1));
        p.dateToEdit.SetData(QDate(2015, 1, 31));
        // True cancels the run, here from position 4 onwards.
        reportprogress::setTestHook([](int position, int) { return position >= 4; });
        Shown shown;
        closeReportWhenShown(&p, shown);
        p.frame().Run();
        EXPECT_EQ(shown.windows, 0);
        EXPECT_FALSE(p.dateFromEdit.isReadOnly());
        EXPECT_TRUE(p.accountEdit.IsEditable());
    }
    // The inputs are stored although the run never finished, so storing them must not wait for the
    // report to be shown.
    LedgerReport again;
    EXPECT_EQ(again.dateToEdit.GetData().toDate(), QDate(2015, 1, 31));
}

TEST_F(LedgerPanelTest, PresetsOnTheFirstOfMarchInALeapYearAndOnNewYearsDay)
{
    DayBookReport p;
    struct Case {
        QDate today;
        int preset;
        QDate from, to;
    };
    // Day and month steps must cross month and year ends: the day before 1 March 2024 is 29
    // February, and the day before 1 January 2024 falls in 2023.
    const Case cases[] = {
        {QDate(2024, 3, 1), 2, QDate(2024, 2, 29), QDate(2024, 2, 29)},
        {QDate(2024, 3, 1), 3, QDate(2024, 3, 1), QDate(2024, 3, 31)},
        {QDate(2024, 3, 1), 4, QDate(2024, 2, 1), QDate(2024, 2, 29)},
        {QDate(2024, 3, 1), 6, QDate(2023, 1, 1), QDate(2023, 12, 31)},
        {QDate(2024, 1, 1), 2, QDate(2023, 12, 31), QDate(2023, 12, 31)},
        {QDate(2024, 1, 1), 1, QDate(2024, 1, 1), QDate(2024, 1, 1)},
    };
    for (const Case &c : cases) {
        // One panel serves all cases, so the clock has to be read at each selection and not once
        // when the panel is built.
        PeriodPresets::setClock([d = c.today] { return d; });
        p.periodEdit.SetData(c.preset);
        p.periodEdit.WhenSelect();
        EXPECT_EQ(p.dateFromEdit.GetData().toDate(), c.from) << c.preset;
        EXPECT_EQ(p.dateToEdit.GetData().toDate(), c.to) << c.preset;
    }
    // "&Puhasta" empties the dates and codes; the period keeps its text.
    p.accountEdit.SetData(QStringLiteral("1000"));
    QTest::mouseClick(&p.clearBtn, Qt::LeftButton);
    EXPECT_TRUE(p.dateFromEdit.GetText().isEmpty());
    EXPECT_TRUE(p.accountEdit.GetText().isEmpty());
    // The text is that of preset 1, the last case above; a different last case would change it.
    EXPECT_EQ(p.periodEdit.GetText(), QStringLiteral("Täna"));
}

TEST_F(LedgerPanelTest, TheReportsColumnRunsTheThreePanels)
{
    registerLedgerButtons();
    EXPECT_TRUE(hasColumnHandler(ColumnButton::LedgerReport));
    EXPECT_TRUE(hasColumnHandler(ColumnButton::DayBookReport));
    EXPECT_TRUE(hasColumnHandler(ColumnButton::CashBookReport));
    // The handlers are registered outside the fixture's panels, so they are removed here. The
    // checks above are non-fatal, which means a failure still reaches this line.
    clearColumnHandlers();
}
