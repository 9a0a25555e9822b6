#include "ui/readonlybooks.h"

#include "data/globals.h"
#include "ui/grid.h"
#include "ui/messages.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>

QString readOnlyBooksText()
{
    return QStringLiteral("Raamatuid ei saa muuta, need on avatud ainult lugemiseks\n") + companyReadOnly();
}

QString readOnlyNoticeText()
{
    return QStringLiteral("Raamatud avati ainult lugemiseks: neid saab vaadata ja trükkida, kuid mitte muuta\n")
        + companyReadOnly();
}

bool refuseBookChange()
{
    if (companyReadOnly().isEmpty())
        return false;
    Exclamation(readOnlyBooksText());
    return true;
}

void lookOnlyWhenReadOnly(QWidget &panel)
{
    if (companyReadOnly().isEmpty())
        return;
    for (QLineEdit *field : panel.findChildren<QLineEdit *>())
        field->setReadOnly(true);
    for (QTextEdit *text : panel.findChildren<QTextEdit *>())
        text->setReadOnly(true);
    for (QPlainTextEdit *text : panel.findChildren<QPlainTextEdit *>())
        text->setReadOnly(true);
    // A grid's own editors are made as a row opens: a grid opens none.
    for (GridCtrl *grid : panel.findChildren<GridCtrl *>())
        grid->SetLookOnly();
    for (QComboBox *choice : panel.findChildren<QComboBox *>())
        choice->setEnabled(false);
    for (QAbstractButton *tick : panel.findChildren<QAbstractButton *>())
        if (tick->isCheckable() && !qobject_cast<QPushButton *>(tick))
            tick->setEnabled(false);
}
