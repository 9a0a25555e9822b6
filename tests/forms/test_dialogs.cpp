/*
 * Drives the shared windows (find, pick list, error list, period, period filter, end date,
 * postings preview) through synthetic keys and clicks and checks their result codes, field texts
 * and message boxes. The fixture pins the preset clock to one day and holds the recorder of
 * message boxes that the validating windows report to. A test usually builds a window, shows it
 * with open(), sends input, then reads result() or the public fields. Calls that block until their
 * window closes, RunFind and RunPanel, need their answer queued on the event loop beforehand. The
 * preview tests also share one stored Params slot, so they empty it around their own use.
 */
#include "data/globals.h"
#include "data/values.h"
#include "forms/enddatedlg.h"
#include "forms/entriesdlg.h"
#include "forms/perioddlg.h"
#include "forms/smalldialogs.h"
#include "ui/messages.h"
#include "core/periodpresets_fortests.h"

#include <QApplication>
#include <QHeaderView>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

// The small shared windows driven headless with keys and clicks, as a user
// would; message boxes are answered by ScriptedDialogs.

namespace {

// The day after a leap day, so the presets cross a month end: yesterday is 29.02.2016, last month
// runs 01.02 to 29.02 and this month 01.03 to 31.03.
const QDate kToday(2016, 3, 1);

// GoogleTest builds a new fixture object for each test, so the recorded boxes start afresh, while
// the preset clock is static and has to be set and reset by hand.
class DialogsTest : public ::testing::Test {
protected:
    // Runs before the test body builds a window, so a preset worked out in a constructor already
    // sees the pinned day.
    void SetUp() override
    {
        PeriodPresets::setClock([] { return kToday; });
    }
    // The clock belongs to PeriodPresets and outlives the fixture; without this reset the fixed
    // day would carry over into later tests of the same program.
    void TearDown() override { PeriodPresets::setClock({}); }

    // Shows a window and gives it the focus, as exec() would.
    static void open(QWidget &w)
    {
        w.show();
        w.activateWindow();
        // Delivers the pending show and activation events; without them the focusWidget() checks
        // and the cell rectangles used by the tests could read a window that is not ready yet.
        QApplication::processEvents();
    }
    // Waits for an animated click to finish and the window to close.
    static void settle(QWidget &w)
    {
        // qWaitFor keeps processing events and returns as soon as the window is hidden, so the
        // minute is only an upper limit. A timeout is recorded as a failure, but the test goes on
        // to its next checks.
        EXPECT_TRUE(QTest::qWaitFor([&w] { return !w.isVisible(); }, 60000));
    }
    // Reads what the field displays, such as 29.02.2016, and not its stored value, so the checks
    // cover the local date format too.
    static QString dateText(const AxEditDate &e) { return e.text(); }

    // Collects the boxes for the whole test; a loop over several cases must call clear() between
    // them, or its counts include the boxes of earlier rows.
    ScriptedDialogs boxes;
};

} // namespace

// ---- find -----------------------------------------------------------------

TEST_F(DialogsTest, FindEnterConfirmsWithTheTextAsTyped)
{
    FindDlg dlg;
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Otsi"));
    open(dlg);
    dlg.findTextField.setFocus();
    QTest::keyClicks(&dlg.findTextField, QStringLiteral("Alfa"));
    QTest::keyClick(&dlg.findTextField, Qt::Key_Return);
    settle(dlg);
    EXPECT_EQ(dlg.result(), IDOK);
    EXPECT_EQ(dlg.findTextField.text(), QStringLiteral("Alfa"));
}

// Both ways out give IDCANCEL, but the field still holds the typed text afterwards, which is what
// lets RunFind remember it after a cancel.
TEST_F(DialogsTest, FindEscAndCloseBoxCancelButKeepTheText)
{
    FindDlg dlg;
    open(dlg);
    dlg.findTextField.setFocus();
    QTest::keyClicks(&dlg.findTextField, QStringLiteral("x"));
    QTest::keyClick(&dlg.findTextField, Qt::Key_Escape);
    settle(dlg);
    EXPECT_EQ(dlg.result(), IDCANCEL);
    EXPECT_EQ(dlg.findTextField.text(), QStringLiteral("x"));

    FindDlg dlg2;
    open(dlg2);
    dlg2.close();
    EXPECT_EQ(dlg2.result(), IDCANCEL);
}

