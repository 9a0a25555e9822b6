/*
 * Drives a ReportFrame through a small panel and checks what a run does with the stored dates, the
 * scratch table, the inputs, the progress and the keys. The frame's Run calls the panel's Build;
 * true leads to the report window, while false or an exception ends the run without one. Where a
 * window is expected, closeReportWhenShown has to be armed before Run, since a timer closes the
 * window while Run is still going on. The stored slots, the progress hook and the clock are shared
 * by the whole program, so the fixture resets them around each test.
 */
#include "data/frame.h"
#include "data/globals.h"
#include "data/sql.h"
#include "forms/reportforms.h"
#include "reports/dialogs/reportpanel.h"
#include "ui/help.h"
#include "ui/messages.h"
#include "ui/panel.h"
#include "ui/period.h"
#include "ui/progresstest.h"
#include "ui/reportdlg.h"
#include "ui/reportprogress_fortests.h"
#include "core/periodpresets_fortests.h"

#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

constexpr int kSlot = 20;

// A report panel on the frame with one scratch table; its build step writes
// to the table, steps the progress and does what the test asks.
class FramePanel : public WithBalanceReportLayout<xParentCtrl> {
public:
    // How Build ends once its three steps are through: with a report, with a plain false, or with
    // an exception.
    enum class Then { Show, Fail, Throw };

    FramePanel()
        : m_frame({this, &periodEdit, &dateFromEdit, &dateToEdit, &clearBtn, &helpBtn, &selectBtn, &cancelBtn}, kSlot,
                  QStringLiteral("topic://Lodrek/app/Bilanss$et-ee"))
    {
        // The start date is added before the end date, and the slot's two texts are read back in
        // that same order.
        m_frame.settings().addDate(dateFromEdit).addDate(dateToEdit);
        m_frame.setScratch({QStringLiteral("create table T (X INTEGER)")}, {QStringLiteral("T")});
        // Three, to match the three calls of step() in Build.
        m_frame.setProgressTotal(3);
        m_frame.WhenBuild = [this](ReportRun &run) { return Build(run); };
        // Comes last, when the fields, the scratch table and the build step are all set.
        m_frame.Start();
    }

    // The frame sees the key first; the panel's own handling gets what the frame did not take.
    bool Key(QKeyEvent *e) override { return m_frame.Key(e) || xParentCtrl::Key(e); }
    void Activate() override { m_frame.Activate(); }

    int scratchRows() const
    {
        sql::Query q(m_frame.scratch()->db());
        const sql::FirstRow count = q.scalar(sql::Statement{QStringLiteral("select count(*) from T"), {}});
        // -1 stands apart from the 0 of an empty table, so a count that gave no row cannot pass
        // for a cleaned one.
        return count.hasRow() ? count.value().toInt() : -1;
    }

    ReportFrame m_frame;
    Then then = Then::Show;
    int builds = 0;
    int rowsAtStart = -1;
    bool lockedDuringRun = false;
    QString body; // the body the report window showed

private:
    bool Build(ReportRun &run)
    {
        ++builds;
        // Counted before the first insert, so that rows left by an earlier run would show as a
        // number above 0.
        rowsAtStart = scratchRows();
        // Has to be read in the middle of the run: by the time Run returns the fields are open
        // again.
        lockedDuringRun = !periodEdit.IsEditable() && dateFromEdit.isReadOnly() && dateToEdit.isReadOnly();
        sql::Query q(run.scratch()->db());
        for (int i = 0; i < 3; ++i) {
            q.exec(QStringLiteral("insert into T (X) values (?)"), {i});
            // A cancel leaves its rows behind: with the hook cancelling at position 2, two rows
            // are in T when Build returns false, and clearing them is up to the frame.
            if (!run.step())
                return false;
        }
        if (then == Then::Fail)
            return false;
        if (then == Then::Throw)
            throw std::runtime_error("katki");
        run.dlg().report.AddText(QStringLiteral("Sisu"));
        return true;
    }
};

// Closes the report window as soon as the run shows it, keeping its body.
void closeReportWhenShown(FramePanel &panel)
{
    // Owned by the panel, so when a run shows no report the timer keeps ticking in vain and goes
    // with the panel it refers to.
    auto *timer = new QTimer(&panel);
    timer->setInterval(1);
    QObject::connect(timer, &QTimer::timeout, timer, [&panel, timer] {
        if (auto *dlg = qobject_cast<ReportDlg *>(currentPanel())) {
            // The body is copied before the window is closed, for the tests read it after Run has
            // returned.
            panel.body = dlg->report.body();
            dlg->ClosePanel();
            // deleteLater and not delete, as this code runs inside the timer's own signal; the
            // stop keeps further ticks from coming before the deletion.
            timer->deleteLater();
            timer->stop();
        }
    });
    timer->start();
}

class ReportFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ParamsLocal().clear();
        // The hook answers whether to cancel; false lets a run go through. Tests of the real
        // progress window put an empty hook in its place.
        reportprogress::setTestHook([](int, int) { return false; });
    }
    void TearDown() override
    {
        reportprogress::setTestHook({});
        ParamsLocal().clear();
        PeriodPresets::setClock({});
    }
    ScriptedDialogs dialogs;
};

} // namespace

TEST_F(ReportFrameTest, RunStoresDatesAsTextsAndANewPanelRestoresThem)
{
    {
        // This panel is destroyed before the next one is built, so the dates can reach the new
        // panel just through the stored slot.
        FramePanel p;
        p.dateFromEdit.SetData(QDate(2015, 1, 1));
        p.dateToEdit.SetData(QDate(2015, 12, 31));
        closeReportWhenShown(p);
        p.m_frame.Run();
        EXPECT_EQ(p.builds, 1);
        EXPECT_EQ(p.body, QStringLiteral("Sisu"));
    }
    // Our own frame: two stored date texts.
    QString from, to;
    ASSERT_TRUE(frame::loadFromString(ParamsLocal().slot(kSlot), [&](FrameReader &r) { return r.text(from) && r.text(to); }));
    EXPECT_EQ(from, QStringLiteral("2015-01-01"));
    EXPECT_EQ(to, QStringLiteral("2015-12-31"));

    FramePanel again;
    EXPECT_EQ(again.m_frame.dateFrom(), QDate(2015, 1, 1));
    EXPECT_EQ(again.m_frame.dateTo(), QDate(2015, 12, 31));
}

TEST_F(ReportFrameTest, TodayRunReopensAsYesterdayTheNextDay)
{
    PeriodPresets::setClock([] { return QDate(2016, 3, 1); });
    {
        FramePanel p;
        p.periodEdit.SetData(PeriodPresets::Today);
        p.m_frame.trio()->PeriodChanged();
        // The build fails here, yet the next panel finds the dates: storing them does not wait for
        // a successful report.
        p.then = FramePanel::Then::Fail;
        p.m_frame.Run();
    }
    PeriodPresets::setClock([] { return QDate(2016, 3, 2); });
    FramePanel next;
    EXPECT_EQ(next.m_frame.dateFrom(), QDate(2016, 3, 1));
    // What is stored is a date, not the preset: 1 March was today when the run was made, and on 2
    // March the same day is matched as yesterday.
    EXPECT_EQ(next.periodEdit.GetData().toInt(), int(PeriodPresets::Yesterday));
    EXPECT_EQ(next.periodEdit.GetText(), QStringLiteral("Eile"));
}

TEST_F(ReportFrameTest, ASlotThatDoesNotLoadLeavesTheFieldsEmpty)
{
    // Three ways to fail: no frame at all, a frame too short and one too long. The last two begin
    // with a readable date, so a field filled before the failure was noticed would show.
    for (const QString &slot : {QStringLiteral("rubbish"), frame::storeAsString([](FrameWriter &w) {
                                    w.text(QStringLiteral("2015-01-01"));
                                }), // one field short
                                frame::storeAsString([](FrameWriter &w) {
                                    w.text(QStringLiteral("2015-01-01"));
                                    w.text(QStringLiteral("2015-01-31"));
                                    w.int32(7); // one too many
                                })}) {
        ParamsLocal().setSlot(kSlot, slot);
        FramePanel p;
        EXPECT_TRUE(p.dateFromEdit.GetText().isEmpty());
        EXPECT_TRUE(p.dateToEdit.GetText().isEmpty());
        EXPECT_EQ(p.periodEdit.GetData().toInt(), 0);
    }
}

TEST_F(ReportFrameTest, StartAfterEndWarnsAndChangesNothing)
{
    // Any text will do: it does not load as dates, and finding it unchanged afterwards shows that
    // a refused run stores nothing.
    ParamsLocal().setSlot(kSlot, QStringLiteral("kept"));
    FramePanel p;
    p.dateFromEdit.SetData(QDate(2015, 2, 1));
    p.dateToEdit.SetData(QDate(2015, 1, 31));
    p.m_frame.Run();
    EXPECT_EQ(p.builds, 0);
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("Alguskuupäev on suurem lõppkuupäevast!"));
    EXPECT_EQ(ParamsLocal().slot(kSlot), QStringLiteral("kept"));
}

