#include "ui/inputrules_windowsystem.h"

#include <QAbstractNativeEventFilter>
#include <QBasicTimer>
#include <QGuiApplication>
#include <QTimerEvent>
#include <QWindow>
#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/qguiapplication_platform.h>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <qpa/qplatformnativeinterface.h>
#include <qpa/qwindowsysteminterface.h>
#include <xcb/xcb.h>
#include <xcb/xinput.h>

namespace {

// The program's connection to the X server; null under another window
// system.
xcb_connection_t *x11Connection()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// Whether id is one of the program's windows.
bool isProgramsWindow(xcb_window_t id)
{
    const QWindowList windows = QGuiApplication::allWindows();
    return std::any_of(windows.cbegin(), windows.cend(), [id](const QWindow *w) { return w->handle() && w->winId() == id; });
}

// The window the server sends keys to now; none when it does not answer.
std::optional<xcb_window_t> serversKeyboard(xcb_connection_t *c)
{
    const std::unique_ptr<xcb_get_input_focus_reply_t, decltype(&std::free)> focus(
        xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr), &std::free);
    if (!focus)
        return std::nullopt;
    return focus->focus;
}

// The program's window the X server sends the keys to now, showing; null
// where it sends them to none of them, or under another window system.
QWindow *windowWithTheServersKeyboard()
{
    xcb_connection_t *c = x11Connection();
    const std::optional<xcb_window_t> focus = c ? serversKeyboard(c) : std::nullopt;
    if (!focus)
        return nullptr;
    const QWindowList windows = QGuiApplication::topLevelWindows();
    const auto it = std::find_if(windows.cbegin(), windows.cend(),
                                 [&focus](const QWindow *w) { return w->handle() && w->isVisible() && w->winId() == *focus; });
    return it == windows.cend() ? nullptr : *it;
}

// Under X11 a key goes to the window that had the keyboard when it was
// typed. Qt drops a key whose window is gone; a key typed into a question
// just before the key that closed it comes so once the question is gone.
// The key is the window on top's now, and there it waits its turn.
class KeysToAWindowGone : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        auto *event = static_cast<xcb_generic_event_t *>(message);
        const int kind = event->response_type & 0x7f;
        if (kind != XCB_KEY_PRESS && kind != XCB_KEY_RELEASE)
            return false;
        auto *key = reinterpret_cast<xcb_key_press_event_t *>(event);
        if (!isProgramsWindow(key->event))
            if (QWindow *now = inputrules::windowsystem::windowOnTop())
                key->event = xcb_window_t(now->winId());
        return false;
    }
};

// The user clicked on a window of the program, or moved the pointer off
// them: the keyboard may move as the user means it to.
void userActs();

// Under X11 a window manager holds a click on a window while it looks at it
// (its grab), and lets it go on in its own time; the keys typed meanwhile
// are not held, and on a loaded machine they come before the click. Every
// key the server sends the program says which buttons were down as it was
// typed: a button down whose press the program has not had, with the
// pointer on one of its windows, is a press held, and the keys typed while
// it is down wait for it. The program learns this from its own windows'
// input only. A press the window manager keeps for itself never comes: the
// keys wait for it until a key says the button is up again, or at most
// kWaitMs.
class ClicksTheWindowManagerHolds : public QObject, public QAbstractNativeEventFilter {
public:
    // False under another window system.
    bool start()
    {
        xcb_connection_t *c = x11Connection();
        if (!c)
            return false;
        // The program (Qt) may take its windows' pointer input through the
        // input extension.
        if (const xcb_query_extension_reply_t *input = xcb_get_extension_data(c, &xcb_input_id); input && input->present)
            m_opcode = input->major_opcode;
        return true;
    }

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        auto *event = static_cast<xcb_generic_event_t *>(message);
        switch (event->response_type & 0x7f) {
        case XCB_KEY_PRESS:
        case XCB_KEY_RELEASE: {
            auto *key = reinterpret_cast<xcb_key_press_event_t *>(event);
            noteKey(*key, (event->response_type & 0x7f) == XCB_KEY_PRESS);
            return false;
        }
        case XCB_BUTTON_PRESS:
        case XCB_BUTTON_RELEASE:
            noteButton(reinterpret_cast<xcb_button_press_event_t *>(event)->detail,
                       (event->response_type & 0x7f) == XCB_BUTTON_PRESS);
            return false;
        case XCB_LEAVE_NOTIFY: {
            auto *leave = reinterpret_cast<xcb_leave_notify_event_t *>(event);
            notePointerLeaving(leave->event, leave->mode, leave->detail);
            return false;
        }
        case XCB_GE_GENERIC:
            noteInputExtensionEvent(event);
            return false;
        default:
            return false;
        }
    }

