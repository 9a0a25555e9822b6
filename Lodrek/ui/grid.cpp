/*
 * Runs an editable table on top of QTableView and ties its helpers together: m_model holds the
 * rows, m_widths fits the columns, m_edit handles the open editors and m_keys decides what a key
 * does. SetCursor, a mouse press and a new row move the cursor through moveCursorTo, which has the
 * edit stored and the owner asked before Qt's current index changes. Rows may wait in the model,
 * so code that needs row numbers calls Flush first. Whatever shifts cells on screen ends in
 * m_edit.Place(), which keeps the open editors over their cells.
 */
#include "ui/grid.h"

#include "ui/option.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyledItemDelegate>
#include <algorithm>

namespace {

// Runs an owner's event that may refuse by setting `cancelled`; true when
// there is no event or it did not refuse. The flag is left clear either way.
bool ownerAllows(const std::function<void()> &event, bool &cancelled)
{
    if (!event)
        return true;
    // A cancel set at some other time must not count as a refusal of this event.
    cancelled = false;
    event();
    const bool refused = cancelled;
    cancelled = false;
    return !refused;
}

// The plain cell display; draws the focus rectangle only when asked to.
class CellDisplay : public QStyledItemDelegate {
public:
    // Takes the address of the grid's flag, not its value, so FocusRect works on the next repaint
    // without a new delegate.
    CellDisplay(const bool *focusRect, QObject *parent) : QStyledItemDelegate(parent), m_focusRect(focusRect) {}

protected:
    void initStyleOption(QStyleOptionViewItem *opt, const QModelIndex &index) const override
    {
        // The base fills opt->state, so the focus bit can be taken out only after it.
        QStyledItemDelegate::initStyleOption(opt, index);
        if (!*m_focusRect)
            opt->state &= ~QStyle::State_HasFocus;
    }

private:
    const bool *m_focusRect;
};

} // namespace

// The model gets the grid as its Qt parent and is deleted with it.
GridCtrl::GridCtrl(QWidget *parent) : QTableView(parent), m_model(new GridModel(*this, this))
{
    // Comes first: the selection model that updateSelectionMode and setCurrentCell rely on exists
    // from here on.
    setModel(m_model);
    m_stdDisplay = new CellDisplay(&m_focusRect, this);
    setItemDelegate(m_stdDisplay);
    // Qt's own cell editing stays off; cells are edited in the widgets the columns bring, opened
    // by m_edit.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Tab is handled in event() instead.
    setTabKeyNavigation(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setSectionsMovable(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSortIndicatorShown(false);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setMinimumSectionSize(8);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    updateSelectionMode();
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &GridCtrl::onHeaderClicked);
    horizontalHeader()->viewport()->installEventFilter(this);
    // resizeSection in code sends this signal too. A width counts as the user's only while the
    // mouse button is down on the header.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int logical, int, int newSize) {
        if (m_headerPressed && m_widths.UserResized(logical, newSize))
            m_edit.Place();
    });
    connect(horizontalHeader(), &QHeaderView::sectionMoved, this, [this] { m_edit.Place(); });
    // A column that keeps its values whole widens with them.
    connect(m_model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int first, int last) { m_widths.RowsInserted(first, last); });
    connect(m_model, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex &, int first, int last) { m_widths.RowsRemoved(first, last); });
    connect(m_model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &from, const QModelIndex &to, const QList<int> &roles) {
                m_widths.ValuesChanged(from.row(), to.row(), from.column(), to.column(), roles);
            });
    // Columns that come, go or move, and rows moved otherwise than by a sort: measured again.
    const auto valuesReset = [this] { m_widths.ValuesReset(); };
    connect(m_model, &QAbstractItemModel::modelReset, this, valuesReset);
    connect(m_model, &QAbstractItemModel::layoutChanged, this, valuesReset);
    connect(m_model, &QAbstractItemModel::rowsMoved, this, valuesReset);
    connect(m_model, &QAbstractItemModel::columnsInserted, this, valuesReset);
    connect(m_model, &QAbstractItemModel::columnsRemoved, this, valuesReset);
    connect(m_model, &QAbstractItemModel::columnsMoved, this, valuesReset);
}

// Runs before the QTableView base destroys the viewport, whose children the editors still are at
// this point.
GridCtrl::~GridCtrl()
{
    for (auto &c : m_cols)
        if (c->m_editor)
            releaseEditor(c->m_editor);
}

