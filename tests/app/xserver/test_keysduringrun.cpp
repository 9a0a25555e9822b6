// Keys typed through a real X server while a run works (the busy cursor
// showing, the windows held: ui/busyrun.h) that ends in a warning box do
// nothing, neither in the box (an Enter among them would close it unread)
// nor after it, and the box says how many were left unused: as the keys
// typed while a progress window shows (test_keysduringcheck.cpp).
//
// The rule is one for every run (the keys a run holds are marked as typed
// during work, and the warning box drops them), whichever way the run starts
// and wherever its box shows: in the run, or as it ends. The runs that can
// end in a warning box: a window's first read (a list's rows, a document
// list's, a document's, an entry's, the entry numbering's, the company's
// data, the bank accounts, a report's choices and code lists, the
// depreciation and stock documents, the payments of a document); a save, a
// delete or a run of a window (a list's row, the entry numbering and its
// renumbering, the company's data, a document's delete, the period's close,
// the opening balances, the depreciation, the stock from the items, the
// stock's costing, a report's run and its output, the company list, the
// SEPA and KMD INF exports); the opening of a company's books. The rows are
// the first reads the main page's column buttons start, one for each
// window's kind.
//
// The run is held as it starts (BusyRun's start hook) while the keys are
// typed, 5 to 10 ms apart, until every one has come into the program's
// queue: so each is typed while the run works, however fast the machine.

#include "../typeahead.h"
#include "backtomain.h"
#include "holdtherun.h"
#include "shell/columnbuttons.h"
#include "ui/busyrun.h"
#include "ui/inputrules.h"
#include "ui/inputrules_fortests.h"
#include "xdisplay.h"

#include <QDeadlineTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>

namespace {

constexpr int kCapMs = HoldTheRun::kCapMs;

// The texts of the message boxes as they show.
class BoxesShown : public QObject {
public:
    BoxesShown() { qApp->installEventFilter(this); }
    ~BoxesShown() override { qApp->removeEventFilter(this); }
    QStringList texts;

protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (e->type() == QEvent::Show)
            if (auto *box = qobject_cast<QMessageBox *>(watched))
                texts << box->text();
        return QObject::eventFilter(watched, e);
    }
};

// A run of the main page's window, started by a click on its column
// button, that ends in a warning box: a table its first read needs is
// gone (renamed, as another program may leave the books).
struct RunRow {
    const char *name;
    ColumnButton button;
    const char *table;
};

void PrintTo(const RunRow &row, std::ostream *os) { *os << row.name; }

const RunRow kRows[] = {
    // The box in the run.
    {"DepartmentList", ColumnButton::DepartmentList, "DEPARTMENT"},      // a list's rows (ListEditor::Load)
    {"InvoiceReceivable", ColumnButton::InvoiceReceivable, "DOCHEADER"}, // a document list (DocListBase::Load)
    {"EntryNo", ColumnButton::EntryNo, "SETTINGS"},                      // a dialog's first read (EntryNoDlg)
    {"TBalanceReport", ColumnButton::TBalanceReport, "ACCOUNTS"},        // a report's choices (TBalanceReport)
    {"FixAssetsReport", ColumnButton::FixAssetsReport, "FIXASSETSTYPE"}, // a report's code lists (fillCodeList)
    {"SepaPayment", ColumnButton::SepaPayment, "BANKACCOUNTS"},          // the bank accounts to pay from (BankSelectDlg)
    // The box as the run ends.
    {"Organisation", ColumnButton::Organisation, "ORGANISATION"}, // the company's data (OrganisationDlg)
};

class KeysDuringRunTest : public TypeAheadTest, public ::testing::WithParamInterface<RunRow> {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "these tests need the X server";
        TypeAheadTest::SetUp();
    }

    // Starts the run with start (an input through the server), the keys
    // typed while it works; waits until the program has handled every key
    // and shows the box or has ended the run; notes what it then shows, and
    // goes back to the main page.
    void runTyping(const std::function<void(QString *why)> &start)
    {
        HoldTheRun run(keysDuringTheRun());
        bool noted = false; // what the program shows, once every key is handled
        bool done = false;  // and back at the main page
        int quietPolls = 0;
        int atTheMainPage = 0;
        QDeadlineTimer cap(kCapMs);
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (done)
                return;
            if (cap.hasExpired()) {
                ADD_FAILURE() << "the program did not come to rest: " << windowsOnTop().toStdString() << ", inputs waiting "
                              << inputrules::inputsWaiting() << (BusyRun::isRunning() ? ", a run works" : "");
                done = true;
                return;
            }
            const bool quiet = inputrules::inputsWaiting() == 0 && inputrules::atRest();
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!noted) {
                // The keys all handled, with the box showing or the run over.
                quietPolls = run.held && quiet && (box || !BusyRun::isRunning()) ? quietPolls + 1 : 0;
                if (quietPolls < 200)
                    return;
                noted = true;
                boxStayed = box && box->isVisible();
                onTop = windowsAndFields();
                return;
            }
            // The box closes under the run it ends; past it the run ends and
            // may open its window, which closes once none works: at the main
            // page for some polls on end.
            if (!quiet || (qobject_cast<QDialog *>(QApplication::activeModalWidget()) == nullptr && BusyRun::isRunning())) {
                atTheMainPage = 0;
                return;
            }
            atTheMainPage = backToTheMainPage() ? atTheMainPage + 1 : 0;
            done = atTheMainPage >= 50;
        });
        poll.start(2);
        QString why;
        start(&why);
        EXPECT_TRUE(why.isEmpty()) << why.toStdString();
        EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 3 * kCapMs));
        EXPECT_TRUE(run.held) << "no run started";
        EXPECT_TRUE(run.typed) << "the keys typed while the run worked did not all wait: " << run.why.toStdString();
    }

    BoxesShown shown;
    bool boxStayed = false;
    QString onTop;
};

} // namespace

// The run's warning box stays, unread keys dropped and said.
TEST_P(KeysDuringRunTest, KeysTypedWhileARunEndsInAWarningAreDroppedWithTheWarningSaid)
{
    const RunRow &row = GetParam();
    QSqlQuery rename(companyDb());
    ASSERT_TRUE(rename.exec(QStringLiteral("alter table %1 rename to %1_GONE").arg(QString::fromLatin1(row.table))))
        << rename.lastError().text().toStdString();
    QPushButton *button = columnButton(row.button);
    ASSERT_TRUE(button && button->isEnabled());
    runTyping([&](QString *why) {
        if (!QTest::qWaitFor([&] { return button->isVisible() && inputrules::atRest(); }, kCapMs)) {
            *why = QStringLiteral("the column button did not show");
            return;
        }
        Typist hand;
        if (hand.prepare(qEnvironmentVariable("DISPLAY"), TypedKeys().click(button->mapToGlobal(button->rect().center())), why))
            hand.sendTogether(0, hand.strokes());
    });
    ASSERT_EQ(shown.texts.size(), 1) << shown.texts.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(shown.texts.front().contains(kFourLeftUnused)) << shown.texts.front().toStdString();
    EXPECT_TRUE(boxStayed) << "the box was closed by the keys typed before it showed: " << onTop.toStdString();
}

INSTANTIATE_TEST_SUITE_P(EveryRun, KeysDuringRunTest, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<RunRow> &row) { return std::string(row.param.name); });
