#pragma once

// Helpers of the tests that run the whole program as a user meets it.

#include "shell/mainwindow.h"

#include <QApplication>
#include <QDir>
#include <QString>
#include <QWidget>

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
