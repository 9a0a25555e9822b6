#include "ui/busyrun.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace {

// The input a user makes to act: a press, a double click, a key, the wheel,
// a shortcut, a context menu. Releases pass: one whose press was dropped does
// nothing, and one whose press came before the run only ends that press.
bool isUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
        return true;
    default:
        return false;
    }
}

using Windows = QList<QPointer<QWidget>>;

// The windows whose input is dropped now: one entry per run, and one per
// window dropping what was queued before it showed.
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
    return true; // a shortcut of no window: nothing of the run's
}

class InputDrop : public QObject {
public:
    bool eventFilter(QObject *receiver, QEvent *e) override
    {
        if (!isUserInput(e->type()))
            return false;
        // A shortcut is sent by Qt for a key the user pressed; other input
        // the program sends itself is its own.
        if (e->type() != QEvent::Shortcut && !e->spontaneous())
            return false;
        return heldReceiver(receiver);
    }
};

InputDrop &inputDrop()
{
    static InputDrop filter;
    return filter;
}

void hold(const Windows &windows)
{
    if (held().isEmpty())
        qApp->installEventFilter(&inputDrop());
    held().append(windows);
}

// What the user did while the windows were held is queued, in Qt's queue or
// still the window system's: delivered now, it meets the filter and is
// dropped. Then the windows take input again.
void dropQueuedAndRelease()
{
    QCoreApplication::processEvents();
    held().removeLast();
    if (held().isEmpty())
        qApp->removeEventFilter(&inputDrop());
}

int &runs()
{
    static int count = 0;
    return count;
}

int &runsStarted()
{
    static int count = 0;
    return count;
}

} // namespace

BusyRun::BusyRun()
{
    ++runs();
    ++runsStarted();
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    Windows open;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible())
            open.append(w);
    hold(open);
}

BusyRun::~BusyRun()
{
    dropQueuedAndRelease();
    QApplication::restoreOverrideCursor();
    --runs();
}

bool BusyRun::isRunning() { return runs() > 0; }

int BusyRun::started() { return runsStarted(); }

BusyPause::BusyPause()
{
    if (!BusyRun::isRunning())
        return;
    QApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
    m_paused = true;
}

BusyPause::~BusyPause()
{
    if (m_paused)
        QApplication::restoreOverrideCursor();
}

void dropQueuedInput(QWidget *window)
{
    hold({window});
    dropQueuedAndRelease();
}
