/*
 * Lists the depreciation documents of a period and starts the work on them: editing, deleting and
 * the monthly run. The list base drives the grid and calls the overrides here for the rows, the
 * editor, the delete and the filter. GenerateDepreciation stands beside that: it asks for an end
 * date, lets the run check it, writes the document and adds its row to the grid.
 */
#include "fixedassets/dialogs/depreclistdlg.h"

#include "data/dberror.h"
#include "data/globals.h"
#include "data/schema.h"
#include "data/sql.h"
#include "data/values.h"
#include "documents/doclistquery.h"
#include "fixedassets/deprecdoc.h"
#include "fixedassets/dialogs/deprecdocdlg.h"
#include "fixedassets/deprecrun.h"
#include "forms/enddatedlg.h"
#include "forms/formbuilder.h"
#include "forms/perioddlg.h"
#include "ui/busyrun.h"
#include "ui/dateedit.h"
#include "ui/messages.h"
#include "ui/readonlybooks.h"

#include <QKeyEvent>

namespace {

// Shared by queryRows and queryRow so that both return the columns in the grid's order. The 4 they
// pass to the fetch is the number of columns here and must change with it.
sql::Select listSelect()
{
    sql::Select s({col::ID, col::ENTRYNO, col::DOCNO, col::DOCDATE});
    s.from(col::DOCHEADER);
    return s;
}

} // namespace

DepreciationListDlg::DepreciationListDlg(QWidget *parent)
    : WithDeprecListLayout<xParentCtrl>(parent),
      DocListBase(*this, gridCtrl, filterBtn, generateBtn, {kLayoutSlot, kFilterSlot}, DepreciationDocDlg::helpTopic())
{
    gridCtrl.AddIndex(col::ID.toString());
    gridCtrl.AddColumn(col::ENTRYNO.toString(), form::text("Kande nr"), 70);
    gridCtrl.AddColumn(col::DOCNO.toString(), form::text("Dok nr"), 70);
    gridCtrl.AddColumn(col::DOCDATE.toString(), form::text("Kuupäev"), 70).SetConvert(m_dateConvert);
    bindListButtons(*this, *this);
    generateBtn.setIcon(LodrekImg::icon(LodrekImg::Calc));
    connect(&generateBtn, &QPushButton::clicked, this, [this] { GenerateDepreciation(); });
    // Started last, when the columns and the buttons are in place.
    startList();
}

DepreciationListDlg::~DepreciationListDlg() = default;

bool DepreciationListDlg::queryRows(const FilterSettings &filter, QList<QVariantList> &rows, QString *error) const
{
    // The dates bound whenever they are given, whatever the active flag says.
    sql::Expr cond = col::DOCTYPE == QStringLiteral("L");
    // Both bounds are inclusive and an empty one leaves its side open: from 1 January with no end
    // date lists everything since that day.
    if (!filter.dateFrom.isEmpty())
        cond = cond && (col::DOCDATE >= QVariant(filter.dateFrom));
    if (!filter.dateTo.isEmpty())
        cond = cond && (col::DOCDATE <= QVariant(filter.dateTo));
    sql::Select s = listSelect();
    // ID settles the order of documents that share a date.
    s.where(cond).orderBy({col::DOCDATE, col::ID});
    return docList::fetchRows(companyDb(), s, 4, rows, error);
}

// Looks up by ID alone, without the period, so a document dated outside the current filter is
// still found.
std::optional<QVariantList> DepreciationListDlg::queryRow(qint64 id, QString *error) const
{
    sql::Select s = listSelect();
    s.where(col::ID == id);
    return docList::fetchRow(companyDb(), s, 4, error);
}

void DepreciationListDlg::runEditor(qint64 &id)
{
    DepreciationDocDlg dlg(id);
    RunPanel(dlg);
}

QString DepreciationListDlg::deleteRefusal(qint64 id) const
{
    // A document that does not read is refused too: its error as the
    // database's errors are shown.
    const DeleteOutcome rule = depreciationDeleteRefusal(companyDb(), id);
    return rule.error.isEmpty() ? rule.refusal : dbErrorMarkup(rule.error);
}

bool DepreciationListDlg::removeDocument(qint64 id)
{
    const DeleteOutcome out = deleteLatestDepreciationDoc(companyDb(), id);
    // The caller gets only a bool, so the reason for a failure travels through the last database
    // error.
    if (!out.deleted && !out.error.isEmpty())
        setLastDbError(out.error);
    return out.deleted;
}

bool DepreciationListDlg::editFilter(FilterSettings &filter)
{
    PeriodFilterDlg dlg(filter, this);
    // The caller's filter is replaced only on OK; leaving the window otherwise keeps it as it was.
    if (dlg.exec() != IDOK)
        return false;
    filter = dlg.filter;
    return true;
}

void DepreciationListDlg::GenerateDepreciation()
{
    if (refuseBookChange())
        return;
    EndDateDlg ask(this);
    if (ask.exec() != IDOK)
        return;
    const QVariant entered = ask.dateToEdit.GetData();
    // A date field left empty holds no QDate, and the run ends quietly.
    if (entered.typeId() != QMetaType::QDate)
        return;
    const BusyRun busy;
    const QString endDate = SqlDateText(entered.toDate());
    DepreciationRun run(companyDb());
    const DepreciationRun::Check c = run.check(endDate);
    // An error or a refusal stops here, before anything is run; a warning is shown and the run
    // goes on.
    if (!c.error.isEmpty()) {
        ShowDbError(c.error);
        return;
    }
    if (!c.refusal.isEmpty()) {
        Exclamation(c.refusal);
        return;
    }
    if (!c.warning.isEmpty())
        Exclamation(c.warning);
    if (!run.run(endDate)) {
        ShowDbError(run.error());
        return;
    }
    // A run can succeed without a document, and then no row is added. RefreshRow gets only the id,
    // so the new row is made the cursor row first.
    if (run.documentId() >= 0) {
        const int row = m_grid.Add();
        m_grid.SetCursor(row);
        RefreshRow(run.documentId());
        m_grid.setFocus();
    }
    // Reported apart from the document, so the user also learns of what was left out when none was
    // written.
    if (!run.leftOut().isEmpty())
        PromptOK(DepreciationRun::leftOutMessage(run.leftOut()));
}

bool DepreciationListDlg::Key(QKeyEvent *e) { return listKey(e) || xParentCtrl::Key(e); }

void DepreciationListDlg::endPanel()
{
    storeSettings();
    xParentCtrl::endPanel();
}
