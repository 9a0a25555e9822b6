/*
 * Drives the help window through its tree, links, history and saved state, and checks which topic
 * it shows after each. Some tests build the window directly; those about opening it run it
 * modally, with a check queued beforehand that inspects the window and closes it. The saved state
 * lives in a slot of the global Params(), which the fixture clears before and after each test so
 * that no zoom or size passes from one to the next.
 */
#include "shell/helpwindow.h"

#include "data/globals.h"
#include "help/helptopics.h"
#include "ui/help.h"

#include <QApplication>
#include <QSplitter>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Rows carry their topic's id in Qt::UserRole + 1, and the id is compared, not the visible text. A
// topic without a row gives nullptr.
QTreeWidgetItem *itemFor(QTreeWidget *tree, const QString &topicName)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->data(0, Qt::UserRole + 1).toString() == helpTopicId(topicName))
            return *it;
    return nullptr;
}

// Runs check on the help window once it is up, then closes it.
void whenHelpWindowOpens(std::function<void(HelpWindow *)> check)
{
    // The timer fires once an event loop runs, which here is the modal window's own. So this must
    // be called before the call that opens the window and blocks. check is captured by value, as
    // this function has returned by then.
    QTimer::singleShot(0, [check] {
        auto *w = qobject_cast<HelpWindow *>(QApplication::activeModalWidget());
        ASSERT_NE(w, nullptr) << "the help window runs modally";
        check(w);
        // Ends the modal loop, so the blocked call returns. A fatal assertion inside check leaves
        // only check, and the window is still closed.
        w->reject();
    });
}

class HelpWindowTest : public ::testing::Test {
protected:
    void SetUp() override { Params().setSlot(kHelpWindowParamsSlot, QString()); }
    void TearDown() override
    {
        Params().setSlot(kHelpWindowParamsSlot, QString());
        // Takes away the handler a test may have set with installHelpWindow().
        setHelpHandler({});
    }
};

TEST_F(HelpWindowTest, TreeHoldsAllEntriesUnderTheirRoots)
{
    HelpWindow w;
    QTreeWidget *tree = w.tree();
    EXPECT_EQ(tree->topLevelItemCount(), 9);
    int count = 0;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        ++count;
        EXPECT_FALSE((*it)->icon(0).isNull()) << "every entry shows the btn image";
    }
    // The iterator goes into children too, so the 47 include the 9 roots. A topic added to the
    // tree changes this number and the other 47s below.
    EXPECT_EQ(count, 47);
    QTreeWidgetItem *kontoplaan = itemFor(tree, QStringLiteral("Kontoplaan"));
    ASSERT_NE(kontoplaan, nullptr);
    ASSERT_NE(kontoplaan->parent(), nullptr);
    EXPECT_EQ(kontoplaan->parent()->text(0), QStringLiteral("Nimekirjad"));
    EXPECT_EQ(tree->topLevelItem(8)->text(0), QStringLiteral("Tarkvara kasutustingimused"));
}

TEST_F(HelpWindowTest, EveryTreeEntryShowsItsTopic)
{
    HelpWindow w;
    for (QTreeWidgetItemIterator it(w.tree()); *it; ++it) {
        const QString id = (*it)->data(0, Qt::UserRole + 1).toString();
        // Moving the current row is what opens the topic here; goTo() is not called.
        w.tree()->setCurrentItem(*it);
        SCOPED_TRACE(id.toStdString());
        EXPECT_EQ(w.currentTopic(), id);
        EXPECT_EQ(w.windowTitle(), findHelpTopic(id)->title);
        // A floor on the length, so that a blank or nearly blank page fails.
        EXPECT_GT(w.view()->toPlainText().size(), 200);
    }
}

TEST_F(HelpWindowTest, LinksOpenTopicsAndHistoryGoesBackAndForth)
{
    HelpWindow w;
    w.goTo(helpTopicId(QStringLiteral("Dokumendidostmyyk")));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Ostu- ja müügidokumendid"));
    EXPECT_EQ(w.tree()->currentItem(), itemFor(w.tree(), QStringLiteral("Dokumendidostmyyk")));

    // A link comes back from the text view as a URL with a lower-case host.
    emit w.view()->anchorClicked(QUrl(helpTopicId(QStringLiteral("Aruanne"))));
    EXPECT_EQ(w.currentTopic(), helpTopicId(QStringLiteral("Aruanne")));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Aruanne"));
    EXPECT_EQ(w.tree()->currentItem(), nullptr) << "the report window's topic has no tree entry";

    emit w.view()->anchorClicked(QUrl(QStringLiteral("http://example.com/")));
    EXPECT_EQ(w.currentTopic(), helpTopicId(QStringLiteral("Aruanne"))) << "outside links lead nowhere";

    // The outside link must have left no entry in the history: one step back from "Aruanne"
    // reaches the topic opened first.
    w.back();
    EXPECT_EQ(w.currentTopic(), helpTopicId(QStringLiteral("Dokumendidostmyyk")));
    w.forward();
    EXPECT_EQ(w.currentTopic(), helpTopicId(QStringLiteral("Aruanne")));
    w.forward(); // nothing further
    EXPECT_EQ(w.currentTopic(), helpTopicId(QStringLiteral("Aruanne")));
}

TEST_F(HelpWindowTest, UnknownTopicShowsAnEmptyPage)
{
    HelpWindow w;
    // An id that no topic has gives an empty page; the window does not fall back to the contents,
    // as it does for an empty topic.
    w.goTo(helpTopicId(QStringLiteral("Puudub")));
    EXPECT_TRUE(w.view()->toPlainText().isEmpty());
    EXPECT_EQ(w.tree()->currentItem(), nullptr);
}