TEST_F(DialogsTest, ListFindKeepsTheTextAndReportsNoResult)
{
    // Answers the modal find window once it runs.
    const auto answer = [](const QString &typed, Qt::Key key) {
        // The zero timer cannot fire until an event loop runs, which here is the one inside the
        // modal window. The text and key are captured by value because this helper has returned by
        // then.
        QTimer::singleShot(0, [typed, key] {
            auto *dlg = qobject_cast<FindDlg *>(QApplication::activeModalWidget());
            ASSERT_NE(dlg, nullptr);
            dlg->findTextField.setFocus();
            // Typing then replaces whatever the field starts with; otherwise "Alfa" could be
            // joined to a text remembered from the search before.
            dlg->findTextField.selectAll();
            QTest::keyClicks(&dlg->findTextField, typed);
            QTest::keyClick(&dlg->findTextField, key);
        });
    };
    QString last = QStringLiteral("vana");
    QStringList searched;
    // Stands in for the caller's search: it logs each text it is asked for and finds only "Alfa",
    // so one later run succeeds and one fails.
    const auto search = [&](const QString &t) {
        searched << t;
        return t == QStringLiteral("Alfa");
    };

    // Has to come before RunFind, which does not return until the window has been answered.
    answer(QStringLiteral("Alfa"), Qt::Key_Return);
    EXPECT_TRUE(RunFind(nullptr, last, search));
    EXPECT_EQ(last, QStringLiteral("Alfa"));
    EXPECT_EQ(boxes.count(), 0);

    // The search returns false for "Beeta", so RunFind returns false as well and shows one
    // information box; the successful run before it showed none.
    answer(QStringLiteral("Beeta"), Qt::Key_Return);
    EXPECT_FALSE(RunFind(nullptr, last, search));
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Ei leidnud otsitavat")});
    EXPECT_EQ(boxes.shown().first().kind, ShownDialog::Information);

    // Cancelled: the text is kept all the same, and nothing is searched.
    answer(QStringLiteral("Gamma"), Qt::Key_Escape);
    EXPECT_FALSE(RunFind(nullptr, last, search));
    EXPECT_EQ(last, QStringLiteral("Gamma"));
    // "Gamma" is absent although last now holds it: remembering the text and searching for it are
    // separate steps.
    EXPECT_EQ(searched, (QStringList{QStringLiteral("Alfa"), QStringLiteral("Beeta")}));
}

// ---- pick list --------------------------------------------------------------

TEST_F(DialogsTest, PickListWithoutRowsGivesMinusOne)
{
    ReportListDlg dlg(QStringLiteral("Vali raport"));
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Vali raport"));
    open(dlg);
    QTest::keyClick(&dlg.gridCtrl, Qt::Key_Return);
    EXPECT_EQ(dlg.GetIndex(), -1);
    EXPECT_FALSE(dlg.isVisible());

    // This window is never shown; click() still triggers the button, and with no rows the index
    // stays -1.
    ReportListDlg dlg2(QStringLiteral("Vali raport"));
    dlg2.selectBtn.click();
    EXPECT_EQ(dlg2.GetIndex(), -1);
}

