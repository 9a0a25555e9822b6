#include "ui/inputrules.h"

#include "ui/inputrules_fortests.h"
#include "ui/inputrules_windowsystem.h"
#include "ui/messages.h"
#include "ui/panel.h"
#include "ui/steppedwork.h"

#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QBasicTimer>
#include <QDropEvent>
#include <QEvent>
#include <QEventLoop>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QShortcutEvent>
#include <QTimerEvent>
#include <QWidget>
#include <QWindow>
#include <QtGui/private/qguiapplication_p.h>
#include <algorithm>
#include <memory>
#include <optional>
#include <utility>
#include <qpa/qwindowsysteminterface.h>
#include <qpa/qwindowsysteminterface_p.h>

using Windows = QList<QPointer<QWidget>>;

namespace {

// The part an event plays in the input of the user's hand: kHand gives each
// event its part, kParts what the program does with an input of that part
// in each state. Every rule of this file asks the two, through partOf and
// rulesOf.
enum class Part {
    None,       // no input of the hand's
    Key,        // a key's press, its shortcut check, the shortcut or the input method's text Qt makes of keys
    KeyRelease, // a key's release: it goes with its press, and acts on nothing of its own
    Begins,     // begins a press: a button's press, a finger or a pen put down
    Again,      // a double click: Qt's event for the second press of two quick ones, in place of that press's Begins
    Continues,  // goes on with what began: the pointer moved (with a button down), a finger or a pen moved, a drag moved
    Ends,       // ends a press: a button's release, a finger lifted or cancelled, a pen lifted
    Hovers,     // where the pointer is, with nothing down: it acts on nothing
    Whole,      // begins and ends in one: the wheel, the close box, a drop, a context menu
    Other,      // any other input of the window system's (a gesture)
};

struct HandEvent {
    QEvent::Type type;
    Part part;
    // Made by Qt of the hand's input and never marked as the window
    // system's (a shortcut, a gesture, the input method's text, a drag's
    // events, even a text dragged from another program): the hand's all the
    // same.
    bool madeByQt = false;
};

constexpr HandEvent kHand[] = {
    {QEvent::KeyPress, Part::Key},
    {QEvent::ShortcutOverride, Part::Key},
    {QEvent::Shortcut, Part::Key, true},
    {QEvent::InputMethod, Part::Key, true},
    {QEvent::KeyRelease, Part::KeyRelease},
    {QEvent::MouseButtonPress, Part::Begins},
    {QEvent::TouchBegin, Part::Begins},
    {QEvent::TabletPress, Part::Begins},
    {QEvent::MouseButtonDblClick, Part::Again},
    {QEvent::MouseMove, Part::Continues},
    {QEvent::TouchUpdate, Part::Continues},
    {QEvent::TabletMove, Part::Continues},
    {QEvent::DragEnter, Part::Continues, true},
    {QEvent::DragMove, Part::Continues, true},
    {QEvent::MouseButtonRelease, Part::Ends},
    {QEvent::TouchEnd, Part::Ends},
    {QEvent::TouchCancel, Part::Ends},
    {QEvent::TabletRelease, Part::Ends},
    {QEvent::Enter, Part::Hovers},
    {QEvent::Leave, Part::Hovers},
    {QEvent::HoverEnter, Part::Hovers},
    {QEvent::HoverLeave, Part::Hovers},
    {QEvent::HoverMove, Part::Hovers},
    {QEvent::DragLeave, Part::Hovers, true},
    {QEvent::Wheel, Part::Whole},
    {QEvent::Close, Part::Whole},
    {QEvent::Drop, Part::Whole, true},
    {QEvent::ContextMenu, Part::Whole},
    {QEvent::Gesture, Part::Other, true},
    {QEvent::GestureOverride, Part::Other, true},
};

// While the program is not at rest from the input before, or inputs wait.
enum class WhileBusy {
    Waits,            // waits its turn in the queue (a key, its release, a press, what begins and ends in one)
    GoesWithItsPress, // goes on with the press before it while nothing waits, else waits behind it; dropped with it
    GoesOn,           // goes on now: it acts on nothing, or Qt made it of inputs that took their turn
};

// To a window a run holds (holdInput).
enum class UnderARun {
    WaitsTypedDuringWork, // waits, marked typed during work: dropped by the box that ends the work
    DroppedSignalled,     // dropped, never played after; the run's first beeps
    Dropped,              // dropped, never played after
    NotHeld,              // the hold takes nothing of it: it goes by its WhileBusy
};

// What the program does with an input of one part, in each state; the
// states of the progress window and the box that ends a task are the keys'
// (inputrules.h, the table at the top).
struct PartRules {
    Part part;
    bool acts;           // acts of its own (isUserInputThatActs)
    WhileBusy whileBusy; // the program not at rest, or inputs waiting
    bool beginsAPress;   // what Continues and Ends go with, or are dropped with
    UnderARun underARun; // to a window a run holds
    bool unusedAtTheEnd; // counted among the inputs left unused when the program ends
};

// clang-format off
constexpr PartRules kParts[] = {
    // part            acts   while busy                   begins under a run                      unused at the end
    {Part::None,       false, WhileBusy::GoesOn,             false, UnderARun::NotHeld,              false},
    {Part::Key,        true,  WhileBusy::Waits,              false, UnderARun::WaitsTypedDuringWork, true},
    {Part::KeyRelease, false, WhileBusy::Waits,              false, UnderARun::WaitsTypedDuringWork, false},
    {Part::Begins,     true,  WhileBusy::Waits,              true,  UnderARun::DroppedSignalled,     true},
    {Part::Again,      true,  WhileBusy::GoesWithItsPress,   true,  UnderARun::DroppedSignalled,     false},
    {Part::Continues,  true,  WhileBusy::GoesWithItsPress,   false, UnderARun::Dropped,              false},
    {Part::Ends,       false, WhileBusy::GoesWithItsPress,   false, UnderARun::NotHeld,              false},
    {Part::Hovers,     false, WhileBusy::GoesOn,             false, UnderARun::NotHeld,              false},
    {Part::Whole,      true,  WhileBusy::Waits,              false, UnderARun::DroppedSignalled,     true},
    {Part::Other,      true,  WhileBusy::GoesOn,             false, UnderARun::Dropped,              true},
};
// clang-format on

const PartRules &rulesOf(Part part)
{
    const auto *it = std::find_if(std::begin(kParts), std::end(kParts), [part](const PartRules &r) { return r.part == part; });
    return it == std::end(kParts) ? kParts[0] : *it;
}

const HandEvent *handEvent(QEvent::Type type)
{
    const auto *it = std::find_if(std::begin(kHand), std::end(kHand), [type](const HandEvent &h) { return h.type == type; });
    return it == std::end(kHand) ? nullptr : it;
}

// The part of an event of type: an input event the table does not name is
// Other, any other event None.
Part partOf(QEvent::Type type, bool inputEvent = false)
{
    if (const HandEvent *h = handEvent(type))
        return h->part;
    return inputEvent ? Part::Other : Part::None;
}

Part partOf(const QEvent &e) { return partOf(e.type(), e.isInputEvent()); }

// Whether a pointer's input of this part waits for the program's rest
// before it acts (a press, what begins and ends in one), rather than go on
// with the press before it. A key's is the key rules' (queueKey).
bool waitsForRest(Part part) { return rulesOf(part).whileBusy == WhileBusy::Waits; }

} // namespace

