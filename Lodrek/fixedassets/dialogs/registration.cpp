/*
 * Binds three column buttons to their fixed-asset panels. Each handler builds its dialog on the
 * stack at the click, so the panel lives just as long as runPanel.
 */
#include "fixedassets/dialogs/registration.h"

#include "fixedassets/dialogs/assetdlg.h"
#include "fixedassets/dialogs/depreclistdlg.h"
#include "shell/columnbuttons.h"

void registerFixedAssetButtons()
{
    setColumnHandler(ColumnButton::FixAssetsList, [](ColumnRun &run) {
        FixAssetsDlg dlg;
        run.runPanel(dlg);
    });
    setColumnHandler(ColumnButton::Depreciation, [](ColumnRun &run) {
        DepreciationListDlg dlg;
        run.runPanel(dlg);
    });
    setColumnHandler(ColumnButton::FixAssetsTypeList, [](ColumnRun &run) {
        FixAssetsTypeDlg dlg;
        run.runPanel(dlg);
    });
}
