/*
 * Fills a grid with one opening-balance document and turns the grid back into an
 * AccountInitDocument for totals, printing and saving. The constructor sets up columns and the
 * stored layout first, then the data, and connects the row callbacks last. From then on edits go
 * through InitDocRowChanged, which marks the row and recomputes the total from Document(). Saving
 * hands m_editor a set of steps built on the same Document(), with the rules and the write left to
 * m_store.
 */
#include "journal/dialogs/accountinitdocdlg.h"

#include "data/globals.h"
#include "data/schema.h"
#include "data/values.h"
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

// The name (column nameCol) of the look-up row whose code is code; the code itself when none.
QString lookupName(const xPopUpTable &list, int nameCol, const QString &code)
{
    // A plain scan comparing column 0, where the first match wins. It costs one pass over the list
    // for each code printed.
    for (int i = 0; i < list.GetCount(); ++i)
        if (list.Get(i, 0).toString() == code)
            return list.Get(i, nameCol).toString();
    // An unknown code still shows up in the printout as itself instead of leaving a gap.
    return code;
}

} // namespace

const QString &AccountInitDocDlg::helpTopic()
{
    // Built on the first call and kept for the life of the program, which is what makes returning
    // a reference valid.
    static const QString topic = helpTopicId(QStringLiteral("Kontodealgsaldod"));
    return topic;
}

// rowGrid belongs to the layout base, so it already exists when m_rows binds to it. The pairs tie
// each column to the row field that it fills and is read from; a new column needs a pair here and
// an AddColumn below.
AccountInitDocDlg::AccountInitDocDlg(qint64 &docIdRef, QWidget *parent)
    : WithItemInitDocLayout<xParentCtrl>(parent), m_editor(docIdRef, [this] { closeEditor(); }), m_store(companyDb()),
      m_rows(rowGrid,
             {{col::ACCOUNT, &AccountInitRow::ACCOUNT},
              {col::DSUM, &AccountInitRow::DSUM},
              {col::CSUM, &AccountInitRow::CSUM},
              {col::DEPARTMENTID, &AccountInitRow::DEPARTMENTID},
              {col::PROJECTID, &AccountInitRow::PROJECTID},
              {col::CLIENTID, &AccountInitRow::CLIENTID}})
{
    SetHelpTopic(helpTopic());
    accountEdit.SetList(accountLookup());
    departmentEdit.SetList(departmentLookup());
    projectEdit.SetList(projectLookup());
    clientEdit.SetList(clientLookup());
    // The converter is given the address of the look-up list, not a list of its own, so that list
    // has to outlive the panel.
    m_clientConvert.SetList(&clientLookup());
    rowGrid.EnterLikeTab(true);
    EditorFrame::bindButtons(*this,
                             {.add = [this] { AddInitDocRow(); },
                              .remove = [this] { DeleteInitDocRow(); },
                              .print = [this] { PrintInitDoc(); },
                              .save = [this] { SaveInitDoc(); },
                              .cancel = [this] { CancelInitDoc(); }});

    debitEdit.SetConvert(m_money);
    creditEdit.SetConvert(m_money);
    sumEdit.SetConvert(m_money);
    sumEdit.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    docDateEdit.NotNull();
    // Column setup sits between Ready(false) and Ready(true); keep new columns inside this pair.
    rowGrid.Ready(false);
    rowGrid.Sorting(false);
    m_rows.addIndexColumns();
    rowGrid.AddColumn(id(col::ACCOUNT), QStringLiteral("Konto"), 100).Edit(accountEdit);
    rowGrid.AddColumn(id(col::DSUM), QStringLiteral("Deebet"), 70).Edit(debitEdit).SetConvert(m_money).AlignRight();
    rowGrid.AddColumn(id(col::CSUM), QStringLiteral("Kreedit"), 70).Edit(creditEdit).SetConvert(m_money).AlignRight();
    rowGrid.AddColumn(id(col::DEPARTMENTID), QStringLiteral("Osakond"), 70).Edit(departmentEdit);
    rowGrid.AddColumn(id(col::PROJECTID), QStringLiteral("Projekt"), 70).Edit(projectEdit);
    rowGrid.AddColumn(id(col::CLIENTID), QStringLiteral("Klient"), 70).Edit(clientEdit).SetConvert(m_clientConvert);
    // Read only after all columns are added, since the stored string describes this set of
    // columns. An empty slot leaves the widths given above.
    const QString layout = Params().slot(kLayoutSlot);
    if (!layout.isEmpty())
        rowGrid.LoadFromString(layout);
    rowGrid.Ready(true);

    AccountInitDocument doc;
    // Ids from 0 up are stored documents; the opener's -1 means a new one, which starts with
    // today's date and no rows.
    if (m_editor.id() >= 0) {
        const BusyRun busy;
        if (std::optional<AccountInitDocument> stored = m_store.load(m_editor.id(), &m_loadError))
            doc = std::move(*stored);
        else
            ShowDbError(m_loadError); // the save refuses to write over what was not read
        doc.id = m_editor.id();
    } else {
        doc.date = PeriodPresets::today();
    }
    // An invalid date is shown as an empty field; Document() turns an empty field back into an
    // invalid QDate.
    docDateEdit.SetData(doc.date.isValid() ? QVariant(doc.date) : QVariant());
    m_rows.show(doc.rows);

    // Connected only after the rows are shown, so filling the grid does not run the handler on a
    // half-built panel.
    debitEdit.WhenAction = [this] { InitDocRowChanged(); };
    creditEdit.WhenAction = [this] { InitDocRowChanged(); };
    rowGrid.WhenCursor = [this] { InitDocRowChanged(); };
    rowGrid.WhenAcceptRow = [this] { InitDocRowChanged(); };
    rowGrid.WhenLeftClick = [this] { rowGrid.StartEdit(rowGrid.GetColCursor()); };
    if (rowGrid.GetCount() > 0)
        rowGrid.SetCursor(0);
    // Called directly as well, because an empty grid gets no cursor above and the total still has
    // to be set.
    InitDocRowChanged();
}

