// The journal document editor over its store: numbering, totals, the checks'
// messages with the cursor, a save that fails, a document that did not load,
// the printout's text.

#include "journalfixture.h"

#include "journal/dialogs/entryeditdlg.h"
#include "journal/journalprint.h"
#include "qtf/qtf.h"
#include "ui/messages.h"
#include "ui/period.h"
#include "ui/reportdlg.h"
#include "ui/readablefigures.h"
#include "support/dbtexts.h"
#include "data/dberror.h"
#include "core/periodpresets_fortests.h"

namespace {

// Drives EntryEditDlg without a user: the editor tests prepare the company database, open the
// editor on an id variable, set grid cells, call Save directly and then read the messages, the id
// and the stored rows. That variable is shared with the editor: -1 opens a new document, and a
// successful save writes the stored id into it. ScriptedDialogs is made before the editor, so that
// messages shown while it opens are caught too. The two JournalPrint tests run without the fixture
// and check the text that the print functions return for documents built in memory.
class EntryEditDlgTest : public JournalCompanyTest {
protected:
    void SetUp() override
    {
        JournalCompanyTest::SetUp();
        // A fixed day makes the date that a new document proposes predictable; with the real clock
        // the expected 12.12.2026 would hold on one day only.
        PeriodPresets::setClock([] { return QDate(2026, 12, 12); });
    }
    void TearDown() override
    {
        // The clock is static and outlives the test, so it is put back here; otherwise later tests
        // in the same program would run on the fixed day.
        PeriodPresets::setClock({});
        JournalCompanyTest::TearDown();
    }
    // Types the rows into the editor's grid, one after the other.
    static void typeRows(EntryEditDlg &dlg, const std::vector<JournalRow> &rows)
    {
        // A new document opens with one row already in the grid, so the first entry fills that row
        // and AddRow is called from the second on. Calling it for the first as well would leave an
        // empty row at the top.
        for (size_t i = 0; i < rows.size(); ++i) {
            if (i > 0)
                dlg.AddRow();
            const int r = dlg.rowGrid.GetCount() - 1;
            dlg.rowGrid.Set(r, col::ACCOUNT.toString(), rows[i].ACCOUNT);
            dlg.rowGrid.Set(r, col::DSUM.toString(), rows[i].DSUM);
            dlg.rowGrid.Set(r, col::CSUM.toString(), rows[i].CSUM);
            dlg.rowGrid.Set(r, col::CLIENTID.toString(), rows[i].CLIENTID);
        }
        // The cells are set from code, so the open cell edit is ended and RowChanged is called by
        // hand; the tests read the sum and balance fields right after this.
        dlg.rowGrid.EndEdit(true);
        dlg.RowChanged();
    }
};

TEST_F(EntryEditDlgTest, NewVoucherProposesTheNumberAndSavesBalanced)
{
    // The proposed number comes from SETTINGS.ENTRYNO of row 1, so it must be stored before the
    // editor is constructed.
    ASSERT_TRUE(company->exec(QStringLiteral("update SETTINGS set ENTRYNO = 57 where ID = 1")));
    autoEntryNumbering() = true;
    ScriptedDialogs dialogs;
    qint64 id = -1;
    EntryEditDlg dlg(id, QStringLiteral("I"));
    EXPECT_EQ(dlg.entryNoEdit.GetData().toLongLong(), 57);
    EXPECT_EQ(dlg.trDateEdit.GetData().toDate(), QDate(2026, 12, 12));
    EXPECT_EQ(dlg.rowGrid.GetCount(), 1);
    EXPECT_TRUE(dlg.rowGrid.IsEdit());

    typeRows(dlg, {row("1010", 100, {}), row("3000", {}, 60)});
    // The sum field stays at 0 while the sides differ, and the balance field shows debit less
    // credit: 100 - 60 = 40. Once both sides reach 100, the sum shows 100 and the balance 0.
    EXPECT_DOUBLE_EQ(dlg.sumEdit.GetData().toDouble(), 0);
    EXPECT_DOUBLE_EQ(dlg.balanceEdit.GetData().toDouble(), 40);
    dlg.Save();
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("Deebet ja kreedit peavad olema tasakaalus"));
    // A refused save must leave the id at -1, so that the next Save still creates a document.
    EXPECT_EQ(id, -1);

