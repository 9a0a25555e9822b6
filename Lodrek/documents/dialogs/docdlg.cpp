/*
 * Edits one trade document, its header fields, item rows and tax summary, for all document types
 * in one dialog. The constructor loads or creates a TradeDocument and showDocument spreads it over
 * the fields and grids; Document() gathers it back for recalculating, checking, posting and
 * saving. Recalculate is the hub: nearly every edit ends there, and it brings the cursor row, the
 * tax rows and the totals into line. The grid holds the current rows, while m_loaded,
 * m_storedTaxRows and m_storedTotal keep the stored state, so that an edit taken back also brings
 * back the stored totals.
 */
#include "documents/dialogs/docdlg.h"

#include "data/globals.h"
#include "data/schema.h"
#include "data/values.h"
#include "documents/postings.h"
#include "documents/settlement.h"
#include "documents/storewriters.h"
#include "documents/validation.h"
#include "documents/dialogs/taxlookup.h"
#include "forms/entriesdlg.h"
#include "ui/busyrun.h"
#include "ui/help.h"
#include "ui/lodrekimg.h"
#include "ui/lookups.h"
#include "ui/messages.h"
#include "core/periodpresets.h"

#include <QKeyEvent>
#include <cmath>

namespace {

// Names of hidden grid columns. They carry row bookkeeping that has no database column constant of
// its own here.
const QString kStatus = QStringLiteral("status");
const QString kOldItem = QStringLiteral("oldItem");
const QString kOldAmount = QStringLiteral("oldAmount");
const QString kOldSum = QStringLiteral("oldSum");
const QString kOldCost = QStringLiteral("oldCost");
const QString kSumStatus = QStringLiteral("sumstatus");

QString id(const SqlId &c) { return c.toString(); }

// The value cells of an item row, in grid order after ID and status.
struct RowCell {
    // Pairs a grid column with the DocRow member it shows, so that one loop can read, write or
    // compare a whole row.
    const SqlId &column;
    QVariant DocRow::*field;
};
// rowAt, writeRow and rowDiffers all run over this table. A value cell missing here would be
// neither read back from the grid nor noticed as changed, and each column listed must exist in the
// grid for every document type.
const RowCell kRowCells[] = {
    {col::ITEMID, &DocRow::ITEMID},
    {col::TAXID, &DocRow::TAXID},
    {col::DESCRIPTION, &DocRow::DESCRIPTION},
    {col::AMOUNT, &DocRow::AMOUNT},
    {col::PRICE, &DocRow::PRICE},
    {col::DISCOUNT, &DocRow::DISCOUNT},
    {col::SUM, &DocRow::SUM},
    {col::ACCOUNT, &DocRow::ACCOUNT},
    {col::DEPARTMENTID, &DocRow::DEPARTMENTID},
    {col::PROJECTID, &DocRow::PROJECTID},
    {col::COST, &DocRow::COST},
    {col::CACCOUNT, &DocRow::CACCOUNT},
    {col::SACCOUNT, &DocRow::SACCOUNT},
};

// Compares the value cells only: the id, the state and the old values do not make a row different.
bool rowDiffers(const DocRow &a, const DocRow &b)
{
    for (const RowCell &c : kRowCells)
        if (!SameCellValue(a.*c.field, b.*c.field))
            return true;
    return false;
}

} // namespace

const QString &DocDlg::helpTopic()
{
    static const QString topic = helpTopicId(QStringLiteral("Dokumendidostmyyk"));
    return topic;
}

// Number of the Params() slot that keeps the row grid's layout for a document type; -1 for any
// other type. The tax grid uses the number after it, so these must stay at least two apart.
int DocDlg::RowGridSlot(const QString &docType)
{
    if (docType == QLatin1String("A"))
        return 7;
    if (docType == QLatin1String("B"))
        return 4;
    if (docType == QLatin1String("C"))
        return 10;
    if (docType == QLatin1String("D"))
        return 13;
    return -1;
}

int DocDlg::SumGridSlot(const QString &docType)
{
    const int s = RowGridSlot(docType);
    // Type A gives 8, one after its row grid's 7. The test keeps an unknown type at -1, where the
    // plain sum would give 0, a number that looks like a real slot.
    return s < 0 ? -1 : s + 1;
}

