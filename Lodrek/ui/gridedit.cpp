/*
 * Runs the edit of one grid row. Start() opens the editors over the cursor row and loads them from
 * the model, after open() has kept a backup of the row; End() either stores the typed values
 * through acceptRow() or puts the backup back. With cell editing one editor is open at a time, and
 * LeaveCell() stores its value as the cursor moves on, while the row stays open under the same
 * backup. m_row tells whether an edit is running, and the row notifications keep it on the same
 * row as others come and go.
 */
#include "ui/gridedit.h"

#include "ui/grid.h"
#include "ui/messages.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>

GridRowEdit::GridRowEdit(GridCtrl &grid) : m_grid(grid) {}

QWidget *GridRowEdit::editor(int col) const { return m_grid.m_cols[size_t(col)]->m_editor; }

// With cell editing this is -1 between two cells: LeaveCell() has closed one and the next is not
// open yet.
int GridRowEdit::CurrentCol() const { return m_cellEditing ? m_col : m_grid.GetColCursor(); }

int GridRowEdit::FocusedCol() const
{
    int focused = -1;
    for (int c : EditableVisualCols())
        if (QWidget *w = editor(c); w && (w->hasFocus() || w->isAncestorOf(QApplication::focusWidget())))
            focused = c;
    return focused;
}

bool GridRowEdit::IsEditableCol(int col) const
{
    if (col < 0 || col >= m_grid.GetColumnCount())
        return false;
    const GridColumn &c = *m_grid.m_cols[size_t(col)];
    return m_enabled && c.m_editor && !c.m_hidden && !m_grid.isColumnHidden(col);
}

bool GridRowEdit::IsOpenCol(int col) const { return IsOpen() && IsEditableCol(col) && (!m_cellEditing || col == m_col); }

// Walks the shown positions and maps each to its column, so Tab follows columns the user has
// moved. Columns 0, 1, 2 shown as 2, 0, 1, with 1 not editable, give 2, 0.
QList<int> GridRowEdit::EditableVisualCols() const
{
    QList<int> out;
    const QHeaderView *h = m_grid.horizontalHeader();
    for (int v = 0; v < h->count(); ++v) {
        const int l = h->logicalIndex(v);
        if (IsEditableCol(l))
            out.append(l);
    }
    return out;
}

// Needs a column that has an editor; the callers here pass the open cell or columns from
// EditableVisualCols().
QVariant GridRowEdit::EditorValue(int col) const { return m_grid.m_cols[size_t(col)]->m_valueCtrl->GetData(); }

// Needs a cursor row and at least one editable column, or cols.first() has nothing to return;
// Start() checks both. A focusCol that cannot be edited, such as -1, gives way to the cursor's
// column, then to the first editable one.
void GridRowEdit::open(int focusCol)
{
    GridModel &rows = *m_grid.Model();
    const int row = m_grid.GetCursor();
    const QList<int> cols = EditableVisualCols();
    if (!cols.contains(focusCol))
        focusCol = cols.contains(m_grid.GetColCursor()) ? m_grid.GetColCursor() : cols.first();
    // Cell editing opens the row's cells one after another: the row as it
    // was before its first cell opened stays the backup, so the cells
    // already stored count as changes and a revert gives the whole row back.
    if (m_row != row) {
        m_backup = rows.Values(row);
        m_backupOp = rows.Op(row);
    }
    m_row = row;
    m_col = m_cellEditing ? focusCol : -1;
    for (int c : cols) {
        if (m_cellEditing && c != focusCol)
            continue;
        ValueCtrl &value = *m_grid.m_cols[size_t(c)]->m_valueCtrl;
        value.SetData(rows.Value(row, c));
        // Loading a value is not typing, so the modified mark is cleared after SetData().
        value.ClearModify();
    }
    Place();
    if (m_grid.GetColCursor() != focusCol)
        m_grid.setCurrentCell(row, focusCol, true);
    m_grid.scrollTo(rows.index(row, focusCol));
    // Scrolling may have moved the cells, so the editors are placed again before one takes the
    // focus.
    Place();
    if (QWidget *w = editor(focusCol)) {
        w->setFocus(Qt::TabFocusReason);
        if (auto *le = qobject_cast<QLineEdit *>(w))
            le->selectAll();
    }
    if (m_grid.WhenStartEdit)
        m_grid.WhenStartEdit();
}

// Opens the cursor row, or moves within the row already open. False means nothing could be opened:
// editing is off, there is no cursor row or editable column, the cursor is not on the open row, or
// the open cell could not be left.
bool GridRowEdit::Start(int col)
{
    m_grid.Model()->Flush();
    if (!m_enabled)
        return false;
    const int row = m_grid.GetCursor();
    if (row < 0 || EditableVisualCols().isEmpty())
        return false;
    if (IsOpen()) {
        if (row != m_row)
            return false;
        if (col < 0 || !IsEditableCol(col))
            return true;
        if (m_cellEditing) {
            if (col != m_col && !m_grid.moveCursorTo(row, col))
                return false;
            // When the move has closed the old cell, m_col is -1 and the new one still has to be
            // opened. Otherwise the wanted cell is open already.
            if (m_col < 0)
                open(col);
            return true;
        }
        editor(col)->setFocus(Qt::TabFocusReason);
        return true;
    }
    open(col);
    return true;
}

