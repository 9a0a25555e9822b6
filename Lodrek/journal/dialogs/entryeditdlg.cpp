/*
 * Edits one voucher or closing document, with m_docType choosing the help topic, the layout slot
 * and whether the date can be changed. The constructor prepares the grid, loads or creates a
 * JournalDocument, shows it, and only then connects the row callbacks. Document() is the way back
 * from fields to data, and the totals, the preview, the printout and the save all start from it.
 * Values that have no field of their own are kept in members between showDocument and Document().
 * The preview and the save share one check, so both refuse the same documents.
 */
#include "journal/dialogs/entryeditdlg.h"

#include "data/globals.h"
#include "data/schema.h"
#include "data/values.h"
#include "forms/entriesdlg.h"
#include "journal/journalprint.h"
#include "journal/storehelpers.h"
#include "ui/busyrun.h"
#include "ui/help.h"
#include "ui/lodrekimg.h"
#include "ui/lookups.h"
#include "ui/messages.h"
#include "core/periodpresets.h"
#include "ui/reportdlg.h"

#include <QKeyEvent>

namespace {

QString id(const SqlId &c) { return c.toString(); }

} // namespace

// Closings use 27 and every other type 25. The two are kept apart because the invoice column has
// no width in a closing, and a shared layout would carry that over to vouchers.
int EntryEditDlg::LayoutSlot(const QString &docType) { return docType == QLatin1String("J") ? 27 : 25; }

QString EntryEditDlg::helpTopic(const QString &docType)
{
    return helpTopicId(docType == QLatin1String("J") ? QStringLiteral("Perioodisulgemine") : QStringLiteral("Memoriaalorder"));
}

// The closing callback only ends the panel, since the layout is stored in endPanel. m_docType is
// declared before m_store and m_rows and is set by the time the body and setupGrid read it.
EntryEditDlg::EntryEditDlg(qint64 &docIdRef, const QString &docType, QWidget *parent)
    : WithEntryEditLayout<xParentCtrl>(parent), m_editor(docIdRef, [this] { ClosePanel(); }), m_docType(docType),
      m_store(companyDb()), m_rows(rowGrid,
                                   {{col::ACCOUNT, &JournalRow::ACCOUNT},
                                    {col::DSUM, &JournalRow::DSUM},
                                    {col::CSUM, &JournalRow::CSUM},
                                    {col::DEPARTMENTID, &JournalRow::DEPARTMENTID},
                                    {col::PROJECTID, &JournalRow::PROJECTID},
                                    {col::CLIENTID, &JournalRow::CLIENTID},
                                    {col::IDOCNO, &JournalRow::IDOCNO}})
{
    SetHelpTopic(helpTopic(m_docType));
    EditorFrame::bindButtons(*this,
                             {.add = [this] { AddRow(); },
                              .remove = [this] { DeleteRow(); },
                              .entries = [this] { ShowEntries(); },
                              .print = [this] { Print(); },
                              .save = [this] { Save(); },
                              .cancel = [this] { Cancel(); }});

    sumEdit.SetConvert(m_money);
    sumEdit.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    balanceEdit.SetConvert(m_money);
    balanceEdit.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    rowDebit.SetConvert(m_money);
    rowCredit.SetConvert(m_money);
    rowAccount.SetList(accountLookup());
    rowDepartment.SetList(departmentLookup());
    rowProject.SetList(projectLookup());
    rowClient.SetList(clientLookup());
    // Each converter keeps to the shared look-up list through its address, so the lists must
    // outlive the panel.
    m_departmentConvert.SetList(&departmentLookup());
    m_projectConvert.SetList(&projectLookup());
    m_clientConvert.SetList(&clientLookup());
    trDateEdit.NotNull();
    // Has to come before showDocument, which puts rows into the columns made here.
    setupGrid();

    JournalDocument doc;
    if (m_editor.id() >= 0) {
        const BusyRun busy;
        if (std::optional<JournalDocument> stored = m_store.load(m_editor.id(), &m_loadError))
            doc = std::move(*stored);
        else
            ShowDbError(m_loadError); // shown now; the save refuses to write over it
        doc.id = m_editor.id();
        doc.docType = m_docType;
    } else {
        // The store builds the new document, so it can come with values already filled in, such as
        // a preset entry number.
        doc = m_store.create(m_docType, PeriodPresets::today());
    }
    // Neither value has a field on the panel. They are kept here so that Document() can give them
    // back to the store unchanged.
    m_entryNoPreset = doc.entryNoPreset;
    m_docDate = doc.DOCDATE;
    showDocument(doc);

    // Connected after showDocument, so loading the rows does not trigger recalculation.
    rowDebit.WhenAction = [this] { RowChanged(); };
    rowCredit.WhenAction = [this] { RowChanged(); };
    rowGrid.WhenCursor = [this] { RowChanged(); };
    rowGrid.WhenAcceptRow = [this] { RowChanged(); };
    rowGrid.WhenLeftClick = [this] { rowGrid.StartEdit(rowGrid.GetColCursor()); };

    // A stored document without rows gets neither a new row nor a cursor.
    if (m_editor.id() < 0)
        AddRow(); // a new document opens with one row to type in
    else if (rowGrid.GetCount() > 0)
        rowGrid.SetCursor(0);
    // Sets the totals even when no cursor move has raised the callback.
    RowChanged();
    entryNoEdit.setFocus();
}

