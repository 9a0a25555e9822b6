/*
 * Edits one depreciation document as a grid of assets, from reading it to saving, printing or
 * previewing its postings. Load fills the header and rows and keeps what it read in m_loaded;
 * SyncRow then puts the current amount in cents and renews the total as the user edits. Saving,
 * printing and the preview all read the grid back through Collect, where rowAt tells from m_loaded
 * whether a row has changed. Loaded rows the user deletes wait in m_deleted, since the grid no
 * longer holds them. An open cell edit is ended before the grid is read back.
 */
#include "fixedassets/dialogs/deprecdocdlg.h"

#include "data/globals.h"
#include "data/lookuprows.h"
#include "data/schema.h"
#include "data/sql.h"
#include "data/values.h"
#include "documents/storevalues.h"
#include "forms/entriesdlg.h"
#include "core/formtext.h"
#include "qtf/qtf.h"
#include "qtf/widestrows.h"
#include "ui/busyrun.h"
#include "ui/help.h"
#include "ui/lodrekimg.h"
#include "ui/lookups.h"
#include "ui/messages.h"
#include "ui/reportdlg.h"

#include <QDate>

namespace {
// Grid column keys that are not fields of the schema here: status, oldItem and oldSum carry a
// row's state and its loaded values, while NAME is a display copy that rowAt leaves out of the
// document.
const QString kStatus = QStringLiteral("status");
const QString kOldItem = QStringLiteral("oldItem");
const QString kOldSum = QStringLiteral("oldSum");
const QString kName = QStringLiteral("NAME");

} // namespace

const QString &DepreciationDocDlg::helpTopic()
{
    static const QString topic = helpTopicId(QStringLiteral("Pohivarakulum"));
    return topic;
}

DepreciationDocDlg::DepreciationDocDlg(qint64 &docId, QWidget *parent)
    : WithDeprecDocLayout<xParentCtrl>(parent), m_editor(docId, [this] { ClosePanel(); }), m_store(companyDb())
{
    SetHelpTopic(helpTopic());
    assetList.AddColumn(form::text("Artikkel"), 70);
    assetList.AddColumn(form::text("Nimetus"), 200);
    assetList.dropWidth = 300;
    QList<QVariantList> assets;
    QString error;
    // ITEMID is selected twice, as the key and as the first shown column, which puts NAME at index
    // 2; Load and PrintText rely on that index. A failed read is shown and the editor still opens,
    // with no asset rows set.
    if (readSelectRows(companyDb(), sql::Select({col::ITEMID, col::ITEMID, col::NAME}).from(col::FIXASSETS), 3, assets, &error))
        assetList.SetRows(std::move(assets));
    else
        ShowDbError(error);
    assetCombo.SetList(assetList);
    assetCombo.WhenSelect = [this] { FillFromAsset(); };
    m_cAccountCombo.SetList(accountLookup());
    m_sAccountCombo.SetList(accountLookup());
    m_departmentCombo.SetList(departmentLookup());
    m_projectCombo.SetList(projectLookup());

    EditorFrame::bindButtons(*this,
                             {.add = [this] { AddRow(); },
                              .remove = [this] { DeleteRow(); },
                              .entries = [this] { ShowEntries(); },
                              .print = [this] { Print(); },
                              .save = [this] { Save(); },
                              .cancel = [this] { Cancel(); }});
    rowGrid.WhenCursor = [this] { SyncRow(); };
    rowGrid.WhenAcceptRow = [this] { SyncRow(); };
    rowGrid.WhenLeftClick = [this] { rowGrid.StartEdit(rowGrid.GetColCursor()); };

    // The columns must exist before Load, which adds its rows by column position.
    SetupGrid();
    Load();
    rowGrid.SetCursor(0);
}

DepreciationDocDlg::~DepreciationDocDlg() = default;

