#pragma once

#include "core/convert.h"
#include "ui/editfield.h"
#include "ui/gridcolumn.h"
#include "ui/gridedit.h"
#include "ui/gridkeys.h"
#include "ui/gridlayout.h"
#include "ui/gridmodel.h"
#include "ui/gridsort.h"
#include "ui/gridwidths.h"

#include <QColor>
#include <QString>
#include <QTableView>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

class QAbstractItemDelegate;

// The table of every list and editor.
//
// Defaults (each switchable): the cursor marks the whole row; column widths
// are refitted to the grid's width; header click sorts, Ctrl+click adds a
// column to the sort; a click does not start editing; Tab moves the cursor
// even while not editing; Enter does not act as Tab; the editors of the whole
// cursor row open together and stay open until the cursor leaves the row; no
// focus rectangle; a row added by DoAppend opens for editing.
//
// A click that opens a check-box cell (one-click editing, or an owner's
// WhenLeftClick) ticks or unticks its box at once, and so does a click
// anywhere on an open one; a double click is two clicks.
//
// Keys while editing: Tab/Shift+Tab next/previous editable cell (crossing
// rows, accepting the row left); Enter accepts (or acts as Tab), but an
// editor with an Enter action of its own (EditField::WhenEnter) takes it;
// Esc cancels the edit (a new row is dropped; with EscToWindow Esc is left
// to the window); Up/Down change row and keep editing. Not editing: Enter
// runs WhenEnter, or starts editing of an editable grid; F2 starts editing;
// Esc is left to the panel.
//
// Events let the owner refuse: WhenLeaveRow (CancelLeave), WhenAcceptRow
// (CancelAccept, or RevertRow to drop a new row / restore a changed one),
// WhenRemoveRow (CancelRemove). A cell whose editor holds an error value is
// reported with Exclamation(error text) and refuses acceptance.
//
// The grid is the widget and holds the rows (GridModel) and the cursor; its
// parts each do one job: GridColumn one column's settings, GridRowEdit the
// open row, GridKeys the keys, GridWidths the column widths and their saved
// layout, GridSortOrder (gridsort.h) the order of the sorted rows.
class GridCtrl : public QTableView, private GridColumnSource {
    Q_OBJECT
public:
    explicit GridCtrl(QWidget *parent = nullptr);
    ~GridCtrl() override;

    // ---- options
    GridCtrl &SelectRow(bool on = true);      // default on
    GridCtrl &AbsoluteWidths(bool on = true); // default off: refit widths
    GridCtrl &EditCell(bool on = true);       // default off: whole row
    GridCtrl &OneClickEdit(bool on = true);   // default off
    GridCtrl &Sorting(bool on = true);        // default on
    GridCtrl &MultiSorting(bool on = true);   // default on
    GridCtrl &TabLeavesGrid(bool on = true);  // default off ("Tab outside cell editing leaves the grid")
    GridCtrl &EnterLikeTab(bool on = true);   // default off
    GridCtrl &TabAddsRow(bool on = true);     // default off
    GridCtrl &EditAppended(bool on = true);   // default on ("appended rows not edited" = off)
    GridCtrl &PasteAsMenu(bool on = true);    // default on; the grid has no clipboard menu of its own
    GridCtrl &FocusRect(bool on = true);      // default off
    GridCtrl &Editing(bool on = true);        // default on; off: no cell is edited
    // For good: no cell is edited, whatever Editing says later, and no row
    // is added or removed (books open to be read alone).
    GridCtrl &SetLookOnly();
    bool IsLookOnly() const { return m_lookOnly; }
    GridCtrl &Ready(bool on = true); // off while columns are set up

    // Default off. On: Esc while editing is left to the window, as when not
    // editing, whatever the open row holds (typed text, a new row): for a
    // window whose cell opens by itself and whose Esc is its cancel, which
    // drops the open row unread.
    GridCtrl &EscToWindow(bool on = true);
    bool IsSelectRow() const { return m_selectRow; }
    bool IsAbsoluteWidths() const { return m_widths.IsAbsolute(); }
    bool IsEditCell() const { return m_edit.IsCellEditing(); }
    bool IsOneClickEdit() const { return m_oneClick; }
    bool IsSorting() const { return m_sorting; }
    bool IsMultiSorting() const { return m_multiSorting; }
    bool IsTabLeavesGrid() const { return m_keys.IsTabLeavesGrid(); }
    bool IsEnterLikeTab() const { return m_keys.IsEnterLikeTab(); }
    bool IsTabAddsRow() const { return m_keys.IsTabAddsRow(); }
    bool IsEscToWindow() const { return m_keys.IsEscToWindow(); }
    bool IsEditAppended() const { return m_editAppended; }
    bool IsPasteAsMenu() const { return m_pasteAsMenu; }
    bool IsFocusRect() const { return m_focusRect; }

