/*
 * Edits one payment document: header fields and a grid of rows, some of which pay an invoice.
 * showDocument fills the widgets and keeps the stored rows in m_loaded; Document() goes the other
 * way and rebuilds the document from the widgets, the grid and m_deletedRows. The total, the
 * checks, the entries preview, printing and saving all work on that rebuilt document. Adding,
 * picking, previewing and printing first end the open cell edit and stop if the grid refuses it,
 * so they see what was typed.
 */
#include "payments/dialogs/paydocdlg.h"
#include "payments/dialogs/paydocdlg_fortests.h"
#include "ui/busyrun.h"
#include "ui/panel.h"

#include "core/convert.h"
#include "data/globals.h"
#include "data/schema.h"
#include "data/values.h"
#include "forms/entriesdlg.h"
#include "forms/formbuilder.h"
#include "payments/dialogs/paymentlistdlg.h"
#include "payments/dialogs/payprintdlg.h"
#include "ui/help.h"
#include "ui/lodrekimg.h"
#include "ui/lookups.h"
#include "ui/messages.h"
#include "core/periodpresets.h"

#include <QApplication>
#include <QKeyEvent>

namespace {

const QString kStatus = QStringLiteral("status");

QString id(const SqlId &c) { return c.toString(); }

// The value cells of a row, in grid order.
struct RowCell {
    const SqlId &column;
    QVariant PayRow::*field;
};
// This table drives appendRow, rowAt and rowDiffers, so a cell added here is filled, read back and
// compared without further code. The row's ID and state are not in it and are handled apart.
const RowCell kRowCells[] = {
    {col::DESCRIPTION, &PayRow::DESCRIPTION}, {col::SUM, &PayRow::SUM},       {col::ACCOUNT, &PayRow::ACCOUNT},
    {col::IDOCNO, &PayRow::IDOCNO},           {col::IDOCID, &PayRow::IDOCID}, {col::DEPARTMENTID, &PayRow::DEPARTMENTID},
    {col::PROJECTID, &PayRow::PROJECTID},
};

// Compares the value cells alone; two rows with different ids or states but equal cells do not
// differ.
bool rowDiffers(const PayRow &a, const PayRow &b)
{
    for (const RowCell &c : kRowCells)
        if (!SameCellValue(a.*c.field, b.*c.field))
            return true;
    return false;
}

// Empty until paydocdlg::setPickerRunner sets it; while it is empty, PickInvoices runs the dialog
// with exec().
PayDocDlg::PickerRunner &pickerRunner()
{
    static PayDocDlg::PickerRunner runner;
    return runner;
}

} // namespace

void paydocdlg::setPickerRunner(PayDocDlg::PickerRunner runner) { pickerRunner() = std::move(runner); }

const QString &PayDocDlg::helpTopic()
{
    static const QString topic = helpTopicId(QStringLiteral("Maksedokumendid"));
    return topic;
}

// The place of the grid layout in Params() for each document type, for example 18 for "F", and -1
// for an unknown type. setupGrid reads and endPanel writes through this function, so both use the
// same place.
int PayDocDlg::LayoutSlot(const QString &docType)
{
    if (docType == QLatin1String("E"))
        return 16;
    if (docType == QLatin1String("F"))
        return 18;
    if (docType == QLatin1String("G"))
        return 20;
    if (docType == QLatin1String("H"))
        return 22;
    return -1;
}

