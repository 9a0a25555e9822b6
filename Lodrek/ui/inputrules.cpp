#include "ui/inputrules.h"

#include "ui/panel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDropEvent>
#include <QEvent>
#include <QEventLoop>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QShortcutEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <optional>

using Windows = QList<QPointer<QWidget>>;

bool inputrules::isUserInput(const QEvent &e)
{
    switch (e.type()) {
    // What ends a press or a touch: one whose start was dropped does
    // nothing, and one whose start came before the hold only ends it.
    case QEvent::MouseButtonRelease:
    case QEvent::KeyRelease:
    case QEvent::TabletRelease:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    // Where the pointer is, which acts on nothing.
    case QEvent::Enter:
    case QEvent::Leave:
    case QEvent::HoverEnter:
    case QEvent::HoverLeave:
    case QEvent::HoverMove:
        return false;
    // Made by Qt from a key, a touch or an input method, and not marked as
    // the window system's: never the program's own.
    case QEvent::Shortcut:
    case QEvent::Gesture:
    case QEvent::GestureOverride:
    case QEvent::InputMethod:
        return true;
    default:
        break;
    }
    const bool ofTheHand = e.isInputEvent() || dynamic_cast<const QDropEvent *>(&e) != nullptr || e.type() == QEvent::Close;
    // What the program sends itself (a close of the window its run ends, a
    // key a control passes on) is its own.
    return ofTheHand && e.spontaneous();
}

