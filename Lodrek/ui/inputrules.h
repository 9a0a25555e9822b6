#pragma once

// What the program does with a key, a click or any other input of the
// user's hand that comes at the wrong moment. Three rules, kept here
// together:
//
// - Input made while a run works is dropped, never played after it
//   (holdInput, releaseInput; BusyRun in ui/busyrun.h holds its windows so).
//   It is told by its class, whatever the device: every event Qt makes from
//   the user's hand (keys, mouse, wheel, touch, tablet, gestures, drag and
//   drop, input method, shortcuts, context menus, the window's close box).
// - A window that has just shown takes none of what the user made before
//   it showed (dropQueuedInput).
// - Only the panel on top acts: a late click or a queued call that reaches a
//   panel under another does nothing (panelOnTop, which ui/panel.cpp asks),
//   and an access key clicks its button as it is pressed, on the window on
//   top then (clickAccessKeysAtOnce).

#include <QList>
#include <QPointer>

class QEvent;
class QWidget;
class xParentCtrl;

namespace inputrules {

// Whether e is input of the user's hand that acts: everything Qt delivers
// for a key, a pointer, a finger, a pen, a drag, an input method or the
// window's close box, marked as coming from the window system, and the
// events Qt makes itself from such input (shortcuts, gestures, input method
// text). What only ends or leaves what began before (a release, a touch's
// end, the pointer leaving) does not act; neither does input the program
// sends itself.
bool isUserInput(const QEvent &e);

// From now until the matching releaseInput, the user's input to windows (and
// to everything inside them) is dropped. Holds nest.
void holdInput(const QList<QPointer<QWidget>> &windows);
// Drops what the user did meanwhile, still queued in Qt's queue or the window
// system's, then ends the last hold.
void releaseInput();
// Drops the input queued now for window: a window that has just shown takes
// none the user made before it showed.
void dropQueuedInput(QWidget *window);
// Whether the user's input to window is dropped now: a run holds it.
bool inputHeld(const QWidget *window);

// Whether panel is the one the user works in now: the innermost one
// running, or any panel while none runs.
bool panelOnTop(const xParentCtrl &panel);

// Once for the application: an access key (Alt and a button's underlined
// letter) clicks its button as it is pressed.
void clickAccessKeysAtOnce();

} // namespace inputrules
