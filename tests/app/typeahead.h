#pragma once

// Keys typed at any speed, as a window system delivers them: typed at once
// (every key in the window system's queue before the program takes the
// first) or one by one, each once the program has settled after the one
// before. Either way each key goes, in its turn, to the window on top.

#include "mainpagetest.h"
#include "ui/busyrun.h"
#include "ui/busytest.h"
#include "ui/inputrules.h"
#include "ui/inputrules_fortests.h"
#include "ui/panel.h"

#include <QAbstractButton>
#include <QDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <qpa/qwindowsysteminterface.h>
#include <vector>

// One step back to the main page: the dialog on top rejected, else the
// panel on top closed, its changes dropped. True once none is left.
inline bool backToTheMainPage()
{
    if (auto *dlg = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
        dlg->reject();
        return false;
    }
    if (PanelHost::Depth() == 0)
        return true;
    xParentCtrl *top = currentPanel();
    if (auto *reject = top->findChild<QAbstractButton *>(QStringLiteral("rejectBtn"));
        reject && reject->isVisible() && reject->isEnabled())
        reject->click();
    if (top == currentPanel() && top->IsRunning())
        top->ClosePanel();
    return false;
}

// One input of the user's hand: a key (its modifiers and the text it
// types), a click at a point of the main window (its share of the width and
// height), or the close box of the dialog on top as it is made.
struct TypedKey {
    enum class Hand { Key, Click, CloseBox };
    Qt::Key key;
    Qt::KeyboardModifiers mods = Qt::NoModifier;
    QString text;
    Hand hand = Hand::Key;
    QPointF at{};
};