DocDlg::DocDlg(qint64 &docIdRef, const QString &docType, QWidget *parent)
    : WithDocLayout<xParentCtrl>(parent), m_editor(docIdRef, [this] { ClosePanel(); }), m_docType(docType), m_store(companyDb())
{
    SetHelpTopic(helpTopic());
    EditorFrame::bindButtons(*this,
                             {.add = [this] { AddRow(); },
                              .remove = [this] { DeleteRow(); },
                              .entries = [this] { ShowEntries(); },
                              .print = [this] { Print(); },
                              .save = [this] { Save(); },
                              .cancel = [this] { Discard(); }});

    // Only invoices have a due date, a reference number and a sum left to pay. Document() matches
    // this by giving Null for the hidden due date and reference number, whatever the fields hold.
    const bool invoice = isInvoiceType(m_docType);
    dueDateLbl.setVisible(invoice);
    dueDateEdit.setVisible(invoice);
    refNoLbl.setVisible(invoice);
    refNoEdit.setVisible(invoice);
    paySumLbl.setVisible(invoice);
    paySumEdit.setVisible(invoice);

    totalSumEdit.SetConvert(sumConvert);
    totalSumEdit.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    paySumEdit.SetConvert(sumConvert);
    paySumEdit.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    gridAmountEdit.SetConvert(amountConvert);
    gridPriceEdit.SetConvert(priceConvert);
    gridDiscountEdit.SetConvert(discountConvert);
    accountEdit.SetList(accountLookup());
    clientEdit.SetList(clientLookup());
    departmentEdit.SetList(departmentLookup());
    projectEdit.SetList(projectLookup());
    gridItemEdit.SetList(itemLookup());
    gridTaxEdit.SetList(taxLookup());
    gridAccountEdit.SetList(accountLookup());
    gridDepartmentEdit.SetList(departmentLookup());
    gridProjectEdit.SetList(projectLookup());

    // Must come before showDocument, which addresses the cells by column name.
    setupGrids();

    // A document and its entries cannot do without their dates.
    docDateEdit.NotNull();
    trDateEdit.NotNull();

    TradeDocument doc;
    // A negative id means a document not stored yet.
    if (m_editor.id() >= 0) {
        const BusyRun busy;
        if (std::optional<TradeDocument> stored = m_store.load(m_editor.id(), &m_loadError))
            doc = std::move(*stored);
        else
            ShowDbError(m_loadError); // shown now; the save refuses to write over it
        // Set for a failed load as well: the empty document shown then still carries the right id
        // and type.
        doc.id = m_editor.id();
        doc.docType = m_docType;
    } else {
        doc = m_store.create(m_docType, PeriodPresets::today());
    }
    // No field shows this value, so it is kept aside for Document() to hand back.
    m_entryNoPreset = doc.entryNoPreset;
    // Needed before showDocument, because storedTotals works out the unpaid sum from it.
    m_paidSum = isInvoiceType(m_docType) ? doc.paidSum : 0.0;
    showDocument(doc);

    // The header reactions run when the user leaves a changed field.
    connect(&docDateEdit, &QLineEdit::editingFinished, this, [this] { HeaderChanged(); });
    connect(&clientEdit, &QLineEdit::editingFinished, this, [this] { HeaderChanged(); });

    // Recalculated as the user edits: every editor's change, every cell left.
    for (EditField *e : {static_cast<EditField *>(&gridAmountEdit), static_cast<EditField *>(&gridPriceEdit),
                         static_cast<EditField *>(&gridDiscountEdit)})
        e->WhenAction = [this] { Recalculate(); };
    gridItemEdit.WhenSelect = [this] { Recalculate(); };
    // Typing recalculates only when the field has become empty, so a half-typed item code starts
    // no lookup at each key.
    gridItemEdit.WhenAction = [this] {
        if (gridItemEdit.GetText().isEmpty())
            Recalculate();
    };
    gridTaxEdit.WhenSelect = [this] { Recalculate(); };
    rowGrid.WhenCursor = [this] { Recalculate(); };
    // The row is recalculated first, so that the range check sees the sum of what was just typed
    // and not the previous one.
    rowGrid.WhenAcceptRow = [this] {
        Recalculate();
        if (!rowSumInRange(rowGrid.GetEditRow()))
            rowGrid.CancelAccept();
    };
    // Esc in a row: its cells are back as they were, and so must be
    // everything computed from what was typed.
    rowGrid.WhenCancelRow = [this] { Recalculate(); };
    rowGrid.WhenLeftClick = [this] { rowGrid.StartEdit(rowGrid.GetColCursor()); };

    if (rowGrid.GetCount() > 0)
        rowGrid.SetCursor(0);
    entryNoEdit.setFocus();
}

