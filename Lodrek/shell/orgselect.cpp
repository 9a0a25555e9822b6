/*
 * Shows the company list in a grid and turns the user's actions into changes of that list, of the
 * company files and of the open company. The grid holds what the user sees and types, while m_list
 * does the work on the list: before a row is added or the list is saved, gridRows() is copied into
 * m_list, and the outcome is carried back into the grid. The two are matched by row index, so
 * their order has to stay the same. Adding, copying and selecting first close the open row through
 * endEditAccepting(), which may put a question to the user and fail.
 */
#include "shell/orgselect.h"

#include "data/globals.h"
#include "data/readfile.h"
#include "data/savefile.h"
#include "forms/formbuilder.h"
#include "shell/companydialogstate.h"
#include "shell/companyopen.h"
#include "shell/companytasks.h"
#include "shell/importdbdlg.h"
#include "shell/templatesdlg.h"
#include "ui/busyrun.h"
#include "ui/help.h"
#include "ui/lodrekimg.h"
#include "ui/messages.h"

#include <QKeyEvent>
#include <cerrno>

namespace {
constexpr int kStateSlot = 54;
const QString kStatus = QStringLiteral("status");
const QString kName = QStringLiteral("name");
const QString kFile = QStringLiteral("file");
const QString kNr = QStringLiteral("Nr");
const QString kTemplate = QStringLiteral("Makett");
} // namespace

OrgSelectDlg::OrgSelectDlg(QWidget *parent) : WithOrgSelectDlgLayout<QDialog>(parent)
{
    setWindowTitle(QStringLiteral("Vali ettevõte"));
    setSizeGripEnabled(true);
    setMinimumSize(550, 200);
    addBtn.setIcon(LodrekImg::icon(u"Add"));
    addCopyBtn.setIcon(LodrekImg::icon(u"Copy"));
    deleteBtn.setIcon(LodrekImg::icon(u"Delete"));
    acceptBtn.setIcon(LodrekImg::icon(u"Accept"));
    rejectBtn.setIcon(LodrekImg::icon(u"Reject"));
    importBtn.setIcon(LodrekImg::icon(u"Import"));
    helpBtn.setIcon(LodrekImg::icon(u"Help"));
    selectBtn.setIcon(LodrekImg::icon(u"Accept"));

    connect(&addBtn, &QPushButton::clicked, this, [this] { AddFromTemplate(); });
    connect(&addCopyBtn, &QPushButton::clicked, this, [this] { AddCopy(); });
    connect(&deleteBtn, &QPushButton::clicked, this, [this] { Delete(); });
    connect(&acceptBtn, &QPushButton::clicked, this, [this] { endEditAccepting(); });
    connect(&rejectBtn, &QPushButton::clicked, this, [this] { RejectEdit(); });
    connect(&importBtn, &QPushButton::clicked, this, [this] { Import(); });
    connect(&helpBtn, &QPushButton::clicked, this, [] { ShowHelpTopic(helpTopicId(QStringLiteral("Valiettevote"))); });
    connect(&selectBtn, &QPushButton::clicked, this, [this] { Select(); });

    form::setMaxLength(nameEdit, 50);
    nameEdit.hide();
    gridCtrl.Ready(false);
    // The order of these columns is fixed: each Add() of a row passes its values as status, name,
    // file, Nr, template.
    gridCtrl.AddIndex(kStatus);
    gridCtrl.AddColumn(kName, form::text("Ettevõtte nimi"), 400).Edit(nameEdit);
    gridCtrl.AddColumn(kFile, form::text("Fail"), 100).NoEdit();
    gridCtrl.AddColumn(kNr, form::text("Nr"), 0).NoEdit().Hidden();
    gridCtrl.AddIndex(kTemplate);
    gridCtrl.Ready(true);
    // The current row opens by itself whenever the window is active: Esc
    // closes the window, dropping a name typed and not taken.
    gridCtrl.EscToWindow();
    gridCtrl.WhenAcceptRow = [this] { OnAcceptRow(); };
    gridCtrl.WhenLeftDouble = [this] { Select(); };
    gridCtrl.WhenEnter = [this] { Select(); };
    gridCtrl.WhenLeftClick = [this] { gridCtrl.StartEdit(); };
    gridCtrl.installEventFilter(this);

    // Stored column widths need the columns to exist, so the state is restored after the grid is
    // set up and before the rows are loaded.
    restoreDialogState(*this, gridCtrl, kStateSlot);
    LoadCompanyList();
    gridCtrl.setFocus();
}

// Covers the ways of closing that do not pass through Select(), such as Esc.
OrgSelectDlg::~OrgSelectDlg() { StoreState(); }

void OrgSelectDlg::StoreState() { storeDialogState(*this, gridCtrl, kStateSlot); }

