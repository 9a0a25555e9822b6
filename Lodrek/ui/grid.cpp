#include "ui/grid.h"

#include "ui/messages.h"
#include "ui/option.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <algorithm>

namespace {

// Runs an owner's event that may refuse by setting `cancelled`; true when
// there is no event or it did not refuse. The flag is left clear either way.
bool ownerAllows(const std::function<void()> &event, bool &cancelled)
{
    if (!event)
        return true;
    cancelled = false;
    event();
    const bool refused = cancelled;
    cancelled = false;
    return !refused;
}

// The plain cell display; draws the focus rectangle only when asked to.
class CellDisplay : public QStyledItemDelegate {
public:
    CellDisplay(const bool *focusRect, QObject *parent) : QStyledItemDelegate(parent), m_focusRect(focusRect) {}

protected:
    void initStyleOption(QStyleOptionViewItem *opt, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(opt, index);
        if (!*m_focusRect)
            opt->state &= ~QStyle::State_HasFocus;
    }

private:
    const bool *m_focusRect;
};

} // namespace

// ---- GridColumn

GridColumn &GridColumn::Width(int w)
{
    m_width = w;
    m_defaultWidth = w;
    if (m_grid && !m_hidden) {
        m_grid->horizontalHeader()->resizeSection(m_index, w);
        m_grid->m_defaultState = m_grid->StoreAsString();
    }
    return *this;
}

GridColumn &GridColumn::Header(const QString &caption)
{
    m_caption = caption;
    if (m_grid)
        m_grid->m_model->CaptionChanged(m_index);
    return *this;
}

GridColumn &GridColumn::Hidden(bool on)
{
    m_hidden = on;
    if (m_grid) {
        m_grid->setColumnHidden(m_index, on);
        m_grid->m_defaultState = m_grid->StoreAsString();
    }
    return *this;
}

GridColumn &GridColumn::SetConvert(const Converter &c)
{
    m_convert = &c;
    return *this;
}

const Converter &GridColumn::GetConvert() const
{
    if (m_convert)
        return *m_convert;
    if (m_editor)
        if (auto *f = qobject_cast<EditField *>(m_editor.data()))
            return f->GetConvert();
    return StdConvert();
}

GridColumn &GridColumn::Edit(ValueCtrl &editor)
{
    if (m_editor && m_grid && m_editor != dynamic_cast<QWidget *>(&editor))
        m_grid->releaseEditor(m_editor);
    m_valueCtrl = &editor;
    m_editor = dynamic_cast<QWidget *>(&editor);
    if (m_editor && m_grid) {
        m_editor->hide();
        m_editor->setParent(m_grid->viewport());
        m_editor->installEventFilter(m_grid);
    }
    return *this;
}

GridColumn &GridColumn::NoEdit()
{
    if (m_editor && m_grid)
        m_grid->releaseEditor(m_editor);
    m_editor = nullptr;
    m_valueCtrl = nullptr;
    return *this;
}

ValueCtrl *GridColumn::Editor() const { return m_editor ? m_valueCtrl : nullptr; }

GridColumn &GridColumn::Option()
{
    if (m_grid) {
        if (!m_grid->m_optionDisplay)
            m_grid->m_optionDisplay = new xOptionDisplay(m_grid);
        m_grid->setItemDelegateForColumn(m_index, m_grid->m_optionDisplay);
    }
    return *this;
}

GridColumn &GridColumn::SetDisplay(QAbstractItemDelegate &display)
{
    m_display = &display;
    if (m_grid)
        m_grid->setItemDelegateForColumn(m_index, &display);
    return *this;
}

GridColumn &GridColumn::AlignLeft()
{
    m_align = Qt::AlignLeft | Qt::AlignVCenter;
    return *this;
}

GridColumn &GridColumn::AlignRight()
{
    m_align = Qt::AlignRight | Qt::AlignVCenter;
    return *this;
}

GridColumn &GridColumn::AlignCenter()
{
    m_align = Qt::AlignCenter;
    return *this;
}

// ---- GridCtrl

GridCtrl::GridCtrl(QWidget *parent) : QTableView(parent), m_model(new GridModel(*this, this))
{
    setModel(m_model);
    m_stdDisplay = new CellDisplay(&m_focusRect, this);
    setItemDelegate(m_stdDisplay);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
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
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int logical, int, int newSize) {
        if (m_refitting || !m_headerPressed || logical < 0 || logical >= GetColumnCount())
            return;
        if (!m_absoluteWidths) {
            // The user's new widths become the proportions kept on refits.
            for (auto &c : m_cols)
                if (!c->m_hidden)
                    c->m_width = horizontalHeader()->sectionSize(c->m_index);
        } else {
            m_cols[size_t(logical)]->m_width = newSize;
        }
        placeEditors();
    });
    connect(horizontalHeader(), &QHeaderView::sectionMoved, this, [this] { placeEditors(); });
}