void GridRowEdit::Place()
{
    if (!IsOpen())
        return;
    for (const auto &c : m_grid.m_cols) {
        QWidget *w = c->m_editor;
        if (!w)
            continue;
        if (!IsOpenCol(c->m_index)) {
            w->hide();
            continue;
        }
        const QRect r = m_grid.visualRect(m_grid.Model()->index(m_row, c->m_index));
        if (!r.isValid()) {
            w->hide();
            continue;
        }
        w->setGeometry(r);
        w->show();
    }
}

void GridRowEdit::Close()
{
    bool hadFocus = false;
    for (const auto &c : m_grid.m_cols) {
        if (c->m_editor && !c->m_editor->isHidden())
            hadFocus = hadFocus || c->m_editor->hasFocus() || c->m_editor->isAncestorOf(QApplication::focusWidget());
    }
    // The state is reset before the focus moves, so a GridFocused() call arriving meanwhile finds
    // no open row and does not send the focus back to an editor.
    m_row = -1;
    m_col = -1;
    m_backup.clear();
    // The grid takes the focus before the editors go: hiding the focused
    // editor would hand the focus to the next open one and move the cursor
    // to its column.
    if (hadFocus)
        m_grid.setFocus(Qt::OtherFocusReason);
    for (const auto &c : m_grid.m_cols) {
        if (c->m_editor && !c->m_editor->isHidden())
            c->m_editor->hide();
    }
}

// Compares the stored cells with the backup, so text still waiting in an editor does not count
// until it is stored.
bool GridRowEdit::IsChanged(int col) const
{
    if (!IsOpen() || col < 0 || col >= m_grid.GetColumnCount())
        return false;
    return !SameCellValue(m_grid.Get(m_row, col), m_backup.value(col));
}

int GridRowEdit::ChangedCount() const
{
    int n = 0;
    for (int c = 0; c < m_grid.GetColumnCount(); ++c)
        n += IsChanged(c) ? 1 : 0;
    return n;
}

// Reads and checks the open editors first and stores afterwards, so an error value leaves the row
// in the model untouched and the edit open. True means the edit is over, which includes a row the
// owner had reverted.
bool GridRowEdit::acceptRow()
{
    GridModel &rows = *m_grid.Model();
    const int row = m_row;
    const QList<int> cols = EditableVisualCols();
    QVariantList values = rows.Values(row);
    for (int c : cols) {
        if (m_cellEditing && c != m_col)
            continue;
        const QVariant v = EditorValue(c);
        if (IsError(v)) {
            // The field's error is reported where the row is accepted.
            Exclamation(ErrorText(v));
            if (QWidget *w = editor(c))
                w->setFocus(Qt::OtherFocusReason);
            return false;
        }
        values[c] = v;
    }
    // This is the row just before storing. With cell editing it can already differ from m_backup,
    // so a refused accept goes back to this state and a revert goes back to the backup.
    const QVariantList before = rows.Values(row);
    const RowOp opBefore = rows.Op(row);
    int changed = 0;
    // Counted against the backup so that cells stored earlier by LeaveCell() are included. With a
    // backup of 5, 8 and a first cell already stored as 7, the values 7, 8 give one change.
    for (int c = 0; c < values.size(); ++c)
        changed += SameCellValue(values[c], m_backup.value(c)) ? 0 : 1;
    rows.SetValues(row, values);
    // An inserted row keeps its Insert mark, however much of it changed.
    if (changed > 0 && opBefore == RowOp::None)
        rows.SetOp(row, RowOp::Update);

    if (m_grid.WhenAcceptRow) {
        // Cleared before the handler runs, so a request made outside it has no effect here.
        m_cancelAccept = false;
        m_revertRow = false;
        // While the handler runs the row reads its new values; the editors
        // show the same.
        m_accepting = true;
        m_grid.WhenAcceptRow();
        m_accepting = false;
        // A cancel wins over a revert when the handler asked for both. The editors keep their
        // typed values and stay open.
        if (m_cancelAccept) {
            m_cancelAccept = false;
            m_revertRow = false;
            restoreRow(row, before, opBefore);
            return false;
        }
        if (m_revertRow) {
            m_revertRow = false;
            // Copied because Close() clears m_backup.
            const QVariantList backup = m_backup;
            const RowOp backupOp = m_backupOp;
            Close();
            // A row new in this edit has no earlier state to return to, so a revert takes it out.
            if (backupOp == RowOp::Insert)
                m_grid.RemoveRow(row);
            else
                restoreRow(row, backup, backupOp);
            rowRestored();
            return true;
        }
    }
    Close();
    return true;
}

