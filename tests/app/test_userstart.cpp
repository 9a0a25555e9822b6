/*
 * Runs the program once in an empty temporary folder and checks the window state and the file
 * written at exit. runThroughSelection takes two callbacks, one for the selection dialog and one
 * for the main window. They only act and record into locals, and the expectations follow after the
 * run has returned.
 */
#include "app/application.h"
#include "apptest.h"
#include "data/frame.h"
#include "data/globals.h"
#include "shell/mainpage.h"
#include "shell/mainwindow.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

// A new user starts the program in an empty folder: the window "Lodrek"
// comes up with company selection over it; Esc leaves the main page with
// its page buttons off; closing writes "Lodrek.cfg".
TEST(UserStart, FirstStartThenCloseWritesTheSettingsFile)
{
    QTemporaryDir lockDir, workDir;
    const QString old = QDir::currentPath();
    QDir::setCurrent(workDir.path());

    QString title;
    bool pageButtonsOff = false, seen = false;
    const bool selectionShown = runThroughSelection(
        lockDir.path(),
        [](QDialog *dlg) {
            snapshot(mainWindow(), QStringLiteral("main-window-under-selection"));
            snapshot(dlg, QStringLiteral("company-selection"));
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            // Sent to the focused child where there is one, as a real key press would be; the
            // dialog itself is the fallback.
            QApplication::sendEvent(dlg->focusWidget() ? dlg->focusWidget() : dlg, &esc);
        },
        [&](Lodrek *w) {
            MainPage *page = w->mainPage();
            seen = true;
            title = w->windowTitle();
            pageButtonsOff = !page->docsButton.isEnabled() && !page->listsButton.isEnabled() && !page->reportsButton.isEnabled()
                && !page->actionsButton.isEnabled();
            snapshot(w, QStringLiteral("main-page"));
        });

    EXPECT_TRUE(seen);
    EXPECT_EQ(title, "Lodrek");
    EXPECT_TRUE(pageButtonsOff);
    // A relative name, so it must be opened before the old folder is set again.
    QFile cfg(QStringLiteral("Lodrek.cfg"));
    ASSERT_TRUE(cfg.open(QIODevice::ReadOnly));
    const QByteArray bytes = cfg.readAll();
    // Stops the test on a short file, since the checks below count back from its end.
    ASSERT_GE(bytes.size(), 68);
    EXPECT_TRUE(bytes.startsWith("data"));
    EXPECT_EQ(bytes.mid(bytes.size() - 8, 4), QByteArray("end\0", 4));
    // The last four bytes hold the length of everything before them, little-endian: a file of 68
    // bytes ends with 64.
    EXPECT_EQ(qFromLittleEndian<quint32>(bytes.constData() + bytes.size() - 4), quint32(bytes.size() - 4));
    cfg.close();
    QDir::setCurrent(old);
    EXPECT_TRUE(selectionShown);
}