PayDocDlg::PayDocDlg(qint64 &docIdRef, const QString &docType, QWidget *parent)
    : WithPayDocLayout<xParentCtrl>(parent), m_editor(docIdRef, [this] { ClosePanel(); }), m_docType(docType),
      m_store(companyDb())
{
    SetHelpTopic(helpTopic());
    EditorFrame::bindButtons(*this,
                             {.pick = [this] { PickInvoices(); },
                              .add = [this] { AddRow(); },
                              .remove = [this] { DeleteRow(); },
                              .entries = [this] { ShowEntries(); },
                              .print = [this] { Print(); },
                              .save = [this] { Save(); },
                              .cancel = [this] { Cancel(); }});

    paymentStateEdit.setVisible(m_docType == QLatin1String("E"));
    // A payment and its entries cannot do without their date.
    docDateEdit.NotNull();
    totalSumEdit.SetConvert(m_moneyConvert);
    totalSumEdit.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    rowSum.SetConvert(m_sumConvert);
    clientEdit.SetList(clientLookup());
    accountEdit.SetList(accountLookup());
    rowAccount.SetList(accountLookup());
    departmentEdit.SetList(departmentLookup());
    rowDepartment.SetList(departmentLookup());
    projectEdit.SetList(projectLookup());
    rowProject.SetList(projectLookup());
    // The columns must exist before showDocument below adds rows to them.
    setupGrid();

    PaymentDocument doc;
    // An id of 0 or more names a stored document; a negative one starts a new document dated
    // today.
    if (m_editor.id() >= 0) {
        const BusyRun busy;
        if (std::optional<PaymentDocument> stored = m_store.load(m_editor.id(), &m_loadError))
            doc = std::move(*stored);
        else
            ShowDbError(m_loadError); // shown now; the save refuses to write over it
        doc.id = m_editor.id();
        doc.docType = m_docType;
    } else {
        doc = m_store.create(m_docType, PeriodPresets::today());
    }
    m_entryNoPreset = doc.entryNoPreset;
    showDocument(doc);

    // The handlers are attached after showDocument has filled the grid, so loading cannot set them
    // off.
    rowSum.WhenAction = [this] { showTotal(); };
    rowGrid.WhenAcceptRow = [this] {
        // A refused amount stops here, before RowChanged could mark the row or round its sum.
        if (rowAmountTaken())
            RowChanged();
    };
    // One set of cell editors serves every row, so whether they are locked must be set again
    // whenever the current row may have changed.
    rowGrid.WhenCursor = [this] { followCursor(); };
    rowGrid.WhenStartEdit = [this] { followCursor(); };
    rowGrid.WhenLeftClick = [this] {
        followCursor();
        rowGrid.StartEdit(rowGrid.GetColCursor());
    };

    if (rowGrid.GetCount() > 0)
        rowGrid.SetCursor(0);
    entryNoEdit.setFocus();
}

PayDocDlg::~PayDocDlg() = default;

void PayDocDlg::setupGrid()
{
    rowGrid.Ready(false);
    rowGrid.AddIndex(id(col::ID));
    rowGrid.AddIndex(kStatus);
    rowGrid.AddColumn(id(col::DESCRIPTION), QStringLiteral("Selgitus"), 300).Edit(rowDescription);
    rowGrid.AddColumn(id(col::SUM), QStringLiteral("Summa"), 70).Edit(rowSum).SetConvert(m_moneyConvert).AlignRight();
    rowGrid.AddColumn(id(col::ACCOUNT), QStringLiteral("Konto"), 70).Edit(rowAccount);
    rowGrid.AddColumn(id(col::IDOCNO), QStringLiteral("Dok.nr")).Edit(rowInvoiceNo);
    rowGrid.AddIndex(id(col::IDOCID));
    rowGrid.AddColumn(id(col::DEPARTMENTID), QStringLiteral("Osakond"), 70).Edit(rowDepartment);
    rowGrid.AddColumn(id(col::PROJECTID), QStringLiteral("Projekt"), 70).Edit(rowProject);
    // Applied after all columns are added, since the stored layout describes them; an empty one
    // leaves the widths given above.
    const QString layout = Params().slot(LayoutSlot(m_docType));
    if (!layout.isEmpty())
        rowGrid.LoadFromString(layout);
    rowGrid.Ready(true);
}

void PayDocDlg::showDocument(const PaymentDocument &doc)
{
    const PayHeader &h = doc.header;
    entryNoEdit.SetData(h.ENTRYNO);
    docNoEdit.SetData(h.DOCNO);
    docDateEdit.SetData(h.DOCDATE);
    clientEdit.SetData(h.CLIENTID);
    refNoEdit.SetData(h.REFNO);
    accountEdit.SetData(h.ACCOUNT);
    departmentEdit.SetData(h.DEPARTMENTID);
    projectEdit.SetData(h.PROJECTID);
    infoEdit.SetData(h.INFO);
    paymentStateEdit.setChecked(m_docType == QLatin1String("E") && h.paymentState);
    totalSumEdit.SetData(h.TOTALSUM);

    rowGrid.Clear();
    m_loaded.clear();
    m_deletedRows.clear();
    for (const PayRow &r : doc.rows) {
        // Rows that are not live are neither shown nor remembered, so Document() will not return
        // them.
        if (!r.isLive())
            continue;
        appendRow(r);
        // Only rows with an id have a stored form to compare with later.
        if (r.id >= 0)
            m_loaded.insert(r.id, r);
    }
    // Filling the widgets may count as editing, so the change marks are cleared last; from here on
    // they stand for the user's changes.
    rowGrid.ClearOperations();
    for (EditField *e : findChildren<EditField *>())
        e->ClearModify();
}