bool inputrules::isUserInputThatActs(const QEvent &e)
{
    const Part part = partOf(e);
    if (!rulesOf(part).acts)
        return false;
    if (const HandEvent *h = handEvent(e.type()); h && h->madeByQt)
        return true;
    // What the program sends itself (a close of the window its run ends, a
    // key a control passes on) is its own.
    return e.spontaneous();
}

namespace {

const char *const kAsTheyCome = "lodrekClicksAndOwnKeysAsTheyCome";

// One input of the user's hand, as made: a key, the input method's text, a
// pointer's input to a native window (a press, a move with a button down, a
// release, the wheel), a finger's or a pen's input as the window system gave
// it, or a window's close box (type Close).
struct HandInput {
    QEvent::Type type = QEvent::None;
    int key = 0;
    Qt::KeyboardModifiers modifiers;
    quint32 scanCode = 0;
    quint32 virtualKey = 0;
    quint32 nativeModifiers = 0;
    QString text; // the key's text, or the input method's committed text
    bool autoRepeat = false;
    ushort count = 1;
    std::shared_ptr<QEvent> pointer{};
    // A finger's or a pen's input, played as the window system gave it: Qt
    // makes of it then what it makes (a touch's events, a click of a tap no
    // control takes).
    std::shared_ptr<QWindowSystemInterfacePrivate::WindowSystemEvent> asGiven{};
    QPointer<QWindow> pointerTo{};
    QPointer<QWidget> closed{};
    // When the window system says it was made (its clock's milliseconds);
    // 0 for an input that does not say (the input method's text, a close).
    ulong time = 0;
    // A key typed after a press the window system told of and held.
    bool behindAPress = false;
    // A key typed while work ran: to a window a run held, or to a progress
    // window while it showed (none of its own). Dropped by the box that ends
    // or interrupts the work (dropKeysTypedDuringWork).
    bool duringWork = false;
};

// A key event the window system sent made while a press awaited was held,
// in the millisecond the press is known by: the clock cannot say whether a
// key of that millisecond came before the press, the key itself can. A key
// of that millisecond not so noted came before the press.
struct KeyWhileHeld {
    ulong time = 0;
    quint32 code = 0; // the window system's key code
    bool press = false;
    bool operator==(const KeyWhileHeld &) const = default;
};

// Everything the input rules keep between one event and the next, in one
// place. What the rules build to watch events stays with the code that
// builds it, each made when first needed, as moving it here would make it
// with the first use of any of this instead: the event filter (InputRules),
// the rest probe (RestProbe), and, made once with the first hold, the
// handler of the window system's events (WindowSystemInputInTurn) with the event
// loop it watches; the access keys' filter likewise.
struct InputState {
    // The windows whose input is held now: one entry per hold (a run's, or
    // a progress window's as it shows).
    QList<Windows> held;
    // The progress window taking in, as it shows, the keys typed for it
    // before (queueKeysTypedBeforeItShowed): they were not typed while it
    // showed.
    QPointer<QWidget> showingNow;
    // The user's inputs waiting their turn, in the order they are played.
    QList<HandInput> waiting;
    // The presses of a button on the program's windows that a window manager
    // holds (its grab) while it looks at them, not yet delivered: the keys
    // typed after such a click are not held, so they come first. Each is
    // known by the window system's time of the first key typed while it was
    // held (the press was made then or before). Under X11 every key tells of
    // the buttons down as it was typed (ClicksTheWindowManagerHolds).
    QList<ulong> pressesComing;
    // The keys typed while a press of pressesComing was held (KeyWhileHeld).
    QList<KeyWhileHeld> keysWhileHeld;
    // The window the user typed into last (a progress window's keys aside):
    // where no window has the keyboard (a dialog has closed), it or its
    // nearest owner still showing is the window on top (windowOnTop).
    QPointer<QWidget> lastKeyWindow;
    // The window on top asked for the keyboard last, and how often the
    // window on top has been looked at since (keyTargetAskingForTheKeyboard).
    QPointer<QWidget> keyboardAsked;
    int looksSinceAsked = 0;
    // The press being played now, whose shortcut check Qt makes first: it
    // is let through, as the press is.
    std::optional<std::pair<int, Qt::KeyboardModifiers>> playedPress;
    // That check of the played press, on its way up to the window; and the
    // input method's text being played.
    const QEvent *playedOverride = nullptr;
    const QInputMethodEvent *playedText = nullptr;
    // The key release being played: its own deliveries are not counted
    // among the events handled (eventsSeen), so that playNext sees whether
    // it set anything going.
    const QEvent *playedRelease = nullptr;
    // A press whose shortcut check took it into the queue: the press
    // itself, which follows, goes no further.
    bool pressTaken = false;
    // The rest of a press whose start was dropped goes too (pointerDropped).
    bool restOfPress = false;
    // The pens whose tip or button is down now (queueTouchOrPen).
    QList<const QInputDevice *> pensDown;
    // The beeps for inputs refused while a run held them: one a run.
    int refusals = 0;
    bool refusedThisRun = false;
    // Whether the program has finished what the user's last input set in
    // motion: the events and zero-delay calls it posted, the window it
    // opened shown, the window it closed gone, the row it wrote written.
    // Only then does the next input act, as the next input of a slow hand
    // finds the program. The window system hands over every input it holds
    // in one go, and a key that closes a window ends that window's loop
    // only once the pass is over; so an input that comes before waits in
    // the queue.
    bool settled = true;
    // What work in steps does (a report laying out its later pages, any
    // timer that fires again and again) is none of an input's: it does not
    // keep the next input waiting.
    SteppedWork steppedWork;
    // Every event the program handles, its own and the window system's, but
    // for the steps of work in steps: the program is at rest when it has
    // had nothing to handle between two looks.
    int eventsSeen = 0;
};

InputState &state()
{
    static InputState s;
    return s;
}

bool isHeld(const QWidget *window)
{
    return std::any_of(state().held.cbegin(), state().held.cend(), [window](const Windows &ws) { return ws.contains(window); });
}

// The window an event is for: a widget's window, a native window's widget;
// a shortcut's or an action's, the window of the widget it belongs to. Null
// for an object of no window.
QWidget *windowOf(QObject *receiver)
{
    if (receiver->isWidgetType())
        return static_cast<QWidget *>(receiver)->window();
    if (auto *native = qobject_cast<QWindow *>(receiver)) {
        const QList<QWidget *> tops = QApplication::topLevelWidgets();
        const auto it = std::find_if(tops.cbegin(), tops.cend(), [native](QWidget *w) { return w->windowHandle() == native; });
        return it == tops.cend() ? nullptr : *it;
    }
    for (QObject *o = receiver->parent(); o; o = o->parent())
        if (o->isWidgetType())
            return static_cast<QWidget *>(o)->window();
    return nullptr;
}

bool heldReceiver(QObject *receiver)
{
    if (QWidget *window = windowOf(receiver))
        return isHeld(window);
    // A native window of no widget's holds nothing; a shortcut of no window
    // is nothing of the hold's either way.
    return !qobject_cast<QWindow *>(receiver);
}

bool takesClicksAndOwnKeysAsTheyCome(const QWidget *window) { return window && window->property(kAsTheyCome).toBool(); }

// Whether a dialog opening over window blocks it: the user's key to it was
// meant for that dialog, which the window manager has not yet made active.
bool blockedByDialog(const QWidget *window)
{
    const QWidget *modal = QApplication::activeModalWidget();
    if (!modal || !window || QApplication::activePopupWidget())
        return false;
    for (const QWidget *w = window; w; w = w->parentWidget())
        if (w == modal)
            return false;
    return true;
}

HandInput typedKey(const QKeyEvent &e, QEvent::Type type)
{
    HandInput k{type,     e.key(),          e.modifiers(),    e.nativeScanCode(), e.nativeVirtualKey(), e.nativeModifiers(),
                e.text(), e.isAutoRepeat(), ushort(e.count())};
    k.time = e.timestamp();
    return k;
}

// Whether time a is at or after time b on the window system's clock, which
// counts milliseconds in 32 bits and so wraps.
bool atOrAfter(ulong a, ulong b) { return qint32(quint32(a) - quint32(b)) >= 0; }

// Forgets the keys noted for presses that have come or are no longer awaited.
void forgetKeysOfPressesGone()
{
    state().keysWhileHeld.removeIf([](const KeyWhileHeld &k) { return !state().pressesComing.contains(k.time); });
}

// Whether a key (its time 0: not said) was typed after a press that has
// not come yet: it waits for the press, which is handled first.
bool keyBehindAPress(const HandInput &k)
{
    return std::any_of(state().pressesComing.cbegin(), state().pressesComing.cend(), [&k](ulong press) {
        if (k.time == 0)
            return true;
        if (k.time != press)
            return atOrAfter(k.time, press);
        return state().keysWhileHeld.contains(KeyWhileHeld{k.time, k.scanCode, k.type == QEvent::KeyPress});
    });
}

// Whether window has the keyboard now: a key the window system sends it
// acts there as typed.
bool hasKeyboard(const QWidget *window)
{
    if (QWidget *popup = QApplication::activePopupWidget())
        return window == popup;
    return window && window == QApplication::activeWindow();
}

// Whether the keyboard may be given to window: a popup or a tooltip shows
// over a window and takes no keyboard of its own, and some windows refuse it.
bool takesTheKeyboard(const QWindow *window)
{
    return window->handle() && !(window->flags() & Qt::WindowDoesNotAcceptFocus) && window->type() != Qt::Popup
        && window->type() != Qt::ToolTip;
}

// The program's window on top: the one the user's next key is for, and the
// one the keyboard goes back to when the window system takes it elsewhere.
// The one place that says it: the keys played (keyTargetAskingForTheKeyboard) and the window
// system's part (inputrules_windowsystem.h) both ask here. Showing, and of
// these the first there is: the dialog on top, which blocks the rest; the
// window that has the keyboard; the window the user typed into last, or the
// nearest of its owners still showing (no window has the keyboard between a
// dialog's close and the window manager's giving it back); the window the
// window system sends the keys to (the window typed into last is gone, and
// its owners with it from sight: a question deleted as it closed); else the
// first of the program's windows showing that takes the keyboard, so that
// keys typed into windows all gone still have a window. Null while none
// shows. A popup is none of these: it shows over the window on top.
QWidget *theWindowOnTop()
{
    const auto showing = [](QWidget *w) { return w && w->isVisible() ? w : nullptr; };
    if (QWidget *modal = showing(QApplication::activeModalWidget()))
        return modal;
    if (QWidget *active = showing(QApplication::activeWindow()))
        return active;
    for (QWidget *w = state().lastKeyWindow; w; w = w->parentWidget() ? w->parentWidget()->window() : nullptr)
        if (w->isVisible())
            return w;
    if (QWindow *keyboard = inputrules::windowsystem::windowWithTheKeyboard())
        if (QWidget *w = showing(windowOf(keyboard)))
            return w;
    for (QWindow *w : QGuiApplication::topLevelWindows())
        if (w->isVisible() && takesTheKeyboard(w))
            if (QWidget *window = showing(windowOf(w)))
                return window;
    return nullptr;
}

// The window on top that takes the next key now, and where in it: null
// while no window may take it (a run holds the window on top, a progress
// window shows, the window on top has not got the keyboard yet).
QWidget *keyTargetAskingForTheKeyboard()
{
    // Qt gives a popup every key, whichever window it comes to.
    if (QWidget *popup = QApplication::activePopupWidget())
        return popup->focusWidget() ? popup->focusWidget() : popup;
    QWidget *top = theWindowOnTop();
    if (!top || isHeld(top) || takesClicksAndOwnKeysAsTheyCome(top))
        return nullptr;
    QWidget *active = QApplication::activeWindow();
    // Qt acts on an access key or a shortcut only in the active window: a
    // key played before the window on top has the keyboard would do there
    // what it does nowhere else. It waits, the window asking for the
    // keyboard (a dialog that has just shown, the window under a dialog that
    // has closed), and asking again now and then: a window manager may pass
    // a request over, and the keys would wait for ever.
    constexpr int kLooksBeforeAskingAgain = 50;
    if (active != top && !top->isAncestorOf(active)) {
        if (state().keyboardAsked != top || ++state().looksSinceAsked >= kLooksBeforeAskingAgain) {
            state().keyboardAsked = top;
            state().looksSinceAsked = 0;
            top->activateWindow();
        }
        return nullptr;
    }
    state().keyboardAsked = nullptr;
    return top->focusWidget() ? top->focusWidget() : top;
}

void unsettle() { state().settled = false; }

void playNext();

// Looks for the moment the event loop has nothing of the program's own
// left: an event posted last (after every event posted before it, and
// those they post), then a timer of no delay (after every timer due), and
// no other event handled meanwhile. Looked for when the event loop is about
// to wait or wakes, while an input waits or the last one has not settled.
class RestProbe : public QObject {
public:
    void start()
    {
        if (m_looking || m_retry.isActive())
            return;
        m_looking = true;
        m_seen = state().eventsSeen;
        QCoreApplication::postEvent(this, new QEvent(QEvent::User), Qt::LowEventPriority);
    }

