#include "forms/formdialog.h"

#include <QKeyEvent>

FormDialog::FormDialog(QWidget *parent) : QDialog(parent) {}

FormDialog::~FormDialog() = default;

void FormDialog::reject() { done(IDCANCEL); }

void FormDialog::RouteKeys(std::function<void()> confirm, const QPushButton &choose)
{
    new form::KeyRouter(this, [this, confirm = std::move(confirm), &choose](QKeyEvent *e) {
        // Enter has led the focus to the choice: there it chooses, where it
        // would move on to "Katkesta".
        if (form::isEnter(e) && choose.hasFocus()) {
            confirm();
            return true;
        }
        return form::windowKeys(this, e, confirm, [this] { done(IDCANCEL); });
    });
}

bool FormDialog::focusNextPrevChild(bool next)
{
    form::moveFocus(this, next);
    return true;
}
