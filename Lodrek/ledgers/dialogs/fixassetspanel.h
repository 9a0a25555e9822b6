#pragma once

#include "forms/reportforms.h"
#include "ledgers/fixassetsreport.h"
#include "reports/dialogs/reportpanel.h"
#include "ui/panel.h"
#include "ui/popuptable.h"

// "Põhivara seis": the fixed-asset register panel.
class FixAssetsReport : public ReportPanel<WithFixAssetsReportLayout<xParentCtrl>> {
    Q_OBJECT
public:
    FixAssetsReport();
    ~FixAssetsReport() override;

    // The inputs as a run reads them (the date today when the field is empty).
    FixAssetInputs inputs() const;

    // The panel's own lists, filled from the company at construction;
    // children of the panel, so they outlive the form's combos bound to them.
    xPopUpTable &assetList;     // ITEMID, ITEMID, NAME of FIXASSETS
    xPopUpTable &assetTypeList; // ITEMTYPE, ITEMTYPE, NAME of FIXASSETSTYPE

private:
    bool Build(ReportRun &run);
};
