/*
 * Runs the progress windows of one task and carries a stop asked in any of them through the shared
 * Task. A window enters the task's open list when made and leaves it when destroyed, which is how
 * lastStop() finds the one on top. Nothing here sets stopAsked back to false.
 */
#include "shell/archiveprogress.h"
#include "shell/archiveprogress_fortests.h"

#include "ui/progresswindow.h"

#include <QApplication>

namespace {
ArchiveProgress::Hook &testHook()
{
    static ArchiveProgress::Hook hook;
    return hook;
}
} // namespace

void archiveprogress::setTestHook(ArchiveProgress::Hook hook) { testHook() = std::move(hook); }

ArchiveProgress::ArchiveProgress(const QString &text, std::shared_ptr<Task> task) : m_text(text), m_task(std::move(task))
{
    m_task->open.append(this);
    if (testHook())
        return;
    m_dialog = std::make_unique<ProgressWindow>(text, QStringLiteral("Katkesta"), 1000, 0, nullptr);
    m_dialog->setValue(0);
}

ArchiveProgress::~ArchiveProgress()
{
    m_task->open.removeOne(this);
    // A click on the cancel in the window's last moments, while the task
    // worked on, stops what comes after.
    if (m_dialog && m_dialog->isVisible() && !m_dialog->pastLastStop() && !m_task->stopAsked) {
        m_dialog->readInputCome();
        m_task->stopAsked = m_dialog->wasCanceled();
    }
}

bool ArchiveProgress::step(qint64 done, qint64 total)
{
    // The hook's answer goes straight back and is not kept in stopAsked.
    if (testHook())
        return testHook()(m_text, done, total);
    if (!m_dialog)
        return m_task->stopAsked;
    m_dialog->showDone(done, total);
    QApplication::processEvents();
    // Past the window's last stop a new cancel no longer counts, but one noted earlier is still
    // answered.
    if (m_dialog->wasCanceled() && !m_dialog->pastLastStop())
        m_task->stopAsked = true;
    return m_task->stopAsked;
}

bool ArchiveProgress::lastStop(Task &task)
{
    if (!task.stopAsked && !task.open.isEmpty() && task.open.constLast()->m_dialog)
        task.stopAsked = task.open.constLast()->m_dialog->cancelledAtLastStop();
    return task.stopAsked;
}
