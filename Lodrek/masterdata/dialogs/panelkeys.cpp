/*
 * Filters the events of all widgets found below a panel and offers their key presses to a handler,
 * which swallows a key by returning true.
 */
#include "masterdata/dialogs/panelkeys.h"

#include <QKeyEvent>
#include <QWidget>

PanelKeys::PanelKeys(QWidget *panel, std::function<bool(QKeyEvent *)> handler)
    : QObject(panel), m_panel(panel), m_handler(std::move(handler))
{
    const auto all = panel->findChildren<QWidget *>();
    for (QWidget *w : all)
        w->installEventFilter(this);
}

PanelKeys::~PanelKeys() = default;

bool PanelKeys::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && m_handler) {
        auto *w = qobject_cast<QWidget *>(watched);
        // A control since moved out of the panel or its window is left alone.
        if (w && w->window() == m_panel->window() && m_panel->isAncestorOf(w) && m_handler(static_cast<QKeyEvent *>(event)))
            return true;
    }
    return QObject::eventFilter(watched, event);
}
