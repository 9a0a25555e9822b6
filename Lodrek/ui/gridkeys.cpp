/*
 * Decides what a key does in the grid and in its open editors. Both entries lead to handle(),
 * which sends Tab, and Enter when it acts as Tab, to tabMove() and turns the other keys into
 * cursor moves or the start or end of an edit. True means the key is used up, which includes a
 * move the grid refused. Moves out of an open row or cell go through moveCursorTo(), and
 * StartEdit() follows just when it succeeded, so a refused value keeps the user where he is.
 */
#include "ui/gridkeys.h"

#include "ui/editfield.h"
#include "ui/grid.h"

#include <QApplication>
#include <QKeyEvent>

GridKeys::GridKeys(GridCtrl &grid) : m_grid(grid) {}

// Goes to the next or previous editable cell of an open row, else to the next or previous cell or
// row of the grid. False means the focus should leave the grid.
bool GridKeys::tabMove(Move m)
{
    GridRowEdit &edit = m_grid.m_edit;
    const bool fwd = m == Move::Next;
    const int row = m_grid.GetCursor();
    if (row < 0)
        return false;
    if (edit.IsOpen()) {
        const QList<int> cols = edit.EditableVisualCols();
        int cur = edit.IsCellEditing() ? edit.CurrentCol() : -1;
        // Between two cells of cell editing there is no current column; the focused editor and
        // then the cursor stand in.
        if (cur < 0)
            cur = edit.FocusedCol();
        if (cur < 0)
            cur = m_grid.GetColCursor();
        const int pos = int(cols.indexOf(cur));
        // With columns 2, 0, 3 and the edit in 0, Next gives 3 and Prev gives 2. A column not in
        // the list has position -1: Next then starts at the first, Prev at the last.
        const int nextPos = pos < 0 ? (fwd ? 0 : int(cols.size()) - 1) : pos + (fwd ? 1 : -1);
        if (nextPos >= 0 && nextPos < cols.size()) {
            const int c = cols[nextPos];
            if (edit.IsCellEditing()) {
                if (m_grid.moveCursorTo(row, c))
                    m_grid.StartEdit(c);
            } else {
                m_grid.setCurrentCell(row, c, false);
                m_grid.StartEdit(c);
            }
            return true;
        }
        // Past the row's last (first) editable cell.
        if (fwd && row == m_grid.GetCount() - 1) {
            if (m_tabAddsRow) {
                // Appending may have opened the new row already, so it is started just when no
                // edit is running.
                if (m_grid.DoAppend() && !m_grid.IsEdit())
                    m_grid.StartEdit();
                return true;
            }
            // A refused row gives true here, so the focus stays on the row to be corrected.
            return !m_grid.EndEdit(true); // accepted: the focus moves on
        }
        if (!fwd && row == 0)
            return !m_grid.EndEdit(true);
        const int target = row + (fwd ? 1 : -1);
        // Going forward enters the next row at its first editable cell, going back enters the
        // previous row at its last, both as shown.
        const int c = fwd ? cols.first() : cols.last();
        if (m_grid.moveCursorTo(target, c))
            m_grid.StartEdit(c);
        return true;
    }
    if (m_tabLeaves)
        return false;
    if (m_grid.IsSelectRow()) {
        // With whole rows selected Tab steps by rows and keeps the column. At either end the key
        // is left unused.
        const int target = row + (fwd ? 1 : -1);
        if (target < 0 || target >= m_grid.GetCount())
            return false;
        m_grid.moveCursorTo(target, m_grid.GetColCursor());
        return true;
    }
    int c = m_grid.visualColAfter(m_grid.GetColCursor(), fwd);
    int r = row;
    // No column is left in this direction, so the move wraps to the neighbouring row, searching
    // from its edge.
    if (c < 0) {
        r += fwd ? 1 : -1;
        c = m_grid.visualColAfter(-1, fwd);
    }
    if (r < 0 || r >= m_grid.GetCount() || c < 0)
        return false;
    m_grid.moveCursorTo(r, c);
    return true;
}