GridCtrl::~GridCtrl()
{
    for (auto &c : m_cols)
        if (c->m_editor)
            releaseEditor(c->m_editor);
}

void GridCtrl::releaseEditor(QWidget *editor)
{
    // Editors belong to the grid's owner: hand them back, or Qt would delete
    // them as children of the viewport before (or after) their owner does.
    editor->removeEventFilter(this);
    editor->hide();
    editor->setParent(nullptr);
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
    m_absoluteWidths = on;
    if (!on)
        refitWidths();
    return *this;
}

GridCtrl &GridCtrl::EditCell(bool on)
{
    if (IsEdit())
        EndEdit(false, false, false);
    m_editCell = on;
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

GridCtrl &GridCtrl::TabLeavesGrid(bool on) { return setFlag(m_tabLeaves, on); }

GridCtrl &GridCtrl::EnterLikeTab(bool on) { return setFlag(m_enterLikeTab, on); }

GridCtrl &GridCtrl::TabAddsRow(bool on) { return setFlag(m_tabAddsRow, on); }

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
    m_editing = on;
    return *this;
}

GridCtrl &GridCtrl::Ready(bool on)
{
    m_ready = on;
    setUpdatesEnabled(on);
    if (on) {
        refitWidths();
        placeEditors();
    }
    return *this;
}

void GridCtrl::setCurrentCell(int row, int col, bool select)
{
    QItemSelectionModel::SelectionFlags f = QItemSelectionModel::NoUpdate;
    if (select)
        f = QItemSelectionModel::ClearAndSelect | (m_selectRow ? QItemSelectionModel::Rows : QItemSelectionModel::NoUpdate);
    selectionModel()->setCurrentIndex(m_model->index(row, col), f);
}

void GridCtrl::updateSelectionMode()
{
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
    const int c = GetColumnCount();
    auto col = std::make_unique<GridColumn>();
    col->m_grid = this;
    col->m_index = c;
    col->m_id = id;
    col->m_caption = caption;
    col->m_width = width;
    col->m_defaultWidth = width;
    m_cols.push_back(std::move(col));
    m_model->AddColumn();
    horizontalHeader()->resizeSection(c, width);
    m_defaultState = StoreAsString();
    refitWidths();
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
    for (const auto &c : m_cols)
        if (c->m_id == id)
            return c->m_index;
    return -1;
}

GridColumn &GridCtrl::Column(int col) { return *m_cols.at(size_t(col)); }

GridColumn &GridCtrl::Column(const QString &id)
{
    const int c = FindCol(id);
    Q_ASSERT(c >= 0);
    return *m_cols.at(size_t(std::max(c, 0)));
}

// ---- rows

void GridCtrl::flushRows() const { m_model->Flush(); }

int GridCtrl::GetCount() const { return m_model->Count(); }

int GridCtrl::Add(const QVariantList &values) { return m_model->Append(values); }

void GridCtrl::Insert(int row, const QVariantList &values)
{
    row = std::clamp(row, 0, GetCount());
    m_model->Insert(row, values);
    if (m_editRow >= row)
        ++m_editRow;
    placeEditors();
}

void GridCtrl::RemoveRow(int row)
{
    m_model->Flush();
    if (row < 0 || row >= GetCount())
        return;
    if (row == m_editRow)
        closeEditors();
    m_model->Remove(row);
    if (m_editRow > row)
        --m_editRow;
    placeEditors();
}

void GridCtrl::Clear()
{
    if (IsEdit())
        closeEditors();
    m_model->Clear();
    ClearSort();
}

void GridCtrl::Reset()
{
    Clear();
    for (auto &c : m_cols) {
        if (c->m_editor)
            releaseEditor(c->m_editor);
        setItemDelegateForColumn(c->m_index, nullptr);
    }
    m_model->RemoveColumns();
    m_cols.clear();
    m_defaultState.clear();
}

QVariant GridCtrl::editorValue(int col) const
{
    const GridColumn &c = *m_cols[size_t(col)];
    return c.m_valueCtrl->GetData();
}

QVariant GridCtrl::Get(int row, int col) const
{
    if (row < 0 || row >= GetCount() || col < 0 || col >= GetColumnCount())
        return {};
    if (row == m_editRow && isOpenCol(col))
        return editorValue(col);
    return m_model->Value(row, col);
}

