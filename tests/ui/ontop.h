#pragma once

// The user acting in a panel once it has come up: a panel other than the one
// on top now runs on top and its window takes input, as it does once the
// panel has read what it shows. Keys typed while it reads wait and are
// played to it after; the user here types on what they see.

#include "ui/inputrules.h"
#include "ui/inputrules_fortests.h"
#include "ui/panel.h"

#include <QApplication>
#include <QTimer>
#include <gtest/gtest.h>
#include <string>

inline std::string runningTest()
{
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    return info ? std::string(info->test_suite_name()) + '.' + info->name() : std::string();
}

// Calls act with what ready gives once it gives a window, asked at every
// pass of the event loop. A wait the test left unmet ends with the test.
template <typename Ready, typename Act>
void whenReady(Ready ready, Act act)
{
    const std::string test = runningTest();
    auto *wait = new QTimer(qApp);
    QObject::connect(wait, &QTimer::timeout, wait, [wait, test, ready, act] {
        if (runningTest() != test) {
            wait->deleteLater();
            return;
        }
        auto *window = ready();
        if (!window)
            return;
        wait->stop();
        wait->deleteLater();
        act(window);
    });
    wait->start(0);
}

// Calls action with the panel once the next one runs on top and takes input.
template <typename F>
void whenPanelOnTop(F action)
{
    const xParentCtrl *before = currentPanel();
    whenReady(
        [before]() -> xParentCtrl * {
            xParentCtrl *p = currentPanel();
            return p && p != before && p->IsRunning() && !inputrules::inputHeld(p->window()) ? p : nullptr;
        },
        action);
}

// Calls action with the next panel once it takes input, then closes that
// panel unless the action closed it.
template <typename F>
void whenPanelRuns(F action)
{
    whenPanelOnTop([action](xParentCtrl *p) {
        action(p);
        if (p->IsRunning())
            p->ClosePanel();
    });
}

// Calls action with the modal window on top once it is a W and takes input:
// a window that reads what it shows as it opens takes the user's keys after.
template <typename W, typename F>
void whenModalOnTop(F action)
{
    whenReady(
        []() -> W * {
            auto *w = qobject_cast<W *>(QApplication::activeModalWidget());
            return w && !inputrules::inputHeld(w) ? w : nullptr;
        },
        action);
}
