#include "stock/dialogs/stockactions.h"

#include "data/globals.h"
#include "forms/formbuilder.h"
#include "forms/perioddlg.h"
#include "stock/stockbalance.h"
#include "stock/stockcost.h"
#include "ui/busyrun.h"
#include "ui/help.h"
#include "ui/messages.h"

void RecalcItemData()
{
    if (!PromptYesNo(QStringLiteral("Kas arvutada artiklitele uued andmed?")))
        return;
    QString error;
    bool ok = false;
    {
        const BusyRun busy;
        ok = recalcItemData(companyDb(), &error);
    }
    if (!ok) {
        ShowDbError(error); // rolled back: every item as it was
        return;
    }
    PromptOK(QStringLiteral("Artiklite andmed arvutatud"));
}

void RecalcStockCost(QWidget *parent)
{
    PeriodDlg dlg(parent);
    dlg.SetHelpTopic(helpTopicId(QStringLiteral("Laohindadearvutus")));
    if (dlg.exec() != IDOK)
        return;
    const QDate from = dlg.dateFromEdit.GetData().toDate();
    const QDate to = dlg.dateToEdit.GetData().toDate();
    QString error;
    std::optional<std::vector<StockOpeningRef>> stale;
    {
        const BusyRun busy;
        stale = openingsLeftStale(from, to, companyDb(), &error);
    }
    if (!stale) {
        ShowDbError(error);
        return;
    }
    // The user may stop rather than leave these opening balances apart from
    // the stock account.
    if (!stale->empty() && !PromptYesNo(staleOpeningsNotice(*stale)))
        return;
    StockCostResult result;
    bool ok = false;
    {
        const BusyRun busy;
        ok = recalcStockCost(from, to, companyDb(), &error, &result);
    }
    if (!ok) {
        ShowDbError(error); // rolled back: costs, entries and stock as they were
        return;
    }
    PromptOK(stockCostMessage(result));
}
