#pragma once

// A progress window's button clicked as the user clicks it: the click made
// as the window system gives it, while the program works on the task.

#include "ui/inputrules.h"
#include "ui/progresstest.h"

#include <QApplication>
#include <QPushButton>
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

// Runs task as the user starts it, from a click on a button (made as the
// window system gives it); once a progress window shows, its button
// ("Katkesta", "Loobu") is clicked so too, while the program still works on
// the click that started the task. What the click is given to ends there.
struct CancelClicked {
    bool clicked = false;   // the button of a progress window was clicked
    bool whileBusy = false; // while the click that started the task had not settled
    int progressWindows = 0;

    explicit CancelClicked(const std::function<void()> &task)
    {
        QWidget window;
        window.setGeometry(60, 60, 200, 80);
        QPushButton start(QStringLiteral("Alusta"), &window);
        start.setGeometry(10, 10, 120, 40);
        bool ran = false;
        QObject::connect(&start, &QPushButton::clicked, [&] {
            task();
            ran = true;
        });
        window.show();
        window.activateWindow();
        QApplication::setActiveWindow(&window);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        EXPECT_TRUE(QTest::qWaitFor([] { return inputrules::atRest(); }));
        inputrules::clickAccessKeysAtOnce(); // the program's rules for the user's input
        QTimer watch;
        watch.setInterval(0);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            const QList<QProgressDialog *> shown = progressWindowsShown();
            progressWindows = std::max(progressWindows, int(shown.size()));
            if (clicked || shown.isEmpty())
                return;
            auto *button = shown.first()->findChild<QPushButton *>();
            if (!button)
                return;
            clicked = true;
            whileBusy = !inputrules::atRest();
            clickAsTheWindowSystemGives<QWindowSystemInterface::SynchronousDelivery>(button);
        });
        watch.start();
        clickAsTheWindowSystemGives(&start);
        EXPECT_TRUE(QTest::qWaitFor([&] { return ran; }, 120000));
        watch.stop();
    }
};
