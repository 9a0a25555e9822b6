#pragma once

#include "data/sqlid.h"
#include "documents/dialogs/docdlg.h"
#include "ui/panel.h"
#include "ui/ontop.h"

#include <QTimer>
#include <QVariant>
#include <gtest/gtest.h>

// Puts a value into a cell of the rows grid as the user would with the
// cell's editor, then lets the editor recalculate.
inline void enter(DocDlg &dlg, int row, const SqlId &column, const QVariant &v)
{
    dlg.rowGrid.SetCursor(row, dlg.rowGrid.FindCol(column.toString()));
    dlg.rowGrid.Set(row, column.toString(), v);
    if (column == col::ITEMID)
        dlg.gridItemEdit.SetModified();
    if (column == col::PRICE)
        dlg.gridPriceEdit.SetModified();
    dlg.Recalculate();
}