namespace {

const char *const kAsTheyCome = "lodrekKeysAsTheyCome";

// The windows whose input is held now: one entry per hold.
QList<Windows> &held()
{
    static QList<Windows> list;
    return list;
}

bool isHeld(const QWidget *window)
{
    return std::any_of(held().cbegin(), held().cend(), [window](const Windows &ws) { return ws.contains(window); });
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

bool takesKeysAsTheyCome(const QWidget *window) { return window && window->property(kAsTheyCome).toBool(); }

// One key of the user's hand, as typed.
struct TypedKey {
    QEvent::Type type = QEvent::None;
    int key = 0;
    Qt::KeyboardModifiers modifiers;
    quint32 scanCode = 0;
    quint32 virtualKey = 0;
    quint32 nativeModifiers = 0;
    QString text; // the key's text, or the input method's committed text
    bool autoRepeat = false;
    ushort count = 1;
};

TypedKey typedKey(const QKeyEvent &e, QEvent::Type type)
{
    return {type,     e.key(),          e.modifiers(),    e.nativeScanCode(), e.nativeVirtualKey(), e.nativeModifiers(),
            e.text(), e.isAutoRepeat(), ushort(e.count())};
}

QList<TypedKey> &waiting()
{
    static QList<TypedKey> keys;
    return keys;
}

// The window the user typed into last: where no window has the keyboard (a
// dialog has closed), it or its nearest owner still showing is the window on
// top, which asks for the keyboard back.
QPointer<QWidget> &lastKeyWindow()
{
    static QPointer<QWidget> window;
    return window;
}

// The press being played now, whose shortcut check Qt makes first: it is
// let through, as the press is.
std::optional<std::pair<int, Qt::KeyboardModifiers>> &playedPress()
{
    static std::optional<std::pair<int, Qt::KeyboardModifiers>> press;
    return press;
}

const QEvent *&playedOverride()
{
    static const QEvent *override = nullptr;
    return override;
}

const QInputMethodEvent *&playedText()
{
    static const QInputMethodEvent *text = nullptr;
    return text;
}

int &refusals()
{
    static int count = 0;
    return count;
}

bool &refusedThisRun()
{
    static bool refused = false;
    return refused;
}

// The window on top that takes the next key now, and where in it: null
// while no window may take it (a run holds the window on top, a progress
// window shows, the window on top has not got the keyboard yet).
QWidget *keyTarget()
{
    if (QWidget *popup = QApplication::activePopupWidget())
        return popup->focusWidget() ? popup->focusWidget() : popup;
    QWidget *active = QApplication::activeWindow();
    QWidget *top = QApplication::activeModalWidget();
    if (!top)
        top = active;
    // No window has the keyboard between a dialog's close and the window
    // manager's giving it back: the window the user typed into last, or the
    // nearest of its owners still showing, is the one on top.
    if (!top)
        for (QWidget *w = lastKeyWindow(); w && !top; w = w->parentWidget() ? w->parentWidget()->window() : nullptr)
            if (w->isVisible())
                top = w;
    if (!top || !top->isVisible() || isHeld(top) || takesKeysAsTheyCome(top))
        return nullptr;
    // Qt acts on an access key or a shortcut only in the active window: a
    // key played before the window on top has the keyboard would do there
    // what it does nowhere else. It waits, the window asking for the
    // keyboard once (a dialog that has just shown, the window under a
    // dialog that has closed).
    static QPointer<QWidget> asked;
    if (active != top && !top->isAncestorOf(active)) {
        if (asked != top) {
            asked = top;
            top->activateWindow();
        }
        return nullptr;
    }
    asked = nullptr;
    return top->focusWidget() ? top->focusWidget() : top;
}

// Whether a key press of the user's hand has been handled in this pass of
// the event loop. The window system hands over every key it holds in one
// go; a key that closes a window ends that window's loop only once the pass
// is over, and one that opens a window shows it only then. So a second key
// in the same pass waits, and is played after, to the window on top then.
bool &keyThisPass()
{
    static bool handled = false;
    return handled;
}

void noteKeyHandled()
{
    if (keyThisPass() || !qApp)
        return;
    keyThisPass() = true;
    QTimer::singleShot(0, qApp, [] { keyThisPass() = false; });
}

// A press whose shortcut check took it into the queue: the press itself,
// which follows, goes no further.
bool &pressTaken()
{
    static bool taken = false;
    return taken;
}

void playNext();

bool &playScheduled()
{
    static bool scheduled = false;
    return scheduled;
}

// Plays the next key after ms, once the events of this pass are handled. A
// timer of its own each time: Qt does not run a timer again while its last
// run is on the stack, and a key played may open a window that runs a loop
// of its own, in which the next key is played.
void schedulePlay(int ms)
{
    if (playScheduled() || waiting().isEmpty() || !qApp)
        return;
    playScheduled() = true;
    auto *timer = new QTimer(qApp);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, timer, [timer] {
        timer->deleteLater();
        playScheduled() = false;
        playNext();
    });
    timer->start(ms);
}

// Plays the first key waiting to the window on top, when one takes it.
void playNext()
{
    if (waiting().isEmpty())
        return;
    QPointer<QWidget> to = keyTarget();
    if (!to) {
        // Asked again a moment later: a run's end or a window's activation
        // makes a target.
        schedulePlay(10);
        return;
    }
    const TypedKey k = waiting().takeFirst();
    schedulePlay(0);
    if (k.type == QEvent::InputMethod) {
        QInputMethodEvent e;
        e.setCommitString(k.text);
        playedText() = &e;
        QCoreApplication::sendEvent(to, &e);
        playedText() = nullptr;
    } else {
        QKeyEvent e(k.type, k.key, k.modifiers, k.scanCode, k.virtualKey, k.nativeModifiers, k.text, k.autoRepeat, k.count);
        if (k.type == QEvent::KeyPress)
            playedPress() = std::make_pair(k.key, k.modifiers);
        QCoreApplication::sendEvent(to, &e);
        playedPress().reset();
        playedOverride() = nullptr;
    }
    noteKeyHandled();
}

void enqueue(const TypedKey &k, QWidget *window)
{
    waiting().append(k);
    if (window && !takesKeysAsTheyCome(window))
        lastKeyWindow() = window;
    // Played once a window on top takes it: after the run, or by a window
    // the run opened to ask the user.
    schedulePlay(0);
}

// Whether the user's key to window waits in the queue instead of reaching
// it now.
bool keyWaits(const QWidget *window)
{
    if (isHeld(window))
        return true;
    return !waiting().isEmpty() && !takesKeysAsTheyCome(window);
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
        if (e == playedOverride())
            return false;
        if (playedPress() && playedPress()->first == ke->key() && playedPress()->second == ke->modifiers()) {
            playedPress().reset();
            playedOverride() = e;
            return false;
        }
        // Qt drops a press to a window a dialog blocks after this check;
        // the key is the dialog's, and its release with it.
        if (blockedByDialog(window)) {
            enqueue(typedKey(*ke, QEvent::KeyPress), window);
            enqueue(typedKey(*ke, QEvent::KeyRelease), window);
        } else if (!window || !keyWaits(window)) {
            // The window system's key, at the window it was typed to
            // before any of its controls: the second of a pass waits.
            if (!qobject_cast<QWindow *>(receiver) || takesKeysAsTheyCome(window))
                return false;
            if (!keyThisPass()) {
                noteKeyHandled();
                return false;
            }
            enqueue(typedKey(*ke, QEvent::KeyPress), window);
            pressTaken() = true;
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
        if (e->type() == QEvent::KeyPress && pressTaken() && qobject_cast<QWindow *>(receiver)) {
            pressTaken() = false;
            e->accept();
            return true; // waits, taken at its shortcut check
        }
        if (blockedByDialog(window)) {
            e->accept();
            return true; // taken as its shortcut check came
        }
        if (!window || !keyWaits(window))
            return false;
        enqueue(typedKey(*static_cast<QKeyEvent *>(e), e->type()), window);
        e->accept();
        return true;
    }
    case QEvent::InputMethod: {
        if (e == playedText())
            return false;
        auto *ie = static_cast<QInputMethodEvent *>(e);
        if (ie->commitString().isEmpty() || !window || !(keyWaits(window) || blockedByDialog(window)))
            return false;
        TypedKey k;
        k.type = QEvent::InputMethod;
        k.text = ie->commitString();
        enqueue(k, window);
        e->accept();
        return true;
    }
    default:
        return false;
    }
}

