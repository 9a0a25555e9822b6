#include "ui/busyrun.h"
#include "ui/progresswindow.h"

#include "busytest.h"
#include "uitest.h"

#include <QCursor>
#include <QPushButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// A window whose button runs a piece of work: counted, and held for a
// while as a long run would hold it.
struct Worker {
    QWidget window;
    QPushButton run{QStringLiteral("&Arvuta"), &window};
    QPushButton other{QStringLiteral("&Muu"), &window};
    int runs = 0;
    int others = 0;
    bool busy = true;
    std::function<void()> during;
    Qt::CursorShape cursorDuring = Qt::ArrowCursor;

    Worker()
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(&run);
        layout->addWidget(&other);
        run.setDefault(true);
        QObject::connect(&run, &QPushButton::clicked, &window, [this] {
            if (busy) {
                const BusyRun held;
                work();
            } else {
                work();
            }
        });
        QObject::connect(&other, &QPushButton::clicked, &window, [this] { ++others; });
        window.setGeometry(100, 100, 300, 200);
    }

    void work()
    {
        ++runs;
        cursorDuring = QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : Qt::ArrowCursor;
        if (during)
            during();
    }
};

enum class Way { Click, Space, Enter, AccessKey };

const char *name(Way way)
{
    switch (way) {
    case Way::Click:
        return "click";
    case Way::Space:
        return "Space";
    case Way::Enter:
        return "Enter";
    case Way::AccessKey:
        return "Alt+A";
    }
    return "";
}

// The user's action on the run button, queued count times.
void queueRuns(Worker &w, Way way, int count)
{
    switch (way) {
    case Way::Click:
        queueClicks(w.run, count);
        break;
    case Way::Space:
        w.run.setFocus();
        queueKeys(Qt::Key_Space, Qt::NoModifier, count);
        break;
    case Way::Enter:
        w.run.setFocus();
        queueKeys(Qt::Key_Return, Qt::NoModifier, count);
        break;
    case Way::AccessKey:
        w.other.setFocus();
        queueKeys(Qt::Key_A, Qt::AltModifier, count);
        break;
    }
}

} // namespace

// Every way into a run, done again before the first is handled, or while
// its run works: the work runs once, under the busy cursor, and the window
// takes input again after it. Enter and the access key press the button
// with an animated click, so the run starts a moment after the key; a key
// dropped leaves no click on its way (the button not down). Without the
// hold the second would run the work again.
TEST(BusyRun, AnActionRepeatedWhileTheRunWorksRunsItOnce)
{
    enum class When { BeforeHandled, WhileRunning };
    const struct {
        Way way;
        When when;
    } cases[] = {
        {Way::Click, When::BeforeHandled}, {Way::Space, When::BeforeHandled}, {Way::Click, When::WhileRunning},
        {Way::Space, When::WhileRunning},  {Way::Enter, When::WhileRunning},  {Way::AccessKey, When::WhileRunning},
    };
    for (const auto &c : cases) {
        for (const bool busy : {true, false}) {
            SCOPED_TRACE(std::string(name(c.way)) + (c.when == When::BeforeHandled ? " before handled" : " while running")
                         + (busy ? ", held" : ", not held"));
            Worker w;
            w.busy = busy;
            ASSERT_TRUE(showActive(w.window));
            if (c.when == When::WhileRunning)
                w.during = [&] {
                    if (w.runs == 1)
                        queueRuns(w, c.way, 1);
                };
            queueRuns(w, c.way, c.when == When::BeforeHandled ? 2 : 1);
            ASSERT_TRUE(QTest::qWaitFor([&] { return w.runs >= 1; }));
            handleQueued();
            if (!busy) {
                EXPECT_TRUE(QTest::qWaitFor([&] { return w.runs == 2; }));
                continue;
            }
            EXPECT_EQ(w.runs, 1);
            EXPECT_FALSE(w.run.isDown());
            EXPECT_EQ(w.cursorDuring, Qt::WaitCursor);
            EXPECT_EQ(QApplication::overrideCursor(), nullptr);
            EXPECT_FALSE(BusyRun::isRunning());
            // Once the run is over, a new action is taken.
            queueRuns(w, c.way, 1);
            EXPECT_TRUE(QTest::qWaitFor([&] { return w.runs == 2; }));
        }
    }
}

// What the user does to the window while the run works is dropped, not
// played afterwards: another button's click too. A window the run opens
// takes input, and a message box shows the normal cursor.
TEST(BusyRun, TheWindowTakesNoInputWhileAWindowItOpensDoes)
{
    Worker w;
    ASSERT_TRUE(showActive(w.window));
    QWidget opened;
    QPushButton openedButton(QStringLiteral("Loobu"), &opened);
    int openedClicks = 0;
    QObject::connect(&openedButton, &QPushButton::clicked, [&] { ++openedClicks; });
    Qt::CursorShape inPause = Qt::WaitCursor;
    w.during = [&] {
        QTest::mouseClick(&w.other, Qt::LeftButton);
        queueClicks(w.other, 1);
        opened.setGeometry(150, 150, 120, 60);
        opened.show();
        QTest::mouseClick(&openedButton, Qt::LeftButton);
        const BusyPause pause;
        inPause = QApplication::overrideCursor()->shape();
    };
    w.run.click();
    EXPECT_EQ(w.others, 0);
    EXPECT_EQ(openedClicks, 1);
    EXPECT_EQ(inPause, Qt::ArrowCursor);
    QTest::mouseClick(&w.other, Qt::LeftButton);
    EXPECT_EQ(w.others, 1);
}

// A run inside a run: the windows are held until the outer one ends.
TEST(BusyRun, NestedRunsHoldTheWindowUntilTheOuterEnds)
{
    Worker w;
    ASSERT_TRUE(showActive(w.window));
    const int before = BusyRun::started();
    w.during = [&] {
        {
            const BusyRun inner;
        }
        EXPECT_TRUE(BusyRun::isRunning());
        QTest::mouseClick(&w.other, Qt::LeftButton);
    };
    w.run.click();
    EXPECT_EQ(BusyRun::started(), before + 2);
    EXPECT_EQ(w.others, 0);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// A progress window takes no key typed before it showed (an Enter meant for
// a file name); once shown, Enter does not press its cancel, Esc and a click
// on it do.
TEST(BusyRun, AProgressWindowTakesNoKeyTypedBeforeItShowed)
{
    for (const ProgressAction &c : progressActions()) {
        SCOPED_TRACE(c.what);
        Worker w;
        ASSERT_TRUE(showActive(w.window));
        ProgressWindow progress(QStringLiteral("Leht 1/3"), QStringLiteral("Loobu"), 3, 0, &w.window);
        // Typed while the run began; Qt delivers it to the window active
        // then, which may be this one once it shows.
        if (c.typedAhead)
            queueUserAction([&] { c.act(progress); });
        progress.setValue(1);
        ASSERT_TRUE(progress.isVisible());
        if (!c.typedAhead) {
            ASSERT_TRUE(showActive(progress));
            c.act(progress);
        }
        handleQueued();
        EXPECT_EQ(progress.wasCanceled(), c.cancels);
    }
}
