#pragma once

// A walk through the program's panels as the user goes through them. Every
// step runs from a timer of its own, scheduled before the step acts: a key
// or a click that runs a panel runs that panel's loop inside it, and the
// walk goes on in that loop. A walk collects what went wrong and ends back
// on the main page.

#include "ui/panel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <functional>

class PanelWalk {
public:
    PanelWalk() { m_clock.start(); }
    virtual ~PanelWalk() = default;
    PanelWalk(const PanelWalk &) = delete;
    PanelWalk &operator=(const PanelWalk &) = delete;

protected:
    // One step of the walk; it schedules the next with next().
    virtual void step() = 0;
    virtual bool done() const = 0;

    void next(int ms = 0)
    {
        QTimer::singleShot(ms, &m_context, [this] { step(); });
    }
    void fault(const QString &what)
    {
        if (!m_faults.contains(what))
            m_faults << what;
    }
    qint64 elapsed() const { return m_clock.elapsed(); }

    // Schedules the first step, starts the walk and lets events run until it
    // is done (a walk that went wrong may have left the loops before its
    // end); what went wrong, "" when nothing.
    QString walk(const xParentCtrl *page, const std::function<void()> &start)
    {
        next();
        if (start)
            start();
        while (!done())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (PanelHost::Depth() != 0 || currentPanel() != page)
            fault(QStringLiteral("not back on the main page"));
        return m_faults.join(QStringLiteral("; "));
    }

private:
    QObject m_context; // the steps' timers end with the walk
    QElapsedTimer m_clock;
    QStringList m_faults;
};
