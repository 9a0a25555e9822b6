#include "journal/journalbuttons.h"

#include "journal/entrynodlg.h"
#include "journal/journallists.h"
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