void OrgSelectDlg::LoadCompanyList()
{
    // An edit still open is dropped first, because the row it belongs to is about to be cleared.
    gridCtrl.EndEdit(false);
    gridCtrl.Clear();
    const QString error = m_list.load();
    for (const CompanyListEdit::Row &r : m_list.rows()) {
        const int row = gridCtrl.Add({int(r.status), r.name, r.file, r.id, r.templateFile});
        // With no company open companyDbPath() is empty and would equal the file of a row that has
        // none, hence the second test.
        if (r.file == companyDbPath() && !r.file.isEmpty())
            gridCtrl.SetCursor(row);
    }
    if (!error.isEmpty()) {
        Exclamation(error);
        return;
    }
    gridCtrl.ClearOperations();
}

// Element i of the result is grid row i, with the status and template that the user does not edit;
// SaveCompanyList() relies on this when it maps the saved list back to the grid.
QList<CompanyListEdit::Row> OrgSelectDlg::gridRows() const
{
    QList<CompanyListEdit::Row> rows;
    for (int i = 0; i < gridCtrl.GetCount(); ++i) {
        CompanyListEdit::Row r;
        r.status = CompanyListEdit::Status(gridCtrl.Get(i, kStatus).toInt());
        r.name = gridCtrl.Get(i, kName).toString();
        r.file = gridCtrl.Get(i, kFile).toString();
        r.id = gridCtrl.Get(i, kNr).toString();
        r.templateFile = gridCtrl.Get(i, kTemplate).toString();
        rows.append(r);
    }
    return rows;
}

void OrgSelectDlg::SaveCompanyList()
{
    // Copies and deletes of company files: long on a large company. A copy
    // shows its progress, which the user may cancel.
    const BusyRun busy;
    m_list.setRows(gridRows());
    // The removed row numbers count from before any removal, so the loop below takes them from the
    // last to the first. With rows 1 and 3 removed, 3 goes first; the other way round it would
    // already have moved to 2.
    const CompanyListEdit::SaveResult result = m_list.save(shellTaskIo());
    // The grid follows what is on disk now, in place: this may run while the
    // grid accepts its open row.
    for (auto it = result.removed.crbegin(); it != result.removed.crend(); ++it)
        gridCtrl.RemoveRow(*it);
    // With the removed rows gone, grid row i and list row i are the same company again. Only
    // status and template are written back.
    for (int i = 0; i < gridCtrl.GetCount() && i < m_list.count(); ++i) {
        gridCtrl.Set(i, kStatus, int(m_list.rows().at(i).status));
        gridCtrl.Set(i, kTemplate, m_list.rows().at(i).templateFile);
    }
    gridCtrl.ClearOperations();
    for (const QString &w : result.warnings)
        Exclamation(w);
}

// True when no row is open or the open one was taken. Taking it can run OnAcceptRow(), where the
// user may cancel, so callers that go on to change the list stop on false.
bool OrgSelectDlg::endEditAccepting() { return !gridCtrl.IsEdit() || gridCtrl.EndEdit(true); }

void OrgSelectDlg::OnAcceptRow()
{
    // The row being edited wins over the cursor, which serves only when no edit row is reported.
    const int row = gridCtrl.GetEditRow() >= 0 ? gridCtrl.GetEditRow() : gridCtrl.GetCursor();
    if (row < 0)
        return;
    // A row is new by its own status or by the grid's mark. A new row is asked about even if
    // nothing was typed; an older row without changes passes without a question.
    const bool isNew = gridCtrl.Get(row, kStatus).toInt() == CompanyListEdit::New || gridCtrl.IsNewRow(row);
    if (!isNew && gridCtrl.GetChangedCount() == 0)
        return;
    // 1 is yes and 0 is no; anything else counts as cancel. Yes saves the whole list, not just
    // this row; cancel refuses the acceptance.
    switch (PromptYesNoCancel(QStringLiteral("Kas salvestada muutused?"))) {
    case 1:
        SaveCompanyList();
        break;
    case 0:
        gridCtrl.RevertRow();
        break;
    default:
        gridCtrl.CancelAccept();
        break;
    }
}

void OrgSelectDlg::appendRow(int r)
{
    const CompanyListEdit::Row &row = m_list.rows().at(r);
    const int at = gridCtrl.Add({int(row.status), row.name, row.file, row.id, row.templateFile});
    // The insert mark tells the grid that the row is new, as Add() is also used for rows loaded
    // from the list.
    gridCtrl.SetRowOp(at, RowOp::Insert);
    gridCtrl.setFocus();
    gridCtrl.SetCursor(at);
    gridCtrl.StartEdit(gridCtrl.FindCol(kName));
}

void OrgSelectDlg::AddFromTemplate()
{
    if (!endEditAccepting())
        return;
    QString chosen;
    {
        // The inner block destroys the chooser before a new row is opened for editing in this
        // window.
        OrgTemplateSelectDlg chooser(this);
        const int code = chooser.exec();
        chooser.StoreState();
        if (code != IDOK) {
            gridCtrl.StartEdit();
            return;
        }
        chosen = chooser.chosenFile();
    }
    // The list takes over the grid's rows first, so that the index addRow() returns belongs to the
    // same set of rows the user sees.
    m_list.setRows(gridRows());
    appendRow(m_list.addRow(chosen));
}