// True means no row is open any more, also when none was open before; false means the row stays
// open. removeRow matters just when cancelling a row marked Insert: it is removed, while without
// the flag it stays with its backup values.
bool GridRowEdit::End(bool accept, bool removeRow)
{
    if (!IsOpen())
        return true;
    // Asked from inside WhenAcceptRow (the owner moving the cursor, say):
    // the row is being accepted already, so the request is refused rather
    // than accepting the row again from within itself.
    if (m_accepting)
        return false;
    if (accept)
        return acceptRow();
    const int row = m_row;
    const bool isNew = m_backupOp == RowOp::Insert;
    const QVariantList backup = m_backup;
    const RowOp backupOp = m_backupOp;
    Close();
    if (removeRow && isNew)
        m_grid.RemoveRow(row);
    else
        restoreRow(row, backup, backupOp);
    rowRestored();
    return true;
}

void GridRowEdit::restoreRow(int row, const QVariantList &values, RowOp op)
{
    GridModel &rows = *m_grid.Model();
    if (!rows.IsRow(row))
        return;
    // The whole row goes back: the cells stored as the cursor left them
    // (cell editing) were typed in this edit too, and what the owner
    // computed from the typed values (a row sum) must not outlive them.
    rows.SetValues(row, values);
    rows.SetOp(row, op);
}

void GridRowEdit::rowRestored()
{
    // The editors' typed values are gone with the edit.
    for (const auto &c : m_grid.m_cols)
        if (c->m_valueCtrl && c->m_editor)
            c->m_valueCtrl->ClearModify();
    if (m_grid.WhenCancelRow)
        m_grid.WhenCancelRow();
}

// With row 3 open, an insert at 3 moves it to 4 and an insert at 5 leaves it. When not editing, -1
// lies below every row index and stays.
void GridRowEdit::RowInserted(int row)
{
    if (m_row >= row)
        ++m_row;
}

// With row 3 open, removing row 1 makes it 2; removing row 5 leaves it.
void GridRowEdit::RowRemoved(int row)
{
    if (m_row > row)
        --m_row;
}

// The backup's mark has to follow, or a later cancel would bring the old one back and could treat
// the row as new and remove it.
void GridRowEdit::OpsCleared()
{
    if (IsOpen())
        m_backupOp = RowOp::None;
}

// True lets the cursor move on, also when there is no open cell to store. The row's mark is not
// set here; acceptRow() does that from the backup.
bool GridRowEdit::LeaveCell(int row, int col)
{
    if (!IsOpen() || !m_cellEditing || m_col < 0 || col == m_col)
        return true;
    const QVariant v = EditorValue(m_col);
    if (IsError(v)) {
        Exclamation(ErrorText(v));
        return false;
    }
    m_grid.Model()->SetValue(row, m_col, v);
    editor(m_col)->hide();
    m_col = -1;
    // This focus reason is the one GridFocused() ignores, so the focus stays with the grid.
    m_grid.setFocus(Qt::OtherFocusReason);
    return true;
}

QAbstractButton *GridRowEdit::box(int col) const
{
    auto *b = qobject_cast<QAbstractButton *>(editor(col));
    // A button that cannot be checked, such as a plain push button, is no box.
    return b && b->isCheckable() ? b : nullptr;
}

bool GridRowEdit::IsBoxCol(int col) const { return IsEditableCol(col) && box(col); }

bool GridRowEdit::ClickBox(int col)
{
    QAbstractButton *b = IsOpenCol(col) ? box(col) : nullptr;
    if (!b || !b->isVisible() || !b->isEnabled())
        return false;
    b->setFocus(Qt::MouseFocusReason);
    b->click();
    return true;
}

int GridRowEdit::EditorCol(const QObject *w) const
{
    // Columns without an editor hold a null pointer, so a null w would match the first of them.
    if (!w)
        return -1;
    for (const auto &c : m_grid.m_cols)
        if (c->m_editor == w)
            return c->m_index;
    return -1;
}

void GridRowEdit::EditorFocused(QObject *focused)
{
    const int col = EditorCol(focused);
    // The cursor moves just within the open row, and not when it is in the column already.
    if (col >= 0 && m_grid.GetColCursor() != col && m_grid.GetCursor() == m_row)
        m_grid.setCurrentCell(m_row, col, false);
}

bool GridRowEdit::focusEditor(int col, Qt::FocusReason reason)
{
    QWidget *w = col >= 0 && col < m_grid.GetColumnCount() ? editor(col) : nullptr;
    if (!w || !w->isVisible())
        return false;
    w->setFocus(reason);
    return true;
}

void GridRowEdit::GridFocused(Qt::FocusReason reason)
{
    // Close() and LeaveCell() give the grid the focus with OtherFocusReason and mean it to stay
    // there.
    if (reason != Qt::OtherFocusReason)
        FocusOpen(reason);
}

bool GridRowEdit::FocusOpen(Qt::FocusReason reason)
{
    if (!IsOpen())
        return false;
    if (focusEditor(CurrentCol(), reason))
        return true;
    // The current column may have no editor or one not shown, so the first open one in shown order
    // steps in.
    for (int c : EditableVisualCols())
        if (IsOpenCol(c) && focusEditor(c, reason))
            return true;
    return false;
}
