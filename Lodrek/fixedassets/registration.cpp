/*
 * Binds the asset and asset-type column buttons to handlers that build a fresh dialog at each
 * click.
 */
#include "fixedassets/registration.h"

#include "fixedassets/assetdlg.h"
#include "shell/columnbuttons.h"

void registerFixedAssetButtons()
{
    setColumnHandler(ColumnButton::FixAssetsList, [](ColumnRun &run) {
        FixAssetsDlg dlg;
        run.runPanel(dlg);
    });
    setColumnHandler(ColumnButton::FixAssetsTypeList, [](ColumnRun &run) {
        FixAssetsTypeDlg dlg;
        run.runPanel(dlg);
    });
}