    // The program is at rest, but no window takes the next input yet (the
    // window on top has not got the keyboard): looked at again soon.
    void retrySoon()
    {
        if (!m_retry.isActive())
            m_retry.start(10, this);
    }

protected:
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::User) {
            if (state().eventsSeen != m_seen && busyStill()) {
                m_looking = false;
                return true;
            }
            m_seen = state().eventsSeen;
            m_zero.start(0, this);
            return true;
        }
        if (e->type() == QEvent::Timer) {
            const int id = static_cast<QTimerEvent *>(e)->timerId();
            if (id == m_retry.timerId()) {
                m_retry.stop();
                start();
            } else if (id == m_zero.timerId()) {
                m_zero.stop();
                m_looking = false;
                if (state().eventsSeen == m_seen || !busyStill()) {
                    m_busyLooks = 0;
                    state().settled = true;
                    // Next in turn; what it opens may run a loop of its own,
                    // in which the inputs after it are played.
                    playNext();
                }
            }
            return true;
        }
        return QObject::event(e);
    }

private:
    // Whether the program, busy at this look, is taken as still busy: what
    // an input set going that never rests (a call that posts itself again)
    // lets the user's input in after many looks all the same. Work in steps
    // is not counted busy at all (SteppedWork).
    bool busyStill()
    {
        constexpr int kLooks = 200;
        return ++m_busyLooks < kLooks;
    }

    bool m_looking = false;
    int m_seen = 0;
    int m_busyLooks = 0;
    QBasicTimer m_zero;
    QBasicTimer m_retry;
};

