/*
 * Edits one opening-balance document in a grid and hands the result back through the id reference
 * given to the constructor. The constructor loads the document, fills the grid and keeps a copy of
 * each row. From then on the grid, the date field and the list of deleted rows are the state, and
 * Document() gathers them whenever the sum, the printout or the save needs a document. Saving and
 * cancelling both end in closeWith.
 */
#include "journal/accountinitdocdlg.h"

#include "data/globals.h"
#include "data/schema.h"
#include "data/values.h"
#include "journal/editorkeys.h"
#include "journal/journalprint.h"
#include "journal/storehelpers.h"
#include "ui/help.h"
#include "ui/lodrekimg.h"
#include "ui/lookups.h"
#include "ui/messages.h"
#include "ui/period.h"
#include "ui/reportdlg.h"

#include <QKeyEvent>

namespace {

const QString kStatus = QStringLiteral("status");

QString id(const SqlId &c) { return c.toString(); }

// Pairs a grid column with the row field it shows, so that filling, reading back, comparing and
// the error check run over one table. column is a reference, so the SqlId has to outlive the
// table.
struct Cell {
    const SqlId &column;
    QVariant AccountInitRow::*field;
};
const Cell kCells[] = {
    {col::ACCOUNT, &AccountInitRow::ACCOUNT},     {col::DSUM, &AccountInitRow::DSUM},
    {col::CSUM, &AccountInitRow::CSUM},           {col::DEPARTMENTID, &AccountInitRow::DEPARTMENTID},
    {col::PROJECTID, &AccountInitRow::PROJECTID}, {col::CLIENTID, &AccountInitRow::CLIENTID},
};

// The name (column nameCol) of the look-up row whose code is code; the code itself when none.
QString lookupName(const xPopUpTable &list, int nameCol, const QString &code)
{
    for (int i = 0; i < list.GetCount(); ++i)
        if (list.Get(i, 0).toString() == code)
            return list.Get(i, nameCol).toString();
    // A code missing from the list is printed as it stands instead of leaving a gap.
    return code;
}

} // namespace

const QString &AccountInitDocDlg::helpTopic()
{
    static const QString topic = helpTopicId(QStringLiteral("Kontodealgsaldod"));
    return topic;
}

