#include "ui/readonlybooks.h"

#include "data/globals.h"
#include "ui/grid.h"
#include "ui/messages.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QEvent>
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

namespace {

void lookOnly(QWidget &panel)
{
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

// Applies lookOnly again as the panel shows: a window may set up its fields
// (what may be typed where) after the frame asked, and no key reaches it
// before it shows.
class LookOnlyOnShow : public QObject {
public:
    explicit LookOnlyOnShow(QWidget &panel) : QObject(&panel) { panel.installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            if (auto *panel = qobject_cast<QWidget *>(watched))
                lookOnly(*panel);
        return false;
    }
};

} // namespace

void lookOnlyWhenReadOnly(QWidget &panel)
{
    if (companyReadOnly().isEmpty())
        return;
    lookOnly(panel);
    new LookOnlyOnShow(panel);
}
