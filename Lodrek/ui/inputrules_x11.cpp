#include "ui/inputrules_windowsystem.h"

#include <QAbstractNativeEventFilter>
#include <QBasicTimer>
#include <QGuiApplication>
#include <QPointer>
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

// The window that takes a key now, as the window system would name it: the
// dialog on top, the window that has the keyboard, or else a window of the
// program still showing.
QWindow *windowTakingKeysNow()
{
    if (QWindow *dialog = QGuiApplication::modalWindow())
        return dialog;
    if (QWindow *focus = QGuiApplication::focusWindow())
        return focus;
    for (QWindow *w : QGuiApplication::topLevelWindows())
        if (w->isVisible() && w->handle() && !(w->flags() & Qt::WindowDoesNotAcceptFocus) && w->type() != Qt::Popup
            && w->type() != Qt::ToolTip)
            return w;
    return nullptr;
}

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
            if (QWindow *now = windowTakingKeysNow())
                key->event = xcb_window_t(now->winId());
        return false;
    }
};

void userClicked();

// Under X11 a window manager holds a click on a window while it looks at it
// (its grab), and lets it go on in its own time; the keys typed meanwhile
// are not held, and on a loaded machine they come before the click. The
// server tells every client that asks of each press as it is made, grab or
// none (the input extension's raw events): a press on one of the program's
// windows is awaited, and the keys typed after it wait for it. A press the
// window manager keeps for itself never comes: the keys wait for it at most
// kWaitMs.
class ClicksTheServerHolds : public QObject, public QAbstractNativeEventFilter {
public:
    // Asks the server for the raw presses; false where it tells of none.
    bool start()
    {
        xcb_connection_t *c = x11Connection();
        if (!c)
            return false;
        const xcb_query_extension_reply_t *input = xcb_get_extension_data(c, &xcb_input_id);
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        if (!input || !input->present || !screen)
            return false;
        m_opcode = input->major_opcode;
        m_root = screen->root;
        // What the program (Qt) asks of the root window for the master
        // devices stays asked: the mask is the device's whole selection.
        // The raw keys are the keyboard hand-over's (KeyboardHandOver).
        quint32 mask = XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS
            | XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE;
        const std::unique_ptr<xcb_input_xi_get_selected_events_reply_t, decltype(&std::free)> selected(
            xcb_input_xi_get_selected_events_reply(c, xcb_input_xi_get_selected_events(c, m_root), nullptr), &std::free);
        if (selected)
            for (auto it = xcb_input_xi_get_selected_events_masks_iterator(selected.get()); it.rem;
                 xcb_input_event_mask_next(&it))
                if (it.data->deviceid == XCB_INPUT_DEVICE_ALL_MASTER && it.data->mask_len >= 1)
                    mask |= xcb_input_event_mask_mask(it.data)[0];
        struct {
            xcb_input_event_mask_t head;
            quint32 mask;
        } select{{XCB_INPUT_DEVICE_ALL_MASTER, 1}, mask};
        const std::unique_ptr<xcb_generic_error_t, decltype(&std::free)> error(
            xcb_request_check(c, xcb_input_xi_select_events_checked(c, m_root, 1, &select.head)), &std::free);
        return !error;
    }

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        auto *event = static_cast<xcb_generic_event_t *>(message);
        const int kind = event->response_type & 0x7f;
        if (kind == XCB_KEY_PRESS || kind == XCB_KEY_RELEASE) {
            noteKeyInAPressMillisecond(*reinterpret_cast<xcb_key_press_event_t *>(event), kind == XCB_KEY_PRESS);
            return false;
        }
        if (kind != XCB_GE_GENERIC)
            return false;
        auto *raw = reinterpret_cast<xcb_input_raw_button_press_event_t *>(event);
        if (raw->extension != m_opcode || raw->event_type != XCB_INPUT_RAW_BUTTON_PRESS)
            return false;
        // A click anywhere may move the keyboard as the user means it to.
        userClicked();
        if (!onTheProgramsWindow())
            return false;
        inputrules::windowsystem::pressComing(raw->time);
        m_wait.start(kWaitMs, this);
        return false;
    }