    dlg.AddRow();
    // The new row has index 2, and its credit of 40 closes the gap: 60 + 40 = 100.
    dlg.rowGrid.Set(2, col::ACCOUNT.toString(), QStringLiteral("3000"));
    dlg.rowGrid.Set(2, col::CSUM.toString(), 40.0);
    dlg.rowGrid.EndEdit(true);
    dlg.RowChanged();
    EXPECT_DOUBLE_EQ(dlg.sumEdit.GetData().toDouble(), 100);
    EXPECT_DOUBLE_EQ(dlg.balanceEdit.GetData().toDouble(), 0);
    // The refusal above is still recorded, so it is cleared for the count below to cover the
    // second save alone.
    dialogs.clear();
    dlg.Save();
    EXPECT_EQ(dialogs.count(), 0) << dialogs.lastText().toStdString();
    ASSERT_GT(id, 0);
    EXPECT_EQ(entryLines(id), (QStringList{"1010 D 100,00 #57", "3000 C 60,00 #57", "3000 C 40,00 #57"}));
    // Saving uses up the proposed number: the voucher got 57, and the counter moves on to 58 for
    // the next one.
    EXPECT_EQ(value(QStringLiteral("select ENTRYNO from SETTINGS where ID = 1")).toLongLong(), 58);
}

TEST_F(EntryEditDlgTest, RefusalPutsTheCursorOnItsRow)
{
    ScriptedDialogs dialogs;
    qint64 id = -1;
    EntryEditDlg dlg(id, QStringLiteral("I"));
    // The sides balance, 100 + 24 = 124, so the balance check cannot be the one that refuses. What
    // is left is account 1200, which demands a client and has none here.
    typeRows(dlg, {row("4000", {}, 100), row("2300", {}, 24), row("1200", 124, {})});
    // The cursor starts away from the faulty row, so finding it on row 2 afterwards shows that
    // Save moved it there.
    dlg.rowGrid.SetCursor(0);
    dlg.Save();
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("Kontol peab olema Klient: 1200"));
    EXPECT_EQ(dlg.rowGrid.GetCursor(), 2);
    EXPECT_EQ(id, -1);
    EXPECT_EQ(count(QStringLiteral("DOCHEADER")), 0);
}

TEST_F(EntryEditDlgTest, FailedSaveKeepsEverythingAsItWas)
{
    autoEntryNumbering() = true;
    ScriptedDialogs dialogs;
    // The trigger refuses the 3000 row but lets 1010 through, so the save breaks on one part of
    // the document. Comparing whole dumps then shows that no header, no other row and no counter
    // change stays behind.
    ASSERT_TRUE(company->exec(QStringLiteral("create trigger t_fail before insert on ENTRIES when new.ACCOUNT = '3000' "
                                             "begin select raise(abort, 'kanne keelatud'); end")));
    // Taken after the trigger is created and before the editor opens, so any difference later
    // comes from the editor or its save.
    const QString before = company->dump();
    qint64 id = -1;
    EntryEditDlg dlg(id, QStringLiteral("I"));
    typeRows(dlg, {row("1010", 5, {}), row("3000", {}, 5)});
    dlg.Save();
    EXPECT_EQ(dialogs.lastText(), dbErrorMarkup(refusedByRule(company->path(), "kanne keelatud")));
    EXPECT_EQ(id, -1);
    EXPECT_EQ(company->dump(), before);
    // The typed rows and the proposed number stay in the editor, so the user can correct the cause
    // and save again.
    EXPECT_EQ(dlg.rowGrid.GetCount(), 2);
    EXPECT_EQ(dlg.entryNoEdit.GetData().toLongLong(), 1);
}

TEST_F(EntryEditDlgTest, DocumentThatDidNotLoadIsNotSavedOver)
{
    const qint64 stored = saveVoucher(QDate(2026, 3, 1), {row("1010", 5, {}), row("3000", {}, 5)});
    // With ENTRIES renamed, the header can still be read but its rows cannot, which gives a
    // document that loaded only in part.
    ASSERT_TRUE(company->exec(QStringLiteral("alter table ENTRIES rename to ENTRIES_X")));
    ScriptedDialogs dialogs;
    qint64 id = stored;
    EntryEditDlg dlg(id, QStringLiteral("I"));
    EXPECT_TRUE(dialogs.lastText().startsWith(QStringLiteral("[* ")));
    // The table is back before Save, so the database itself would accept a write. That nothing
    // changes must then be the editor's own refusal; saving its empty grid would wipe the stored
    // rows.
    ASSERT_TRUE(company->exec(QStringLiteral("alter table ENTRIES_X rename to ENTRIES")));
    const QString before = company->dump();
    dialogs.clear();
    dlg.Save();
    EXPECT_EQ(dialogs.count(), 1);
    EXPECT_EQ(company->dump(), before);
    EXPECT_EQ(id, stored); // not yet closed by a save
}