DocDlg::~DocDlg() = default;

// Builds the columns of both grids and then applies the layout the user left. Every type gets the
// same set of row columns; what a type does not use is hidden, not left out, because rowAt and
// writeRow go through all of them.
void DocDlg::setupGrids()
{
    rowGrid.Ready(false);
    sumGrid.Ready(false);
    // Document() takes the rows in grid order, so that order must stay the document's own.
    rowGrid.Sorting(false);
    rowGrid.AddIndex(id(col::ID));
    rowGrid.AddIndex(kStatus);
    rowGrid.AddColumn(id(col::ITEMID), QStringLiteral("Artikkel"), 100).Edit(gridItemEdit);
    rowGrid.AddColumn(id(col::TAXID), QStringLiteral("Maks"), 50).Edit(gridTaxEdit);
    rowGrid.AddColumn(id(col::DESCRIPTION), QStringLiteral("Selgitus"), 175).Edit(gridDescriptionEdit);
    rowGrid.AddColumn(id(col::AMOUNT), QStringLiteral("Kogus"), 70).Edit(gridAmountEdit).SetConvert(amountConvert).AlignRight();
    rowGrid.AddColumn(id(col::PRICE), QStringLiteral("Hind"), 70).Edit(gridPriceEdit).SetConvert(priceConvert).AlignRight();
    // Only type A shows and edits the discount. Other types keep it as a hidden cell, so a stored
    // discount survives loading and saving.
    if (m_docType == QLatin1String("A"))
        rowGrid.AddColumn(id(col::DISCOUNT), QStringLiteral("Ale/%"), 70)
            .Edit(gridDiscountEdit)
            .SetConvert(discountConvert)
            .AlignRight();
    else
        rowGrid.AddIndex(id(col::DISCOUNT));
    rowGrid.AddColumn(id(col::SUM), QStringLiteral("Summa"), 70).SetConvert(sumConvert).AlignRight();
    rowGrid.AddColumn(id(col::ACCOUNT), QStringLiteral("Konto"), 70).Edit(gridAccountEdit);
    rowGrid.AddColumn(id(col::DEPARTMENTID), QStringLiteral("Osakond"), 70).Edit(gridDepartmentEdit);
    rowGrid.AddColumn(id(col::PROJECTID), QStringLiteral("Projekt"), 70).Edit(gridProjectEdit);
    // Width 0 hides the three stock columns where no stock goes out, while their values stay in
    // the row.
    const int stockWidth = stockGoesOut(m_docType) ? 70 : 0;
    rowGrid.AddColumn(id(col::COST), QStringLiteral("Laohind"), stockWidth).SetConvert(sumConvert).AlignRight();
    rowGrid.AddColumn(id(col::CACCOUNT), QStringLiteral("Kulukonto"), stockWidth);
    rowGrid.AddColumn(id(col::SACCOUNT), QStringLiteral("Laokonto"), stockWidth);
    rowGrid.AddIndex(kOldItem);
    rowGrid.AddIndex(kOldAmount);
    rowGrid.AddIndex(kOldSum);
    rowGrid.AddIndex(kOldCost);

    // The tax rows are computed, never typed: fillSumGrid refills this grid from m_taxRows.
    sumGrid.Editing(false);
    sumGrid.AddIndex(id(col::ID));
    sumGrid.AddIndex(kSumStatus);
    sumGrid.AddColumn(id(col::TAXID), QStringLiteral("Maks"), 50);
    // A tax's name with its rate ("Käibemaks 24%") is shown whole.
    sumGrid.AddColumn(id(col::DESCRIPTION), QStringLiteral("Selgitus"), 100).Whole();
    sumGrid.AddColumn(id(col::AMOUNT), QStringLiteral("Alus"), 70).SetConvert(sumConvert).AlignRight();
    sumGrid.AddColumn(id(col::PRICE), QStringLiteral("Määr"), 70).SetConvert(sumConvert).AlignRight();
    sumGrid.AddColumn(id(col::SUM), QStringLiteral("Summa"), 70).SetConvert(sumConvert).AlignRight();
    sumGrid.AddColumn(id(col::ACCOUNT), QStringLiteral("Konto"), 70);

    // Read after all columns are added, as the layout text describes them. An empty slot leaves
    // the default widths.
    const QString rowLayout = Params().slot(RowGridSlot(m_docType));
    if (!rowLayout.isEmpty())
        rowGrid.LoadFromString(rowLayout);
    const QString sumLayout = Params().slot(SumGridSlot(m_docType));
    if (!sumLayout.isEmpty())
        sumGrid.LoadFromString(sumLayout);
    rowGrid.Ready(true);
    sumGrid.Ready(true);
}