QVariant GridCtrl::Get(int row, const QString &id) const { return Get(row, FindCol(id)); }

QVariant GridCtrl::Get(int col) const { return Get(GetCursor(), col); }

QVariant GridCtrl::Get(const QString &id) const { return Get(GetCursor(), FindCol(id)); }

void GridCtrl::Set(int row, int col, const QVariant &v)
{
    if (row < 0 || row >= GetCount() || col < 0 || col >= GetColumnCount())
        return;
    m_model->SetValue(row, col, v);
    if (row == m_editRow && isOpenCol(col))
        m_cols[size_t(col)]->m_valueCtrl->SetData(v);
}

void GridCtrl::Set(int row, const QString &id, const QVariant &v) { Set(row, FindCol(id), v); }

void GridCtrl::Set(int col, const QVariant &v) { Set(GetCursor(), col, v); }

void GridCtrl::Set(const QString &id, const QVariant &v) { Set(GetCursor(), FindCol(id), v); }

QVariantList GridCtrl::GetRow(int row) const { return m_model->Values(row); }

int GridCtrl::Find(const QVariant &v, int col, int from) const
{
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
    if (IsEdit())
        m_backupOp = RowOp::None;
}

QModelIndex GridCtrl::CellIndex(int row, int col) const
{
    flushRows();
    return m_model->index(row, col);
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
    if (cur < 0 || newRow == cur)
        return true;
    if (IsEdit() && !EndEdit(true))
        return false;
    return ownerAllows(WhenLeaveRow, m_cancelLeave);
}

bool GridCtrl::moveCursorTo(int row, int col, bool askLeave)
{
    m_model->Flush();
    if (row < 0 || row >= GetCount())
        return false;
    if (col < 0 || col >= GetColumnCount() || isColumnHidden(col))
        col = GetColCursor() >= 0 && !isColumnHidden(GetColCursor()) ? GetColCursor() : firstVisibleCol();
    if (col < 0)
        col = 0;
    const int oldRow = GetCursor();
    const int oldCol = GetColCursor();
    if (row != oldRow && askLeave && !leaveRow(row))
        return false;
    // Cell editing: the open cell is stored back when the cursor leaves it.
    if (row == oldRow && IsEdit() && m_editCell && m_editCol >= 0 && col != m_editCol) {
        const QVariant v = editorValue(m_editCol);
        if (IsError(v)) {
            Exclamation(ErrorText(v));
            return false;
        }
        m_model->SetValue(row, m_editCol, v);
        m_cols[size_t(m_editCol)]->m_editor->hide();
        m_editCol = -1;
        setFocus(Qt::OtherFocusReason);
    }
    setCurrentCell(row, col, true);
    scrollTo(m_model->index(row, col));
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
    selectionModel()->clear();
}

bool GridCtrl::GoBegin() { return GetCount() > 0 && SetCursor(0); }

bool GridCtrl::GoEnd() { return GetCount() > 0 && SetCursor(GetCount() - 1); }

void GridCtrl::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
}

// ---- editing

bool GridCtrl::isEditableCol(int col) const
{
    if (col < 0 || col >= GetColumnCount())
        return false;
    const GridColumn &c = *m_cols[size_t(col)];
    return m_editing && c.m_editor && !c.m_hidden && !isColumnHidden(col);
}

bool GridCtrl::isOpenCol(int col) const { return IsEdit() && isEditableCol(col) && (!m_editCell || col == m_editCol); }

QList<int> GridCtrl::editableVisualCols() const
{
    QList<int> out;
    const QHeaderView *h = horizontalHeader();
    for (int v = 0; v < h->count(); ++v) {
        const int l = h->logicalIndex(v);
        if (isEditableCol(l))
            out.append(l);
    }
    return out;
}

void GridCtrl::openEditors(int focusCol)
{
    const int row = GetCursor();
    const QList<int> cols = editableVisualCols();
    if (!cols.contains(focusCol))
        focusCol = cols.contains(GetColCursor()) ? GetColCursor() : cols.first();
    // Cell editing opens the row's cells one after another: the row as it
    // was before its first cell opened stays the backup, so the cells
    // already stored count as changes and a revert gives the whole row back.
    if (m_editRow != row) {
        m_backup = m_model->Values(row);
        m_backupOp = m_model->Op(row);
    }
    m_editRow = row;
    m_editCol = m_editCell ? focusCol : -1;
    for (int c : cols) {
        if (m_editCell && c != focusCol)
            continue;
        GridColumn &col = *m_cols[size_t(c)];
        col.m_valueCtrl->SetData(m_model->Value(row, c));
        col.m_valueCtrl->ClearModify();
    }
    placeEditors();
    if (GetColCursor() != focusCol)
        setCurrentCell(row, focusCol, true);
    scrollTo(m_model->index(row, focusCol));
    placeEditors();
    if (QWidget *w = m_cols[size_t(focusCol)]->m_editor) {
        w->setFocus(Qt::TabFocusReason);
        if (auto *le = qobject_cast<QLineEdit *>(w))
            le->selectAll();
    }
    if (WhenStartEdit)
        WhenStartEdit();
}

