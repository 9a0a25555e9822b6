#include "ui/inputrules.h"

#include "ui/panel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDropEvent>
#include <QEvent>
#include <QShortcutEvent>
#include <QWidget>
#include <QWindow>
#include <algorithm>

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

// The windows whose input is dropped now: one entry per hold.
QList<Windows> &held()
{
    static QList<Windows> list;
    return list;
}

bool isHeld(const QWidget *window)
{
    return std::any_of(held().cbegin(), held().cend(), [window](const Windows &ws) { return ws.contains(window); });
}

// The window the event is for: a widget's window, a native window's widget;
// a shortcut's or an action's, the window of the widget it belongs to.
bool heldReceiver(QObject *receiver)
{
    if (receiver->isWidgetType())
        return isHeld(static_cast<QWidget *>(receiver)->window());
    if (auto *native = qobject_cast<QWindow *>(receiver)) {
        for (const Windows &ws : std::as_const(held()))
            for (const QPointer<QWidget> &w : ws)
                if (w && w->windowHandle() == native)
                    return true;
        return false;
    }
    for (QObject *o = receiver->parent(); o; o = o->parent())
        if (o->isWidgetType())
            return isHeld(static_cast<QWidget *>(o)->window());
    return true; // a shortcut of no window: nothing of the hold's
}

class InputDrop : public QObject {
public:
    bool eventFilter(QObject *receiver, QEvent *e) override
    {
        if (!inputrules::isUserInput(*e) || !heldReceiver(receiver))
            return false;
        // A window's native side gets every close marked as the window
        // system's, the program's own close() too; its widget gets it so
        // marked only from the close box.
        if (e->type() == QEvent::Close && !receiver->isWidgetType())
            return false;
        // Not taken: a close box's close refused, a drop not accepted.
        e->ignore();
        return true;
    }
};

InputDrop &inputDrop()
{
    static InputDrop filter;
    return filter;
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
    if (held().isEmpty())
        qApp->installEventFilter(&inputDrop());
    held().append(windows);
}

void inputrules::releaseInput()
{
    // What the user did while the windows were held is queued, in Qt's queue
    // or still the window system's: delivered now, it meets the filter and
    // is dropped. Then the windows take input again.
    QCoreApplication::processEvents();
    held().removeLast();
    if (held().isEmpty())
        qApp->removeEventFilter(&inputDrop());
}

void inputrules::dropQueuedInput(QWidget *window)
{
    holdInput({window});
    releaseInput();
}

bool inputrules::inputHeld(const QWidget *window) { return isHeld(window); }

bool inputrules::panelOnTop(const xParentCtrl &panel) { return PanelHost::Depth() == 0 || currentPanel() == &panel; }

void inputrules::clickAccessKeysAtOnce()
{
    static QPointer<QObject> filter;
    if (filter || !qApp)
        return;
    filter = new AccessKeyClick(qApp);
    qApp->installEventFilter(filter);
}
