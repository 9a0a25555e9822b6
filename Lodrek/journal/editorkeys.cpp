/*
 * Tests a key press against the shared panel keys in turn; the first match acts and returns true,
 * and false leaves the key to the caller.
 */
#include "journal/editorkeys.h"

#include "ui/panel.h"

#include <QApplication>
#include <QKeyEvent>

bool journalPanelKey(xParentCtrl &panel, QKeyEvent *e, const std::function<void()> &escape, QWidget *grid, QWidget *back)
{
    // The keypad's Enter carries KeypadModifier and would otherwise fail the comparisons with
    // NoModifier and ShiftModifier.
    const auto mods = e->modifiers() & ~Qt::KeypadModifier;
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    if (e->key() == Qt::Key_Escape && mods == Qt::NoModifier) {
        escape();
        return true;
    }
    if (e->key() == Qt::Key_F1 && mods == Qt::NoModifier) {
        panel.ShowHelp();
        return true;
    }
    if (grid && back && (e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab) && mods == Qt::ControlModifier) {
        QWidget *f = QApplication::focusWidget();
        // Focus in a child widget of the grid counts as being in the grid.
        if (f && (f == grid || grid->isAncestorOf(f)))
            back->setFocus();
        else
            grid->setFocus();
        return true;
    }
    if (enter && (mods == Qt::NoModifier || mods == Qt::ShiftModifier)) {
        if (mods == Qt::NoModifier)
            panel.FocusNext();
        else
            panel.FocusPrev();
        return true;
    }
    return false;
}
