#pragma once

// The input rules: what the program does with an input of the user's hand
// (a key, the input method's text, a click, the wheel, a drag, a finger, a
// pen, a window's close box), whenever it comes. A change is checked against
// this. Every rule asks two tables in inputrules.cpp: kHand gives each event
// its part in the hand's input, kParts what the program does with an input
// of that part in each state (SteppedWork asks them through
// isUserInputThatActs). The parts:
//
//   Key         a key's press, its shortcut check, the shortcut or the input
//               method's text Qt makes of keys
//   KeyRelease  a key's release
//   Begins      begins a press: a button's press, a finger or a pen put down
//   Again       a double click: Qt's event for the second of two quick
//               presses, in place of that press's Begins
//   Continues   goes on with a press: the pointer moved with a button down,
//               a finger or a pen moved, a drag moved
//   Ends        ends a press: a button's release, a finger lifted or
//               cancelled, a pen lifted
//   Hovers      the pointer where it is, nothing down
//   Whole       begins and ends in one: the wheel, the close box, a drop, a
//               context menu
//   Other       any other input of the window system's (a gesture)
//
// What acts of its own (isUserInputThatActs): all but KeyRelease, Ends and
// Hovers, and only the window system's (Qt's own events made of it count as
// its: a shortcut, a gesture, the input method's text, a drag's events);
// what the program sends itself never does.
//
// What the program does with each, by the state it is in:
//
//                 at rest  busy, or       a run holds    a progress    a box ends or    the program
//                          inputs wait    its window     window shows  interrupts work  ends
//   Key           acts     waits          waits (1)      own: acts;    typed during     counted unused
//                                                        rest waits(1) work: dropped
//   KeyRelease    acts     waits          waits (1)      as its press  as its press     -
//   Begins        acts     waits          dropped, beep  its own: acts -                counted unused
//   Again         acts     with its press dropped, beep  its own: acts -                -
//   Continues     acts     with its press dropped        its own: acts -                -
//   Ends          acts     with its press as when busy   its own: acts -                -
//   Hovers        acts     acts           acts           acts          -                -
//   Whole         acts     waits          dropped, beep  its own: acts -                counted unused
//   Other         acts     acts           dropped        acts          -                counted unused
//
//   (1) marked typed during work: the box that ends or interrupts the work
//       drops it, and says how many keys it dropped. Work that ends in no
//       box leaves the mark with no meaning: once the first input waiting
//       is played, the keys are played in their turn as if typed then, and
//       a box a played key opens (a question) takes them in their turn.
//
// - At rest: the program has finished what the input before set in motion
//   (the events and zero-delay calls it posted, the window it opened shown
//   with the keyboard, the window it closed gone, the row it wrote written).
//   It is at rest when the event loop has handled nothing between two looks
//   (a posted event of the lowest priority, then a timer of no delay). What
//   is counted as handled ("seen"): every event, the program's and the
//   window system's, but the looks' own, and the steps of work in steps
//   (SteppedWork: a timer that fires again and again, from its second
//   firing, with what it sends and posts; a single-shot timer is never such
//   work, whatever number it has).
// - Busy, or inputs wait: an input that "waits" goes into one queue, in the
//   order made, and is played once every input before it has been and the
//   program is at rest from the one before. "With its press": goes on with
//   the press before it while nothing waits, else waits behind it; dropped
//   when that press was dropped.
// - Played in its turn: a key to the focus of the window on top, once that
//   window has the keyboard (Qt acts on an access key or a shortcut only in
//   the window that has it), which it asks for; a pointer's input to the
//   window it was made to (a finger's or a pen's as the window system gave
//   it, so that Qt makes of it then what it makes); a close box's close to
//   its window. A played press lets its own shortcut check through; a press
//   whose shortcut check took it into the queue goes no further itself. A
//   played release that handled nothing but itself and left nothing posted
//   (a call waiting in the queue) leaves the program at rest, so that the
//   next input goes on at once; one that posted a call waits for it. A
//   pointer's input whose turn comes while its window is held, closed by an
//   input before it, or blocked by a dialog an input before it opened, is
//   dropped, as Qt drops one made to it then.
// - A run holds its windows (holdInput, releaseInput; BusyRun in
//   ui/busyrun.h): what is dropped is never played after (a position means
//   what the screen showed, and during a run it showed the busy cursor);
//   the first input of a run the user made on purpose beeps, once.
// - A progress window (takeClicksAndOwnKeysAsTheyCome) takes its own keys
//   (Esc, its button's access key), its clicks and its close box as they
//   come, whatever waits (Esc or a click on its button cancels). Every other
//   key typed while it shows waits for the window on top after it. As it
//   shows, the keys typed for it before are queued too
//   (queueKeysTypedBeforeItShowed), not marked typed during work.
// - A box that ends or interrupts work (an information, a warning, a
//   question: ui/messages.h) drops the keys typed during work still waiting
//   (dropKeysTypedDuringWork), none played into it (where an Enter would
//   close it unread) nor after it, and says how many.
// - A key the window system sends to a window a dialog blocks was typed
//   before the window manager gave the dialog the keyboard: it is the
//   dialog's (Qt drops a key to a blocked window unseen). Under X11 a click
//   the window manager holds (its grab) still comes before the keys typed
//   after it: each key tells of the buttons down as it was typed, and the
//   keys typed while a press on the program's windows is held wait for it.
//   A window that closes with the keyboard hands it to the window under it,
//   which takes it back from a window manager that parks it on a window of
//   its own; the program holds the keyboard until the window manager has
//   dealt with the closing, so that a key typed meanwhile is the program's.
//   The program asks the window system for its own windows' input only.
// - What is left waiting when the program ends is said in one message
//   (sayInputsLeftAtEnd): the inputs counted unused above.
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

// Whether e is input of the user's hand that acts of its own: everything Qt
// delivers for a key's press, a pointer, a finger, a pen, an input method or
// the window's close box, marked as coming from the window system, the
// events Qt makes itself from such input (shortcuts, gestures, input method
// text), and a drag's entering, moves and drop, which Qt never marks. Not
// what only goes with or ends what began before (a key's or a button's
// release, a touch's end, the pointer leaving), nor input the program sends
// itself.
bool isUserInputThatActs(const QEvent &e);

// From now until the matching releaseInput, the user's keys to windows (and
// to everything inside them) wait in the queue and the rest of the user's
// input to them is dropped; a window among them that takes input as it comes
// (takeClicksAndOwnKeysAsTheyCome) is not held. Holds nest.
void holdInput(const QList<QPointer<QWidget>> &windows);
// Takes what the user did meanwhile, still queued in Qt's queue or the
// window system's (keys into the queue, the rest dropped), then ends the
// last hold; the keys waiting are played once the program can take them.
void releaseInput();
// Takes the keys typed for window before it showed, still queued (it has
// just shown): they wait for the window on top after it, not marked typed
// during work. For a window that takes only its own keys typed while it
// shows (a progress window); its clicks and its close box act as they come,
// as ever.
void queueKeysTypedBeforeItShowed(QWidget *window);

// A window that takes its own keys (Esc, its button's access key) typed
// while it shows as they come, and no other (a progress window): the rest
// wait while it is on top. Its clicks and its close box act as they come
// too, whatever the program is busy with.
void takeClicksAndOwnKeysAsTheyCome(QWidget *window);

// A box ends or interrupts the work (an information, a warning, a
// question): the keys typed while it ran, still waiting (to the windows a
// run held, to a progress window while it showed), are dropped, not played
// into the box (where an Enter would close it unread) nor after it. How many
// keys that typed something were dropped, for the box to say.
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
