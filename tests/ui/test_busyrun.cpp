#include "ui/busyrun.h"
#include "ui/inputrules.h"
#include "ui/inputrules_fortests.h"
#include "ui/progresswindow.h"

#include "busytest.h"
#include "touchdevices.h"
#include "uitest.h"
#include "ui/busyrun_fortests.h"

#include <QCloseEvent>
#include <QCursor>
#include <QGestureEvent>
#include <QInputMethodEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMimeData>
#include <QPointingDevice>
#include <QPushButton>
#include <QShortcutEvent>
#include <QTapGesture>
#include <QVBoxLayout>
#include <QWindow>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <qpa/qplatformdrag.h>
#include <qpa/qwindowsysteminterface.h>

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

// A window that notes every event that reaches it, and takes the drops,
// touches and pointer moves a field would take. It refuses its close box
// itself.
class InputSeen : public QWidget {
public:
    QList<QEvent::Type> seen;

    InputSeen()
    {
        setAcceptDrops(true);
        setMouseTracking(true);
        setAttribute(Qt::WA_AcceptTouchEvents);
        grabGesture(Qt::TapGesture);
        setGeometry(100, 100, 300, 200);
    }

protected:
    bool event(QEvent *e) override
    {
        seen << e->type();
        switch (e->type()) {
        case QEvent::Close:
            e->ignore();
            return true;
        case QEvent::TouchBegin: // a touch or a drag taken, so that its moves come too
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            e->accept();
            return true;
        default:
            return QWidget::event(e);
        }
    }
};

// One kind of input of the user's hand, made as Qt makes it: from the window
// system (marked spontaneous), or by Qt itself from such input (a shortcut,
// a gesture, an input method's text).
struct HandInput {
    const char *what;
    QEvent::Type type;
    bool fromWindowSystem;
    std::function<std::unique_ptr<QEvent>()> make;
    // Delivered to the window's native side, which passes it on to the
    // widget it is for (a touch to the widget under it, a drag's moves and drop
    // to the widget that took it as it entered).
    bool toNativeWindow = false;
    // A key: it waits for the run's end and is played to the window then.
    bool waits = false;
};

