#pragma once

#include "forms/reportforms.h"
#include "ledgers/itemstatus.h"
#include "reports/dialogs/reportpanel.h"
#include "ui/panel.h"

// "Laoseis": the stock quantity, unit cost and value of every goods item at a date.
class ItemStatusReport : public ReportPanel<WithItemStatusReportLayout<xParentCtrl>> {
    Q_OBJECT
public:
    ItemStatusReport();
    ~ItemStatusReport() override;

    ItemStatusInputs inputs() const;

private:
    bool Build(ReportRun &run);
};