// ---- what a column's setters change

void GridCtrl::columnWidthSet(int col, int width)
{
    // Visibility first: when a hidden section is shown again, the header restores the size it had
    // stored, which would overwrite a width set before.
    showAsSetUp(col);
    horizontalHeader()->resizeSection(col, width);
    m_widths.ColumnsSetUp();
    m_widths.Refit();
}

void GridCtrl::columnHiddenSet(int col)
{
    showAsSetUp(col);
    m_widths.ColumnsSetUp();
}

// The column object decides whether it is shown; the header just follows it.
void GridCtrl::showAsSetUp(int col) { setColumnHidden(col, !m_cols[size_t(col)]->shown()); }

// A column with another heading, or that shows dates now, may need more room.
void GridCtrl::columnFormatSet() { m_widths.Refit(); }

void GridCtrl::attachEditor(QWidget &editor)
{
    // As a child of the viewport the editor is placed in the same coordinates as the cells and is
    // clipped with them. The filter lets the grid see its keys, clicks and focus first.
    editor.hide();
    editor.setParent(viewport());
    editor.installEventFilter(this);
}

void GridCtrl::releaseEditor(QWidget *editor)
{
    // Editors belong to the grid's owner: hand them back, or Qt would delete
    // them as children of the viewport before (or after) their owner does.
    editor->removeEventFilter(this);
    editor->hide();
    editor->setParent(nullptr);
}

void GridCtrl::showAsOption(int col)
{
    // One display is made at first need and shared by the option columns; setItemDelegateForColumn
    // does not take ownership.
    if (!m_optionDisplay)
        m_optionDisplay = new xOptionDisplay(this);
    setItemDelegateForColumn(col, m_optionDisplay);
}

// ---- options

GridCtrl &GridCtrl::SelectRow(bool on)
{
    m_selectRow = on;
    updateSelectionMode();
    return *this;
}

GridCtrl &GridCtrl::AbsoluteWidths(bool on)
{
    m_widths.SetAbsolute(on);
    return *this;
}

GridCtrl &GridCtrl::EditCell(bool on)
{
    // The way of editing changes under an open row, so the edit ends first, without being
    // accepted.
    if (IsEdit())
        EndEdit(false, false, false);
    m_edit.SetCellEditing(on);
    return *this;
}

GridCtrl &GridCtrl::setFlag(bool &flag, bool on)
{
    flag = on;
    return *this;
}

GridCtrl &GridCtrl::OneClickEdit(bool on) { return setFlag(m_oneClick, on); }

GridCtrl &GridCtrl::Sorting(bool on) { return setFlag(m_sorting, on); }

GridCtrl &GridCtrl::MultiSorting(bool on) { return setFlag(m_multiSorting, on); }

GridCtrl &GridCtrl::TabLeavesGrid(bool on)
{
    m_keys.SetTabLeavesGrid(on);
    return *this;
}

GridCtrl &GridCtrl::EnterLikeTab(bool on)
{
    m_keys.SetEnterLikeTab(on);
    return *this;
}

GridCtrl &GridCtrl::TabAddsRow(bool on)
{
    m_keys.SetTabAddsRow(on);
    return *this;
}

GridCtrl &GridCtrl::EscToWindow(bool on)
{
    m_keys.SetEscToWindow(on);
    return *this;
}

GridCtrl &GridCtrl::EditAppended(bool on) { return setFlag(m_editAppended, on); }

GridCtrl &GridCtrl::PasteAsMenu(bool on) { return setFlag(m_pasteAsMenu, on); }

GridCtrl &GridCtrl::FocusRect(bool on)
{
    m_focusRect = on;
    viewport()->update();
    return *this;
}

GridCtrl &GridCtrl::Editing(bool on)
{
    if (!on && IsEdit())
        EndEdit(false, false, false);
    // SetLookOnly wins: after it, Editing(true) still leaves editing off. DoAppend, insertNewRow
    // and Remove test the same flag themselves.
    m_edit.SetEnabled(on && !m_lookOnly);
    return *this;
}

GridCtrl &GridCtrl::SetLookOnly()
{
    m_lookOnly = true;
    return Editing(false);
}

GridCtrl &GridCtrl::Ready(bool on)
{
    // Ready(false) stops painting, for instance while many rows are filled in. Ready(true) marks
    // the widths ready before Refit and then puts the editors over the refitted columns.
    m_widths.SetReady(on);
    setUpdatesEnabled(on);
    if (on) {
        m_widths.Refit();
        m_edit.Place();
    }
    return *this;
}

