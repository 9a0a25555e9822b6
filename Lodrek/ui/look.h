#pragma once

#include <QColor>

class QApplication;
class QStyle;

// The program's look: the light blue face colour, push buttons drawn from the
// button faces of LodrekImg ("btn" normal, "btn1" under the mouse, "Butt"
// pressed, "Butt0" disabled, the frame outside the hot spots kept, the middle
// stretched), the program's pictures on dialog and message-box buttons, and
// the window icons "Lodrek16" and "Lodrek48".
//
// Called once at start-up, after the QApplication exists and before any window.
void applyLodrekLook(QApplication &app);

QColor lodrekFaceColor(); // RGB(195, 227, 255)

// The style applyLodrekLook installs; for windows that want it without the
// application-wide setting (tests, previews). The caller owns it.
QStyle *createLodrekStyle();