const std::vector<HandInput> &handInputs()
{
    static QMimeData dragged;
    dragged.setText(QStringLiteral("999"));
    static QTapGesture tap;
    const QPointF at(20, 20);
    const auto mouse = [at](QEvent::Type type, Qt::MouseButton button) {
        return [=] { return std::make_unique<QMouseEvent>(type, at, at, at, button, Qt::MouseButtons(button), Qt::NoModifier); };
    };
    const auto touch = [at](QEvent::Type type, QEventPoint::State state) {
        return [=]() -> std::unique_ptr<QEvent> {
            return std::make_unique<QTouchEvent>(type, touchScreen(), Qt::NoModifier, QList{QEventPoint(1, state, at, at)});
        };
    };
    const auto tablet = [at](QEvent::Type type) {
        return [=]() -> std::unique_ptr<QEvent> {
            return std::make_unique<QTabletEvent>(type, pen(), at, at, 0.5, 0.f, 0.f, 0.f, 0., 0.f, Qt::NoModifier,
                                                  Qt::LeftButton, Qt::LeftButton);
        };
    };
    const auto drag = [](QEvent::Type type) {
        return [=]() -> std::unique_ptr<QEvent> {
            const QPoint p(20, 20);
            if (type == QEvent::DragEnter)
                return std::make_unique<QDragEnterEvent>(p, Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
            if (type == QEvent::DragMove)
                return std::make_unique<QDragMoveEvent>(p, Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
            return std::make_unique<QDropEvent>(QPointF(p), Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
        };
    };
    static const std::vector<HandInput> inputs{
        {"mouse press", QEvent::MouseButtonPress, true, mouse(QEvent::MouseButtonPress, Qt::LeftButton)},
        {"double click", QEvent::MouseButtonDblClick, true, mouse(QEvent::MouseButtonDblClick, Qt::LeftButton)},
        {"mouse move", QEvent::MouseMove, true, mouse(QEvent::MouseMove, Qt::NoButton)},
        {"wheel", QEvent::Wheel, true,
         [at] {
             return std::make_unique<QWheelEvent>(at, at, QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                                                  Qt::NoScrollPhase, false);
         }},
        {"key", QEvent::KeyPress, true,
         [] { return std::make_unique<QKeyEvent>(QEvent::KeyPress, Qt::Key_9, Qt::NoModifier, QStringLiteral("9")); }, false,
         true},
        {"shortcut", QEvent::Shortcut, false,
         [] { return std::make_unique<QShortcutEvent>(QKeySequence(QStringLiteral("Alt+A")), 0); }},
        {"context menu", QEvent::ContextMenu, true,
         [] { return std::make_unique<QContextMenuEvent>(QContextMenuEvent::Mouse, QPoint(20, 20)); }},
        {"input method", QEvent::InputMethod, false,
         [] {
             auto e = std::make_unique<QInputMethodEvent>();
             e->setCommitString(QStringLiteral("999"));
             return e;
         },
         false, true},
        {"touch begins", QEvent::TouchBegin, true, touch(QEvent::TouchBegin, QEventPoint::State::Pressed), true},
        {"pen down", QEvent::TabletPress, true, tablet(QEvent::TabletPress)},
        {"pen moves", QEvent::TabletMove, true, tablet(QEvent::TabletMove)},
        {"native gesture", QEvent::NativeGesture, true,
         [at] {
             return std::make_unique<QNativeGestureEvent>(Qt::ZoomNativeGesture, touchScreen(), 2, at, at, at, 0.5, QPointF());
         }},
        {"gesture", QEvent::Gesture, false, [] { return std::make_unique<QGestureEvent>(QList<QGesture *>{&tap}); }},
        // Qt marks none of a drag's events as the window system's.
        {"drag enters", QEvent::DragEnter, false, drag(QEvent::DragEnter), true},
        {"drag moves", QEvent::DragMove, false, drag(QEvent::DragMove), true},
        {"drop", QEvent::Drop, false, drag(QEvent::Drop), true},
        {"close box", QEvent::Close, true, [] { return std::make_unique<QCloseEvent>(); }},
    };
    return inputs;
}

// Delivers e to receiver as Qt delivers it, spontaneous when it comes from
// the window system (as QTest sends keys).
bool deliver(QObject *receiver, QEvent &e, bool fromWindowSystem)
{
    if (fromWindowSystem)
        QSpontaneKeyEvent::setSpontaneous(&e);
    return qApp->notify(receiver, &e);
}

} // namespace

// Every way into a run, done again before the first is handled, or while
// its run works: a click runs the work once, under the busy cursor, and the
// window takes input again after it; a key is played after the run, as the
// same key typed then would act, and so runs the work a second time. Enter
// and the access key press the button with an animated click, so the run
// starts a moment after the key. Without the hold a second click would run
// the work again; without the queue a key would be lost.
TEST(BusyRun, AClickRepeatedWhileTheRunWorksRunsItOnceAKeyRunsItAfter)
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
            if (!busy || c.way != Way::Click) {
                EXPECT_TRUE(QTest::qWaitFor([&] { return w.runs == 2 && inputrules::inputsWaiting() == 0; }));
                handleQueued();
                EXPECT_EQ(w.runs, 2);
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

// Keys typed while a run works wait and are played in order after it, to
// the control that has the focus then: what the run left (a field it moved
// the focus to) takes them as it would take the same keys typed after.
TEST(BusyRun, KeysTypedWhileTheRunWorksArePlayedInOrderAfterIt)
{
    QWidget window;
    window.setGeometry(100, 100, 300, 200);
    auto *layout = new QVBoxLayout(&window);
    auto *start = new QPushButton(QStringLiteral("&Arvuta"), &window);
    auto *first = new QLineEdit(&window);
    auto *second = new QLineEdit(&window);
    layout->addWidget(start);
    layout->addWidget(first);
    layout->addWidget(second);
    bool ran = false;
    QObject::connect(start, &QPushButton::clicked, &window, [&] {
        ran = true;
        const BusyRun run;
        // The user types on while the work goes on: into the window's queue.
        for (const char *k : {"1", "2"})
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(k[0]), Qt::NoModifier);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("ab"));
        QInputMethodEvent text;
        text.setCommitString(QStringLiteral("õ"));
        QSpontaneKeyEvent::setSpontaneous(&text);
        qApp->notify(QApplication::focusWidget(), &text);
        EXPECT_EQ(first->text(), QString());
        EXPECT_EQ(inputrules::inputsWaiting(), 11);
        // The run ends with the focus in the first field.
        first->setFocus();
    });
    ASSERT_TRUE(showActive(window));
    start->setFocus();
    QTest::keyClick(start, Qt::Key_A, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ran && inputrules::inputsWaiting() == 0; }));
    EXPECT_EQ(first->text(), QStringLiteral("12"));
    EXPECT_EQ(second->text(), QStringLiteral("abõ"));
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
    const int before = busyrun::started();
    w.during = [&] {
        {
            const BusyRun inner;
        }
        EXPECT_TRUE(BusyRun::isRunning());
        QTest::mouseClick(&w.other, Qt::LeftButton);
    };
    w.run.click();
    EXPECT_EQ(busyrun::started(), before + 2);
    EXPECT_EQ(w.others, 0);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// A progress window takes no key typed before it showed (an Enter meant for