void PayDocDlg::appendRow(const PayRow &r)
{
    const int row = rowGrid.Add();
    // A row not yet stored gets an empty ID cell, which rowAt turns back into -1.
    rowGrid.Set(row, id(col::ID), r.id >= 0 ? QVariant(r.id) : QVariant());
    rowGrid.Set(row, kStatus, r.state);
    for (const RowCell &c : kRowCells)
        rowGrid.Set(row, id(c.column), r.*c.field);
}

PayRow PayDocDlg::rowAt(int row) const
{
    PayRow r;
    const QVariant rid = rowGrid.Get(row, id(col::ID));
    r.id = hasNoValue(rid) ? -1 : rid.toLongLong();
    r.state = rowGrid.Get(row, kStatus).toInt();
    for (const RowCell &c : kRowCells)
        r.*c.field = rowGrid.Get(row, id(c.column));
    // Brings the invoice id to a 64-bit number, whatever type the grid cell holds.
    if (r.paysInvoice())
        r.IDOCID = r.IDOCID.toLongLong();
    return r;
}

PaymentDocument PayDocDlg::Document() const
{
    PaymentDocument doc;
    doc.id = m_editor.id();
    doc.docType = m_docType;
    doc.entryNoPreset = m_entryNoPreset;
    PayHeader &h = doc.header;
    h.ENTRYNO = entryNoEdit.GetData();
    h.DOCNO = docNoEdit.GetData();
    h.DOCDATE = docDateEdit.GetData();
    h.CLIENTID = clientEdit.GetData();
    h.REFNO = refNoEdit.GetData();
    h.ACCOUNT = accountEdit.GetData();
    h.DEPARTMENTID = departmentEdit.GetData();
    h.PROJECTID = projectEdit.GetData();
    h.INFO = infoEdit.GetData();
    h.paymentState = m_docType == QLatin1String("E") && paymentStateEdit.isChecked();
    for (int i = 0; i < rowGrid.GetCount(); ++i) {
        PayRow r = rowAt(i);
        // The state is worked out again from the values, so a sum changed from 100 to 120 and back
        // to 100 counts as loaded. This touches the returned copy; the status cell in the grid
        // stays as it is.
        if (r.state == RowLoaded || r.state == DocRowState::RowChanged)
            r.state = differsFromLoaded(r) ? DocRowState::RowChanged : RowLoaded;
        doc.rows.push_back(r);
    }
    for (const PayRow &r : m_deletedRows)
        doc.rows.push_back(r);
    // The total comes from the rows and not from totalSumEdit, so it must be worked out after the
    // last row is added.
    payCalc::recalcTotal(doc);
    return doc;
}

void PayDocDlg::showTotal() { totalSumEdit.SetData(payCalc::total(Document())); }

// False for a row without a stored form, such as a new one with id -1, because m_loaded has no
// entry for it.
bool PayDocDlg::differsFromLoaded(const PayRow &r) const
{
    const auto loaded = m_loaded.constFind(r.id);
    return loaded != m_loaded.cend() && rowDiffers(r, *loaded);
}

void PayDocDlg::RowChanged()
{
    // During an edit the row being edited counts, otherwise the one under the cursor.
    const int cur = rowGrid.IsEdit() ? rowGrid.GetEditRow() : rowGrid.GetCursor();
    if (cur >= 0 && cur < rowGrid.GetCount()) {
        // Any state but RowLoaded already counts as changed, so a new row keeps its own state and
        // is not turned into a changed one.
        bool changed = rowGrid.Get(cur, kStatus).toInt() != RowLoaded;
        if (!changed && differsFromLoaded(rowAt(cur))) {
            changed = true;
            rowGrid.Set(cur, kStatus, int(DocRowState::RowChanged));
        }
        // Amounts are kept in cents from the moment they are entered; a row
        // the user left keeps its sum as it was stored.
        const QVariant sum = rowGrid.Get(cur, id(col::SUM));
        const QVariant cents = payCalc::cents(sum);
        // An entered 12.344 becomes 12.34, while the same sum in an untouched stored row stays
        // 12.344. An error value is left in the cell.
        if (changed && !IsError(sum) && !SameCellValue(sum, cents))
            rowGrid.Set(cur, id(col::SUM), cents);
    }
    showTotal();
}