bool GridCtrl::StartEdit(int col)
{
    m_model->Flush();
    if (!m_editing)
        return false;
    const int row = GetCursor();
    if (row < 0 || editableVisualCols().isEmpty())
        return false;
    if (IsEdit()) {
        if (row != m_editRow)
            return false;
        if (col < 0 || !isEditableCol(col))
            return true;
        if (m_editCell) {
            if (col != m_editCol && !moveCursorTo(row, col))
                return false;
            if (m_editCol < 0)
                openEditors(col);
            return true;
        }
        m_cols[size_t(col)]->m_editor->setFocus(Qt::TabFocusReason);
        return true;
    }
    openEditors(col);
    return true;
}

void GridCtrl::placeEditors()
{
    if (!IsEdit())
        return;
    for (auto &c : m_cols) {
        QWidget *w = c->m_editor;
        if (!w)
            continue;
        if (!isOpenCol(c->m_index)) {
            w->hide();
            continue;
        }
        const QRect r = visualRect(m_model->index(m_editRow, c->m_index));
        if (!r.isValid()) {
            w->hide();
            continue;
        }
        w->setGeometry(r);
        w->show();
    }
}

void GridCtrl::closeEditors()
{
    bool hadFocus = false;
    for (auto &c : m_cols) {
        if (c->m_editor && !c->m_editor->isHidden())
            hadFocus = hadFocus || c->m_editor->hasFocus() || c->m_editor->isAncestorOf(QApplication::focusWidget());
    }
    m_editRow = -1;
    m_editCol = -1;
    m_backup.clear();
    // The grid takes the focus before the editors go: hiding the focused
    // editor would hand the focus to the next open one and move the cursor
    // to its column.
    if (hadFocus)
        setFocus(Qt::OtherFocusReason);
    for (auto &c : m_cols) {
        if (c->m_editor && !c->m_editor->isHidden())
            c->m_editor->hide();
    }
}

bool GridCtrl::IsChanged(int col) const
{
    if (!IsEdit() || col < 0 || col >= GetColumnCount())
        return false;
    return !SameCellValue(Get(m_editRow, col), m_backup.value(col));
}

int GridCtrl::GetChangedCount() const
{
    int n = 0;
    for (int c = 0; c < GetColumnCount(); ++c)
        n += IsChanged(c) ? 1 : 0;
    return n;
}

bool GridCtrl::acceptOpenRow()
{
    const int row = m_editRow;
    const QList<int> cols = editableVisualCols();
    QVariantList values = m_model->Values(row);
    for (int c : cols) {
        if (m_editCell && c != m_editCol)
            continue;
        const QVariant v = editorValue(c);
        if (IsError(v)) {
            // The field's error is reported where the row is accepted.
            Exclamation(ErrorText(v));
            if (QWidget *w = m_cols[size_t(c)]->m_editor)
                w->setFocus(Qt::OtherFocusReason);
            return false;
        }
        values[c] = v;
    }
    const QVariantList before = m_model->Values(row);
    const RowOp opBefore = m_model->Op(row);
    int changed = 0;
    for (int c = 0; c < values.size(); ++c)
        changed += SameCellValue(values[c], m_backup.value(c)) ? 0 : 1;
    m_model->SetValues(row, values);
    if (changed > 0 && opBefore == RowOp::None)
        m_model->SetOp(row, RowOp::Update);

    if (WhenAcceptRow) {
        m_cancelAccept = false;
        m_revertRow = false;
        // While the handler runs the row reads its new values; the editors
        // show the same.
        m_accepting = true;
        WhenAcceptRow();
        m_accepting = false;
        if (m_cancelAccept) {
            m_cancelAccept = false;
            m_revertRow = false;
            restoreRow(row, before, opBefore);
            return false;
        }
        if (m_revertRow) {
            m_revertRow = false;
            const QVariantList backup = m_backup;
            const RowOp backupOp = m_backupOp;
            closeEditors();
            if (backupOp == RowOp::Insert)
                RemoveRow(row);
            else
                restoreRow(row, backup, backupOp);
            rowRestored();
            return true;
        }
    }
    closeEditors();
    return true;
}

