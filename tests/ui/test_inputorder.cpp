// Every input of the user's hand waits its turn in one order: a click or a
// close box made while keys typed before it still wait acts after them, as
// the same input made slowly does, and a key the window system sends to the
// window under a dialog that has not yet got the keyboard goes to the
// dialog.

#include "ui/inputrules.h"
#include "ui/inputrules_fortests.h"

#include "touchdevices.h"
#include "uitest.h"

#include <QDialog>
#include <QLineEdit>
#include <QPointingDevice>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <functional>
#include <memory>
#include <gtest/gtest.h>
#include <qpa/qwindowsysteminterface.h>
#include <vector>

namespace {

// One input of the user's hand, put in the window system's queue as the
// window system puts it.
using Input = std::function<void()>;

Input typed(QWidget *window, const QString &text)
{
    return [window, text] {
        for (const QChar c : text) {
            const auto key = Qt::Key(c.toUpper().unicode());
            for (const auto type : {QEvent::KeyPress, QEvent::KeyRelease})
                QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(
                    window->windowHandle(), type, key, Qt::NoModifier, QString(c));
        }
    };
}

Input clicked(QWidget *w)
{
    return [w] {
        QWindow *to = w->window()->windowHandle();
        const QPoint local = w->mapTo(w->window(), w->rect().center());
        const QPoint global = w->mapToGlobal(w->rect().center());
        QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::AsynchronousDelivery>(
            to, local, global, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress);
        QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::AsynchronousDelivery>(
            to, local, global, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease);
    };
}

Input closeBox(QWidget *window)
{
    return [window] {
        QWindowSystemInterface::handleCloseEvent<QWindowSystemInterface::AsynchronousDelivery>(window->windowHandle());
    };
}

// The program done with what the user did: nothing of the window system's
// left, nothing waiting, and what the last input set in motion done.
bool handled()
{
    return QTest::qWaitFor(
        [] {
            return QWindowSystemInterface::windowSystemEventsQueued() == 0 && inputrules::inputsWaiting() == 0
                && inputrules::atRest();
        },
        60000);
}

// Makes the inputs at once (all in the window system's queue before the
// program takes the first) or slowly (each once the program has handled the
// one before).
void make(const std::vector<Input> &inputs, bool atOnce)
{
    // The program's rules for the user's input, as its windows set them up.
    inputrules::clickAccessKeysAtOnce();
    for (const Input &in : inputs) {
        in();
        if (!atOnce) {
            ASSERT_TRUE(handled());
        }
    }
    ASSERT_TRUE(handled());
}

struct TwoFields {
    QWidget window;
    QLineEdit first{&window};
    QLineEdit second{&window};

    TwoFields()
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(&first);
        layout->addWidget(&second);
        window.setGeometry(100, 100, 300, 120);
    }
};

// "1", "2", "3", a click into the second field, "a", "b": the digits in the
// first field, the letters in the second, at any speed.
TEST(InputOrder, AClickAmongWaitingKeysActsInItsTurn)
{
    for (const bool atOnce : {false, true}) {
        SCOPED_TRACE(atOnce ? "at once" : "slowly");
        TwoFields w;
        ASSERT_TRUE(showActive(w.window));
        w.first.setFocus();
        ASSERT_TRUE(handled());
        make({typed(&w.window, QStringLiteral("123")), clicked(&w.second), typed(&w.window, QStringLiteral("ab"))}, atOnce);
        EXPECT_EQ(w.first.text(), QStringLiteral("123"));
        EXPECT_EQ(w.second.text(), QStringLiteral("ab"));
    }
}

// A dialog over a window, each with a field: "1", "2", "3" typed into the
// dialog, then its close box. Every key stays in the dialog, none reaches
// the window under it.
TEST(InputOrder, TheCloseBoxAmongWaitingKeysClosesAfterThem)
{
    for (const bool atOnce : {false, true}) {
        SCOPED_TRACE(atOnce ? "at once" : "slowly");
        TwoFields w;
        ASSERT_TRUE(showActive(w.window));
        w.first.setFocus();
        QDialog dialog(&w.window);
        QLineEdit field(&dialog);
        dialog.setGeometry(150, 150, 200, 80);
        dialog.open();
        ASSERT_TRUE(showActive(dialog));
        field.setFocus();
        ASSERT_TRUE(handled());
        make({typed(&dialog, QStringLiteral("123")), closeBox(&dialog)}, atOnce);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(field.text(), QStringLiteral("123"));
        EXPECT_EQ(w.first.text(), QString());
    }
}

