// A click on "Katkesta" of a task's progress window stops the task, as Esc
// does: the click acts as it comes, while the program still works on the
// click that started the task, not once the task has ended.

#include "cancelclicktasks.h"

namespace {

using CancelClick = cancelclick::TasksCompany;

} // namespace

TEST_F(CancelClick, AClickOnKatkestaStopsEveryTaskAsItComes)
{
    for (const StoppedTask &t : cancelclick::tasks()) {
        SCOPED_TRACE(t.what);
        expectAClickStops(t);
        EXPECT_EQ(companyDb().isOpen(), t.companyOpenAfter);
    }
}

// A click on "Katkesta" that came in a task's window's last moments, not yet
// read as the task goes on (the window system holds it), is read as the
// window closes and stops the task at its next step, or is read at the
// task's last moment to stop. Past that moment, the window's cancel is
// disabled, and neither a click, Esc nor its close box is taken.
TEST(TaskWindows, AClickInAWindowsLastMomentsIsReadAndPastTheLastStopNoneIsTaken)
{
    enum class Then { WindowCloses, LastStop, ClickPastTheLastStop, EscPastTheLastStop, ClosePastTheLastStop };
    const struct {
        const char *what;
        Then then;
        bool stopped;
    } cases[] = {
        {"a click, the window closing", Then::WindowCloses, true},
        {"a click, the last stop", Then::LastStop, true},
        {"a click past the last stop", Then::ClickPastTheLastStop, false},
        {"Esc past the last stop", Then::EscPastTheLastStop, false},
        {"the close box past the last stop", Then::ClosePastTheLastStop, false},
    };
    const ProgressShownAtOnce atOnce;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const TaskIo io = shellTaskIo();
        TaskIo::Step first = io.startProgress(QStringLiteral("Esimene"));
        EXPECT_FALSE(first(1, 10));
        const QList<QProgressDialog *> shown = progressWindowsShown();
        ASSERT_EQ(shown.size(), 1);
        QPointer<QProgressDialog> window = shown.front();
        auto *button = window->findChild<QPushButton *>();
        ASSERT_TRUE(button);
        const auto queued = [&window, button](Then then) {
            switch (then) {
            case Then::EscPastTheLastStop:
                QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(
                    window->windowHandle(), QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(
                    window->windowHandle(), QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
                break;
            case Then::ClosePastTheLastStop:
                QWindowSystemInterface::handleCloseEvent<QWindowSystemInterface::AsynchronousDelivery>(window->windowHandle());
                break;
            default:
                clickAsTheWindowSystemGives(button);
            }
        };
        bool stopped = false;
        switch (c.then) {
        case Then::WindowCloses:
            queued(c.then);
            first = {};
            stopped = io.startProgress(QStringLiteral("Teine"))(1, 10);
            break;
        case Then::LastStop:
            queued(c.then);
            stopped = io.stoppedAtLastStop();
            break;
        default:
            stopped = io.stoppedAtLastStop();
            EXPECT_FALSE(button->isEnabled());
            queued(c.then);
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
            EXPECT_TRUE(window && window->isVisible());
            EXPECT_FALSE(window && window->wasCanceled());
        }
        EXPECT_EQ(stopped, c.stopped);
        first = {};
        EXPECT_TRUE(progressWindowsShown().isEmpty());
    }
}
