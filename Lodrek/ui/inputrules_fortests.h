#pragma once

// What the tests ask of the input rules (ui/inputrules.h); the program
// itself asks none of it.

class QWidget;

namespace inputrules {

// The inputs made and not yet handled: keys, clicks, a finger's or a pen's
// input, close boxes waiting their turn.
int inputsWaiting();
// Whether the program has finished what the user's last input set in
// motion (the window manager done with a window it closed), and nothing
// waits.
bool atRest();
// Whether the user's input to window is held now: a run holds it.
bool inputHeld(const QWidget *window);
// How many times the program signalled an input it refused.
int refusalsSignalled();

} // namespace inputrules
