/*
 * Drives the whole program through one session and checks afterwards what it left behind. The test
 * hands runPolling a callback that acts as a state machine: each tick looks at the active modal
 * window first, and only when none is up does it act on the main page by the step counter. Actions
 * that may open a window are mostly posted with a zero timer, so the tick returns first and a
 * later tick finds the new window. Ticks collect help topics, titles and dialog texts in locals,
 * which the expectations compare once the program has ended.
 */
#include "app/application.h"
#include "apptest.h"
#include "data/globals.h"
#include "shell/helpwindow.h"
#include "shell/mainpage.h"
#include "shell/mainwindow.h"
#include "shell/orgselect.h"
#include "shell/restoredlg.h"
#include "shell/templatesdlg.h"
#include "ui/messages.h"
#include "ui/panel.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QScrollBar>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

// A file's bytes; empty when it does not read.
QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void pressKey(QWidget *w, int key)
{
    // Posted rather than sent, so the caller's tick ends before the key is handled. With w as the
    // timer's context, the key is dropped if the widget is destroyed first.
    QTimer::singleShot(0, w, [w, key] {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(w, &press);
    });
}

} // namespace

// A new user's first session with the real program: a company from each
// shipped template, a list and a document list opened from the columns, help
// on the way, and the window closed again.
TEST(UserFlow, CompaniesFromTemplatesListsAndHelp)
{
    QTemporaryDir lockDir, workDir;
    const QString old = QDir::currentPath();
    const QString shipped = QStringLiteral(LODREK_TEMPLATE_DIR);
    // Copied before the current folder changes, so a failed copy ends the test with the process
    // still in its old folder.
    for (const QString &f : QDir(shipped).entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(QDir(shipped).filePath(f), QDir(workDir.path()).filePath(f)));
    QDir::setCurrent(workDir.path());

    ScriptedDialogs dialogs;
    // Counts the companies accepted so far, and so also gives the template row to choose next: 0
    // for the first, 1 for the second.
    int made = 0;
    bool chose = false;
    // Position in the main page part of the session. Cases 0 to 7 raise it by one, the restore
    // branch sets it to 9, and case 9 leaves it at 10.
    int step = 0;
    QStringList helpTopics, titles;
    bool scrollShown = false;
    bool restoreStarted = false;
    int selectionHelp = 0;
    const QString archive = QDir(workDir.path()).filePath(QStringLiteral("Varukoopia.zip"));
    QByteArray backedUp;
    QString backupText, restoreText;
    runPolling(lockDir.path(), [&](Lodrek *w) {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *help = qobject_cast<HelpWindow *>(modal)) {
            // Appended before the snapshot, so the pictures are numbered from help-1. The size of
            // this list also tells the selection branch that its last F1 was answered.
            helpTopics << help->currentTopic();
            snapshot(help, QStringLiteral("help-%1").arg(helpTopics.size()));
            help->reject();
            return;
        }
        if (auto *chooser = qobject_cast<OrgTemplateSelectDlg *>(modal)) {
            snapshot(chooser, QStringLiteral("templates-%1").arg(made));
            chooser->gridCtrl.SetCursor(made);
            chooser->Choose();
            return;
        }
        if (auto *sel = qobject_cast<OrgSelectDlg *>(modal)) {
            // F1 in the selection window, on its empty grid and again while a
            // company's name is being edited.
            if (selectionHelp < 2 && made == selectionHelp && helpTopics.size() == selectionHelp) {
                // Goes from 0 to 1 with no company made, and from 1 to 2 after the first. The
                // counter rises before the key is posted, so each of the two presses happens once.
                ++selectionHelp;
                if (made == 1)
                    sel->gridCtrl.StartEdit();
                pressKey(sel->focusWidget() ? sel->focusWidget() : sel, Qt::Key_F1);
                return;
            }
            if (made < 2) {
                // The row count tells a new company's row from an old one being edited. After the
                // F1 taken during the edit of the first name, made is 1 and the grid still has 1
                // row, not 2, so the other branch adds a row instead of typing over the first
                // company.
                if (sel->gridCtrl.IsEdit() && sel->gridCtrl.GetCount() == made + 1) {
                    sel->nameEdit.selectAll();
                    QTest::keyClicks(&sel->nameEdit, made == 0 ? QStringLiteral("Alfa OÜ") : QStringLiteral("Beeta & Co"));
                    // The answer has to be in place before the click, which runs at once inside
                    // this tick.
                    dialogs.answer(ScriptedDialogs::Yes);
                    sel->acceptBtn.click();
                    ++made;
                    snapshot(sel, QStringLiteral("select-%1").arg(made));
                } else {
                    snapshot(sel, QStringLiteral("select-0"));
                    QTimer::singleShot(0, sel, [sel] { sel->addBtn.click(); });
                }
                return;
            }
            if (!chose) {
                chose = true;
                // Row 1 is the second company, the one whose name the expected titles carry. The
                // chose flag keeps later ticks from selecting again while this window is still up.
                sel->gridCtrl.SetCursor(1);
                QTimer::singleShot(0, sel, [sel] { sel->Select(); });
            }
            return;
        }
        if (auto *restore = qobject_cast<BackUpRestore *>(modal)) {
            // The restore runs in steps under the window; a tick that comes
            // meanwhile finds it still on top and must not start it again.
            if (restoreStarted)
                return;
            restoreStarted = true;
            snapshot(restore, QStringLiteral("restore"));
            titles << w->windowTitle();
            dialogs.file(archive);
            // The step moves to 9 only after the click has returned and its last text is read, so
            // the main page branch stays idle until the restore is over.
            QTimer::singleShot(0, restore, [restore, &step, &dialogs, &restoreText] {
                restore->allBtn.click();
                restoreText = dialogs.lastText();
                step = 9;
            });
            return;
        }
        if (modal)
            return;
        MainPage *page = w->mainPage();
        if (!page)
            return;
        xParentCtrl *panel = currentPanel();
        // Accumulates over the ticks: a scroll bar seen once keeps this true to the end.
        scrollShown = scrollShown || w->host()->horizontalScrollBar()->isVisible();
        switch (step) {
        case 0:
            snapshot(w, QStringLiteral("main-page"));
            page->listsButton.click();
            snapshot(w, QStringLiteral("main-lists"));
            ++step;
            QTimer::singleShot(0, page, [page] { page->lists.accountBtn.click(); });
            return;
        case 1:
            // The list has not replaced the main page yet, so the step stays and the next tick
            // looks again. Case 4 waits the same way, and cases 3 and 6 wait for the main page to
            // come back after Escape.
            if (panel == page)
                return;
            titles << w->windowTitle();
            snapshot(w, QStringLiteral("accounts"));
            ++step;
            pressKey(panel->focusWidget() ? panel->focusWidget() : panel, Qt::Key_F1);
            return;
        case 2:
            // While the help window is up, ticks end in the help branch above, which closes it, so
            // Escape is meant for the list behind.
            ++step;
            pressKey(panel->focusWidget() ? panel->focusWidget() : panel, Qt::Key_Escape);
            return;
        case 3:
            if (panel != page)
                return;
            page->docsButton.click();
            snapshot(w, QStringLiteral("main-docs"));
            ++step;
            QTimer::singleShot(0, page, [page] { page->docs.invoiceReceivableBtn.click(); });
            return;
        case 4:
            if (panel == page)
                return;
            titles << w->windowTitle();
            snapshot(w, QStringLiteral("invoices"));
            ++step;
            pressKey(panel->focusWidget() ? panel->focusWidget() : panel, Qt::Key_F1);
            return;
        case 5:
            ++step;
            pressKey(panel->focusWidget() ? panel->focusWidget() : panel, Qt::Key_Escape);
            return;
        case 6:
            if (panel != page)
                return;
            ++step;
            pressKey(page->focusWidget() ? page->focusWidget() : page, Qt::Key_F1);
            return;
        case 7:
            // Back up from the actions column, change the open company, and
            // restore it from the actions column.
            ++step;
            page->actionsButton.click();
            snapshot(w, QStringLiteral("main-actions"));
            dialogs.file(archive);
            // Runs to its end inside this tick: the database file and the dialog text are read
            // directly after it.
            page->actions.bckUpBtn.click();
            backedUp = readBytes(QStringLiteral("Lodrek0002.db"));
            backupText = dialogs.lastText();
            {
                // This row is added after the backup and so is missing from the archive. Finding
                // it gone later shows that the restore replaced the data. The query lives in its
                // own block, so it is destroyed before the restore is posted.
                QSqlQuery q(companyDb());
                q.exec(QStringLiteral("insert into PROJECT (PROJECTID, NAME) values ('P', 'hiljem')"));
            }
            // The step is now 8, which has no case, so main page ticks do nothing until the
            // restore branch sets 9.
            QTimer::singleShot(0, page, [page] { page->actions.bckUpRestoreBtn.click(); });
            return;
        case 9:
            ++step;
            titles << w->windowTitle();
            page->closeButton.click();
            return;
        default:
            return;
        }
    });
    // The working folder is left before QTemporaryDir removes it at the end of the test. The
    // database check below therefore uses a full path.
    QDir::setCurrent(old);
    // The next test starts as a fresh program would.
    closeCompanyDb();
    companyDbPath().clear();
    companyName().clear();
    companyTitle() = programTitle();
    Params().clear();
    ParamsLocal().clear();

    EXPECT_TRUE(backupText.startsWith(QStringLiteral("Varukoopia tehtud"))) << backupText.toStdString();
    EXPECT_EQ(restoreText, QStringLiteral("Andmebaasid varukoopiast taastatud"));
    EXPECT_FALSE(backedUp.isEmpty());
    // What the restore put back is what was backed up (the settings stored at
    // exit come after it).
    {
        QFile db(QDir(workDir.path()).filePath(QStringLiteral("Lodrek0002.db")));
        // SQLite creates a missing database file when it opens one, so the file's presence is
        // checked separately first.
        ASSERT_TRUE(db.open(QIODevice::ReadOnly));
        QSqlDatabase check = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("userflow"));
        check.setDatabaseName(db.fileName());
        ASSERT_TRUE(check.open());
        QSqlQuery q(check);
        ASSERT_TRUE(q.exec(QStringLiteral("select count(*) from PROJECT where PROJECTID = 'P'")) && q.next());
        EXPECT_EQ(q.value(0).toInt(), 0);
    }
    // Must follow the block above: Qt wants no query or connection object still using a connection
    // when it is removed.
    QSqlDatabase::removeDatabase(QStringLiteral("userflow"));
    // In order: two from company selection, then the accounts list, the invoice list and the main
    // page.
    EXPECT_EQ(helpTopics,
              (QStringList{QStringLiteral("topic://Lodrek/app/Valiettevote$et-ee"),
                           QStringLiteral("topic://Lodrek/app/Valiettevote$et-ee"),
                           QStringLiteral("topic://Lodrek/app/Kontoplaan$et-ee"),
                           QStringLiteral("topic://Lodrek/app/Dokumentidenimekiri$et-ee"),
                           QStringLiteral("topic://Lodrek/app/Sisukord$et-ee")}));
    EXPECT_EQ(titles,
              (QStringList{QStringLiteral("Lodrek - Beeta & Co - Kontoplaan"), QStringLiteral("Lodrek - Beeta & Co - Müügiarve"),
                           QStringLiteral("Lodrek - Beeta & Co - Taasta varukoopiast"), QStringLiteral("Lodrek - Beeta & Co")}));
    // The window holds the main page and the panels whole.
    EXPECT_FALSE(scrollShown);
    EXPECT_EQ(made, 2);
    EXPECT_EQ(step, 10);
    EXPECT_EQ(helpTopics.size(), 5);
}
