#include "forms/formdialog.h"

#include <QKeyEvent>

FormDialog::FormDialog(QWidget *parent) : QDialog(parent) {}

FormDialog::~FormDialog() = default;

void FormDialog::reject() { done(IDCANCEL); }

void FormDialog::RouteKeys(std::function<void()> confirm)
{
    new form::KeyRouter(this, [this, confirm = std::move(confirm)](QKeyEvent *e) {
        return form::windowKeys(this, e, confirm, [this] { done(IDCANCEL); });
    });
}

bool FormDialog::focusNextPrevChild(bool next)
{
    form::moveFocus(this, next);
    return true;
}