bool actsAlone(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
    case QEvent::Drop:
    case QEvent::Close:
    case QEvent::ContextMenu:
        return true;
    default:
        return false;
    }
}

// Lets go of the windows held last. What the user did while they were held
// is queued, in Qt's queue or still the window system's: delivered now (of
// the kinds of events asked), it meets the filter, its keys to wait, the
// rest to be dropped. Then the windows take input again, and the keys are
// played.
void release(QEventLoop::ProcessEventsFlags delivered)
{
    QCoreApplication::processEvents(delivered);
    held().removeLast();
    if (held().isEmpty())
        schedulePlay(0);
}

// A dialog that blocks the windows under it is showing: the keys the window
// system still holds for them were typed before the dialog could have the
// keyboard, and are the dialog's. Qt drops a key to a blocked window before
// any filter sees it, so they are taken now, while the windows under are
// not yet blocked, as a run's end takes them: into the queue, to be played
// once the dialog has the keyboard.
void takeKeysTypedBeforeDialog(QObject *receiver, const QEvent &e)
{
    if (e.type() != QEvent::Show || !receiver->isWidgetType())
        return;
    auto *dialog = static_cast<QWidget *>(receiver);
    // Only a dialog a key opens, in the pass that key is handled: the keys
    // typed after it are still the window system's then.
    if (!keyThisPass() || !dialog->isWindow() || !dialog->isModal() || takesKeysAsTheyCome(dialog))
        return;
    Windows under;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w != dialog && w->isVisible())
            under.append(w);
    inputrules::holdInput(under);
    // What the window system holds, and no more: no timer of the program's
    // acts while the dialog is half shown.
    release(QEventLoop::ExcludeSocketNotifiers | QEventLoop::X11ExcludeTimers);
}

class InputRules : public QObject {
public:
    bool eventFilter(QObject *receiver, QEvent *e) override
    {
        takeKeysTypedBeforeDialog(receiver, *e);
        if (queueKey(receiver, e))
            return true;
        if (held().isEmpty() || !inputrules::isUserInput(*e) || !heldReceiver(receiver))
            return false;
        // A window's native side gets every close marked as the window
        // system's, the program's own close() too; its widget gets it so
        // marked only from the close box.
        if (e->type() == QEvent::Close && !receiver->isWidgetType())
            return false;
        // Refused where the user acts: the busy cursor shows, and one beep
        // tells that the click did nothing.
        if (actsAlone(e->type()) && !refusedThisRun()) {
            refusedThisRun() = true;
            ++refusals();
            QApplication::beep();
        }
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

void inputrules::holdInput(const Windows &windows)
{
    watchKeys();
    if (held().isEmpty())
        refusedThisRun() = false;
    held().append(windows);
}

void inputrules::releaseInput() { release(QEventLoop::AllEvents); }

void inputrules::queueInputTypedBefore(QWidget *window)
{
    holdInput({window});
    releaseInput();
}

bool inputrules::inputHeld(const QWidget *window) { return isHeld(window); }

void inputrules::takeKeysAsTheyCome(QWidget *window)
{
    watchKeys();
    window->setProperty(kAsTheyCome, true);
}

int inputrules::keysWaiting() { return int(waiting().size()); }

int inputrules::refusalsSignalled() { return refusals(); }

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