protected:
    void timerEvent(QTimerEvent *e) override
    {
        if (e->timerId() != m_wait.timerId())
            return QObject::timerEvent(e);
        notComing();
    }

private:
    static constexpr int kWaitMs = 2000;
    // The core protocol's state bits of buttons 1 to 5.
    static constexpr quint16 kButton1 = 0x100;
    static constexpr quint16 kButtons = 0x1f00;

    // A button's press or release the server sent the program (as it is,
    // or through the input extension, maybe once a device): its press is
    // no longer awaited.
    void noteButton(quint32 button, bool press)
    {
        if (button < 1 || button > 5)
            return;
        const auto bit = quint16(kButton1 << (button - 1));
        if (!press) {
            m_seenDown &= quint16(~bit);
            return;
        }
        m_seenDown |= bit;
        userActs();
        m_awaiting = false;
        m_wait.stop();
    }

    void noteKey(const xcb_key_press_event_t &key, bool press)
    {
        const quint16 down = key.state & kButtons;
        // A button up again is done with, the program's press or not.
        m_seenDown &= down;
        if ((down & quint16(~m_seenDown)) == 0) {
            if (m_awaiting)
                notComing();
            return;
        }
        if (!m_awaiting) {
            // A press on another program's window, or on the frame the
            // window manager draws, is not the program's.
            if (!onTheProgramsWindow())
                return;
            m_awaiting = true;
            inputrules::windowsystem::pressComing(key.time);
            m_wait.start(kWaitMs, this);
        }
        inputrules::windowsystem::keyWhileAPressIsHeld(key.time, key.detail, press);
    }

    // The input extension's pointer events to the program's windows.
    void noteInputExtensionEvent(const xcb_generic_event_t *event)
    {
        const auto *ge = reinterpret_cast<const xcb_ge_generic_event_t *>(event);
        if (m_opcode == 0 || ge->extension != m_opcode)
            return;
        switch (ge->event_type) {
        case XCB_INPUT_BUTTON_PRESS:
        case XCB_INPUT_BUTTON_RELEASE: {
            const auto *button = reinterpret_cast<const xcb_input_button_press_event_t *>(event);
            noteButton(button->detail, ge->event_type == XCB_INPUT_BUTTON_PRESS);
            return;
        }
        case XCB_INPUT_LEAVE: {
            const auto *leave = reinterpret_cast<const xcb_input_leave_event_t *>(event);
            notePointerLeaving(leave->event, leave->mode, leave->detail);
            return;
        }
        default:
            return;
        }
    }

    // The pointer left a window of the program as the user moved it (not
    // for a grab, nor into a window inside it): where it is now on none of
    // them, the user may act elsewhere.
    void notePointerLeaving(xcb_window_t window, quint8 mode, quint8 detail)
    {
        if (mode != XCB_NOTIFY_MODE_NORMAL || detail == XCB_NOTIFY_DETAIL_INFERIOR || !isProgramsWindow(window))
            return;
        if (!onTheProgramsWindow())
            userActs();
    }

    void notComing()
    {
        m_awaiting = false;
        m_wait.stop();
        inputrules::windowsystem::pressesNotComing();
    }

    // Whether the pointer is on one of the program's windows (not on
    // another program's, nor on the frame the window manager draws).
    static bool onTheProgramsWindow()
    {
        xcb_connection_t *c = x11Connection();
        if (!c)
            return false;
        xcb_window_t at = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        // Down the windows under the pointer, as deep as windows nest.
        for (int depth = 0; depth < 32 && at != XCB_NONE; ++depth) {
            const std::unique_ptr<xcb_query_pointer_reply_t, decltype(&std::free)> pointer(
                xcb_query_pointer_reply(c, xcb_query_pointer(c, at), nullptr), &std::free);
            if (!pointer || !pointer->same_screen)
                return false;
            at = pointer->child;
            if (isProgramsWindow(at))
                return true;
        }
        return false;
    }

    quint8 m_opcode = 0;
    // The buttons the program has had the press of, still down.
    quint16 m_seenDown = 0;
    // A press held is awaited.
    bool m_awaiting = false;
    QBasicTimer m_wait;
};

