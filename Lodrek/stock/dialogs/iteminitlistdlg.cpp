/*
 * Shows the stock opening-balance documents as a grid of dates and ties that grid to the store.
 * DocListBase drives the list and comes back through the overrides here for rows, the editor,
 * deletion and the filter, while CreateFromStock makes a document without opening the editor. Both
 * row queries share listSelect, so a line read again has the same shape as one loaded with the
 * list.
 */
#include "stock/dialogs/iteminitlistdlg.h"

#include "data/globals.h"
#include "data/schema.h"
#include "data/sql.h"
#include "documents/doclistquery.h"
#include "forms/enddatedlg.h"
#include "forms/formbuilder.h"
#include "forms/perioddlg.h"
#include "stock/iteminitdoc.h"
#include "stock/dialogs/iteminitdocdlg.h"
#include "stock/stockbalance.h"
#include "ui/busyrun.h"
#include "ui/lodrekimg.h"
#include "ui/messages.h"
#include "ui/readonlybooks.h"

#include <QKeyEvent>

namespace {

constexpr DocListBase::Slots kSlots{45, 26};

sql::Select listSelect(const sql::Expr &cond)
{
    // The id comes first and the date second, in the order the constructor gives the grid its
    // index and its column.
    sql::Select s({col::ID, col::DOCDATE});
    s.from(col::ITEMINITLIST).where(cond);
    return s;
}

} // namespace

// The layout base has to stay ahead of DocListBase in the class: it holds the grid and buttons
// whose references DocListBase is given while it is constructed.
ItemInitListDlg::ItemInitListDlg(QWidget *parent)
    : WithInitListLayout<xParentCtrl>(parent),
      DocListBase(*this, gridCtrl, filterBtn, addBtn, kSlots, ItemInitDocDlg::helpTopic())
{
    bindListButtons(*this, *this);
    generateBtn.setIcon(LodrekImg::icon(LodrekImg::Calc));
    connect(&generateBtn, &QPushButton::clicked, this, [this] { CreateFromStock(); });

    gridCtrl.Ready(false);
    gridCtrl.AddIndex(col::ID.toString());
    gridCtrl.AddColumn(col::DOCDATE.toString(), QStringLiteral("Kuupäev"), 70).SetConvert(m_dateConvert);
    gridCtrl.Ready(true);
    startList();
}

ItemInitListDlg::~ItemInitListDlg() = default;

bool ItemInitListDlg::queryRows(const FilterSettings &filter, QList<QVariantList> &rows, QString *error) const
{
    // Both ends inclusive, each only when given.
    sql::Expr cond;
    if (!filter.dateFrom.isEmpty())
        cond = cond && col::DOCDATE >= filter.dateFrom;
    if (!filter.dateTo.isEmpty())
        cond = cond && col::DOCDATE <= filter.dateTo;
    return docList::fetchRows(companyDb(), listSelect(cond), 2, rows, error);
}

std::optional<QVariantList> ItemInitListDlg::queryRow(qint64 id, QString *error) const
{
    return docList::fetchRow(companyDb(), listSelect(col::ID == id), 2, error);
}

void ItemInitListDlg::runEditor(qint64 &id)
{
    ItemInitDocDlg dlg(id);
    RunPanel(dlg);
}

bool ItemInitListDlg::removeDocument(qint64 id)
{
    QString error;
    return ItemInitStore(companyDb()).remove(id, &error);
}

bool ItemInitListDlg::editFilter(FilterSettings &filter)
{
    PeriodFilterDlg dlg(filter, this);
    if (dlg.exec() != IDOK)
        return false;
    filter = dlg.filter;
    return true;
}

void ItemInitListDlg::CreateFromStock()
{
    if (refuseBookChange())
        return;
    EndDateDlg dlg(this);
    if (dlg.exec() != IDOK)
        return;
    const BusyRun busy;
    const QDate date = dlg.dateToEdit.GetData().toDate();
    QString error;
    // -1 excludes no stored document, since the new one has no id yet. The date is tested before
    // anything is computed.
    const std::optional<InitDateClash> clash = ItemInitStore(companyDb()).dateClash(date, -1, &error);
    if (!clash) {
        ShowDbError(error);
        return;
    }
    if (*clash == InitDateClash::Same) {
        Exclamation(QStringLiteral("Selle kuupäevaga saldo on juba olemas"));
        return;
    }
    if (*clash == InitDateClash::Later)
        Exclamation(QStringLiteral("Hilisema kuupäevaga saldod on juba olemas, saldod luuakse siiski"));
    const std::optional<qint64> id = createFromStock(date, companyDb(), &error);
    if (!id) {
        ShowDbError(error); // rolled back: no document
        return;
    }
    // A negative id is neither a failure nor a document: the stock gave no rows, so the list gets
    // no new line.
    if (*id < 0) {
        PromptOK(QStringLiteral("Ridu pole, dokumenti ei moodustatud"));
        return;
    }
    // RefreshRow is told the id but not the row, so the cursor goes to the added line first.
    const int row = gridCtrl.Add();
    gridCtrl.SetCursor(row);
    RefreshRow(*id);
    gridCtrl.setFocus();
}

void ItemInitListDlg::Activate() { gridCtrl.setFocus(); }

bool ItemInitListDlg::Key(QKeyEvent *e)
{
    // Enter on the keypad carries KeypadModifier; unless it is masked out, Ctrl with that key
    // would not equal ControlModifier.
    const auto mods = e->modifiers() & ~Qt::KeypadModifier;
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && mods == Qt::ControlModifier) {
        Open();
        return true;
    }
    return listKey(e);
}

void ItemInitListDlg::endPanel()
{
    storeSettings();
    xParentCtrl::endPanel();
}
