#pragma once

#include "core/convert.h"
#include "ui/editfield.h"
#include "ui/gridlayout.h"
#include "ui/gridmodel.h"
#include "ui/gridsort.h"

#include <QColor>
#include <QPointer>
#include <QString>
#include <QTableView>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

class QAbstractItemDelegate;
class GridCtrl;

// One value column of a grid: a shown column (AddColumn) or a hidden index
// (AddIndex). Setters return the column for chaining:
//   grid.AddColumn("ACCOUNT", "Konto", 60).SetConvert(upper).Edit(accountEdit);
class GridColumn {
public:
    QString Id() const { return m_id; }
    QString Caption() const { return m_caption; }
    int GetWidth() const { return m_width; }
    bool IsHidden() const { return m_hidden; }

    GridColumn &Width(int w);
    GridColumn &Header(const QString &caption);
    GridColumn &Hidden(bool on = true);
    // Format of every cell (not owned). Without one, a column edited by an
    // EditField (xCombo, AxEditDate, ...) shows its cells through the
    // editor's converter, so a key column shows the look-up text.
    GridColumn &SetConvert(const Converter &c);
    const Converter &GetConvert() const;
    // The editor of the column's cells: a field owned by the grid's owner
    // (a form member), shown over the cell while the row is edited. Any
    // ValueCtrl that is a QWidget: EditField, xCombo, AxEditDate, xOption...
    // The grid never deletes it.
    GridColumn &Edit(ValueCtrl &editor);
    GridColumn &NoEdit();
    ValueCtrl *Editor() const;
    // Shows the column as check boxes (xOptionDisplay): ticked for "1".
    GridColumn &Option();
    // Any other cell display (not owned).
    GridColumn &SetDisplay(QAbstractItemDelegate &display);
    GridColumn &AlignLeft();
    GridColumn &AlignRight();
    GridColumn &AlignCenter();
    Qt::Alignment Align() const { return m_align; }

private:
    friend class GridCtrl;
    GridCtrl *m_grid = nullptr;
    int m_index = 0;
    QString m_id;
    QString m_caption;
    int m_width = 50;
    int m_defaultWidth = 50; // as set up: what a damaged saved width gets
    bool m_hidden = false;
    const Converter *m_convert = nullptr;
    QPointer<QWidget> m_editor;
    ValueCtrl *m_valueCtrl = nullptr;
    QAbstractItemDelegate *m_display = nullptr;
    Qt::Alignment m_align = Qt::AlignLeft | Qt::AlignVCenter;
};