// Under X11 the keyboard of a window that closes goes where the window
// manager puts it, in its own time: meanwhile it may hold the keyboard in a
// window of its own (openbox does), and the keys typed then never reach the
// program. So a window that has the keyboard hands it, as it closes, to the
// window under it (its owner, or the nearest owner of that still showing)
// before the window system hides it: the keys after go straight there, and
// the window manager, seeing the keyboard moved, has none to give back.
// Where the window manager takes it all the same, the window on top takes
// it back at once.
//
// Meanwhile the keys typed go on: the program holds the keyboard (a grab on
// the window under the one closing) from the closing until the window
// manager has dealt with it, so that a key typed while the window manager
// parks the keyboard on a window of its own comes to the program's window
// on top, not to the window manager's; a key for a window of the program
// goes to it as ever. The window manager tells when it has dealt with the
// closing: asked after it for the frame of a window of the program's never
// shown (a request it answers in its turn, once it has handled what came
// before), it answers once it has moved the keyboard for the closing. The
// program lets go then, as the user acts (a click, the pointer off its
// windows), as another program's window gets the keyboard, after kHoldMs
// at most (an answer that does not come), and the server lets go as the
// window held hides or the program ends.
class KeyboardHandOver : public QObject, public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        auto *event = static_cast<xcb_generic_event_t *>(message);
        switch (event->response_type & 0x7f) {
        case XCB_FOCUS_OUT:
            if (m_takesBack > 0 || m_holds)
                takeBack(*reinterpret_cast<xcb_focus_out_event_t *>(event));
            return false;
        case XCB_PROPERTY_NOTIFY: {
            const auto *property = reinterpret_cast<xcb_property_notify_event_t *>(event);
            if (m_asked > 0 && m_marker != XCB_NONE && property->window == m_marker && property->atom == m_frameExtents
                && --m_asked == 0)
                letGo(TakeBack::Yes);
            return false;
        }
        default:
            return false;
        }
    }

    bool holds() const { return m_holds; }

    void userActs()
    {
        m_takesBack = 0;
        letGo(TakeBack::No);
    }

    // Qt takes a window's losing the keyboard as the program's losing it
    // unless the keyboard comes back within a moment; a keyboard that came
    // back unseen (its FocusIn lost among the moves) leaves Qt with no
    // active window while the server sends the keys to one of the program's
    // windows, and the keys then wait for an activation that never comes.
    // What the server says holds.
    void followTheServer()
    {
        connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [](QWindow *now) {
            if (now)
                return;
            QWindow *keyboard = windowWithTheServersKeyboard();
            if (keyboard && QGuiApplicationPrivate::instance() && !QGuiApplicationPrivate::instance()->isWindowBlocked(keyboard))
                QWindowSystemInterface::handleWindowActivated(keyboard, Qt::ActiveWindowFocusReason);
        });
    }

    void watch(QWindow *window)
    {
        if (window->property(kWatched).toBool())
            return;
        window->setProperty(kWatched, true);
        // Qt tells a window's hiding before the window system hears of it.
        connect(window, &QWindow::visibleChanged, this, [this, window](bool visible) {
            if (!visible)
                handOver(window);
        });
    }

protected:
    void timerEvent(QTimerEvent *e) override
    {
        if (e->timerId() != m_holdLimit.timerId())
            return QObject::timerEvent(e);
        // The answers are not coming.
        m_asked = 0;
        letGo(TakeBack::Yes);
    }

