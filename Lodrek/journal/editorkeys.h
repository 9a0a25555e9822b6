#pragma once

#include <functional>

class QKeyEvent;
class QWidget;
class xParentCtrl;

// The keys of the journal's panels: Esc runs escape, F1 opens the panel's
// help topic, Enter and Shift+Enter move the focus on and back, and (when a
// grid is given) Ctrl+Tab moves it between the grid and the field `back`.
// True when the key was used.
bool journalPanelKey(xParentCtrl &panel, QKeyEvent *e, const std::function<void()> &escape, QWidget *grid = nullptr,
                     QWidget *back = nullptr);