// a file name, an Esc meant for the window under it), and of those typed
// while it shows only its own, Esc, which cancels, as does a click on its
// button: every other key waits while the window shows and is played to the
// window on top after it, where Enter and Space press its button.
TEST(BusyRun, AProgressWindowTakesNoKeyButItsEscTypedWhileItShows)
{
    for (const ProgressAction &c : progressActions()) {
        SCOPED_TRACE(c.what);
        Worker w;
        ASSERT_TRUE(showActive(w.window));
        w.run.setFocus();
        auto progress = std::make_unique<ProgressWindow>(QStringLiteral("Leht 1/3"), QStringLiteral("Loobu"), 3, 0, &w.window);
        // Typed while the run began; Qt delivers it to the window active
        // then: this one, which the window manager activates as it shows.
        bool typedToActive = false;
        if (c.typedAhead)
            queueUserAction([&] {
                progress->activateWindow();
                QApplication::setActiveWindow(progress.get());
                typedToActive = QApplication::activeWindow() == progress.get();
                c.act(*progress);
            });
        progress->setValue(1);
        ASSERT_TRUE(progress->isVisible());
        if (!c.typedAhead) {
            ASSERT_TRUE(showActive(*progress));
            c.act(*progress);
        }
        handleQueued();
        EXPECT_EQ(typedToActive, c.typedAhead);
        EXPECT_EQ(progress->wasCanceled(), c.cancels);
        EXPECT_EQ(w.runs, 0);
        if (c.cancels) {
            EXPECT_EQ(inputrules::inputsWaiting(), 0);
            continue;
        }
        // The window under takes the key once the progress window is gone:
        // Enter and Space press its button, Esc does nothing there.
        EXPECT_GT(inputrules::inputsWaiting(), 0);
        progress.reset();
        ASSERT_TRUE(showActive(w.window));
        EXPECT_TRUE(QTest::qWaitFor([] { return inputrules::inputsWaiting() == 0; }));
        handleQueued();
        EXPECT_EQ(w.runs, std::string(c.what).starts_with("Esc") ? 0 : 1);
    }
}

// A run that starts while a progress window shows (a check of the books
// inside a copy) holds the windows under it, not the progress window: its
// Esc and a click on its button cancel as they come.
TEST(BusyRun, ARunStartedUnderAShowingProgressWindowLeavesItsCancelActing)
{
    for (const ProgressAction &c : progressActions()) {
        if (c.typedAhead)
            continue;
        SCOPED_TRACE(c.what);
        Worker w;
        ASSERT_TRUE(showActive(w.window));
        ProgressWindow progress(QStringLiteral("Leht 1/3"), QStringLiteral("Loobu"), 3, 0, &w.window);
        progress.setValue(1);
        ASSERT_TRUE(showActive(progress));
        const BusyRun busy;
        EXPECT_TRUE(inputrules::inputHeld(&w.window));
        EXPECT_FALSE(inputrules::inputHeld(&progress));
        c.act(progress);
        EXPECT_EQ(progress.wasCanceled(), c.cancels);
        EXPECT_EQ(w.runs, 0);
    }
}