private:
    static constexpr const char *kWatched = "lodrekKeyboardHandedOn";
    // A window manager that keeps taking the keyboard is let have it.
    static constexpr int kTakesBack = 3;
    // The longest the program holds the keyboard for a window manager's
    // answer.
    static constexpr int kHoldMs = 2000;
    enum class TakeBack { No, Yes };

    // A window of the program lost the keyboard: when the program had
    // handed it on and the user has not acted since, and it went to no
    // program's window (nowhere, or the window manager's own), the window
    // manager's fallback took it, and the window on top takes it back.
    void takeBack(const xcb_focus_out_event_t &out)
    {
        if (out.mode != XCB_NOTIFY_MODE_NORMAL && out.mode != XCB_NOTIFY_MODE_WHILE_GRABBED)
            return;
        QWindow *top = inputrules::windowsystem::windowOnTop();
        xcb_connection_t *c = x11Connection();
        if (!c || !top || !isProgramsWindow(out.event))
            return;
        const std::optional<xcb_window_t> focus = serversKeyboard(c);
        if (!focus || isProgramsWindow(*focus))
            return;
        if (anotherProgramsWindow(c, *focus)) {
            m_takesBack = 0;
            letGo(TakeBack::No);
            return;
        }
        if (m_takesBack == 0)
            return;
        --m_takesBack;
        setKeyboard(c, top);
    }

    // Whether window is, or is inside, a window of another program's (one
    // a window manager manages for a program: it carries WM_STATE).
    static bool anotherProgramsWindow(xcb_connection_t *c, xcb_window_t window)
    {
        if (isProgramsWindow(window))
            return false;
        const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> state(
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, 8, "WM_STATE"), nullptr), &std::free);
        if (!state || state->atom == XCB_NONE)
            return false;
        // Up the windows it nests in, as deep as windows nest.
        for (int depth = 0; depth < 32 && window != XCB_NONE && window != XCB_INPUT_FOCUS_POINTER_ROOT; ++depth) {
            const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> property(
                xcb_get_property_reply(c, xcb_get_property(c, 0, window, state->atom, XCB_ATOM_ANY, 0, 0), nullptr), &std::free);
            if (property && property->type != XCB_NONE)
                return true;
            const std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
                xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr), &std::free);
            if (!tree || tree->parent == tree->root || tree->parent == XCB_NONE)
                return false;
            window = tree->parent;
        }
        return false;
    }

    // Gives window the keyboard, at the server's time now: the window
    // manager may have moved the keyboard later than the program's last
    // input, and the server ignores a request older than the last move.
    static void setKeyboard(xcb_connection_t *c, QWindow *window)
    {
        xcb_timestamp_t time = XCB_CURRENT_TIME;
        if (QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface())
            time = xcb_timestamp_t(
                reinterpret_cast<quintptr>(native->nativeResourceForScreen(QByteArrayLiteral("gettimestamp"), window->screen())));
        xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, xcb_window_t(window->winId()), time);
        xcb_flush(c);
    }

    void handOver(QWindow *closing)
    {
        xcb_connection_t *c = x11Connection();
        if (!c || !closing->handle())
            return;
        QWindow *under = closing->transientParent();
        while (under && (!under->isVisible() || !under->handle()))
            under = under->transientParent();
        // Only the keyboard a window of the program has: another program's
        // stays.
        const std::optional<xcb_window_t> focus = serversKeyboard(c);
        if (!focus || !isProgramsWindow(*focus))
            return;
        // At the server's time now: the window manager gave the closing
        // window the keyboard later than the program's last input when the
        // program closes it of itself.
        if (under && *focus == xcb_window_t(closing->winId()))
            setKeyboard(c, under);
        // Yet a window manager, seeing a window go, may still take the
        // keyboard for itself, whichever window of the program has it
        // (openbox parks it on a window of its own before it gives it on,
        // and may not give it on).
        m_takesBack = kTakesBack;
        if (under)
            hold(c, under);
    }

    // Holds the keyboard on window, which shows, until the window manager
    // has dealt with what the program asked of it so far.
    void hold(xcb_connection_t *c, QWindow *window)
    {
        if (!canAskTheWindowManager(c))
            return;
        const std::unique_ptr<xcb_grab_keyboard_reply_t, decltype(&std::free)> grab(
            xcb_grab_keyboard_reply(c,
                                    xcb_grab_keyboard(c, 1, xcb_window_t(window->winId()), XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC,
                                                      XCB_GRAB_MODE_ASYNC),
                                    nullptr),
            &std::free);
        if (!grab || grab->status != XCB_GRAB_STATUS_SUCCESS)
            return;
        m_holds = true;
        m_holdLimit.start(kHoldMs, this);
        // Once the window system has hidden the window closing: the
        // question comes to the window manager after the closing.
        QMetaObject::invokeMethod(
            this, [this] { askWindowManager(); }, Qt::QueuedConnection);
    }

    // Whether the window manager answers a question on a frame (then the
    // window it is asked of is made): else the program holds nothing, as it
    // could not tell when to let go.
    bool canAskTheWindowManager(xcb_connection_t *c)
    {
        if (m_marker != XCB_NONE)
            return true;
        const xcb_atom_t supported = atom(c, "_NET_SUPPORTED"), request = atom(c, "_NET_REQUEST_FRAME_EXTENTS");
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> property(
            xcb_get_property_reply(c, xcb_get_property(c, 0, root, supported, XCB_ATOM_ATOM, 0, 4096), nullptr), &std::free);
        if (!property || request == XCB_NONE || property->format != 32)
            return false;
        const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(property.get()));
        const int count = xcb_get_property_value_length(property.get()) / int(sizeof(xcb_atom_t));
        if (std::find(atoms, atoms + count, request) == atoms + count)
            return false;
        m_frameExtents = atom(c, "_NET_FRAME_EXTENTS");
        if (m_frameExtents == XCB_NONE)
            return false;
        // Never shown, and so never the window manager's to manage.
        m_request = request;
        m_marker = xcb_generate_id(c);
        const quint32 events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(c, XCB_COPY_FROM_PARENT, m_marker, root, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
        return true;
    }

    void askWindowManager()
    {
        xcb_connection_t *c = x11Connection();
        if (!c || !m_holds)
            return;
        xcb_client_message_event_t ask{};
        ask.response_type = XCB_CLIENT_MESSAGE;
        ask.format = 32;
        ask.window = m_marker;
        ask.type = m_request;
        xcb_send_event(c, 0, xcb_setup_roots_iterator(xcb_get_setup(c)).data->root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char *>(&ask));
        xcb_flush(c);
        ++m_asked;
    }

    // Lets the keyboard go; with takeBack, one the window manager left on a
    // window of its own goes to the window on top first.
    void letGo(TakeBack takeBack)
    {
        m_holdLimit.stop();
        if (!m_holds)
            return;
        m_holds = false;
        xcb_connection_t *c = x11Connection();
        if (!c)
            return;
        if (takeBack == TakeBack::Yes)
            if (QWindow *top = inputrules::windowsystem::windowOnTop()) {
                const std::optional<xcb_window_t> focus = serversKeyboard(c);
                if (focus && !isProgramsWindow(*focus) && !anotherProgramsWindow(c, *focus))
                    setKeyboard(c, top);
            }
        xcb_ungrab_keyboard(c, XCB_CURRENT_TIME);
        xcb_flush(c);
    }

    static xcb_atom_t atom(xcb_connection_t *c, const char *name)
    {
        const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, quint16(std::strlen(name)), name), nullptr), &std::free);
        return reply ? reply->atom : XCB_NONE;
    }

    int m_takesBack = 0;
    // The program holds the keyboard until the window manager has answered
    // every question asked (m_asked not answered yet): a change of
    // m_frameExtents on m_marker, asked with m_request.
    bool m_holds = false;
    int m_asked = 0;
    xcb_window_t m_marker = XCB_NONE;
    xcb_atom_t m_frameExtents = XCB_NONE;
    xcb_atom_t m_request = XCB_NONE;
    QBasicTimer m_holdLimit;
};

// Made when first needed.
KeyboardHandOver *handOverMade = nullptr;

KeyboardHandOver &keyboardHandOver()
{
    if (!handOverMade) {
        handOverMade = new KeyboardHandOver;
        qApp->installNativeEventFilter(handOverMade);
        handOverMade->followTheServer();
    }
    return *handOverMade;
}

void userActs() { keyboardHandOver().userActs(); }

} // namespace

void inputrules::windowsystem::start()
{
    static KeysToAWindowGone keysToAWindowGone;
    qApp->installNativeEventFilter(&keysToAWindowGone);
    static ClicksTheWindowManagerHolds *clicks = new ClicksTheWindowManagerHolds;
    static const bool told = clicks->start();
    if (told)
        qApp->installNativeEventFilter(clicks);
}

void inputrules::windowsystem::watch(QWindow *window) { keyboardHandOver().watch(window); }

QWindow *inputrules::windowsystem::windowWithTheKeyboard() { return windowWithTheServersKeyboard(); }

bool inputrules::windowsystem::holdsTheKeyboard() { return handOverMade && handOverMade->holds(); }

QString inputrules::windowsystem::partLackingUnder(const QString &) { return {}; }
