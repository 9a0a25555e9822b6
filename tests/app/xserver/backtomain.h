#pragma once

// Where the user ends after keys typed through the server, and the way back
// to the main page, for the tests that type on the program's windows.

#include "../typeahead.h"

#include <QAbstractButton>
#include <QDialog>
#include <QLineEdit>

// What the user ends with: the windows on top and what the fields of the
// one on top read.
inline QString windowsAndFields()
{
    QString out = windowsOnTop();
    QWidget *top = QApplication::activeModalWidget();
    if (!top)
        top = currentPanel();
    if (top)
        for (const QLineEdit *e : top->findChildren<QLineEdit *>())
            if (e->isVisible())
                out += QStringLiteral(" [") + e->text() + u']';
    return out;
}

// One step back to the main page: the dialog on top rejected, else the
// panel on top closed, its changes dropped. True once none is left.
inline bool backToTheMainPage()
{
    if (auto *dlg = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
        dlg->reject();
        return false;
    }
    if (PanelHost::Depth() == 0)
        return true;
    xParentCtrl *top = currentPanel();
    if (auto *reject = top->findChild<QAbstractButton *>(QStringLiteral("rejectBtn"));
        reject && reject->isVisible() && reject->isEnabled())
        reject->click();
    if (top == currentPanel() && top->IsRunning())
        top->ClosePanel();
    return false;
}