RestProbe &probe()
{
    static RestProbe *p = new RestProbe;
    return *p;
}

void lookForRest()
{
    if (!state().settled || !state().waiting.isEmpty())
        probe().start();
}

// The event loop is about to wait, or has woken.
void loopLooks()
{
    state().steppedWork.loopLooks();
    lookForRest();
}

void refuse()
{
    if (state().refusedThisRun)
        return;
    state().refusedThisRun = true;
    ++state().refusals;
    QApplication::beep();
}

// Plays a key to to, the focus of the window on top.
void playKey(const HandInput &k, QWidget *to)
{
    if (k.type == QEvent::InputMethod) {
        QInputMethodEvent e;
        e.setCommitString(k.text);
        state().playedText = &e;
        QCoreApplication::sendEvent(to, &e);
        state().playedText = nullptr;
    } else {
        QKeyEvent e(k.type, k.key, k.modifiers, k.scanCode, k.virtualKey, k.nativeModifiers, k.text, k.autoRepeat, k.count);
        if (k.type == QEvent::KeyPress)
            state().playedPress = std::make_pair(k.key, k.modifiers);
        else
            state().playedRelease = &e;
        QCoreApplication::sendEvent(to, &e);
        state().playedRelease = nullptr;
        state().playedPress.reset();
        state().playedOverride = nullptr;
    }
}