void GridCtrl::setCurrentCell(int row, int col, bool select)
{
    // NoUpdate moves the current index and leaves the selection alone. It has the value 0, so
    // below it adds nothing to ClearAndSelect when single cells are selected.
    QItemSelectionModel::SelectionFlags f = QItemSelectionModel::NoUpdate;
    if (select)
        f = QItemSelectionModel::ClearAndSelect | (m_selectRow ? QItemSelectionModel::Rows : QItemSelectionModel::NoUpdate);
    selectionModel()->setCurrentIndex(m_model->index(row, col), f);
}

void GridCtrl::updateSelectionMode()
{
    // A new behaviour does not touch what is selected already, so the current cell is selected
    // again to become a whole row or a single cell.
    setSelectionBehavior(m_selectRow ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    const QModelIndex cur = currentIndex();
    if (cur.isValid())
        setCurrentCell(cur.row(), cur.column(), true);
}

// ---- columns

GridColumn &GridCtrl::AddColumn(const QString &id, const QString &caption, int width)
{
    if (IsEdit())
        EndEdit(false, false, false);
    // The count before adding is the new column's index, and it stays its logical index when the
    // user drags the heading elsewhere.
    const int c = GetColumnCount();
    auto col = std::make_unique<GridColumn>();
    col->m_grid = this;
    col->m_index = c;
    col->m_id = id;
    col->m_caption = caption;
    col->m_width = width;
    col->m_defaultWidth = width;
    // The column has to be in m_cols before the model announces it: columnCaption, columnConvert
    // and columnAlign index m_cols without a check.
    m_cols.push_back(std::move(col));
    m_model->AddColumn();
    showAsSetUp(c);
    horizontalHeader()->resizeSection(c, width);
    m_widths.ColumnsSetUp();
    m_widths.Refit();
    // Columns are held by pointer, so this reference stays good while more columns are added;
    // Reset ends it.
    return *m_cols.back();
}

GridColumn &GridCtrl::AddIndex(const QString &id)
{
    GridColumn &c = AddColumn(id, QString(), 0);
    c.Hidden();
    return c;
}

int GridCtrl::FindCol(const QString &id) const
{
    // With a repeated id the first column added wins. The -1 for an unknown id is caught by the
    // range checks in Get and Set.
    for (const auto &c : m_cols)
        if (c->m_id == id)
            return c->m_index;
    return -1;
}

GridColumn &GridCtrl::Column(int col) { return *m_cols.at(size_t(col)); }

GridColumn &GridCtrl::Column(const QString &id)
{
    const int c = FindCol(id);
    // An unknown id stops a debug build. Where Q_ASSERT is compiled out the first column is
    // returned instead, and at() throws if the grid has no columns.
    Q_ASSERT(c >= 0);
    return *m_cols.at(size_t(std::max(c, 0)));
}

QString GridCtrl::columnCaption(int col) const { return m_cols[size_t(col)]->Caption(); }

const Converter &GridCtrl::columnConvert(int col) const { return m_cols[size_t(col)]->GetConvert(); }

Qt::Alignment GridCtrl::columnAlign(int col) const { return m_cols[size_t(col)]->Align(); }

// ---- rows

void GridCtrl::flushRows() const { m_model->Flush(); }

int GridCtrl::GetCount() const { return m_model->Count(); }

int GridCtrl::Add(const QVariantList &values) { return m_model->Append(values); }

void GridCtrl::Insert(int row, const QVariantList &values)
{
    // A row out of range goes to the nearest end: 99 in a grid of 3 rows becomes 3, which appends.
    row = std::clamp(row, 0, GetCount());
    m_model->Insert(row, values);
    // m_edit keeps a row number of its own, so it hears of the new row once the model has it.
    m_edit.RowInserted(row);
    m_edit.Place();
}

void GridCtrl::RemoveRow(int row)
{
    m_model->Flush();
    if (row < 0 || row >= GetCount())
        return;
    // The editors close while their row still exists.
    if (row == m_edit.Row())
        m_edit.Close();
    m_model->Remove(row);
    m_edit.RowRemoved(row);
    m_edit.Place();
}

void GridCtrl::Clear()
{
    if (IsEdit())
        m_edit.Close();
    m_model->Clear();
    ClearSort();
}

void GridCtrl::Reset()
{
    Clear();
    for (auto &c : m_cols) {
        // Editors go back to their owner before the column objects that point to them are
        // destroyed.
        if (c->m_editor)
            releaseEditor(c->m_editor);
        setItemDelegateForColumn(c->m_index, nullptr);
    }
    m_model->RemoveColumns();
    m_cols.clear();
    m_widths.Clear();
}

QVariant GridCtrl::Get(int row, int col) const
{
    // Also covers the short forms: an unknown id or a missing cursor arrives here as -1 and reads
    // as an empty value.
    if (row < 0 || row >= GetCount() || col < 0 || col >= GetColumnCount())
        return {};
    // What the user has typed in an open cell is not in the model yet, so it is read from the
    // editor.
    if (row == m_edit.Row() && m_edit.IsOpenCol(col))
        return m_edit.EditorValue(col);
    return m_model->Value(row, col);
}

QVariant GridCtrl::Get(int row, const QString &id) const { return Get(row, FindCol(id)); }

QVariant GridCtrl::Get(int col) const { return Get(GetCursor(), col); }

QVariant GridCtrl::Get(const QString &id) const { return Get(GetCursor(), FindCol(id)); }

void GridCtrl::Set(int row, int col, const QVariant &v)
{
    if (row < 0 || row >= GetCount() || col < 0 || col >= GetColumnCount())
        return;
    // Both copies are set: an open editor left with the old value would be what Get returns.
    m_model->SetValue(row, col, v);
    if (row == m_edit.Row() && m_edit.IsOpenCol(col))
        m_cols[size_t(col)]->m_valueCtrl->SetData(v);
}

void GridCtrl::Set(int row, const QString &id, const QVariant &v) { Set(row, FindCol(id), v); }

void GridCtrl::Set(int col, const QVariant &v) { Set(GetCursor(), col, v); }

void GridCtrl::Set(const QString &id, const QVariant &v) { Set(GetCursor(), FindCol(id), v); }

QVariantList GridCtrl::GetRow(int row) const { return m_model->Values(row); }

int GridCtrl::Find(const QVariant &v, int col, int from) const
{
    // Compares through Get, so an open cell matches by what its editor holds. A negative start
    // counts as row 0.
    for (int r = std::max(0, from); r < GetCount(); ++r)
        if (SameCellValue(Get(r, col), v))
            return r;
    return -1;
}

RowOp GridCtrl::GetRowOp(int row) const { return m_model->Op(row); }

void GridCtrl::SetRowOp(int row, RowOp op) { m_model->SetOp(row, op); }

void GridCtrl::SetRowInk(int row, const QColor &ink) { m_model->SetInk(row, ink); }

QColor GridCtrl::GetRowInk(int row) const { return m_model->Ink(row); }

void GridCtrl::ClearOperations()
{
    m_model->ClearOps();
    m_edit.OpsCleared();
}

QModelIndex GridCtrl::CellIndex(int row, int col) const
{
    flushRows();
    return m_model->index(row, col);
}

bool GridCtrl::DoAppend()
{
    if (m_lookOnly)
        return false;
    m_model->Flush();
    // GetCount() is one past the last row and so differs from any cursor: the edit is stored and
    // the owner asked as for a real move.
    if (!leaveRow(GetCount()))
        return false;
    const int row = Add();
    // The added row has to be in the view before the cursor can go to it.
    m_model->Flush();
    openNewRow(row);
    return true;
}

void GridCtrl::openNewRow(int row)
{
    // Marked before the cursor moves, so that WhenChangeRow, WhenCursor and WhenNewRow already
    // find it an inserted row.
    SetRowOp(row, RowOp::Insert);
    // The owner has let the cursor leave its row already.
    moveCursorTo(row, firstVisibleCol(), false);
    if (WhenNewRow)
        WhenNewRow();
    if (m_editAppended)
        StartEdit();
}

bool GridCtrl::insertNewRow(bool after)
{
    if (m_lookOnly)
        return false;
    m_model->Flush();
    // With no row to insert beside, the new one is appended.
    if (GetCursor() < 0 || GetCount() == 0)
        return DoAppend();
    if (IsEdit() && !EndEdit(true))
        return false;
    // -2 is neither a row nor the -1 of a missing cursor, so leaveRow does not take it for staying
    // on the same row.
    if (!leaveRow(-2))
        return false;
    // With the cursor on row 2 the new row becomes 3 after it, or 2 before it.
    const int row = GetCursor() + (after ? 1 : 0);
    Insert(row);
    openNewRow(row);
    return true;
}

bool GridCtrl::DoInsertAfter() { return insertNewRow(true); }

// The new row takes the cursor row's place; that row moves down.
bool GridCtrl::DoInsertBefore() { return insertNewRow(false); }

bool GridCtrl::Remove()
{
    if (m_lookOnly)
        return false;
    m_model->Flush();
    const int row = GetCursor();
    if (row < 0)
        return false;
    // The owner is asked while the row and its open editors are still untouched, so a refusal
    // changes nothing.
    if (!ownerAllows(WhenRemoveRow, m_cancelRemove))
        return false;
    if (IsEdit() && m_edit.Row() == row)
        m_edit.Close();
    // Read now, since the removal can move or clear the current index.
    const int col = GetColCursor();
    RemoveRow(row);
    // The cursor stays at the same number, or goes to the new last row: removing row 4 of 5 leaves
    // 4 rows, min(4, 3) = 3. WhenChangeRow runs even when no row is left.
    if (GetCount() > 0)
        setCurrentCell(std::min(row, GetCount() - 1), col >= 0 ? col : firstVisibleCol(), true);
    if (WhenChangeRow)
        WhenChangeRow();
    return true;
}

// ---- cursor

int GridCtrl::GetCursor() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.row() : -1;
}

