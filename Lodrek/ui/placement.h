#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

#include <functional>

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

// Whether a kept rectangle, by its edges, is one a screen can hold: one with
// a corner out of any screen's reach is damaged and is not restored.
bool placementInReach(qint64 left, qint64 top, qint64 right, qint64 bottom);

// Where the placements read the frame the window system gave a shown window:
// its frame geometry (no source), or a stand-in's margins, none while the
// window is not framed yet. The offscreen platform tests run on frames every
// window at once; tests stand in a window manager's frame, which comes after
// the window shows (ui/placement_fortests.h).
using FrameSource = std::function<QMargins(const QWidget &window)>;

// Places the not yet shown `window` at `placement` (its own rectangle, as
// QWidget::geometry gives it), fitted to its screen.
void restorePlacement(QWidget &window, const QRect &placement);

// Places the not yet shown `window`, which keeps no placement (or one that
// did not read), at its first size: centred over the window it opens over
// (its parent's, when that is on the screen), else on the primary screen,
// and fitted to that screen as a kept placement is (restorePlacement), so
// that a window whose first size is larger than a small screen opens whole.
void placeFirst(QWidget &window);

// Restores what QWidget::saveGeometry wrote, fitted to its screen; false when
// the bytes do not read (the window stays as it was). The bytes are read here,
// not by QWidget::restoreGeometry: that one refuses bytes written on a screen
// of another width (by more than a quarter), leaving the window at its
// default size, and moves the rest by a rule of its own.
bool restorePlacement(QWidget &window, const QByteArray &savedGeometry);

// Restores a window's kept state, whose placement is `savedGeometry` (what
// QWidget::saveGeometry wrote): when those bytes read, `restoreRest` restores
// the state's other parts (the columns, the text size) and the placement is
// restored; when they do not, the state is damaged and nothing of it is
// taken, not even its other parts, and false is returned, for the caller to
// place the window first (placeFirst).
bool restoreKeptState(QWidget &window, const QByteArray &savedGeometry, const std::function<void()> &restoreRest);

// A drop-down the program places itself opens whole in the available area of
// the screen, as a combo box's own list does: under its field when it fits
// there, else over it, else on the side with more room, cut to it; moved left
// (or right) to stay within the screen, and narrowed to it when wider.
// `field` is the field's rectangle and the result the drop-down's, both on
// the screen; `drop` its size.
QRect dropPlacement(const QRect &field, const QSize &drop, const QRect &available);

// The same under `field` (a widget on the screen) in the available area of
// the screen it is on.
QRect dropPlacement(const QWidget &field, const QSize &drop);

// The width a window's title bar needs to show its whole title: the title
// in a bold title font, with the icon and the buttons of the style's title
// bar (the window system draws its own, these are the likeliest).
int titleBarWidth(const QWidget &window);

// Keeps `window` at least as wide as its title bar needs (titleBarWidth),
// now and whenever its title changes.
void keepTitleWhole(QWidget &window);
