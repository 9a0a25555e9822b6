/*
 * Ties three buttons of the actions column to their work: one opens the opening-balance list as a
 * panel, the others run recomputations directly.
 */
#include "stock/dialogs/stockbuttons.h"

#include "shell/columnbuttons.h"
#include "stock/dialogs/iteminitlistdlg.h"
#include "stock/dialogs/stockactions.h"

void registerStockButtons()
{
    setColumnHandler(ColumnButton::ItemInit, [](ColumnRun &run) {
        ItemInitListDlg dlg;
        run.runPanel(dlg);
    });
    setColumnHandler(ColumnButton::ItemData, [](ColumnRun &) { RecalcItemData(); });
    setColumnHandler(ColumnButton::ItemCostRecalc, [](ColumnRun &run) { RecalcStockCost(run.window()); });
}