int GridCtrl::GetColCursor() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.column() : -1;
}

int GridCtrl::firstVisibleCol() const
{
    // Goes by the order on screen, which differs from the logical one once the user has moved a
    // heading.
    for (int v = 0; v < horizontalHeader()->count(); ++v) {
        const int l = horizontalHeader()->logicalIndex(v);
        if (!isColumnHidden(l))
            return l;
    }
    return -1;
}

int GridCtrl::visualColAfter(int col, bool forward) const
{
    const QHeaderView *h = horizontalHeader();
    // Without a column the walk starts just outside an edge, at -1 or at count(), so its first
    // step lands on the first or last column. It does not wrap round: past the edge the result is
    // -1.
    int v = col < 0 ? (forward ? -1 : h->count()) : h->visualIndex(col);
    for (v += forward ? 1 : -1; v >= 0 && v < h->count(); v += forward ? 1 : -1) {
        const int l = h->logicalIndex(v);
        if (!isColumnHidden(l))
            return l;
    }
    return -1;
}

bool GridCtrl::leaveRow(int newRow)
{
    const int cur = GetCursor();
    // Nothing is left when there is no cursor or it stays on its row, so the owner is not asked.
    if (cur < 0 || newRow == cur)
        return true;
    // The edit is stored before the owner is asked, so WhenLeaveRow sees the accepted values. If
    // either fails, the caller must not move the cursor.
    if (IsEdit() && !EndEdit(true))
        return false;
    return ownerAllows(WhenLeaveRow, m_cancelLeave);
}