TEST_F(HelpWindowTest, StateRoundTripsAndDamagedStateChangesNothing)
{
    HelpWindow a;
    a.resize(640, 480);
    a.zoomIn();
    a.zoomIn();
    a.splitter()->setSizes({150, 490});
    const QString state = a.saveState();

    HelpWindow b;
    ASSERT_TRUE(b.restoreState(state));
    EXPECT_EQ(b.zoom(), 2);
    // Compared with a's own state and not with 150 and 490, since QSplitter may adjust the sizes
    // it is given to make room for its handle.
    EXPECT_EQ(b.splitter()->saveState(), a.splitter()->saveState());
    EXPECT_EQ(b.size(), QSize(640, 480));

    HelpWindow c;
    const QString fresh = c.saveState();
    // "9;0;;" differs from a good state's "1;0;" in the first field, "1;x;;" and "1;999;;" in the
    // second. The same window takes them all, so a part wrongly applied would show against fresh.
    for (const QString &bad : {QStringLiteral("rubbish"), QStringLiteral("1;x;;"), QStringLiteral("1;2;@@@;@@@"),
                               QStringLiteral("9;0;;"), QStringLiteral("1;999;;")}) {
        EXPECT_FALSE(c.restoreState(bad)) << bad.toStdString();
        EXPECT_EQ(c.saveState(), fresh);
    }
}

TEST_F(HelpWindowTest, EmptyTopicOpensTheContentsAndTheStateIsKept)
{
    installHelpWindow();
    // Without this flag the test could pass with the window never opened, as the expectations run
    // only inside the queued check.
    bool opened = false;
    whenHelpWindowOpens([&](HelpWindow *w) {
        opened = true;
        EXPECT_EQ(w->currentTopic(), helpContentsId());
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Sisukord"));
        w->zoomIn();
    });
    ShowHelpTopic(QString());
    ASSERT_TRUE(opened);
    // The window was closed by reject(), so that way out has to store the state as well.
    const QString stored = Params().slot(kHelpWindowParamsSlot);
    ASSERT_FALSE(stored.isEmpty()) << "the state is stored after every run";

    // The next call, from a dialog's F1, opens its topic with the saved zoom.
    whenHelpWindowOpens([&](HelpWindow *w) {
        EXPECT_EQ(w->currentTopic(), helpTopicId(QStringLiteral("Kontoplaan")));
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Kontoplaan"));
        // The one zoomIn() of the first run, brought back from the slot.
        EXPECT_EQ(w->zoom(), 1);
        int entries = 0;
        for (QTreeWidgetItemIterator it(w->tree()); *it; ++it)
            ++entries;
        EXPECT_EQ(entries, 47);
    });
    ShowHelpTopic(helpTopicId(QStringLiteral("Kontoplaan")));
}

TEST_F(HelpWindowTest, DamagedSavedStateStillOpensTheWindow)
{
    // The escape ends at "g", which is no hex digit, so the text begins with the character 1 and
    // then "garbage".
    Params().setSlot(kHelpWindowParamsSlot, QStringLiteral("\x01garbage;;"));
    bool opened = false;
    whenHelpWindowOpens([&](HelpWindow *w) {
        opened = true;
        EXPECT_EQ(w->zoom(), 0);
    });
    runHelpWindow(helpTopicId(QStringLiteral("Pohivaraliik")));
    EXPECT_TRUE(opened);
    // Closing the window has put a good state, with zoom 0, in place of the damaged one.
    EXPECT_TRUE(Params().slot(kHelpWindowParamsSlot).startsWith(QStringLiteral("1;0;")));
}

// A topic stays until the user chooses another: the tree taking the focus as
// the modal window comes up, or later, chooses nothing, for every topic,
// those with no row of their own in the tree (the report window's "Aruanne")
// as those with one. A row the user moves to is chosen.
TEST_F(HelpWindowTest, TheTopicShownStaysWhenTheTreeTakesTheFocus)
{
    // Counts the topics that open with no current row, for the sum at the end.
    int withoutRow = 0;
    for (const HelpTopic &t : helpTopics()) {
        const QString id = t.id();
        SCOPED_TRACE(id.toStdString());
        const QString title = t.title;
        bool opened = false;
        whenHelpWindowOpens([&](HelpWindow *w) {
            opened = true;
            QTreeWidget *tree = w->tree();
            EXPECT_EQ(w->currentTopic().toStdString(), id.toStdString()) << "as the window came up";
            // Dropped first, so that setFocus() is a real change and the tree gets a focus event.
            // A Qt item view without a current row may make one current at that moment, which
            // would switch the topic.
            tree->clearFocus();
            tree->setFocus(Qt::TabFocusReason);
            QApplication::processEvents();
            ASSERT_TRUE(tree->hasFocus());
            EXPECT_EQ(w->currentTopic().toStdString(), id.toStdString()) << "the tree took the focus";
            EXPECT_EQ(w->windowTitle().toStdString(), title.toStdString());
            if (tree->currentItem() == nullptr) {
                // Counted after the focus change, so a row made current by the focus would also
                // upset the final count.
                ++withoutRow;
                // The user's first move in the tree chooses its first row.
                QTest::keyClick(tree, Qt::Key_Down);
                EXPECT_EQ(w->currentTopic(), helpContentsId());
            }
        });
        runHelpWindow(id);
        EXPECT_TRUE(opened);
    }
    // Each of the 47 rows accounts for one topic; the topics left over must be just those that
    // opened without a row.
    EXPECT_EQ(withoutRow, helpTopics().size() - 47);
}

} // namespace
