#pragma once

// What of the user's input only the window system itself can tell or do,
// behind one seam: the input rules (ui/inputrules.cpp) call the first part,
// and the window system's part calls the second. Under X11
// (inputrules_x11.cpp, built where the X11 libraries are found) a window
// that closes hands the keyboard on (the program holds it while the window
// manager deals with the closing), a key the server sent to a window gone
// is the window on top's, and a click the window manager holds is awaited,
// each from what the server tells of the program's own windows only;
// elsewhere (inputrules_nox11.cpp) the window system does all that itself.

#include <QString>

class QWindow;

namespace inputrules::windowsystem {

// The window system's side.
// Once, as the rules begin to watch the input.
void start();
// A top-level window of the program has shown: as it closes it hands the
// keyboard on.
void watch(QWindow *window);
// The program's window the window system sends the keys to now, showing;
// null where it sends them to none of them, or cannot say.
QWindow *windowWithTheKeyboard();
// Whether the program holds the keyboard now, as the window manager deals
// with a window of the program's that closed: the keys typed meanwhile are
// the program's, wherever the window manager puts the keyboard.
bool holdsTheKeyboard();
// What the user is told once at the start under the window system Qt names
// platform ("xcb", "wayland"): under X11 by the build without the X11 part,
// which the program then needs, that it lacks it; else "".
QString partLackingUnder(const QString &platform);

// The rules' side.
// The program's window on top, showing: the one the user's next key is
// for, and the one the keyboard goes back to when the window system takes
// it elsewhere; null while none shows. The one definition, which the rules
// play their keys by too.
QWindow *windowOnTop();
// A press on one of the program's windows the window manager holds, made at
// time (the window system's clock) or before: the keys typed after it wait
// for it.
void pressComing(ulong time);
// The presses awaited will not come (the window manager kept them).
void pressesNotComing();
// A key the window system sent, made at time while the press awaited was
// down: it was typed after the press.
void keyWhileAPressIsHeld(ulong time, quint32 code, bool press);

} // namespace inputrules::windowsystem
