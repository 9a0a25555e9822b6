#include "ledgers/dialogs/fixassetspanel.h"

#include "core/formtext.h"
#include "core/periodpresets.h"
#include "data/globals.h"
#include "data/lookuprows.h"
#include "data/schema.h"
#include "data/sql.h"
#include "ledgers/dialogs/ledgerlookups.h"
#include "ui/busyrun.h"
#include "ui/combo.h"
#include "ui/lookups.h"
#include "ui/messages.h"
#include "ui/report.h"
#include "ui/reportdlg.h"

namespace {

// A list of codes keyed by the code, showing the code and the name; read
// from the company once, so what is added meanwhile shows on the next opening.
void fillCodeList(xPopUpTable &list, const char *codeCaption, const SqlId &code, const SqlId &table)
{
    list.AddIndex();
    list.AddColumn(form::text(codeCaption), 70);
    list.AddColumn(form::text("Nimetus"), 100);
    list.displayColumn = 1;
    list.secondColumn = 2;
    list.dropWidth = 170;
    const BusyRun busy;
    QList<QVariantList> rows;
    QString error;
    if (readSelectRows(companyDb(), sql::Select({code, code, col::NAME}).from(table).orderBy({code}), 3, rows, &error))
        list.SetRows(std::move(rows));
    else
        ShowDbError(error);
}

} // namespace

FixAssetsReport::FixAssetsReport()
    : ReportPanel(24, QStringLiteral("topic://Lodrek/app/Pohivaraseis$et-ee")), assetList(*new xPopUpTable(this)),
      assetTypeList(*new xPopUpTable(this))
{
    fillCodeList(assetList, "Artikkel", col::ITEMID, col::FIXASSETS);
    itemEdit.SetList(assetList);
    fillCodeList(assetTypeList, "Liik", col::ITEMTYPE, col::FIXASSETSTYPE);
    itemTypeEdit.SetList(assetTypeList);
    departmentEdit.SetList(departmentLookup());
    projectEdit.SetList(projectLookup());
    m_frame.setScratch(FixAssetRegister::createStatements(), FixAssetRegister::tables());
    m_frame.settings().addDate(dateToEdit).addCode(departmentEdit).addCode(projectEdit).addCode(itemEdit).addCode(itemTypeEdit);
    for (xCombo *code : {&departmentEdit, &projectEdit, &itemEdit, &itemTypeEdit}) {
        m_frame.addLocked(*code);
        m_frame.addChecked(*code);
        m_frame.addCleared(*code);
    }
    m_frame.addLocked(selectBtn);
    m_frame.setProgressTotal(7);
    m_frame.WhenBuild = [this](ReportRun &run) { return Build(run); };
    m_frame.Start();
}

FixAssetsReport::~FixAssetsReport() = default;

FixAssetInputs FixAssetsReport::inputs() const
{
    const QDate field = m_frame.dateTo();
    return {field.isValid() ? field : PeriodPresets::today(),
            fieldCode(departmentEdit),
            fieldCode(projectEdit),
            fieldCode(itemEdit),
            fieldCode(itemTypeEdit),
            lookupLedgerNames()};
}

bool FixAssetsReport::Build(ReportRun &run)
{
    const FixAssetInputs in = inputs();
    FixAssetRegister reg(companyDb(), run.scratch()->db());
    FixAssetFigures figures;
    if (!reg.Load(
            in, [&run] { return run.step(); }, [&run] { return !run.canceled(); })
        || !reg.Figures(figures))
        return FailRun(reg.error());
    if (!run.step())
        return false;
    Report &report = run.dlg().report;
    report.AddHeader(FixAssetRegister::Header(m_frame.dateTo(), in));
    QString body = FixAssetRegister::BodyStart();
    if (!run.step())
        return false;
    body += FixAssetRegister::BodyRows(figures, !in.assetType.isEmpty());
    if (!run.step())
        return false;
    report.AddText(body);
    return true;
}