inline const TypedKey kTab{Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t")};
inline const TypedKey kEnter{Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r")};
inline const TypedKey kEsc{Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b")};
inline const TypedKey kDown{Qt::Key_Down, Qt::NoModifier, QString()};
inline const TypedKey kCloseBox{Qt::Key_unknown, Qt::NoModifier, QString(), TypedKey::Hand::CloseBox, QPointF()};

inline TypedKey clickAt(qreal x, qreal y)
{
    return {Qt::Key_unknown, Qt::NoModifier, QString(), TypedKey::Hand::Click, QPointF(x, y)};
}

// Alt and a letter: an access key or a window's own key.
inline TypedKey altKey(char letter)
{
    return {Qt::Key(QChar::fromLatin1(letter).toUpper().unicode()), Qt::AltModifier, QString()};
}

// The keys that type text: letters (a capital with Shift), digits, a dot.
inline std::vector<TypedKey> typedText(const QString &text)
{
    std::vector<TypedKey> keys;
    for (const QChar c : text)
        keys.push_back({Qt::Key(c.toUpper().unicode()), c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier, QString(c)});
    return keys;
}

inline std::vector<TypedKey> operator+(std::vector<TypedKey> a, const std::vector<TypedKey> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// What the user ends with: the windows on top.
inline QString windowsOnTop()
{
    QString out = QStringLiteral("%1 panels").arg(PanelHost::Depth());
    if (xParentCtrl *top = currentPanel())
        out += QStringLiteral(", ") + QString::fromLatin1(top->metaObject()->className());
    if (QWidget *modal = QApplication::activeModalWidget()) {
        out += QStringLiteral(", ") + QString::fromLatin1(modal->metaObject()->className()) + QStringLiteral(" \"")
            + modal->windowTitle() + u'"';
        if (auto *box = qobject_cast<QMessageBox *>(modal))
            out += QStringLiteral(" \"") + box->text() + u'"';
    }
    return out;
}

class TypeAheadTest : public MainPageTest {
protected:
    void SetUp() override
    {
        MainPageTest::SetUp();
        // The program's own question boxes, which the keys answer.
        boxes.reset();
    }

    // Puts keys in the window system's queue as a keyboard does, for the
    // window that has the keyboard now: none is handled yet.
    void typeAtOnce(const std::vector<TypedKey> &keys)
    {
        QWindow *to = QGuiApplication::focusWindow();
        if (!to)
            to = window->windowHandle();
        for (const TypedKey &k : keys) {
            if (k.hand == TypedKey::Hand::Click) {
                // Where the main window shows it, whatever is on top.
                const QPoint local(int(k.at.x() * window->width()), int(k.at.y() * window->height()));
                const QPoint global = window->mapToGlobal(local);
                for (const auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
                    QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::AsynchronousDelivery>(
                        window->windowHandle(), local, global, type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                        Qt::LeftButton, type);
                continue;
            }
            if (k.hand == TypedKey::Hand::CloseBox) {
                // The main window's own would end the program.
                if (QWidget *dialog = QApplication::activeModalWidget(); dialog && dialog->windowHandle())
                    QWindowSystemInterface::handleCloseEvent<QWindowSystemInterface::AsynchronousDelivery>(
                        dialog->windowHandle());
                continue;
            }
            QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(to, QEvent::KeyPress, k.key,
                                                                                                 k.mods, k.text);
            QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(to, QEvent::KeyRelease, k.key,
                                                                                                 k.mods, k.text);
        }
    }

    // Puts a click on the middle of w in the window system's queue, as a
    // mouse does: none is handled yet.
    static void clickAtOnce(QWidget *w)
    {
        QWindow *to = w->window()->windowHandle();
        const QPoint local = w->mapTo(w->window(), w->rect().center());
        const QPoint global = w->mapToGlobal(w->rect().center());
        QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::AsynchronousDelivery>(
            to, local, global, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress);
        QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::AsynchronousDelivery>(
            to, local, global, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease);
    }

    // The window manager's part, once the window system has nothing left
    // to deliver: a dialog that has shown gets the keyboard, and the main
    // window gets it back when no dialog is left over it (the offscreen
    // platform does neither by itself).
    void giveKeyboard()
    {
        QWidget *modal = QApplication::activeModalWidget();
        // A window manager slower than the program gives the keyboard only
        // once every key typed has been handled (a window that shows has it
        // from the offscreen platform).
        if (slowWindowManager && inputrules::inputsWaiting() > 0)
            return;
        QWidget *to = modal ? modal : (QApplication::activeWindow() ? nullptr : window.get());
        if (to && to->isVisible() && QApplication::activeWindow() != to) {
            to->activateWindow();
            QApplication::setActiveWindow(to);
        }
    }

    bool slowWindowManager = false;

    // The program ready for the user: nothing of the window system's left
    // to handle, no run holding the window on top, no key waiting, and the
    // window on top has the keyboard.
    bool settled()
    {
        if (QWindowSystemInterface::windowSystemEventsQueued() > 0)
            return false;
        giveKeyboard();
        // A run that asks the user waits for him in a window of its own,
        // which takes his input.
        QWidget *modal = QApplication::activeModalWidget();
        QWidget *top = modal ? modal : window.get();
        if (inputrules::inputHeld(top) || inputrules::inputsWaiting() > 0 || !inputrules::atRest())
            return false;
        return QApplication::activeWindow() == top;
    }

    // Runs the steps in turn, each once the program has settled after the
    // one before (three passes of the loop at rest: what a key posted for
    // later has run too). A step is done when it returns true, else it is
    // run again at the next rest. Each step runs from the program's queue,
    // as the user's input comes: a window it opens runs its loop there.
    // Whether every step was done.
    bool drive(const std::vector<std::function<bool()>> &steps)
    {
        std::vector<std::function<bool()>> own = steps;
        size_t next = 0;
        int posted = 0, ran = 0, rest = 0;
        bool done = own.empty();
        QTimer tick;
        tick.setInterval(1);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            if (done || ran < posted || !settled()) {
                rest = 0;
                return;
            }
            if (++rest < 3)
                return;
            rest = 0;
            ++posted;
            queueUserAction([&] {
                ++ran;
                // Past it before it runs: a step that opens a window
                // returns only once that window has closed, the steps after
                // it run inside.
                const size_t i = next++;
                if (!own[i]())
                    next = i;
                done = next == own.size();
            });
        });
        tick.start();
        const bool finished = QTest::qWaitFor([&] { return done; }, 120000);
        tick.stop();
        return finished;
    }

    // A step that opens the main page's window id as the user does.
    std::function<bool()> open(ColumnButton id)
    {
        return [this, id] {
            QPushButton *button = columnButton(id);
            EXPECT_TRUE(button && button->isEnabled());
            if (button)
                QTest::mouseClick(button, Qt::LeftButton);
            return true;
        };
    }

    // A step that types the keys at once. A close box is made to the window
    // on top as it is made: the keys before it are typed and handled first,
    // and it comes at once with the keys after it.
    std::function<bool()> atOnce(const std::vector<TypedKey> &keys)
    {
        return [this, keys, next = size_t(0)]() mutable {
            size_t end = next + 1;
            while (end < keys.size() && keys[end].hand != TypedKey::Hand::CloseBox)
                ++end;
            typeAtOnce(std::vector<TypedKey>(keys.begin() + std::ptrdiff_t(next),
                                             keys.begin() + std::ptrdiff_t(std::min(end, keys.size()))));
            next = std::min(end, keys.size());
            return next == keys.size();
        };
    }

    // A step that types the keys before, clicks on what at names then, and
    // types the keys after, all at once.
    std::function<bool()> atOnceClicking(const std::vector<TypedKey> &before, const std::function<QWidget *()> &at,
                                         const std::vector<TypedKey> &after)
    {
        return [this, before, at, after] {
            typeAtOnce(before);
            QWidget *w = at();
            EXPECT_TRUE(w) << "nothing to click";
            if (w)
                clickAtOnce(w);
            typeAtOnce(after);
            return true;
        };
    }

    // A step that types the keys one by one, the program settled between.
    std::function<bool()> oneByOne(const std::vector<TypedKey> &keys)
    {
        return [this, keys, next = size_t(0)]() mutable {
            if (next < keys.size())
                typeAtOnce({keys[next++]});
            return next == keys.size();
        };
    }

    // A step that looks at what the user has then.
    static std::function<bool()> look(const std::function<void()> &at)
    {
        return [at] {
            at();
            return true;
        };
    }

    // The last step: every window left, back to the main page (a dialog
    // rejected, a question answered with its escape, an editor's changes
    // dropped, a panel closed).
    static std::function<bool()> leaveAll()
    {
        return [tries = 0]() mutable {
            EXPECT_LT(++tries, 200) << "the windows do not close: " << windowsOnTop().toStdString();
            if (tries >= 200)
                return true;
            return backToTheMainPage();
        };
    }
};
