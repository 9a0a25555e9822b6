#pragma once

#include "forms/reportforms.h"
#include "ledgers/itemturnover.h"
#include "reports/dialogs/reportpanel.h"
#include "ui/panel.h"
#include "ui/popuptable.h"

// "Lao käive": the stock turnover panel.
class ItemTurnoverReport : public ReportPanel<WithItemTurnoverReportLayout<xParentCtrl>> {
    Q_OBJECT
public:
    ItemTurnoverReport();
    ~ItemTurnoverReport() override;

    ItemTurnoverInputs inputs() const;

    // "Kõik" (empty key), "Laokaup" ("G"), "Teenus" ("S").
    xPopUpTable &itemTypeList() { return *m_itemTypes; }

private:
    bool Build(ReportRun &run);
    // An empty type shows as its row "Kõik".
    void showAllTypes();

    xPopUpTable *m_itemTypes; // a child of the panel: outlives itemTypeEdit
};
