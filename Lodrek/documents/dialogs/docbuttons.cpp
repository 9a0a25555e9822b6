/*
 * Ties four column buttons to document lists: registerDocumentButtons sets a handler for each, and
 * a click builds a fresh list dialog for that button's type letter, A to D, and runs it.
 */
#include "documents/dialogs/docbuttons.h"

#include "documents/dialogs/doclistdlg.h"
#include "shell/columnbuttons.h"

namespace {

void runList(ColumnRun &run, const char *docType)
{
    DocListDlg dlg(QString::fromLatin1(docType));
    run.runPanel(dlg);
}

} // namespace

void registerDocumentButtons()
{
    setColumnHandler(ColumnButton::InvoiceReceivable, [](ColumnRun &run) { runList(run, "A"); });
    setColumnHandler(ColumnButton::InvoicePayable, [](ColumnRun &run) { runList(run, "B"); });
    setColumnHandler(ColumnButton::Outgoing, [](ColumnRun &run) { runList(run, "C"); });
    setColumnHandler(ColumnButton::Incoming, [](ColumnRun &run) { runList(run, "D"); });
}