// Asks the store whether the edited row may pay its amount. Rows without an invoice pass unasked.
// For a new row m_loaded.value() gives a default PayRow, as there is no stored amount to compare
// with.
bool PayDocDlg::rowAmountTaken()
{
    const int cur = rowGrid.GetEditRow();
    if (cur < 0 || cur >= rowGrid.GetCount() || hasNoValue(rowGrid.Get(cur, id(col::IDOCID))))
        return true;
    // Document() holds the grid's rows first, in grid order.
    const PayRow row = rowAt(cur);
    const std::optional<store::Refusal> refused = m_store.rowAmountRefusal(Document(), cur, m_loaded.value(row.id));
    if (!refused)
        return true;
    Exclamation(refused->message);
    // The accept is cancelled before the focus moves, so the user returns to the refused amount
    // with its text selected.
    rowGrid.CancelAccept();
    rowSum.setFocus(Qt::OtherFocusReason);
    rowSum.selectAll();
    return false;
}

// Locks or frees the cells that an invoice row takes from its invoice. rowSum is left out on
// purpose of the rule: the amount paid stays open to change.
void PayDocDlg::SetRowEditable(bool editable)
{
    for (EditField *e : {&rowDescription, &rowInvoiceNo})
        e->SetNotEditable(!editable);
    for (xCombo *c : {&rowAccount, &rowDepartment, &rowProject}) {
        c->SetNotEditable(!editable);
        c->SetEditable(editable);
    }
}

void PayDocDlg::followCursor()
{
    const int cur = rowGrid.GetCursor();
    // With no current row the editors are free; a row with an invoice id locks them.
    SetRowEditable(cur < 0 || hasNoValue(rowGrid.Get(cur, id(col::IDOCID))));
}

void PayDocDlg::AddRow()
{
    if (!rowGrid.EndEdit(true))
        return;
    const int n = rowGrid.GetCount();
    // Must precede the append: if the cursor stood on an invoice row, the shared editors are still
    // locked.
    SetRowEditable(true);
    rowGrid.DoAppend();
    // The append may add nothing. When it succeeds, the old count n is the index of the new row.
    if (rowGrid.GetCount() <= n)
        return;
    rowGrid.Set(n, kStatus, int(RowNew));
    rowGrid.StartEdit();
}

void PayDocDlg::DeleteRow()
{
    const int cur = rowGrid.GetCursor();
    if (cur < 0)
        return;
    // Ends the edit without accepting it, as the row is about to go.
    rowGrid.EndEdit(false, false, false);
    PayRow r = rowAt(cur);
    // A row added in this session has nothing stored to delete, so it just leaves the grid.
    if (r.state != RowNew && r.id >= 0) {
        // Deleted as it was stored: the save deletes the row by its id.
        const auto loaded = m_loaded.constFind(r.id);
        if (loaded != m_loaded.cend())
            r = *loaded;
        r.state = RowToDelete;
        m_deletedRows.push_back(r);
    }
    rowGrid.RemoveRow(cur);
    // Another row may now be current, and it may need the opposite lock state.
    followCursor();
    showTotal();
}

