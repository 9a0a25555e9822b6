/*
 * Puts several list editors through the same two scenarios, an empty new row and a stored row with
 * a retyped name, and clicks the report button while that row is still open. The table from
 * lists() says how each editor is expected to react, and clickReport() hands back the printed
 * text, or nothing when no report opened. The tests then compare the grid, the message boxes
 * recorded in boxes and the database. An answer must be queued in boxes before the call that asks,
 * because the question comes up inside that call.
 */
#include "mdfixture.h"

#include "masterdata/dialogs/accountdlg.h"
#include "masterdata/dialogs/balancedlg.h"
#include "masterdata/dialogs/bankdlg.h"
#include "masterdata/dialogs/clientdlg.h"
#include "masterdata/dialogs/codelistdlg.h"
#include "masterdata/dialogs/itemdlg.h"
#include "masterdata/dialogs/taxdlg.h"
#include "forms/smalldialogs.h"
#include "ui/uitest.h"

// Each list's "Raport" with a row open: the bank list prints the rows the
// grid holds as they stand and leaves the open row as it was; every other
// list closes the row first (asking, checking) and prints only when it
// closed.

namespace {

const QString kSave = QStringLiteral("Kas salvestada muutused?");

struct ListCase {
    const char *name;
    // A factory rather than a dialog, because each pass of the tests needs a fresh editor that
    // reads the current table.
    std::function<std::unique_ptr<ListEditor>()> make;
    SqlId table;
    SqlId code; // the code column, which a new row lacks
    // False turns the expectations round: the report opens, no question is asked and the row stays
    // in edit.
    bool closesFirst;
    // An empty list does not mean the row closed: artiklid and maksud also refuse an empty new
    // row, but without a message.
    QStringList newRowMessages; // what closing an empty new row says
};

const std::vector<ListCase> &lists()
{
    // Built on the first call and then shared, so the references the tests hold into it stay
    // valid.
    static const std::vector<ListCase> all{
        {"pangad", [] { return std::make_unique<BankDlg>(); }, col::BANKACCOUNTS, col::ACCOUNTNO, false, {}},
        {"artiklid", [] { return std::make_unique<ItemDlg>(); }, col::ITEMS, col::ITEMID, true, {}},
        {"kliendid",
         [] { return std::make_unique<ClientDlg>(); },
         col::CLIENT,
         col::CLIENTID,
         true,
         {QStringLiteral("Kood peab olema täidetud")}},
        {"maksud", [] { return std::make_unique<TaxDlg>(); }, col::TAX, col::TAXID, true, {}},
        {"kontod",
         [] { return std::make_unique<AccountDlg>(); },
         col::ACCOUNTS,
         col::ACCOUNT,
         true,
         {QStringLiteral("Kood peab olema täidetud")}},
        {"osakonnad",
         [] { return std::make_unique<DepartmentDlg>(); },
         col::DEPARTMENT,
         col::DEPARTMENTID,
         true,
         {QStringLiteral("Kood peab olema täidetud")}},
        {"projektid",
         [] { return std::make_unique<ProjectDlg>(); },
         col::PROJECT,
         col::PROJECTID,
         true,
         {QStringLiteral("Kood peab olema täidetud")}},
    };
    return all;
}

// Clicks "Raport" as the user does; the clients' chooser is answered with
// its first list. The report window's body, when one ran (it is closed).
std::optional<QString> clickReport(ListEditor &dlg)
{
    // The panel that was current before the click, so that it cannot be mistaken for the report
    // the click opens.
    xParentCtrl *before = currentPanel();
    std::optional<QString> body;
    QTimer poll;
    poll.setInterval(5);
    // Nothing here processes events between start and stop except the click itself, so this
    // handler runs only while the click waits in an event loop of its own.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto *chooser = qobject_cast<ReportListDlg *>(QApplication::activeModalWidget())) {
            // The report does not exist yet at this point; a later tick, 5 ms on, looks for it.
            chooser->Select();
            return;
        }
        auto *report = dynamic_cast<ReportDlg *>(currentPanel());
        // The test on body makes the text be read and the panel closed once, even if more ticks
        // arrive before the panel is gone.
        if (report && report != before && report->IsRunning() && !body) {
            body = report->report.body();
            report->ClosePanel();
        }
    });
    poll.start();
    dlg.reportBtn.click();
    poll.stop();
    return body;
}

} // namespace

using ListPrintTest = MasterDataTest;