bool GridCtrl::moveCursorTo(int row, int col, bool askLeave)
{
    m_model->Flush();
    if (row < 0 || row >= GetCount())
        return false;
    // A missing or hidden column means staying in the present column, or the first visible one
    // when that is hidden too.
    if (col < 0 || col >= GetColumnCount() || isColumnHidden(col))
        col = GetColCursor() >= 0 && !isColumnHidden(GetColCursor()) ? GetColCursor() : firstVisibleCol();
    if (col < 0)
        col = 0;
    const int oldRow = GetCursor();
    const int oldCol = GetColCursor();
    if (row != oldRow && askLeave && !leaveRow(row))
        return false;
    // Cell editing: the open cell is stored back when the cursor leaves it.
    if (row == oldRow && !m_edit.LeaveCell(row, col))
        return false;
    setCurrentCell(row, col, true);
    scrollTo(m_model->index(row, col));
    // The owner's events come after the move, so their handlers read the new position, the row
    // change before the cursor change.
    if (row != oldRow && WhenChangeRow)
        WhenChangeRow();
    if ((row != oldRow || col != oldCol) && WhenCursor)
        WhenCursor();
    return true;
}

bool GridCtrl::SetCursor(int row, int col) { return moveCursorTo(row, col); }

void GridCtrl::KillCursor()
{
    if (IsEdit())
        EndEdit(false, false, false);
    // clear() drops the current index along with the selection, so GetCursor returns -1
    // afterwards. The owner is not asked.
    selectionModel()->clear();
}