protected:
    void timerEvent(QTimerEvent *e) override
    {
        if (e->timerId() != m_wait.timerId())
            return QObject::timerEvent(e);
        m_wait.stop();
        inputrules::windowsystem::pressesNotComing();
    }

private:
    static constexpr int kWaitMs = 2000;

    // A key the server sends after a press it told of, in that press's
    // millisecond, was typed after the click.
    static void noteKeyInAPressMillisecond(const xcb_key_press_event_t &key, bool press)
    {
        inputrules::windowsystem::keyInAPressMillisecond(key.time, key.detail, press);
    }

    // Whether the pointer is on one of the program's windows (not on
    // another program's, nor on the frame the window manager draws).
    bool onTheProgramsWindow() const
    {
        xcb_connection_t *c = x11Connection();
        xcb_window_t at = m_root;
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
    xcb_window_t m_root = XCB_NONE;
    QBasicTimer m_wait;
};

// Under X11 the keyboard of a window that closes goes where the window
// manager puts it, in its own time: meanwhile it may hold the keyboard in a
// window of its own (openbox does), and the keys typed then never reach the
// program. So a window that has the keyboard hands it, as it closes, to the
// window under it (its owner, or the nearest owner of that still showing)
// before the window system hides it: the keys after go straight there, and
// the window manager, seeing the keyboard moved, has none to give back.
//
// A window manager may still take the keyboard, and the keys typed while it
// holds it go to its window. The server tells the program of every key as it
// is typed (the input extension's raw keys), and sends the key itself right
// after, in the same step, when a window of the program has the keyboard.
// Where, in the order the server sent them, the keyboard was last seen to
// leave the program's windows for no other program's, a raw key becomes the
// window on top's key event, in its place; the key itself, should the server
// send it all the same, is then dropped, so that no key comes twice.
class KeyboardHandOver : public QObject, public QAbstractNativeEventFilter {
public:
    KeyboardHandOver()
    {
        xcb_connection_t *c = x11Connection();
        if (!c)
            return;
        if (const xcb_query_extension_reply_t *input = xcb_get_extension_data(c, &xcb_input_id); input && input->present)
            m_inputOpcode = input->major_opcode;
        const std::unique_ptr<xcb_query_extension_reply_t, decltype(&std::free)> xkb(
            xcb_query_extension_reply(c, xcb_query_extension(c, 9, "XKEYBOARD"), nullptr), &std::free);
        if (xkb && xkb->present)
            m_xkbEvent = xkb->first_event;
        // The modifiers now; then as the keyboard extension tells (Qt asks
        // it for every change of the keyboard's state).
        const std::unique_ptr<xcb_query_pointer_reply_t, decltype(&std::free)> pointer(
            xcb_query_pointer_reply(c, xcb_query_pointer(c, xcb_setup_roots_iterator(xcb_get_setup(c)).data->root), nullptr),
            &std::free);
        if (pointer)
            m_modifiers = pointer->mask & 0xff;
        const std::optional<xcb_window_t> focus = serversKeyboard(c);
        m_keysOurs = focus && isProgramsWindow(*focus);
    }

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        auto *event = static_cast<xcb_generic_event_t *>(message);
        const int kind = event->response_type & 0x7f;
        if (m_xkbEvent != 0 && kind == m_xkbEvent) {
            noteModifiers(event);
            return false;
        }
        switch (kind) {
        case XCB_FOCUS_IN:
            noteFocus(*reinterpret_cast<xcb_focus_in_event_t *>(event), true);
            return false;
        case XCB_FOCUS_OUT:
            noteFocus(*reinterpret_cast<xcb_focus_out_event_t *>(event), false);
            if (m_takesBack > 0)
                takeBack(*reinterpret_cast<xcb_focus_out_event_t *>(event));
            return false;
        case XCB_KEY_PRESS:
        case XCB_KEY_RELEASE:
            return takenAlready(*reinterpret_cast<xcb_key_press_event_t *>(event), kind == XCB_KEY_PRESS);
        case XCB_GE_GENERIC:
            takeKeyGoneElsewhere(event);
            return false;
        default:
            return false;
        }
    }

    void clicked()
    {
        m_takesBack = 0;
        m_handedOn = false;
    }

    int keysFromRawKeys() const { return m_fromRawKeys; }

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

