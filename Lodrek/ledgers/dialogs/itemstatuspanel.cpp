#include "ledgers/dialogs/itemstatuspanel.h"

#include "data/globals.h"
#include "ledgers/dialogs/ledgerlookups.h"
#include "ledgers/dialogs/registerbody.h"
#include "ui/combo.h"
#include "ui/lookups.h"
#include "ui/messages.h"
#include "ui/report.h"
#include "ui/reportdlg.h"

#include <functional>
#include <memory>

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

// What every part needs (two progress steps), the lines of page 1 (three),
// the header and the first part printed (three). The rest is read and
// printed while the report window shows the first pages; a failure there
// shows the error in place of the report.
bool ItemStatusReport::Build(ReportRun &run)
{
    const ItemStatusInputs in = inputs();
    auto status = std::make_unique<ItemStatus>(companyDb(), run.scratch()->db(), ItemStatus::kRestSliceRows);
    if (!status->Begin(in, [&run] { return run.step(); }))
        return FailRun(status->error());
    // Page 1 from what is read here, a part of items at a time with the
    // window answering between two: the report window would otherwise read
    // the parts page 1 lacks all in its first step. A few items of many
    // rows read in slices show page 1 before their lines come.
    const std::function<bool()> poll = [&run] { return !run.canceled(); };
    QList<ItemStatusLine> lines;
    do {
        QList<ItemStatusLine> part;
        if (!status->Next(part, ItemStatus::kPartRows, poll))
            return FailRun(status->error());
        lines += part;
    } while (!status->pageOneRead() && poll());
    for (int i = 0; i < 3; ++i)
        if (!run.step())
            return false;
    Report &report = run.dlg().report;
    report.AddHeader(ItemStatus::Header(in));
    if (!run.step())
        return false;
    QString body = ItemStatus::BodyStart();
    ItemStatus::AppendRows(lines, body);
    if (!run.step())
        return false;
    if (status->atEnd())
        body += ItemStatus::BodyEnd(status->totals());
    report.AddText(body);
    if (!status->atEnd())
        report.setBodySource(
            std::make_unique<RegisterBody<ItemStatus>>(std::move(status), [](ItemStatus &rest, QList<ItemStatusLine> &part) {
                return rest.Next(part, ItemStatus::kPartRows);
            }));
    return run.step();
}
