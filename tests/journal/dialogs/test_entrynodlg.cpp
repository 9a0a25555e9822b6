// The entry-numbering panel over its writer: the save of row 1, the numbering
// flag following a stored save, the renumbering's checks and its fields.

#include "journalfixture.h"

#include "journal/dialogs/entrynodlg.h"
#include "ui/messages.h"
#include "support/dbtexts.h"
#include "data/dberror.h"

#include <QKeyEvent>

namespace {

// Sets the fields of EntryNoDlg from code, calls Save, Renumber or Key, and compares the fields,
// the messages and row 1 of SETTINGS. The program-wide flag autoEntryNumbering() is part of the
// result, so it is set to a known value before the save that should change it. Renumber also
// writes to DOCHEADER and then shows the new settings in the panel's own fields.
class EntryNoDlgTest : public JournalCompanyTest {};

TEST_F(EntryNoDlgTest, SaveWritesRowOneAndTheFlagFollows)
{
    // With no row 1 in SETTINGS, the first save has to create it; an update alone would change
    // nothing.
    ASSERT_TRUE(company->exec(QStringLiteral("delete from SETTINGS")));
    autoEntryNumbering() = false;
    ScriptedDialogs dialogs;
    EntryNoDlg dlg;
    EXPECT_FALSE(dlg.IsModified());
    dlg.entryNoEdit.SetData(qint64(12));
    dlg.autoAddNoEdit.setChecked(true);
    ASSERT_TRUE(dlg.Save());
    EXPECT_TRUE(autoEntryNumbering());
    // The two columns are joined without a separator: number 12 followed by flag 1 gives 121.
    EXPECT_EQ(value(QStringLiteral("select ENTRYNO || AUTOADDNO from SETTINGS where ID = 1")).toString(), QStringLiteral("121"));

    // A save that fails leaves the flag as it was.
    ASSERT_TRUE(company->exec(
        QStringLiteral("create trigger t_fail before update on SETTINGS begin select raise(abort, 'keelatud'); end")));
    // The first save created row 1, so this one is an update and meets the trigger. The box is now
    // unchecked while the stored value and the flag must both stay on.
    dlg.autoAddNoEdit.setChecked(false);
    EXPECT_FALSE(dlg.Save());
    EXPECT_TRUE(autoEntryNumbering());
    EXPECT_EQ(dialogs.lastText(), dbErrorMarkup(refusedByRule(company->path(), "keelatud")));
    EXPECT_EQ(value(QStringLiteral("select AUTOADDNO from SETTINGS where ID = 1")).toString(), QStringLiteral("1"));
}

TEST_F(EntryNoDlgTest, RenumberChecksThenNumbersAndShowsTheSettings)
{
    ScriptedDialogs dialogs;
    const qint64 a = saveVoucher(QDate(2026, 3, 10), {row("1010", 1, {}), row("3000", {}, 1)});
    EntryNoDlg dlg;
    // Clears the starting number, so that Renumber has to stop at its check before it numbers
    // anything.
    dlg.autoNoEdit.SetData(QVariant());
    dlg.dateFromEdit.SetData(QDate(2026, 1, 1));
    dlg.dateToEdit.SetData(QDate(2026, 12, 31));
    dlg.Renumber();
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("Kannete algusnumber peab olema määratud"));
    dlg.autoNoEdit.SetData(qint64(100));
    dlg.Renumber();
    EXPECT_EQ(value(QStringLiteral("select ENTRYNO from DOCHEADER where ID = %1").arg(a)).toLongLong(), 100);
    // One voucher took number 100, so the next free number is 101. It appears both as the next
    // start and as the next entry number.
    EXPECT_EQ(dlg.autoNoEdit.GetData().toLongLong(), 101);
    EXPECT_EQ(dlg.entryNoEdit.GetData().toLongLong(), 101);
    EXPECT_EQ(dlg.lastDateEdit.GetData().toDate(), QDate(2026, 12, 31));
    EXPECT_EQ(value(QStringLiteral("select AUTONOSTART || ' ' || LASTDATE from SETTINGS where ID = 1")).toString(),
              QStringLiteral("101 2026-12-31"));
}

} // namespace

namespace {

TEST_F(EntryNoDlgTest, EscAsksOnlyAfterAChange)
{
    ScriptedDialogs dialogs;
    EntryNoDlg dlg;
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    EXPECT_TRUE(dlg.Key(&esc));
    EXPECT_EQ(dialogs.count(), 0);
    dlg.entryNoEdit.SetData(qint64(77));
    // Marks the field as changed, as typing would; without a change Esc closes with no question,
    // as the first press shows.
    dlg.entryNoEdit.SetModified();
    // The answer is queued first, because the question is asked and answered inside Key.
    dialogs.answer(ScriptedDialogs::Yes);
    EXPECT_TRUE(dlg.Key(&esc));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Kas salvestada muutused?")});
    EXPECT_EQ(value(QStringLiteral("select ENTRYNO from SETTINGS where ID = 1")).toLongLong(), 77);
}

} // namespace
