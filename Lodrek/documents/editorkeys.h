#pragma once

#include <functional>

class QKeyEvent;
class QWidget;
class xParentCtrl;

// The keys of a document editor: Esc cancels, F1 opens its help, Ctrl+Tab
// goes from the rows grid to the first header field and from anywhere else
// to the grid, Enter and Shift+Enter move the focus forward and back. True
// when the key was used.
bool documentEditorKey(xParentCtrl &editor, QKeyEvent *e, QWidget &grid, QWidget &firstField,
                       const std::function<void()> &cancel, const std::function<void()> &help);
