/*
 * Runs three small modal windows: one asks for a search text, one shows errors, one lets the user
 * pick a row by index. Their buttons, keys and close box end in done() with IDOK or IDCANCEL,
 * which exec() hands to the caller. RunFind drives the search window from start to finish, while
 * the pick list is filled through Add before exec() and read through GetIndex afterwards.
 */
#include "forms/smalldialogs.h"

#include "ui/lodrekimg.h"
#include "ui/messages.h"

#include <QHeaderView>
#include <QKeyEvent>

FindDlg::FindDlg(QWidget *parent) : WithFindLayout<QDialog>(parent)
{
    setWindowTitle(form::text("Otsi"));
    findBtn.setIcon(LodrekImg::icon(u"Accept"));
    cancelBtn.setIcon(LodrekImg::icon(u"Reject"));
    connect(&findBtn, &QPushButton::clicked, this, [this] { done(IDOK); });
    connect(&cancelBtn, &QPushButton::clicked, this, [this] { done(IDCANCEL); });
}

FindDlg::~FindDlg() = default;

// Replaces QDialog's own result, QDialog::Rejected, so that closing by the window frame gives the
// same code as the cancel button.
void FindDlg::reject() { done(IDCANCEL); }

void FindDlg::keyPressEvent(QKeyEvent *e)
{
    if (form::isEnter(e)) {
        findBtn.click();
        return;
    }
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        cancelBtn.click();
        return;
    }
    QDialog::keyPressEvent(e);
}

bool RunFind(QWidget *parent, QString &lastText, const std::function<bool(const QString &)> &search)
{
    FindDlg dlg(parent);
    dlg.findTextField.setText(lastText);
    dlg.findTextField.selectAll();
    const int result = dlg.exec();
    lastText = dlg.findTextField.text();
    if (result != IDOK)
        return false;
    // An empty search function counts as nothing found: calling it would throw
    // std::bad_function_call, so the box below is shown instead.
    if (search && search(lastText))
        return true;
    PromptOK(form::text("Ei leidnud otsitavat"));
    return false;
}

ErrListDlg::ErrListDlg(QWidget *parent) : WithErrListLayout<QDialog>(parent)
{
    setWindowTitle(form::text("Vigade nimekiri"));
    closeBtn.setIcon(LodrekImg::icon(u"Reject"));
    connect(&closeBtn, &QPushButton::clicked, this, [this] { done(IDCANCEL); });
}

ErrListDlg::~ErrListDlg() = default;

void ErrListDlg::reject() { done(IDCANCEL); }

ReportListDlg::ReportListDlg(const QString &title, QWidget *parent) : WithReportListLayout<QDialog>(parent)
{
    setWindowTitle(title);
    gridCtrl.horizontalHeader()->hide();
    gridCtrl.Editing(false);
    gridCtrl.AddColumn(QStringLiteral("Raport"), form::text("Raport"));
    selectBtn.setIcon(LodrekImg::icon(u"Accept"));
    cancelBtn.setIcon(LodrekImg::icon(u"Cancel"));
    connect(&selectBtn, &QPushButton::clicked, this, [this] { Select(); });
    connect(&cancelBtn, &QPushButton::clicked, this, [this] { Cancel(); });
    // The grid may use up Enter itself, so keyPressEvent can't be relied on to see it.
    gridCtrl.WhenLeftDouble = [this] { Select(); };
    gridCtrl.WhenEnter = [this] { Select(); };
}

ReportListDlg::~ReportListDlg() = default;

void ReportListDlg::Add(const QString &text) { gridCtrl.Add({text}); }

void ReportListDlg::Select()
{
    m_index = gridCtrl.GetCursor();
    done(IDOK);
}

void ReportListDlg::Cancel()
{
    // Drops a choice left by an earlier Select, should the same window be run again.
    m_index = -1;
    done(IDCANCEL);
}

void ReportListDlg::reject() { Cancel(); }

void ReportListDlg::keyPressEvent(QKeyEvent *e)
{
    if (form::isEnter(e)) {
        Select();
        return;
    }
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        Cancel();
        return;
    }
    QDialog::keyPressEvent(e);
}
