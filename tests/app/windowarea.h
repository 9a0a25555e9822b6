#pragma once

#include "ui/focuswalk.h"
#include "ui/panel.h"
#include "ui/uitest.h"

#include <QApplication>
#include <QMainWindow>

// The main window's client area at 720 x 520, the window's default size at
// the standard font and the least it opens at, with a panel placed in it as
// the program places the panel it runs.
class MainWindowArea {
public:
    MainWindowArea()
    {
        m_window.setCentralWidget(m_host);
        m_window.resize(720, 520);
        showActive(m_window);
    }
    void place(xParentCtrl &panel)
    {
        m_host->SetMainPage(&panel);
        QApplication::processEvents();
        // The window is active before the panel comes (a panel reads its
        // rows as it is made, and the activation must not fall in the midst
        // of that): the panel takes the focus the activation gives.
        if (!m_window.focusWidget())
            if (QWidget *first = form::edgeControl(&panel, true))
                first->setFocus(Qt::ActiveWindowFocusReason);
    }
    // The main window active, as the user's window is: focus and keys
    // behave as on a desktop.
    bool activate() { return showActive(m_window); }
    // A panel placed here in the active main window, any other window shown
    // active at its own size; false when the window did not come up.
    bool open(QWidget &window)
    {
        if (auto *panel = qobject_cast<xParentCtrl *>(&window)) {
            place(*panel);
            return showActive(m_window);
        }
        return showActive(window);
    }

private:
    QMainWindow m_window;
    PanelHost *m_host = new PanelHost;
};