// The order of the columns here is the order of the values in Load's rowGrid.Add: ID, status,
// ITEMID, NAME, SUM, the two accounts, department, project, oldItem, oldSum. A column added or
// moved here needs the same change there, or values land under the wrong heading.
void DepreciationDocDlg::SetupGrid()
{
    docDateEdit.NotNull();
    totalSumEdit.SetConvert(m_amountConvert);
    amountEdit.SetConvert(m_amountConvert);
    rowGrid.AddIndex(col::ID.toString());
    rowGrid.AddIndex(kStatus);
    rowGrid.AddColumn(col::ITEMID.toString(), form::text("Artikkel"), 100).Edit(assetCombo).SetConvert(StdConvert());
    rowGrid.AddColumn(kName, form::text("Nimetus"), 200).NoEdit();
    rowGrid.AddColumn(col::SUM.toString(), form::text("Kulum"), 70).Edit(amountEdit).SetConvert(m_amountConvert).AlignRight();
    rowGrid.AddColumn(col::CACCOUNT.toString(), form::text("Kulukonto"), 70).Edit(m_cAccountCombo).SetConvert(StdConvert());
    rowGrid.AddColumn(col::SACCOUNT.toString(), form::text("Kulumikonto"), 70).Edit(m_sAccountCombo).SetConvert(StdConvert());
    rowGrid.AddColumn(col::DEPARTMENTID.toString(), form::text("Osakond"), 70).Edit(m_departmentCombo).SetConvert(StdConvert());
    rowGrid.AddColumn(col::PROJECTID.toString(), form::text("Projekt"), 70).Edit(m_projectCombo).SetConvert(StdConvert());
    rowGrid.AddIndex(kOldItem);
    rowGrid.AddIndex(kOldSum);
    // The stored layout is applied after the last column is added, so that it meets the full set;
    // endPanel writes the same slot.
    const QString layout = Params().slot(kGridSlot);
    if (!layout.isEmpty())
        rowGrid.LoadFromString(layout);
}

void DepreciationDocDlg::Load()
{
    const BusyRun busy;
    // A negative id means a new document, which the store prepares instead of reading.
    const bool ok = m_editor.id() < 0 ? m_store.prepareNew(m_loaded) : m_store.load(m_editor.id(), m_loaded);
    if (!ok) {
        // A document that did not read is never saved over with empty fields.
        m_loadFailed = true;
        ShowDbError(m_store.error());
        return;
    }
    entryNoEdit.SetData(m_loaded.ENTRYNO);
    docNoEdit.SetData(m_loaded.DOCNO);
    docDateEdit.SetData(m_loaded.DOCDATE);
    for (const DeprecRow &r : m_loaded.rows) {
        // The name is not part of a document row, so it is looked up in the asset list; an asset
        // missing from the list shows an empty name.
        const int a = assetList.FindKey(r.ITEMID);
        rowGrid.Add({r.ID, int(DeprecRow::Loaded), r.ITEMID, a >= 0 ? assetList.Get(a, 2) : QVariant(), r.SUM, r.CACCOUNT,
                     r.SACCOUNT, r.DEPARTMENTID, r.PROJECTID, r.oldItem, r.oldSum});
    }
    rowGrid.ClearOperations();
    // A new document and a total of zero both show an empty field rather than 0.00.
    totalSumEdit.SetData(m_editor.id() < 0 ? QVariant()
                                           : QVariant(m_loaded.total() == 0.0 ? QVariant() : QVariant(m_loaded.total())));
}

// Runs when an asset is picked in the row's combo and copies the asset's name, accounts,
// department and project into the row, leaving the amount alone. If the store gives no defaults,
// the row stays as it was.
void DepreciationDocDlg::FillFromAsset()
{
    const int row = rowGrid.GetCursor();
    // Without the modified test, selecting again would overwrite accounts or a department the user
    // has since set by hand; ClearModify below closes the gate until the next real change.
    if (row < 0 || !assetCombo.IsModified())
        return;
    DeprecDocStore::AssetDefaults d;
    if (!m_store.assetDefaults(assetCombo.GetData(), d))
        return;
    rowGrid.Set(row, kName, d.NAME);
    rowGrid.Set(row, col::SACCOUNT.toString(), d.SACCOUNT);
    rowGrid.Set(row, col::CACCOUNT.toString(), d.CACCOUNT);
    rowGrid.Set(row, col::DEPARTMENTID.toString(), d.DEPARTMENTID);
    rowGrid.Set(row, col::PROJECTID.toString(), d.PROJECTID);
    assetCombo.ClearModify();
    SyncRow();
}