// Enter and a double click return the row, while Esc and the close box return -1 even with the
// cursor on a row, so -1 means nothing was chosen.
TEST_F(DialogsTest, PickListDoubleClickEnterEscAndCloseBox)
{
    // The order of adding gives the index: "Arve" is 0, "Saateleht" 1, "Ümbrik" 2 and "Kviitung"
    // 3.
    const auto fill = [](ReportListDlg &d) {
        for (const char *t : {"Arve", "Saateleht", "Ümbrik", "Kviitung"})
            d.Add(QString::fromUtf8(t));
    };
    ReportListDlg dlg(QStringLiteral("Vali raport"));
    fill(dlg);
    open(dlg);
    EXPECT_TRUE(dlg.gridCtrl.horizontalHeader()->isHidden());
    // The rectangle is in viewport coordinates, which is why the clicks below go to the viewport
    // and not to the grid. It is taken after open(), once the rows are laid out.
    const QRect third = dlg.gridCtrl.visualRect(dlg.gridCtrl.CellIndex(2, 0));
    // A real double click: press and release, then the double-click event.
    QTest::mouseClick(dlg.gridCtrl.viewport(), Qt::LeftButton, {}, third.center());
    QTest::mouseDClick(dlg.gridCtrl.viewport(), Qt::LeftButton, {}, third.center());
    EXPECT_EQ(dlg.GetIndex(), 2);
    EXPECT_EQ(dlg.result(), IDOK);

    ReportListDlg byEnter(QStringLiteral("Vali raport"));
    fill(byEnter);
    open(byEnter);
    byEnter.gridCtrl.setFocus();
    byEnter.gridCtrl.SetCursor(1);
    QTest::keyClick(&byEnter.gridCtrl, Qt::Key_Return);
    EXPECT_EQ(byEnter.GetIndex(), 1);

    ReportListDlg byEsc(QStringLiteral("Vali raport"));
    fill(byEsc);
    open(byEsc);
    // Puts the cursor on a real row first, so the -1 below comes from Esc and not from a list
    // without a current row.
    byEsc.gridCtrl.SetCursor(1);
    QTest::keyClick(&byEsc.gridCtrl, Qt::Key_Escape);
    EXPECT_EQ(byEsc.GetIndex(), -1);
    EXPECT_FALSE(byEsc.isVisible());

    ReportListDlg byClose(QStringLiteral("Vali ettevõte"));
    fill(byClose);
    open(byClose);
    byClose.gridCtrl.SetCursor(3);
    byClose.close();
    EXPECT_EQ(byClose.GetIndex(), -1);
}

// ---- error list -------------------------------------------------------------

TEST_F(DialogsTest, ErrorListShowsOneLinePerError)
{
    ErrListDlg dlg;
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Vigade nimekiri"));
    dlg.errEdit.SetQTF(QString());
    EXPECT_TRUE(dlg.errEdit.toPlainText().isEmpty());
    // In this markup "&" ends a line and "[* ...]" contributes just its inner text, so "[* Arve
    // 12] summa on null&" reads as "Arve 12 summa on null".
    dlg.errEdit.SetQTF(QStringLiteral("Kliendil puudub konto&[* Arve 12] summa on null&"));
    // Compares the first two lines only, since the closing "&" may leave an empty line after them.
    EXPECT_EQ(dlg.errEdit.toPlainText().split(QLatin1Char('\n')).mid(0, 2),
              (QStringList{QStringLiteral("Kliendil puudub konto"), QStringLiteral("Arve 12 summa on null")}));
    open(dlg);
    dlg.closeBtn.click();
    EXPECT_FALSE(dlg.isVisible());
}

// ---- period window ----------------------------------------------------------

TEST_F(DialogsTest, PeriodWindowRefusesAMissingEndOrAReversedPeriod)
{
    struct Case {
        const char *from;
        const char *to;
        const char *message; // nullptr: accepted
    };
    // An empty start is an open bound and a one-day period is valid, but the end is required. The
    // second row has a start and no end and gets the message about the missing end, not the one
    // about the order.
    const Case cases[] = {
        {"", "", "Lõppkuupäev peab olema määratud!"},
        {"01.02.2016", "", "Lõppkuupäev peab olema määratud!"},
        {"", "31.01.2016", nullptr},
        {"01.02.2016", "31.01.2016", "Alguskuupäev on suurem lõppkuupäevast!"},
        {"31.01.2016", "31.01.2016", nullptr},
    };
    for (const Case &c : cases) {
        // Adds the two dates of the row to any failure message, as the checks are the same lines
        // for each row.
        SCOPED_TRACE(std::string(c.from) + " - " + c.to);
        boxes.clear();
        PeriodDlg dlg;
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Vali periood"));
        dlg.dateFromEdit.SetData(QString::fromLatin1(c.from));
        dlg.dateToEdit.SetData(QString::fromLatin1(c.to));
        open(dlg);
        dlg.selectBtn.click();
        if (c.message) {
            EXPECT_EQ(boxes.texts(), QStringList{QString::fromUtf8(c.message)});
            // A refusal leaves the window open so that the user can correct the dates; only an
            // accepted period closes it.
            EXPECT_TRUE(dlg.isVisible());
        } else {
            EXPECT_EQ(boxes.count(), 0);
            EXPECT_EQ(dlg.result(), IDOK);
            EXPECT_FALSE(dlg.isVisible());
        }
    }
}