    // ---- columns
    GridColumn &AddColumn(const QString &id, const QString &caption, int width = 50);
    GridColumn &AddIndex(const QString &id); // hidden value
    int GetColumnCount() const { return int(m_cols.size()); }
    int FindCol(const QString &id) const; // -1 when none
    GridColumn &Column(int col);
    GridColumn &Column(const QString &id);

    // ---- rows
    int GetCount() const;
    int Add(const QVariantList &values = {}); // appends, no pending op; returns the row
    void Insert(int row, const QVariantList &values = {});
    void RemoveRow(int row);              // no event
    void Clear();                         // all rows (edit dropped)
    void Reset();                         // rows and columns
    QVariant Get(int row, int col) const; // the editor's value on the open row
    QVariant Get(int row, const QString &id) const;
    QVariant Get(int col) const; // cursor row; Null when none
    QVariant Get(const QString &id) const;
    void Set(int row, int col, const QVariant &v); // updates an open editor too
    void Set(int row, const QString &id, const QVariant &v);
    void Set(int col, const QVariant &v); // cursor row
    void Set(const QString &id, const QVariant &v);
    QVariantList GetRow(int row) const;                       // stored values
    int Find(const QVariant &v, int col, int from = 0) const; // exact; -1
    RowOp GetRowOp(int row) const;
    void SetRowOp(int row, RowOp op);
    bool IsNewRow(int row) const { return GetRowOp(row) == RowOp::Insert; }
    bool IsUpdatedRow(int row) const { return GetRowOp(row) == RowOp::Update; }
    void ClearOperations(); // every row to RowOp::None
    // The text colour of a row's cells (it goes with the row when sorted);
    // an invalid colour gives the grid's own.
    void SetRowInk(int row, const QColor &ink);
    QColor GetRowInk(int row) const;

    // ---- cursor
    int GetCursor() const;    // row, -1 when none
    int GetColCursor() const; // data column of the cursor cell, -1
    bool IsCursor() const { return GetCursor() >= 0; }
    // Moves the cursor; leaving an open row accepts it first. False when an
    // owner refused (the cursor stays).
    bool SetCursor(int row, int col = -1);
    void KillCursor();
    bool GoBegin();
    bool GoEnd();

    // ---- editing
    bool StartEdit(int col = -1); // opens the cursor row (or cell); false when nothing to edit
    // The grid takes the focus with its cursor cell (row) open for editing:
    // an open editor keeps the focus or takes it back, else the cursor cell
    // opens as by StartEdit. What a window holding the grid does whenever it
    // becomes active. False when nothing is open for editing.
    bool FocusEdit();
    // Ends the open edit. accept: editors' values go into the row (a changed
    // read row becomes RowOp::Update), WhenAcceptRow runs; false when refused
    // (the edit stays open). !accept: typed values are dropped and the row
    // gets back every value it had when the edit opened (with cell editing
    // also the cells stored since, and whatever the owner set meanwhile); a
    // new row is removed when removeRow; then WhenCancelRow runs. doall is
    // kept for callers' symmetry.
    bool EndEdit(bool accept = true, bool doall = false, bool removeRow = true);
    bool CancelEdit() { return EndEdit(false); }
    bool IsEdit() const { return m_edit.IsOpen(); }
    int GetEditRow() const { return m_edit.Row(); }
    // Cells of the open row whose editor differs from the stored value.
    int GetChangedCount() const;
    bool IsChanged(int col) const;

    bool DoAppend();      // new row at the end (RowOp::Insert), cursor on it
    bool DoInsertAfter(); // new row after the cursor row (append when none)
    bool DoInsertBefore();
    bool Remove(); // the cursor row, after WhenRemoveRow

    // Inside the handlers:
    void CancelAccept() { m_edit.CancelAccept(); }
    void CancelRemove() { m_cancelRemove = true; }
    void CancelLeave() { m_cancelLeave = true; }
    // Inside WhenAcceptRow: a new row is dropped, a changed row gets back the
    // values it had before the edit; the edit ends.
    void RevertRow() { m_edit.RevertRow(); }