// Fills the dialog from a document and remembers its stored state. Rows, tax rows and total must
// be remembered before storedTotals is called, since that reads the members and not the document.
void DocDlg::showDocument(const TradeDocument &doc)
{
    const DocHeader &h = doc.header;
    entryNoEdit.SetData(h.ENTRYNO);
    docNoEdit.SetData(h.DOCNO);
    docDateEdit.SetData(h.DOCDATE);
    trDateEdit.SetData(h.TRDATE);
    dueDateEdit.SetData(h.DUEDATE);
    clientEdit.SetData(h.CLIENTID);
    refNoEdit.SetData(h.REFNO);
    accountEdit.SetData(h.ACCOUNT);
    departmentEdit.SetData(h.DEPARTMENTID);
    projectEdit.SetData(h.PROJECTID);
    infoEdit.SetData(h.INFO);

    rowGrid.Clear();
    m_loaded.clear();
    for (const DocRow &r : doc.rows) {
        const int row = rowGrid.Add();
        writeRow(row, r);
        // The copy changedByUser compares with later. A row without an id has no stored
        // counterpart and gets none.
        if (r.id >= 0)
            m_loaded.insert(r.id, r);
    }
    m_taxRows = doc.taxRows;
    m_storedTaxRows = doc.taxRows;
    m_storedTotal = h.TOTALSUM;
    fillSumGrid();
    showTotals(storedTotals(TradeDocument()));

    // HeaderChanged and Recalculate act on modified fields, so every field starts unmodified;
    // otherwise a loaded value could pass for a typed one and, for instance, move the entry date.
    for (EditField *e : findChildren<EditField *>())
        e->ClearModify();
}

DocRow DocDlg::rowAt(int row) const
{
    DocRow r;
    const QVariant rid = rowGrid.Get(row, id(col::ID));
    // An empty ID cell reads as -1, the reverse of what writeRow does with a negative id.
    r.id = hasNoValue(rid) ? -1 : rid.toLongLong();
    r.state = rowGrid.Get(row, kStatus).toInt();
    for (const RowCell &c : kRowCells)
        r.*c.field = rowGrid.Get(row, id(c.column));
    r.oldItem = rowGrid.Get(row, kOldItem);
    r.oldAmount = rowGrid.Get(row, kOldAmount);
    r.oldSum = rowGrid.Get(row, kOldSum);
    r.oldCost = rowGrid.Get(row, kOldCost);
    return r;
}

void DocDlg::writeRow(int row, const DocRow &r)
{
    // A cell is set only when its value differs, so a recalculation that changes nothing leaves
    // the grid untouched.
    auto put = [&](const QString &column, const QVariant &v) {
        if (!SameCellValue(rowGrid.Get(row, column), v))
            rowGrid.Set(row, column, v);
    };
    put(id(col::ID), r.id >= 0 ? QVariant(r.id) : QVariant());
    put(kStatus, r.state);
    for (const RowCell &c : kRowCells)
        put(id(c.column), r.*c.field);
    put(kOldItem, r.oldItem);
    put(kOldAmount, r.oldAmount);
    put(kOldSum, r.oldSum);
    put(kOldCost, r.oldCost);
}

void DocDlg::fillSumGrid()
{
    sumGrid.Clear();
    for (const TaxRow &t : m_taxRows) {
        // Rows that are not live are skipped in the grid only. They stay in m_taxRows, and
        // Document() passes them on with the rest.
        if (!t.isLive())
            continue;
        const int row = sumGrid.Add();
        sumGrid.Set(row, id(col::ID), t.id >= 0 ? QVariant(t.id) : QVariant());
        sumGrid.Set(row, kSumStatus, t.state);
        sumGrid.Set(row, id(col::TAXID), t.TAXID);
        sumGrid.Set(row, id(col::DESCRIPTION), t.DESCRIPTION);
        sumGrid.Set(row, id(col::AMOUNT), t.AMOUNT);
        sumGrid.Set(row, id(col::PRICE), t.PRICE);
        sumGrid.Set(row, id(col::SUM), t.SUM);
        sumGrid.Set(row, id(col::ACCOUNT), t.ACCOUNT);
    }
}