// One window serves all the steps, so the refused Ctrl+Enter must leave it open for the focus
// checks that follow.
TEST_F(DialogsTest, PeriodWindowKeys)
{
    PeriodDlg dlg;
    open(dlg);
    // Ctrl+Enter validates like the select button.
    dlg.dateFromEdit.setFocus();
    // Both dates are still empty, so validation stops at the missing end.
    QTest::keyClick(&dlg.dateFromEdit, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("Lõppkuupäev peab olema määratud!"));
    EXPECT_TRUE(dlg.isVisible());

    // Enter and Tab move forward over the labels, Shift+Enter back; the focus
    // stops at both ends.
    QTest::keyClick(&dlg.dateFromEdit, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), &dlg.dateToEdit);
    QTest::keyClick(&dlg.dateToEdit, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), &dlg.clearBtn);
    QTest::keyClick(&dlg.clearBtn, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), &dlg.dateToEdit);
    dlg.cancelBtn.setFocus();
    QTest::keyClick(&dlg.cancelBtn, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), &dlg.cancelBtn);
    dlg.periodEdit.setFocus();
    // Qt reports Shift+Tab as Key_Backtab with the Shift modifier, so the key is sent in that
    // form.
    QTest::keyClick(&dlg.periodEdit, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), &dlg.periodEdit);
    EXPECT_TRUE(dlg.isVisible());

    // Esc cancels without validating.
    boxes.clear();
    QTest::keyClick(&dlg.periodEdit, Qt::Key_Escape);
    EXPECT_EQ(dlg.result(), IDCANCEL);
    EXPECT_EQ(boxes.count(), 0);
}

// Both windows have empty dates, which the select button would refuse with a message; a count of
// zero therefore shows that these exits skip validation.
TEST_F(DialogsTest, PeriodWindowCancelAndCloseBoxNeverValidate)
{
    PeriodDlg a;
    open(a);
    a.cancelBtn.click();
    EXPECT_EQ(a.result(), IDCANCEL);
    PeriodDlg b;
    open(b);
    b.close();
    EXPECT_EQ(b.result(), IDCANCEL);
    EXPECT_EQ(boxes.count(), 0);
}

// The steps build on each other: each starts from the dates and the preset text that the one
// before left behind.
TEST_F(DialogsTest, PresetsFillAndFollowTheDates)
{
    PeriodDlg dlg;
    open(dlg);
    // A caller's dates are not recognised until the user edits one.
    dlg.dateFromEdit.SetData(QDate(2016, 3, 1));
    // These dates are exactly "Täna" under the pinned clock, yet the period field stays empty
    // because SetData is not an edit by the user.
    dlg.dateToEdit.SetData(QDate(2016, 3, 1));
    EXPECT_TRUE(dlg.periodEdit.text().isEmpty());

    // Typing e completes "Eile" and fills yesterday, 29.02.2016, into both.
    dlg.periodEdit.setFocus();
    QTest::keyClick(&dlg.periodEdit, Qt::Key_E);
    EXPECT_EQ(dlg.periodEdit.text(), QStringLiteral("Eile"));
    EXPECT_EQ(dateText(dlg.dateFromEdit), QStringLiteral("29.02.2016"));
    EXPECT_EQ(dateText(dlg.dateToEdit), QStringLiteral("29.02.2016"));

    // Editing a date by hand: the period field follows the dates.
    dlg.dateToEdit.setFocus();
    dlg.dateToEdit.selectAll();
    // The start is still 29.02.2016, so the period becomes 29.02 to 01.03, which matches no
    // preset. Once the start is also typed as 01.03.2016 below, both dates are today and "Täna"
    // appears.
    QTest::keyClicks(&dlg.dateToEdit, QStringLiteral("01.03.2016"));
    EXPECT_TRUE(dlg.periodEdit.text().isEmpty());
    dlg.dateFromEdit.setFocus();
    dlg.dateFromEdit.selectAll();
    QTest::keyClicks(&dlg.dateFromEdit, QStringLiteral("01.03.2016"));
    EXPECT_EQ(dlg.periodEdit.text(), QStringLiteral("Täna"));

    // Text that begins no preset changes no date.
    dlg.periodEdit.setFocus();
    dlg.periodEdit.selectAll();
    QTest::keyClick(&dlg.periodEdit, Qt::Key_X);
    EXPECT_EQ(dateText(dlg.dateFromEdit), QStringLiteral("01.03.2016"));

    // "Puhasta" empties the dates; the period field keeps what it shows.
    dlg.periodEdit.SetData(PeriodPresets::Today);
    dlg.clearBtn.click();
    EXPECT_TRUE(dateText(dlg.dateFromEdit).isEmpty());
    EXPECT_TRUE(dateText(dlg.dateToEdit).isEmpty());
    EXPECT_EQ(dlg.periodEdit.text(), QStringLiteral("Täna"));
}

