#pragma once

// Watching the progress windows of a run.

#include "ui/progresswindow.h"
#include "ui/progresswindow_fortests.h"

#include <QApplication>
#include <QList>
#include <QPoint>
#include <QProgressDialog>
#include <QRect>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <cstdlib>
#include <gtest/gtest.h>

// While it lives, every progress window shows at its run's first step
// (a run in a test seldom takes long enough to show one).
struct ProgressShownAtOnce {
    ProgressShownAtOnce() { progresswindow::setShownAtOnce(true); }
    ~ProgressShownAtOnce() { progresswindow::setShownAtOnce(false); }
    ProgressShownAtOnce(const ProgressShownAtOnce &) = delete;
    ProgressShownAtOnce &operator=(const ProgressShownAtOnce &) = delete;
};

// While it lives, another window, away in a corner, is the active one: the
// window a run works for is not.
struct AnotherWindowActive {
    QWidget window;
    AnotherWindowActive()
    {
        window.setGeometry(900, 640, 240, 120);
        window.show();
        QApplication::setActiveWindow(&window);
    }
};

// The progress windows that show now, whatever class makes them.
inline QList<QProgressDialog *> progressWindowsShown()
{
    QList<QProgressDialog *> shown;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *p = qobject_cast<QProgressDialog *>(w); p && p->isVisible())
            shown << p;
    return shown;
}

// Records, at every pass of the event loop while it lives, the title and the
// centre of each progress window that shows.
struct ProgressWatch {
    QStringList titles;
    QList<QPoint> centres;
    QTimer timer;
    ProgressWatch()
    {
        timer.setInterval(0);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            for (QProgressDialog *p : progressWindowsShown()) {
                titles << p->windowTitle();
                centres << p->frameGeometry().center();
            }
        });
        timer.start();
    }
};

// The centre of a widget on the screen.
inline QPoint screenCentre(const QWidget &w) { return QRect(w.mapToGlobal(QPoint(0, 0)), w.size()).center(); }

// A window's centre seen on centre, within a pixel (halves round either way).
inline void expectCentredOn(QPoint seen, QPoint centre)
{
    EXPECT_LE(std::abs(seen.x() - centre.x()), 1) << seen.x() << " against " << centre.x();
    EXPECT_LE(std::abs(seen.y() - centre.y()), 1) << seen.y() << " against " << centre.y();
}

// Every window seen was titled "Lodrek" and centred on centre; at least one
// was seen.
inline void expectTitledAndCentred(const ProgressWatch &watch, QPoint centre)
{
    ASSERT_FALSE(watch.titles.isEmpty()) << "no progress window showed";
    for (const QString &title : watch.titles)
        EXPECT_EQ(title, QStringLiteral("Lodrek"));
    for (const QPoint &seen : watch.centres)
        expectCentredOn(seen, centre);
}