// Whether a pointer's input of the queue goes no further: made to a window
// gone by its turn (an input before it closed it), to one a run holds, or
// the rest of a press dropped so.
bool pointerDropped(const HandInput &k)
{
    const Part part = partOf(k.type);
    const bool press = rulesOf(part).beginsAPress;
    bool &restOfPress = state().restOfPress;
    if (!press && restOfPress) {
        restOfPress = part != Part::Ends;
        return true;
    }
    QWidget *window = k.type == QEvent::Close ? k.closed.data() : k.pointerTo ? windowOf(k.pointerTo) : nullptr;
    // A window a dialog opened by an input before blocks takes none, as Qt
    // gives it none made now.
    const bool blocked = window && window->windowHandle() && QGuiApplicationPrivate::instance()
        && QGuiApplicationPrivate::instance()->isWindowBlocked(window->windowHandle());
    if (window && window->isVisible() && !isHeld(window) && !blocked) {
        restOfPress = false;
        return false;
    }
    if (window && window->isVisible() && !blocked)
        refuse();
    restOfPress = press;
    return true;
}

// The work the inputs waiting were typed during is over, and ended in no
// box: they are played in their turn as if typed now. A box a played input
// opens (a question) is none of that work's, and takes them in their turn.
void workOver()
{
    for (HandInput &k : state().waiting)
        k.duringWork = false;
}

// Plays the first input waiting, when the window on top takes it: a key to
// its focus, a pointer's input to the window it was made to, a close box's
// close to its window.
void playNext()
{
    while (!state().waiting.isEmpty()) {
        if (state().waiting.first().pointer || state().waiting.first().asGiven || state().waiting.first().type == QEvent::Close) {
            if (pointerDropped(state().waiting.first())) {
                state().waiting.removeFirst();
                continue;
            }
            // To the window it was made to, whichever has the keyboard.
            workOver();
            const HandInput k = state().waiting.takeFirst();
            unsettle();
            if (k.type == QEvent::Close) {
                k.closed->close();
            } else if (k.asGiven) {
                QGuiApplicationPrivate::processWindowSystemEvent(k.asGiven.get());
            } else {
                const std::unique_ptr<QEvent> e(k.pointer->clone());
                QCoreApplication::sendEvent(k.pointerTo, e.get());
            }
            return;
        }
        // A key typed after a press the window system holds waits for it.
        QPointer<QWidget> to = keyBehindAPress(state().waiting.first()) ? nullptr : keyTargetAskingForTheKeyboard();
        if (!to) {
            // Asked again a moment later: a run's end or a window's
            // activation makes a target.
            probe().retrySoon();
            return;
        }
        workOver();
        const HandInput k = state().waiting.takeFirst();
        unsettle();
        const int seen = state().eventsSeen;
        playKey(k, to);
        // A release that set nothing going (nothing handled but itself,
        // nothing posted) leaves the program at rest, as it found it: the
        // next input goes on now, not a pass of the loop (and a step of the
        // work in it) later.
        if (k.type == QEvent::KeyRelease && state().eventsSeen == seen && !state().steppedWork.othersWaiting()) {
            state().settled = true;
            continue;
        }
        return;
    }
}

// The user typed into window (a key waiting or acting now): it is the one
// typed into last, unless it takes its keys as they come.
void typedInto(QWidget *window)
{
    if (window && !takesClicksAndOwnKeysAsTheyCome(window))
        state().lastKeyWindow = window;
}

void enqueue(HandInput k, QWidget *window)
{
    k.behindAPress = keyBehindAPress(k);
    // Typed while work ran: to a window a run holds, or to a progress window
    // while it shows; not to one as it shows, which takes in what was typed
    // before.
    k.duringWork = takesClicksAndOwnKeysAsTheyCome(window) ? window != state().showingNow : isHeld(window);
    state().waiting.append(k);
    typedInto(window);
    // Played once the program is at rest and a window on top takes it:
    // after the run, or by a window the run opened to ask the user.
    lookForRest();
}

// Whether k is one a progress window acts on: Esc, which cancels, or the
// access key of its button.
bool progressWindowsOwnKey(const QWidget *window, const HandInput &k)
{
    if (k.type != QEvent::KeyPress && k.type != QEvent::KeyRelease)
        return false;
    const Qt::KeyboardModifiers modifiers = k.modifiers & ~Qt::KeypadModifier;
    if (k.key == Qt::Key_Escape && modifiers == Qt::NoModifier)
        return true;
    const QKeySequence typed(QKeyCombination(modifiers, Qt::Key(k.key)));
    const QList<QAbstractButton *> buttons = window->findChildren<QAbstractButton *>();
    return std::any_of(buttons.cbegin(), buttons.cend(),
                       [&typed](const QAbstractButton *b) { return !b->shortcut().isEmpty() && b->shortcut() == typed; });
}

// Whether the user's key k to window waits in the queue instead of
// reaching it now. A progress window takes its own keys as they come; any
// other key typed while it shows waits for the window on top after it.
bool keyWaits(const QWidget *window, const HandInput &k)
{
    if (isHeld(window))
        return true;
    if (takesClicksAndOwnKeysAsTheyCome(window))
        return !progressWindowsOwnKey(window, k);
    return !state().waiting.isEmpty() || keyBehindAPress(k);
}

