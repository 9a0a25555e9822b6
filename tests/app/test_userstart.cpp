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
#include <QTimer>
#include <QtEndian>
#include <functional>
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
    bool selectionShown = false, pageButtonsOff = false, seen = false;
    int ticks = 0;
    QTimer poll;
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        Lodrek *w = mainWindow();
        if (!w)
            return;
        if (auto *dlg = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            selectionShown = true;
            snapshot(w, QStringLiteral("main-window-under-selection"));
            snapshot(dlg, QStringLiteral("company-selection"));
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(dlg->focusWidget() ? dlg->focusWidget() : dlg, &esc);
            if (dlg->isVisible())
                dlg->reject();
            return;
        }
        // The page is looked at once company selection has come and gone
        // (or after ten seconds without it); closing is repeated on every
        // tick so that a close that came too early cannot leave the test
        // waiting for ever.
        if (!w->mainPage() || (!selectionShown && ++ticks < 200))
            return;
        MainPage *page = w->mainPage();
        if (!seen) {
            seen = true;
            title = w->windowTitle();
            pageButtonsOff = !page->docsButton.isEnabled() && !page->listsButton.isEnabled() && !page->reportsButton.isEnabled()
                && !page->actionsButton.isEnabled();
            snapshot(w, QStringLiteral("main-page"));
        }
        page->closeButton.click();
    });
    poll.start();
    EXPECT_EQ(runLodrek(lockDir.path()), 0);
    poll.stop();

    EXPECT_TRUE(seen);
    EXPECT_EQ(title, "Lodrek");
    EXPECT_TRUE(pageButtonsOff);
    QFile cfg(QStringLiteral("Lodrek.cfg"));
    ASSERT_TRUE(cfg.open(QIODevice::ReadOnly));
    const QByteArray bytes = cfg.readAll();
    ASSERT_GE(bytes.size(), 68);
    EXPECT_TRUE(bytes.startsWith("data"));
    EXPECT_EQ(bytes.mid(bytes.size() - 8, 4), QByteArray("end\0", 4));
    EXPECT_EQ(qFromLittleEndian<quint32>(bytes.constData() + bytes.size() - 4), quint32(bytes.size() - 4));
    cfg.close();
    QDir::setCurrent(old);
    EXPECT_TRUE(selectionShown);
}