void PayDocDlg::PickInvoices()
{
    if (!rowGrid.EndEdit(true))
        return;
    const QVariant client = clientEdit.GetData();
    if (hasNoValue(client)) {
        Exclamation(QStringLiteral("Klient on valimata"));
        return;
    }
    const PaymentDocument doc = Document();
    bool hasInvoiceRows = false;
    QHash<qint64, double> livePaid;
    for (const PayRow &r : doc.rows) {
        if (!r.paysInvoice())
            continue;
        hasInvoiceRows = true; // deleted rows too
        // Several rows may pay one invoice, so their amounts are added up per invoice. Adding in
        // cents keeps the sum exact: 0.10 and 0.20 give 10 + 20 = 30 cents, that is 0.30, where
        // doubles would give slightly more.
        if (r.isLive())
            livePaid[r.invoiceId()] = CentsMoney(CentsOf(livePaid.value(r.invoiceId())) + CentsOf(ValueToDouble(r.SUM)));
    }
    PaymentListDlg dlg(client.toString(), m_docType, refNoEdit.GetText(), m_docType == QLatin1String("E") && hasInvoiceRows,
                       m_editor.id(), livePaid, this);
    const int result = pickerRunner() ? pickerRunner()(dlg) : dlg.exec();
    if (result != IDOK)
        return;
    for (const PaymentListDlg::Choice &c : dlg.Chosen()) {
        PayRow r;
        r.state = RowNew;
        r.DESCRIPTION = payCalc::invoiceRowText(c.invoice.DOCNO);
        r.SUM = c.amount;
        r.ACCOUNT = c.invoice.ACCOUNT;
        r.IDOCNO = c.invoice.DOCNO;
        r.IDOCID = c.invoice.id;
        r.DEPARTMENTID = c.invoice.DEPARTMENTID;
        r.PROJECTID = c.invoice.PROJECTID;
        appendRow(r);
    }
    // The test looks at the picker's Invoices(), not at Chosen(), so the reference number can be
    // taken over even when no row was added.
    if (!dlg.Invoices().empty()) {
        refNoEdit.SetData(dlg.RefNo());
        SetRowEditable(false);
    }
    showTotal();
}

bool PayDocDlg::validate(const PaymentDocument &doc)
{
    const std::optional<store::Refusal> f = m_store.check(doc);
    // f is dereferenced below, so showCheck must return true whenever there is no refusal.
    if (showCheck({}, f, rowGrid))
        return true;
    const std::pair<const SqlId &, QWidget &> fields[] = {
        {col::ENTRYNO, entryNoEdit}, {col::DOCDATE, docDateEdit},         {col::CLIENTID, clientEdit},
        {col::ACCOUNT, accountEdit}, {col::DEPARTMENTID, departmentEdit}, {col::PROJECTID, projectEdit},
    };
    // Moves the focus to the header field the refusal names; for any other column the focus is not
    // moved here.
    for (const auto &[column, widget] : fields)
        if (f->field == column.toString())
            widget.setFocus(Qt::OtherFocusReason);
    return false;
}

void PayDocDlg::ShowEntries()
{
    if (!rowGrid.EndEdit(true))
        return;
    // Rounds the current row's sum and sets its state in the grid before Document() reads it.
    RowChanged();
    const PaymentDocument doc = Document();
    if (!validate(doc))
        return;
    // Starting from a fresh Entries each time keeps a second preview from adding to the postings
    // of the first.
    m_entries = Entries(companyDb()); // a preview: nothing stored is touched
    BuildPostings(doc, m_entries);
    EntriesDlg dlg(m_entries, false);
    RunPanel(dlg);
}

void PayDocDlg::Print()
{
    if (!rowGrid.EndEdit(true))
        return;
    RowChanged();
    // Prints the document as it stands in the editor, saved or not, and without calling validate.
    printPayment(*this, Document());
}

void PayDocDlg::Save()
{
    // The recalc step is the same RowChanged that the preview and printing run first, so all three
    // work from the same rounded amounts. m_loadError goes along because a document that could not
    // be read must not be overwritten.
    m_editor.save<PaymentDocument>({.grid = rowGrid,
                                    .loadError = &m_loadError,
                                    .recalc = [this] { RowChanged(); },
                                    .collect = [this] { return Document(); },
                                    .check = [this](PaymentDocument &doc) { return validate(doc); },
                                    .write = [this](PaymentDocument &doc, QString *error) { return m_store.save(doc, error); }});
}

void PayDocDlg::Cancel()
{
    // Picks and deletes lived only in the editor: nothing to give back.
    rowGrid.EndEdit(false);
    m_editor.cancel();
}

void PayDocDlg::ShowHelp() { ShowHelpTopic(helpTopic()); }

void PayDocDlg::Activate() { entryNoEdit.setFocus(); }

bool PayDocDlg::Key(QKeyEvent *e)
{
    return EditorKey(*this, e, rowGrid, entryNoEdit, [this] { Cancel(); });
}

void PayDocDlg::endPanel()
{
    // Stored before the base class ends the panel, and under the slot setupGrid reads, so the next
    // document of this type opens with the same grid layout.
    Params().setSlot(LayoutSlot(m_docType), rowGrid.StoreAsString());
    xParentCtrl::endPanel();
}