// A dialog has shown; the window manager has not yet given it the keyboard,
// so the window system sends the keys to the window under it, which the
// dialog blocks, one key per pass of the event loop. They go to the dialog.
TEST(InputOrder, KeysToTheWindowUnderADialogWithoutTheKeyboardGoToTheDialog)
{
    inputrules::clickAccessKeysAtOnce();
    TwoFields w;
    ASSERT_TRUE(showActive(w.window));
    w.first.setFocus();
    QDialog dialog(&w.window);
    QLineEdit field(&dialog);
    dialog.setGeometry(150, 150, 200, 80);
    dialog.open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.isVisible() && QWindowSystemInterface::windowSystemEventsQueued() == 0; }));
    // The keyboard still with the window under, as the window manager left it.
    QWindowSystemInterface::handleWindowActivated<QWindowSystemInterface::SynchronousDelivery>(w.window.windowHandle());
    for (const QChar c : QStringLiteral("abc")) {
        typed(&w.window, QString(c))();
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(handled());
    EXPECT_EQ(field.text(), QStringLiteral("abc"));
    EXPECT_EQ(w.first.text(), QString());
}

// A press or a release of the left button at a point of the screen, over
// window, at a time the window system gives it: times given so make clicks
// one double click however fast the machine. Later than any time of the
// window system's own, so that no click made before joins them.
Input buttonAt(QWidget *window, QPoint global, bool down, ulong time)
{
    return [window, global, down, time] {
        QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::AsynchronousDelivery>(
            window->windowHandle(), time, window->mapFromGlobal(global), global, down ? Qt::LeftButton : Qt::NoButton,
            Qt::LeftButton, down ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease);
    };
}

ulong &lastTimeGiven()
{
    static ulong time = 1000000000;
    return time;
}

} // namespace

// A double click on a button, as the window system delivers it (press,
// release, press, release; Qt adds the double click to the second press),
// at once or slowly: the button is clicked twice and is not left down.
TEST(InputOrder, ADoubleClickOnAButtonClicksItTwice)
{
    for (const bool atOnce : {false, true}) {
        SCOPED_TRACE(atOnce ? "at once" : "slowly");
        QWidget window;
        QPushButton button(QStringLiteral("Nupp"), &window);
        window.setGeometry(100, 100, 200, 80);
        int clicks = 0;
        QObject::connect(&button, &QPushButton::clicked, [&clicks] { ++clicks; });
        ASSERT_TRUE(showActive(window));
        ASSERT_TRUE(handled());
        lastTimeGiven() += 10000; // past the double click of the case before
        const QPoint at = button.mapToGlobal(button.rect().center());
        std::vector<Input> inputs;
        for (int i = 0; i < 4; ++i)
            inputs.push_back(buttonAt(&window, at, i % 2 == 0, lastTimeGiven() + ulong(i) * 20));
        make(inputs, atOnce);
        EXPECT_EQ(clicks, 2);
        EXPECT_FALSE(button.isDown());
    }
}