TEST_F(DialogsTest, PickingAPresetFromTheList)
{
    PeriodDlg dlg;
    open(dlg);
    dlg.periodEdit.DropList();
    // FindKey turns the preset's key into its place in the list, which is what Pick takes. From
    // 01.03.2016 last month ends on the 29th.
    dlg.period.Pick(dlg.period.FindKey(PeriodPresets::LastMonth));
    EXPECT_EQ(dlg.periodEdit.text(), QStringLiteral("Eelmine kuu"));
    EXPECT_EQ(dateText(dlg.dateFromEdit), QStringLiteral("01.02.2016"));
    EXPECT_EQ(dateText(dlg.dateToEdit), QStringLiteral("29.02.2016"));
    dlg.periodEdit.DropList();
    // The empty preset is a choice too: picking it clears both dates instead of leaving last
    // month's.
    dlg.period.Pick(dlg.period.FindKey(PeriodPresets::None));
    EXPECT_TRUE(dateText(dlg.dateFromEdit).isEmpty());
    EXPECT_TRUE(dateText(dlg.dateToEdit).isEmpty());
}

// ---- period filter window ---------------------------------------------------

TEST_F(DialogsTest, PeriodFilterShowsThePresetOfTheStoredDates)
{
    // The record keeps ISO dates and the fields show local ones. Unlike dates set on an open
    // PeriodDlg, the stored ones are matched to a preset at once: 01.03 to 31.03 is "See kuu".
    FilterSettings f;
    f.active = true;
    f.dateFrom = QStringLiteral("2016-03-01");
    f.dateTo = QStringLiteral("2016-03-31");
    PeriodFilterDlg dlg(f);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Vali periood"));
    EXPECT_EQ(dateText(dlg.dateFromEdit), QStringLiteral("01.03.2016"));
    EXPECT_EQ(dlg.periodEdit.text(), QStringLiteral("See kuu"));
}

TEST_F(DialogsTest, PeriodFilterAcceptSetsTheDatesAndTheActiveFlag)
{
    struct Case {
        const char *from;
        const char *to;
        bool accepted;
        bool active;
    };
    // One bound is enough to make the filter active, and with neither it is accepted but inactive.
    // A missing end is allowed here, unlike in PeriodDlg; only a reversed period is refused.
    const Case cases[] = {
        {"", "31.01.2016", true, true},
        {"01.01.2016", "", true, true}, // no upper bound
        {"", "", true, false},
        {"01.02.2016", "31.01.2016", false, false},
    };
    // Starts active and with an old start date, so the row with two empty dates must really switch
    // the flag off and empty the date. The client and the paid state must come through unchanged.
    FilterSettings given;
    given.active = true;
    given.dateFrom = QStringLiteral("2015-01-01");
    given.client = QStringLiteral("K1");
    given.paid = FilterSettings::Unpaid;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.from) + " - " + c.to);
        boxes.clear();
        PeriodFilterDlg dlg(given);
        dlg.dateFromEdit.SetData(QString::fromLatin1(c.from));
        dlg.dateToEdit.SetData(QString::fromLatin1(c.to));
        open(dlg);
        dlg.selectBtn.click();
        if (!c.accepted) {
            EXPECT_EQ(boxes.lastText(), QStringLiteral("Alguskuupäev on suurem lõppkuupäevast!"));
            EXPECT_TRUE(dlg.isVisible());
            continue;
        }
        EXPECT_EQ(dlg.result(), IDOK);
        EXPECT_EQ(dlg.filter.active, c.active);
        // The first character tells an empty bound from a filled one: "01.01.2016" is expected
        // back as "2016-01-01", an empty bound as an empty text.
        EXPECT_EQ(dlg.filter.dateFrom, *c.from ? ToIsoDateText(QString::fromLatin1(c.from)) : QString());
        EXPECT_EQ(dlg.filter.dateTo, *c.to ? ToIsoDateText(QString::fromLatin1(c.to)) : QString());
        EXPECT_EQ(dlg.filter.client, QStringLiteral("K1"));
        EXPECT_EQ(dlg.filter.paid, FilterSettings::Unpaid);
    }
}