    std::function<void()> WhenAcceptRow;  // the open row is being accepted
    std::function<void()> WhenRemoveRow;  // the cursor row is about to go
    std::function<void()> WhenLeaveRow;   // the cursor is about to leave its row
    std::function<void()> WhenChangeRow;  // the cursor is on another row
    std::function<void()> WhenCursor;     // the cursor cell changed
    std::function<void()> WhenNewRow;     // DoAppend/DoInsert made a row
    std::function<void()> WhenStartEdit;  // editors opened
    std::function<void()> WhenEnter;      // Enter while not editing
    std::function<void()> WhenLeftClick;  // a click on a row
    std::function<void()> WhenLeftDouble; // a double click on a row
    std::function<void()> WhenSort;       // rows were sorted
    // The open edit was cancelled (Esc, EndEdit(false)) or reverted
    // (RevertRow): the row holds again the values it had before the edit,
    // or is gone when it was a new row. Owners that computed anything from
    // the typed values (sums, totals) recompute it here.
    std::function<void()> WhenCancelRow;

    // ---- sorting
    // Sort keys: data column and direction, most significant first.
    using SortKey = GridSortKey;
    void SortBy(const std::vector<SortKey> &keys);
    void SortBy(int col, bool descending = false) { SortBy({{col, descending}}); }
    const std::vector<SortKey> &GetSort() const { return m_sort; }
    void ClearSort();

    // ---- column state
    // Widths and order of the shown columns as a text; LoadFromString of a
    // text that does not parse (or names other columns) restores the
    // defaults silently.
    QString StoreAsString() const;
    void LoadFromString(const QString &text);
    // Widths only, in column order ("60 120 80").
    QString GetColumnWidths() const;
    void ColumnWidths(const QString &text);

    GridModel *Model() const { return m_model; }
    QModelIndex CellIndex(int row, int col) const;

protected:
    bool event(QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void scrollContentsBy(int dx, int dy) override;
    void updateGeometries() override;
    bool eventFilter(QObject *o, QEvent *e) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void focusInEvent(QFocusEvent *e) override;

private:
    friend class GridColumn;
    friend class GridRowEdit;
    friend class GridKeys;
    // GridColumnSource: what the rows show of the columns.
    QString columnCaption(int col) const override;
    const Converter &columnConvert(int col) const override;
    Qt::Alignment columnAlign(int col) const override;
    // What a column's setters change in the grid.
    void columnWidthSet(int col, int width);
    void columnHiddenSet(int col);
    // The view shows the column as GridColumn::shown() says.
    void showAsSetUp(int col);
    void columnFormatSet(); // a column's heading, converter or editor changed
    void attachEditor(QWidget &editor);
    void releaseEditor(QWidget *editor);
    void showAsOption(int col);
    // askLeave false: the owner has been asked already (a new row).
    bool moveCursorTo(int row, int col, bool askLeave = true);
    bool leaveRow(int newRow);
    int firstVisibleCol() const;
    int visualColAfter(int col, bool forward) const;
    void onHeaderClicked(int section);
    void doSort();
    void sortArrowMoved();
    void updateSelectionMode();
    // Moves the current cell without the leave/accept rules of SetCursor.
    void setCurrentCell(int row, int col, bool select);
    bool insertNewRow(bool after);
    // A row just added or inserted: marked for insert, the cursor on it, the
    // owner told, and opened for editing when the grid does so.
    void openNewRow(int row);
    GridCtrl &setFlag(bool &flag, bool on);
    // A press on a cell: the cursor moves there, a left click starts what a
    // click starts. True when it ticked or unticked a check box.
    bool pressCell(QMouseEvent *e);
    void flushRows() const;

    GridModel *m_model;
    std::vector<std::unique_ptr<GridColumn>> m_cols;
    QAbstractItemDelegate *m_optionDisplay = nullptr;
    QAbstractItemDelegate *m_stdDisplay = nullptr;
    GridRowEdit m_edit{*this};
    GridKeys m_keys{*this};
    GridWidths m_widths{*this, m_cols};

    bool m_selectRow = true;
    bool m_oneClick = false;
    bool m_sorting = true;
    bool m_multiSorting = true;
    bool m_editAppended = true;
    bool m_lookOnly = false;
    bool m_pasteAsMenu = true;
    bool m_focusRect = false;

    bool m_cancelRemove = false;
    bool m_cancelLeave = false;
    std::vector<SortKey> m_sort;
    Qt::KeyboardModifiers m_headerMods; // of the last press on the header
    bool m_headerPressed = false;       // the user is dragging a column edge
};