bool GridCtrl::EndEdit(bool accept, bool doall, bool removeRow)
{
    Q_UNUSED(doall);
    if (!IsEdit())
        return true;
    // Asked from inside WhenAcceptRow (the owner moving the cursor, say):
    // the row is being accepted already, so the request is refused rather
    // than accepting the row again from within itself.
    if (m_accepting)
        return false;
    if (accept)
        return acceptOpenRow();
    const int row = m_editRow;
    const bool isNew = m_backupOp == RowOp::Insert;
    const QVariantList backup = m_backup;
    const RowOp backupOp = m_backupOp;
    closeEditors();
    if (removeRow && isNew)
        RemoveRow(row);
    else
        restoreRow(row, backup, backupOp);
    rowRestored();
    return true;
}

void GridCtrl::restoreRow(int row, const QVariantList &values, RowOp op)
{
    if (row < 0 || row >= GetCount())
        return;
    // The whole row goes back: the cells stored as the cursor left them
    // (cell editing) were typed in this edit too, and what the owner
    // computed from the typed values (a row sum) must not outlive them.
    m_model->SetValues(row, values);
    m_model->SetOp(row, op);
}

void GridCtrl::rowRestored()
{
    // The editors' typed values are gone with the edit.
    for (auto &c : m_cols)
        if (c->m_valueCtrl && c->m_editor)
            c->m_valueCtrl->ClearModify();
    if (WhenCancelRow)
        WhenCancelRow();
}

bool GridCtrl::DoAppend()
{
    m_model->Flush();
    if (!leaveRow(GetCount()))
        return false;
    const int row = Add();
    m_model->Flush();
    openNewRow(row);
    return true;
}

void GridCtrl::openNewRow(int row)
{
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
    m_model->Flush();
    if (GetCursor() < 0 || GetCount() == 0)
        return DoAppend();
    if (IsEdit() && !EndEdit(true))
        return false;
    if (!leaveRow(-2))
        return false;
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
    m_model->Flush();
    const int row = GetCursor();
    if (row < 0)
        return false;
    if (!ownerAllows(WhenRemoveRow, m_cancelRemove))
        return false;
    if (IsEdit() && m_editRow == row)
        closeEditors();
    const int col = GetColCursor();
    RemoveRow(row);
    if (GetCount() > 0)
        setCurrentCell(std::min(row, GetCount() - 1), col >= 0 ? col : firstVisibleCol(), true);
    if (WhenChangeRow)
        WhenChangeRow();
    return true;
}

// ---- keys

bool GridCtrl::tabMove(Move m)
{
    const bool fwd = m == Move::Next;
    const int row = GetCursor();
    if (row < 0)
        return false;
    if (IsEdit()) {
        const QList<int> cols = editableVisualCols();
        int cur = m_editCell ? m_editCol : -1;
        if (cur < 0) {
            for (int c : cols)
                if (QWidget *w = m_cols[size_t(c)]->m_editor;
                    w && (w->hasFocus() || w->isAncestorOf(QApplication::focusWidget())))
                    cur = c;
        }
        if (cur < 0)
            cur = GetColCursor();
        const int pos = int(cols.indexOf(cur));
        const int nextPos = pos < 0 ? (fwd ? 0 : int(cols.size()) - 1) : pos + (fwd ? 1 : -1);
        if (nextPos >= 0 && nextPos < cols.size()) {
            const int c = cols[nextPos];
            if (m_editCell) {
                if (moveCursorTo(row, c))
                    StartEdit(c);
            } else {
                setCurrentCell(row, c, false);
                StartEdit(c);
            }
            return true;
        }
        // Past the row's last (first) editable cell.
        if (fwd && row == GetCount() - 1) {
            if (m_tabAddsRow) {
                if (DoAppend() && !IsEdit())
                    StartEdit();
                return true;
            }
            return !EndEdit(true); // accepted: the focus moves on
        }
        if (!fwd && row == 0)
            return !EndEdit(true);
        const int target = row + (fwd ? 1 : -1);
        const int c = fwd ? cols.first() : cols.last();
        if (moveCursorTo(target, c))
            StartEdit(c);
        return true;
    }
    if (m_tabLeaves)
        return false;
    if (m_selectRow) {
        const int target = row + (fwd ? 1 : -1);
        if (target < 0 || target >= GetCount())
            return false;
        moveCursorTo(target, GetColCursor());
        return true;
    }
    int c = visualColAfter(GetColCursor(), fwd);
    int r = row;
    if (c < 0) {
        r += fwd ? 1 : -1;
        c = visualColAfter(-1, fwd);
    }
    if (r < 0 || r >= GetCount() || c < 0)
        return false;
    moveCursorTo(r, c);
    return true;
}