void DepreciationDocDlg::SyncRow()
{
    // Amounts are kept in cents as they are entered, so the total, the rows
    // and the entries never differ by a cent; a row the user left keeps its
    // amount as stored.
    const int row = rowGrid.GetCursor();
    // rowAt returns the amount in cents for an added or changed row and as stored for an untouched
    // one. So 12.341 typed into a new row becomes 12.34, while a loaded, unedited 12.341 compares
    // equal and is not written back. An empty amount stays empty.
    if (row >= 0) {
        const QVariant sum = rowGrid.Get(row, col::SUM.toString());
        const QVariant cents = rowAt(row).SUM;
        if (!IsNullValue(sum) && sum.canConvert<double>() && cents != sum)
            rowGrid.Set(row, col::SUM.toString(), cents);
    }
    // Each amount enters the total in cents, even where an untouched row keeps a longer stored
    // figure. Deleted rows have left the grid and do not count.
    double total = 0;
    for (int r = 0; r < rowGrid.GetCount(); ++r)
        total += ValueToDouble(centsValue(rowGrid.Get(r, col::SUM.toString())));
    // Adding doubles leaves binary remainders: ten rows of 0.10 sum to 0.9999999999999999, which
    // rounds back to 1.00.
    total = RoundTo(total, 2);
    totalSumEdit.SetData(total == 0.0 ? QVariant() : QVariant(total));
}

void DepreciationDocDlg::AddRow()
{
    // The edit in progress is committed first, so its value stays with the old row before the
    // cursor moves to the new one.
    rowGrid.EndEdit(true);
    if (!rowGrid.DoAppend())
        return;
    const int row = rowGrid.GetCursor();
    // DeleteRow and rowAt both depend on this mark: an Added row can be dropped without a trace,
    // and its amount is put in cents without a comparison with m_loaded.
    rowGrid.Set(row, kStatus, int(DeprecRow::Added));
    rowGrid.StartEdit();
}

void DepreciationDocDlg::DeleteRow()
{
    const int row = rowGrid.GetCursor();
    if (row < 0)
        return;
    rowGrid.EndEdit(true);
    // Rows added in this session are unknown to the database and simply vanish; others must be
    // remembered so that the save can delete them.
    if (rowGrid.Get(row, kStatus).toInt() != DeprecRow::Added) {
        // A loaded row leaves the grid but stays in the document until the
        // save deletes it (and still counts against a second row of its asset).
        DeprecRow r = rowAt(row);
        // Set after rowAt, which may have returned Changed. The record still carries oldItem and
        // oldSum as they were loaded.
        r.status = DeprecRow::Deleted;
        m_deleted.push_back(r);
    }
    // The row is removed only after rowAt has copied it, and the total is renewed last, without
    // it.
    rowGrid.RemoveRow(row);
    SyncRow();
}

DeprecDocument DepreciationDocDlg::Collect() const
{
    DeprecDocument doc;
    doc.id = m_editor.id() < 0 ? -1 : m_editor.id();
    const QVariant entryNo = entryNoEdit.GetData();
    // An empty entry number, or a value with no conversion to an integer, goes into the document
    // as null.
    doc.ENTRYNO = IsNullValue(entryNo) || !entryNo.canConvert<qlonglong>() ? QVariant() : QVariant(entryNo.toLongLong());
    doc.DOCNO = docNoEdit.GetData().toString();
    const QVariant date = docDateEdit.GetData();
    doc.DOCDATE = date.typeId() == QMetaType::QDate ? SqlDateText(date.toDate()) : QString();
    // This flag has no field in the editor, so it is carried over from the loaded document.
    doc.entryNoPreset = m_loaded.entryNoPreset;
    for (int row = 0; row < rowGrid.GetCount(); ++row)
        doc.rows.push_back(rowAt(row));
    // Appending the deleted rows keeps the first entries of doc.rows in step with the grid: index
    // 2 in one is row 2 in the other.
    doc.rows.insert(doc.rows.end(), m_deleted.begin(), m_deleted.end());
    return doc;
}

