#pragma once

// Where the user ends after keys typed through the server, for the tests
// that type on the program's windows (the way back to the main page is
// backToTheMainPage, typeahead.h).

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
