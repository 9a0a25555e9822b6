/*
 * Keeps the position of a long run and tells it whether the user has cancelled. Step(),
 * SetCanceled() and Canceled() all go through poll(), which makes the window if needed, updates it
 * and lets events run, so the window answers only as often as the run calls them.
 */
#include "ui/reportprogress.h"
#include "ui/reportprogress_fortests.h"

#include "core/formtext.h"
#include "ui/progresswindow.h"

#include <QApplication>
#include <algorithm>

namespace {
ReportProgress::Hook &progressHook()
{
    static ReportProgress::Hook hook;
    return hook;
}
} // namespace

void reportprogress::setTestHook(ReportProgress::Hook hook) { progressHook() = std::move(hook); }

ReportProgress::ReportProgress(QWidget *over) : ReportProgress(over, form::text("Katkesta")) {}

ReportProgress::ReportProgress(QWidget *over, const QString &cancelText) : m_over(over), m_cancelText(cancelText) {}

ReportProgress::~ReportProgress() = default;

void ReportProgress::Reset(int total)
{
    // The next poll then makes a new window, with the new total and a new half-second wait.
    Close();
    m_position = 0;
    m_total = total;
    m_canceled = false;
}

// True means go on, the reverse of Canceled() and SetCanceled(): after Reset(3) the first call
// reports 1 of 3.
bool ReportProgress::Step()
{
    ++m_position;
    return !poll();
}

bool ReportProgress::Canceled() { return poll(); }

bool ReportProgress::SetCanceled(int position, int total)
{
    m_position = position;
    m_total = total;
    return poll();
}

void ReportProgress::SetText(const QString &text)
{
    m_text = text;
    if (m_dialog)
        m_dialog->setLabelText(text);
}

bool ReportProgress::poll()
{
    // A cancel holds until Reset(); later polls neither reopen the window nor run events.
    if (m_canceled)
        return true;
    if (progressHook()) {
        m_canceled = progressHook()(m_position, m_total);
        return m_canceled;
    }
    if (m_dialog && m_dialog->isClosed())
        m_dialog.reset(); // closed for a message box: the run goes on under a new one
    if (!m_dialog) {
        // Shown only when the run takes longer than half a second.
        m_dialog = std::make_unique<ProgressWindow>(m_text, m_cancelText, std::max(1, m_total), 500, m_over);
    }
    m_dialog->showDone(m_position, m_total);
    // A click on the cancel button is handled here, so wasCanceled() is read afterwards.
    QApplication::processEvents();
    m_canceled = m_dialog->wasCanceled();
    return m_canceled;
}

void ReportProgress::Close() { m_dialog.reset(); }
