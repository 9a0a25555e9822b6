#pragma once

// Helpers of the tests that run the whole program as a user meets it.

#include "app/application.h"
#include "shell/mainpage.h"
#include "shell/mainwindow.h"
#include "ui/inputrules.h"
#include "ui/inputrules_fortests.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

// The program's main window once it is shown; null before.
inline Lodrek *mainWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *l = qobject_cast<Lodrek *>(w); l && l->isVisible())
            return l;
    return nullptr;
}

// Pictures of the screens for a person to look at, when asked for
// (LODREK_SCREENSHOT_DIR names the folder).
inline void snapshot(QWidget *w, const QString &name)
{
    const QString dir = qEnvironmentVariable("LODREK_SCREENSHOT_DIR");
    if (!dir.isEmpty() && w)
        w->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

// Runs the program (its lock in lockFolder) to its end, giving tick the
// main window every 50 ms once it is shown and the window on top takes the
// user's input (no run holds it: the user acts on what the program shows).
inline void runPolling(const QString &lockFolder, const std::function<void(Lodrek *)> &tick)
{
    QTimer poll;
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        Lodrek *w = mainWindow();
        if (!w)
            return;
        QWidget *top = QApplication::activeModalWidget();
        if (!inputrules::inputHeld(top ? top : w))
            tick(w);
    });
    poll.start();
    EXPECT_EQ(runLodrek(lockFolder), 0);
    poll.stop();
}

// Runs the program as a user who cancels the company selection it opens
// over the main window and then closes it from the main page: atSelection
// sees the selection as it first comes, atPage the main window once the
// selection has come and gone (or after ten seconds without it). Whether
// the selection came.
inline bool runThroughSelection(const QString &lockFolder, const std::function<void(QDialog *)> &atSelection,
                                const std::function<void(Lodrek *)> &atPage = {})
{
    bool selectionSeen = false, pageSeen = false;
    int ticks = 0;
    runPolling(lockFolder, [&](Lodrek *w) {
        if (auto *dlg = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            if (!selectionSeen && atSelection)
                atSelection(dlg);
            selectionSeen = true;
            if (dlg->isVisible())
                dlg->reject();
            return;
        }
        // Closing is repeated on every tick so that a close that came too
        // early cannot leave the test waiting for ever.
        if (!w->mainPage() || (!selectionSeen && ++ticks < 200))
            return;
        if (!pageSeen && atPage)
            atPage(w);
        pageSeen = true;
        w->mainPage()->closeButton.click();
    });
    return selectionSeen;
}
