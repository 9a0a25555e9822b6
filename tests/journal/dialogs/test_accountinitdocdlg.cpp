// The opening-balance editor over its store: the total, refusals and
// warnings in order, a save that fails, a document that did not load, the
// printout with names.

#include "journalfixture.h"

#include "journal/dialogs/accountinitdocdlg.h"
#include "journal/journalprint.h"
#include "qtf/qtf.h"
#include "ui/messages.h"
#include "ui/period.h"
#include "support/dbtexts.h"
#include "data/dberror.h"
#include "core/periodpresets_fortests.h"

#include <QKeyEvent>

namespace {

// Runs the dialog with the program's clock held at 12.12.2026, so that the date a new document
// starts with is known.
class AccountInitDocDlgTest : public JournalCompanyTest {
protected:
    void SetUp() override
    {
        JournalCompanyTest::SetUp();
        PeriodPresets::setClock([] { return QDate(2026, 12, 12); });
    }
    void TearDown() override
    {
        // The clock is set through a static call and would outlast this test, so it is taken back
        // here.
        PeriodPresets::setClock({});
        JournalCompanyTest::TearDown();
    }
    // Enters one row the way a user would, through the dialog's grid. An invalid QVariant for d or
    // c leaves that amount empty.
    static void typeRow(AccountInitDocDlg &dlg, const char *account, QVariant d, QVariant c, const char *client = nullptr)
    {
        dlg.AddInitDocRow();
        // The row just added is taken to be the last one in the grid.
        const int r = dlg.rowGrid.GetCount() - 1;
        dlg.rowGrid.Set(r, col::ACCOUNT.toString(), QString::fromUtf8(account));
        dlg.rowGrid.Set(r, col::DSUM.toString(), d);
        dlg.rowGrid.Set(r, col::CSUM.toString(), c);
        if (client)
            dlg.rowGrid.Set(r, col::CLIENTID.toString(), QString::fromUtf8(client));
        // The edit is closed before the dialog is told of the change, so a caller can read the new
        // total straight after this call.
        dlg.rowGrid.EndEdit(true);
        dlg.InitDocRowChanged();
    }
};

TEST_F(AccountInitDocDlgTest, NewDocumentWarnsAndSaves)
{
    ScriptedDialogs dialogs;
    // The dialog keeps a reference to this variable: -1 asks for a new document, and a successful
    // save puts the stored id into it.
    qint64 id = -1;
    AccountInitDocDlg dlg(id);
    EXPECT_EQ(dlg.docDateEdit.GetData().toDate(), QDate(2026, 12, 12));
    EXPECT_EQ(dlg.rowGrid.GetCount(), 0);
    EXPECT_DOUBLE_EQ(dlg.sumEdit.GetData().toDouble(), 0);
    typeRow(dlg, "1010", 100.0, QVariant());
    // The total is credit less debit: 0 - 100 = -100.
    EXPECT_DOUBLE_EQ(dlg.sumEdit.GetData().toDouble(), -100);
    // Account 1200 requires a client, which is left out to get the refusal. The third decimal
    // serves the check of the stored amount at the end.
    typeRow(dlg, "1200", 10.004, QVariant());
    dlg.SaveInitDoc();
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("Kontol peab olema klient"));
    // The refusal also moves the cursor to the row at fault, the second one, so the user lands
    // where the client is missing.
    EXPECT_EQ(dlg.rowGrid.GetCursor(), 1);
    EXPECT_EQ(id, -1);
    dlg.rowGrid.Set(1, col::CLIENTID.toString(), QStringLiteral("OSTJA"));
    dialogs.clear();
    dlg.SaveInitDoc();
    // Debit is 110.004 and credit nothing, yet the difference is only a warning: the message is
    // shown and the document is saved all the same.
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Deebet ja kreeditsummad on erinevad")});
    ASSERT_GT(id, 0);
    // The amount is stored as typed, not rounded to 10.00.
    EXPECT_EQ(value(QStringLiteral("select DSUM from ACCOUNTINITDATA where ACCOUNT = '1200'")).toDouble(), 10.004);
    EXPECT_EQ(value(QStringLiteral("select DOCDATE from ACCOUNTINITLIST where ID = %1").arg(id)).toString(),
              QStringLiteral("2026-12-12"));
}

