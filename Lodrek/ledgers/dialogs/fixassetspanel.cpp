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

#include <algorithm>
#include <memory>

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

namespace {

// The rest of the register, read and printed while the report window shows
// its first page: each call a slice of the later depreciation, then the
// lines in parts of kRestLines, the lines after those first printed added to
// the text, the total after the last.
class FixAssetsBody : public Report::BodySource {
public:
    FixAssetsBody(std::unique_ptr<FixAssetRegister> reg, bool typeFiltered, qsizetype listed)
        : m_reg(std::move(reg)), m_typeFiltered(typeFiltered), m_listed(listed)
    {}

    bool more(QString &body) override
    {
        // One read a call: a slice, or a part of the lines and their text.
        if (!m_reg->atEnd())
            return m_reg->Next();
        if (!m_reg->NextLines(m_figures, kRestLines))
            return false;
        const qsizetype to = std::max(m_listed, m_figures.lineCount());
        m_ended = m_reg->linesAtEnd();
        FixAssetRegister::AppendRows(m_figures, m_typeFiltered, m_listed, to, m_ended, body);
        m_listed = to;
        return true;
    }
    bool atEnd() const override { return m_ended; }
    QString error() const override { return m_reg->error(); }

private:
    // The lines printed a call: a few milliseconds' text.
    static constexpr qsizetype kRestLines = 500;

    std::unique_ptr<FixAssetRegister> m_reg;
    bool m_typeFiltered;
    qsizetype m_listed;        // the lines printed
    FixAssetFigures m_figures; // the lines read so far
    bool m_ended = false;
};

} // namespace

// What Load reads (four progress steps) but, when many assets or many
// depreciation rows after the date are there, only the first lines; the
// header and those lines printed (three). The rest is read and printed while
// the report window shows page 1; a failure there shows the error in place
// of the report.
bool FixAssetsReport::Build(ReportRun &run)
{
    const FixAssetInputs in = inputs();
    auto reg = std::make_unique<FixAssetRegister>(companyDb(), run.scratch()->db());
    if (!reg->Begin(
            in, [&run] { return run.step(); }, [&run] { return !run.canceled(); }))
        return FailRun(reg->error());
    if (!run.step())
        return false;
    Report &report = run.dlg().report;
    report.AddHeader(FixAssetRegister::Header(m_frame.dateTo(), in));
    QString body = FixAssetRegister::BodyStart();
    if (!run.step())
        return false;
    const bool typeFiltered = !in.assetType.isEmpty();
    const FixAssetFigures &first = reg->firstLines();
    const bool whole = reg->firstLinesWhole();
    FixAssetRegister::AppendRows(first, typeFiltered, 0, first.lineCount(), whole, body);
    if (!run.step())
        return false;
    report.AddText(body);
    if (!whole) {
        const qsizetype listed = first.lineCount();
        report.setBodySource(std::make_unique<FixAssetsBody>(std::move(reg), typeFiltered, listed));
    }
    return true;
}