// Reads the cells of one row and works out its status anew at each call. The grid's own status
// cell is not set to Changed, so a row edited and then set back to its loaded values counts as
// Loaded again.
DeprecRow DepreciationDocDlg::rowAt(int row) const
{
    DeprecRow r;
    r.ID = rowGrid.Get(row, col::ID.toString());
    r.status = rowGrid.Get(row, kStatus).toInt();
    r.ITEMID = store::written(rowGrid.Get(row, col::ITEMID.toString()));
    r.SUM = rowGrid.Get(row, col::SUM.toString());
    r.CACCOUNT = store::written(rowGrid.Get(row, col::CACCOUNT.toString()));
    r.SACCOUNT = store::written(rowGrid.Get(row, col::SACCOUNT.toString()));
    r.DEPARTMENTID = store::written(rowGrid.Get(row, col::DEPARTMENTID.toString()));
    r.PROJECTID = store::written(rowGrid.Get(row, col::PROJECTID.toString()));
    r.oldItem = rowGrid.Get(row, kOldItem);
    r.oldSum = rowGrid.Get(row, kOldSum);
    if (r.status == DeprecRow::Loaded) {
        // A loaded row whose values differ from those read is rewritten.
        for (const DeprecRow &was : m_loaded.rows) {
            // Rows are matched by ID. Item, accounts, department and project compare as text,
            // which makes a null and an empty text equal; the amount compares as a value, so a
            // cleared amount is a change.
            if (was.ID == r.ID
                && (was.ITEMID.toString() != r.ITEMID.toString() || was.SUM != r.SUM
                    || was.CACCOUNT.toString() != r.CACCOUNT.toString() || was.SACCOUNT.toString() != r.SACCOUNT.toString()
                    || was.DEPARTMENTID.toString() != r.DEPARTMENTID.toString()
                    || was.PROJECTID.toString() != r.PROJECTID.toString()))
                r.status = DeprecRow::Changed;
        }
    }
    // A row the user changed is in cents as it is entered; one left as it
    // was loaded keeps its amount as stored (another tool's past the cent too).
    if (r.status != DeprecRow::Loaded)
        r.SUM = centsValue(r.SUM);
    return r;
}

// Runs the tests from the cheapest up: a failed load, an unreadable entry number, then the store's
// own rules. The result of showCheck decides whether the caller may go on.
bool DepreciationDocDlg::Validate(DeprecDocument &doc)
{
    if (m_loadFailed) {
        ShowDbError(m_store.error());
        return false;
    }
    // The field itself is asked, because Collect can turn a number it cannot convert into null,
    // which would pass for one left empty.
    if (!FieldsReadable({&entryNoEdit}))
        return false;
    QStringList warnings;
    const std::optional<store::Refusal> refusal = m_store.check(doc, &warnings);
    return showCheck(warnings, refusal, rowGrid);
}

// Hands the editor frame the steps of a save as callbacks; the frame runs them, and this class
// only supplies the grid, the recalculation, the document, the check and the write.
void DepreciationDocDlg::Save()
{
    // Validate refuses a document that was not read.
    m_editor.save<DeprecDocument>({.grid = rowGrid,
                                   .recalc = [this] { SyncRow(); },
                                   .collect = [this] { return Collect(); },
                                   .check = [this](DeprecDocument &doc) { return Validate(doc); },
                                   .write =
                                       [this](DeprecDocument &doc, QString *error) {
                                           // The store keeps its error text to itself, so it is
                                           // copied out for the frame when the write fails.
                                           if (m_store.save(doc))
                                               return true;
                                           *error = m_store.error();
                                           return false;
                                       }});
}

