// A click on "Katkesta" of a task's progress window, made with the X
// server's pointer where the window manager showed the button, stops the
// task as it comes: the task started by a click on a button through the
// server too, the progress window mapped and placed by the window manager.
// Every task of the company files and the report window's outputs, and the
// exports: KMD INF and the SEPA payment file.
//
// A key typed on as the task starts waits for the task's end; the click
// acts all the same, as it comes, and does not wait its turn behind the
// key. So the click acts as it comes by the program's rule, not because the
// program happened to be at rest when it came.
//
// The task is kept at the step during which its progress window showed
// until the click has acted (or a cap has passed): a loop of the program's
// events inside that step, as a step lets events through, waits for it. So
// a fast machine does not end the task before the click comes, and a slow
// one is not hurried.

#include "exports/dialogs/cancelclickexports.h"
#include "shell/cancelclicktasks.h"
#include "ui/inputrules.h"
#include "ui/inputrules_fortests.h"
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

// What the user's hand does (a click of the left button at a point of the
// screen: the pointer moved there, pressed, released; keys), through the
// server, taken by it at once.
bool throughTheServer(const TypedKeys &hand, QString *why)
{
    Typist typist;
    if (!typist.prepare(qEnvironmentVariable("DISPLAY"), hand, why))
        return false;
    typist.sendTogether(0, typist.strokes());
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

// Runs task from a click through the server on a button "Alusta", a key
// typed on at once; once the progress window after the windowsBefore others
// shows, the key waiting, clicks its button through the server and, in that
// pass of the task's events, waits for the button to act (or for the click
// to wait in the queue behind the key).
struct ClickedThroughTheServer {
    bool clicked = false; // the click on the progress window's button was made
    bool acted = false;   // and the button acted on it, while the task ran
    QString why;          // what kept a click from being made

    ClickedThroughTheServer(const std::function<void()> &task, int windowsBefore)
    {
        StartWindow starting(task);
        // Given the keyboard by the window manager, which a loaded one may
        // pass over: asked again now and then; the program at rest, every
        // key typed taken.
        int looks = 0;
        const auto activeAtRest = [&] {
            if (QApplication::activeWindow() == &starting.window && inputrules::atRest() && inputrules::inputsWaiting() == 0)
                return true;
            if (++looks % 50 == 0)
                starting.window.activateWindow();
            return false;
        };
        if (!shownInPlace(&starting.start) || !loopUntil(activeAtRest)) {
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
            if (!loopUntil([] { return inputrules::inputsWaiting() > 0; })) {
                why = QStringLiteral("the key typed as the task started did not wait");
                return;
            }
            const int waiting = inputrules::inputsWaiting();
            QObject::connect(button, &QPushButton::clicked, [&] { acted = !starting.ran; });
            // The task waits here, in a pass of its step, for the click.
            if (!throughTheServer(TypedKeys().click(button->mapToGlobal(button->rect().center())), &why))
                return;
            loopUntil([&] { return acted || !button || !button->isVisible() || inputrules::inputsWaiting() > waiting; });
            if (!acted && inputrules::inputsWaiting() > waiting)
                why = QStringLiteral("the click waited in the program's queue, behind the key typed before it");
        });
        watch.start();
        if (!throughTheServer(
                TypedKeys().click(starting.start.mapToGlobal(starting.start.rect().center())).key(QStringLiteral("x")), &why))
            return;
        if (!QTest::qWaitFor([&] { return starting.ran; }, 3 * kCapMs))
            why = QStringLiteral("the task did not end");
        watch.stop();
        // The key typed on is the window's with "Alusta" once the task is
        // over, while it shows.
        if (!loopUntil(activeAtRest) && why.isEmpty())
            why = QStringLiteral("the key typed as the task started was not taken after it (%1 waiting)")
                      .arg(inputrules::inputsWaiting());
    }
};

// The books of Company, on the X server.
template <typename Company>
class OnTheServer : public Company {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "these tests need the X server";
        Company::SetUp();
    }
};

// The task t started and its progress window's button clicked through the
// server: the click acted while the task ran, the task stopped, it said what
// a cancel says, and the key typed on is taken once it is over.
void expectAClickThroughTheServerStops(const StoppedTask &t)
{
    SCOPED_TRACE(t.what);
    ScriptedDialogs dialogs;
    const ClickedThroughTheServer cancel([&] { t.run(dialogs); }, t.windowsBefore);
    EXPECT_TRUE(cancel.why.isEmpty()) << qPrintable(cancel.why);
    EXPECT_TRUE(cancel.clicked) << "no progress window showed";
    EXPECT_TRUE(cancel.acted) << "the click did not act while the task ran";
    EXPECT_TRUE(t.stopped());
    EXPECT_EQ(dialogs.texts(), t.said);
    EXPECT_TRUE(QTest::qWaitFor([] { return inputrules::inputsWaiting() == 0 && inputrules::atRest(); }, kCapMs));
    EXPECT_TRUE(companyDb().isOpen());
}

class CancelClickOnTheServer : public OnTheServer<cancelclick::TasksCompany> {};

class CancelExportClickOnTheServer : public OnTheServer<cancelclick::ExportsCompany>,
                                     public ::testing::WithParamInterface<int> {};

} // namespace

TEST_F(CancelClickOnTheServer, AClickOnKatkestaThroughTheServerStopsEveryTask)
{
    for (const StoppedTask &t : cancelclick::tasks())
        expectAClickThroughTheServerStops(t);
}

TEST_P(CancelExportClickOnTheServer, AClickOnKatkestaThroughTheServerStopsTheExport)
{
    expectAClickThroughTheServerStops(tasks()[GetParam()]);
}

INSTANTIATE_TEST_SUITE_P(EveryExport, CancelExportClickOnTheServer, ::testing::Range(0, cancelclick::kExportTasks));
