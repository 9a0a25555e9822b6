#include "ledgers/dialogs/itemstatuspanel.h"

#include "data/globals.h"
#include "ledgers/dialogs/ledgerlookups.h"
#include "ui/combo.h"
#include "ui/lookups.h"
#include "ui/messages.h"
#include "ui/report.h"
#include "ui/reportdlg.h"

ItemStatusReport::ItemStatusReport() : ReportPanel(22, QStringLiteral("topic://Lodrek/app/Laoseis$et-ee"))
{
    departmentEdit.SetList(departmentLookup());
    itemEdit.SetList(itemLookup());
    m_frame.setScratch(ItemStatus::createStatements(), ItemStatus::tables());
    m_frame.settings().addDate(dateToEdit).addCode(departmentEdit).addCode(itemEdit);
    for (xCombo *code : {&departmentEdit, &itemEdit}) {
        m_frame.addLocked(*code);
        m_frame.addChecked(*code);
        m_frame.addCleared(*code);
    }
    m_frame.addLocked(selectBtn);
    m_frame.setProgressTotal(8);
    m_frame.WhenBuild = [this](ReportRun &run) { return Build(run); };
    m_frame.Start();
}

ItemStatusReport::~ItemStatusReport() = default;

ItemStatusInputs ItemStatusReport::inputs() const
{
    return {m_frame.dateTo(), fieldCode(departmentEdit), fieldCode(itemEdit), lookupLedgerNames()};
}

bool ItemStatusReport::Build(ReportRun &run)
{
    const ItemStatusInputs in = inputs();
    ItemStatus status(companyDb(), run.scratch()->db());
    if (!status.Load(
            in, [&run] { return run.step(); }, [&run] { return !run.canceled(); }))
        return FailRun(status.error());
    ItemStatusFigures figures;
    if (!status.Figures(figures)) {
        ShowDbError(status.error());
        return false;
    }
    if (!run.step())
        return false;
    Report &report = run.dlg().report;
    report.AddHeader(ItemStatus::Header(in));
    report.AddText(ItemStatus::BodyStart(figures));
    if (!run.step())
        return false;
    report.AddText(ItemStatus::BodyRows(figures));
    return run.step();
}