// Builds the document from what is on the screen plus what the screen does not show: deleted rows,
// the full tax rows and the preset values. It changes nothing in the dialog, so it can be called
// at any moment.
TradeDocument DocDlg::Document() const
{
    TradeDocument doc;
    doc.id = m_editor.id();
    doc.docType = m_docType;
    doc.entryNoPreset = m_entryNoPreset;
    doc.paidSum = m_paidSum;
    DocHeader &h = doc.header;
    h.ENTRYNO = entryNoEdit.GetData();
    h.DOCNO = docNoEdit.GetData();
    h.DOCDATE = docDateEdit.GetData();
    // An empty entry date is the first rule's ("Kande kuupäev peab olema
    // täidetud"), not a field that does not read.
    h.TRDATE = trDateEdit.GetText().trimmed().isEmpty() ? QVariant() : trDateEdit.GetData();
    h.DUEDATE = isInvoiceType(m_docType) ? dueDateEdit.GetData() : QVariant();
    h.CLIENTID = clientEdit.GetData();
    h.REFNO = isInvoiceType(m_docType) ? refNoEdit.GetData() : QVariant();
    h.ACCOUNT = accountEdit.GetData();
    h.DEPARTMENTID = departmentEdit.GetData();
    h.PROJECTID = projectEdit.GetData();
    // Taken from the members and not from the fields, which hold the sums as converted text.
    h.TOTALSUM = m_shownTotal;
    h.PAYSUM = m_shownUnpaid;
    h.INFO = infoEdit.GetData();
    for (int i = 0; i < rowGrid.GetCount(); ++i) {
        DocRow r = rowAt(i);
        // The state is raised in the copy only; the grid keeps RowLoaded. A quantity changed from
        // 2 to 3 therefore counts as changed, and once all cells again equal the loaded ones, the
        // row counts as loaded.
        if (r.state == RowLoaded && changedByUser(r))
            r.state = RowChanged;
        doc.rows.push_back(r);
    }
    // Deleted rows go after the grid rows, so the index of a grid row is the same in doc.rows and
    // in the grid.
    for (const DocRow &r : m_deletedRows)
        doc.rows.push_back(r);
    doc.taxRows = m_taxRows;
    return doc;
}

// A new or already marked row is changed without a comparison; a loaded row only if a value cell
// differs from its copy in m_loaded.
bool DocDlg::changedByUser(const DocRow &r) const
{
    if (r.state != RowLoaded)
        return true;
    const auto loaded = m_loaded.constFind(r.id);
    return loaded != m_loaded.cend() && rowDiffers(r, *loaded);
}

// Replaces the tax rows and the two totals by the stored ones and leaves the rest of the document
// alone. showDocument passes an empty document because it needs only the totals.
TradeDocument DocDlg::storedTotals(TradeDocument doc) const
{
    doc.taxRows = m_storedTaxRows;
    doc.header.TOTALSUM = m_storedTotal;
    // What is left to pay of the total as shown.
    doc.header.PAYSUM = CentsMoney(unpaidCents(ValueToDouble(m_storedTotal), CentsOf(m_paidSum)));
    return doc;
}

void DocDlg::showTotals(const TradeDocument &doc)
{
    m_shownTotal = doc.header.TOTALSUM;
    m_shownUnpaid = doc.header.PAYSUM;
    totalSumEdit.SetData(m_shownTotal);
    paySumEdit.SetData(m_shownUnpaid);
}

