/*
 * Runs a small modal window that asks for one date. The select button, Ctrl+Enter and Enter on
 * that button lead to Finish(IDOK), which closes the window only when Check() accepts the field.
 */
#include "forms/enddatedlg.h"

#include "ui/lodrekimg.h"
#include "ui/messages.h"

#include <QKeyEvent>

EndDateDlg::EndDateDlg(QWidget *parent) : WithEndDateDlgLayout<FormDialog>(parent)
{
    setWindowTitle(form::text("Vali kuupäev"));
    selectBtn.setIcon(LodrekImg::icon(u"Accept"));
    cancelBtn.setIcon(LodrekImg::icon(u"Reject"));
    connect(&selectBtn, &QPushButton::clicked, this, [this] { Finish(IDOK); });
    connect(&cancelBtn, &QPushButton::clicked, this, [this] { Finish(IDCANCEL); });
    RouteKeys([this] { Finish(IDOK); }, selectBtn);
}

EndDateDlg::~EndDateDlg() = default;

bool EndDateDlg::Check()
{
    const QVariant v = dateToEdit.GetData();
    if (v.metaType().id() == QMetaType::QDate && v.toDate().isValid())
        return true;
    Exclamation(form::text("Sisesta kuupäev!"));
    return false;
}

void EndDateDlg::Finish(int code)
{
    // Codes other than IDOK skip the check, so cancelling works with an empty field.
    if (code != IDOK || Check())
        done(code);
}