// Takes the user's key e to receiver into the queue when it must wait: true
// when it did (the event then goes no further).
bool queueKey(QObject *receiver, QEvent *e)
{
    QWidget *window = windowOf(receiver);
    switch (e->type()) {
    case QEvent::ShortcutOverride: {
        auto *ke = static_cast<QKeyEvent *>(e);
        // The played press's check, on its way from the focus up to the
        // window too.
        if (e == state().playedOverride)
            return false;
        if (state().playedPress && state().playedPress->first == ke->key() && state().playedPress->second == ke->modifiers()) {
            state().playedPress.reset();
            state().playedOverride = e;
            return false;
        }
        // The window system's key, which a shortcut may take whole.
        if (qobject_cast<QWindow *>(receiver))
            typedInto(window);
        // Qt drops a press to a window a dialog blocks after this check;
        // the key is the dialog's, and its release with it.
        const HandInput press = typedKey(*ke, QEvent::KeyPress);
        if (blockedByDialog(window)) {
            enqueue(press, window);
            enqueue(typedKey(*ke, QEvent::KeyRelease), window);
        } else if (!window || !keyWaits(window, press)) {
            // The window system's key, at the window it was typed to
            // before any of its controls: it acts now only when the program
            // is at rest and the window has the keyboard, else it waits.
            if (!qobject_cast<QWindow *>(receiver) || takesClicksAndOwnKeysAsTheyCome(window))
                return false;
            if (state().settled && hasKeyboard(window)) {
                unsettle();
                return false;
            }
            enqueue(press, window);
            state().pressTaken = true;
        }
        // Taken, so that no shortcut acts now: the press that follows waits
        // (or, to a window a dialog blocks, goes nowhere).
        e->accept();
        return true;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        if (!e->spontaneous())
            return false; // the program's own, or a key played
        if (e->type() == QEvent::KeyPress)
            typedInto(window);
        if (e->type() == QEvent::KeyPress && state().pressTaken && qobject_cast<QWindow *>(receiver)) {
            state().pressTaken = false;
            e->accept();
            return true; // waits, taken at its shortcut check
        }
        if (blockedByDialog(window)) {
            e->accept();
            return true; // taken as its shortcut check came
        }
        const HandInput k = typedKey(*static_cast<QKeyEvent *>(e), e->type());
        if (!window || !keyWaits(window, k))
            return false;
        enqueue(k, window);
        e->accept();
        return true;
    }
    case QEvent::InputMethod: {
        if (e == state().playedText)
            return false;
        auto *ie = static_cast<QInputMethodEvent *>(e);
        HandInput k;
        k.type = QEvent::InputMethod;
        k.text = ie->commitString();
        if (!k.text.isEmpty())
            typedInto(window);
        if (k.text.isEmpty() || !window || !(keyWaits(window, k) || blockedByDialog(window)))
            return false;
        enqueue(k, window);
        e->accept();
        return true;
    }
    default:
        return false;
    }
}

// Whether a pointer's input (a click, the wheel, a finger, a pen) of part
// goes on now rather than into the queue. A press, or what begins and ends
// in one, acts once the program is at rest and nothing waits; what follows a
// press (a double click, a move, the release) goes with it while nothing
// waits; what hovers (a move with nothing down) acts on nothing and always
// goes on. What acts (all but a move) leaves the program to settle again
// before the next input.
bool goesOnNow(Part part, bool hovers)
{
    if (!state().waiting.isEmpty())
        return hovers;
    if (waitsForRest(part) && !state().settled)
        return false;
    if (part != Part::Continues)
        unsettle();
    return true;
}

// Puts a pointer's input (a click, a finger, a pen) in the queue in its
// turn: a press the window manager held comes after the keys typed after
// it, and goes before them, in the order made.
void enqueuePointer(const HandInput &k)
{
    const auto later = std::find_if(state().waiting.cbegin(), state().waiting.cend(), [&k](const HandInput &w) {
        return w.behindAPress && (w.time == 0 || atOrAfter(w.time, k.time));
    });
    state().waiting.insert(later - state().waiting.cbegin(), k);
    lookForRest();
}

// Lets go of the windows held last. What the user did while they were held
// is queued, in Qt's queue or still the window system's: delivered now (of
// the kinds of events asked), it meets the filter, its keys to wait, the
// rest to be dropped. Then the windows take input again, and the keys are
// played.
void release(QEventLoop::ProcessEventsFlags delivered)
{
    QCoreApplication::processEvents(delivered);
    state().held.removeLast();
    if (state().held.isEmpty())
        lookForRest();
}

// The user's pointer input to a native window, and a window's close box:
// each waits its turn while inputs before it wait or the last one has not
// settled, as a key does; true when e was taken into the queue. A pointer
// that only moves (no button down) or leaves acts on nothing and goes on.
bool queueInput(QObject *receiver, QEvent *e)
{
    if (!e->spontaneous())
        return false; // the program's own, or an input played
    // A progress window takes its clicks and its close box as they come, as
    // it takes its keys: "Katkesta" stops the run that works meanwhile.
    if (takesClicksAndOwnKeysAsTheyCome(windowOf(receiver)))
        return false;
    HandInput k;
    k.type = e->type();
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
    case QEvent::Wheel: {
        auto *native = qobject_cast<QWindow *>(receiver);
        if (!native)
            return false; // its widget's share of an input that went on
        // A click Qt makes of a finger's or a pen's input goes with it: that
        // input waited its turn as the window system gave it.
        if (e->type() != QEvent::Wheel && static_cast<QMouseEvent *>(e)->source() == Qt::MouseEventSynthesizedByQt)
            return false;
        const Part part = partOf(e->type());
        if (goesOnNow(part, part == Part::Continues && static_cast<QMouseEvent *>(e)->buttons() == Qt::NoButton))
            return false;
        k.pointer.reset(e->clone());
        k.pointerTo = native;
        k.time = static_cast<QInputEvent *>(e)->timestamp();
        break;
    }
    case QEvent::Close: {
        // A window's native side gets every close marked as the window
        // system's, the program's own close() too; its widget gets it so
        // marked only from the close box.
        if (!receiver->isWidgetType() || !static_cast<QWidget *>(receiver)->isWindow())
            return false;
        if (goesOnNow(Part::Whole, false))
            return false;
        k.closed = static_cast<QWidget *>(receiver);
        // Not closed now: closed in its turn.
        e->ignore();
        state().waiting.append(k);
        lookForRest();
        return true;
    }
    default:
        return false;
    }
    enqueuePointer(k);
    e->accept();
    return true;
}

