/*
 * Ties two column buttons to their handlers, so a click opens the tax report panel or starts the
 * SEPA export.
 */
#include "exports/dialogs/exportbuttons.h"

#include "exports/dialogs/sepaexport.h"
#include "exports/dialogs/taxreport.h"
#include "shell/columnbuttons.h"

void registerExportButtons()
{
    setColumnHandler(ColumnButton::TaxReport, [](ColumnRun &run) {
        TaxReport panel;
        run.runPanel(panel);
    });
    setColumnHandler(ColumnButton::SepaPayment, [](ColumnRun &run) { ExportSepaPayments(run.window()); });
}