void DepreciationDocDlg::Cancel() { m_editor.cancel(); }

// Previews the postings of the document as it stands in the editor, without calling the store's
// save. The open cell is committed and the amounts synced first, so that Collect picks up the last
// figure typed.
void DepreciationDocDlg::ShowEntries()
{
    rowGrid.EndEdit(true);
    SyncRow();
    DeprecDocument doc = Collect();
    if (!Validate(doc))
        return;
    Entries entries(companyDb());
    // The busy state lasts for this if statement, its error branch included, and is over before
    // the preview panel opens.
    if (const BusyRun busy; !entries.Load(doc.id)) {
        ShowDbError(entries.error());
        return;
    }
    DeprecDocStore::buildPostings(doc, entries);
    EntriesDlg dlg(entries, false);
    RunPanel(dlg);
}

QString DepreciationDocDlg::PrintText() const
{
    const DeprecDocument doc = Collect();
    QString text = FormatFields(QStringLiteral("[3* %s]&&"), {form::text("Põhivara kulum")});
    // The document number is free text; unescaped, a character such as "[" in it would be read as
    // QTF formatting.
    text += FormatFields(
        QStringLiteral("[2 %s %s %s %s ]&&"),
        {form::text("Dok.nr"), qtfEscape(doc.DOCNO), form::text("Kuupäev"), qtfEscape(IsoToLocalDateText(doc.DOCDATE))});
    text += FormatFields(QStringLiteral("[2 %s %s ]&"), {form::text("Kanne"), qtfEscape(entryNoEdit.text())});
    // The headings, the cells given to table.add and the "::" fields of both row formats go in the
    // same order of seven. "Kulu" stands over CACCOUNT and "Kulum" over SACCOUNT.
    const QStringList headings{form::text("Artikkel"), form::text("Nimetus"), form::text("Summa"), form::text("Osakond"),
                               form::text("Projekt"),  form::text("Kulu"),    form::text("Kulum")};
    // The rows first: the table states its columns' widest texts.
    StatedWidthsTable table(headings, {false, true, false, false, false, false, false});
    QString rows;
    for (const DeprecRow &r : doc.rows) {
        const int a = assetList.FindKey(r.ITEMID);
        rows += FormatFields(QStringLiteral(" %s :: %s:: [> %s ]:: %s :: %s :: %s :: %s :: "),
                             table.add({r.ITEMID.toString(), a >= 0 ? assetList.Get(a, 2).toString() : QString(),
                                        AmountText(ValueToDouble(r.SUM), 2), r.DEPARTMENTID.toString(), r.PROJECTID.toString(),
                                        r.CACCOUNT.toString(), r.SACCOUNT.toString()}));
    }
    text += table.whole(QStringLiteral("[1* {{4:15:4:4:4:4:4~"),
                        FormatFields(QStringLiteral(" %s :: %s :: %s :: %s :: %s :: %s :: %s :: "), table.headings()), rows);
    text += FormatFields(QStringLiteral("[2 %s ]"), {form::text("Koostas:")});
    return text;
}

// Commits the open cell and renews the amounts before PrintText collects the document, so the
// report shows the last edit.
void DepreciationDocDlg::Print()
{
    rowGrid.EndEdit(true);
    SyncRow();
    ReportDlg dlg;
    dlg.report.AddText(PrintText());
    dlg.Setup();
    RunPanel(dlg);
}

bool DepreciationDocDlg::Key(QKeyEvent *e)
{
    return EditorKey(*this, e, rowGrid, entryNoEdit, [this] { Cancel(); });
}

// The layout is stored while the grid is still in use, before the base class ends the panel.
void DepreciationDocDlg::endPanel()
{
    Params().setSlot(kGridSlot, rowGrid.StoreAsString());
    xParentCtrl::endPanel();
}
