/*
 * Counts live runs and pairs each with a wait cursor and an input hold; pauses push an arrow onto
 * the same cursor stack, so runs and pauses must end in reverse order of starting.
 */
#include "ui/busyrun.h"
#include "ui/busyrun_fortests.h"

#include "ui/inputrules.h"

#include <QApplication>
#include <QCursor>
#include <QWidget>

namespace {

int &runs()
{
    static int count = 0;
    return count;
}

int &runsStarted()
{
    static int count = 0;
    return count;
}

std::function<void()> &startHook()
{
    static std::function<void()> hook;
    return hook;
}

} // namespace

BusyRun::BusyRun()
{
    ++runs();
    ++runsStarted();
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    // A window destroyed during the run turns null here instead of dangling.
    QList<QPointer<QWidget>> open;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible())
            open.append(w);
    inputrules::holdInput(open);
    // Called through a copy, so a hook may replace itself while running.
    if (const std::function<void()> hook = startHook())
        hook();
}

BusyRun::~BusyRun()
{
    inputrules::releaseInput();
    QApplication::restoreOverrideCursor();
    --runs();
}

bool BusyRun::isRunning() { return runs() > 0; }

int busyrun::started() { return runsStarted(); }

void busyrun::setStartHook(std::function<void()> hook) { startHook() = std::move(hook); }

BusyPause::BusyPause()
{
    if (!BusyRun::isRunning())
        return;
    QApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
    m_paused = true;
}

BusyPause::~BusyPause()
{
    // Tests the flag, not isRunning() again, so only a cursor this pause pushed is popped.
    if (m_paused)
        QApplication::restoreOverrideCursor();
}