// A double click whose first click closes a dialog over the main window and
// whose second lands, at the same place, on a button of the main window
// (the user double-clicked a message's "OK"): the dialog closes and the
// main window's button is clicked once, at once or slowly.
TEST(InputOrder, TheSecondClickOfADoubleClickThatClosedADialogClicksTheButtonUnder)
{
    for (const bool atOnce : {false, true}) {
        SCOPED_TRACE(atOnce ? "at once" : "slowly");
        QWidget window;
        QPushButton under(QStringLiteral("All"), &window);
        window.setGeometry(100, 100, 300, 200);
        under.setGeometry(100, 80, 100, 30);
        int clicks = 0;
        QObject::connect(&under, &QPushButton::clicked, [&clicks] { ++clicks; });
        ASSERT_TRUE(showActive(window));
        QDialog dialog(&window);
        QPushButton ok(QStringLiteral("OK"), &dialog);
        QObject::connect(&ok, &QPushButton::clicked, &dialog, &QDialog::accept);
        // The dialog's button right over the window's.
        const QPoint at = under.mapToGlobal(under.rect().center());
        dialog.setGeometry(at.x() - 50, at.y() - 15, 100, 30);
        ok.setGeometry(0, 0, 100, 30);
        dialog.open();
        ASSERT_TRUE(showActive(dialog));
        ASSERT_TRUE(handled());
        lastTimeGiven() += 10000;
        std::vector<Input> inputs;
        for (int i = 0; i < 4; ++i)
            inputs.push_back(
                buttonAt(i < 2 ? static_cast<QWidget *>(&dialog) : &window, at, i % 2 == 0, lastTimeGiven() + ulong(i) * 20));
        make(inputs, atOnce);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(clicks, 1);
        EXPECT_FALSE(under.isDown());
    }
}

// The window manager passes the program's first request for the keyboard
// over (it gives the window the keyboard and takes it back at once), as it
// may after a dialog closes: the keys typed meanwhile still come, once a
// later request is granted.
TEST(InputOrder, KeysWaitingForAWindowTheWindowManagerPassedOverStillCome)
{
    inputrules::clickAccessKeysAtOnce();
    TwoFields w;
    ASSERT_TRUE(showActive(w.window));
    w.first.setFocus();
    ASSERT_TRUE(handled());
    // No window has the keyboard, as between a dialog's close and the
    // window manager's giving it back.
    QWindowSystemInterface::handleWindowActivated<QWindowSystemInterface::SynchronousDelivery>(nullptr);
    ASSERT_EQ(QApplication::activeWindow(), nullptr);
    struct PassOverOnce : QObject {
        QWidget *window = nullptr;
        bool passed = false;
        bool eventFilter(QObject *watched, QEvent *e) override
        {
            if (!passed && watched == window && e->type() == QEvent::WindowActivate) {
                passed = true;
                QWindowSystemInterface::handleWindowActivated<QWindowSystemInterface::AsynchronousDelivery>(nullptr);
            }
            return false;
        }
    } manager;
    manager.window = &w.window;
    qApp->installEventFilter(&manager);
    typed(&w.window, QStringLiteral("abc"))();
    const bool done = handled();
    qApp->removeEventFilter(&manager);
    ASSERT_TRUE(done) << "the keys still wait: " << inputrules::inputsWaiting();
    EXPECT_TRUE(manager.passed);
    EXPECT_EQ(w.first.text(), QStringLiteral("abc"));
}

