// A click on "Katkesta" of a task's progress window, made with the X
// server's pointer where the window manager showed the button, stops the
// task as it comes: the task started by a click on a button through the
// server too, the progress window mapped and placed by the window manager.
//
// The task is kept at the step during which its progress window showed
// until the click has acted (or a cap has passed): a loop of the program's
// events inside that step, as a step lets events through, waits for it. So
// a fast machine does not end the task before the click comes, and a slow
// one is not hurried.

#include "shell/cancelclicktasks.h"
#include "ui/inputrules.h"
#include "xdisplay.h"

#include <QApplication>
#include <QEventLoop>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

namespace {

// A state the server, the window manager and the program reach, however
// loaded the machine, well within this.
constexpr int kCapMs = 60000;

// A click of the left button at a point of the screen through the server,
// as the user's hand makes it: the pointer moved there, pressed, released.
bool clickThroughTheServer(const QPoint &global, QString *why)
{
    Typist hand;
    if (!hand.prepare(qEnvironmentVariable("DISPLAY"), TypedKeys().click(global), why))
        return false;
    hand.send(0);
    return true;
}

// Lets the program's events through, in an event loop of its own as a
// window opened meanwhile does, until done holds or the cap passes; whether
// done held.
bool loopUntil(const std::function<bool()> &done)
{
    QEventLoop loop;
    QTimer look;
    look.setInterval(5);
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    QTimer::singleShot(kCapMs, &loop, &QEventLoop::quit);
    look.start();
    if (!done())
        loop.exec();
    return done();
}

// A window's widget shown where the window manager put it, its window
// exposed and no move of it waiting: its place on the screen is where the
// server shows it.
bool shownInPlace(QWidget *w)
{
    return loopUntil([w] {
        const QWindow *window = w->window()->windowHandle();
        return w->isVisible() && window && window->isExposed() && QWindowSystemInterface::windowSystemEventsQueued() == 0;
    });
}

// Runs task from a click through the server on a button "Alusta"; once the
// progress window after the windowsBefore others shows, clicks its button
// through the server and, in that pass of the task's events, waits for the
// button to act.
struct ClickedThroughTheServer {
    bool clicked = false; // the click on the progress window's button was made
    bool acted = false;   // and the button acted on it, while the task ran
    QString why;          // what kept a click from being made

    ClickedThroughTheServer(const std::function<void()> &task, int windowsBefore)
    {
        StartWindow starting(task);
        // Shown and given the keyboard by the window manager, which a loaded
        // one may pass over: asked again now and then.
        int looks = 0;
        if (!shownInPlace(&starting.start) || !loopUntil([&] {
                if (QApplication::activeWindow() == &starting.window && inputrules::atRest())
                    return true;
                if (++looks % 50 == 0)
                    starting.window.activateWindow();
                return false;
            })) {
            why = QStringLiteral("the window with \"Alusta\" did not show (%1, %2): ")
                      .arg(QApplication::activeWindow() == &starting.window ? "active" : "not active",
                           inputrules::atRest() ? "at rest" : "not at rest")
                + serversView(starting.window.windowHandle());
            return;
        }
        inputrules::clickAccessKeysAtOnce(); // the program's rules for the user's input
        ProgressWindowsSeen windows;
        QTimer watch;
        watch.setInterval(0);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            QProgressDialog *shown = windows.after(windowsBefore);
            if (clicked || !shown)
                return;
            clicked = true;
            QPointer<QPushButton> button = shown->findChild<QPushButton *>();
            if (!button || !shownInPlace(button)) {
                why = QStringLiteral("the progress window did not show");
                return;
            }
            QObject::connect(button, &QPushButton::clicked, [&] { acted = !starting.ran; });
            // The task waits here, in a pass of its step, for the click.
            if (clickThroughTheServer(button->mapToGlobal(button->rect().center()), &why))
                loopUntil([&] { return acted || !button || !button->isVisible(); });
        });
        watch.start();
        if (!clickThroughTheServer(starting.start.mapToGlobal(starting.start.rect().center()), &why))
            return;
        if (!QTest::qWaitFor([&] { return starting.ran; }, 3 * kCapMs))
            why = QStringLiteral("the task did not end");
        watch.stop();
    }
};

class CancelClickOnTheServer : public cancelclick::TasksCompany {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "these tests need the X server";
        cancelclick::TasksCompany::SetUp();
    }
};

} // namespace

TEST_F(CancelClickOnTheServer, AClickOnKatkestaThroughTheServerStopsEveryTask)
{
    for (const StoppedTask &t : cancelclick::tasks()) {
        SCOPED_TRACE(t.what);
        ScriptedDialogs dialogs;
        const ClickedThroughTheServer cancel([&] { t.run(dialogs); }, t.windowsBefore);
        EXPECT_TRUE(cancel.why.isEmpty()) << qPrintable(cancel.why);
        EXPECT_TRUE(cancel.clicked) << "no progress window showed";
        EXPECT_TRUE(cancel.acted) << "the click did not act while the task ran";
        EXPECT_TRUE(t.stopped());
        EXPECT_EQ(dialogs.texts(), t.said);
        EXPECT_TRUE(QTest::qWaitFor([] { return inputrules::keysWaiting() == 0 && inputrules::atRest(); }, kCapMs));
        EXPECT_TRUE(companyDb().isOpen());
    }
}