private:
    static constexpr const char *kWatched = "lodrekKeyboardHandedOn";
    // A window manager that keeps taking the keyboard is let have it.
    static constexpr int kTakesBack = 3;
    // The keyboard extension's event that tells of a change of the
    // keyboard's state, and where in it the modifiers in force are.
    static constexpr quint8 kXkbStateNotify = 2;
    static constexpr int kXkbModifiersByte = 9;

    // A raw key taken for the window on top: the server's key code, time
    // and press or release, as the key itself would carry them.
    struct TakenKey {
        xcb_keycode_t code = 0;
        xcb_timestamp_t time = 0;
        bool press = false;
        bool operator==(const TakenKey &) const = default;
    };

    // Whether the server, at this point of what it sent, sends the keys to
    // a window of the program: a window of it gets the keyboard (its own
    // grab too), or loses it (to the window manager's, another program's,
    // or a grab of another's). A FocusOut and the FocusIn of one move come
    // together, so no key falls between them.
    void noteFocus(const xcb_focus_in_event_t &e, bool in)
    {
        if (e.detail == XCB_NOTIFY_DETAIL_POINTER || !isProgramsWindow(e.event))
            return;
        if (in) {
            m_keysOurs = true;
            m_othersGrab = false;
            return;
        }
        // Within the window (to a window inside it) it stays the program's.
        if (e.detail == XCB_NOTIFY_DETAIL_INFERIOR)
            return;
        m_keysOurs = false;
        // A grab of another (the window manager's key bindings): its keys.
        m_othersGrab = e.mode == XCB_NOTIFY_MODE_GRAB;
    }

    // A window of the program lost the keyboard: when the program had
    // handed it on and the user has not clicked since, and it went to no
    // program's window (nowhere, or the window manager's own), the window
    // manager's fallback took it, and the window on top takes it back.
    void takeBack(const xcb_focus_out_event_t &out)
    {
        if (out.mode != XCB_NOTIFY_MODE_NORMAL && out.mode != XCB_NOTIFY_MODE_WHILE_GRABBED)
            return;
        QWindow *top = windowOnTop();
        xcb_connection_t *c = x11Connection();
        if (!c || !top || !isProgramsWindow(out.event))
            return;
        const std::optional<xcb_window_t> focus = serversKeyboard(c);
        if (!focus || isProgramsWindow(*focus))
            return;
        if (anotherProgramsWindow(c, *focus)) {
            m_takesBack = 0;
            m_handedOn = false;
            return;
        }
        --m_takesBack;
        setKeyboard(c, top);
    }

    // The window the keys of the hand-over are for: the window on top, or
    // the one the keyboard was handed to.
    QWindow *windowOnTop() const
    {
        QWindow *top = windowTakingKeysNow();
        if (!top || !top->isVisible())
            top = m_handedTo;
        return top && top->handle() ? top : nullptr;
    }

    void noteModifiers(const xcb_generic_event_t *event)
    {
        const auto *bytes = reinterpret_cast<const quint8 *>(event);
        if (bytes[1] == kXkbStateNotify)
            m_modifiers = bytes[kXkbModifiersByte];
    }

    // A raw key the server told of where it sends the keys to no window of
    // the program, since a window of it was handed on and no click or
    // other program has had the keyboard: it becomes, where it is among the
    // events, the key event the window on top would have had (Qt reads the
    // key's symbol from its own state of the keyboard, kept in the same
    // order).
    void takeKeyGoneElsewhere(xcb_generic_event_t *event)
    {
        auto *raw = reinterpret_cast<xcb_input_raw_key_press_event_t *>(event);
        if (m_inputOpcode == 0 || raw->extension != m_inputOpcode
            || (raw->event_type != XCB_INPUT_RAW_KEY_PRESS && raw->event_type != XCB_INPUT_RAW_KEY_RELEASE))
            return;
        const TakenKey key{xcb_keycode_t(raw->detail), raw->time, raw->event_type == XCB_INPUT_RAW_KEY_PRESS};
        // The same key told again (for another device): taken once.
        if (m_taken == key)
            return;
        // The server sends a key right after its raw key, or not at all.
        m_taken.reset();
        if (!m_handedOn || m_keysOurs || m_othersGrab)
            return;
        QWindow *top = windowOnTop();
        xcb_connection_t *c = x11Connection();
        if (!c || !top)
            return;
        // Another program's window has the keyboard now: the keys are its;
        // where the keyboard follows the pointer, the window under it has
        // had the key.
        const std::optional<xcb_window_t> focus = serversKeyboard(c);
        if (!focus || *focus == XCB_INPUT_FOCUS_POINTER_ROOT)
            return;
        if (anotherProgramsWindow(c, *focus)) {
            m_handedOn = false;
            return;
        }
        xcb_key_press_event_t made{};
        made.response_type = key.press ? XCB_KEY_PRESS : XCB_KEY_RELEASE;
        made.detail = key.code;
        made.sequence = raw->sequence;
        made.time = key.time;
        made.root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        made.event = xcb_window_t(top->winId());
        made.child = XCB_NONE;
        made.state = m_modifiers;
        made.same_screen = 1;
        static_assert(sizeof made <= sizeof(xcb_input_raw_key_press_event_t));
        std::memcpy(event, &made, sizeof made);
        m_taken = key;
        ++m_fromRawKeys;
    }

    // Whether the server's key event is of a raw key already taken for the
    // window on top (the keyboard was the program's after all): dropped.
    bool takenAlready(const xcb_key_press_event_t &e, bool press)
    {
        const bool taken = m_taken == TakenKey{e.detail, e.time, press};
        m_taken.reset();
        if (taken)
            --m_fromRawKeys;
        return taken;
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
        m_handedOn = true;
        m_handedTo = under;
    }

    int m_takesBack = 0;
    QPointer<QWindow> m_handedTo;
    // From a window of the program handed on until a click, or another
    // program has the keyboard.
    bool m_handedOn = false;
    // Where the server sends the keys, as far as what it sent has told.
    bool m_keysOurs = false;
    bool m_othersGrab = false;
    // The raw key last taken, until the event after it.
    std::optional<TakenKey> m_taken;
    // The keys taken whose own key event never came.
    int m_fromRawKeys = 0;
    quint8 m_inputOpcode = 0;
    quint8 m_xkbEvent = 0;
    quint8 m_modifiers = 0;
};

KeyboardHandOver &keyboardHandOver()
{
    static KeyboardHandOver *handOver = [] {
        auto *made = new KeyboardHandOver;
        qApp->installNativeEventFilter(made);
        made->followTheServer();
        return made;
    }();
    return *handOver;
}

void userClicked() { keyboardHandOver().clicked(); }

} // namespace

void inputrules::windowsystem::start()
{
    static KeysToAWindowGone keysToAWindowGone;
    qApp->installNativeEventFilter(&keysToAWindowGone);
    static ClicksTheServerHolds *clicks = new ClicksTheServerHolds;
    static const bool told = clicks->start();
    if (told)
        qApp->installNativeEventFilter(clicks);
}

void inputrules::windowsystem::watch(QWindow *window) { keyboardHandOver().watch(window); }

QWindow *inputrules::windowsystem::windowWithTheKeyboard() { return windowWithTheServersKeyboard(); }

int inputrules::windowsystem::keysFromRawKeys() { return keyboardHandOver().keysFromRawKeys(); }