bool GridCtrl::GoBegin() { return GetCount() > 0 && SetCursor(0); }

bool GridCtrl::GoEnd() { return GetCount() > 0 && SetCursor(GetCount() - 1); }

void GridCtrl::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
}

// ---- editing

bool GridCtrl::StartEdit(int col) { return m_edit.Start(col); }

bool GridCtrl::FocusEdit()
{
    if (IsEdit() && (m_edit.FocusedCol() >= 0 || m_edit.FocusOpen()))
        return true;
    // No cell open (with cell editing the row stays in edit after the cursor
    // left its cell): the cursor cell opens. The rows first: a grid without
    // a cursor takes its first cell as it gets the focus.
    m_model->Flush();
    setFocus(Qt::OtherFocusReason);
    return StartEdit(GetColCursor());
}

bool GridCtrl::EndEdit(bool accept, bool doall, bool removeRow)
{
    Q_UNUSED(doall);
    return m_edit.End(accept, removeRow);
}

int GridCtrl::GetChangedCount() const { return m_edit.ChangedCount(); }

bool GridCtrl::IsChanged(int col) const { return m_edit.IsChanged(col); }

// ---- keys and focus

bool GridCtrl::event(QEvent *e)
{
    // Caught here because QWidget::event would use Tab to move the focus before keyPressEvent saw
    // it.
    if (e->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(e);
        if (ke->key() == Qt::Key_Tab || ke->key() == Qt::Key_Backtab) {
            if (m_keys.GridKey(ke)) {
                ke->accept();
                return true;
            }
            ke->ignore();
            return false; // left to the panel or window that holds the grid
        }
    }
    return QTableView::event(e);
}

void GridCtrl::keyPressEvent(QKeyEvent *e)
{
    // The base class is not called, so Qt's own arrow keys and search by typing do not run in the
    // grid.
    if (m_keys.GridKey(e))
        e->accept();
    else
        e->ignore();
}

bool GridCtrl::eventFilter(QObject *o, QEvent *e)
{
    // sectionClicked carries no modifier keys, so they are kept from the press for
    // onHeaderClicked. The pressed flag tells a user's drag from a resize in code.
    if (o == horizontalHeader()->viewport()) {
        if (e->type() == QEvent::MouseButtonPress) {
            m_headerMods = static_cast<QMouseEvent *>(e)->modifiers();
            m_headerPressed = true;
        } else if (e->type() == QEvent::MouseButtonRelease) {
            m_headerPressed = false;
        }
        return QTableView::eventFilter(o, e);
    }
    // A click anywhere on an open check-box cell is a click on its box, not
    // only on the box's square (a double click is two).
    if ((e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick)
        && static_cast<QMouseEvent *>(e)->button() == Qt::LeftButton && IsEdit()) {
        if (m_edit.ClickBox(m_edit.EditorCol(o)))
            return true;
    }
    if (e->type() == QEvent::KeyPress && IsEdit()) {
        // A key used here does not reach the editor; others go on to it.
        if (m_keys.EditorKey(o, static_cast<QKeyEvent *>(e)))
            return true;
    } else if (e->type() == QEvent::FocusIn && IsEdit()) {
        m_edit.EditorFocused(o);
    }
    return QTableView::eventFilter(o, e);
}

void GridCtrl::focusInEvent(QFocusEvent *e)
{
    QTableView::focusInEvent(e);
    // The reason tells a focus by Tab from one by mouse or by code.
    m_edit.GridFocused(e->reason());
}

// ---- mouse

void GridCtrl::mousePressEvent(QMouseEvent *e) { pressCell(e); }

// True only when the press toggled a check box, which tells mouseDoubleClickEvent that the click
// is used up. The base handler is not called: moveCursorTo makes the selection, and a refused move
// ends the press.
bool GridCtrl::pressCell(QMouseEvent *e)
{
    m_model->Flush();
    setFocus(Qt::MouseFocusReason);
    const QModelIndex i = indexAt(e->position().toPoint());
    if (!i.isValid())
        return false;
    if (!moveCursorTo(i.row(), i.column()))
        return false;
    // Other buttons move the cursor as well but open no editor and run no WhenLeftClick.
    if (e->button() != Qt::LeftButton)
        return false;
    if (m_oneClick && m_edit.IsEditableCol(i.column()))
        StartEdit(i.column());
    if (WhenLeftClick)
        WhenLeftClick();
    // The click that opened a check box's cell was on the box: it ticks or
    // unticks it at once, as a click on a form's box does.
    return m_edit.Row() == i.row() && GetCursor() == i.row() && m_edit.ClickBox(i.column());
}