TEST_F(EntryEditDlgTest, ReopenedVoucherDeletesAHiddenRowOnSave)
{
    const qint64 stored = saveVoucher(QDate(2026, 3, 1), {row("1010", 5, {}), row("1000", 2, {}), row("3000", {}, 7)});
    ScriptedDialogs dialogs;
    qint64 id = stored;
    EntryEditDlg dlg(id, QStringLiteral("I"));
    // A stored document opens with just its own rows, with no empty one added as for a new
    // document.
    ASSERT_EQ(dlg.rowGrid.GetCount(), 3);
    EXPECT_DOUBLE_EQ(dlg.sumEdit.GetData().toDouble(), 7);
    dlg.rowGrid.SetCursor(1);
    dlg.DeleteRow();
    EXPECT_EQ(dlg.rowGrid.GetCount(), 2);
    // Without the 2,00 row the debit is 5 against a credit of 7, hence -2: the balance is signed,
    // debit less credit.
    EXPECT_DOUBLE_EQ(dlg.balanceEdit.GetData().toDouble(), -2);
    // After the deletion the 3000 row has moved up from index 2 to 1. Lowering its credit from 7
    // to 5 balances the voucher again.
    dlg.rowGrid.Set(1, col::CSUM.toString(), 5.0);
    dlg.RowChanged();
    dlg.Save();
    EXPECT_EQ(dialogs.count(), 0) << dialogs.lastText().toStdString();
    EXPECT_EQ(id, stored);
    // The row taken out of the grid must also be gone from ENTRIES; if the save wrote just the
    // visible rows, 1000 would still be listed here.
    EXPECT_EQ(entryLines(stored), (QStringList{"1010 D 5,00 #1", "3000 C 5,00 #1"}));
}

TEST_F(EntryEditDlgTest, ClosingShowsItsEndAndKeepsItsStart)
{
    // A closing keeps its period in one header: DOCDATE is the first day and TRDATE the last.
    // There are no entry rows, and the save must still go through.
    ASSERT_TRUE(company->exec(QStringLiteral("insert into DOCHEADER (ID, DOCTYPE, DOCDATE, TRDATE, ENTRYNO) values "
                                             "(40, 'J', '2026-01-01', '2026-12-31', 3)")));
    ScriptedDialogs dialogs;
    qint64 id = 40;
    EntryEditDlg dlg(id, QStringLiteral("J"));
    EXPECT_EQ(dlg.trDateEdit.GetData().toDate(), QDate(2026, 12, 31));
    dlg.Save();
    EXPECT_EQ(id, 40);
    // Both dates are read as one string. Had Save copied the shown end date into DOCDATE as it may
    // for a voucher of one date, the first half would read 2026-12-31.
    EXPECT_EQ(value(QStringLiteral("select DOCDATE || TRDATE from DOCHEADER where ID = 40")).toString(),
              QStringLiteral("2026-01-012026-12-31"));
}