// Keys wait while a run holds the window they were typed into, which then
// goes while no window has the keyboard (as between a window's close and
// the window manager's giving the keyboard on): they are the window on
// top's, which asks for the keyboard. That is the nearest owner still
// showing of the window typed into; where that window and every owner of it
// are gone, the first of the program's windows still showing, not none: the
// keys would wait for ever, and every input after them.
TEST(InputOrder, KeysTypedIntoAWindowGoneGoToTheWindowOnTop)
{
    inputrules::clickAccessKeysAtOnce();
    const struct {
        const char *what;
        bool overTheSecond; // a dialog over the second window, else a window of its own
        bool deleted;       // else hidden
        bool toTheSecond;   // else to the first window
    } cases[] = {
        {"a dialog over the second window, hidden", true, false, true},
        {"a window of its own, deleted", false, true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TwoFields first;
        TwoFields second;
        ASSERT_TRUE(showActive(first.window));
        first.first.setFocus();
        ASSERT_TRUE(showActive(second.window));
        second.first.setFocus();
        auto typedInto = std::make_unique<QDialog>(c.overTheSecond ? &second.window : nullptr);
        typedInto->setGeometry(150, 150, 200, 80);
        ASSERT_TRUE(showActive(*typedInto));
        ASSERT_TRUE(handled());
        inputrules::holdInput({typedInto.get()});
        typed(typedInto.get(), QStringLiteral("abc"))();
        ASSERT_TRUE(QTest::qWaitFor([] { return inputrules::inputsWaiting() == 6; }, 60000))
            << "inputs waiting " << inputrules::inputsWaiting();
        if (c.deleted)
            typedInto.reset();
        else
            typedInto->hide();
        QWindowSystemInterface::handleWindowActivated<QWindowSystemInterface::SynchronousDelivery>(nullptr);
        ASSERT_EQ(QApplication::activeWindow(), nullptr);
        inputrules::releaseInput();
        ASSERT_TRUE(handled()) << "the keys still wait: " << inputrules::inputsWaiting();
        EXPECT_EQ(second.first.text(), c.toTheSecond ? QStringLiteral("abc") : QString());
        EXPECT_EQ(first.first.text(), c.toTheSecond ? QString() : QStringLiteral("abc"));
    }
}

namespace {

// A field that takes a touch or a pen itself (as a control that scrolls or
// draws by finger does): a touch's or a pen's start puts the keyboard in it.
class TakesFingerAndPen : public QLineEdit {
public:
    explicit TakesFingerAndPen(QWidget *parent) : QLineEdit(parent) { setAttribute(Qt::WA_AcceptTouchEvents); }

protected:
    bool event(QEvent *e) override
    {
        switch (e->type()) {
        case QEvent::TouchBegin:
        case QEvent::TabletPress:
            setFocus(Qt::OtherFocusReason);
            e->accept();
            return true;
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletMove:
        case QEvent::TabletRelease:
            e->accept();
            return true;
        default:
            return QLineEdit::event(e);
        }
    }
};

// A finger's tap on w: down and up at its middle.
Input tapped(QWidget *w)
{
    return [w] { tapAtOnce(w->window()->windowHandle(), w->mapToGlobal(QPointF(w->rect().center()))); };
}

// A pen's touch on w: down and up at its middle.
Input penned(QWidget *w)
{
    return [w] {
        QWindow *to = w->window()->windowHandle();
        const QPointF global = w->mapToGlobal(QPointF(w->rect().center()));
        const QPointF local = w->mapTo(w->window(), QPointF(w->rect().center()));
        for (const bool down : {true, false})
            QWindowSystemInterface::handleTabletEvent(to, pen(), local, global, down ? Qt::LeftButton : Qt::NoButton,
                                                      down ? 1.0 : 0.0, 0, 0, 0, 0, 0);
    };
}

} // namespace

// "1", "2", "3", a finger's tap or a pen's touch on the second field, "a",
// "b": the digits in the first field, the letters in the second, at any
// speed, whether the field takes the finger or the pen itself or Qt makes a
// click of the finger's tap. (Of a pen the window system itself makes the
// click, a click's input of its own.)
TEST(InputOrder, ATouchOrAPenAmongWaitingKeysActsInItsTurn)
{
    struct Case {
        const char *what;
        bool takesItself;
        Input (*touch)(QWidget *);
    };
    const Case cases[] = {
        {"a finger's tap, made a click", false, tapped},
        {"a finger's tap, taken by the field", true, tapped},
        {"a pen's touch, taken by the field", true, penned},
    };
    for (const Case &c : cases)
        for (const bool atOnce : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.what << (atOnce ? ", at once" : ", slowly"));
            QWidget window;
            auto *layout = new QVBoxLayout(&window);
            QLineEdit first(&window);
            QLineEdit plain(&window);
            TakesFingerAndPen taking(&window);
            QLineEdit &second = c.takesItself ? static_cast<QLineEdit &>(taking) : plain;
            (c.takesItself ? plain : static_cast<QLineEdit &>(taking)).hide();
            layout->addWidget(&first);
            layout->addWidget(&plain);
            layout->addWidget(&taking);
            window.setGeometry(100, 100, 300, 120);
            ASSERT_TRUE(showActive(window));
            first.setFocus();
            ASSERT_TRUE(handled());
            make({typed(&window, QStringLiteral("123")), c.touch(&second), typed(&window, QStringLiteral("ab"))}, atOnce);
            EXPECT_EQ(first.text(), QStringLiteral("123"));
            EXPECT_EQ(second.text(), QStringLiteral("ab"));
        }
}

