/*
 * Binds two column buttons to the stock recalculations; the cost run also gets the button's
 * window.
 */
#include "stock/stockbuttons.h"

#include "shell/columnbuttons.h"
#include "stock/stockactions.h"

void registerStockButtons()
{
    setColumnHandler(ColumnButton::ItemData, [](ColumnRun &) { RecalcItemData(); });
    setColumnHandler(ColumnButton::ItemCostRecalc, [](ColumnRun &run) { RecalcStockCost(run.window()); });
}
