/*
 * Gives a document editor one set of keys for its header fields and rows grid; a key not used here
 * returns false and is left to the caller.
 */
#include "documents/editorkeys.h"

#include "forms/formbuilder.h"
#include "ui/panel.h"

#include <QApplication>
#include <QKeyEvent>

bool documentEditorKey(xParentCtrl &editor, QKeyEvent *e, QWidget &grid, QWidget &firstField,
                       const std::function<void()> &cancel, const std::function<void()> &help)
{
    // Qt flags numeric pad keys; without the flag the exact comparisons below hold for them too.
    const auto mods = e->modifiers() & ~Qt::KeypadModifier;
    if (e->key() == Qt::Key_Escape && mods == Qt::NoModifier) {
        cancel();
        return true;
    }
    if (e->key() == Qt::Key_F1 && mods == Qt::NoModifier) {
        help();
        return true;
    }
    if ((e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab) && mods == Qt::ControlModifier) {
        QWidget *f = QApplication::focusWidget();
        // An open cell editor holds the focus as a descendant of the grid, so it counts as the
        // grid.
        if (f && (f == &grid || grid.isAncestorOf(f)))
            firstField.setFocus();
        else
            grid.setFocus();
        return true;
    }
    if (form::isEnter(e, Qt::NoModifier)) {
        editor.FocusNext();
        return true;
    }
    if (form::isEnter(e, Qt::ShiftModifier)) {
        editor.FocusPrev();
        return true;
    }
    return false;
}
