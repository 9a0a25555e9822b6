/*
 * Ties the entry-number column button to a dialog created anew on every run.
 */
#include "journal/journalbuttons.h"

#include "journal/entrynodlg.h"
#include "shell/columnbuttons.h"

void registerJournalButtons()
{
    setColumnHandler(ColumnButton::EntryNo, [](ColumnRun &run) {
        EntryNoDlg dlg;
        run.runPanel(dlg);
    });
}
