/*
 * Ties each of the four payment buttons to a handler that opens the same document list dialog in
 * the column's run, told apart by the type letter E, F, G or H.
 */
#include "payments/dialogs/paybuttons.h"

#include "payments/dialogs/paydoclistdlg.h"
#include "shell/columnbuttons.h"

namespace {

void runList(ColumnRun &run, const char *docType)
{
    PayDocListDlg dlg(QString::fromLatin1(docType));
    run.runPanel(dlg);
}

} // namespace

void registerPaymentButtons()
{
    setColumnHandler(ColumnButton::BankPayment, [](ColumnRun &run) { runList(run, "E"); });
    setColumnHandler(ColumnButton::BankReceipt, [](ColumnRun &run) { runList(run, "F"); });
    setColumnHandler(ColumnButton::CashPayment, [](ColumnRun &run) { runList(run, "G"); });
    setColumnHandler(ColumnButton::CashReceipt, [](ColumnRun &run) { runList(run, "H"); });
}
