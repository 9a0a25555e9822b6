#include "ledgers/dialogs/itemturnoverpanel.h"

#include "core/formtext.h"
#include "data/globals.h"
#include "ledgers/dialogs/ledgerlookups.h"
#include "ledgers/dialogs/registerbody.h"
#include "ledgers/itemstatus.h"
#include "ui/combo.h"
#include "ui/lookups.h"
#include "ui/messages.h"
#include "ui/report.h"
#include "ui/reportdlg.h"

#include <functional>
#include <memory>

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

// What every part needs (one progress step), the lines of page 1 (three),
// the header and the first lines printed (three). The rest is read and
// printed while the report window shows the first pages; a failure there
// shows the error in place of the report.
bool ItemTurnoverReport::Build(ReportRun &run)
{
    const ItemTurnoverInputs in = inputs();
    auto turnover = std::make_unique<ItemTurnover>(companyDb(), run.scratch()->db(), ItemStatus::kRestSliceRows);
    if (!turnover->Begin(in, [&run] { return run.step(); }))
        return FailRun(turnover->error());
    // Page 1 whole from what is read here, a slice at a time with the window
    // answering between two: the report window would otherwise read what
    // page 1 lacks all in its first step.
    const std::function<bool()> poll = [&run] { return !run.canceled(); };
    QList<ItemTurnoverLine> lines;
    do {
        QList<ItemTurnoverLine> part;
        if (!turnover->Next(part, poll))
            return FailRun(turnover->error());
        lines += part;
    } while (lines.size() < ItemTurnover::kFirstLines && !turnover->atEnd() && poll());
    for (int i = 0; i < 3; ++i)
        if (!run.step())
            return false;
    Report &report = run.dlg().report;
    report.AddHeader(ItemTurnover::Header(m_frame.periodLine(), in));
    if (!run.step())
        return false;
    QString body = ItemTurnover::BodyStart();
    ItemTurnover::AppendRows(lines, body);
    if (!run.step())
        return false;
    if (turnover->atEnd())
        body += ItemTurnover::BodyEnd(turnover->totals());
    report.AddText(body);
    if (!turnover->atEnd())
        report.setBodySource(std::make_unique<RegisterBody<ItemTurnover>>(
            std::move(turnover), [](ItemTurnover &rest, QList<ItemTurnoverLine> &part) { return rest.Next(part); }));
    return run.step();
}