AccountInitDocDlg::~AccountInitDocDlg() = default;

// Reads the editor as it stands. A cell still being edited has to be ended first if its text is to
// count, as PrintInitDoc does with EndEdit.
AccountInitDocument AccountInitDocDlg::Document() const
{
    AccountInitDocument doc;
    doc.id = m_editor.id();
    const QVariant date = docDateEdit.GetData();
    doc.date = hasNoValue(date) ? QDate() : date.toDate();
    doc.rows = m_rows.rows();
    return doc;
}

void AccountInitDocDlg::InitDocRowChanged()
{
    // Marking the row or setting the total may raise the callbacks that lead here; the flag makes
    // such a nested call return at once.
    if (m_changing)
        return;
    m_changing = true;
    m_rows.markCursorRow();
    sumEdit.SetData(accountInitTotal(Document().rows));
    m_changing = false;
}

void AccountInitDocDlg::AddInitDocRow() { m_rows.add(); }

void AccountInitDocDlg::DeleteInitDocRow()
{
    // The total is recomputed only when a row was really removed.
    if (m_rows.removeCursorRow())
        InitDocRowChanged();
}

void AccountInitDocDlg::PrintInitDoc()
{
    // Commits the open cell so that the printout includes it; if the cell cannot be ended, nothing
    // is printed.
    if (!rowGrid.EndEdit(true))
        return;
    ReportDlg dlg;
    // Prints what the editor shows, saved or not. The name is in column 2 of the account list but
    // in column 1 of the client list.
    dlg.report.AddText(accountInitQtf(
        Document(), [](const QString &code) { return lookupName(accountLookup(), 2, code); },
        [](const QString &code) { return lookupName(clientLookup(), 1, code); }));
    dlg.Setup();
    RunPanel(dlg);
}

void AccountInitDocDlg::SaveInitDoc()
{
    // Runs from the field to the rows to the store's rules, so m_store.check only sees a document
    // whose typed text could be read.
    const auto check = [this](const AccountInitDocument &doc) {
        if (IsError(docDateEdit.GetData())) {
            Exclamation(kComboError);
            return false;
        }
        // Row 0 is a valid answer, so only a negative number means that every row reads. The
        // cursor moves to the faulty row after the message.
        if (const int row = m_rows.unreadableRow(); row >= 0) {
            Exclamation(kComboError);
            rowGrid.SetCursor(row);
            return false;
        }
        QStringList warnings;
        const std::optional<store::Refusal> refusal = m_store.check(doc, &warnings);
        return showCheck(warnings, refusal, rowGrid);
    };
    // A failed write is rolled back: the document and its rows are as they were.
    m_editor.save<AccountInitDocument>(
        {.grid = rowGrid,
         .loadError = &m_loadError,
         .recalc = [this] { InitDocRowChanged(); },
         .collect = [this] { return Document(); },
         .check = check,
         .write = [this](AccountInitDocument &doc, QString *error) { return m_store.save(doc, error); }});
}

void AccountInitDocDlg::CancelInitDoc() { m_editor.cancel(); }

// Passed to m_editor as its closing callback. The layout goes to the same slot that the
// constructor loads from.
void AccountInitDocDlg::closeEditor()
{
    Params().setSlot(kLayoutSlot, rowGrid.StoreAsString());
    ClosePanel();
}

void AccountInitDocDlg::Activate() { docDateEdit.setFocus(); }

bool AccountInitDocDlg::Key(QKeyEvent *e)
{
    // Qt adds the keypad modifier to the keypad's Enter, so it is masked out to let both Enter
    // keys save with Ctrl. The comparison is exact: Ctrl+Shift+Enter goes on to EditorKey.
    const auto mods = e->modifiers() & ~Qt::KeypadModifier;
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && mods == Qt::ControlModifier) {
        SaveInitDoc();
        return true;
    }
    return EditorKey(*this, e, rowGrid, addBtn, [this] { CancelInitDoc(); });
}