bool GridCtrl::handleKey(QKeyEvent *e, bool fromEditor)
{
    const auto mods = e->modifiers() & ~Qt::KeypadModifier;
    const int key = e->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if ((key == Qt::Key_Tab && mods == Qt::NoModifier) || key == Qt::Key_Backtab
        || (key == Qt::Key_Tab && mods == Qt::ShiftModifier))
        return tabMove(key == Qt::Key_Tab && mods == Qt::NoModifier ? Move::Next : Move::Prev);
    if (IsEdit()) {
        if (enter && (mods == Qt::NoModifier || mods == Qt::ShiftModifier)) {
            if (m_enterLikeTab)
                return tabMove(mods == Qt::ShiftModifier ? Move::Prev : Move::Next);
            if (mods != Qt::NoModifier)
                return false;
            EndEdit(true);
            return true;
        }
        if (key == Qt::Key_Escape && mods == Qt::NoModifier) {
            EndEdit(false, false, true);
            return true;
        }
        if ((key == Qt::Key_Up || key == Qt::Key_Down) && mods == Qt::NoModifier) {
            const int target = GetCursor() + (key == Qt::Key_Up ? -1 : 1);
            const int c = m_editCell ? m_editCol : GetColCursor();
            if (target >= 0 && target < GetCount() && moveCursorTo(target, c))
                StartEdit(c);
            return true;
        }
        if (fromEditor)
            return false;
    }
    if (enter && mods == Qt::NoModifier) {
        if (WhenEnter) {
            WhenEnter();
            return true;
        }
        return StartEdit();
    }
    if (key == Qt::Key_F2 && mods == Qt::NoModifier)
        return StartEdit();
    CursorAction action;
    switch (key) {
    case Qt::Key_Up:
        action = MoveUp;
        break;
    case Qt::Key_Down:
        action = MoveDown;
        break;
    case Qt::Key_Left:
        action = MoveLeft;
        break;
    case Qt::Key_Right:
        action = MoveRight;
        break;
    case Qt::Key_PageUp:
        action = MovePageUp;
        break;
    case Qt::Key_PageDown:
        action = MovePageDown;
        break;
    case Qt::Key_Home:
        action = mods & Qt::ControlModifier ? MoveHome : MoveHome;
        break;
    case Qt::Key_End:
        action = MoveEnd;
        break;
    default:
        return false;
    }
    if (mods & ~(Qt::ControlModifier))
        return false;
    if (m_selectRow && (key == Qt::Key_Left || key == Qt::Key_Right))
        return false; // the horizontal scroll bar's
    m_model->Flush();
    QModelIndex target;
    if (!currentIndex().isValid()) {
        if (GetCount() == 0)
            return false;
        target = m_model->index(key == Qt::Key_End ? GetCount() - 1 : 0, firstVisibleCol());
    } else if (key == Qt::Key_Home || key == Qt::Key_End) {
        target = m_model->index(key == Qt::Key_Home ? 0 : GetCount() - 1, GetColCursor());
    } else {
        target = moveCursor(action, e->modifiers());
    }
    if (target.isValid())
        moveCursorTo(target.row(), target.column());
    return true;
}