// The journal's prints of rows at the largest amount the books take, in both
// columns and with every code a row holds: each figure is set no smaller than
// four fifths of the rows' size (against the account code on its line), on the
// screen and in the PDF.
TEST(JournalPrint, TheLargestFiguresAreSetNoSmallerThanReadable)
{
    const double largest = 999999999999.99;
    JournalDocument voucher;
    voucher.DOCNO = QStringLiteral("M-1");
    voucher.ENTRYNO = 12;
    voucher.date = QDate(2026, 3, 1);
    // One row has the amount in debit and the other in credit, so both columns are tested at full
    // width and the voucher still balances.
    voucher.rows = {JournalCompanyTest::row("1000", largest, {}, "OSTJA", "MUUK", "P1"),
                    JournalCompanyTest::row("1000", {}, largest, "OSTJA", "MUUK", "P1")};
    for (JournalRow &r : voucher.rows)
        r.IDOCNO = QStringLiteral("A-1");
    AccountInitDocument opening;
    opening.date = QDate(2026, 1, 1);
    for (int i = 0; i < 2; ++i) {
        AccountInitRow r;
        r.ACCOUNT = QStringLiteral("1000");
        (i == 0 ? r.DSUM : r.CSUM) = largest;
        r.DEPARTMENTID = QStringLiteral("MUUK");
        r.PROJECTID = QStringLiteral("P1");
        r.CLIENTID = QStringLiteral("OSTJA");
        opening.rows.push_back(r);
    }
    // A name as the books may hold it: its "%s" is text, never a field.
    const auto name = [](const QString &) { return QStringLiteral("Kassa %s"); };
    const struct {
        const char *name;
        QString qtf;
    } cases[] = {
        {"voucher", journalVoucherQtf(voucher, OrgRecord())},
        {"opening", accountInitQtf(opening, name, name)},
    };
    EXPECT_TRUE(cases[1].qtf.contains(QStringLiteral("(Kassa %s)"))) << cases[1].qtf.toStdString();
    EXPECT_TRUE(cases[1].qtf.contains(QStringLiteral(" 1000:: ") + qtfEscape(u"Kassa %s") + QStringLiteral(":: [> ")
                                      + qtfEscape(u"999999999999,99") + u']'));
    for (const auto &c : cases) {
        // Names the print in the failure message, as both cases run through the same checks.
        SCOPED_TRACE(c.name);
        ReportDlg dlg;
        dlg.report.AddText(c.qtf);
        dlg.Setup();
        expectReadableFigures(dlg.report, {QStringLiteral("999999999999,99")}, QStringLiteral("1000"), 2);
    }
}

TEST(JournalPrint, VoucherTextIsEscapedAndLeavesDeletedRowsOut)
{
    OrgRecord org;
    org.setValue(col::NAME, QStringLiteral("Firma [OÜ]"));
    JournalDocument d;
    d.DOCNO = QStringLiteral("M*1");
    d.ENTRYNO = 12;
    d.date = QDate(2026, 3, 1);
    d.rows = {JournalCompanyTest::row("1010", 100, {}), JournalCompanyTest::row("3000", {}, 100, "{X}")};
    // A deleted row stays in the document's rows, marked by its state, until a save removes it.
    // The print therefore has to skip it by state; its account 9999 occurs nowhere else, so one
    // search for that text is enough.
    JournalRow gone = JournalCompanyTest::row("9999", 1, {});
    gone.state = RowToDelete;
    d.rows.push_back(gone);
    const QString qtf = journalVoucherQtf(d, org);
    // The organisation has a name but no registry number, and the "Reg nr " label is still printed
    // with nothing after it.
    EXPECT_TRUE(qtf.startsWith(QStringLiteral("[2 [* ") + qtfEscape(u"Firma [OÜ]") + QStringLiteral("]] [1 Reg nr ]&")));
    EXPECT_TRUE(qtf.contains(QStringLiteral("[3* Memoriaalorder ") + qtfEscape(u"M*1") + QStringLiteral("]")));
    EXPECT_TRUE(qtf.contains(QStringLiteral("[2> Kanne 12]}}")));
    EXPECT_TRUE(qtf.contains(QStringLiteral("[2 Kuupäev 01.03.2026]&&")));
    // INFO is empty at this point, and then the whole explanation line is left out, label
    // included. It is filled in further down to see the line appear.
    EXPECT_FALSE(qtf.contains(QStringLiteral("Selgitus ")));
    // Figures are data text too, escaped as the rest.
    EXPECT_TRUE(qtf.contains(QStringLiteral(" 1010:: [> 100`,00]:: [> 0`,00]:: :: :: :: :: "))) << qtf.toStdString();
    EXPECT_TRUE(
        qtf.contains(QStringLiteral(" 3000:: [> 0`,00]:: [> 100`,00]:: :: :: ") + qtfEscape(u"{X}") + QStringLiteral(":: :: ")));
    EXPECT_FALSE(qtf.contains(QStringLiteral("9999")));
    EXPECT_TRUE(qtf.endsWith(QStringLiteral(" }} ] &&&&&&[2 Koostas:]")));
    d.INFO = QStringLiteral("a&b");
    EXPECT_TRUE(journalVoucherQtf(d, org).contains(QStringLiteral("[2 Selgitus ") + qtfEscape(u"a&b") + QStringLiteral(" ]&&")));
    // Guards the check above: if qtfEscape returned this text unchanged, that check would also
    // pass for a print that does not escape at all.
    EXPECT_NE(qtfEscape(u"a&b"), QStringLiteral("a&b"));
}

} // namespace