// docIdRef must outlive the panel, as closeWith writes to it. Its value on entry picks the
// document; a negative one starts a new document dated today.
AccountInitDocDlg::AccountInitDocDlg(qint64 &docIdRef, QWidget *parent)
    : WithItemInitDocLayout<xParentCtrl>(parent), m_idRef(docIdRef), m_docId(docIdRef), m_store(companyDb())
{
    SetHelpTopic(helpTopic());
    accountEdit.SetList(accountLookup());
    departmentEdit.SetList(departmentLookup());
    projectEdit.SetList(projectLookup());
    clientEdit.SetList(clientLookup());
    m_clientConvert.SetList(&clientLookup());
    addBtn.setIcon(LodrekImg::icon(LodrekImg::Add));
    deleteBtn.setIcon(LodrekImg::icon(LodrekImg::Delete));
    reportBtn.setIcon(LodrekImg::icon(LodrekImg::Report));
    helpBtn.setIcon(LodrekImg::icon(LodrekImg::Help));
    acceptBtn.setIcon(LodrekImg::icon(LodrekImg::Accept));
    rejectBtn.setIcon(LodrekImg::icon(LodrekImg::Reject));
    rowGrid.EnterLikeTab(true);
    connect(&addBtn, &QPushButton::clicked, this, [this] { AddInitDocRow(); });
    connect(&deleteBtn, &QPushButton::clicked, this, [this] { DeleteInitDocRow(); });
    connect(&reportBtn, &QPushButton::clicked, this, [this] { PrintInitDoc(); });
    connect(&helpBtn, &QPushButton::clicked, this, [this] { ShowHelp(); });
    connect(&acceptBtn, &QPushButton::clicked, this, [this] { SaveInitDoc(); });
    connect(&rejectBtn, &QPushButton::clicked, this, [this] { CancelInitDoc(); });

    debitEdit.SetConvert(m_money);
    creditEdit.SetConvert(m_money);
    sumEdit.SetConvert(m_money);
    sumEdit.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    docDateEdit.NotNull();
    rowGrid.Ready(false);
    rowGrid.Sorting(false);
    rowGrid.AddIndex(id(col::ID));
    rowGrid.AddIndex(kStatus);
    rowGrid.AddColumn(id(col::ACCOUNT), QStringLiteral("Konto"), 100).Edit(accountEdit);
    rowGrid.AddColumn(id(col::DSUM), QStringLiteral("Deebet"), 70).Edit(debitEdit).SetConvert(m_money).AlignRight();
    rowGrid.AddColumn(id(col::CSUM), QStringLiteral("Kreedit"), 70).Edit(creditEdit).SetConvert(m_money).AlignRight();
    rowGrid.AddColumn(id(col::DEPARTMENTID), QStringLiteral("Osakond"), 70).Edit(departmentEdit);
    rowGrid.AddColumn(id(col::PROJECTID), QStringLiteral("Projekt"), 70).Edit(projectEdit);
    rowGrid.AddColumn(id(col::CLIENTID), QStringLiteral("Klient"), 70).Edit(clientEdit).SetConvert(m_clientConvert);
    // The saved layout is applied after the columns are added, as before that there is nothing to
    // arrange.
    const QString layout = Params().slot(kLayoutSlot);
    if (!layout.isEmpty())
        rowGrid.LoadFromString(layout);
    rowGrid.Ready(true);

    AccountInitDocument doc;
    if (m_docId >= 0) {
        if (std::optional<AccountInitDocument> stored = m_store.load(m_docId, &m_loadError))
            doc = std::move(*stored);
        else
            ShowDbError(m_loadError); // the save refuses to write over what was not read
        doc.id = m_docId;
    } else {
        doc.date = PeriodPresets::today();
    }
    docDateEdit.SetData(doc.date.isValid() ? QVariant(doc.date) : QVariant());
    for (const AccountInitRow &r : doc.rows) {
        const int row = rowGrid.Add();
        rowGrid.Set(row, id(col::ID), r.id);
        rowGrid.Set(row, kStatus, r.state);
        for (const Cell &c : kCells)
            rowGrid.Set(row, id(c.column), r.*c.field);
        m_loaded.insert(r.id.toLongLong(), r);
    }
    rowGrid.ClearOperations();

    // Handlers are set after the filling, so loading does not recompute the sum for each row; the
    // call at the end does it once.
    debitEdit.WhenAction = [this] { InitDocRowChanged(); };
    creditEdit.WhenAction = [this] { InitDocRowChanged(); };
    rowGrid.WhenCursor = [this] { InitDocRowChanged(); };
    rowGrid.WhenAcceptRow = [this] { InitDocRowChanged(); };
    rowGrid.WhenLeftClick = [this] { rowGrid.StartEdit(rowGrid.GetColCursor()); };
    if (rowGrid.GetCount() > 0)
        rowGrid.SetCursor(0);
    InitDocRowChanged();
}

AccountInitDocDlg::~AccountInitDocDlg() = default;

// Finds out whether a loaded row was edited by comparing its cells with the copy in m_loaded, so
// the answer does not depend on an event for every edit. If a debit loaded as 100 now reads 120,
// the state returned is RowChanged. New rows and rows already marked keep the state they have.
AccountInitRow AccountInitDocDlg::rowAt(int row) const
{
    AccountInitRow r;
    const QVariant rid = rowGrid.Get(row, id(col::ID));
    r.id = hasNoValue(rid) ? QVariant() : QVariant(rid.toLongLong());
    r.state = rowGrid.Get(row, kStatus).toInt();
    for (const Cell &c : kCells)
        r.*c.field = rowGrid.Get(row, id(c.column));
    if (r.state == RowLoaded && !hasNoValue(r.id)) {
        const auto loaded = m_loaded.constFind(r.id.toLongLong());
        if (loaded != m_loaded.cend())
            for (const Cell &c : kCells)
                if (!journal::sameValue(r.*c.field, (*loaded).*c.field))
                    r.state = RowChanged;
    }
    return r;
}

AccountInitDocument AccountInitDocDlg::Document() const
{
    AccountInitDocument doc;
    doc.id = m_docId;
    const QVariant date = docDateEdit.GetData();
    doc.date = hasNoValue(date) ? QDate() : date.toDate();
    for (int i = 0; i < rowGrid.GetCount(); ++i)
        doc.rows.push_back(rowAt(i));
    // Deleted rows come after the grid rows, so an index into doc.rows below the grid's row count
    // is also the row number in the grid.
    for (const AccountInitRow &r : m_deleted)
        doc.rows.push_back(r);
    return doc;
}