EntryEditDlg::~EntryEditDlg() = default;

void EntryEditDlg::setupGrid()
{
    // Columns are added and the layout is loaded between Ready(false) and Ready(true).
    rowGrid.Ready(false);
    rowGrid.Sorting(false);
    m_rows.addIndexColumns();
    rowGrid.AddColumn(id(col::ACCOUNT), QStringLiteral("Konto"), 50).Edit(rowAccount);
    rowGrid.AddColumn(id(col::DSUM), QStringLiteral("Deebet"), 50).Edit(rowDebit).SetConvert(m_money).AlignRight();
    rowGrid.AddColumn(id(col::CSUM), QStringLiteral("Kreedit"), 50).Edit(rowCredit).SetConvert(m_money).AlignRight();
    rowGrid.AddColumn(id(col::DEPARTMENTID), QStringLiteral("Osakond"), 70).Edit(rowDepartment).SetConvert(m_departmentConvert);
    rowGrid.AddColumn(id(col::PROJECTID), QStringLiteral("Projekt"), 70).Edit(rowProject).SetConvert(m_projectConvert);
    rowGrid.AddColumn(id(col::CLIENTID), QStringLiteral("Klient"), 70).Edit(rowClient).SetConvert(m_clientConvert);
    const bool closing = m_docType == QLatin1String("J");
    // The date of a closing is shown but cannot be typed over.
    if (closing)
        trDateEdit.SetNotEditable();
    // A closing still gets the column, at width 0, so both types have the same set of columns and
    // m_rows can bind IDOCNO in either case.
    rowGrid.AddColumn(id(col::IDOCNO), QStringLiteral("Arve"), closing ? 0 : 70).Edit(rowInvoiceNo);
    // Loaded last, when the columns it describes exist; an empty slot keeps the default widths.
    const QString layout = Params().slot(LayoutSlot(m_docType));
    if (!layout.isEmpty())
        rowGrid.LoadFromString(layout);
    rowGrid.Ready(true);
}

void EntryEditDlg::showDocument(const JournalDocument &doc)
{
    entryNoEdit.SetData(doc.ENTRYNO);
    docNoEdit.SetData(doc.DOCNO);
    // An invalid date becomes an empty field, not a QVariant holding an invalid QDate.
    trDateEdit.SetData(doc.date.isValid() ? QVariant(doc.date) : QVariant());
    infoEdit.SetData(doc.INFO);
    m_rows.show(doc.rows);
    // Filling the fields must not count as the user's edit, so the marks are cleared once
    // everything is shown. findChildren searches the whole widget tree under the panel, so a new
    // EditField placed there is covered too.
    for (EditField *e : findChildren<EditField *>())
        e->ClearModify();
}

// ENTRYNO, DOCNO and INFO are passed on as the fields give them, error values included, so a
// caller that needs readable input has to run check() as well.
JournalDocument EntryEditDlg::Document() const
{
    JournalDocument doc;
    doc.id = m_editor.id();
    doc.docType = m_docType;
    doc.ENTRYNO = entryNoEdit.GetData();
    doc.DOCNO = docNoEdit.GetData();
    const QVariant date = trDateEdit.GetData();
    doc.date = hasNoValue(date) ? QDate() : date.toDate();
    doc.DOCDATE = m_docDate;
    doc.INFO = infoEdit.GetData();
    doc.entryNoPreset = m_entryNoPreset;
    doc.rows = m_rows.rows();
    return doc;
}

void EntryEditDlg::RowChanged()
{
    // Stops the callbacks that marking a row or setting the two sums may raise from starting the
    // work again.
    if (m_changing)
        return;
    m_changing = true;
    m_rows.markCursorRow();
    const JournalTotals t = journalTotals(Document().rows);
    sumEdit.SetData(t.sum);
    balanceEdit.SetData(t.balance);
    m_changing = false;
}

void EntryEditDlg::AddRow() { m_rows.add(); }

void EntryEditDlg::DeleteRow()
{
    // Totals are refreshed only if a row was removed.
    if (m_rows.removeCursorRow())
        RowChanged();
}

