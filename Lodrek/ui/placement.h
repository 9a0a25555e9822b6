#pragma once

#include <QMargins>
#include <QRect>

class QByteArray;
class QWidget;

// A window's placement kept in the settings opens whole on the screens there
// are now: the window with its frame is moved, and when it must be shrunk,
// into the available area of the screen it opens on (the one that holds most
// of it, else the primary screen). A placement that fits stays as it was
// kept. Every window that keeps its placement restores it through here, so
// that one moved from a larger screen keeps its buttons within reach.

// The rule: `window` is the window's own rectangle (without its frame),
// `frame` the frame's margins around it and `available` the screen's free
// area; the result is the window's rectangle whose frame lies within it.
QRect fitPlacement(const QRect &window, const QMargins &frame, const QRect &available);

// Places the not yet shown `window` at `placement` (its own rectangle, as
// QWidget::geometry gives it), fitted to its screen.
void restorePlacement(QWidget &window, const QRect &placement);

// Restores what QWidget::saveGeometry wrote, fitted to its screen; false when
// the bytes do not read (the window stays as it was).
bool restorePlacement(QWidget &window, const QByteArray &savedGeometry);