// A finger's or a pen's input as the window system gives it, before Qt
// makes anything of it: it waits its turn as a click does, taken whole
// (true), and is played whole in its turn. One to a window a run holds goes
// on, to be dropped as it comes (InputRules).
bool queueTouchOrPen(QWindowSystemInterfacePrivate::WindowSystemEvent *e)
{
    using Given = QWindowSystemInterfacePrivate;
    if (e->type != Given::Touch && e->type != Given::Tablet)
        return false;
    auto *given = static_cast<Given::PointerEvent *>(e);
    QWidget *window = given->window ? windowOf(given->window) : nullptr;
    if (!window || isHeld(window) || takesClicksAndOwnKeysAsTheyCome(window))
        return false;
    HandInput k;
    k.pointerTo = given->window;
    k.time = given->timestamp;
    bool hovers = false;
    if (e->type == Given::Touch) {
        auto *touch = static_cast<Given::TouchEvent *>(e);
        k.type = touch->touchType;
        k.asGiven = std::make_shared<Given::TouchEvent>(*touch);
    } else {
        // A pen's press, move or release, told by its buttons now and
        // before, in the order the window system gives them.
        auto *pen = static_cast<Given::TabletEvent *>(e);
        QList<const QInputDevice *> &pensDown = state().pensDown;
        const bool wasDown = pensDown.contains(pen->device);
        const bool down = pen->buttons != Qt::NoButton;
        if (down && !wasDown)
            pensDown.append(pen->device);
        else if (!down && wasDown)
            pensDown.removeAll(pen->device);
        k.type = down && !wasDown ? QEvent::TabletPress : wasDown && !down ? QEvent::TabletRelease : QEvent::TabletMove;
        hovers = !down && !wasDown; // above the screen
        k.asGiven = std::make_shared<Given::TabletEvent>(*pen);
    }
    if (goesOnNow(partOf(k.type), hovers))
        return false;
    enqueuePointer(k);
    return true;
}

// A key the window system sends to a window a dialog blocks was typed
// before the window manager gave the dialog the keyboard: it is the
// dialog's. Qt drops a key to a blocked window before any filter sees it, so
// the window system's key is sent to the dialog instead, where it waits
// until the dialog has the keyboard. A finger's or a pen's input waits its
// turn here, before Qt makes anything of it (queueTouchOrPen).
class WindowSystemInputInTurn : public QWindowSystemEventHandler {
public:
    bool sendEvent(QWindowSystemInterfacePrivate::WindowSystemEvent *e) override
    {
        if (e->type == QWindowSystemInterfacePrivate::Key) {
            auto *key = static_cast<QWindowSystemInterfacePrivate::KeyEvent *>(e);
            // The dialog on top: Qt names a window-modal dialog's owner as
            // what blocks the owner.
            if (QWindow *dialog = QGuiApplication::modalWindow(); dialog && key->window && QGuiApplicationPrivate::instance()
                && QGuiApplicationPrivate::instance()->isWindowBlocked(key->window))
                key->window = dialog;
        }
        // The press held has come, in its turn after the inputs made before
        // it: the keys typed after it may follow it.
        const QEvent::Type given = e->type == QWindowSystemInterfacePrivate::Wheel ? QEvent::Wheel
            : e->type == QWindowSystemInterfacePrivate::Mouse
            ? static_cast<QWindowSystemInterfacePrivate::MouseEvent *>(e)->buttonType
            : QEvent::None;
        if (!state().pressesComing.isEmpty() && waitsForRest(partOf(given))) {
            state().pressesComing.clear();
            forgetKeysOfPressesGone();
            lookForRest();
        }
        if (queueTouchOrPen(e))
            return true;
        return QWindowSystemEventHandler::sendEvent(e);
    }
};

class InputRules : public QObject {
public:
    bool eventFilter(QObject *receiver, QEvent *e) override
    {
        const bool own = receiver == &probe();
        if (!state().steppedWork.isWorks(receiver, *e, own) && !own && e != state().playedRelease)
            ++state().eventsSeen;
        if (e->type() == QEvent::Show)
            if (auto *window = qobject_cast<QWindow *>(receiver); window && window->isTopLevel())
                inputrules::windowsystem::watch(window);
        if (queueKey(receiver, e))
            return true;
        // A progress window's clicks and close box act as they come, even
        // while it takes in the keys typed before it showed.
        if (state().held.isEmpty() || !inputrules::isUserInputThatActs(*e) || !heldReceiver(receiver)
            || takesClicksAndOwnKeysAsTheyCome(windowOf(receiver)))
            return queueInput(receiver, e);
        // A window's native side gets every close marked as the window
        // system's, the program's own close() too; its widget gets it so
        // marked only from the close box.
        if (e->type() == QEvent::Close && !receiver->isWidgetType())
            return false;
        // Refused where the user acts: the busy cursor shows, and one beep
        // tells that the click did nothing.
        if (rulesOf(partOf(*e)).underARun == UnderARun::DroppedSignalled)
            refuse();
        // Not taken: a close box's close refused, a drop not accepted.
        e->ignore();
        return true;
    }
};

InputRules &inputRules()
{
    static InputRules filter;
    return filter;
}