void AccountInitDocDlg::InitDocRowChanged()
{
    // Set and SetData below may raise events that lead back here; the flag stops the second entry.
    if (m_changing)
        return;
    m_changing = true;
    const int cur = rowGrid.GetCursor();
    // Once written into the grid the mark stays: rowAt compares only rows still marked RowLoaded,
    // so typing the old value back leaves the row RowChanged.
    if (cur >= 0 && rowAt(cur).state == RowChanged)
        rowGrid.Set(cur, kStatus, int(RowChanged));
    // Credit minus debit: a debit of 100 against a credit of 80 shows -20.
    sumEdit.SetData(accountInitTotal(Document().rows));
    m_changing = false;
}

void AccountInitDocDlg::AddInitDocRow()
{
    rowGrid.EndEdit(true);
    // The old count is also the index of the appended row. If the count does not grow, there is no
    // row n to mark.
    const int n = rowGrid.GetCount();
    rowGrid.DoAppend();
    if (rowGrid.GetCount() <= n)
        return;
    rowGrid.Set(n, kStatus, int(RowNew));
    rowGrid.StartEdit();
}

void AccountInitDocDlg::DeleteInitDocRow()
{
    const int cur = rowGrid.GetCursor();
    if (cur < 0)
        return;
    rowGrid.EndEdit(true);
    // Read before RemoveRow, after which the index no longer means this row.
    AccountInitRow r = rowAt(cur);
    // A row never stored just leaves the grid. A stored one moves to m_deleted, through which
    // Document() passes it on to the save for deletion.
    if (r.state != RowNew && !hasNoValue(r.id)) {
        r.state = RowToDelete;
        m_deleted.push_back(r);
    }
    rowGrid.RemoveRow(cur);
    InitDocRowChanged();
}

void AccountInitDocDlg::PrintInitDoc()
{
    // Prints what the grid holds, saved or not, so an edit that can't be ended stops the printing.
    if (!rowGrid.EndEdit(true))
        return;
    ReportDlg dlg;
    dlg.report.AddText(accountInitQtf(
        Document(), [](const QString &code) { return lookupName(accountLookup(), 2, code); },
        [](const QString &code) { return lookupName(clientLookup(), 1, code); }));
    dlg.Setup();
    RunPanel(dlg);
}

void AccountInitDocDlg::SaveInitDoc()
{
    if (!rowGrid.EndEdit(true))
        return;
    if (!m_loadError.isEmpty()) {
        ShowDbError(m_loadError);
        return;
    }
    InitDocRowChanged();
    // Tested on the field itself, before Document() turns the value into a QDate and the error is
    // lost.
    if (IsError(docDateEdit.GetData())) {
        Exclamation(kComboError);
        return;
    }
    AccountInitDocument doc = Document();
    for (int i = 0; i < rowGrid.GetCount(); ++i)
        for (const Cell &c : kCells)
            if (IsError(rowGrid.Get(i, id(c.column)))) {
                Exclamation(kComboError);
                rowGrid.SetCursor(i);
                return;
            }
    for (const AccountInitMessage &m : m_store.check(doc)) {
        Exclamation(m.text);
        if (m.refuses) {
            if (m.row >= 0 && m.row < rowGrid.GetCount())
                rowGrid.SetCursor(m.row);
            return;
        }
    }
    QString error;
    if (!m_store.save(doc, &error)) {
        // Rolled back: the document and its rows are as they were.
        ShowDbError(error);
        return;
    }
    m_docId = doc.id;
    closeWith(m_docId);
}

void AccountInitDocDlg::CancelInitDoc() { closeWith(-1); }

// The caller gets the saved id, or -1 on cancel even when an existing document was open, so -1
// means nothing was saved, not that there is no document. The grid layout is kept either way.
void AccountInitDocDlg::closeWith(qint64 result)
{
    m_idRef = result;
    Params().setSlot(kLayoutSlot, rowGrid.StoreAsString());
    xParentCtrl::ClosePanel();
}

void AccountInitDocDlg::Activate() { docDateEdit.setFocus(); }

bool AccountInitDocDlg::Key(QKeyEvent *e)
{
    // Enter on the keypad carries KeypadModifier, so without the mask Ctrl with that key would not
    // equal ControlModifier.
    const auto mods = e->modifiers() & ~Qt::KeypadModifier;
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && mods == Qt::ControlModifier) {
        SaveInitDoc();
        return true;
    }
    return journalPanelKey(*this, e, [this] { CancelInitDoc(); }, &rowGrid, &addBtn);
}
