#pragma once

class GridCtrl;
class QWidget;

// The saved state of the company selection window and the template chooser:
// the window's placement and its grid's columns, framed, in a Params slot.
// A slot that is empty or does not read leaves the built-in layout.
void restoreDialogState(QWidget &window, GridCtrl &grid, int slot);
void storeDialogState(const QWidget &window, const GridCtrl &grid, int slot);