// The lists that close the row first cannot do so here, as the new row has no code, so they must
// print nothing. In both outcomes the grid is one row longer than before and the table is not.
TEST_F(ListPrintTest, OpenNewRow)
{
    for (const ListCase &c : lists()) {
        boxes->clear();
        const std::unique_ptr<ListEditor> dlg = c.make();
        const int rows = dlg->gridCtrl.GetCount();
        const int stored = count(c.table.toString());
        dlg->AddRow();
        const int row = dlg->gridCtrl.GetCursor();
        ASSERT_TRUE(dlg->gridCtrl.IsNewRow(row)) << c.name;

        const std::optional<QString> body = clickReport(*dlg);
        EXPECT_EQ(body.has_value(), !c.closesFirst) << c.name;
        EXPECT_EQ(boxes->texts(), c.newRowMessages) << c.name;
        // The new row stays open as it was, nothing written.
        EXPECT_EQ(dlg->gridCtrl.GetCount(), rows + 1) << c.name;
        EXPECT_TRUE(dlg->gridCtrl.IsEdit()) << c.name;
        EXPECT_EQ(dlg->gridCtrl.GetCursor(), row) << c.name;
        EXPECT_TRUE(dlg->gridCtrl.IsNewRow(row)) << c.name;
        EXPECT_EQ(count(c.table.toString()), stored) << c.name;
    }
}

TEST_F(ListPrintTest, OpenChangedRow)
{
    const QString typed = QStringLiteral("Muudetud nimi");
    for (const ListCase &c : lists()) {
        // Cancel has to come before Yes. Yes writes the typed name to row 0 of the same database,
        // and a Cancel pass after it would start with stored equal to typed and could no longer
        // tell whether anything was written.
        for (const ScriptedDialogs::Answer answer : {ScriptedDialogs::Cancel, ScriptedDialogs::Yes}) {
            boxes->clear();
            const std::unique_ptr<ListEditor> dlg = c.make();
            ASSERT_GT(dlg->gridCtrl.GetCount(), 0) << c.name;
            dlg->gridCtrl.SetCursor(0);
            const QVariant id = dlg->gridCtrl.Get(0, QStringLiteral("ID"));
            const QString where = QStringLiteral("ID = ") + id.toString();
            // Reads the database by ID, so text that is only in the grid does not show up here.
            const auto storedName = [&] {
                return scalar(QStringLiteral("select NAME from ") + c.table.toString() + QStringLiteral(" where ") + where)
                    .toString();
            };
            const QString stored = storedName();
            // The name retyped in its open cell.
            dlg->gridCtrl.StartEdit();
            auto *name = dynamic_cast<EditField *>(dlg->gridCtrl.Column(col::NAME.toString()).Editor());
            ASSERT_NE(name, nullptr) << c.name;
            name->selectAll();
            typeText(name, typed);
            // The grid already returns the typed text while the cell is open; the checks below
            // that expect it after Cancel build on this.
            ASSERT_EQ(dlg->gridCtrl.Get(0, col::NAME.toString()), QVariant(typed)) << c.name;
            // The bank list gets no answer yet, as its report must not ask; its answer is queued
            // further down, before AcceptEdit.
            if (c.closesFirst)
                boxes->answer(answer);

            const std::optional<QString> body = clickReport(*dlg);
            const std::string what = std::string(c.name) + (answer == ScriptedDialogs::Yes ? " yes" : " cancel");
            if (!c.closesFirst) {
                // Printed as the grid holds it, typed name and all, without a question.
                ASSERT_TRUE(body.has_value()) << what;
                EXPECT_TRUE(body->contains(typed)) << what;
                EXPECT_EQ(boxes->texts(), QStringList()) << what;
                EXPECT_TRUE(dlg->gridCtrl.IsEdit()) << what;
                EXPECT_EQ(dlg->gridCtrl.GetCursor(), 0) << what;
                EXPECT_EQ(dlg->gridCtrl.Get(0, col::NAME.toString()), QVariant(typed)) << what;
                EXPECT_EQ(storedName(), stored) << what;
                // Still the open changed row: saving it now asks and writes.
                boxes->answer(answer);
                // Shows that printing did not quietly save or reset the row: the change is still
                // pending and follows the answer, typed name for Yes and old name for Cancel.
                dlg->AcceptEdit();
                EXPECT_EQ(boxes->texts(), QStringList{kSave}) << what;
                EXPECT_EQ(storedName(), answer == ScriptedDialogs::Yes ? typed : stored) << what;
                continue;
            }
            EXPECT_EQ(boxes->texts(), QStringList{kSave}) << what;
            if (answer == ScriptedDialogs::Cancel) {
                EXPECT_FALSE(body.has_value()) << what;
                EXPECT_TRUE(dlg->gridCtrl.IsEdit()) << what;
                EXPECT_EQ(dlg->gridCtrl.Get(0, col::NAME.toString()), QVariant(typed)) << what;
                EXPECT_EQ(storedName(), stored) << what;
            } else {
                ASSERT_TRUE(body.has_value()) << what;
                EXPECT_TRUE(body->contains(typed)) << what;
                // The row was written before printing, so report and table agree on the new name.
                EXPECT_EQ(storedName(), typed) << what;
            }
        }
    }
}
