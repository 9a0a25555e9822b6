#pragma once

// A progress window's button clicked as the user clicks it: the click made
// as the window system gives it, while the program works on the task.

#include "companies/stagedbooks.h"
#include "data/savefile.h"
#include "ui/inputrules.h"
#include "ui/inputrules_fortests.h"
#include "ui/messages.h"
#include "ui/progresstest.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <functional>
#include <qpa/qwindowsysteminterface.h>

// A click on the middle of w made as the window system gives it, to its
// window: the press and the release in the window system's queue, taken at
// the program's next pass (Delivery: AsynchronousDelivery), or handled now,
// as the window system's queue is at a pass of the program
// (SynchronousDelivery).
template <typename Delivery = QWindowSystemInterface::AsynchronousDelivery>
inline void clickAsTheWindowSystemGives(QWidget *w)
{
    QWindow *to = w->window()->windowHandle();
    const QPoint local = w->mapTo(w->window(), w->rect().center());
    const QPoint global = w->mapToGlobal(w->rect().center());
    QWindowSystemInterface::handleMouseEvent<Delivery>(to, local, global, Qt::LeftButton, Qt::LeftButton,
                                                       QEvent::MouseButtonPress);
    QWindowSystemInterface::handleMouseEvent<Delivery>(to, local, global, Qt::NoButton, Qt::LeftButton,
                                                       QEvent::MouseButtonRelease);
}

// A window with a button "Alusta" that runs task when it is clicked, shown
// and made active.
struct StartWindow {
    QWidget window;
    QPushButton start{QStringLiteral("Alusta"), &window};
    bool ran = false; // the task has run to its end

    explicit StartWindow(const std::function<void()> &task)
    {
        window.setGeometry(60, 60, 200, 80);
        start.setGeometry(10, 10, 120, 40);
        QObject::connect(&start, &QPushButton::clicked, [this, task] {
            task();
            ran = true;
        });
        window.show();
        window.activateWindow();
        QApplication::setActiveWindow(&window);
    }
};

// The progress windows a task shows, in the order they show.
struct ProgressWindowsSeen {
    QList<QPointer<QProgressDialog>> seen;

    // Looks at the windows that show now: the one after the windowsBefore
    // first when it shows, else null.
    QProgressDialog *after(int windowsBefore)
    {
        const QList<QProgressDialog *> shown = progressWindowsShown();
        for (QProgressDialog *p : shown)
            if (!seen.contains(p))
                seen << p;
        return seen.size() > windowsBefore && shown.contains(seen.back()) ? seen.back().data() : nullptr;
    }
};

// Runs task as the user starts it, from a click on a button (made as the
// window system gives it), a key typed on at once; once a progress window
// shows, after the windowsBefore others the task showed, the key waiting for
// the task's end, its button ("Katkesta", "Loobu") is clicked so too, while
// the program still works on the click that started the task. What the
// click is given to ends there. The key is taken once the task is over.
//
// The click acts as it comes by the program's rule, not in its turn behind
// the key: not because the program happened to be at rest when it came.
struct CancelClicked {
    bool clicked = false;   // the button of a progress window was clicked
    bool whileBusy = false; // while the click that started the task had not settled
    bool asItCame = false;  // and the button acted on it then, not in its turn later
    bool keyTaken = false;  // the key typed on was taken after the task
    int progressWindows = 0;

    explicit CancelClicked(const std::function<void()> &task, int windowsBefore = 0)
    {
        StartWindow starting(task);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&starting.window));
        EXPECT_TRUE(QTest::qWaitFor([] { return inputrules::atRest(); }));
        inputrules::clickAccessKeysAtOnce(); // the program's rules for the user's input
        ProgressWindowsSeen windows;
        QTimer watch;
        watch.setInterval(0);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            progressWindows = std::max(progressWindows, int(progressWindowsShown().size()));
            QProgressDialog *shown = windows.after(windowsBefore);
            if (clicked || !shown || inputrules::inputsWaiting() == 0)
                return;
            auto *button = shown->findChild<QPushButton *>();
            if (!button)
                return;
            clicked = true;
            whileBusy = !inputrules::atRest();
            const QMetaObject::Connection acts = QObject::connect(button, &QPushButton::clicked, [this] { asItCame = true; });
            clickAsTheWindowSystemGives<QWindowSystemInterface::SynchronousDelivery>(button);
            QObject::disconnect(acts);
        });
        watch.start();
        clickAsTheWindowSystemGives(&starting.start);
        for (const auto type : {QEvent::KeyPress, QEvent::KeyRelease})
            QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(
                starting.window.windowHandle(), type, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return starting.ran; }, 120000));
        watch.stop();
        // The progress window gone, the keyboard is given back to the
        // window with "Alusta", as a window manager gives it.
        starting.window.activateWindow();
        keyTaken = QTest::qWaitFor([] { return inputrules::inputsWaiting() == 0 && inputrules::atRest(); });
    }
};

// A task that shows a progress window, as a row of a table: what the user
// starts, whether nothing of what it makes is there, and what it says
// stopped (the titles of the file dialogs it asked first among it).
struct StoppedTask {
    const char *what;
    std::function<void(ScriptedDialogs &)> run;
    std::function<bool()> stopped;
    QStringList said;
    int windowsBefore = 0; // the progress windows let pass before the one clicked
    // Whether the company open before is open after: a stopped opening of
    // other books opens nothing, the company before closed as it began.
    bool companyOpenAfter = true;
};

// What a task left in the current folder: the hidden files its writer
// keeps beside a target until done, and its staging folders.
inline QStringList whatTheTaskLeft()
{
    QStringList left;
    for (const QFileInfo &f :
         QDir::current().entryInfoList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        if (isTemporaryFileName(f.fileName()) || f.fileName().startsWith(stagingPrefix()))
            left << f.fileName();
    return left;
}

// The task started by a click, its progress window's button clicked as it
// shows: the click came while the task ran (the click that started it not
// yet settled) and acted as it came, the task stopped, it said what a
// cancel says once what it made was gone, and no input is left waiting.
inline void expectAClickStops(const StoppedTask &t)
{
    ScriptedDialogs dialogs;
    QStringList leftAsSaid;
    dialogs.watch([&leftAsSaid](const ShownDialog &) { leftAsSaid += whatTheTaskLeft(); });
    const CancelClicked cancel([&] { t.run(dialogs); }, t.windowsBefore);
    EXPECT_EQ(leftAsSaid, QStringList()) << "what the task made was there as it said it stopped";
    EXPECT_TRUE(cancel.clicked) << "no progress window showed while the key typed on waited";
    EXPECT_TRUE(cancel.asItCame) << "the click waited in the program's queue of input";
    // Past a window of the task's own that the user answered, the click
    // that started it may have settled; the task runs on all the same.
    if (t.windowsBefore == 0) {
        EXPECT_TRUE(cancel.whileBusy);
    }
    EXPECT_TRUE(t.stopped());
    EXPECT_EQ(dialogs.texts(), t.said);
    EXPECT_TRUE(cancel.keyTaken);
}