TEST_F(ReportFrameTest, AnUnreadableDateStopsTheRunWithItsOwnMessage)
{
    FramePanel p;
    p.dateFromEdit.setText(QStringLiteral("31.02.2015")); // no such day: not "from the beginning"
    p.dateToEdit.SetData(QDate(2015, 1, 31));
    p.m_frame.Run();
    EXPECT_EQ(p.builds, 0);
    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_EQ(dialogs.shown()[0].kind, ShownDialog::Warning);
    // The text must differ from the wrong-order warning, or the user would be told to look at the
    // order of the dates and not at the unreadable one.
    EXPECT_NE(dialogs.lastText(), QStringLiteral("Alguskuupäev on suurem lõppkuupäevast!"));
    EXPECT_TRUE(ParamsLocal().slot(kSlot).isEmpty());
}

TEST_F(ReportFrameTest, AnEmptyEndDateIsAnOpenEnd)
{
    FramePanel p;
    p.dateFromEdit.SetData(QDate(2015, 2, 1));
    p.then = FramePanel::Then::Fail;
    p.m_frame.Run();
    EXPECT_EQ(p.builds, 1);
    EXPECT_EQ(dialogs.count(), 0);
    // With no end date the line stops after the start, without the word "kuni".
    EXPECT_EQ(p.m_frame.periodLine(), QStringLiteral("Periood: 01.02.2015&"));
}

TEST_F(ReportFrameTest, OnlyAnEndDateGivesTwoBlanksInThePeriodLine)
{
    FramePanel p;
    p.dateToEdit.SetData(QDate(2015, 2, 1));
    // The empty start date leaves the blank before it and the blank after it side by side. With
    // both dates empty, the whole line is empty, label included.
    EXPECT_EQ(p.m_frame.periodLine(), QStringLiteral("Periood:  kuni 01.02.2015&"));
    p.dateToEdit.SetData(QVariant());
    EXPECT_TRUE(p.m_frame.periodLine().isEmpty());
}

TEST_F(ReportFrameTest, InputsAreLockedDuringTheRunAndEveryWayOutCleansUp)
{
    for (FramePanel::Then then : {FramePanel::Then::Show, FramePanel::Then::Fail, FramePanel::Then::Throw}) {
        FramePanel p;
        p.then = then;
        // Armed in all three rounds, though just the Show round opens a window for it to close.
        closeReportWhenShown(p);
        p.m_frame.Run();
        EXPECT_TRUE(p.lockedDuringRun);
        EXPECT_EQ(p.rowsAtStart, 0);
        // Build put three rows in before it ended in any of the three ways, so 0 here means that
        // the frame emptied the table.
        EXPECT_EQ(p.scratchRows(), 0);
        EXPECT_TRUE(p.periodEdit.IsEditable());
        EXPECT_FALSE(p.dateFromEdit.isReadOnly());
        EXPECT_FALSE(p.m_frame.isRunning());
    }
    // One message over all three rounds: the exception's text is shown, while a build that returns
    // false ends silently.
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("katki")});
}

TEST_F(ReportFrameTest, ACancelledRunShowsNothingAndTheNextRunStartsEmpty)
{
    FramePanel p;
    // Cancels at the second of three steps, after two rows have been written.
    reportprogress::setTestHook([](int position, int) { return position == 2; });
    closeReportWhenShown(p);
    p.m_frame.Run();
    EXPECT_EQ(p.builds, 1);
    EXPECT_EQ(p.scratchRows(), 0);
    EXPECT_TRUE(p.body.isEmpty()); // no report window was shown

    reportprogress::setTestHook([](int, int) { return false; });
    closeReportWhenShown(p);
    p.m_frame.Run();
    EXPECT_EQ(p.rowsAtStart, 0);
    EXPECT_EQ(p.body, QStringLiteral("Sisu"));
}

// The window of a run is titled with the program's title and centred over
// the panel the run is for, whichever window is active; it is gone when the
// report window shows.
TEST_F(ReportFrameTest, TheRunsProgressWindowIsTitledAndCentredOverThePanel)
{
    reportprogress::setTestHook({});
    const ProgressShownAtOnce atOnce;
    FramePanel p;
    p.setGeometry(80, 50, 760, 520);
    p.show();
    const AnotherWindowActive other;
    // Set up before the run, because the progress window is already gone when Run returns.
    ProgressWatch watch;
    closeReportWhenShown(p);
    p.m_frame.Run();
    EXPECT_EQ(p.body, QStringLiteral("Sisu"));
    expectTitledAndCentred(watch, screenCentre(p));
    EXPECT_TRUE(progressWindowsShown().isEmpty());
}