// Works in three steps: the cursor row from its editors, that row back into the grid, then tax
// rows and totals from the whole document. Document() must be called after writeRow, or the totals
// would miss the latest edit.
void DocDlg::Recalculate()
{
    // Writing cells and fields below can set off the handlers that call this method; the flag
    // stops such a nested run. It is reset only on the last line, so no return may be added in
    // between.
    if (m_recalculating)
        return;
    m_recalculating = true;
    const int cur = rowGrid.GetCursor();
    // The cursor row is recalculated only when the user changed it: a row
    // stored elsewhere (a sum past the cent) stays as it was stored.
    if (cur >= 0 && cur < rowGrid.GetCount()
        && (gridItemEdit.IsModified() || gridPriceEdit.IsModified() || changedByUser(rowAt(cur)))) {
        DocRow r = rowAt(cur);
        if (gridItemEdit.IsModified()) {
            // Choosing an item marks the row itself, and writeRow puts the state into the grid.
            // Such a row counts as changed even when its cells equal the loaded ones.
            if (r.state == RowLoaded)
                r.state = RowChanged;
            if (!hasNoValue(r.ITEMID)) {
                if (const std::optional<ItemRecord> item = m_store.item(r.ITEMID)) {
                    docCalc::applyItem(r, m_docType, *item);
                    // applyItem can leave the row without an item; the open editor must then be
                    // emptied too, or it would still hold the refused one.
                    if (hasNoValue(r.ITEMID))
                        gridItemEdit.SetData(QVariant());
                }
            } else {
                docCalc::clearItem(r);
            }
            // Without this the next recalculation, say after a typed price, would apply the item
            // again over the user's own values.
            gridItemEdit.ClearModify();
        }
        if (gridPriceEdit.IsModified() && !stockGoesOut(m_docType)) {
            docCalc::priceChanged(r, m_docType);
            gridPriceEdit.ClearModify();
        }
        // Comes last because the item and price steps change the values it works from.
        docCalc::recalcRow(r);
        writeRow(cur, r);
    }
    // The tax rows and the totals follow the item rows: built again once a
    // row is changed, added or deleted, else as they were stored (an edit
    // given up included).
    TradeDocument doc = Document();
    if (store::changesRows(doc.rows)) {
        docCalc::rebuildTaxRows(doc, lookupTaxes());
        docCalc::recalcTotals(doc);
    } else {
        doc = storedTotals(std::move(doc));
    }
    m_taxRows = doc.taxRows;
    fillSumGrid();
    showTotals(doc);
    m_recalculating = false;
}

// Quantity and price can each be within the limit while their product is not: 2 000 000 pieces at
// 1 000 000 make 2 000 000 000 000, above 999 999 999 999. Negative sums are held to the same
// limit, and an empty sum counts as 0.
bool DocDlg::rowSumInRange(int row)
{
    // A sum past the amount limit holds no exact cents: the row is refused
    // as its fields refuse such a quantity or price.
    if (std::abs(ValueToDouble(rowGrid.Get(row, id(col::SUM)))) <= kAmountLimit)
        return true;
    Exclamation(QStringLiteral("Rea summa on liiga suur"));
    return false;
}

void DocDlg::HeaderChanged()
{
    // A document date that does not read (31.02.2025) leaves the entry date
    // as it is; the save names the field.
    if (docDateEdit.IsModified() && !IsNull(docDateEdit.GetData())) {
        // The entry date follows each change of the document date. Clearing the flag afterwards
        // keeps an entry date typed later from being overwritten when the user merely passes
        // through the document date again.
        trDateEdit.SetData(docDateEdit.GetData());
        docDateEdit.ClearModify();
        // For sales the company's own payment term fills the due date, and only while it is empty.
        if (m_docType == QLatin1String("A") && hasNoValue(dueDateEdit.GetData()) && !IsNullValue(OrgData().value(col::PAYTERM)))
            dueDateEdit.SetData(docCalc::dueDate(docDateEdit.GetData(), OrgData().value(col::PAYTERM)));
    }
    if (isInvoiceType(m_docType) && clientEdit.IsModified()) {
        const QVariant client = clientEdit.GetData();
        if (hasNoValue(client))
            return;
        const std::optional<DocumentStore::ClientTerms> terms = m_store.clientTerms(client);
        // For purchases the term comes from the client, and a new client replaces the due date
        // already there; a client without a term empties it.
        if (m_docType == QLatin1String("B")) {
            const QVariant term = terms ? terms->PAYTERM : QVariant();
            dueDateEdit.SetData(IsNullValue(term) ? QVariant() : docCalc::dueDate(docDateEdit.GetData(), term));
        }
        // The client's reference number fills the field when it has one and
        // the field is still empty: a number typed for this document stays.
        if (terms && !IsNullValue(terms->REFNO) && refNoEdit.GetText().isEmpty())
            refNoEdit.SetData(terms->REFNO);
        clientEdit.ClearModify();
    }
}

