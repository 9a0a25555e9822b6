#pragma once

#include "shell/helpwindow.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

// Runs the help window as the program does (runHelpWindow, its state from
// its settings slot and back) and hands it, once it runs, to the check;
// then closes it.
inline void runHelpWindowWith(const std::function<void(QWidget &)> &check)
{
    QTimer::singleShot(0, [&check] {
        QWidget *help = QApplication::activeModalWidget();
        ASSERT_NE(qobject_cast<HelpWindow *>(help), nullptr);
        check(*help);
        help->close();
    });
    runHelpWindow(QString());
}