// Every kind of input of the user's hand that reaches a window held by a
// run is dropped, by what it is, whatever the device: a text dragged from
// another program and dropped into a field is not played after the run. A
// key and the input method's text are taken into the queue and played to
// the window after the run. Outside a run the same event reaches the window,
// so each row shows the event as Qt delivers it. The first refused input of
// a run beeps, once.
TEST(BusyRun, AHeldWindowTakesNoInputOfTheUsersHand)
{
    InputSeen w;
    ASSERT_TRUE(showActive(w));
    for (const HandInput &c : handInputs()) {
        SCOPED_TRACE(c.what);
        w.seen.clear();
        QObject *to = c.toNativeWindow ? static_cast<QObject *>(w.windowHandle()) : &w;
        // Made once the program has done what the input before set in
        // motion: an input before that waits its turn.
        ASSERT_TRUE(QTest::qWaitFor([] { return inputrules::atRest(); }));
        const std::unique_ptr<QEvent> outside = c.make();
        deliver(to, *outside, c.fromWindowSystem);
        if (!w.seen.contains(c.type)) {
            ADD_FAILURE() << "not delivered outside a run";
            continue;
        }
        w.seen.clear();
        {
            const BusyRun run;
            const std::unique_ptr<QEvent> during = c.make();
            deliver(to, *during, c.fromWindowSystem);
            if (c.waits)
                EXPECT_TRUE(during->isAccepted()) << "not taken into the queue";
            else
                EXPECT_FALSE(during->isAccepted()) << "taken while the run works";
        }
        EXPECT_FALSE(w.seen.contains(c.type)) << "reached the window while the run worked";
        if (c.waits) {
            EXPECT_TRUE(QTest::qWaitFor([] { return inputrules::inputsWaiting() == 0; }));
            EXPECT_TRUE(w.seen.contains(c.type)) << "not played after the run";
        }
    }
}

// A text dragged from another program, as the window system hands over
// the drag and its drop, lands in the field outside a run; while a run
// holds the window it does not, and the first drop refused beeps.
TEST(BusyRun, ATextDroppedFromAnotherProgramWhileARunWorksIsRefused)
{
    for (const bool during : {false, true}) {
        SCOPED_TRACE(during ? "while a run works" : "outside a run");
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *field = new QLineEdit(&window);
        layout->addWidget(field);
        window.setGeometry(100, 100, 300, 80);
        ASSERT_TRUE(showActive(window));
        ASSERT_TRUE(QTest::qWaitFor([] { return inputrules::atRest(); }));
        QMimeData dragged;
        dragged.setText(QStringLiteral("999"));
        const QPoint at = field->mapTo(&window, field->rect().center());
        const int refusedBefore = inputrules::refusalsSignalled();
        std::optional<BusyRun> run;
        if (during)
            run.emplace();
        QWindowSystemInterface::handleDrag(window.windowHandle(), &dragged, at, Qt::CopyAction, Qt::LeftButton, Qt::NoModifier);
        QWindowSystemInterface::handleDrop(window.windowHandle(), &dragged, at, Qt::CopyAction, Qt::LeftButton, Qt::NoModifier);
        run.reset();
        EXPECT_EQ(field->text(), during ? QString() : QStringLiteral("999"));
        EXPECT_EQ(inputrules::refusalsSignalled(), refusedBefore + (during ? 1 : 0));
    }
}

// A click refused during a run beeps once for the run, however many come.
TEST(BusyRun, ARefusedClickBeepsOncePerRun)
{
    Worker w;
    ASSERT_TRUE(showActive(w.window));
    const int before = inputrules::refusalsSignalled();
    w.during = [&] {
        for (int i = 0; i < 3; ++i)
            queueClicks(w.other, 1);
    };
    w.run.click();
    EXPECT_EQ(w.others, 0);
    EXPECT_EQ(inputrules::refusalsSignalled(), before + 1);
    w.run.click();
    EXPECT_EQ(inputrules::refusalsSignalled(), before + 2);
}

// The window's close box does nothing while a run works; a close the run
// makes itself closes it.
TEST(BusyRun, TheCloseBoxDoesNotCloseAHeldWindowTheRunsOwnCloseDoes)
{
    QWidget w;
    w.setGeometry(100, 100, 300, 200);
    ASSERT_TRUE(showActive(w));
    {
        const BusyRun run;
        QCloseEvent box;
        deliver(w.windowHandle(), box, true);
        EXPECT_FALSE(box.isAccepted());
    }
    EXPECT_TRUE(w.isVisible());
    {
        const BusyRun run;
        w.close();
    }
    EXPECT_FALSE(w.isVisible());
    // Outside a run, the close box closes it, once the program has done
    // what the input before set in motion.
    ASSERT_TRUE(showActive(w));
    ASSERT_TRUE(QTest::qWaitFor([] { return inputrules::atRest(); }));
    QCloseEvent box;
    deliver(w.windowHandle(), box, true);
    EXPECT_TRUE(box.isAccepted());
    EXPECT_FALSE(w.isVisible());
}