// A box in the middle of a run closes its window before it shows; the run
// goes on under a new one.
TEST_F(ReportFrameTest, ABoxClosesTheRunsWindowAndTheRunGoesOnUnderANewOne)
{
    reportprogress::setTestHook({});
    const ProgressShownAtOnce atOnce;
    QWidget over;
    over.setGeometry(80, 50, 600, 400);
    over.show();
    ReportProgress progress(&over);
    progress.Reset(4);
    ASSERT_TRUE(progress.Step());
    ASSERT_EQ(progressWindowsShown().size(), 1);
    QList<int> underBox;
    // Counts the progress windows at the moment the box is shown; a count taken after the box
    // could not tell when the window closed.
    dialogs.watch([&underBox](const ShownDialog &) { underBox << int(progressWindowsShown().size()); });
    EXPECT_FALSE(PromptYesNo(QStringLiteral("Kas jätkame?")));
    // The callback refers to a local list, while the fixture's dialogs live on after the test
    // body.
    dialogs.watch({});
    EXPECT_EQ(underBox, QList<int>{0});
    EXPECT_TRUE(progressWindowsShown().isEmpty());
    ASSERT_TRUE(progress.Step());
    EXPECT_EQ(progressWindowsShown().size(), 1);
    progress.Close();
    EXPECT_TRUE(progressWindowsShown().isEmpty());
}

TEST_F(ReportFrameTest, ProgressCountsStepsAndACancelSticks)
{
    ReportProgress progress;
    QList<int> seen;
    reportprogress::setTestHook([&](int position, int total) {
        // Packs both numbers into one: 13 is position 1 of 3, 23 is position 2 of 3.
        seen << position * 10 + total;
        return position == 2;
    });
    progress.Reset(3);
    EXPECT_TRUE(progress.Step());
    EXPECT_FALSE(progress.Step());
    EXPECT_TRUE(progress.Canceled());
    EXPECT_FALSE(progress.Step());
    EXPECT_EQ(seen, (QList<int>{13, 23})); // asked until the cancel, then no more
    // Reset is what lifts a cancel: it puts the position back to 0 and the same object can count
    // again.
    progress.Reset(3);
    EXPECT_FALSE(progress.isCanceled());
    EXPECT_EQ(progress.position(), 0);
}

TEST_F(ReportFrameTest, ClearEmptiesTheDatesAndKeepsThePreset)
{
    // A fixed day makes the preset's dates known: on 10 June 2015 this month begins on 1 June.
    PeriodPresets::setClock([] { return QDate(2015, 6, 10); });
    FramePanel p;
    p.periodEdit.SetData(PeriodPresets::ThisMonth);
    p.m_frame.trio()->PeriodChanged();
    EXPECT_EQ(p.m_frame.dateFrom(), QDate(2015, 6, 1));
    p.clearBtn.click();
    EXPECT_TRUE(p.dateFromEdit.GetText().isEmpty());
    EXPECT_TRUE(p.dateToEdit.GetText().isEmpty());
    EXPECT_EQ(p.periodEdit.GetText(), QStringLiteral("See kuu"));
}

TEST_F(ReportFrameTest, CtrlEnterRunsEnterMovesEscClosesAndF1DoesNothing)
{
    int helpCalls = 0;
    setHelpHandler([&](const QString &) { ++helpCalls; });
    FramePanel p;
    // A failing build shows no report window, so the run started by the key returns without
    // anything having to close it.
    p.then = FramePanel::Then::Fail;
    p.show();
    p.dateToEdit.setFocus();
    QTest::keyClick(&p.dateToEdit, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(p.builds, 1);
    p.dateFromEdit.setFocus();
    QTest::keyClick(&p.dateFromEdit, Qt::Key_Return);
    // Still 1: Enter without Ctrl started no second run.
    EXPECT_EQ(p.builds, 1);
    QTest::keyClick(&p.dateToEdit, Qt::Key_F1);
    EXPECT_EQ(helpCalls, 0);
    p.helpBtn.click();
    EXPECT_EQ(helpCalls, 1);

    // Esc ends the panel's loop: run it in place of a caller.
    xParentCtrl caller;
    // Queued before RunPanel, which does not return until the panel is closed; the key press is
    // delivered from inside its loop.
    QTimer::singleShot(0, [&] { QTest::keyClick(&p.dateFromEdit, Qt::Key_Escape); });
    caller.RunPanel(p);
    EXPECT_FALSE(p.IsRunning());
    // The handler refers to a local counter and the fixture does not reset it, so it is taken away
    // here.
    setHelpHandler({});
}
