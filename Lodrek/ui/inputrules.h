#pragma once

// The input rules: what the program does with an input of the user's hand
// (a key, the input method's text, a click, the wheel, a drag, a finger, a
// pen, a window's close box), whenever it comes. A change is checked against
// this. Every rule asks one table (kHand in inputrules.cpp; SteppedWork asks
// it through isUserInput), which gives each event its part in the hand's
// input:
//
//   Key         a key's press, its shortcut check, the shortcut or the input
//               method's text Qt makes of keys
//   KeyRelease  a key's release
//   Begins      begins a press: a button's press, a finger or a pen put down
//   Again       a double click (its first press's)
//   Continues   goes on with a press: the pointer moved with a button down,
//               a finger or a pen moved, a drag moved
//   Ends        ends a press: a button's release, a finger lifted or
//               cancelled, a pen lifted
//   Hovers      the pointer where it is, nothing down
//   Whole       begins and ends in one: the wheel, the close box, a drop, a
//               context menu
//   Other       any other input of the window system's (a gesture)
//
// What acts (isUserInput): all but KeyRelease, Ends and Hovers, and only the
// window system's (Qt's own events made of it count as its: a shortcut, a
// gesture, the input method's text, a drag's events); what the program sends
// itself never does.
//
// What waits, and for what:
// - Every input waits its turn in one queue, in the order made: it is handled
//   once every input before it has been, and once the program is at rest
//   from the one before (what it set in motion done: the events and
//   zero-delay calls it posted, the window it opened shown with the
//   keyboard, the window it closed gone, the row it wrote written). At rest
//   means the event loop has handled nothing between two looks (a posted
//   event of the lowest priority, then a timer of no delay). What is counted
//   as handled ("seen"): every event, the program's and the window system's,
//   but the looks' own, and the steps of work in steps (SteppedWork: a timer
//   that fires again and again, from its second firing, with what it sends
//   and posts; a single-shot timer is never such work, whatever number it
//   has). An input that comes before that moment, or while inputs wait,
//   goes into the queue.
// - Played in its turn: a key to the focus of the window on top, once that
//   window has the keyboard (Qt acts on an access key or a shortcut only in
//   the window that has it), which it asks for; a pointer's input to the
//   window it was made to (a finger's or a pen's as the window system gave
//   it, so that Qt makes of it then what it makes); a close box's close to
//   its window. A played press lets its own shortcut check through; a press
//   whose shortcut check took it into the queue goes no further itself. A
//   played release that handled nothing but itself and left nothing posted
//   (a call waiting in the queue) leaves the program at rest, so that the
//   next input goes on at once; one that posted a call waits for it.
// - Begins and Whole wait for the program's rest; Again, Continues and Ends
//   go with the press before them while nothing waits, and are dropped with
//   it when it was dropped; Hovers always pass.
// - While a run holds windows (holdInput, releaseInput; BusyRun in
//   ui/busyrun.h): keys to them (Key, KeyRelease) wait, and are dropped when
//   the run ends in a refusal, which says so (dropKeysTypedDuringWork);
//   every other input that acts is dropped, never played after (a position
//   means what the screen showed, and during a run it showed the busy
//   cursor), the first of a run that the user made on purpose (Begins,
//   Again, Whole) beeping once; Ends and Hovers are not the hold's, they go
//   by the rules above.
//   A pointer's input whose turn comes while its window is held, closed by
//   an input before it, or blocked by a dialog an input before it opened,
//   is dropped too, as Qt drops one made to it then.
// - A progress window (takeClicksAndOwnKeysAsTheyCome) takes its own keys
//   (Esc, its button's access key), its clicks and its close box as they
//   come, whatever waits (Esc or a click on its button cancels); every other
//   key, typed before it showed (queueInputTypedBefore) or while it shows,
//   waits for the window on top after it, and is dropped when the work ends
//   in a refusal, which says so (dropKeysTypedDuringWork).
// - A key the window system sends to a window a dialog blocks was typed
//   before the window manager gave the dialog the keyboard: it is the
//   dialog's (Qt drops a key to a blocked window unseen). Under X11 a click
//   the window manager holds (its grab) still comes before the keys typed
//   after it: each key tells of the buttons down as it was typed, and the
//   keys typed while a press on the program's windows is held wait for it.
//   A window that closes with the keyboard hands it to the window under it,
//   which takes it back from a window manager that parks it on a window of
//   its own. The program asks the window system for its own windows' input
//   only.
// - What is left waiting when the program ends is said in one message
//   (sayInputsLeftAtEnd): the keys, presses and what begins and ends in one.
// - Only the panel on top acts: a late click or a queued call that reaches a
//   panel under another does nothing (panelOnTop, which ui/panel.cpp asks),
//   and an access key clicks its button as it is pressed, on the window on
//   top then (clickAccessKeysAtOnce).
//
// What the tests ask of the rules is in ui/inputrules_fortests.h.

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
// (takeClicksAndOwnKeysAsTheyCome) is not held. Holds nest.
void holdInput(const QList<QPointer<QWidget>> &windows);
// Takes what the user did meanwhile, still queued in Qt's queue or the
// window system's (keys into the queue, the rest dropped), then ends the
// last hold; the keys waiting are played once the program can take them.
void releaseInput();
// Takes the input queued now for window, which has just shown, as a hold
// takes it: the keys wait for the window on top after it, the rest is
// dropped. For a window that takes only the keys typed while it shows.
void queueInputTypedBefore(QWidget *window);

// A window that takes its own keys (Esc, its button's access key) typed
// while it shows as they come, and no other (a progress window): the rest
// wait while it is on top. Its clicks and its close box act as they come
// too, whatever the program is busy with.
void takeClicksAndOwnKeysAsTheyCome(QWidget *window);

// The work ends in a refusal: the keys typed while it ran, still waiting
// (to the windows a run held, to a progress window while it showed), are
// dropped, not played into the message that says so (where an Enter would
// close it unread) nor after it. How many keys that typed something were
// dropped, for the message to say.
int dropKeysTypedDuringWork();

// At the program's end: takes what the user did that the program has not
// handled (made after the input that ended it, still waiting), and says in
// one message how many inputs that acted are left unused.
void sayInputsLeftAtEnd();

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
