/*
 * Connects four column buttons to the panels they open, passing "I" or "J" to the two entry lists.
 * Each panel is a local of its handler, created anew for each press and gone once runPanel
 * returns.
 */
#include "journal/dialogs/journalbuttons.h"

#include "journal/dialogs/entrynodlg.h"
#include "journal/dialogs/journallists.h"
#include "shell/columnbuttons.h"

void registerJournalButtons()
{
    setColumnHandler(ColumnButton::Entry, [](ColumnRun &run) {
        EntryListDlg dlg(QStringLiteral("I"));
        run.runPanel(dlg);
    });
    setColumnHandler(ColumnButton::CEntry, [](ColumnRun &run) {
        CEntryListDlg dlg(QStringLiteral("J"));
        run.runPanel(dlg);
    });
    setColumnHandler(ColumnButton::AccountInit, [](ColumnRun &run) {
        AccountInitListDlg dlg;
        run.runPanel(dlg);
    });
    setColumnHandler(ColumnButton::EntryNo, [](ColumnRun &run) {
        EntryNoDlg dlg;
        run.runPanel(dlg);
    });
}
