#pragma once

// The user acting again before the program has handled what was done:
// clicks and keys queued behind the run a first one starts, delivered then
// as the window system delivers them.

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QWidget>
#include <functional>
#include <vector>

// Queues a user's action: it happens once the program takes its queue again.
inline void queueUserAction(std::function<void()> action)
{
    QMetaObject::invokeMethod(qApp, std::move(action), Qt::QueuedConnection);
}

// Queues count clicks on button, each made while the ones before it may
// still be handled. A button no longer shown takes no click.
inline void queueClicks(QAbstractButton &button, int count)
{
    for (int i = 0; i < count; ++i)
        queueUserAction([b = QPointer<QAbstractButton>(&button)] {
            if (b && b->isVisible())
                QTest::mouseClick(b, Qt::LeftButton);
        });
}

// Queues count presses of key on the widget that has the focus when each is
// delivered.
inline void queueKeys(Qt::Key key, Qt::KeyboardModifiers mods, int count)
{
    for (int i = 0; i < count; ++i)
        queueUserAction([key, mods] {
            if (QWidget *f = QApplication::focusWidget())
                QTest::keyClick(f, key, mods);
        });
}

// Runs what was queued, and what it started, to its end.
inline void handleQueued()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// What the user does to a progress window: a key typed before it showed,
// or a key or a click once it shows; whether that cancels the run.
struct ProgressAction {
    const char *what;
    bool typedAhead;
    std::function<void(QProgressDialog &)> act;
    bool cancels;
};

inline std::vector<ProgressAction> progressActions()
{
    // Keys go where the window has its focus (its button).
    const auto key = [](Qt::Key k) {
        return [k](QProgressDialog &p) { QTest::keyClick(p.focusWidget() ? p.focusWidget() : &p, k); };
    };
    return {
        {"Enter typed ahead", true, key(Qt::Key_Return), false},
        {"Space typed ahead", true, key(Qt::Key_Space), false},
        {"Esc typed ahead", true, key(Qt::Key_Escape), false},
        {"Enter", false, key(Qt::Key_Return), false},
        {"keypad Enter", false, key(Qt::Key_Enter), false},
        {"Space", false, key(Qt::Key_Space), false},
        {"Esc", false, key(Qt::Key_Escape), true},
        {"a click on Loobu", false, [](QProgressDialog &p) { QTest::mouseClick(p.findChild<QPushButton *>(), Qt::LeftButton); },
         true},
    };
}