// "x" and Return in a field, which opens a dialog; a click or a finger's tap
// on a button of the window, or the window's close box, made after them
// before the dialog shows, finds the window blocked, as the same input made
// slowly does: it does nothing.
TEST(InputOrder, AClickOrCloseBoxOnAWindowADialogOpenedSinceBlocksDoesNothing)
{
    const struct {
        const char *what;
        Input (*made)(QWidget *window, QPushButton *button);
    } kinds[] = {
        {"a click", [](QWidget *, QPushButton *button) { return clicked(button); }},
        {"a finger's tap", [](QWidget *, QPushButton *button) { return tapped(button); }},
        {"the close box", [](QWidget *window, QPushButton *) { return closeBox(window); }},
    };
    for (const auto &kind : kinds)
        for (const bool atOnce : {false, true}) {
            SCOPED_TRACE(testing::Message() << kind.what << (atOnce ? ", at once" : ", slowly"));
            TwoFields w;
            QPushButton button(QStringLiteral("Nupp"), &w.window);
            w.window.layout()->addWidget(&button);
            int clicks = 0;
            QObject::connect(&button, &QPushButton::clicked, [&clicks] { ++clicks; });
            QDialog dialog(&w.window);
            dialog.setGeometry(400, 400, 100, 60);
            QObject::connect(&w.first, &QLineEdit::returnPressed, &dialog, &QDialog::open);
            ASSERT_TRUE(showActive(w.window));
            w.first.setFocus();
            ASSERT_TRUE(handled());
            make({typed(&w.window, QStringLiteral("x")),
                  [&w] {
                      for (const auto type : {QEvent::KeyPress, QEvent::KeyRelease})
                          QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(
                              w.window.windowHandle(), type, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
                  },
                  kind.made(&w.window, &button)},
                 atOnce);
            EXPECT_TRUE(dialog.isVisible());
            EXPECT_TRUE(w.window.isVisible());
            EXPECT_EQ(clicks, 0);
        }
}

// A button whose click opens a dialog a moment later (a posted call), as
// the program's buttons do. Pressed by a click or a finger, the program
// comes to rest with it down; its release and then "ab" come at once: the
// release clicks it, and the keys go to the dialog it opened, as they do
// when typed after the dialog shows.
TEST(InputOrder, KeysAfterTheReleaseThatClicksAButtonWaitForWhatTheClickOpens)
{
    // The program's rules for the user's input, as its windows set them up.
    inputrules::clickAccessKeysAtOnce();
    for (const bool finger : {false, true}) {
        SCOPED_TRACE(finger ? "a finger" : "a click");
        TwoFields w;
        QPushButton button(QStringLiteral("Nupp"), &w.window);
        button.setFocusPolicy(Qt::NoFocus);
        w.window.layout()->addWidget(&button);
        QDialog dialog(&w.window);
        QLineEdit field(&dialog);
        dialog.setGeometry(400, 400, 200, 60);
        QObject::connect(&button, &QPushButton::clicked, &dialog, [&dialog] { QTimer::singleShot(0, &dialog, &QDialog::open); });
        ASSERT_TRUE(showActive(w.window));
        w.first.setFocus();
        ASSERT_TRUE(handled());
        QWindow *to = w.window.windowHandle();
        const QPointF global = button.mapToGlobal(QPointF(button.rect().center()));
        const QPointF local = button.mapTo(&w.window, QPointF(button.rect().center()));
        if (finger)
            touchAtOnce(to, global, QEventPoint::State::Pressed);
        else
            QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::AsynchronousDelivery>(
                to, local, global, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress);
        ASSERT_TRUE(handled());
        ASSERT_TRUE(button.isDown());
        if (finger)
            touchAtOnce(to, global, QEventPoint::State::Released);
        else
            QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::AsynchronousDelivery>(
                to, local, global, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease);
        typed(&w.window, QStringLiteral("ab"))();
        ASSERT_TRUE(handled());
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(field.text(), QStringLiteral("ab"));
        EXPECT_EQ(w.first.text(), QString());
    }
}

namespace {

// Work that runs in steps beside the window the user types into, started
// before the keys: each step counted.
struct StepsOfWork {
    const char *what;
    int interval;
    // One step; steps counts the steps done.
    std::function<void(QWidget &window, int &steps)> step;
};

std::vector<StepsOfWork> stepsOfWork()
{
    return {
        {"a zero-delay timer", 0, [](QWidget &, int &steps) { ++steps; }},
        {"a zero-delay timer that repaints the window and posts a call", 0,
         [](QWidget &window, int &steps) {
             window.update();
             QMetaObject::invokeMethod(
                 &window, [&steps] { ++steps; }, Qt::QueuedConnection);
         }},
        {"a timer of a millisecond", 1, [](QWidget &, int &steps) { ++steps; }},
    };
}

} // namespace

// Keys typed at once while work runs in steps (a timer that fires again and
// again, and what its steps post) act in their turn within a few steps of
// the work each (a press and its release each wait for the program to rest
// from the input before, which the event loop sees in a pass or two): the
// work is none of what a key set in motion, and the next key does not wait
// for it to end.
TEST(InputOrder, KeysTypedAtOnceActWithinAStepOfWorkInSteps)
{
    inputrules::clickAccessKeysAtOnce();
    for (const StepsOfWork &c : stepsOfWork()) {
        SCOPED_TRACE(c.what);
        TwoFields w;
        ASSERT_TRUE(showActive(w.window));
        w.first.setFocus();
        int steps = 0;
        QTimer work;
        work.setInterval(c.interval);
        QObject::connect(&work, &QTimer::timeout, &w.window, [&] { c.step(w.window, steps); });
        work.start();
        ASSERT_TRUE(handled());
        // The steps done when each key acted.
        QList<int> stepsAtKey;
        QObject::connect(&w.first, &QLineEdit::textChanged, [&] { stepsAtKey << steps; });
        typed(&w.window, QStringLiteral("abcdef"))();
        ASSERT_TRUE(QTest::qWaitFor([&] { return w.first.text().size() == 6; }, 60000));
        ASSERT_TRUE(handled()); // the last release too
        work.stop();
        EXPECT_EQ(w.first.text(), QStringLiteral("abcdef"));
        ASSERT_EQ(stepsAtKey.size(), 6);
        for (qsizetype i = 1; i < stepsAtKey.size(); ++i)
            EXPECT_LE(stepsAtKey[i] - stepsAtKey[i - 1], 4) << "key " << i + 1;
    }
}

namespace {

// A control that a press repaints and a release leaves alone, as the report
// window's page keys: the steps of the work done when each press came.
class PageKeys : public QWidget {
public:
    explicit PageKeys(const int &steps) : m_steps(steps)
    {
        setFocusPolicy(Qt::StrongFocus);
        setGeometry(100, 100, 300, 120);
    }
    QList<int> stepsAtKey;

protected:
    void keyPressEvent(QKeyEvent *) override
    {
        stepsAtKey << m_steps;
        update();
    }

private:
    const int &m_steps;
};

} // namespace

// A release that sets nothing going lets the next key follow it at once:
// keys whose press repaints and whose release does nothing, typed at once
// beside a zero-delay timer, wait for two steps of it each (the press's
// repaint is done in the pass after it, and seen done in the next), not for
// a third on the release.
TEST(InputOrder, AReleaseThatSetsNothingGoingAddsNoStepOfWorkToTheKeysWait)
{
    inputrules::clickAccessKeysAtOnce();
    int steps = 0;
    PageKeys keys(steps);
    ASSERT_TRUE(showActive(keys));
    keys.setFocus();
    QTimer work;
    work.setInterval(0);
    QObject::connect(&work, &QTimer::timeout, [&steps] { ++steps; });
    work.start();
    ASSERT_TRUE(handled());
    typed(&keys, QStringLiteral("abcdef"))();
    ASSERT_TRUE(QTest::qWaitFor([&] { return keys.stepsAtKey.size() == 6; }, 60000));
    ASSERT_TRUE(handled());
    work.stop();
    for (qsizetype i = 1; i < keys.stepsAtKey.size(); ++i)
        EXPECT_LE(keys.stepsAtKey[i] - keys.stepsAtKey[i - 1], 2) << "key " << i + 1;
}

namespace {

// A control that notes the keys it takes and what they set going, in order.
class KeyLog : public QWidget {
public:
    KeyLog()
    {
        setFocusPolicy(Qt::StrongFocus);
        setGeometry(100, 100, 300, 120);
    }
    QStringList log;
    std::function<void(const QString &key)> onPress = [](const QString &) {};
    std::function<void(const QString &key)> onRelease = [](const QString &) {};

    // A call posted for later, noted as it runs.
    void postCall(const QString &what)
    {
        QMetaObject::invokeMethod(
            this, [this, what] { log << what; }, Qt::QueuedConnection);
    }

protected:
    void keyPressEvent(QKeyEvent *e) override
    {
        log << QStringLiteral("press ") + e->text();
        onPress(e->text());
    }
    void keyReleaseEvent(QKeyEvent *e) override
    {
        log << QStringLiteral("release ") + e->text();
        onRelease(e->text());
    }
};

// Types text into w while the program holds it, so that every key waits,
// and lets it go: the keys are played from the queue, each in its turn.
void typedWhileHeld(KeyLog &w, const QString &text)
{
    inputrules::holdInput({&w});
    typed(&w, text)();
    ASSERT_TRUE(QTest::qWaitFor([&] { return inputrules::inputsWaiting() == 2 * text.size(); }, 60000))
        << "inputs waiting " << inputrules::inputsWaiting();
    inputrules::releaseInput();
    ASSERT_TRUE(handled()) << "the keys still wait: " << inputrules::inputsWaiting();
}

} // namespace

// A played key's release that posts a call has set something going: the
// next key waits until the call has run, as it waits for what a press sets
// going.
TEST(InputOrder, AReleaseThatPostsACallIsFollowedOnlyOnceTheCallRan)
{
    inputrules::clickAccessKeysAtOnce();
    KeyLog w;
    w.onRelease = [&w](const QString &key) { w.postCall(QStringLiteral("call of ") + key); };
    ASSERT_TRUE(showActive(w));
    w.setFocus();
    ASSERT_TRUE(handled());
    typedWhileHeld(w, QStringLiteral("ab"));
    EXPECT_EQ(w.log,
              (QStringList{QStringLiteral("press a"), QStringLiteral("release a"), QStringLiteral("call of a"),
                           QStringLiteral("press b"), QStringLiteral("release b"), QStringLiteral("call of b")}));
}

// A single-shot timer a key starts is what the key set going, even when it
// has the number of a timer that fired again and again before (work in
// steps, stopped by the key): the next key waits for the call it posts.
TEST(InputOrder, ASingleShotTimerAKeyStartsIsTheKeysWorkWhateverItsNumberWasBefore)
{
    inputrules::clickAccessKeysAtOnce();
    KeyLog w;
    int steps = 0;
    QTimer work;
    work.setInterval(0);
    QObject::connect(&work, &QTimer::timeout, [&steps] { ++steps; });
    QTimer once;
    once.setSingleShot(true);
    once.setInterval(0);
    QObject::connect(&once, &QTimer::timeout, &w, [&w] {
        w.log << QStringLiteral("timer");
        w.postCall(QStringLiteral("call of the timer"));
    });
    bool sameNumber = false;
    w.onPress = [&](const QString &key) {
        if (key != QLatin1String("a"))
            return;
        // The work's timer stops and the key's starts at once: the key's
        // takes the number the work's gave up.
        const int number = work.timerId();
        work.stop();
        once.start();
        sameNumber = once.timerId() == number;
    };
    ASSERT_TRUE(showActive(w));
    w.setFocus();
    work.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return steps >= 3; }));
    ASSERT_TRUE(handled());
    typedWhileHeld(w, QStringLiteral("ab"));
    ASSERT_TRUE(sameNumber) << "the key's timer did not take the number of the work's";
    EXPECT_EQ(w.log,
              (QStringList{QStringLiteral("press a"), QStringLiteral("timer"), QStringLiteral("call of the timer"),
                           QStringLiteral("release a"), QStringLiteral("press b"), QStringLiteral("release b")}));
}