bool GridCtrl::event(QEvent *e)
{
    if (e->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(e);
        if (ke->key() == Qt::Key_Tab || ke->key() == Qt::Key_Backtab) {
            if (handleKey(ke, false)) {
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
    if (handleKey(e, false))
        e->accept();
    else
        e->ignore();
}

bool GridCtrl::eventFilter(QObject *o, QEvent *e)
{
    if (o == horizontalHeader()->viewport()) {
        if (e->type() == QEvent::MouseButtonPress) {
            m_headerMods = static_cast<QMouseEvent *>(e)->modifiers();
            m_headerPressed = true;
        } else if (e->type() == QEvent::MouseButtonRelease) {
            m_headerPressed = false;
        }
        return QTableView::eventFilter(o, e);
    }
    if (e->type() == QEvent::KeyPress && IsEdit()) {
        auto *ke = static_cast<QKeyEvent *>(e);
        if (handleKey(ke, true)) {
            ke->accept();
            return true;
        }
        // Enter acting as Tab past the grid's last (first) cell has accepted
        // the row like Tab; it must not reach the grid again as an Enter
        // that reopens the row.
        const auto mods = ke->modifiers() & ~Qt::KeypadModifier;
        const bool enterAsTab = m_enterLikeTab && (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter)
            && (mods == Qt::NoModifier || mods == Qt::ShiftModifier);
        if (ke->key() == Qt::Key_Tab || ke->key() == Qt::Key_Backtab || enterAsTab) {
            // Leaving the grid: pass the key on to the grid's parent.
            if (parentWidget()) {
                QKeyEvent copy(ke->type(), ke->key(), ke->modifiers(), ke->text());
                QApplication::sendEvent(parentWidget(), &copy);
            }
            return true;
        }
    } else if (e->type() == QEvent::FocusIn && IsEdit()) {
        for (auto &c : m_cols) {
            if (c->m_editor == o && GetColCursor() != c->m_index && GetCursor() == m_editRow)
                setCurrentCell(m_editRow, c->m_index, false);
        }
    }
    return QTableView::eventFilter(o, e);
}

void GridCtrl::focusInEvent(QFocusEvent *e)
{
    QTableView::focusInEvent(e);
    if (IsEdit() && e->reason() != Qt::OtherFocusReason) {
        const int c = m_editCell ? m_editCol : GetColCursor();
        if (c >= 0 && c < GetColumnCount() && m_cols[size_t(c)]->m_editor && m_cols[size_t(c)]->m_editor->isVisible())
            m_cols[size_t(c)]->m_editor->setFocus(e->reason());
    }
}

// ---- mouse

void GridCtrl::mousePressEvent(QMouseEvent *e)
{
    m_model->Flush();
    setFocus(Qt::MouseFocusReason);
    const QModelIndex i = indexAt(e->position().toPoint());
    if (!i.isValid())
        return;
    if (!moveCursorTo(i.row(), i.column()))
        return;
    if (e->button() == Qt::LeftButton) {
        if (m_oneClick && isEditableCol(i.column()))
            StartEdit(i.column());
        if (WhenLeftClick)
            WhenLeftClick();
    }
}

void GridCtrl::mouseDoubleClickEvent(QMouseEvent *e)
{
    const QModelIndex i = indexAt(e->position().toPoint());
    if (!i.isValid() || e->button() != Qt::LeftButton)
        return;
    if (WhenLeftDouble)
        WhenLeftDouble();
}

// ---- geometry

void GridCtrl::refitWidths()
{
    if (m_absoluteWidths || m_refitting || !m_ready)
        return;
    const int avail = viewport()->width();
    if (avail <= 0)
        return;
    long long total = 0;
    for (const auto &c : m_cols)
        if (!c->m_hidden)
            total += std::max(c->m_width, 1);
    if (total <= 0)
        return;
    m_refitting = true;
    int used = 0;
    int last = -1;
    for (const auto &c : m_cols)
        if (!c->m_hidden)
            last = c->m_index;
    for (const auto &c : m_cols) {
        if (c->m_hidden)
            continue;
        int w = int(std::max(c->m_width, 1) * avail / total);
        if (c->m_index == last)
            w = std::max(1, avail - used);
        used += w;
        horizontalHeader()->resizeSection(c->m_index, w);
    }
    m_refitting = false;
}

void GridCtrl::resizeEvent(QResizeEvent *e)
{
    QTableView::resizeEvent(e);
    refitWidths();
    placeEditors();
}

void GridCtrl::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    placeEditors();
}

void GridCtrl::updateGeometries()
{
    QTableView::updateGeometries();
    placeEditors();
}

// ---- sorting

void GridCtrl::onHeaderClicked(int section)
{
    if (!m_sorting || section < 0 || section >= GetColumnCount())
        return;
    const bool ctrl = m_headerMods & Qt::ControlModifier;
    std::vector<SortKey> keys = m_sort;
    auto it = std::find_if(keys.begin(), keys.end(), [&](const SortKey &k) { return k.col == section; });
    if (ctrl && m_multiSorting) {
        if (it != keys.end())
            it->descending = !it->descending;
        else
            keys.push_back({section, false});
    } else if (keys.size() == 1 && it != keys.end()) {
        it->descending = !it->descending;
    } else {
        keys = {{section, false}};
    }
    SortBy(keys);
}

void GridCtrl::ClearSort()
{
    m_sort.clear();
    horizontalHeader()->setSortIndicatorShown(false);
}

void GridCtrl::SortBy(const std::vector<SortKey> &keys)
{
    if (IsEdit() && !EndEdit(true))
        return;
    m_model->Flush();
    m_sort.clear();
    for (const SortKey &k : keys)
        if (k.col >= 0 && k.col < GetColumnCount())
            m_sort.push_back(k);
    if (m_sort.empty()) {
        ClearSort();
        return;
    }
    doSort();
    horizontalHeader()->setSortIndicatorShown(true);
    horizontalHeader()->setSortIndicator(m_sort.front().col,
                                         m_sort.front().descending ? Qt::DescendingOrder : Qt::AscendingOrder);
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
    for (size_t i = 0; i < order.size(); ++i)
        if (int(order[i]) == curRow)
            newCur = int(i);
    m_model->Permute(order);
    if (newCur >= 0) {
        setCurrentCell(newCur, curCol, true);
        scrollTo(currentIndex());
    }
}

QString GridCtrl::columnCaption(int col) const { return m_cols[size_t(col)]->Caption(); }

const Converter &GridCtrl::columnConvert(int col) const { return m_cols[size_t(col)]->GetConvert(); }

Qt::Alignment GridCtrl::columnAlign(int col) const { return m_cols[size_t(col)]->Align(); }

// ---- column state

QString GridCtrl::StoreAsString() const
{
    GridLayout layout;
    const QHeaderView *h = horizontalHeader();
    for (int v = 0; v < h->count(); ++v) {
        const int l = h->logicalIndex(v);
        if (l < 0 || l >= GetColumnCount() || m_cols[size_t(l)]->m_hidden)
            continue;
        const int w = m_absoluteWidths ? h->sectionSize(l) : m_cols[size_t(l)]->m_width;
        layout.push_back({m_cols[size_t(l)]->m_id, w});
    }
    return WriteGridLayout(layout);
}

int GridCtrl::savedWidth(int col, int width) const
{
    // A width of 0 cannot be dragged back by the user: a damaged entry, so
    // the column gets its width as set up.
    return width > 0 ? width : m_cols[size_t(col)]->m_defaultWidth;
}

void GridCtrl::LoadFromString(const QString &text)
{
    struct Entry {
        int col;
        int width;
    };
    std::vector<Entry> entries;
    const std::optional<GridLayout> layout = ReadGridLayout(text);
    bool ok = layout.has_value();
    if (ok) {
        for (const GridLayoutEntry &e : *layout) {
            const int c = FindCol(e.id);
            if (c < 0 || m_cols[size_t(c)]->m_hidden) {
                ok = false;
                break;
            }
            entries.push_back({c, savedWidth(c, e.width)});
        }
        int shown = 0;
        for (const auto &c : m_cols)
            shown += c->m_hidden ? 0 : 1;
        ok = ok && int(entries.size()) == shown;
    }
    if (!ok) {
        // Not ours, or for other columns: the columns as set up.
        if (!m_defaultState.isEmpty() && text != m_defaultState && ReadGridLayout(m_defaultState))
            LoadFromString(m_defaultState);
        return;
    }
    QHeaderView *h = horizontalHeader();
    m_refitting = true;
    int visual = 0;
    for (const Entry &e : entries) {
        // Hidden columns keep their visual slots; place the shown ones in order.
        while (visual < h->count() && isColumnHidden(h->logicalIndex(visual)) && h->logicalIndex(visual) != e.col)
            ++visual;
        const int from = h->visualIndex(e.col);
        if (from != visual && visual < h->count())
            h->moveSection(from, visual);
        ++visual;
        m_cols[size_t(e.col)]->m_width = e.width;
        h->resizeSection(e.col, e.width);
    }
    m_refitting = false;
    refitWidths();
    placeEditors();
}

QString GridCtrl::GetColumnWidths() const
{
    std::vector<int> widths;
    for (const auto &c : m_cols)
        if (!c->m_hidden)
            widths.push_back(m_absoluteWidths ? horizontalHeader()->sectionSize(c->m_index) : c->m_width);
    return WriteColumnWidths(widths);
}

void GridCtrl::ColumnWidths(const QString &text)
{
    const std::optional<std::vector<int>> widths = ReadColumnWidths(text);
    if (!widths)
        return;
    size_t i = 0;
    m_refitting = true;
    for (auto &c : m_cols) {
        if (c->m_hidden)
            continue;
        if (i >= widths->size())
            break;
        c->m_width = savedWidth(c->m_index, (*widths)[i++]);
        horizontalHeader()->resizeSection(c->m_index, c->m_width);
    }
    m_refitting = false;
    refitWidths();
}