// The table of every list and editor.
//
// Defaults (each switchable): the cursor marks the whole row; column widths
// are refitted to the grid's width; header click sorts, Ctrl+click adds a
// column to the sort; a click does not start editing; Tab moves the cursor
// even while not editing; Enter does not act as Tab; the editors of the whole
// cursor row open together and stay open until the cursor leaves the row; no
// focus rectangle; a row added by DoAppend opens for editing.
//
// Keys while editing: Tab/Shift+Tab next/previous editable cell (crossing
// rows, accepting the row left); Enter accepts (or acts as Tab);
// Esc cancels the edit (a new row is dropped); Up/Down change row and keep
// editing. Not editing: Enter runs WhenEnter, or starts editing of an
// editable grid; F2 starts editing; Esc is left to the panel.
//
// Events let the owner refuse: WhenLeaveRow (CancelLeave), WhenAcceptRow
// (CancelAccept, or RevertRow to drop a new row / restore a changed one),
// WhenRemoveRow (CancelRemove). A cell whose editor holds an error value is
// reported with Exclamation(error text) and refuses acceptance.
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
    GridCtrl &Ready(bool on = true);          // off while columns are set up
    bool IsSelectRow() const { return m_selectRow; }
    bool IsAbsoluteWidths() const { return m_absoluteWidths; }
    bool IsEditCell() const { return m_editCell; }
    bool IsOneClickEdit() const { return m_oneClick; }
    bool IsSorting() const { return m_sorting; }
    bool IsMultiSorting() const { return m_multiSorting; }
    bool IsTabLeavesGrid() const { return m_tabLeaves; }
    bool IsEnterLikeTab() const { return m_enterLikeTab; }
    bool IsTabAddsRow() const { return m_tabAddsRow; }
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
    // Ends the open edit. accept: editors' values go into the row (a changed
    // read row becomes RowOp::Update), WhenAcceptRow runs; false when refused
    // (the edit stays open). !accept: typed values are dropped and the row
    // gets back every value it had when the edit opened (with cell editing
    // also the cells stored since, and whatever the owner set meanwhile); a
    // new row is removed when removeRow; then WhenCancelRow runs. doall is
    // kept for callers' symmetry.
    bool EndEdit(bool accept = true, bool doall = false, bool removeRow = true);
    bool CancelEdit() { return EndEdit(false); }
    bool IsEdit() const { return m_editRow >= 0; }
    int GetEditRow() const { return m_editRow; }
    // Cells of the open row whose editor differs from the stored value.
    int GetChangedCount() const;
    bool IsChanged(int col) const;

    bool DoAppend();      // new row at the end (RowOp::Insert), cursor on it
    bool DoInsertAfter(); // new row after the cursor row (append when none)
    bool DoInsertBefore();
    bool Remove(); // the cursor row, after WhenRemoveRow

    // Inside the handlers:
    void CancelAccept() { m_cancelAccept = true; }
    void CancelRemove() { m_cancelRemove = true; }
    void CancelLeave() { m_cancelLeave = true; }
    // Inside WhenAcceptRow: a new row is dropped, a changed row gets back the
    // values it had before the edit; the edit ends.
    void RevertRow() { m_revertRow = true; }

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
    // GridColumnSource: what the rows show of the columns.
    QString columnCaption(int col) const override;
    const Converter &columnConvert(int col) const override;
    Qt::Alignment columnAlign(int col) const override;
    enum class Move { Next, Prev };
    bool handleKey(QKeyEvent *e, bool fromEditor);
    bool tabMove(Move m);
    // askLeave false: the owner has been asked already (a new row).
    bool moveCursorTo(int row, int col, bool askLeave = true);
    bool leaveRow(int newRow);
    bool acceptOpenRow();
    void closeEditors();
    void releaseEditor(QWidget *editor);
    void placeEditors();
    void openEditors(int focusCol);
    bool isEditableCol(int col) const;
    bool isOpenCol(int col) const; // its editor is open on the edit row
    QList<int> editableVisualCols() const;
    int firstVisibleCol() const;
    int visualColAfter(int col, bool forward) const;
    void refitWidths();
    // The width a saved layout gives col: its own, or the default for 0.
    int savedWidth(int col, int width) const;
    void applyColumnDefaults();
    void onHeaderClicked(int section);
    void doSort();
    void updateSelectionMode();
    // Moves the current cell without the leave/accept rules of SetCursor.
    void setCurrentCell(int row, int col, bool select);
    bool insertNewRow(bool after);
    // A row just added or inserted: marked for insert, the cursor on it, the
    // owner told, and opened for editing when the grid does so.
    void openNewRow(int row);
    // Puts values and op back into row (a cancelled or reverted edit).
    void restoreRow(int row, const QVariantList &values, RowOp op);
    // After a cancel or revert: the editors forget their typed values and
    // the owner hears of it (WhenCancelRow).
    void rowRestored();
    GridCtrl &setFlag(bool &flag, bool on);
    void flushRows() const;
    QVariant editorValue(int col) const;

    GridModel *m_model;
    std::vector<std::unique_ptr<GridColumn>> m_cols;
    QAbstractItemDelegate *m_optionDisplay = nullptr;
    QAbstractItemDelegate *m_stdDisplay = nullptr;

    bool m_selectRow = true;
    bool m_absoluteWidths = false;
    bool m_editCell = false;
    bool m_oneClick = false;
    bool m_sorting = true;
    bool m_multiSorting = true;
    bool m_tabLeaves = false;
    bool m_enterLikeTab = false;
    bool m_tabAddsRow = false;
    bool m_editAppended = true;
    bool m_pasteAsMenu = true;
    bool m_focusRect = false;
    bool m_editing = true;
    bool m_ready = true;

    int m_editRow = -1;    // the open row, -1 when not editing
    int m_editCol = -1;    // cell editing: the open cell
    QVariantList m_backup; // the open row before the edit
    RowOp m_backupOp = RowOp::None;
    bool m_cancelAccept = false;
    bool m_cancelRemove = false;
    bool m_cancelLeave = false;
    bool m_revertRow = false;
    bool m_accepting = false; // WhenAcceptRow is running
    std::vector<SortKey> m_sort;
    QString m_defaultState; // StoreAsString of the columns as set up
    bool m_refitting = false;
    Qt::KeyboardModifiers m_headerMods; // of the last press on the header
    bool m_headerPressed = false;       // the user is dragging a column edge
};