void DocDlg::AddRow()
{
    rowGrid.EndEdit(true);
    const int n = rowGrid.GetCount();
    rowGrid.DoAppend();
    // The grid may decline to append. When it does append, the old count is the new row's index:
    // with three rows, n is 3 and points to the fourth.
    if (rowGrid.GetCount() <= n)
        return;
    rowGrid.Set(n, kStatus, int(RowNew));
    rowGrid.Set(n, id(col::AMOUNT), 1.0);
    rowGrid.StartEdit();
}

// Takes the row out of the grid. A stored row is kept in m_deletedRows, so that the save can
// delete it; a row added in this session is simply dropped, as the store knows nothing of it.
void DocDlg::DeleteRow()
{
    const int cur = rowGrid.GetCursor();
    if (cur < 0)
        return;
    rowGrid.EndEdit(true);
    DocRow r = rowAt(cur);
    if (r.state != RowNew) {
        r.state = RowToDelete;
        m_deletedRows.push_back(r);
    }
    rowGrid.RemoveRow(cur);
    Recalculate();
}

// Shows the first refusal and returns false, or returns true when the store has no objection.
bool DocDlg::validate(const TradeDocument &doc)
{
    const std::optional<store::Refusal> f = m_store.check(doc);
    if (f)
        showFailure(*f);
    return !f;
}

void DocDlg::showFailure(const store::Refusal &f)
{
    Exclamation(f.message);
    // An index past the grid's end can belong to a deleted row, which has no line to move to.
    if (f.row >= 0 && f.row < rowGrid.GetCount())
        rowGrid.SetCursor(f.row);
    const std::pair<const SqlId &, QWidget &> fields[] = {
        {col::ENTRYNO, entryNoEdit},         {col::DOCDATE, docDateEdit},   {col::TRDATE, trDateEdit},
        {col::ACCOUNT, accountEdit},         {col::CLIENTID, clientEdit},   {col::DUEDATE, dueDateEdit},
        {col::DEPARTMENTID, departmentEdit}, {col::PROJECTID, projectEdit},
    };
    // The refusal names a column; a column not in the list leaves the focus where it is.
    for (const auto &[column, widget] : fields)
        if (f.field == column.toString())
            widget.setFocus(Qt::OtherFocusReason);
}

// Previews the entries of the document as it stands on the screen, unsaved edits included. The
// open cell is accepted first and the totals brought up to date, so that the check and the
// postings see the same figures as the user.
void DocDlg::ShowEntries()
{
    // A cell whose text does not read has been reported by the grid.
    if (!rowGrid.EndEdit(true))
        return;
    Recalculate();
    const TradeDocument doc = Document();
    if (!validate(doc))
        return;
    {
        // Ends with the block, so the busy state is over before the dialog opens.
        const BusyRun busy;
        // Starts from a fresh set each time, so a second preview carries nothing over from the
        // first.
        m_entries = Entries(companyDb());
        m_entries.Load(m_editor.id());
        BuildPostings(doc, m_entries);
    }
    EntriesDlg dlg(m_entries, false);
    RunPanel(dlg);
}

void DocDlg::Save()
{
    // Recalculation, collecting and checking are the same methods ShowEntries uses, so the save
    // and the preview go by the same rules.
    m_editor.save<TradeDocument>({.grid = rowGrid,
                                  .loadError = &m_loadError,
                                  .recalc = [this] { Recalculate(); },
                                  .collect = [this] { return Document(); },
                                  .check = [this](TradeDocument &doc) { return validate(doc); },
                                  .write = [this](TradeDocument &doc, QString *error) { return m_store.save(doc, error); }});
}

void DocDlg::Discard() { m_editor.cancel(); }

void DocDlg::Help() { ShowHelpTopic(helpTopic()); }

void DocDlg::Activate() { entryNoEdit.setFocus(); }

bool DocDlg::Key(QKeyEvent *e)
{
    return EditorKey(*this, e, rowGrid, entryNoEdit, [this] { Discard(); });
}

// Stores both layouts in the slots setupGrids reads. This belongs to closing and not to Save, so
// column changes do not depend on the document being saved.
void DocDlg::endPanel()
{
    Params().setSlot(RowGridSlot(m_docType), rowGrid.StoreAsString());
    Params().setSlot(SumGridSlot(m_docType), sumGrid.StoreAsString());
    xParentCtrl::endPanel();
}
