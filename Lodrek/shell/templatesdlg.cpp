/*
 * Shows the templates in a read-only grid and keeps the file of the chosen one for the caller.
 * Choose() and reject() are the two ways out and set the code that exec() returns.
 */
#include "shell/templatesdlg.h"

#include "data/globals.h"
#include "shell/companydialogstate.h"
#include "companies/templates.h"
#include "ui/lodrekimg.h"
#include "ui/messages.h"

namespace {
constexpr int kStateSlot = 55;
const QString kName = QStringLiteral("name");
const QString kFile = QStringLiteral("file");
} // namespace

OrgTemplateSelectDlg::OrgTemplateSelectDlg(QWidget *parent) : WithReportListLayout<QDialog>(parent)
{
    setWindowTitle(QStringLiteral("Vali makett"));
    selectBtn.setText(form::text("&Vali"));
    selectBtn.setIcon(LodrekImg::icon(u"Accept"));
    cancelBtn.setIcon(LodrekImg::icon(u"Reject"));

    gridCtrl.Ready(false);
    gridCtrl.Editing(false);
    gridCtrl.AddColumn(kName, form::text("Maketi nimi"), 200);
    // The file travels with each row beside the name, so Choose() can read it without going back
    // to the list.
    gridCtrl.AddIndex(kFile);
    gridCtrl.Ready(true);

    // The stored widths are applied once the column exists.
    restoreDialogState(*this, gridCtrl, kStateSlot);
    LoadTemplateList();

    connect(&selectBtn, &QPushButton::clicked, this, [this] { Choose(); });
    connect(&cancelBtn, &QPushButton::clicked, this, [this] { reject(); });
    gridCtrl.WhenEnter = [this] { Choose(); };
    gridCtrl.WhenLeftDouble = [this] { Choose(); };
}

OrgTemplateSelectDlg::~OrgTemplateSelectDlg() { StoreState(); }

void OrgTemplateSelectDlg::StoreState() { storeDialogState(*this, gridCtrl, kStateSlot); }

void OrgTemplateSelectDlg::LoadTemplateList()
{
    gridCtrl.Clear();
    const TemplateListRead read = readTemplateList();
    for (const DbTemplate &t : read.templates)
        gridCtrl.Add({t.name, t.file});
    // The cursor starts on the first template, so Enter chooses at once.
    if (gridCtrl.GetCount() > 0)
        gridCtrl.SetCursor(0);
    if (!read.ok())
        Exclamation(read.error);
}

void OrgTemplateSelectDlg::Choose()
{
    // Without a current row the file is empty, yet the dialog still ends with IDOK.
    const int row = gridCtrl.GetCursor();
    m_chosenFile = row >= 0 ? gridCtrl.Get(row, kFile).toString() : QString();
    done(IDOK);
}

// QDialog also calls this on Esc, so Esc and the cancel button give the same code.
void OrgTemplateSelectDlg::reject() { done(IDCANCEL); }