// Puts the rules' filter first among the application's: a shortcut that
// reaches a held window is dropped before another filter acts on it.
void watchKeys()
{
    if (!qApp)
        return;
    qApp->removeEventFilter(&inputRules());
    qApp->installEventFilter(&inputRules());
    // Once: the looks for rest as the event loop waits or wakes, and the
    // keys to a window a dialog blocks.
    static QPointer<QAbstractEventDispatcher> watched;
    if (QAbstractEventDispatcher *loop = QAbstractEventDispatcher::instance(qApp->thread()); loop && loop != watched) {
        watched = loop;
        QObject::connect(loop, &QAbstractEventDispatcher::aboutToBlock, &probe(), &loopLooks);
        QObject::connect(loop, &QAbstractEventDispatcher::awake, &probe(), &loopLooks);
        static WindowSystemInputInTurn windowSystemInputInTurn;
        QWindowSystemInterfacePrivate::installWindowSystemEventHandler(&windowSystemInputInTurn);
        inputrules::windowsystem::start();
    }
}

// Clicks a button as its access key is pressed. Qt clicks it only when the
// press animation ends, a tenth of a second later, when a key pressed
// meanwhile may have opened another window over it: the click then acted
// on a window the user had left. A letter two buttons share still moves
// the focus between them, as Qt does it.
class AccessKeyClick : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (e->type() == QEvent::Shortcut)
            if (auto *button = qobject_cast<QAbstractButton *>(watched)) {
                const auto *se = static_cast<QShortcutEvent *>(e);
                if (!se->isAmbiguous() && !button->shortcut().isEmpty() && se->key() == button->shortcut()) {
                    button->click();
                    return true;
                }
            }
        return QObject::eventFilter(watched, e);
    }
};

} // namespace

QWindow *inputrules::windowsystem::windowOnTop()
{
    QWidget *top = theWindowOnTop();
    return top ? top->windowHandle() : nullptr;
}

void inputrules::windowsystem::pressComing(ulong time) { state().pressesComing.append(time); }

void inputrules::windowsystem::pressesNotComing()
{
    if (state().pressesComing.isEmpty())
        return;
    state().pressesComing.clear();
    forgetKeysOfPressesGone();
    lookForRest();
}

void inputrules::windowsystem::keyWhileAPressIsHeld(ulong time, quint32 code, bool press)
{
    if (state().pressesComing.contains(time))
        state().keysWhileHeld.append(KeyWhileHeld{time, code, press});
}

namespace {

void hold(const Windows &windows)
{
    watchKeys();
    if (state().held.isEmpty())
        state().refusedThisRun = false;
    state().held.append(windows);
}

} // namespace

void inputrules::holdInput(const Windows &windows)
{
    // A window that takes input as it comes (a progress window showing as a
    // run starts, a check of the books inside a copy) is never held: its
    // "Katkesta" stops the task.
    Windows held;
    for (const QPointer<QWidget> &w : windows)
        if (!takesClicksAndOwnKeysAsTheyCome(w))
            held.append(w);
    hold(held);
}

void inputrules::releaseInput() { release(QEventLoop::AllEvents); }

void inputrules::queueKeysTypedBeforeItShowed(QWidget *window)
{
    const QPointer<QWidget> before = std::exchange(state().showingNow, window);
    hold({window});
    releaseInput();
    state().showingNow = before;
}

bool inputrules::inputHeld(const QWidget *window) { return isHeld(window); }

void inputrules::takeClicksAndOwnKeysAsTheyCome(QWidget *window)
{
    watchKeys();
    window->setProperty(kAsTheyCome, true);
}

int inputrules::inputsWaiting() { return int(state().waiting.size()); }

void inputrules::sayInputsLeftAtEnd()
{
    // What the window system holds still comes into the queue first.
    QCoreApplication::processEvents();
    const QList<HandInput> left = std::exchange(state().waiting, {});
    // A release, or the pointer, a finger or a pen moved, acted on nothing;
    // a double click is its press's.
    const auto acted =
        std::count_if(left.cbegin(), left.cend(), [](const HandInput &k) { return rulesOf(partOf(k.type)).unusedAtTheEnd; });
    if (acted > 0)
        PromptOK(QStringLiteral("Programm lõpetab töö. Pärast sulgemist tehtud klahvivajutusi ja klõpse jäi kasutamata: %1.")
                     .arg(acted));
}

int inputrules::dropKeysTypedDuringWork()
{
    // A modifier alone, or a release, typed nothing of its own.
    const auto typed = [](const HandInput &k) {
        if (k.type == QEvent::InputMethod)
            return true;
        switch (k.key) {
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Alt:
        case Qt::Key_AltGr:
        case Qt::Key_Meta:
        case Qt::Key_Super_L:
        case Qt::Key_Super_R:
        case Qt::Key_CapsLock:
        case Qt::Key_NumLock:
            return false;
        default:
            return k.type == QEvent::KeyPress;
        }
    };
    int dropped = 0;
    state().waiting.removeIf([&](const HandInput &k) {
        dropped += k.duringWork && typed(k);
        return k.duringWork;
    });
    return dropped;
}

bool inputrules::atRest() { return state().settled && state().waiting.isEmpty() && !windowsystem::holdsTheKeyboard(); }

int inputrules::refusalsSignalled() { return state().refusals; }

void inputrules::sayWhatTheWindowSystemLacks()
{
    if (const QString lacking = windowsystem::partLackingUnder(QGuiApplication::platformName()); !lacking.isEmpty())
        PromptOK(lacking);
}

bool inputrules::panelOnTop(const xParentCtrl &panel) { return PanelHost::Depth() == 0 || currentPanel() == &panel; }

void inputrules::clickAccessKeysAtOnce()
{
    static QPointer<QObject> filter;
    if (filter || !qApp)
        return;
    filter = new AccessKeyClick(qApp);
    qApp->installEventFilter(filter);
    watchKeys();
}