void GridCtrl::mouseDoubleClickEvent(QMouseEvent *e)
{
    const QModelIndex i = indexAt(e->position().toPoint());
    if (!i.isValid() || e->button() != Qt::LeftButton)
        return;
    // On a check box a double click is two clicks, as on a form's box. It
    // comes here when the first click closed the box's cell again.
    if (m_edit.IsBoxCol(i.column()) && pressCell(e))
        return;
    if (WhenLeftDouble)
        WhenLeftDouble();
}

// ---- geometry

void GridCtrl::resizeEvent(QResizeEvent *e)
{
    QTableView::resizeEvent(e);
    // Widths first, since the editors are placed over the cells they produce.
    m_widths.Refit();
    m_edit.Place();
}

void GridCtrl::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    if (dy != 0)
        m_widths.RowsScrolled(); // rows come into view
    m_edit.Place();
}

void GridCtrl::updateGeometries()
{
    QTableView::updateGeometries();
    m_edit.Place();
}

// ---- sorting

void GridCtrl::onHeaderClicked(int section)
{
    if (!m_sorting || section < 0 || section >= GetColumnCount())
        return;
    // Ctrl adds to the present keys only with MultiSorting on; otherwise the click counts as a
    // plain one.
    SortBy(GridSortKeysAfterClick(m_sort, section, (m_headerMods & Qt::ControlModifier) && m_multiSorting));
}

void GridCtrl::ClearSort()
{
    // Forgets the keys and the arrow; the rows stay in the order they have.
    m_sort.clear();
    horizontalHeader()->setSortIndicatorShown(false);
    sortArrowMoved();
}

// The column that shows the sort arrow needs room for it beside its heading.
void GridCtrl::sortArrowMoved()
{
    m_widths.Refit();
    m_edit.Place();
}

void GridCtrl::SortBy(const std::vector<SortKey> &keys)
{
    // An edit that cannot be stored stops the sort, as moving the rows would take the open row
    // from under its editors.
    if (IsEdit() && !EndEdit(true))
        return;
    m_model->Flush();
    m_sort.clear();
    for (const SortKey &k : keys)
        if (k.col >= 0 && k.col < GetColumnCount())
            m_sort.push_back(k);
    // No valid key left, as with an empty list, means the sort is cleared.
    if (m_sort.empty()) {
        ClearSort();
        return;
    }
    doSort();
    horizontalHeader()->setSortIndicatorShown(true);
    // The header has one arrow, so it shows the first key; further keys have no mark.
    horizontalHeader()->setSortIndicator(m_sort.front().col,
                                         m_sort.front().descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    sortArrowMoved();
    if (WhenSort)
        WhenSort();
}

void GridCtrl::doSort()
{
    const GridModel &rows = *m_model;
    const std::vector<size_t> order = GridSortOrder(
        size_t(rows.Count()), m_sort, [&rows](size_t r, int col) { return rows.Value(int(r), col); },
        [this](int col) -> const Converter & { return columnConvert(col); });
    const int curRow = GetCursor();
    const int curCol = GetColCursor();
    int newCur = -1;
    // order[i] is the old number of the row that goes to place i. With order {2, 0, 1} a cursor on
    // row 0 moves to 1; a missing cursor, -1, matches nothing.
    for (size_t i = 0; i < order.size(); ++i)
        if (int(order[i]) == curRow)
            newCur = int(i);
    m_widths.RowsPermuted(order);
    m_model->Permute(order);
    if (newCur >= 0) {
        // Set directly and not through moveCursorTo: it is the same row under a new number, so the
        // owner is neither asked nor told of a row change.
        setCurrentCell(newCur, curCol, true);
        scrollTo(currentIndex());
    }
}

// ---- column state

QString GridCtrl::StoreAsString() const { return m_widths.Store(); }

void GridCtrl::LoadFromString(const QString &text)
{
    // The editors are placed again only when Load reports success.
    if (m_widths.Load(text))
        m_edit.Place();
}

QString GridCtrl::GetColumnWidths() const { return m_widths.Widths(); }

void GridCtrl::ColumnWidths(const QString &text) { m_widths.SetWidths(text); }
