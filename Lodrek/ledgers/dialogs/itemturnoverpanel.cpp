#include "ledgers/dialogs/itemturnoverpanel.h"

#include "core/formtext.h"
#include "data/globals.h"
#include "ledgers/dialogs/ledgerlookups.h"
#include "ui/combo.h"
#include "ui/lookups.h"
#include "ui/messages.h"
#include "ui/report.h"
#include "ui/reportdlg.h"

ItemTurnoverReport::ItemTurnoverReport()
    : ReportPanel(23, QStringLiteral("topic://Lodrek/app/Laokaive$et-ee")), m_itemTypes(new xPopUpTable(this))
{
    departmentEdit.SetList(departmentLookup());
    itemEdit.SetList(itemLookup());
    m_itemTypes->AddIndex();
    m_itemTypes->AddColumn(form::text("Artikli tüüp"), 100);
    m_itemTypes->displayColumn = 1;
    m_itemTypes->dropWidth = 100;
    m_itemTypes->Add({QString(), form::text("Kõik")});
    m_itemTypes->Add({QStringLiteral("G"), form::text("Laokaup")});
    m_itemTypes->Add({QStringLiteral("S"), form::text("Teenus")});
    itemTypeEdit.SetList(*m_itemTypes);

    m_frame.setScratch(ItemTurnover::createStatements(), ItemTurnover::tables());
    m_frame.settings().addDate(dateFromEdit).addDate(dateToEdit).addCode(departmentEdit).addCode(itemEdit).addCode(itemTypeEdit);
    for (xCombo *code : {&departmentEdit, &itemEdit, &itemTypeEdit}) {
        m_frame.addLocked(*code);
        m_frame.addChecked(*code);
        m_frame.addCleared(*code);
    }
    m_frame.addLocked(selectBtn);
    m_frame.setEmptyEndRefused();
    m_frame.setProgressTotal(7);
    m_frame.WhenBuild = [this](ReportRun &run) { return Build(run); };
    m_frame.WhenClear = [this] { showAllTypes(); };
    m_frame.Start();
    showAllTypes();
}

ItemTurnoverReport::~ItemTurnoverReport() = default;

void ItemTurnoverReport::showAllTypes()
{
    // The row's key is empty, which the field holds as no value and so would
    // show as an empty text; the row's own text scans back to that key.
    if (fieldCode(itemTypeEdit).isEmpty()) {
        itemTypeEdit.setText(m_itemTypes->Get(0, m_itemTypes->displayColumn).toString());
        itemTypeEdit.ClearModify();
    }
}

ItemTurnoverInputs ItemTurnoverReport::inputs() const
{
    return {m_frame.dateFrom(),  m_frame.dateTo(),        fieldCode(departmentEdit),
            fieldCode(itemEdit), fieldCode(itemTypeEdit), lookupLedgerNames()};
}

bool ItemTurnoverReport::Build(ReportRun &run)
{
    const ItemTurnoverInputs in = inputs();
    ItemTurnover turnover(companyDb(), run.scratch()->db());
    if (!turnover.Load(
            in, [&run] { return run.step(); }, [&run] { return !run.canceled(); }))
        return FailRun(turnover.error());
    if (!run.step())
        return false;
    ItemTurnoverFigures figures;
    if (!turnover.Figures(figures)) {
        ShowDbError(turnover.error());
        return false;
    }
    if (!run.step())
        return false;
    Report &report = run.dlg().report;
    report.AddHeader(ItemTurnover::Header(m_frame.periodLine(), in));
    report.AddText(ItemTurnover::BodyStart(figures));
    if (!run.step())
        return false;
    report.AddText(ItemTurnover::BodyRows(figures));
    return run.step();
}