void OrgSelectDlg::AddCopy()
{
    if (!endEditAccepting())
        return;
    m_list.setRows(gridRows());
    const int source = gridCtrl.GetCursor();
    const int r = m_list.addCopy(source);
    // A negative index means that the copy was refused; nothing has been added then, and the
    // message names the source file.
    if (r < 0) {
        Exclamation(companytext::unsafeName(gridCtrl.Get(source, kFile).toString()));
        return;
    }
    appendRow(r);
}

void OrgSelectDlg::Delete()
{
    const int row = gridCtrl.GetCursor();
    if (row < 0)
        return;
    if (!PromptYesNo(QStringLiteral("Kas kustutada rida?")))
        return;
    // The edit is ended without taking its values, as the row is to be deleted anyway.
    gridCtrl.EndEdit(false, false, false);
    // A company that is still new needs no second question: its row simply leaves the grid before
    // the list is saved.
    if (gridCtrl.Get(row, kStatus).toInt() == CompanyListEdit::New) {
        gridCtrl.RemoveRow(row);
        SaveCompanyList();
        return;
    }
    if (PromptYesNo(QStringLiteral("Oled ikka kindel, selle ettevõtte andmed kustutatakse!!!"))) {
        // The row is only marked here; the files are dealt with when SaveCompanyList() runs. If it
        // is the open company, its database is closed before that.
        gridCtrl.Set(row, kStatus, int(CompanyListEdit::Deleted));
        if (gridCtrl.Get(row, kFile).toString() == companyDbPath())
            CloseCompany();
    }
    SaveCompanyList();
}

void OrgSelectDlg::RejectEdit()
{
    // Drops what was typed, clears the grid's marks and opens the current row again, so the user
    // can go on typing.
    gridCtrl.EndEdit(false);
    gridCtrl.ClearOperations();
    if (gridCtrl.GetCount() > 0)
        gridCtrl.StartEdit();
}

void OrgSelectDlg::Import()
{
    {
        // The list is read again only after an import that ended with IDOK; otherwise the grid
        // keeps its rows.
        ImportDlg dlg(this);
        if (dlg.exec() == IDOK)
            LoadCompanyList();
    }
    // The window is active again as its import window goes: not every
    // platform gives the activation back by itself.
    gridCtrl.FocusEdit();
    activateWindow();
}

// Tries to open the company under the cursor and closes the window whether or not that worked.
// Only a refused row edit keeps the window open.
void OrgSelectDlg::Select()
{
    if (gridCtrl.GetCount() == 0 || gridCtrl.GetCursor() < 0) {
        accept();
        return;
    }
    if (!endEditAccepting())
        return;
    // The row is looked up again because accepting the edit may have saved the list and removed
    // rows.
    const int row = gridCtrl.GetCursor();
    if (gridCtrl.GetCount() == 0 || row < 0) {
        accept();
        return;
    }
    // The checks run before OpenCompany(), so a bad name, a missing file or an unreadable one
    // gives a message and leaves the open company alone.
    const QString file = gridCtrl.Get(row, kFile).toString();
    if (!file.isEmpty() && !isCompanyFileName(file))
        Exclamation(companytext::unsafeName(file));
    else if (const int status = regularFileStatus(file); status == ENOENT)
        Exclamation(QStringLiteral("Sellist andmebaasi pole, ettevõtet ei vahetatud"));
    else if (status) // the open company stays, as when there is no file
        Exclamation(withWriteFailure(companyOpenFailedText(), fileReadFailure(file, status)));
    else
        OpenCompany(file, gridCtrl.Get(row, kName).toString());
    StoreState();
    accept();
}

bool OrgSelectDlg::event(QEvent *e)
{
    // The base class handles the activation first; the focus is moved to the grid's edit after it.
    const bool handled = QDialog::event(e);
    if (e->type() == QEvent::WindowActivate)
        gridCtrl.FocusEdit();
    return handled;
}

bool OrgSelectDlg::eventFilter(QObject *watched, QEvent *e)
{
    // Ctrl+Tab from the grid jumps to the first button, before the grid takes it.
    if (watched == &gridCtrl && e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        if (k->key() == Qt::Key_Tab && k->modifiers() == Qt::ControlModifier) {
            addBtn.setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

void OrgSelectDlg::keyPressEvent(QKeyEvent *e)
{
    // Ctrl+Tab goes back and forth: from the grid or a field inside it to the first button, from
    // anywhere else to the grid.
    if (e->key() == Qt::Key_Tab && e->modifiers() == Qt::ControlModifier) {
        if (gridCtrl.isAncestorOf(focusWidget()) || focusWidget() == &gridCtrl)
            addBtn.setFocus(Qt::TabFocusReason);
        else
            gridCtrl.setFocus(Qt::TabFocusReason);
        return;
    }
    if (e->key() == Qt::Key_F1 && e->modifiers() == Qt::NoModifier) {
        ShowHelpTopic(helpTopicId(QStringLiteral("Valiettevote")));
        return;
    }
    QDialog::keyPressEvent(e);
}

void RunCompanySelection(QWidget *parent)
{
    OrgSelectDlg dlg(parent);
    dlg.exec();
}
