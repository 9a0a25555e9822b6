#include "exports/exportbuttons.h"

#include "exports/sepaexport.h"
#include "shell/columnbuttons.h"

void registerExportButtons()
{
    setColumnHandler(ColumnButton::SepaPayment, [](ColumnRun &run) { ExportSepaPayments(run.window()); });
}