// The window edits its own copy of the record. The clear button changes dlg.filter at once,
// without waiting for select, while the record passed in stays as it was.
TEST_F(DialogsTest, PeriodFilterClearThenCancelLeavesTheCallersRecord)
{
    FilterSettings given;
    given.active = true;
    given.dateFrom = QStringLiteral("2016-01-01");
    given.dateTo = QStringLiteral("2016-01-31");
    PeriodFilterDlg dlg(given);
    open(dlg);
    dlg.clearBtn.click();
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_FALSE(dlg.filter.active);
    EXPECT_TRUE(dlg.filter.dateFrom.isEmpty());
    EXPECT_TRUE(dlg.periodEdit.text().isEmpty());
    dlg.dateFromEdit.setFocus();
    QTest::keyClick(&dlg.dateFromEdit, Qt::Key_Escape);
    EXPECT_EQ(dlg.result(), IDCANCEL);
    EXPECT_EQ(given.dateFrom, QStringLiteral("2016-01-01")); // the caller's copy
}

TEST_F(DialogsTest, PeriodWindowsReportATypedTextThatIsNoDate)
{
    // 31.02 is no date: it is reported, never taken as an empty (open) bound.
    struct Case {
        const char *from;
        const char *to;
    };
    const Case cases[] = {{"31.02.2016", "31.03.2016"}, {"01.02.2016", "31.02.2016"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.from) + " - " + c.to);
        // Runs each pair through both windows, since they share the rule but are separate types.
        for (bool filterWindow : {false, true}) {
            boxes.clear();
            // Owns whichever window is built; the three pointers below point at its members and
            // are valid only as long as it lives.
            std::unique_ptr<QDialog> owner;
            AxEditDate *from = nullptr;
            AxEditDate *to = nullptr;
            QPushButton *select = nullptr;
            FilterSettings given;
            if (filterWindow) {
                auto *dlg = new PeriodFilterDlg(given);
                owner.reset(dlg);
                from = &dlg->dateFromEdit, to = &dlg->dateToEdit, select = &dlg->selectBtn;
            } else {
                auto *dlg = new PeriodDlg;
                owner.reset(dlg);
                from = &dlg->dateFromEdit, to = &dlg->dateToEdit, select = &dlg->selectBtn;
            }
            open(*owner);
            from->setFocus();
            // Typed key by key, not set with SetData, so that the field really holds a text that
            // is no date.
            QTest::keyClicks(from, QString::fromLatin1(c.from));
            QTest::keyClick(from, Qt::Key_Return);
            // Return moves on even from 31.02.2016: leaving the field does not check the date,
            // only accepting the window does.
            ASSERT_EQ(QApplication::focusWidget(), to);
            QTest::keyClicks(to, QString::fromLatin1(c.to));
            QTest::keyClick(to, Qt::Key_Return, Qt::ControlModifier);
            // Exactly one box in all, so neither the typing nor the move between the fields has
            // reported anything.
            EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Vigane kuupäev")});
            EXPECT_TRUE(owner->isVisible());
            boxes.clear();
            // The select button must refuse in the same way as Ctrl+Enter, again with a single
            // box.
            select->click();
            EXPECT_EQ(boxes.count(), 1);
            EXPECT_TRUE(owner->isVisible());
        }
    }
}

// ---- end-date window --------------------------------------------------------

