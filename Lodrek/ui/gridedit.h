#pragma once

#include "ui/gridmodel.h"

#include <QList>
#include <QVariant>

class GridCtrl;
class QAbstractButton;
class QObject;

// The open row of a grid: the column editors shown over the cursor row (or,
// with cell editing, over its cursor cell alone), the row as it was before
// the edit, and the end of the edit: accepted (the owner may refuse it or
// have the row reverted) or cancelled. Owned by its grid; the editors belong
// to the grid's columns.
class GridRowEdit {
public:
    explicit GridRowEdit(GridCtrl &grid);
    GridRowEdit(const GridRowEdit &) = delete;
    GridRowEdit &operator=(const GridRowEdit &) = delete;

    // GridCtrl::Editing: off, no cell is edited.
    bool IsEnabled() const { return m_enabled; }
    void SetEnabled(bool on) { m_enabled = on; }
    // GridCtrl::EditCell: only the cursor cell's editor opens.
    bool IsCellEditing() const { return m_cellEditing; }
    void SetCellEditing(bool on) { m_cellEditing = on; }

    bool IsOpen() const { return m_row >= 0; }
    int Row() const { return m_row; } // -1 when not editing
    // The column being edited: the open cell with cell editing, else the
    // cursor's column.
    int CurrentCol() const;
    // The column whose open editor holds the focus, -1 for none.
    int FocusedCol() const;
    bool IsEditableCol(int col) const;
    bool IsOpenCol(int col) const; // its editor is open on the edit row
    // The editable columns in the order they are shown.
    QList<int> EditableVisualCols() const;
    QVariant EditorValue(int col) const;

    // GridCtrl::StartEdit, EndEdit, IsChanged and GetChangedCount.
    bool Start(int col);
    bool End(bool accept, bool removeRow);
    bool IsChanged(int col) const;
    int ChangedCount() const;
    // Inside WhenAcceptRow.
    void CancelAccept() { m_cancelAccept = true; }
    void RevertRow() { m_revertRow = true; }

    // Puts the open editors over their cells (after the geometry changed).
    void Place();
    // Hides the editors without storing anything; the edit is over.
    void Close();

    // The rows changed under the open row.
    void RowInserted(int row);
    void RowRemoved(int row);
    void OpsCleared(); // every row to RowOp::None

    // With cell editing, the cursor moving from the open cell to col of the
    // same row stores the cell's value back and closes it; false, with the
    // error reported, when its editor holds an error value.
    bool LeaveCell(int row, int col);
    // A column edited by a check box (an xOption, any checkable button).
    bool IsBoxCol(int col) const;
    // A click on col's cell of the open row: when its box is open there, the
    // box takes the focus and ticks or unticks, as under a click of its own.
    // False when col has no open box.
    bool ClickBox(int col);
    // The column whose editor is w, -1 for none.
    int EditorCol(const QObject *w) const;
    // An open editor got the focus: the cursor follows it to its column.
    void EditorFocused(QObject *editor);
    // The grid got the focus while editing: the open editor takes it on.
    void GridFocused(Qt::FocusReason reason);
    // The open editor of the current column, or else the row's first open
    // one, takes the focus; false when no editor is open.
    bool FocusOpen(Qt::FocusReason reason = Qt::ActiveWindowFocusReason);

private:
    void open(int focusCol);
    bool acceptRow();
    // Puts values and op back into row (a cancelled or reverted edit).
    void restoreRow(int row, const QVariantList &values, RowOp op);
    // After a cancel or revert: the editors forget their typed values and
    // the owner hears of it (WhenCancelRow).
    void rowRestored();
    QWidget *editor(int col) const;
    // col's open editor takes the focus; false when it has none shown.
    bool focusEditor(int col, Qt::FocusReason reason);
    QAbstractButton *box(int col) const; // col's editor when a check box

    GridCtrl &m_grid;
    bool m_enabled = true;
    bool m_cellEditing = false;
    int m_row = -1;        // the open row, -1 when not editing
    int m_col = -1;        // cell editing: the open cell
    QVariantList m_backup; // the open row before the edit
    RowOp m_backupOp = RowOp::None;
    bool m_cancelAccept = false;
    bool m_revertRow = false;
    bool m_accepting = false; // WhenAcceptRow is running
};
