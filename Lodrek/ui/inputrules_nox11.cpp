#include "ui/inputrules_windowsystem.h"

// A window system other than X11 hands the keyboard on as windows close,
// and gives each key and click to the window it was made in, itself.

void inputrules::windowsystem::start() {}

void inputrules::windowsystem::watch(QWindow *) {}

QWindow *inputrules::windowsystem::windowWithTheKeyboard() { return nullptr; }