TEST_F(DialogsTest, EndDateRefusesAnEmptyDate)
{
    EndDateDlg dlg;
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Vali kuupäev"));
    open(dlg);
    dlg.selectBtn.click();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Sisesta kuupäev!")});
    EXPECT_TRUE(dlg.isVisible());
    dlg.dateToEdit.setFocus();
    QTest::keyClicks(&dlg.dateToEdit, QStringLiteral("31.12.2015"));
    QTest::keyClick(&dlg.dateToEdit, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(dlg.result(), IDOK);
    EXPECT_EQ(dlg.dateToEdit.GetData(), QVariant(QDate(2015, 12, 31)));
    // Still the one box from the refusal above, so accepting the typed date added none.
    EXPECT_EQ(boxes.count(), 1);
}

TEST_F(DialogsTest, EndDateCancelsWithoutAMessageAndReturnsACallersDate)
{
    EndDateDlg a;
    open(a);
    a.dateToEdit.setFocus();
    QTest::keyClick(&a.dateToEdit, Qt::Key_Escape);
    EXPECT_EQ(a.result(), IDCANCEL);
    EndDateDlg b;
    open(b);
    b.cancelBtn.click();
    EXPECT_EQ(b.result(), IDCANCEL);
    EndDateDlg c;
    open(c);
    c.close();
    EXPECT_EQ(c.result(), IDCANCEL);
    EXPECT_EQ(boxes.count(), 0);

    EndDateDlg d;
    // A stored ISO date is turned into local text before it is set: "2015-06-30" shows as
    // 30.06.2015 and comes back from GetData as a QDate.
    d.dateToEdit.SetData(IsoToLocalDateText(QStringLiteral("2015-06-30")));
    open(d);
    EXPECT_EQ(dateText(d.dateToEdit), QStringLiteral("30.06.2015"));
    d.selectBtn.click();
    EXPECT_EQ(d.result(), IDOK);
    EXPECT_EQ(d.dateToEdit.GetData(), QVariant(QDate(2015, 6, 30)));
}

// ---- postings preview -------------------------------------------------------

namespace {
// Builds a posting with a fixed entry number, document number and ISO date; the tests vary only
// the status, the account and the two amounts.
EntryLine line(int status, const char *account, double debit, double credit)
{
    EntryLine l;
    l.status = status;
    l.ENTRYNO = qlonglong(7);
    l.DOCNO = QStringLiteral("A-1");
    l.TRDATE = QStringLiteral("2015-07-31");
    l.ACCOUNT = QString::fromLatin1(account);
    l.DSUM = debit;
    l.CSUM = credit;
    return l;
}

// Goes through the model's display role and so returns the formatted text; the grid's Get returns
// the value beneath it, and the tests compare the two.
QString cell(const GridCtrl &g, int row, const char *col)
{
    return g.Model()->data(g.CellIndex(row, g.FindCol(QString::fromLatin1(col))), Qt::DisplayRole).toString();
}
} // namespace

TEST_F(DialogsTest, PreviewFromAnEditorListsEveryLineWithTheNote)
{
    // A default-constructed QSqlDatabase has no connection behind it; the lines are assigned
    // directly, so the preview is tested without a database.
    Entries entries{QSqlDatabase()};
    entries.lines = {line(EntryLine::New, "1210", 1234.5, 0), line(EntryLine::Changed, "4000", 0, 1234.504),
                     line(EntryLine::ToDelete, "2610", 0, 0)};
    EntriesDlg dlg(entries, false);
    EXPECT_EQ(dlg.infoLbl.text(), QStringLiteral("NB! Sellised lausendid moodustatakse dokumendi salvestamisel"));
    // Asserted and not merely expected, because the checks below read rows 0 to 2.
    ASSERT_EQ(dlg.gridCtrl.GetCount(), 3);
    EXPECT_EQ(cell(dlg.gridCtrl, 0, "DSUM"), QStringLiteral("1234,50"));
    EXPECT_EQ(cell(dlg.gridCtrl, 1, "CSUM"), QStringLiteral("1234,50"));
    EXPECT_EQ(dlg.gridCtrl.Get(1, QStringLiteral("CSUM")), QVariant(1234.504)); // unrounded underneath
    EXPECT_EQ(cell(dlg.gridCtrl, 2, "ACCOUNT"), QStringLiteral("2610"));
    EXPECT_EQ(dlg.gridCtrl.Get(2, QStringLiteral("Status")), QVariant(int(EntryLine::ToDelete)));
    // As the build gave it, not as a stored date.
    EXPECT_EQ(cell(dlg.gridCtrl, 0, "TRDATE"), QStringLiteral("2015-07-31"));
    EXPECT_TRUE(dlg.gridCtrl.Column(QStringLiteral("Status")).IsHidden());
    EXPECT_EQ(dlg.gridCtrl.Column(QStringLiteral("DSUM")).Caption(), QStringLiteral("Deebet"));
}

// With true as the second argument the ISO date 2015-07-31 is shown as 31.07.2015 and the note
// stays empty; with false, as in the test above, it is the other way round.
TEST_F(DialogsTest, PreviewFromAListShowsStoredDatesAndNoNote)
{
    Entries entries{QSqlDatabase()};
    entries.lines = {line(EntryLine::Loaded, "1210", 10, 0)};
    EntriesDlg dlg(entries, true);
    EXPECT_TRUE(dlg.infoLbl.text().isEmpty());
    EXPECT_EQ(cell(dlg.gridCtrl, 0, "TRDATE"), QStringLiteral("31.07.2015"));

    Entries none{QSqlDatabase()};
    EntriesDlg empty(none, true);
    EXPECT_EQ(empty.gridCtrl.GetCount(), 0);
}

// The slot outlives the windows and the test, so it is emptied first to start from the default
// widths and again at the end to leave nothing for other tests.
TEST_F(DialogsTest, PreviewColumnWidthsLiveInParamsSlot43)
{
    Params().setSlot(EntriesDlg::kWidthsSlot, QString());
    Entries entries{QSqlDatabase()};
    entries.lines = {line(EntryLine::Loaded, "1210", 10, 0)};
    QString defaults;
    {
        EntriesDlg dlg(entries, true);
        defaults = dlg.gridCtrl.GetColumnWidths();
        // As a drag on the header leaves them.
        dlg.gridCtrl.ColumnWidths(QStringLiteral("30 40 50 60 123 80 90 100 110 120"));
        // The event is passed straight to Key(), whose true return means that the key was handled,
        // so the window need not be shown.
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        EXPECT_TRUE(dlg.Key(&esc));
    }
    // Read after the window is gone, so the widths must be stored by the time Esc has been handled
    // and the window destroyed.
    const QString stored = Params().slot(EntriesDlg::kWidthsSlot);
    EXPECT_EQ(stored, QStringLiteral("30 40 50 60 123 80 90 100 110 120"));
    EXPECT_NE(stored, defaults);
    // Another opener's preview starts with the widths the user left.
    EntriesDlg again(entries, false);
    // Opened with false where the first was opened with true: both kinds of preview share the one
    // slot.
    EXPECT_EQ(again.gridCtrl.GetColumnWidths(), stored);
    // F1 and Enter are not the preview's own keys.
    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    EXPECT_FALSE(again.Key(&f1));
    Params().setSlot(EntriesDlg::kWidthsSlot, QString());
}

TEST_F(DialogsTest, PreviewRunsInPlaceAndEscGivesTheWindowBack)
{
    PanelHost host;
    xParentCtrl page;
    host.resize(720, 520);
    host.SetMainPage(&page);
    host.show();
    QApplication::processEvents();

    Params().setSlot(EntriesDlg::kWidthsSlot, QString());
    Entries entries{QSqlDatabase()};
    entries.lines = {line(EntryLine::Loaded, "1210", 10, 0)};
    EntriesDlg dlg(entries, true);
    bool ran = false;
    // Queued before RunPanel, which blocks until the panel is closed; the lambda then runs inside
    // that call. Its captures by reference hold because the locals outlive the call.
    QMetaObject::invokeMethod(
        &host,
        [&] {
            ran = true;
            EXPECT_EQ(currentPanel(), &dlg);
            // Stretched to the window, never below its design size.
            EXPECT_GE(dlg.width(), AnchorLayout::zoomX(600));
            // A headless run may have no focused widget; the key then goes to the panel itself.
            QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : &dlg;
            QTest::keyClick(target, Qt::Key_Escape);
        },
        Qt::QueuedConnection);
    page.RunPanel(dlg);
    // Shows that the queued steps really took place; without it their checks could be skipped
    // unnoticed.
    EXPECT_TRUE(ran);
    EXPECT_EQ(currentPanel(), &page);
    // The slot was emptied before the run and no width was touched, so leaving the panel stores
    // the current widths even when the user changed nothing.
    EXPECT_FALSE(Params().slot(EntriesDlg::kWidthsSlot).isEmpty());
    Params().setSlot(EntriesDlg::kWidthsSlot, QString());
}
