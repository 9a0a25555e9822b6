// Every input of the user's hand waits its turn in one order: a click or a
// close box made while keys typed before it still wait acts after them, as
// the same input made slowly does, and a key the window system sends to the
// window under a dialog that has not yet got the keyboard goes to the
// dialog.

#include "ui/inputrules.h"

#include "uitest.h"

#include <QDialog>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWindow>
#include <functional>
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
            return QWindowSystemInterface::windowSystemEventsQueued() == 0 && inputrules::keysWaiting() == 0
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

} // namespace
