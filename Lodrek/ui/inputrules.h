#pragma once

// What the program does with a key, a click or any other input of the
// user's hand that comes at the wrong moment. The rules, kept here together:
//
// - Every input of the user's hand (a key, the input method's text, a click,
//   the wheel, a drag, a finger, a pen, the close box) is handled in the
//   order made, each only once the program has finished what the one before
//   set in motion: the events and zero-delay calls it posted, the window it
//   opened shown and holding the keyboard, the window it closed gone and the
//   one under it holding the keyboard again, the row it wrote written. The
//   program knows that moment as the event loop has nothing of its own left
//   (atRest). An input that comes before it, or while inputs before it wait,
//   waits in one queue, and is played then: a key to the focus of the window
//   on top (Qt acts on an access key or a shortcut only in the window that
//   has the keyboard, so a key waits until that window has it, which it asks
//   for), a pointer's input to the window it was made to (a finger's or a
//   pen's as the window system gave it, so that Qt makes of it then what it
//   makes), a close box's close to its window. A key typed while a run works
//   (holdInput, releaseInput; BusyRun in ui/busyrun.h holds its windows so)
//   waits too. Keys are key presses and releases, the input method's text,
//   and so the shortcuts and access keys they make. A key the window system
//   sends to a window a dialog blocks was typed before the window manager
//   gave the dialog the keyboard: it is the dialog's (Qt drops a key to a
//   blocked window unseen). A progress window takes its own keys (Esc, its
//   button's access key) and the clicks made while it shows as they come
//   (Esc or a click on its button cancels); every other key, typed before it
//   showed (queueInputTypedBefore) or while it shows, waits for the window on
//   top after it, and is dropped when the work ends in a refusal, which says
//   so (dropKeysTypedDuringWork). Under X11 a click the window manager holds (its
//   grab) still comes before the keys typed after it: each key tells of the
//   buttons down as it was typed, and the keys typed while a press on the
//   program's windows is held wait for it. A window that closes with the
//   keyboard hands it to the window under it, which takes it back from a
//   window manager that parks it on a window of its own. The program asks
//   the window system for its own windows' input only.
// - Any other input of the user's hand (the pointer, the wheel, a touch, a
//   pen, a drag and its drop, the window's close box) made to a window a run
//   holds, or whose turn comes while a run holds its window, is dropped,
//   never played after it: a position means what the screen showed, and
//   during a run it showed the busy cursor. The first such input a run
//   refuses beeps once. A pointer's input to a window that an input before
//   it has closed, or that a dialog an input before it opened blocks, is
//   dropped too, as Qt drops one made to it then. What is left waiting when
//   the program ends is said in one message (sayInputsLeftAtEnd).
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
// for a key, a pointer, a finger, a pen, an input method or the window's
// close box, marked as coming from the window system, the events Qt makes
// itself from such input (shortcuts, gestures, input method text), and a
// drag's entering, moves and drop, which Qt never marks. What only ends or
// leaves what began before (a release, a touch's end, the pointer leaving)
// does not act; neither does input the program sends itself.
bool isUserInput(const QEvent &e);

// From now until the matching releaseInput, the user's keys to windows (and
// to everything inside them) wait in the queue and the rest of the user's
// input to them is dropped; a window among them that takes input as it comes
// (takeKeysAsTheyCome) is not held. Holds nest.
void holdInput(const QList<QPointer<QWidget>> &windows);
// Takes what the user did meanwhile, still queued in Qt's queue or the
// window system's (keys into the queue, the rest dropped), then ends the
// last hold; the keys waiting are played once the program can take them.
void releaseInput();
// Takes the input queued now for window, which has just shown, as a hold
// takes it: the keys wait for the window on top after it, the rest is
// dropped. For a window that takes only the keys typed while it shows.
void queueInputTypedBefore(QWidget *window);
// Whether the user's input to window is held now: a run holds it.
bool inputHeld(const QWidget *window);

// A window that takes its own keys (Esc, its button's access key) typed
// while it shows as they come, and no other (a progress window): the rest
// wait while it is on top. Its clicks and its close box act as they come
// too, whatever the program is busy with.
void takeKeysAsTheyCome(QWidget *window);

// The work a progress window showed for ends in a refusal: the keys typed
// while it showed, still waiting, are dropped, not played into the message
// that says so (where an Enter would close it unread) nor after it. How
// many keys that typed something were dropped, for the message to say.
int dropKeysTypedDuringWork();

// The inputs made and not yet handled.
int keysWaiting();
// At the program's end: takes what the user did that the program has not
// handled (made after the input that ended it, still waiting), and says in
// one message how many inputs that acted are left unused.
void sayInputsLeftAtEnd();
// Whether the program has finished what the user's last input set in
// motion, and nothing waits.
bool atRest();
// For tests: how many times the program signalled an input it refused.
int refusalsSignalled();

// Once at the start: under X11, the build without its X11 part says that
// it lacks it, and that keys typed may be lost there.
void sayWhatTheWindowSystemLacks();

// Whether panel is the one the user works in now: the innermost one
// running, or any panel while none runs.
bool panelOnTop(const xParentCtrl &panel);

// Once for the application: an access key (Alt and a button's underlined
// letter) clicks its button as it is pressed.
void clickAccessKeysAtOnce();

} // namespace inputrules