TEST_F(AccountInitDocDlgTest, FailedSaveAndUnreadDocumentWriteNothing)
{
    ScriptedDialogs dialogs;
    // Only the rows' table refuses inserts, so a document header written before them would show up
    // in the dump if a failed save left it behind.
    ASSERT_TRUE(company->exec(QStringLiteral("create trigger t_fail before insert on ACCOUNTINITDATA "
                                             "begin select raise(abort, 'rida keelatud'); end")));
    // Taken once the trigger exists, so that only the save could make the two dumps differ.
    const QString before = company->dump();
    qint64 id = -1;
    {
        AccountInitDocDlg dlg(id);
        typeRow(dlg, "1010", 5.0, QVariant());
        // Balances the 5.0 debit, so no warning about unequal sums mixes with the database error.
        typeRow(dlg, "3000", QVariant(), 5.0);
        dlg.SaveInitDoc();
        EXPECT_EQ(dialogs.lastText(), dbErrorMarkup(refusedByRule(company->path(), "rida keelatud")));
        EXPECT_EQ(id, -1);
        EXPECT_EQ(company->dump(), before);
    }
    ASSERT_TRUE(company->exec(QStringLiteral("drop trigger t_fail")));
    ASSERT_TRUE(company->exec(QStringLiteral("insert into ACCOUNTINITLIST (ID, DOCDATE) values (5, '2026-01-01')")));
    // With the rows' table out of the way the header can be read but the rows cannot, so loading
    // document 5 fails.
    ASSERT_TRUE(company->exec(QStringLiteral("alter table ACCOUNTINITDATA rename to AID_X")));
    dialogs.clear();
    qint64 stored = 5;
    AccountInitDocDlg dlg(stored);
    EXPECT_TRUE(dialogs.lastText().startsWith(QStringLiteral("[* ")));
    // The table is back before the save, so a missing table cannot be what stops it. The dialog
    // itself has to remember that its document was not read; otherwise it could replace stored
    // rows with an incomplete set.
    ASSERT_TRUE(company->exec(QStringLiteral("alter table AID_X rename to ACCOUNTINITDATA")));
    const QString loaded = company->dump();
    dlg.SaveInitDoc();
    EXPECT_EQ(company->dump(), loaded);
}

TEST_F(AccountInitDocDlgTest, MovedOntoAnotherDateIsRefused)
{
    ScriptedDialogs dialogs;
    ASSERT_TRUE(
        company->exec(QStringLiteral("insert into ACCOUNTINITLIST (ID, DOCDATE) values (5, '2026-01-01'), (6, '2026-02-01')")));
    qint64 id = 6;
    AccountInitDocDlg dlg(id);
    // Moves document 6 onto the date that document 5 already has; a date may carry one set of
    // opening balances.
    dlg.docDateEdit.SetData(QDate(2026, 1, 1));
    dlg.SaveInitDoc();
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("Selle kuupäevaga saldod on juba olemas"));
    EXPECT_EQ(value(QStringLiteral("select DOCDATE from ACCOUNTINITLIST where ID = 6")).toString(), QStringLiteral("2026-02-01"));
}

// The printout gets its names from two lookup functions, one for accounts and one for clients, so
// no database is needed here.
TEST(AccountInitPrint, NamesAndEscapes)
{
    AccountInitDocument d;
    d.date = QDate(2026, 1, 1);
    AccountInitRow a;
    a.ACCOUNT = QStringLiteral("1200");
    a.DSUM = 5.0;
    a.CLIENTID = QStringLiteral("OSTJA");
    AccountInitRow b;
    b.ACCOUNT = QStringLiteral("77");
    b.CSUM = 5.0;
    d.rows = {a, b};
    const QString qtf = accountInitQtf(
        d, [](const QString &c) { return c == QLatin1String("1200") ? QStringLiteral("Nõuded [ostjad]") : c; },
        [](const QString &c) { return c == QLatin1String("OSTJA") ? QStringLiteral("Ostja AS") : c; });
    EXPECT_TRUE(qtf.startsWith(QStringLiteral("[3* Kontode algsaldod]&&[2 Kuupäev 01.01.2026 ]&&")));
    // Brackets are markup in QTF, so the name must arrive escaped; the comma in amounts is escaped
    // with a backtick too. The empty credit prints as 0,00.
    EXPECT_TRUE(qtf.contains(QStringLiteral(" 1200:: ") + qtfEscape(u"Nõuded [ostjad]")
                             + QStringLiteral(":: [> 5`,00]:: [> 0`,00]:: :: :: ") + qtfEscape(u"Ostja AS")
                             + QStringLiteral(":: ")));
    EXPECT_TRUE(qtf.contains(QStringLiteral(" 77:: 77:: [> 0`,00]:: [> 5`,00]:: :: :: :: ")));
    EXPECT_TRUE(qtf.endsWith(QStringLiteral(" }} ] &&&&&&[2 Koostas: ]")));
}

} // namespace

namespace {

TEST_F(AccountInitDocDlgTest, CtrlEnterSavesAndEscCancels)
{
    ScriptedDialogs dialogs;
    qint64 id = -1;
    {
        AccountInitDocDlg dlg(id);
        QKeyEvent save(QEvent::KeyPress, Qt::Key_Return, Qt::ControlModifier);
        // Key returns true for a key it has handled.
        EXPECT_TRUE(dlg.Key(&save));
    }
    EXPECT_GT(id, 0); // a document without rows: only its date
    EXPECT_EQ(count(QStringLiteral("ACCOUNTINITLIST")), 1);
    qint64 again = id;
    AccountInitDocDlg dlg(again);
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    EXPECT_TRUE(dlg.Key(&esc));
    // Cancelling puts -1 into the caller's variable even though it held a stored id, so the caller
    // can tell a cancel from a save.
    EXPECT_EQ(again, -1);
}

} // namespace
