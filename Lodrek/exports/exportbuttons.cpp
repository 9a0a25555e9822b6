/*
 * Binds two column buttons to their exports: one runs a panel built for each call, the other a
 * plain function.
 */
#include "exports/exportbuttons.h"

#include "exports/sepaexport.h"
#include "exports/taxreport.h"
#include "shell/columnbuttons.h"

void registerExportButtons()
{
    setColumnHandler(ColumnButton::TaxReport, [](ColumnRun &run) {
        TaxReport panel;
        run.runPanel(panel);
    });
    setColumnHandler(ColumnButton::SepaPayment, [](ColumnRun &run) { ExportSepaPayments(run.window()); });
}