bool GridKeys::handle(QKeyEvent *e, bool fromEditor)
{
    // Keypad keys carry a modifier of their own; without dropping it the keypad's Enter and arrows
    // would not match the plain keys below.
    const auto mods = e->modifiers() & ~Qt::KeypadModifier;
    const int key = e->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    // Shift+Tab can arrive as Backtab or as Tab with Shift, and both go back. Ctrl+Tab is not
    // taken.
    if ((key == Qt::Key_Tab && mods == Qt::NoModifier) || key == Qt::Key_Backtab
        || (key == Qt::Key_Tab && mods == Qt::ShiftModifier))
        return tabMove(key == Qt::Key_Tab && mods == Qt::NoModifier ? Move::Next : Move::Prev);
    if (m_grid.IsEdit()) {
        if (enter && (mods == Qt::NoModifier || mods == Qt::ShiftModifier)) {
            if (m_enterLikeTab)
                return tabMove(mods == Qt::ShiftModifier ? Move::Prev : Move::Next);
            // Shift+Enter has a meaning here just when Enter acts as Tab.
            if (mods != Qt::NoModifier)
                return false;
            m_grid.EndEdit(true);
            return true;
        }
        if (key == Qt::Key_Escape && mods == Qt::NoModifier) {
            if (m_escToWindow)
                return false; // the window's cancel drops the open row
            m_grid.EndEdit(false, false, true);
            return true;
        }
        if ((key == Qt::Key_Up || key == Qt::Key_Down) && mods == Qt::NoModifier) {
            const int target = m_grid.GetCursor() + (key == Qt::Key_Up ? -1 : 1);
            // Read before the move, which may close the open cell and leave no current column.
            const int c = m_grid.m_edit.CurrentCol();
            if (target >= 0 && target < m_grid.GetCount() && m_grid.moveCursorTo(target, c))
                m_grid.StartEdit(c);
            return true;
        }
        // Left, Right, Home and the like belong to the editor's text. Pressed in the grid itself,
        // they go on to the cursor moves below.
        if (fromEditor)
            return false;
    }
    if (enter && mods == Qt::NoModifier) {
        if (m_grid.WhenEnter) {
            m_grid.WhenEnter();
            return true;
        }
        return m_grid.StartEdit();
    }
    if (key == Qt::Key_F2 && mods == Qt::NoModifier)
        return m_grid.StartEdit();
    QAbstractItemView::CursorAction action;
    switch (key) {
    case Qt::Key_Up:
        action = QAbstractItemView::MoveUp;
        break;
    case Qt::Key_Down:
        action = QAbstractItemView::MoveDown;
        break;
    case Qt::Key_Left:
        action = QAbstractItemView::MoveLeft;
        break;
    case Qt::Key_Right:
        action = QAbstractItemView::MoveRight;
        break;
    case Qt::Key_PageUp:
        action = QAbstractItemView::MovePageUp;
        break;
    case Qt::Key_PageDown:
        action = QAbstractItemView::MovePageDown;
        break;
    case Qt::Key_Home:
        action = QAbstractItemView::MoveHome;
        break;
    case Qt::Key_End:
        action = QAbstractItemView::MoveEnd;
        break;
    default:
        return false;
    }
    // Ctrl may accompany a cursor key; with Shift or Alt the key is left unused.
    if (mods & ~(Qt::ControlModifier))
        return false;
    if (m_grid.IsSelectRow() && (key == Qt::Key_Left || key == Qt::Key_Right))
        return false; // the horizontal scroll bar's
    GridModel &rows = *m_grid.Model();
    rows.Flush();
    QModelIndex target;
    if (!m_grid.currentIndex().isValid()) {
        if (m_grid.GetCount() == 0)
            return false;
        // Without a current cell End goes to the last row, row 4 of 5, and the other keys to row
        // 0.
        target = rows.index(key == Qt::Key_End ? m_grid.GetCount() - 1 : 0, m_grid.firstVisibleCol());
    } else if (key == Qt::Key_Home || key == Qt::Key_End) {
        // Home and End go to the first and last row in the same column, not to the ends of the
        // row.
        target = rows.index(key == Qt::Key_Home ? 0 : m_grid.GetCount() - 1, m_grid.GetColCursor());
    } else {
        target = m_grid.moveCursor(action, e->modifiers());
    }
    // An open grid stays open: the cell an arrow key leads to (one whose
    // editor leaves the arrows to the grid, a check box) takes the keys typed
    // next, as Up and Down keep it above.
    const bool open = m_grid.IsEdit();
    if (target.isValid() && m_grid.moveCursorTo(target.row(), target.column()) && open)
        m_grid.StartEdit(target.column());
    return true;
}

// The editor's own Enter action comes first, then the grid's use of the key, then leaving the
// grid. Anything else returns false and stays with the editor.
bool GridKeys::EditorKey(const QObject *editor, QKeyEvent *e)
{
    if (const auto *field = qobject_cast<const EditField *>(editor); field && field->KeepsEnter(e))
        return false;
    if (handle(e, true)) {
        e->accept();
        return true;
    }
    // Enter acting as Tab past the grid's last (first) cell has accepted the
    // row like Tab; it must not reach the grid again as an Enter that
    // reopens the row.
    const auto mods = e->modifiers() & ~Qt::KeypadModifier;
    const bool enterAsTab = m_enterLikeTab && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        && (mods == Qt::NoModifier || mods == Qt::ShiftModifier);
    if (e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab || enterAsTab) {
        // Leaving the grid: pass the key on to the grid's parent.
        if (QWidget *parent = m_grid.parentWidget()) {
            // The parent gets a new event with the same key, and the true below keeps the original
            // from the editor, even when there is no parent to pass it to.
            QKeyEvent copy(e->type(), e->key(), e->modifiers(), e->text());
            QApplication::sendEvent(parent, &copy);
        }
        return true;
    }
    return false;
}