bool EntryEditDlg::unreadable()
{
    // Both header fields are tested together. If both fail, the focus goes to the entry number,
    // otherwise to the date.
    if (IsError(entryNoEdit.GetData()) || IsError(trDateEdit.GetData())) {
        Exclamation(kComboError);
        (IsError(entryNoEdit.GetData()) ? static_cast<QWidget &>(entryNoEdit) : trDateEdit).setFocus();
        return true;
    }
    // A negative result means that all rows read; 0 is the first row, hence the >= 0.
    if (const int row = m_rows.unreadableRow(); row >= 0) {
        Exclamation(kComboError);
        rowGrid.SetCursor(row);
        return true;
    }
    return false;
}

// Unreadable text is reported first and ends the check, so the store never judges such a document.
// There are no warnings to pass on here, hence the empty list.
bool EntryEditDlg::check(const JournalDocument &doc)
{
    if (unreadable())
        return false;
    return showCheck({}, m_store.check(doc), rowGrid);
}

// Builds the postings in memory from the rows on screen and opens them in a panel; this method
// itself saves nothing.
void EntryEditDlg::ShowEntries()
{
    if (!rowGrid.EndEdit(true))
        return;
    // Brings the totals up to date with the cell just committed, before check() can stop with a
    // message.
    RowChanged();
    const JournalDocument doc = Document();
    if (!check(doc))
        return;
    // Starts from a fresh object each time, so lines from an earlier preview do not pile up.
    m_entries = Entries(companyDb());
    // For a document not yet saved the id here is still -1. Fields without a value are passed as a
    // null number and an empty string.
    m_entries.SetHeader(m_editor.id(), hasNoValue(doc.ENTRYNO) ? QVariant() : doc.ENTRYNO, m_docType,
                        hasNoValue(doc.DOCNO) ? QString() : doc.DOCNO.toString(), doc.date);
    for (const JournalRow &r : doc.rows) {
        // Document() also returns deleted stored rows, and those must not appear as postings.
        if (!r.isLive())
            continue;
        // One line per row as it will be stored: nothing merged.
        EntryLine line;
        // The line is made up for the preview and has no stored id or status to show.
        line.ID = QVariant();
        line.status = QVariant();
        line.DOCID = m_editor.id();
        // Number and document number are taken from the header object set above, so all the lines
        // agree with it.
        line.ENTRYNO = m_entries.ENTRYNO;
        line.DOCNO = m_entries.DOCNO;
        line.TRDATE = SqlDateText(doc.date);
        line.IDOCNO = r.IDOCNO;
        line.ACCOUNT = r.ACCOUNT;
        // A sum without a value goes in as a null QVariant; the others are rounded to 2 decimals.
        line.DSUM = RoundValue(hasNoValue(r.DSUM) ? QVariant() : r.DSUM, 2);
        line.CSUM = RoundValue(hasNoValue(r.CSUM) ? QVariant() : r.CSUM, 2);
        line.CLIENTID = r.CLIENTID;
        line.DEPARTMENTID = r.DEPARTMENTID;
        line.PROJECTID = r.PROJECTID;
        m_entries.lines.push_back(line);
    }
    EntriesDlg dlg(m_entries, false);
    RunPanel(dlg);
}

void EntryEditDlg::Print()
{
    // Ends the open cell so that its text is printed. No check follows, so a document that does
    // not balance can be printed too.
    if (!rowGrid.EndEdit(true))
        return;
    ReportDlg dlg;
    dlg.report.AddText(journalVoucherQtf(Document(), OrgData()));
    dlg.Setup();
    RunPanel(dlg);
}

// Only supplies the steps; m_editor decides when each one runs. m_loadError is passed by address,
// so a load that failed in the constructor is known here.
void EntryEditDlg::Save()
{
    // A failed write is rolled back: the books, the counter and the editor are as they were.
    m_editor.save<JournalDocument>({.grid = rowGrid,
                                    .loadError = &m_loadError,
                                    .recalc = [this] { RowChanged(); },
                                    .collect = [this] { return Document(); },
                                    .check = [this](JournalDocument &doc) { return check(doc); },
                                    .write = [this](JournalDocument &doc, QString *error) { return m_store.save(doc, error); }});
}

void EntryEditDlg::Cancel() { m_editor.cancel(); }

void EntryEditDlg::Activate() { entryNoEdit.setFocus(); }

bool EntryEditDlg::Key(QKeyEvent *e)
{
    return EditorKey(*this, e, rowGrid, entryNoEdit, [this] { Cancel(); });
}

// Stores the layout before the base class ends the panel, under the slot of this document type.
void EntryEditDlg::endPanel()
{
    Params().setSlot(LayoutSlot(m_docType), rowGrid.StoreAsString());
    xParentCtrl::endPanel();
}
