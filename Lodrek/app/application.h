#pragma once

#include <QString>

// The program: start-up, the main window's event loop, shutdown.
int lodrekMain(int argc, char **argv);

// Everything after the application object exists: a file-size limit's
// signal ignored, the single-instance check, the look, the main window and
// its loop, and on the way out the stored settings. lockFolder: where the
// single-instance lock lives (empty: the user's runtime folder). Returns the
// program's exit code.
int runLodrek(const QString &lockFolder = QString());

// The window font the program sets at start: the system's own at 12 pixels.
void setProgramFont();

// Gives the main page's column buttons their work: every subsystem with
// panels registers its buttons here. Called once, before the main page is
// built.
void registerColumnButtons();
